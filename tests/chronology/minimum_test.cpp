/*
 * Checks minimum and maximum on one int array with ties, shortening the count to reach the edge
 * cases.
 */
#include "chronology/minimum.h"

#include <gtest/gtest.h>

namespace {

TEST(MinimumMaximum, Table) {
  const int v[] = {120, 45, 300, 45, 300, -7, 88};
  EXPECT_EQ(minimum(v, 7), -7);
  EXPECT_EQ(maximum(v, 7), 300);
  EXPECT_EQ(minimum(v, 1), 120) << "n = 1 returns iv(1)";
  EXPECT_EQ(maximum(v, 1), 120);
  // Even n = 0 reads the first element, so the array cannot be empty.
  EXPECT_EQ(minimum(v, 0), 120) << "n below 2 returns iv(1)";
  EXPECT_EQ(minimum(v, 2), 45);
}

}  // namespace
