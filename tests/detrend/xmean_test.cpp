#include "detrend/xmean.h"

#include <gtest/gtest.h>

#include "tests/detrend/console_capture.h"

namespace {

// The mean 12 / 4 = 3 must fill all 6 positions, beyond the 4 values read.
TEST(Xmean, MeanOverEveryPosition) {
  const float y[4] = {1, 2, 4, 5};
  float curv[6] = {0, 0, 0, 0, 0, 0};
  xmean(y, curv, 6, 4);
  for (float c : curv) EXPECT_EQ(c, 3.0f);
}

TEST(Xmean, EmptySeriesPausesAndStops) {
  const float y[1] = {1};
  float curv[1] = {77};
  // The newline answers the pause before the stop.
  ConsoleCapture con("\n");
  try {
    xmean(y, curv, 1, 0);
    FAIL() << "no stop";
  } catch (const RunStop& s) {
    EXPECT_EQ(s.status, 1);
    EXPECT_EQ(s.text, "");
  }
  // Searching backwards from position 0 makes this a prefix test.
  EXPECT_EQ(con.text().rfind("\n error in xmean: n=0\n", 0), 0u) << con.text();
  EXPECT_EQ(curv[0], 77.0f);
}

}  // namespace
