#include "common/rundata.h"

#include <algorithm>

void reset_column(Matrix<float>& m, int j) {
  float* c = m.col(j);
  std::fill(c, c + m.nrow, rmiss);
}

void pad_series(Matrix<float>& m, const Matrix<int>& iyrtab, int nser) {
  const int span = std::min(iyrtab(nser + 1, 3), m.nrow);
  for (int i = 1; i <= nser; ++i) {
    float* c = m.col(i);
    std::fill(c + std::clamp(iyrtab(i, 3), 0, span), c + span, rmiss);
  }
}
