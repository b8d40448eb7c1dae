#include "detrend/curvefits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "common/constants.h"
#include "detrend/spline.h"
#include "tests/detrend/console_capture.h"
#include "tests/detrend/f003a.h"

namespace {

struct Fit {
  std::vector<float> curv;
  int iopt;
  std::string console;
};

// One call with the engine's fixed arguments; positions beyond nlong are
// filled with 77 beforehand so writes past them show.
Fit fit(const std::vector<float>& y, int n, int nlong, int iopt, float alpha = 0, int istart = 50,
        int inonincr = 0) {
  Fit f{std::vector<float>(nlong + 5, 77.0f), iopt, ""};
  ConsoleCapture con;
  curvefits(y.data(), f.curv.data(), 1848, nlong, n, "F003A   ", f.iopt, alpha, maxyrs, maxser,
            istart, inonincr);
  f.console = con.text();
  return f;
}

float mean(const std::vector<float>& y, int n) {
  float s = 0;
  for (int i = 0; i < n; ++i) s += y[i];
  return s / n;
}

// A longer series for the percentage splines: the real series repeated.
std::vector<float> tiled(int n) {
  std::vector<float> base = f003a(), y(n);
  for (int i = 0; i < n; ++i) y[i] = base[i % 162];
  return y;
}

TEST(Curvefits, NegativeExponentialKeptWhenItDecays) {
  for (int code : {1, 2}) {
    Fit f = fit(f003a(), 162, 162, code);
    EXPECT_EQ(f.iopt, code);
    expect_ref(f.curv.data(), kNegExp, 2e-6f);
    EXPECT_EQ(f.curv[162], 77.0f);
  }
}

TEST(Curvefits, SuperSmootherSpanAndExtension) {
  std::vector<float> y = f003a();
  // Below 40 values the fixed span 0.3, from 40 on the cross-validated span.
  Fit f39 = fit(y, 39, 39, -5, 2);
  expect_ref(f39.curv.data(), kSupsmu39, 2e-6f);
  Fit f40 = fit(y, 40, 40, -5, 2);
  expect_ref(f40.curv.data(), kSupsmu40, 2e-6f);
  EXPECT_EQ(f40.curv[40], 77.0f);
  // nlong > n: the series extended with its last smoothed value, smoothed again.
  Fit f50 = fit(y, 40, 50, -5, 2);
  expect_ref(f50.curv.data(), kSupsmu40to50, 2e-6f);
  EXPECT_EQ(f50.iopt, -5);
  EXPECT_EQ(f50.curv[50], 77.0f);
}

TEST(Curvefits, FixedSplineMatchesSmoothSpline) {
  Fit f = fit(f003a(), 162, 170, 32);
  EXPECT_EQ(f.iopt, 32);
  expect_ref(f.curv.data(), kSpline32, 5e-6f);
  EXPECT_EQ(f.curv[162], 77.0f);  // positions beyond n are left alone
}

TEST(Curvefits, PercentageSplineStiffness) {
  struct Case {
    const char* why;
    int code, n, nyrs;
  } cases[] = {
      {"13 % of 900 in single precision: 116.99999 truncated", -13, 900, 116},
      {"10 % of 85 = 8, which means 20 years", -10, 85, 20},
      {"10 % of 95 = 9: i + 8 years in row i", -10, 95, 9},
      {"50 % of 100", -50, 100, 50},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    std::vector<float> y = tiled(c.n), want(c.n);
    Fit f = fit(y, c.n, c.n, c.code);
    spline1(c.n, y.data(), want.data(), c.nyrs);
    EXPECT_EQ(f.iopt, c.code);
    for (int i = 0; i < c.n; ++i) ASSERT_EQ(f.curv[i], want[i]) << i;
  }
  // 116, not 117: the two differ.
  std::vector<float> y = tiled(900), a(900);
  spline1(900, y.data(), a.data(), 117);
  EXPECT_NE(fit(y, 900, 900, -13).curv[450], a[450]);
}

TEST(Curvefits, AgeDependentSplineAndItsNonIncreasingEnd) {
  std::vector<float> y = f003a();
  Fit plain = fit(y, 162, 162, 8, 0, 50, 0);
  EXPECT_EQ(plain.iopt, 8);
  expect_ref(plain.curv.data(), kAgeSpline50, 1e-6f);
  // The curve rises from position 49 on: flattened there and fitted again.
  Fit flat = fit(y, 162, 162, 8, 0, 50, 1);
  EXPECT_EQ(flat.iopt, 8);
  expect_ref(flat.curv.data(), kAgeSpline50Flat, 2e-6f);
  // Any end option but 1 leaves the end.
  EXPECT_EQ(fit(y, 162, 162, 8, 0, 50, 2).curv, plain.curv);

  // A falling curve is left as the first spline made it.
  std::vector<float> fall(30);
  for (int t = 1; t <= 30; ++t) fall[t - 1] = 3.0f * std::exp(-0.05f * t) + 0.2f;
  EXPECT_EQ(fit(fall, 30, 30, 8, 0, 10, 1).curv, fit(fall, 30, 30, 8, 0, 10, 0).curv);

  // A curve that rises at every step turns at position 1 and becomes flat at
  // its first value: 1 + 0.001 t^2, istart 10, first spline value by R (dense
  // solve) 0.996157573.
  std::vector<float> rise(30);
  for (int t = 1; t <= 30; ++t) rise[t - 1] = 1.0f + 0.001f * t * t;
  Fit r = fit(rise, 30, 30, 8, 0, 10, 1);
  for (int i = 0; i < 30; ++i) EXPECT_NEAR(r.curv[i], 0.996157573f, 2e-6f) << i;
}

struct LineCase {
  const char* why;
  std::vector<float> y;
  int code;
  int iopt_out;
  const char* console;  // expected console text ("" none)
};

TEST(Curvefits, LinesAndTheirFallBacks) {
  std::vector<float> rising(25), negexp_k(30), tiny(5);
  for (int t = 1; t <= 25; ++t) rising[t - 1] = 0.1f * t;
  // 3 exp(-0.05 t) - 0.2: the fitted asymptote k = -0.2 is refused.
  for (int t = 1; t <= 30; ++t) negexp_k[t - 1] = 3.0f * std::exp(-0.05f * t) - 0.2f;
  const std::vector<float> flat_slope = {1, 3, 2, 3, 1};          // slope exactly 0
  const std::vector<float> up_slope = {1, 3, 2, 3, 1.00000238f};  // slope about 4.8e-7
  const LineCase cases[] = {
      {"code 1 on 19 values: too few for the exponential, line of any slope", f003a(19), 1, 3,
       ">> sbr curve:  only 19 values, no exponential curve fit\n"},
      {"code 2 on a rising series: rising line, so the mean", rising, 2, 6, ""},
      {"code 1 with a negative asymptote: line", negexp_k, 1, 3, ""},
      {"code 2 with a negative asymptote: falling line kept", negexp_k, 2, 4, ""},
      {"code 4 with slope exactly 0 keeps the line", flat_slope, 4, 4, ""},
      {"code 4 with a tiny positive slope: mean", up_slope, 4, 6, ""},
      {"code 2 keeps a line rising by no more than 1e-6", up_slope, 2, 4,
       ">> sbr curve:  only  5 values, no exponential curve fit\n"},
      {"code 3 keeps a rising line", rising, 3, 3, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const int n = static_cast<int>(c.y.size());
    Fit f = fit(c.y, n, n + 3, c.code);
    EXPECT_EQ(f.iopt, c.iopt_out);
    EXPECT_EQ(f.console, c.console);
    if (f.iopt == 6) {
      for (int i = 0; i < n + 3; ++i) EXPECT_EQ(f.curv[i], mean(c.y, n)) << i;
    } else {
      // A straight line over every position, through the mean of the values.
      const double step = f.curv[1] - f.curv[0];
      for (int i = 1; i < n + 3; ++i) EXPECT_NEAR(f.curv[i] - f.curv[i - 1], step, 1e-6) << i;
      double s = 0;
      for (int i = 0; i < n; ++i) s += f.curv[i];
      EXPECT_NEAR(s / n, mean(c.y, n), 1e-6);
      if (c.code != 4 || c.iopt_out != 4) {
        EXPECT_NE(step, 0.0);
      }
    }
    EXPECT_EQ(f.curv[n + 3], 77.0f);
  }
  // The line of code 1's fall-back on 19 values is the least-squares line (R lm).
  expect_ref(fit(f003a(19), 19, 19, 1).curv.data(), kLine19, 1e-6f);
  // ... and for the refused asymptote: lm intercept 2.44766625822, slope -0.07306105731.
  Fit k = fit(negexp_k, 30, 30, 1);
  EXPECT_NEAR(k.curv[0], 2.44766625822 - 0.07306105731, 1e-6);
  EXPECT_NEAR(k.curv[29], 2.44766625822 - 0.07306105731 * 30, 1e-6);
}

struct MeanCase {
  const char* why;
  int n;
  int code;
  int istart;
  int iopt_out;  // 6: the horizontal line over every position; 3: a line
};

// Fits that fail where no simpler curve of their own is given, and short
// series that must not divide by zero or read outside the series.
TEST(Curvefits, FailedFitsNeverLeaveStaleValues) {
  const MeanCase cases[] = {
      {"percentage stiffness of 0 (10 % of 5 values)", 5, -10, 50, 6},
      {"fixed spline on 3 values", 3, 12, 50, 6},
      {"age-dependent spline on 3 values", 3, 8, 50, 6},
      {"age-dependent spline from a stiffness of 0", 30, 8, 0, 6},
      {"age-dependent spline crossing a stiffness of 0", 30, 8, -5, 6},
      {"line of any slope on 1 value", 1, 3, 50, 6},
      {"line of negative slope on 1 value", 1, 4, 50, 6},
      {"exponential on 1 value, then no line", 1, 1, 50, 6},
      {"super smoother on 4 values: line", 4, -5, 50, 3},
      {"super smoother on 1 value: mean", 1, -5, 50, 6},
  };
  std::vector<float> y = f003a();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // The age-dependent spline fits the first nlong values: nlong = n there.
    const int nlong = c.code == 8 ? c.n : c.n + 2;
    Fit f = fit(y, c.n, nlong, c.code, 0, c.istart);
    EXPECT_EQ(f.iopt, c.iopt_out);
    EXPECT_NE(f.console.find(">> curvefits: "), std::string::npos) << f.console;
    for (int i = 0; i < nlong; ++i) {
      ASSERT_TRUE(std::isfinite(f.curv[i])) << i;
      if (c.iopt_out == 6) {
        EXPECT_EQ(f.curv[i], mean(y, c.n)) << i;
      }
    }
    EXPECT_EQ(f.curv[nlong], 77.0f);
  }
  // The super smoother's line on 4 values is the least-squares line.
  Fit l = fit(y, 4, 4, -5);
  const float slope = (-1.5f * 2.546f - 0.5f * 2.428f + 0.5f * 2.728f + 1.5f * 2.7f) / 5.0f;
  EXPECT_NEAR(l.curv[1] - l.curv[0], slope, 1e-6f);
}

TEST(Curvefits, ExponentialWithMeansOfZeroFallsBackToTheLine) {
  std::vector<float> y(30, 1.0f);
  for (int i = 0; i < 10; ++i) y[i] = 0;
  Fit f = fit(y, 30, 30, 1);
  EXPECT_EQ(f.iopt, 3);
  for (int i = 0; i < 30; ++i) EXPECT_TRUE(std::isfinite(f.curv[i]));
  EXPECT_GT(f.curv[29], f.curv[0]);
}

TEST(Curvefits, OtherCodesLeaveCurveAndCodeAlone) {
  std::vector<float> y = f003a();
  for (int code : {0, 5, 7, 9, -1, -2, -3, -4, -6, -7, -8, -9}) {
    Fit f = fit(y, 162, 162, code);
    EXPECT_EQ(f.iopt, code);
    EXPECT_EQ(f.curv[0], 77.0f) << code;
    EXPECT_EQ(f.curv[161], 77.0f) << code;
    EXPECT_EQ(f.console, "");
  }
}

TEST(Curvefits, HorizontalLine) {
  std::vector<float> y = f003a();
  Fit f = fit(y, 162, 165, 6);
  EXPECT_EQ(f.iopt, 6);
  for (int i = 0; i < 165; ++i) EXPECT_EQ(f.curv[i], mean(y, 162));
}

TEST(Curvefits, EmptySeriesStops) {
  std::vector<float> y = f003a();
  for (int code : {6, 3, 12}) {
    float curv[4];
    int iopt = code;
    ConsoleCapture con;
    EXPECT_THROW(curvefits(y.data(), curv, 1848, 0, 0, "F003A   ", iopt, 0, maxyrs, maxser, 50, 0),
                 RunStop);
    EXPECT_TRUE(con.has("error in xmean: n=0"));
  }
}

}  // namespace

namespace {

TEST(Curvefits, SeriesBeyondTheCapacityStops) {
  std::vector<float> y(maxyrs + 1, 1.0f), curv(maxyrs + 1);
  int iopt = 6;
  ConsoleCapture con;
  try {
    curvefits(y.data(), curv.data(), 1, maxyrs + 1, maxyrs + 1, "F003A   ", iopt, 0, maxyrs, maxser,
              50, 0);
    FAIL() << "no stop";
  } catch (const RunStop& s) {
    EXPECT_EQ(s.status, 1);
  }
  EXPECT_TRUE(con.has("series too long"));
}

}  // namespace
