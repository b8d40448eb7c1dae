// ftfreq / ftauto / nlowfreq: the lag-window power spectrum and its status.
#include "chronology/ftfreq.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <vector>

namespace {

struct Result {
  int ierr = -1;
  std::vector<float> x, acov, freq, spec;
  std::array<float, 2> stats{-7.0f, -7.0f};
};

// Calls ftfreq with the system's controls (one series, no prewhitening, no
// trend removal); outputs start at -7 so that untouched ones are visible.
Result run(std::vector<float> x, int m, float dt = 1.0f, int two = 0) {
  Result r;
  r.x = std::move(x);
  const int n = static_cast<int>(r.x.size());
  const int ispec[6] = {two, n, 1, m, 0, 0};
  const float rspec[2] = {dt, 0.0f};
  const size_t cap = static_cast<size_t>(std::max(m, 1)) + 1;
  r.acov.assign(cap, -7.0f);
  r.freq.assign(cap, -7.0f);
  r.spec.assign(cap, -7.0f);
  ftfreq(r.x.data(), ispec, rspec, r.stats.data(), r.acov.data(), r.freq.data(), r.spec.data(),
         r.ierr);
  return r;
}

}  // namespace

// Reference computed with numpy (Debian python3-numpy 1.24, double precision)
// from the float32 values of the series below, following the method: mean and
// variance with divisor n, acov(j) = sum x(t) x(t+j) / (n - j) about the mean,
// spec(k) = 2 dt / pi (var/2 + sum_{j<m} acov(j) cos(j w) + acov(m)/2 cos((k-1) pi)),
// w = pi (k-1) / m, then the Hamming weights 0.23 0.54 0.23 (0.54/0.46 at the
// ends) on the unsmoothed estimates.
TEST(Ftfreq, MatchesLagWindowReference) {
  std::vector<float> x = {1.12f, 0.87f, 0.95f, 1.31f, 1.08f, 0.76f, 0.69f, 1.02f,
                          1.25f, 1.17f, 0.93f, 0.88f, 1.04f, 1.21f, 0.99f, 0.81f,
                          0.92f, 1.15f, 1.28f, 1.06f, 0.84f, 0.97f, 1.11f, 1.03f};
  const std::vector<float> x0 = x;
  const double mean = 1.01833333, var = 0.0260555538;
  const double acov[8] = {0.00644118248, -0.0203252524, -0.0156742042,  0.00897277953,
                          0.0183413737,  -0.000450927869, -0.0182697715, -0.00764513719};
  const double freq[9] = {0, 0.0625, 0.125, 0.1875, 0.25, 0.3125, 0.375, 0.4375, 0.5};
  const double spec[9] = {-0.000349932171, 0.00114625976, 0.00891370333,
                          0.028915304,     0.0224414287,  0.00380805928,
                          0.00111518497,   8.40656384e-05, 0.000201766514};
  auto r = run(x, 8);
  ASSERT_EQ(r.ierr, ftfreq_ok);
  EXPECT_NEAR(r.stats[0], mean, 1e-6);
  EXPECT_NEAR(r.stats[1], var, 1e-7);
  for (int j = 0; j < 8; ++j) EXPECT_NEAR(r.acov[j], acov[j], 2e-8) << "lag " << j + 1;
  for (int k = 0; k < 9; ++k) {
    EXPECT_FLOAT_EQ(r.freq[k], static_cast<float>(freq[k])) << "k " << k + 1;
    EXPECT_NEAR(r.spec[k], spec[k], 5e-8) << "k " << k + 1;
  }
  // The mean has been removed from the series in place.
  for (size_t t = 0; t < x.size(); ++t) EXPECT_NEAR(r.x[t], x0[t] - mean, 1e-6);
}

