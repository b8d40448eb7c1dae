/*
 * Checks the fitted line of trend, its slope and its intercept, including output longer than the
 * series, no output at all, and series of one or zero values.
 */
#include "detrend/trend.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/detrend/console_capture.h"
#include "tests/detrend/f003a.h"

namespace {

TEST(Trend, MatchesLmAndExtendsTheLine) {
  std::vector<float> y = f003a(19), curv(25, 77.0f);
  float slope = 0, intercept = 0;
  // Fits 19 values but writes 25. Positions count from 1, so curv[24] is 2.847631579 - 2.565 =
  // 0.282631579.
  trend(25, 19, y.data(), curv.data(), slope, intercept);
  expect_ref(curv.data(), kLine19, 1e-6f);
  EXPECT_NEAR(slope, -0.1026f, 1e-7f);
  EXPECT_NEAR(intercept, 2.847631579f, 1e-6f);
  EXPECT_NEAR(curv[24], 2.847631579 - 0.1026 * 25, 1e-6);
}

TEST(Trend, NoPositionsWrittenForNlongBelowOne) {
  std::vector<float> y = f003a(19);
  float curv = 77.0f, slope = 0, intercept = 0;
  // The slope must still come from all 19 values.
  trend(0, 19, y.data(), &curv, slope, intercept);
  EXPECT_EQ(curv, 77.0f);
  EXPECT_NEAR(slope, -0.1026f, 1e-7f);
}

TEST(Trend, OneValueGivesItsLevelAndNoValueStops) {
  // Starting at 9 shows that both results are really assigned.
  float y = 1.5f, curv[3] = {0, 0, 0}, slope = 9, intercept = 9;
  trend(3, 1, &y, curv, slope, intercept);
  EXPECT_EQ(slope, 0.0f);
  EXPECT_EQ(intercept, 1.5f);
  for (float c : curv) EXPECT_EQ(c, 1.5f);
  ConsoleCapture con;
  EXPECT_THROW(trend(3, 0, &y, curv, slope, intercept), RunStop);
  EXPECT_TRUE(con.has("error in xmean: n=0"));
}

}  // namespace
