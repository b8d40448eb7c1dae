/*
 * Checks the five-number summary and spread from mfs on a table of small sets with hand-worked
 * answers, and that each set is left sorted.
 */
#include "chronology/mfs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

struct MfsCase {
  const char* why;
  std::vector<float> x;
  // The table rows fill these by position, upper fourth before lower. For 1 to 8, h = 4 in integer
  // division and k = 2, so lf is the mean of the 2nd and 3rd values, 2.5, uf that of the 6th and
  // 7th, 6.5, and spread is 4.
  float med, uf, lf, spread, xmin, xmax;
};

// Expected values by hand from h = (n+1)/2, k = h/2 (Tukey's hinges).
const MfsCase mfs_cases[] = {
    {"odd count", {1, 2, 3, 4, 5}, 3, 4, 2, 2, 1, 5},
    {"even count", {1, 2, 3, 4, 5, 6}, 3.5f, 5, 2, 3, 1, 6},
    {"fourths between values", {1, 2, 3, 4, 5, 6, 7, 8}, 4.5f, 6.5f, 2.5f, 4, 1, 8},
    {"single value: spread 0", {7.25f}, 7.25f, 7.25f, 7.25f, 0, 7.25f, 7.25f},
    {"two values: fourths are the ends", {4, 2}, 3, 4, 2, 2, 2, 4},
    {"unsorted input with ties", {5, 1, 4, 1, 3, 9, 2}, 3, 4.5f, 1.5f, 3, 1, 9},
    {"nine values", {9, 8, 7, 6, 5, 4, 3, 2, 1}, 5, 7, 3, 4, 1, 9},
};

TEST(Mfs, FiveNumberSummaryTable) {
  for (const auto& c : mfs_cases) {
    // The table is const and mfs sorts in place, so it works on a copy.
    auto x = c.x;
    float med, uf, lf, sp, mn, mx;
    mfs(x.data(), static_cast<int>(x.size()), med, uf, lf, sp, mn, mx);
    EXPECT_FLOAT_EQ(med, c.med) << c.why;
    EXPECT_FLOAT_EQ(uf, c.uf) << c.why;
    EXPECT_FLOAT_EQ(lf, c.lf) << c.why;
    EXPECT_FLOAT_EQ(sp, c.spread) << c.why;
    EXPECT_FLOAT_EQ(mn, c.xmin) << c.why;
    EXPECT_FLOAT_EQ(mx, c.xmax) << c.why;
    EXPECT_TRUE(std::is_sorted(x.begin(), x.end())) << c.why << ": x is left sorted";
  }
}

}  // namespace
