#include "chronology/stabit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <vector>

#include "chronology/mnsd.h"
#include "common/constants.h"
#include "detrend/spline.h"
#include "detrend/supsmu.h"
#include "platform/console.h"
#include "tests/chronology/console_capture.h"

namespace {

// A chronology whose deviations from 1 shrink from 0.45 to 0.05 along n years
// (as they do while the sample depth grows), their signs following a fixed
// irregular pattern.
std::vector<float> shrinking(int n) {
  std::vector<float> c(n);
  for (int i = 0; i < n; ++i) {
    const float amp = 0.45f - 0.4f * static_cast<float>(i) / static_cast<float>(n - 1);
    const float s = std::sin(1.7f * static_cast<float>(i) + 0.3f * static_cast<float>(i % 5));
    c[i] = 1.0f + amp * s;
  }
  return c;
}

float sd_of(const float* v, int n) {
  float m, s;
  mnsd(v, n, m, s);
  return s;
}

// Identities of stabit: the output has the target mean and sd (no value was
// floored here), the spread is evened out, and nothing is NaN.
TEST(Stabit, TargetMeanAndSpreadAndEvenedSpread) {
  const int n = 200;
  auto crn = shrinking(n);
  const auto orig = crn;
  std::vector<float> curve(n), out(n);
  std::vector<int> nc(n, 10);
  stabit(crn.data(), curve.data(), out.data(), nc.data(), n);
  float m0, s0, m, s;
  mnsd(orig.data(), n, m0, s0);
  mnsd(out.data(), n, m, s);
  EXPECT_NEAR(m, m0, 1e-5f);
  EXPECT_NEAR(s, s0, 1e-5f);
  for (int i = 0; i < n; ++i) {
    EXPECT_NEAR(crn[i], std::fabs(orig[i] - m0), 1e-6f) << "crn holds the absolute deviations";
    EXPECT_TRUE(std::isfinite(out[i]) && std::isfinite(curve[i]));
  }
  const float before = sd_of(orig.data(), 50) / sd_of(orig.data() + 150, 50);
  const float after = sd_of(out.data(), 50) / sd_of(out.data() + 150, 50);
  EXPECT_GT(before, 3.5f);
  EXPECT_LT(after, 2.0f) << "early and late spread brought closer";
}

// Deviations of constant size: the smooth is flat, so the chronology comes
// back as it went in.
TEST(Stabit, EvenSpreadIsLeftAsItIs) {
  const int n = 120;
  std::vector<float> crn(n), curve(n), out(n);
  std::vector<int> nc(n, 8);
  for (int i = 0; i < n; ++i) crn[i] = (i % 2 == 0) ? 1.2f : 0.8f;
  const auto orig = crn;
  stabit(crn.data(), curve.data(), out.data(), nc.data(), n);
  for (int i = 0; i < n; ++i) EXPECT_NEAR(out[i], orig[i], 1e-4f) << i;
  int nc1[n];
  for (int i = 0; i < n; ++i) nc1[i] = 3;
  int nspl = 30;
  crn = orig;
  stabit1(crn.data(), curve.data(), out.data(), nc1, n, &nspl);
  for (int i = 0; i < n; ++i) EXPECT_NEAR(out[i], orig[i], 1e-4f) << i;
}

// The curve is built in fixed steps from the smoothers: super smoother of the
// absolute deviations (bass 3; span 0.3 with fewer than 40 years of depth
// five or more, else cross-validated), age-dependent spline of stiffness
// 19 + i, its rising end flattened, and that spline fitted again, also when
// nothing was flattened. The reference follows those steps with the
// smoothers themselves; each case checks that its step changes the curve.
TEST(Stabit, CurveIsTheRefittedAgeDependentSplineOfTheSuperSmooth) {
  struct Case {
    const char* why;
    bool rising_end;  // deviations grow at the end, so the first spline rises there
    int deep_years;   // years with nc 5, the rest 2
  } cases[] = {
      {"falling end, 30 deep years: span 0.3, refitted unflattened", false, 30},
      {"rising end, 150 deep years: cross-validated span, tail flattened", true, 150},
      {"falling end, 39 deep years: span 0.3", false, 39},
      {"falling end, 40 deep years: cross-validated span", false, 40},
  };
  const int n = 150;
  static float pos[n], one[n], smo[n], sp1[n], z[n], want[n], sc[7 * n];
  static int ls[n];
  for (const auto& c : cases) {
    auto crn = shrinking(n);
    if (c.rising_end) std::reverse(crn.begin(), crn.end());
    std::vector<int> nc(n, 2);
    for (int i = 0; i < c.deep_years; ++i) nc[i] = 5;
    float m, sd;
    if (c.deep_years > n / 3) {
      std::vector<float> deep;
      for (int i = 0; i < n; ++i)
        if (nc[i] > 4) deep.push_back(crn[i]);
      mnsd(deep.data(), static_cast<int>(deep.size()), m, sd);
    } else {
      mnsd(crn.data(), n, m, sd);
    }
    std::vector<float> dev(n);
    for (int i = 0; i < n; ++i) {
      dev[i] = std::fabs(crn[i] - m);
      pos[i] = static_cast<float>(i + 1);
      one[i] = 1.0f;
    }
    const float span = c.deep_years < 40 ? 0.3f : 0.0f;
    supsmu(n, pos, dev.data(), one, 1, span, 3.0f, smo, sc);
    lsmake(maxyrs, n, 20, ls);
    ASSERT_EQ(ls[1], 21) << "stiffness 19 + i";
    spline2(n, smo, sp1, ls);
    for (int i = 0; i < n; ++i) z[i] = sp1[i];
    int t = n;
    while (t > 1 && z[t - 1] > z[t - 2]) --t;
    ASSERT_EQ(t < n, c.rising_end) << c.why;
    for (int i = t; i < n; ++i) z[i] = z[t - 1];
    spline2(n, z, want, ls);
    float other[n];  // the smooth of the other span choice must differ
    supsmu(n, pos, dev.data(), one, 1, span == 0.0f ? 0.3f : 0.0f, 3.0f, other, sc);
    float dspan = 0.0f, drefit = 0.0f;
    for (int i = 0; i < n; ++i) {
      dspan = std::max(dspan, std::fabs(other[i] - smo[i]));
      drefit = std::max(drefit, std::fabs(want[i] - sp1[i]));
    }
    ASSERT_GT(dspan, 1e-4f) << c.why;
    ASSERT_GT(drefit, 1e-4f) << c.why;

    std::vector<float> curve(n), out(n);
    stabit(crn.data(), curve.data(), out.data(), nc.data(), n);
    for (int i = 0; i < n; ++i) EXPECT_FLOAT_EQ(curve[i], want[i]) << c.why << " at " << i + 1;
  }
}

// More than a third of the years with five or more series: the target mean and
// sd are those years' own; otherwise those of all years. The deep years are
// the last ones, the shallow years the rest.
TEST(Stabit, TargetFromTheDeepYearsOnly) {
  const int n = 150;
  struct Case {
    int deep_years, shallow_depth;
    const char* why;
  } cases[] = {
      {60, 2, "60 > 150/3: the deep years"},
      {40, 2, "40 of 150: all years"},
      {51, 2, "51 > 50: the deep years"},
      {50, 2, "exactly a third is not more: all years"},
      {60, 4, "depth 4 is not deep: the 60 deep years only"},
      {40, 4, "depth-4 years do not tip the decision: all years"},
  };
  for (const auto& c : cases) {
    auto crn = shrinking(n);
    for (int i = 0; i < 20; ++i) crn[i] += 0.3f;  // shallow early years sit higher
    const auto orig = crn;
    std::vector<float> curve(n), out(n);
    std::vector<int> nc(n, c.shallow_depth);
    for (int i = n - c.deep_years; i < n; ++i) nc[i] = 5;
    stabit(crn.data(), curve.data(), out.data(), nc.data(), n);
    const int from = c.deep_years > n / 3 ? n - c.deep_years : 0;
    float mw, sw, mo, so;
    mnsd(orig.data() + from, n - from, mw, sw);
    mnsd(out.data() + from, n - from, mo, so);
    EXPECT_NEAR(mo, mw, 1e-5f) << c.why;
    EXPECT_NEAR(so, sw, 1e-5f) << c.why;
  }
}

// A stabilised value that would be negative is 0.
TEST(Stabit, NegativeResultsBecomeZero) {
  const int n = 100;
  std::vector<float> crn(n), curve(n), out(n);
  std::vector<int> nc(n, 9);
  for (int i = 0; i < n; ++i) crn[i] = 0.3f + ((i % 10 == 0) ? -0.28f : 0.02f * static_cast<float>(i % 3));
  stabit(crn.data(), curve.data(), out.data(), nc.data(), n);
  float lo = 1e9f;
  for (float v : out) {
    EXPECT_GE(v, 0.0f);
    lo = std::min(lo, v);
  }
  EXPECT_EQ(lo, 0.0f);
}

// The spline stiffness: below -9 a percentage of n written back, else years.
TEST(Stabit1, StiffnessAsPercentageOrYears) {
  struct Case {
    int nspl, n, want;
  } cases[] = {{-50, 101, 50}, {30, 101, 30}, {-67, 300, 201}, {-9, 100, -9}};
  for (const auto& c : cases) {
    auto crn = shrinking(c.n);
    std::vector<float> curve(c.n), out(c.n);
    std::vector<int> nc(c.n, 6);
    int nspl = c.nspl;
    stabit1(crn.data(), curve.data(), out.data(), nc.data(), c.n, &nspl);
    EXPECT_EQ(nspl, c.want) << c.nspl << " " << c.n;
  }
}

// Years without series are neither used nor written; the others get the mean
// and sd of those years.
TEST(Stabit1, OnlyYearsWithSeries) {
  const int n = 160;
  auto crn = shrinking(n);
  std::vector<int> nc(n, 4);
  for (int i = 0; i < 10; ++i) nc[i] = 0;
  for (int i = 0; i < 10; ++i) crn[i] = 55.0f;  // would wreck the mean if used
  const auto orig = crn;
  std::vector<float> curve(n), out(n, -7.0f);
  int nspl = 40;
  stabit1(crn.data(), curve.data(), out.data(), nc.data(), n, &nspl);
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(out[i], -7.0f);
    EXPECT_EQ(crn[i], 55.0f);
  }
  float mw, sw, mo, so;
  mnsd(orig.data() + 10, n - 10, mw, sw);
  mnsd(out.data() + 10, n - 10, mo, so);
  EXPECT_NEAR(mo, mw, 1e-5f);
  EXPECT_NEAR(so, sw, 1e-5f);
}

