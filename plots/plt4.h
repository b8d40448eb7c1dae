// The regional-curve history: one panel per stored curve and its fit.
#pragma once

#include "common/matrix.h"

// rchist, the history of regional curves, is held as a Matrix<float> of
// maxyrs rows and 2 x 100 columns: entry p, column c (1: mean curve, 2: its
// fit) is matrix column rchist_col(p, c), element a = age a. This is the
// column-major layout of an array (maxyrs, 2, 100).
inline constexpr int rchist_entries = 100;
inline constexpr int rchist_col(int p, int c) { return 2 * (p - 1) + c; }

// plt4: one panel per entry p = 1..ncurv (ages imin + i, i = 1..nage, where
// column 1 is not rmiss: column 1 blue, column 2 red width 2) on a grid of
// 2x4, 2x5, 3x5 or 4x5 sub-pages. More than 20 entries: a message and a pause
// for RETURN, nothing drawn. Then the plot options menu (save: "fig1").
// ld is rchist's leading dimension (maxyrs; its own is used), idum not used
// (the caller passes 100). All arguments are inputs.
void plt4(int ld, int idum, const Matrix<float>& rchist, int nage, int ncurv, int imin,
          float rmiss);

// The y range of plt4 and plt5 (out): every value of entries 1..ncurv that is
// not rmiss can raise ymax, one that is neither rmiss nor 0.0 can lower ymin;
// made drawable (no values: 0 to 1).
void rchist_range(const Matrix<float>& rchist, int ncurv, float rmiss, double& ymin,
                  double& ymax);
