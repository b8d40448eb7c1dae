// Every column of a year-by-column matrix against calendar years.
#pragma once
#include <string_view>

#include "common/matrix.h"

// spaghetti: draws columns 1..ncol of ymat, rows 1..n (row i = year
// ifyr + i - 1): column 1 blue, the last red, the others black; refser (n
// values, black) unless refser[0] == -999.9. Texts as in plot1 (xlab, ylab 20,
// ptitle 60, leg1, leg2 36 characters). ld is the matrix's leading dimension
// (maxyrs; the matrix's own row count is used), idum is not used. Then the
// plot options menu, saving under the title. All arguments are inputs.
void spaghetti(const Matrix<float>& ymat, const float* refser, int n, int ncol, int ifyr,
               std::string_view xlab, std::string_view ylab, std::string_view ptitle,
               std::string_view leg1, std::string_view leg2, int ld, int idum);
