// Median and median absolute deviation, in single precision.
#pragma once

// mdian1: x(1..n) in, sorted ascending on return; xmed out: x(k+1) for odd n,
// (x(k) + x(k+1)) / 2 for even n, k = n / 2. n must be at least 1.
void mdian1(float* x, int n, float& xmed);

// xmad: raw median absolute deviation (no consistency factor) of x(1..n) (in,
// unchanged) about the given median xmed (in); mad out. The deviations are
// sorted in private storage of maxyrs values: n must not exceed maxyrs (a
// larger n stops the run with status 1).
void xmad(const float* x, int n, float xmed, float& mad);
