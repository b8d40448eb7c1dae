#include "detrend/rcurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "common/constants.h"
#include "detrend/spline.h"
#include "tests/detrend/console_capture.h"
#include "tests/detrend/smoother_tables.h"

namespace {

using Series = std::vector<float>;

// One data set for the whole file: the matrices are large.
SeriesData& data() {
  static auto sd = std::make_unique<SeriesData>();
  return *sd;
}

// Puts the series into rwmat left-justified (first years differ: the
// alignment is by ring number, not by year), with optional pith offsets.
SeriesData& load(const std::vector<Series>& s, const std::vector<int>& off = {}, int usepith = 0) {
  SeriesData& sd = data();
  sd.nser = static_cast<int>(s.size());
  for (int i = 1; i <= sd.nser; ++i) {
    reset_column(sd.rwmat, i);
    const Series& v = s[i - 1];
    for (size_t j = 0; j < v.size(); ++j) sd.rwmat(static_cast<int>(j) + 1, i) = v[j];
    sd.iyrtab(i, 1) = 1700 + 13 * i;
    sd.iyrtab(i, 2) = sd.iyrtab(i, 1) + static_cast<int>(v.size()) - 1;
    sd.iyrtab(i, 3) = static_cast<int>(v.size());
    sd.pithoff[i - 1] = off.empty() ? 0 : off[i - 1];
  }
  sd.usepith = usepith;
  return sd;
}

struct Result {
  std::vector<float> rmean = std::vector<float>(maxyrs), rfit = std::vector<float>(maxyrs);
  float coef[8] = {};
  int nage = -1, imin = -1;
  RcurveParms parm;
  std::string console;
};

Result run(const SeriesData& sd, RcurveParms parm) {
  Result r;
  r.parm = parm;
  ConsoleCapture con;
  rcurve(sd, sd.rwmat, r.rmean.data(), r.rfit.data(), rmiss, r.nage, r.coef, r.parm, r.imin);
  r.console = con.text();
  return r;
}

RcurveParms opt(int iopt, int iparm = 0, int nfit = 0) {
  RcurveParms p;
  p.iopt = iopt;
  p.iparm = iparm;
  p.nfit = nfit;
  p.alpha = 0;
  p.istart = 10;
  return p;
}

TEST(Rcurve, AlignmentWithoutOffsets) {
  const SeriesData& sd = load({{1, 2, 3, 4, 5}, {3, 4, 5}, {2, 2, 2, 2}});
  Result r = run(sd, opt(6));
  EXPECT_EQ(r.imin, 0);
  EXPECT_EQ(r.nage, 5);  // the longest series
  const float want[5] = {2.0f, 8.0f / 3.0f, 10.0f / 3.0f, 3.0f, 5.0f};
  for (int a = 1; a <= 5; ++a) EXPECT_FLOAT_EQ(r.rmean[a - 1], want[a - 1]) << a;
  for (int a = 1; a <= 5; ++a) EXPECT_FLOAT_EQ(r.rfit[a - 1], 3.2f) << a;  // mean of the means
  EXPECT_FLOAT_EQ(r.coef[4], 3.2f);
  for (int a = 6; a <= maxyrs; a += 997) {
    EXPECT_EQ(r.rmean[a - 1], rmiss);
    EXPECT_EQ(r.rfit[a - 1], rmiss);
  }
  EXPECT_EQ(r.parm.iopt, 6);
}

TEST(Rcurve, PithOffsetsAndEmptyAges) {
  // Offsets 5 and 12: ages 6-9 and 13-15; ages 1-5 are before the first
  // fitted age, ages 10-12 are reached by no series. The values lie on the
  // line age - 5, so the interpolated gap keeps the fitted line exact.
  const SeriesData& sd = load({{1, 2, 3, 4}, {8, 9, 10}}, {5, 12}, 1);
  Result r = run(sd, opt(4));
  EXPECT_EQ(r.imin, 5);
  EXPECT_EQ(r.nage, 15);
  for (int a = 1; a <= 5; ++a) {
    EXPECT_EQ(r.rmean[a - 1], rmiss);
    EXPECT_EQ(r.rfit[a - 1], rmiss);
  }
  for (int a : {10, 11, 12}) EXPECT_EQ(r.rmean[a - 1], rmiss) << a;  // the mean keeps the gap
  for (int a = 6; a <= 15; ++a) EXPECT_NEAR(r.rfit[a - 1], a - 5.0f, 2e-5f) << a;
  EXPECT_FLOAT_EQ(r.rmean[5], 1.0f);
  EXPECT_FLOAT_EQ(r.rmean[14], 10.0f);
  EXPECT_EQ(r.parm.iopt, 4);
  EXPECT_NE(r.console.find("no series reaches"), std::string::npos) << r.console;
  EXPECT_NE(r.console.find("10-12"), std::string::npos) << r.console;
  EXPECT_NEAR(r.coef[2], 1.0f, 1e-5f);  // slope per age

  // The same series with the offsets present but no offset file in use: the
  // ages still follow the offsets, imin is 0 and the leading empty ages
  // take the first value for the fit.
  const SeriesData& sd2 = load({{1, 2, 3, 4}, {8, 9, 10}}, {5, 12}, 0);
  Result r2 = run(sd2, opt(6));
  EXPECT_EQ(r2.imin, 0);
  EXPECT_EQ(r2.nage, 15);
  for (int a = 1; a <= 5; ++a) EXPECT_EQ(r2.rmean[a - 1], rmiss);
  for (int a = 1; a <= 15; ++a) EXPECT_NE(r2.rfit[a - 1], rmiss);
  EXPECT_NE(r2.console.find("1-5, 10-12"), std::string::npos) << r2.console;
}

TEST(Rcurve, NoEmptyAgeNoNote) {
  const SeriesData& sd = load({{3, 2, 1}, {3, 2}});
  Result r = run(sd, opt(4));
  EXPECT_EQ(r.console, "");
}

TEST(Rcurve, NfitHoldsTheLastFittedValue) {
  // 120 ages: a line for the first 30, then something else; only the first
  // 30 are fitted and the curve is held at the 30th fitted value.
  Series s(120);
  for (int a = 1; a <= 120; ++a) s[a - 1] = a <= 30 ? 3.0f - 0.05f * a : 7.0f;
  const SeriesData& sd = load({s});
  Result r = run(sd, opt(4, 0, 30));
  EXPECT_EQ(r.nage, 120);
  for (int a = 1; a <= 30; ++a) EXPECT_NEAR(r.rfit[a - 1], 3.0f - 0.05f * a, 1e-5f) << a;
  for (int a = 31; a <= 120; ++a) EXPECT_EQ(r.rfit[a - 1], r.rfit[29]) << a;
  EXPECT_EQ(r.rmean[119], 7.0f);
  // nfit above the number of ages fits them all.
  Result r2 = run(sd, opt(6, 0, 500));
  float sum = 0;
  for (float v : s) sum += v;
  EXPECT_FLOAT_EQ(r2.rfit[0], sum / 120.0f);
}

// Targets of the option table: the regional mean of two copies of the
// target, one 15 ages shorter, is the target itself.
Series target(const std::function<double(int)>& f, int n) {
  Series s(n);
  for (int t = 1; t <= n; ++t) s[t - 1] = static_cast<float>(f(t));
  return s;
}
double t_line(int t) { return 2.0 - 0.01 * t; }
double t_grow(int t) { return 0.3 + 0.05 * std::exp(0.04 * t); }
double t_negexp(int t) { return 1.5 * std::exp(-0.04 * t) + 0.6; }
double t_hug(int t) { return 0.5 * std::pow(t, 0.9) * std::exp(-0.05 * t); }
double t_gexp(int t) { return 0.3 * (t + 2) * std::exp(-0.06 * (t + 2)) + 0.4; }
double t_noisy(int t) { return kSmoothY[t - 1]; }

// Least-squares line of a target over 1..n in double precision, at age t.
double ls_line(const std::function<double(int)>& f, int n, int t) {
  double st = 0, stt = 0, sy = 0, sty = 0;
  for (int i = 1; i <= n; ++i) {
    const double y = static_cast<float>(f(i));
    st += i, stt += double(i) * i, sy += y, sty += i * y;
  }
  const double b = (sty - st * sy / n) / (stt - st * st / n);
  return sy / n - b * st / n + b * t;
}
double mean_of(const std::function<double(int)>& f, int n) {
  double s = 0;
  for (int i = 1; i <= n; ++i) s += static_cast<float>(f(i));
  return s / n;
}

// A positive LOWESS width is a number of points: LOWESS's window
// int(f x m) must be exactly that many, although p / m in single precision
// times m truncates to p - 1 for many pairs (13 of 22 is the first). A
// negative width is a percentage of the ages.
TEST(Rcurve, LowessWidthInPointsGivesThatWindow) {
  for (int m = 3; m <= 600; ++m)
    for (int p = 3; p <= m; ++p) {
      const float f = lowess_fraction(p, m);
      ASSERT_EQ(static_cast<int>(f * static_cast<float>(m)), p) << p << " of " << m;
      ASSERT_NEAR(f, static_cast<double>(p) / m, 1e-6) << p << " of " << m;
    }
  EXPECT_EQ(lowess_fraction(-25, 120), 0.25f);
  EXPECT_EQ(lowess_fraction(-100, 7), 1.0f);
}

TEST(Rcurve, EveryOptionOnAnAlignedSet) {
  using F = std::function<double(int)>;
  struct Case {
    const char* why;
    F target;
    int n, iopt, iparm;
    int want_iopt;
    std::function<double(int)> want;  // expected curve at age t
    double tol;
    int want_iparm;
  };
  const F line = t_line, grow = t_grow, negexp = t_negexp, hug = t_hug, gx = t_gexp;
  const std::vector<Case> cases = {
      {"1 negative exponential kept", negexp, 60, 1, 0, 1, negexp, 2e-3, 0},
      {"2 negative exponential kept", negexp, 60, 2, 0, 2, negexp, 2e-3, 0},
      {"1 on a growing curve: straight line, code 4", grow, 60, 1, 0, 4,
       [&](int t) { return ls_line(grow, 60, t); }, 1e-4, 0},
      {"2 on a growing curve: the line rises, horizontal line, code 5", grow, 60, 2, 0, 5,
       [&](int) { return mean_of(grow, 60); }, 1e-5, 0},
      {"3 general negative exponential by the simplex", negexp, 60, 3, 0, 3, negexp, 5e-3, 0},
      {"3 whose c comes out positive: straight line, code 4", grow, 60, 3, 0, 4,
       [&](int t) { return ls_line(grow, 60, t); }, 1e-4, 0},
      {"4 straight line", line, 60, 4, 0, 4, line, 1e-5, 0},
      {"5 falling straight line kept", line, 60, 5, 0, 5, line, 1e-5, 0},
      {"5 rising line: horizontal line, code 6", grow, 60, 5, 0, 6,
       [&](int) { return mean_of(grow, 60); }, 1e-5, 0},
      {"6 horizontal line", line, 60, 6, 0, 6, [&](int) { return mean_of(line, 60); }, 1e-5, 0},
      {"7 Hugershoff", hug, 80, 7, 0, 7, hug, 5e-3, 0},
      {"8 general exponential", gx, 80, 8, 0, 8, gx, 5e-3, 0},
      {"-2 age-dependent spline of a line is the line", line, 60, -2, 0, -2, line, 1e-4, 0},
      {"-5 super smoother of a line is the line", line, 60, -5, 0, -5, line, 1e-4, 0},
      {"20-year spline of a line is the line", line, 60, 20, 0, 20, line, 1e-4, 0},
      {"-4 LOWESS, 12 points of the 40 ages: fraction 0.3", t_noisy, 40, -4, 12, -4,
       [](int t) { return kLowess03[t - 1]; }, 4e-6, 12},
      {"-4 LOWESS, -30 read as 30 %", t_noisy, 40, -4, -30, -4,
       [](int t) { return kLowess03[t - 1]; }, 4e-6, -30},
      {"-3 running medians of 5", t_noisy, 40, -3, 5, -3, [](int t) { return kRunmed5[t - 1]; }, 0, 5},
      {"-3 even window 6 lowered to 5 and written back", t_noisy, 40, -3, 6, -3,
       [](int t) { return kRunmed5[t - 1]; }, 0, 5},
      {"-3 -10 %: trunc(4) even, window 5", t_noisy, 40, -3, -10, -3,
       [](int t) { return kRunmed5[t - 1]; }, 0, -10},
      {"-3 -5 %: trunc(2) even, window 3", t_noisy, 40, -3, -5, -3,
       [](int t) { return kRunmed3[t - 1]; }, 0, -5},
      {"-3 -1 %: window raised to at least 3", t_noisy, 40, -3, -1, -3,
       [](int t) { return kRunmed3[t - 1]; }, 0, -1},
      {"-3 -15 %: trunc(6) even, window 7", t_noisy, 40, -3, -15, -3,
       [](int t) { return kRunmed7[t - 1]; }, 0, -15},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    Series full = target(c.target, c.n);
    Series part(full.begin(), full.end() - 15);
    const SeriesData& sd = load({part, full});
    Result r = run(sd, opt(c.iopt, c.iparm));
    EXPECT_EQ(r.parm.iopt, c.want_iopt);
    EXPECT_EQ(r.parm.iparm, c.want_iparm);
    // Code -4 leaves its LOWESS fraction in alpha (0.3 for both forms here).
    EXPECT_EQ(r.parm.alpha, c.iopt == -4 ? 0.3f : 0.0f);
    EXPECT_EQ(r.nage, c.n);
    for (int t = 1; t <= c.n; ++t) {
      EXPECT_EQ(r.rmean[t - 1], full[t - 1]);
      EXPECT_NEAR(r.rfit[t - 1], c.want(t), c.tol) << "age " << t;
    }
    EXPECT_EQ(r.console.find("horizontal line through the mean used"), std::string::npos)
        << r.console;
  }
}

TEST(Rcurve, CoefficientsOfTheSimplexFits) {
  Series s = target(t_negexp, 60);
  Result r = run(load({s}), opt(3));
  EXPECT_NEAR(r.coef[0], 1.5f, 0.02f);
  EXPECT_NEAR(r.coef[1], 0.04f, 1e-3f);  // |c|
  EXPECT_NEAR(r.coef[4], 0.6f, 0.02f);
  EXPECT_EQ(r.coef[2], 0.0f);
  EXPECT_EQ(r.coef[5], 0.0f);
  r = run(load({target(t_hug, 80)}), opt(7));
  EXPECT_NEAR(r.coef[1], 0.9f, 0.02f);   // b
  EXPECT_NEAR(r.coef[2], 0.05f, 2e-3f);  // |c|
  EXPECT_EQ(r.coef[6], 7.0f);
  r = run(load({target(t_gexp, 80)}), opt(8));
  EXPECT_EQ(r.coef[1], 1.0f);
  EXPECT_NEAR(r.coef[2], 0.06f, 2e-3f);
  EXPECT_EQ(r.coef[6], 8.0f);
}

TEST(Rcurve, AgeDependentSplineEndsNonIncreasing) {
  // Falling then rising: the spline's last value rises and the end is
  // flattened.
  Series s = target([](int t) { return 1.0 + 0.0005 * (t - 40) * (t - 40); }, 60);
  Result r = run(load({s}), opt(-2));
  EXPECT_EQ(r.parm.iopt, -2);
  EXPECT_LE(r.rfit[59], r.rfit[58] + 1e-6f);
  EXPECT_LT(r.rfit[59], 1.1f);  // held near the turning point, not the rise to 1.2
}

TEST(Rcurve, PercentageSplineStiffness) {
  // -10 on 200 ages is the spline of 20 years.
  Series s(200);
  for (int t = 1; t <= 200; ++t) s[t - 1] = kSmoothY[(t * 7) % kSmoothN];
  Result r = run(load({s}), opt(-10));
  std::vector<float> want(200);
  float p;
  spline(200, s.data(), want.data(), p, 20);
  for (int t = 1; t <= 200; ++t) EXPECT_EQ(r.rfit[t - 1], want[t - 1]) << t;
  EXPECT_EQ(r.parm.iopt, -10);
}

TEST(Rcurve, FailedFitsFallBackToTheMean) {
  struct Case {
    const char* why;
    int n, iopt, iparm;
    const char* console;  // a line the failing routine writes, or ""
  } cases[] = {
      {"age-dependent spline on 3 ages", 3, -2, 0, ""},
      {"20-year spline on 3 ages", 3, 20, 0, ""},
      {"-10 % of 5 ages is a stiffness of 0", 5, -10, 0, ""},
      {"code 0 reaches the spline with stiffness 0", 30, 0, 0, ""},
      {"code 9 likewise", 30, 9, 0, ""},
      {"code -7 likewise", 30, -7, 0, ""},
      {"running-median window above the number of ages", 30, -3, 31, " input error 1 in msmoor."},
      {"running-median window 0", 30, -3, 0, " input error 3 in msmoor."},
      {"-100 %: window 31 for 30 ages is refused", 30, -3, -100, " input error 1 in msmoor."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    Series s = target(t_noisy, c.n);
    Result r = run(load({s}), opt(c.iopt, c.iparm));
    EXPECT_EQ(r.parm.iopt, 6);
    const float mean = static_cast<float>(mean_of(t_noisy, c.n));
    for (int t = 1; t <= c.n; ++t) EXPECT_NEAR(r.rfit[t - 1], mean, 1e-6f) << t;
    EXPECT_NE(r.console.find("horizontal line through the mean used (option 6)"), std::string::npos)
        << r.console;
    EXPECT_NE(r.console.find(c.console), std::string::npos) << r.console;
  }
}

TEST(Detrend2, CapacityBoundsTheRunningMedianWindow) {
  // A window of 5 is above a capacity of 4: the running medians refuse it
  // (error 2) and the horizontal line takes its place.
  Series y = target(t_noisy, 30), yfit(30, 77.0f);
  float coef[8];
  int iopt = -3, iparm = 5;
  float alpha = 0;
  ConsoleCapture con;
  detrend2(y.data(), yfit.data(), 30, 30, coef, iopt, 4, iparm, alpha, 10);
  EXPECT_EQ(iopt, 6);
  EXPECT_TRUE(con.has(" input error 2 in msmoor.")) << con.text();
  EXPECT_NEAR(yfit[0], mean_of(t_noisy, 30), 1e-6);
}

TEST(Detrend2, GrowthModelOnOneAgeFallsBackToTheMean) {
  // One fitted age: the start regressions of the Hugershoff curve and of the
  // general exponential have no spread, their values are not numbers, and
  // the simplex (which then runs to its limit and pauses) gives no curve.
  for (int code : {7, 8}) {
    SCOPED_TRACE(code);
    Series y = {1.2f, 1.0f, 0.9f, 0.85f, 0.8f}, yfit(5, 77.0f);
    float coef[8];
    int iopt = code, iparm = 0;
    float alpha = 0;
    ConsoleCapture con;
    detrend2(y.data(), yfit.data(), 5, 1, coef, iopt, maxyrs, iparm, alpha, 10);
    EXPECT_EQ(iopt, 6);
    EXPECT_TRUE(con.has("horizontal line through the mean used (option 6)")) << con.text();
    for (float v : yfit) EXPECT_EQ(v, 1.2f);  // the mean of the one fitted age
  }
}

TEST(Rcurve, AgeBeyondCapacityStops) {
  SeriesData& sd = load({{1, 2, 3}}, {maxyrs - 2}, 1);
  ConsoleCapture con;
  std::vector<float> rmean(maxyrs), rfit(maxyrs);
  float coef[8];
  int nage, imin;
  RcurveParms p = opt(6);
  try {
    rcurve(sd, sd.rwmat, rmean.data(), rfit.data(), rmiss, nage, coef, p, imin);
    FAIL() << "must stop";
  } catch (const RunStop& s) {
    EXPECT_EQ(s.status, 1);
  }
  EXPECT_TRUE(con.has("outside 1..9001")) << con.text();
  sd.pithoff[0] = 0;
}

// ca533 (Campito Mountain, 34 series in hundredths) read by decade lines,
// aligned by ring number without offsets.
std::vector<Series> read_ca533() {
  std::ifstream in(std::string(TV_DATA) + "/ca533.rwl");
  std::vector<Series> out;
  std::string line, cur;
  bool ended = true;
  while (std::getline(in, line)) {
    if (line.size() < 12) continue;
    const std::string id = line.substr(0, 8);
    if (id != cur) {
      cur = id;
      out.emplace_back();
      ended = false;
    }
    for (size_t p = 12; p + 6 <= line.size() + 1 && !ended; p += 6) {
      const std::string f = line.substr(p, 6);
      if (f.find_first_not_of(" \r") == std::string::npos) break;
      const int v = std::stoi(f);
      if (v == 999) {
        ended = true;
        break;
      }
      out.back().push_back(v / 100.0f);
    }
  }
  return out;
}

TEST(Rcurve, RealDataEveryOption) {
  const std::vector<Series> s = read_ca533();
  ASSERT_EQ(s.size(), 34u);
  size_t longest = 0;
  for (const auto& v : s) longest = std::max(longest, v.size());
  const SeriesData& sd = load(s);
  struct Case {
    int iopt, iparm;
    std::set<int> ok;  // the codes that may come back
  } cases[] = {
      {-5, 0, {-5}},  {-4, 30, {-4}}, {-4, -20, {-4}}, {-3, 21, {-3}}, {-3, -5, {-3}},
      {-2, 0, {-2}},  {1, 0, {1, 4}}, {2, 0, {2, 5}},  {3, 0, {3, 4}},  {4, 0, {4}},
      {5, 0, {5, 6}}, {6, 0, {6}},    {7, 0, {7}},     {8, 0, {8}},     {50, 0, {50}},
      {-30, 0, {-30}}, {0, 0, {6}},   {-3, 0, {6}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.iopt);
    SCOPED_TRACE(c.iparm);
    Result r = run(sd, opt(c.iopt, c.iparm));
    EXPECT_EQ(r.imin, 0);
    EXPECT_EQ(r.nage, static_cast<int>(longest));
    EXPECT_TRUE(c.ok.count(r.parm.iopt)) << "code back " << r.parm.iopt;
    for (int a = 1; a <= r.nage; ++a) {
      ASSERT_TRUE(std::isfinite(r.rfit[a - 1])) << "age " << a;
      ASSERT_GT(r.rfit[a - 1], -10.0f) << "age " << a;  // no marker or fill
      ASSERT_GT(r.rmean[a - 1], 0.0f) << "age " << a;
    }
    EXPECT_EQ(r.rfit[r.nage], rmiss);
  }
}

}  // namespace
