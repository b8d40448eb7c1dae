#include "chronology/calind.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Ratios and rescaled residuals; expected values by numpy (float64 from the
// float32 inputs): ratios r = raw / curve; residuals e = r curve - curve
// rescaled to the ratios' mean and sd (ddof 1), floored at 0.
TEST(Calind, RatiosAndResiduals) {
  const float raw[] = {2.0f, 1.5f, 1.8f, 0.6f, 1.2f};
  const float crv[] = {1.8f, 1.6f, 1.4f, 1.2f, 1.0f};
  float idx[5];
  calind(raw, crv, idx, 5, 1);
  for (int i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(idx[i], raw[i] / crv[i]);
  calind(raw, crv, idx, 5, 3);
  for (int i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(idx[i], raw[i] / crv[i]) << "other kinds: ratios";
  calind(raw, crv, idx, 5, 2);
  const double want[] = {1.1505926683, 0.9110467037, 1.3102898829, 0.5118035246, 1.1505926683};
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(idx[i], want[i], 2e-6) << i;
}

// A residual that would fall below 0 after rescaling is 0 (numpy: -0.5793
// before the floor; the others 1.5611 and 2.0961).
TEST(Calind, ResidualsAreFlooredAtZero) {
  const float raw[] = {1.0f, 1.0f, 1.0f, 3.0f, 2.0f};
  const float crv[] = {1.0f, 1.0f, 1.0f, 1.0f, 10.0f};
  float idx[5];
  calind(raw, crv, idx, 5, 2);
  EXPECT_NEAR(idx[0], 1.56105091, 2e-6);
  EXPECT_NEAR(idx[3], 2.09613575, 2e-6);
  EXPECT_EQ(idx[4], 0.0f);
}

// A series exactly proportional to its curve has constant ratios: their sd is
// undefined (moment's -99.0), and every residual index is the mean ratio
// instead of a value scaled by -99.
TEST(Calind, UndefinedSpreadGivesTheMeanRatio) {
  const float crv[] = {2.0f, 1.5f, 1.0f, 0.5f};
  const float raw[] = {3.0f, 2.25f, 1.5f, 0.75f};
  float idx[4];
  calind(raw, crv, idx, 4, 2);
  for (float v : idx) EXPECT_FLOAT_EQ(v, 1.5f);
  const float one_raw[] = {0.8f}, one_crv[] = {1.0f};
  calind(one_raw, one_crv, idx, 1, 2);
  EXPECT_FLOAT_EQ(idx[0], 0.8f) << "one value: its ratio";
}

}  // namespace
