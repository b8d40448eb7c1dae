// The growth curve of one series by the individual-series option code.
#pragma once
#include <string_view>

// curvefits: fits option iopt (in/out) to the series y (in) and writes curv
// (out): positions 1..nlong for codes 1-4, 6, -5 and 8 (code 8 fits the first
// nlong values of y), 1..n for splines of N years (>= 10) and of a percentage
// of n (<= -10). Codes: 1, 2 negative exponential (falling back to a line of
// any or negative slope), 3, 4 straight line of any or negative slope, 6
// horizontal line, -5 super smoother with bass alpha, 8 age-dependent spline
// from istart years (inonincr = 1 forces a non-increasing end). A fall-back
// writes the code actually fitted into iopt; a spline that fails (or any fit
// with no fall-back of its own) becomes the horizontal line through the mean
// over 1..nlong with iopt = 6 and a console note, so curv never holds stale
// values. Other codes leave curv and iopt untouched. iyr1, serid (used in
// notes only), mxy and mxs (the capacities) are otherwise not used.
void curvefits(const float* y, float* curv, int iyr1, int nlong, int n, std::string_view serid,
               int& iopt, float alpha, int mxy, int mxs, int istart, int inonincr);
