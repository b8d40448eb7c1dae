// A table of spectral results written with TAB-separated columns.
#pragma once
#include "platform/files.h"

// tabit: writes a heading line and one line per row of a column-major matrix
// (column 1 the frequencies, then for each series four columns: power, density,
// null continuum, 95 % confidence limit).
//   matrix  in  element (r, c) is matrix[(c-1)*ld + r-1]
//   rows, columns  in  the part of the matrix written
//   first   in  the count shown for row 1 (row r shows first + r - 1)
//   ld      in  leading dimension of matrix
//   f       in  an open file; the lines are appended to it
// No error is reported.
void tabit(const float* matrix, int rows, int columns, int first, int ld, TextFile& f);
