#include "detrend/lowess.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "common/constants.h"
#include "tests/detrend/smoother_tables.h"

namespace {

TEST(Lowess, AgreesWithReferenceOnNoisySeriesWithOutlier) {
  struct Case {
    float f;
    const float* want;
  } cases[] = {{0.3f, kLowess03}, {0.5f, kLowess05}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.f);
    float ys[kSmoothN];
    lowess(maxyrs, kSmoothY, ys, kSmoothN, c.f);
    for (int i = 0; i < kSmoothN; ++i) EXPECT_NEAR(ys[i], c.want[i], 4e-6f) << "position " << i + 1;
  }
  // The outlier (3.0 at position 17) gets weight 0 in the robust passes: the
  // smooth there follows its neighbours, far below the outlier.
  float ys[kSmoothN];
  lowess(maxyrs, kSmoothY, ys, kSmoothN, 0.3f);
  EXPECT_LT(ys[16], 1.4f);
}

TEST(Lowess, StraightLineReturnedExactly) {
  std::vector<float> y(50), ys(50);
  for (int i = 0; i < 50; ++i) y[i] = 3.0f - 0.02f * static_cast<float>(i + 1);
  // f = 0.01 raises the neighbourhood to 2 points, 2.0 caps it at n. The
  // robust passes weight by residuals that are rounding noise, so "exactly"
  // holds to single-precision sums (a few 1e-6 relative at the ends).
  for (float f : {0.3f, 0.01f, 2.0f}) {
    lowess(maxyrs, y.data(), ys.data(), 50, f);
    for (int i = 0; i < 50; ++i) EXPECT_NEAR(ys[i], y[i], 3e-5f) << "f " << f << " at " << i + 1;
  }
}

TEST(Lowess, NeighbourhoodSizeFromFraction) {
  // On a series whose smooth depends on the neighbourhood, f above 1 acts as
  // f = 1 (ns = n), and f = 0.01 as the 2-point minimum, which is f = 2/n.
  float a[kSmoothN], b[kSmoothN];
  lowess(maxyrs, kSmoothY, a, kSmoothN, 1.7f);
  lowess(maxyrs, kSmoothY, b, kSmoothN, 1.0f);
  for (int i = 0; i < kSmoothN; ++i) EXPECT_EQ(a[i], b[i]);
  lowess(maxyrs, kSmoothY, a, kSmoothN, 0.01f);
  lowess(maxyrs, kSmoothY, b, kSmoothN, 2.0f / kSmoothN);
  for (int i = 0; i < kSmoothN; ++i) EXPECT_EQ(a[i], b[i]);
  // One value: returned as it is.
  float one = 4.5f, out = 0;
  lowess(maxyrs, &one, &out, 1, 0.3f);
  EXPECT_EQ(out, 4.5f);
}

TEST(Lowest, AllWeightsZeroReportsNoFit) {
  const float x[4] = {1, 2, 3, 4}, y[4] = {1, 2, 3, 4};
  const float rw[4] = {0, 0, 0, 0};
  float w[4], ys = -1;
  int ok = 1;
  lowest(x, y, 4, 2.0f, ys, 1, 3, w, 1, rw, ok);
  EXPECT_EQ(ok, 0);
  EXPECT_EQ(ys, -1.0f);
  lowest(x, y, 4, 2.0f, ys, 1, 3, w, 0, rw, ok);
  EXPECT_EQ(ok, 1);
  EXPECT_NEAR(ys, 2.0f, 1e-6f);
}

}  // namespace
