// Start values of the Hugershoff curve a x^b exp(c x) from the least-squares
// line of ln y = alpha + beta ln x + gamma x.
#pragma once

// hughdi: x (in/out) is set to x(i) = i for every position it reads; y(1..m)
// the values fitted (points equal to missing, or not positive, are left out);
// curve(1..n) (out) the provisional curve scaled to the data's sum over the
// fitted positions; coef(1..3) (out) a, b, c. Does not check its regression:
// a degenerate set gives values that are not numbers.
void hughdi(float* x, const float* y, int n, int m, float* curve, float* coef, float missing);
