/*
 * Checks supsmu and smooth in two ways: against stored reference vectors, and against results
 * worked out from arithmetic, such as straight lines, weighted means and a least-squares line
 * through the first window. Smoother holds the buffers that most tests pass to supsmu. The
 * short-series and half-window tests set up their own.
 */
#include "detrend/supsmu.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/detrend/f003a.h"

namespace {

// Positions default to 1..n with unit weights. The 77 in smo makes a position left unwritten by
// the first run fail its comparison; later runs start from the previous result.
struct Smoother {
  std::vector<float> x, w, smo, sc;
  explicit Smoother(int n) : x(n), w(n, 1.0f), smo(n, 77.0f), sc(7 * n) {
    for (int i = 0; i < n; ++i) x[i] = static_cast<float>(i + 1);
  }
  // The count passed on is y.size(), so y must match the n given to the constructor. The returned
  // pointer refers to smo, and the next run overwrites those values.
  const float* run(const std::vector<float>& y, float span, float alpha, int iper = 1) {
    supsmu(static_cast<int>(y.size()), x.data(), y.data(), w.data(), iper, span, alpha, smo.data(),
           sc.data());
    return smo.data();
  }
};

TEST(Supsmu, MatchesRSupsmuOnARealSeries) {
  std::vector<float> y = f003a();
  Smoother s(162);
  expect_ref(s.run(y, 0, 0), kSupsmuCv0, 2e-6f);
  expect_ref(s.run(y, 0, 5), kSupsmuCv5, 2e-6f);
  expect_ref(s.run(y, 0, 10), kSupsmuCv10, 2e-6f);
  expect_ref(s.run(y, 0.3f, 0), kSupsmuSpan03, 2e-6f);
  Smoother s39(39);
  expect_ref(s39.run(f003a(39), 0.3f, 0), kSupsmu39, 2e-6f);
  Smoother s40(40);
  expect_ref(s40.run(f003a(40), 0, 2), kSupsmu40, 2e-6f);
}

TEST(Supsmu, PeriodicMatchesR) {
  Smoother s(60);
  // With iper 2, x wraps round with period 1. These midpoints run from 1/120 to 119/120, so the
  // gap across the wrap is 1/60, the same as between neighbours.
  for (int i = 0; i < 60; ++i) s.x[i] = (i + 0.5f) / 60.0f;
  expect_ref(s.run(f003a(60), 0, 0, 2), kSupsmuPeriodic60, 2e-6f);
}

TEST(Supsmu, BassOutsideItsRangeLeavesTheCrossValidatedSpans) {
  std::vector<float> y = f003a();
  Smoother s(162);
  for (float alpha : {-1.0f, 0.0f, 10.5f}) expect_ref(s.run(y, 0, alpha), kSupsmuCv0, 2e-6f);
}

TEST(Supsmu, StraightLineIsReturnedByEverySpan) {
  std::vector<float> y(50);
  for (int i = 0; i < 50; ++i) y[i] = 3.0f - 0.04f * (i + 1);
  Smoother s(50);
  // A local line fit reproduces a straight line at any window width, so neither the span nor the
  // bass setting may change the result.
  for (float span : {0.0f, 0.05f, 0.3f, 1.0f}) {
    for (float alpha : {0.0f, 10.0f}) {
      const float* f = s.run(y, span, alpha);
      for (int i = 0; i < 50; ++i) ASSERT_NEAR(f[i], y[i], 2e-6f) << span << " " << alpha;
    }
  }
}

TEST(Supsmu, EndsLieOnTheLineOfTheFirstWindow) {
  // n = 20, span 0.3: ibw = trunc(3.5) = 3, so the first 4 values lie on the
  // least-squares line of the first 7 points (R: lm, agrees with supsmu).
  std::vector<float> y = f003a(20);
  double st = 0, sy = 0, stt = 0, sty = 0;
  for (int t = 1; t <= 7; ++t) {
    st += t, sy += y[t - 1], stt += t * t, sty += t * y[t - 1];
  }
  // For t = 1..7, st = 28 and stt = 140, so the slope's divisor is 140 - 28 * 28 / 7 = 28.
  const double b = (sty - st * sy / 7) / (stt - st * st / 7), a = sy / 7 - b * st / 7;
  Smoother s(20);
  const float* f = s.run(y, 0.3f, 0);
  for (int t = 1; t <= 4; ++t) EXPECT_NEAR(f[t - 1], a + b * t, 2e-6) << t;
  EXPECT_GT(std::fabs(f[4] - (a + b * 5)), 1e-4);  // the window moves at position 5
}

struct ShortCase {
  const char* why;
  std::vector<float> x, y, w;
  // Empty when only the equality of the tied positions is checked.
  std::vector<float> want;
};

TEST(Supsmu, DegenerateAndShortSeries) {
  // In the equal-positions case, (1 + 2 + 2 * 6) / 4 = 3.75.
  const ShortCase cases[] = {
      {"one value: its weighted mean", {5}, {2.5f}, {1}, {2.5f}},
      {"positions all equal: the weighted mean", {3, 3, 3}, {1, 2, 6}, {1, 1, 2}, {3.75f, 3.75f, 3.75f}},
      {"no weight: 0", {3, 3}, {1, 2}, {0, 0}, {0, 0}},
      {"three values, shorter than a window: the line through all of them",
       {1, 2, 3}, {1, 3, 2}, {1, 1, 1}, {1.5f, 2.0f, 2.5f}},
      {"four values", {1, 2, 3, 4}, {1, 2, 2, 3}, {1, 1, 1, 1}, {1.1f, 1.7f, 2.3f, 2.9f}},
      {"tied positions share the weighted mean of their smooths",
       {1, 2, 2, 3, 4, 5, 6}, {1, 2, 4, 4, 5, 6, 7}, {1, 1, 1, 1, 1, 1, 1}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const int n = static_cast<int>(c.x.size());
    std::vector<float> smo(n, 77.0f), sc(7 * n);
    for (float span : {0.0f, 0.3f}) {
      supsmu(n, c.x.data(), c.y.data(), c.w.data(), 1, span, 0, smo.data(), sc.data());
      if (c.want.empty()) {
        EXPECT_EQ(smo[1], smo[2]);
      } else {
        for (int i = 0; i < n; ++i) EXPECT_NEAR(smo[i], c.want[i], 2e-6f) << i;
      }
    }
  }
}

TEST(Smooth, HalfWindowIsAtLeastTwo) {
  // n = 10, span 0.05: ibw = trunc(0.75) = 0, raised to 2, so the first 3
  // values lie on the line of points 1..5 and the cross-validated residual of
  // a straight line is 0.
  std::vector<float> x(10), y(10), w(10, 1.0f), smo(10), acvr(10, 9.0f);
  for (int i = 0; i < 10; ++i) x[i] = i + 1.0f, y[i] = (i == 2) ? 3.0f : 0.0f;
  // Without point 3 the window is all zeros and predicts 0, so its left-out residual is 3, which
  // equals 2.4 / 0.8.
  smooth(10, x.data(), y.data(), w.data(), 0.05f, 1, 0, smo.data(), acvr.data());
  // Line of (0, 0, 3, 0, 0) at 1..5: slope 0, mean 0.6.
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(smo[i], 0.6f, 1e-6f) << i;
  // Residual of y(3) left out: |3 - 0.6| / (1 - 1/5).
  EXPECT_NEAR(acvr[2], 3.0f, 1e-6f);
}

}  // namespace
