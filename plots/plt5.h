// All the stored regional curves on one page.
#pragma once

#include "common/matrix.h"
#include "plots/plt4.h"  // the layout of rchist

// plt5: the mean curves (column 1) of rchist entries 1..ncurv on one page,
// leaving out ages whose value is rmiss or exactly 0.0: the first blue, the
// last red, the others black. Then the plot options menu (save: "fig1").
// Arguments as for plt4; all are inputs. No failure result.
void plt5(int ld, int idum, const Matrix<float>& rchist, int nage, int ncurv, int imin,
          float rmiss);
