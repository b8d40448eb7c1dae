#include "common/rundata.h"

#include <gtest/gtest.h>

namespace {

// Three series over a span of 6 rows: 6, 2 and 4 values (left-justified), the
// cells after them holding what an earlier, longer series left there.
TEST(RunData, PadSeriesMarksTheRowsAfterEachSeriesDownToTheSpan) {
  Matrix<float> m(8, 4);
  Matrix<int> iyrtab(5, 3);
  const int n[3] = {6, 2, 4};
  for (int i = 1; i <= 3; ++i) {
    for (int r = 1; r <= 8; ++r) m(r, i) = 5.0f;
    iyrtab(i, 3) = n[i - 1];
  }
  iyrtab(4, 3) = 6;  // totals row: the span
  m(1, 4) = 7.0f;    // column beyond nser: not touched
  pad_series(m, iyrtab, 3);
  for (int i = 1; i <= 3; ++i)
    for (int r = 1; r <= 8; ++r) {
      const float want = (r > n[i - 1] && r <= 6) ? rmiss : 5.0f;
      EXPECT_EQ(m(r, i), want) << "series " << i << " row " << r;
    }
  EXPECT_EQ(m(1, 4), 7.0f);
}

}  // namespace
