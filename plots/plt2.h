// The indices of the first detrending against calendar years, and their mean.
#pragma once

#include "common/matrix.h"

// plt2: upper panel every series k = 1..nser of idxmat (left-justified: row j
// = year iyrtab(k,1) + j - 1) in red; lower panel the per-year average of the
// series covering each year (0.0 where none does). rmiss values are left out
// of the y range. ld (maxyrs) and ldyr (maxser) are the leading dimensions
// (the matrices' own are used). Then the plot options menu (save:
// "fig11.ps"). All arguments are inputs. No failure result.
void plt2(int ld, int ldyr, const Matrix<float>& idxmat, int nser, const Matrix<int>& iyrtab,
          float rmiss);
