// Tukey five-number summary with fourth-spread.
#pragma once

// mfs: x(1..n) in, sorted ascending on return (x[0] is element 1); outputs the
// median, upper fourth, lower fourth, fourth-spread (upper - lower), minimum
// and maximum, in single precision. The upper fourth comes before the lower.
// n must be at least 1; no error is reported.
void mfs(float* x, int n, float& xmed, float& xuf, float& xlf, float& spread, float& xmin,
         float& xmax);
