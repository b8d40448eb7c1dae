// The horizontal line through the mean of a series.
#pragma once

// xmean: the single-precision mean of y(1..n) (in) written to curv(1..nlong)
// (out). n <= 0 writes "error in xmean: n=0", pauses and stops the run.
void xmean(const float* y, float* curv, int nlong, int n);