// Status codes: too few values or lags (129), a sampling interval <= 0 (130),
// options that do not exist (131); on any status the outputs stay untouched.
TEST(Ftfreq, StatusCodes) {
  struct Case {
    int n, m;
    float dt;
    int two;
    int ierr;
    const char* why;
  } cases[] = {
      {4, 3, 1.0f, 0, ftfreq_ok, "smallest accepted"},
      {3, 2, 1.0f, 0, ftfreq_too_few, "n below 4"},
      {10, 2, 1.0f, 0, ftfreq_too_few, "m below 3"},
      {5, 5, 1.0f, 0, ftfreq_too_few, "m equal to n"},
      {5, 6, 1.0f, 0, ftfreq_too_few, "m above n"},
      {8, 3, 0.0f, 0, ftfreq_bad_dt, "dt zero"},
      {8, 3, -1.0f, 0, ftfreq_bad_dt, "dt negative"},
      {8, 3, 1.0f, 1, ftfreq_not_built, "two-series spectrum"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    std::vector<float> x(c.n);
    for (int t = 0; t < c.n; ++t) x[t] = static_cast<float>((t * 7) % 5);
    auto r = run(x, c.m, c.dt, c.two);
    EXPECT_EQ(r.ierr, c.ierr);
    if (c.ierr != ftfreq_ok) {
      for (float v : r.freq) EXPECT_EQ(v, -7.0f);
      for (float v : r.spec) EXPECT_EQ(v, -7.0f);
      EXPECT_EQ(r.stats[0], -7.0f);
    }
  }
}

// A constant series has variance 0 and every estimate 0; frequencies run from
// 0 to 1/(2 dt) in m + 1 steps.
TEST(Ftfreq, ConstantSeriesAndFrequencies) {
  auto r = run(std::vector<float>(30, 2.5f), 10, 2.0f);
  ASSERT_EQ(r.ierr, ftfreq_ok);
  EXPECT_EQ(r.stats[1], 0.0f);
  for (float v : r.spec) EXPECT_EQ(v, 0.0f);
  EXPECT_EQ(r.freq[0], 0.0f);
  EXPECT_FLOAT_EQ(r.freq[10], 0.25f);
  EXPECT_FLOAT_EQ(r.freq[5], 0.125f);
}

// White noise of variance v has a flat spectrum at v dt / pi.
TEST(Ftfreq, WhiteNoiseIsFlatAtVarianceOverPi) {
  std::mt19937 gen(12345);
  std::normal_distribution<float> nd(0.0f, 2.0f);
  std::vector<float> x(4000);
  for (auto& v : x) v = nd(gen);
  auto r = run(x, 40);
  ASSERT_EQ(r.ierr, ftfreq_ok);
  const double level = r.stats[1] / M_PI;
  double avg = 0.0;
  for (int k = 0; k <= 40; ++k) {
    EXPECT_NEAR(r.spec[k], level, 0.35 * level) << "k " << k + 1;
    avg += r.spec[k];
  }
  EXPECT_NEAR(avg / 41, level, 0.05 * level);
}

// A pure sine of frequency 0.125 peaks at the frequency 0.125.
TEST(Ftfreq, PureSinePeaksAtItsFrequency) {
  struct Case {
    double f0;
    int n, m;
    int kpeak;  // 1-based index of freq = f0: (k - 1) / (2 m) = f0
  } cases[] = {{0.125, 200, 40, 11}, {0.05, 300, 60, 7}, {0.3, 150, 50, 31}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.f0);
    std::vector<float> x(c.n);
    for (int t = 0; t < c.n; ++t) x[t] = static_cast<float>(10.0 + std::sin(2 * M_PI * c.f0 * (t + 1)));
    auto r = run(x, c.m);
    ASSERT_EQ(r.ierr, ftfreq_ok);
    int k = static_cast<int>(std::max_element(r.spec.begin(), r.spec.begin() + c.m + 1) - r.spec.begin()) + 1;
    EXPECT_EQ(k, c.kpeak);
    EXPECT_FLOAT_EQ(r.freq[k - 1], static_cast<float>(c.f0));
  }
}

// ftauto alone: iwhat 1 gives mean and variance only; iwhat 2 autocovariances
// about the mean passed in, divisor n (hand values for 1, 2, 3, 4).
TEST(Ftauto, MeanVarianceAndLagProducts) {
  const float x[4] = {1, 2, 3, 4};
  float mean = 0, var = 0, acov[2] = {-7, -7};
  ftauto(x, 4, 2, 0, 1, mean, var, acov);
  EXPECT_FLOAT_EQ(mean, 2.5f);
  EXPECT_FLOAT_EQ(var, 1.25f);
  EXPECT_EQ(acov[0], -7.0f);
  ftauto(x, 4, 2, 0, 2, mean, var, acov);
  // lag 1: (-0.5)(-1.5) + (0.5)(-0.5) + (1.5)(0.5) = 1.25, / 4
  // lag 2: (0.5)(-1.5) + (1.5)(-0.5) = -1.5, / 4
  EXPECT_FLOAT_EQ(acov[0], 0.3125f);
  EXPECT_FLOAT_EQ(acov[1], -0.375f);
}

// The 10-year cut-off: frequencies (k-1)/(2m) compared with 0.1 in single
// precision, so (k-1)/(2m) = 0.1 exactly counts (in double, 0.1f > 0.1).
TEST(Nlowfreq, TenYearCutOffInSinglePrecision) {
  struct Case {
    int m, nlow;
  } cases[] = {{10, 3}, {30, 7}, {233, 47}, {200, 41}, {3, 1}};
  for (const auto& c : cases) {
    std::vector<float> f(c.m + 1);
    for (int k = 1; k <= c.m + 1; ++k) f[k - 1] = static_cast<float>(k - 1) / (2.0f * c.m);
    EXPECT_EQ(nlowfreq(f.data(), c.m + 1), c.nlow) << "m " << c.m;
  }
}
