#include "common/matrix.h"

#include <gtest/gtest.h>

namespace {

// A 6 x 4 matrix whose cell (i, j) is 10 j + i in columns 1..3, column 4 left 0.
Matrix<float> filled() {
  Matrix<float> m(6, 4);
  for (int j = 1; j <= 3; ++j)
    for (int i = 1; i <= 6; ++i) m(i, j) = static_cast<float>(10 * j + i);
  return m;
}

TEST(Matrix, SetRowsKeepsTheCellsOfTheKeptColumns) {
  struct Case {
    int rows, keep;
    const char* why;
  };
  const Case cases[] = {
      {4, 3, "narrower: rows 1..4 of every kept column"},
      {9, 3, "wider: the old rows kept, the new ones 0 as in a new matrix"},
      {4, 2, "columns beyond keep start again at 0"},
      {4, 0, "keep 0: a fresh matrix of the new shape"},
  };
  for (const Case& c : cases) {
    Matrix<float> m = filled();
    m.set_rows(c.rows, c.keep);
    ASSERT_EQ(m.nrow, c.rows) << c.why;
    ASSERT_EQ(m.ncol, 4) << c.why;
    for (int j = 1; j <= 4; ++j)
      for (int i = 1; i <= c.rows; ++i) {
        const bool kept = j <= c.keep && j <= 3 && i <= 6;
        EXPECT_EQ(m(i, j), kept ? static_cast<float>(10 * j + i) : 0.0f)
            << c.why << ": row " << i << " column " << j;
      }
    // Column j starts nrow cells after column j - 1: the columns lie side by side.
    EXPECT_EQ(m.col(3) - m.col(2), c.rows) << c.why;
  }
}

TEST(Matrix, SetRowsToTheSameCountChangesNothing) {
  Matrix<float> m = filled();
  const float* before = m.data;
  m.set_rows(6, 0);
  EXPECT_EQ(m.data, before);
  EXPECT_EQ(m(6, 3), 36.0f);
}

}  // namespace
