/*
 * Checks the correlation and fitted line from pearsn, and the line alone from trend2, against
 * reference values and constant input. On constant x pearsn yields a NaN r, while trend2 falls
 * back to a flat line. Their output order differs too: pearsn gives intercept then slope, trend2
 * slope then intercept.
 */
#include "chronology/pearsn.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/chronology/stats_data.h"

namespace {

// scipy.stats.pearsonr and linregress of the float32 values.
TEST(Pearsn, CorrelationAndLineAgainstScipy) {
  float r, a, b;
  pearsn(sx.data(), sy.data(), 12, r, a, b);
  EXPECT_NEAR(r, 0.9395647209212031, 1e-6);
  EXPECT_NEAR(a, 0.05600875194258681, 2e-6);
  EXPECT_NEAR(b, 0.9400244941881343, 2e-6);
}

TEST(Pearsn, ConstantSeriesGivesNan) {
  const float c[] = {1, 1, 1, 1};
  const float y[] = {1, 2, 3, 5};
  float r, a, b;
  pearsn(c, y, 4, r, a, b);
  EXPECT_TRUE(std::isnan(r));
  // A series against itself lies on y = x: slope 1, intercept 0.
  pearsn(y, y, 4, r, a, b);
  EXPECT_FLOAT_EQ(r, 1.0f);
  EXPECT_FLOAT_EQ(b, 1.0f);
  EXPECT_NEAR(a, 0.0f, 1e-6f);
}

TEST(Trend2, LineAgainstScipyAndFlatAbscissae) {
  float t[12];
  for (int i = 0; i < 12; ++i) t[i] = static_cast<float>(i + 1);
  float b, a;
  trend2(12, t, sy.data(), b, a);
  EXPECT_NEAR(b, -0.002832170132990484, 2e-6);  // scipy.stats.linregress
  EXPECT_NEAR(a, 1.0175757733258335, 2e-6);
  const float same[] = {3, 3, 3, 3};
  const float y[] = {1, 2, 4, 5};
  // The mean expected below is (1 + 2 + 4 + 5) / 4 = 3.
  trend2(4, same, y, b, a);
  EXPECT_EQ(b, 0.0f) << "all x equal: slope 0";
  EXPECT_FLOAT_EQ(a, 3.0f) << "and the intercept is the mean of y";
}

}  // namespace
