/*
 * Checks the mean and sample standard deviation against reference values, a single value and a
 * small hand case.
 */
#include "chronology/mnsd.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/chronology/stats_data.h"

namespace {

// numpy: x.mean(), x.std(ddof=1) of the float32 values in double precision.
TEST(Mnsd, MatchesNumpy) {
  float m, s;
  mnsd(sx.data(), 12, m, s);
  EXPECT_NEAR(m, 1.0033333400885265, 2e-7);
  EXPECT_NEAR(s, 0.198646945528665, 1e-6);
}

TEST(Mnsd, DegenerateCounts) {
  const float one[] = {2.5f};
  float m, s;
  mnsd(one, 1, m, s);
  EXPECT_EQ(m, 2.5f);
  EXPECT_TRUE(std::isnan(s)) << "n = 1: the sd is 0/0";
  const float hand[] = {1, 2, 3, 4};
  mnsd(hand, 4, m, s);
  EXPECT_FLOAT_EQ(m, 2.5f);
  // Squared deviations 2.25 + 0.25 + 0.25 + 2.25 = 5, divided by n - 1 = 3.
  EXPECT_FLOAT_EQ(s, std::sqrt(5.0f / 3.0f));
}

}  // namespace
