// The modified negative exponential growth curve a exp(-b t) + k, t = 1, 2, ...
#pragma once

// Marker a failed fit leaves in curv(1) and coef(2).
inline constexpr float curve_failed = -999.0f;

// curve: fits the model to y(1..n) (in) by a pattern search on b with linear
// least squares for a and k, in double precision, and writes curv(1..nlong)
// (out). coef (out, 8 values; the caller zeroes 1..7): 1 a, 2 b, 5 k, 6 the
// search passes used, 7 the sum of y; b is set to 0 when k > 9999 or not
// (a > 0 and b >= 0). Failure: curv(1) = coef(2) = curve_failed, for n < 20
// or 34 passes without convergence (console line), or silently for an
// overflowing exponent, sums out of range, or a first or last ten-value mean
// of 0 or below.
void curve(int nlong, int n, const float* y, float* curv, float* coef);
