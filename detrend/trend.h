// The least-squares straight line of a series against its positions.
#pragma once

// trend: the line through y(1..n) (in) against t = 1..n, sums in double
// precision; curv(t) (out) = slope t + intercept for t = 1..nlong (nothing
// when nlong < 1); slope and intercept out. Fewer than 2 values have no line:
// the horizontal line through the mean is written (slope 0), and an empty
// series stops the run as xmean does.
void trend(int nlong, int n, const float* y, float* curv, float& slope, float& intercept);
