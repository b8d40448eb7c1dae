// The per-series view: one series by biological age and by calendar year.
#pragma once
#include <string>
#include <string_view>

#include "common/matrix.h"

// plt3: upper panel the series' n values by position (posser, red, at ages
// pithoff[k-1] + i) with the regional curve rcurve (by age, blue, width 2, at
// ages imin + i, i = 1..nage, the first as many as it has values not rmiss,
// as in plt1), titled title (30 characters);
// lower panel the n values by calendar year (yrser, element 1 = year
// iyrtab(k,1)) titled serid[k-1]. Then the plot options menu with "[n]o more
// plots" (save: "fig1"): n or N sets lotplt (in/out) to 0. serid and pithoff
// are vectors of all series (element 1 at [0]); ldyr (maxser) is iyrtab's
// leading dimension (its own is used); idum is not used. Other arguments in.
void plt3(int idum, int ldyr, const float* yrser, const float* posser, const float* rcurve,
          const Matrix<int>& iyrtab, float rmiss, int nage, int k, int n,
          const std::string* serid, std::string_view title, int& lotplt,
          const int* pithoff, int imin);
