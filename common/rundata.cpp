/*
 * Fills one whole matrix column with rmiss, relying on contiguous rows.
 */
#include "common/rundata.h"

#include <algorithm>

void reset_column(Matrix<float>& m, int j) {
  float* c = m.col(j);
  std::fill(c, c + m.nrow, rmiss);
}

