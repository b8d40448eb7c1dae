// Start values of the general exponential a t exp(c t) from the
// least-squares line of ln(y / t) = ln a + c t.
#pragma once

// gexp: y(1..m) the values fitted (not positive or equal to missing: left
// out); curve(1..n) (out) t a exp(c t); xw, zw (work, at least m values) the
// positions and logarithms of the points used; coef(1..2) (out) a, c. No
// point to fit (m < 1, or none usable) is an impossible call: message, pause
// and stop of the run.
void gexp(const float* y, int n, int m, float* curve, float* xw, float* zw, float* coef,
          float missing);
