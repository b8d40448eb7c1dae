// Cubic smoothing splines whose stiffness is a period in years: a sine wave of
// that period keeps half its amplitude (50 % frequency response), longer waves
// more and shorter ones less. The system is a band of three values per row,
// factorised and solved in double precision in time linear in n.
#pragma once

// Markers a failed call leaves in yfit(1); the rest of yfit is then untouched.
inline constexpr float spline_few = -9998.0f;    // fewer than 4 values
inline constexpr float spline_notpd = -9999.0f;  // system not positive definite, or a stiffness of 0

// spline: smooths y(1..n) (in) into yfit(1..n) (out) with one stiffness nyrs
// (in, years; negative acts as its absolute value) and reports the smoothing
// parameter p (out) = 6 (cos w - 1)^2 / (cos w + 2), w = 2 pi / nyrs.
// Failure: yfit(1) = spline_few when n < 4 (p not written), spline_notpd when
// the system is not positive definite (console line) or nyrs is 0 (silent, p
// not written). n above 9001 stops the run with a message. y and yfit may be
// the same vector.
void spline(int n, const float* y, float* yfit, float& p, int nyrs);

// spline1: as spline without p; nyrs = 8 means 20 years, nyrs = 9 means
// min(i + 8, n) years for row i (a stiffness that grows along the series).
void spline1(int n, const float* y, float* yfit, int nyrs);

// spline2: as spline with a stiffness per row: row i (1..n-2) uses ls(i)
// (in, at least n-2 values); any ls(i) = 0 is a failed call (spline_notpd).
void spline2(int n, const float* y, float* yfit, const int* ls);

// nonincr: forces the end of an age-dependent spline curv(1..n) (in/out),
// fitted from istart years, non-increasing: from the last position back to
// the turning point (the first position from the end that does not rise over
// the one before) the curve is set to the turning point's value, and the
// age-dependent spline of that flattened curve replaces curv. A curve that
// rises at every step turns at position 1 and becomes flat at its first value.
// A curve whose last value does not rise is left as it is.
void nonincr(float* curv, int n, int istart);

// lsmake: the age-dependent stiffness vector ls(i) = istart + i - 1 (out,
// i = 1..n); ls(1) is written even when n < 1. The capacity is not used.
void lsmake(int capacity, int n, int istart, int* ls);