// Nothing may be divided by a spread or smooth that is not positive: the
// chronology comes back unchanged, never NaN, and the console says so.
TEST(Stabit, NoPositiveSpreadOrSmoothLeavesTheChronology) {
  const int n = 60;
  struct Case {
    const char* why;
    bool fixed;      // stabit1 rather than stabit
    int nyears;
    float spike;     // 0: a constant chronology
  } cases[] = {
      {"constant chronology, stabit", false, n, 0.0f},
      {"constant chronology, stabit1", true, n, 0.0f},
      {"three years: the spline fails", true, 3, 0.5f},
  };
  for (const auto& c : cases) {
    std::vector<float> crn(c.nyears, 0.9f), curve(c.nyears), out(c.nyears, -1.0f);
    if (c.spike != 0.0f) crn[1] += c.spike;
    const auto orig = crn;
    std::vector<int> nc(c.nyears, 7);
    ConsoleCapture cap;
    int nspl = 20;
    if (c.fixed)
      stabit1(crn.data(), curve.data(), out.data(), nc.data(), c.nyears, &nspl);
    else
      stabit(crn.data(), curve.data(), out.data(), nc.data(), c.nyears);
    for (int i = 0; i < c.nyears; ++i) EXPECT_EQ(out[i], orig[i]) << c.why;
    EXPECT_NE(cap.out.str().find("Variance stabilization not applied"), std::string::npos) << c.why;
  }
}

