/*
 * Checks the median routine and the raw MAD routine against reference values and tiny hand-made
 * arrays. In the table test mdian1 runs first and sorts the vector in place; xmad then gets a
 * reversed copy, so a dependence on sorted input would show up.
 */
#include "chronology/mdian1.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tests/chronology/stats_data.h"

namespace {

// Medians and raw MADs: numpy.median and scipy.stats.median_abs_deviation
// (scale 1) of the float32 values.
struct MedCase {
  const char* why;
  int n;
  double med, mad;
};
const MedCase med_cases[] = {
    {"even count: mean of the middle two", 12, 1.0, 0.125},
    {"odd count: the middle value", 11, 1.0199999809265137, 0.1499999761581421},
};

TEST(Mdian1, MedianAndMadAgainstNumpy) {
  for (const auto& c : med_cases) {
    // A fresh copy for each case, because mdian1 reorders what it is given.
    std::vector<float> x(sx.begin(), sx.begin() + c.n);
    float med, mad;
    mdian1(x.data(), c.n, med);
    EXPECT_NEAR(med, c.med, 1e-7) << c.why;
    EXPECT_TRUE(std::is_sorted(x.begin(), x.end())) << c.why << ": mdian1 sorts its input";
    std::vector<float> copy = x;
    std::reverse(copy.begin(), copy.end());  // xmad must not depend on order nor sort it
    const std::vector<float> before = copy;
    xmad(copy.data(), c.n, med, mad);
    EXPECT_NEAR(mad, c.mad, 1e-7) << c.why;
    EXPECT_EQ(copy, before) << c.why << ": xmad leaves its input unchanged";
  }
}

TEST(Mdian1, SmallHandCases) {
  float a[] = {4, 1, 3, 2}, med, mad;
  // Sorted this is 1 2 3 4, so the median is (2 + 3) / 2.
  mdian1(a, 4, med);
  EXPECT_EQ(med, 2.5f);
  xmad(a, 4, med, mad);  // deviations 1.5 0.5 0.5 1.5 -> 1.0
  EXPECT_EQ(mad, 1.0f);
  float b[] = {7};
  mdian1(b, 1, med);
  EXPECT_EQ(med, 7.0f);
}

}  // namespace
