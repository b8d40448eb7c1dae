// Two sets of series, each over its own years, on one screen drawing.
#pragma once
#include <string_view>

#include "common/matrix.h"

// linguine2: draws series 1..nser of set1 (blue) and of set2 (red), both in
// the left-justified layout (row 1 = the series' first year, iyrtab(k,1) to
// iyrtab(k,2)), and the year-aligned reference refser (black, width 2) over
// the whole span in the totals row iyrtab(nser+1, .) unless refser[0] ==
// -999.9. Texts as in plot1. Drawn once on the screen: no menu, no save.
// ld (maxyrs) and ldyr (maxser) are the leading dimensions (the matrices' own
// are used); idum is not used. All arguments are inputs.
void linguine2(const Matrix<float>& set1, const Matrix<float>& set2, const float* refser,
               int nser, const Matrix<int>& iyrtab, std::string_view xlab,
               std::string_view ylab, std::string_view ptitle, std::string_view leg1,
               std::string_view leg2, int ld, int idum, int ldyr);