// More years than the work vectors hold is an impossible call: the run stops
// (status 1) and nothing is written.
TEST(Stabit, MoreYearsThanTheCapacityStop) {
  const int n = maxyrs + 1;
  std::vector<float> crn(n, 1.0f), curve(n, -5.0f), out(n, -5.0f);
  std::vector<int> nc(n, 6);
  for (bool fixed : {false, true}) {
    ConsoleCapture cap;
    int nspl = 30;
    try {
      if (fixed)
        stabit1(crn.data(), curve.data(), out.data(), nc.data(), n, &nspl);
      else
        stabit(crn.data(), curve.data(), out.data(), nc.data(), n);
      ADD_FAILURE() << fixed << ": no stop";
    } catch (const RunStop& e) {
      EXPECT_EQ(e.status, 1) << fixed;
    }
    EXPECT_EQ(out[0], -5.0f) << fixed;
    EXPECT_EQ(out[n - 1], -5.0f) << fixed;
  }
}

TEST(Moment1, MeanAndSdOverYearsWithSeries) {
  const float x[] = {5, 1, 2, 3, 4, 100};
  const int nc[] = {0, 3, 1, 2, 9, 0};
  float m, s;
  moment1(x, nc, 6, m, s);
  EXPECT_FLOAT_EQ(m, 2.5f);
  EXPECT_FLOAT_EQ(s, std::sqrt(5.0f / 3.0f));
  moment1(x, nc, 0, m, s);
  EXPECT_EQ(m, -99.0f);
  EXPECT_EQ(s, -99.0f);
  const int one[] = {0, 1, 0, 0, 0, 0};
  moment1(x, one, 6, m, s);
  EXPECT_EQ(m, 1.0f);
  EXPECT_EQ(s, -99.0f) << "one year: no sd";
}

}  // namespace
