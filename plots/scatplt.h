// Spread against level of every series, with each series' fitted line.
#pragma once

#include "common/matrix.h"

// scatplt: for series k = 1..nser, rows 1..npts[k-1] of columns k of lvlmat
// (x, log level) and sprmat (y, log spread) as blue markers, and the red line
// slope[k-1] * x + aint[k-1] over the series' own levels; the title shows the
// pooled regression "Y= pint + pslope(x)  Rho= pcorr". ld (maxyrs) is the
// leading dimension of lvlmat and sprmat (their own is used); idum, npool and
// pooled are not used. Then the plot options menu (save: "fig1b.ps").
// Vectors have element 1 at [0]; all arguments are inputs.
void scatplt(int ld, int idum, const Matrix<float>& lvlmat, const Matrix<float>& sprmat,
             const float* slope, const float* aint, const int* npts, int nser, int npool,
             const float* pooled, float pcorr, float pint, float pslope);
