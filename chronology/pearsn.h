// Pearson correlation with its least-squares line, and a least-squares line
// on given abscissae; single precision.
#pragma once

// pearsn: x(1..n), y(1..n) in (unchanged); r out = sxy / sqrt(sxx syy), and
// the line y = a + b x with b = (sd(y) / sd(x)) r, a = mean(y) - b mean(x).
// No error: a constant x or y gives r = 0/0 (NaN).
void pearsn(const float* x, const float* y, int n, float& r, float& a, float& b);

// trend2: least-squares line y = a + b x through (x(i), y(i)), i = 1..n (in);
// b (slope) and a (intercept) out. All x equal (d exactly 0) gives b = 0 and
// a = mean of y. No error.
void trend2(int n, const float* x, const float* y, float& b, float& a);
