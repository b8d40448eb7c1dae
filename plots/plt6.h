// Two power spectra: base-10 logarithm of the power against frequency.
#pragma once
#include <string_view>

#include "common/matrix.h"

// plt6: rows 1..m of spcmat (column 1 frequency, column 2 blue, column 3 red
// power; columns 2..ncol are read, the callers pass 3), with the legends leg1
// and leg2 (18 characters each) at the right. Powers that are 0 or negative
// have no logarithm and are left out of the range and the lines. ld (maxser)
// is spcmat's leading dimension (its own is used), idum not used. Then the
// plot options menu (save: "fig1b.ps"). All arguments are inputs.
void plt6(int ld, int idum, int ncol, int m, const Matrix<float>& spcmat,
          std::string_view leg1, std::string_view leg2);
