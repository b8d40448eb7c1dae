// Adaptive power transformation of ring-width series.
#pragma once
#include "common/matrix.h"

// slpt1: for each series j = 1..nser of rwmat (left-justified, row 1 = its first
// year; length iyrtab(j,2) - iyrtab(j,1) + 1) fits ln(spread) = a + b ln(level),
// takes the power p = 1 - b (below 0.05 -> 0, a logarithm; above 1 -> 1),
// transforms the series in place and rescales it to its former minimum and maximum.
//   maxyrs, maxser  in  leading dimensions of rwmat and iyrtab
//   rwmat   in/out  the series
//   iyrtab  in      first and last years (columns 1 and 2)
//   nser    in      the number of series
//   pmean   out     the mean power over all nser series
//   iplot   in      0: show every series' points and lines with scatplt; else no plot
// A series with fewer than 2 usable points, or a non-finite slope, gets p = 1; a
// series whose range (before or after the transformation) is 0 is left as it was.
// No NaN is ever written; no error is reported.
void slpt1(int maxyrs, int maxser, Matrix<float>& rwmat, const Matrix<int>& iyrtab, int nser,
           float& pmean, int iplot);
