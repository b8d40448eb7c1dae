/*
 * Checks the three smoothing-spline routines and lsmake, which fills the stiffness vector that
 * spline2 takes. spline uses one stiffness in years and reports the smoothing parameter p, spline1
 * also understands the special codes 8 and 9, and spline2 takes a stiffness for each row. Results
 * are held against reference tables, a system solved by hand and properties known in advance, such
 * as a straight line coming back unchanged. Failure shows in two ways: a marker in the first
 * fitted value, or a RunStop when the series is too long.
 */
#include "detrend/spline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "common/constants.h"
#include "tests/detrend/console_capture.h"
#include "tests/detrend/f003a.h"

namespace {

const double kPi = 3.14159265358979323846;

// Element i is year i + 1, so the series starts one step into the wave and not at 0.
std::vector<float> sine(int n, double period) {
  std::vector<float> y(n);
  for (int i = 0; i < n; ++i) y[i] = static_cast<float>(std::sin(2 * kPi * (i + 1) / period));
  return y;
}

TEST(Spline, FixedStiffnessMatchesSmoothSpline) {
  std::vector<float> y = f003a(), fit(162);
  float p = 0;
  spline(162, y.data(), fit.data(), p, 32);
  // smooth.spline itself agrees with the exact system to about 2e-6.
  expect_ref(fit.data(), kSpline32, 5e-6f);
}

TEST(Spline, AgeDependentMatchesDenseSolution) {
  std::vector<float> y = f003a(), fit(162);
  std::vector<int> ls(maxyrs);
  // The stiffness grows by one a year from 50, so the last of the 162 rows gets 211.
  lsmake(maxyrs, 162, 50, ls.data());
  spline2(162, y.data(), fit.data(), ls.data());
  expect_ref(fit.data(), kAgeSpline50, 1e-6f);
}

TEST(Spline, FourValuesSolveTheTwoByTwoSystemByHand) {
  // 4 years: w = pi/2, p = 3; A = [10 -3; -3 10], r = (-3, 4), s = (-18, 31)/91,
  // so yfit = (109, 206, 262, 424)/91 (the mean, 11/4, is kept).
  float y[4] = {1, 3, 2, 5}, fit[4], p = 0;
  spline(4, y, fit, p, 4);
  EXPECT_NEAR(p, 3.0f, 1e-6f);
  // The fit is y minus (s1, s2 - 2 s1, s1 - 2 s2, s2): the second value is 3 - (31 + 36)/91 =
  // 206/91. These four corrections sum to 0, which is why the mean is kept.
  const float want[4] = {109 / 91.0f, 206 / 91.0f, 262 / 91.0f, 424 / 91.0f};
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(fit[i], want[i], 2e-6f) << i;
}

TEST(Spline, SineOfTheStiffnessPeriodKeepsHalfItsAmplitude) {
  for (int period : {20, 40, 100}) {
    SCOPED_TRACE(period);
    const int n = 1200;
    std::vector<float> y = sine(n, period), fit(n);
    spline1(n, y.data(), fit.data(), period);
    // Half the amplitude is the response away from the ends, so only the middle third is compared;
    // even at period 100 it lies four full waves from either end.
    for (int i = 400; i < 800; ++i) ASSERT_NEAR(fit[i], 0.5f * y[i], 1e-5f) << i + 1;
  }
}

// The spline penalises second differences, and these are 0 for a line, so the stiffness has no
// influence. That lets one expectation serve the special codes 8 and 9 and a stiffness of 1000 on
// 100 values.
TEST(Spline, StraightLineAndConstantAreReproducedByEverySpline) {
  const int n = 100;
  std::vector<float> line(n), flat(n, 1.25f), fit(n);
  for (int i = 0; i < n; ++i) line[i] = 2.0f - 0.0125f * (i + 1);
  std::vector<int> ls(n);
  lsmake(maxyrs, n, 50, ls.data());
  for (const auto* y : {&line, &flat}) {
    float p;
    spline(n, y->data(), fit.data(), p, 32);
    for (int i = 0; i < n; ++i) ASSERT_NEAR(fit[i], (*y)[i], 2e-6f);
    for (int code : {8, 9, 15, 1000}) {
      spline1(n, y->data(), fit.data(), code);
      for (int i = 0; i < n; ++i) ASSERT_NEAR(fit[i], (*y)[i], 2e-6f) << code;
    }
    spline2(n, y->data(), fit.data(), ls.data());
    for (int i = 0; i < n; ++i) ASSERT_NEAR(fit[i], (*y)[i], 2e-6f);
  }
}

TEST(Spline, SpecialCodesOfSpline1) {
  std::vector<float> y = f003a(), a(162), b(162);
  float p;
  // 8 means 20 years.
  spline1(162, y.data(), a.data(), 8);
  spline(162, y.data(), b.data(), p, 20);
  EXPECT_EQ(a, b);
  // 9 on 12 values: rows use 9, 10, 11, 12 and then 12 (i + 8, at most n).
  const int ls9[10] = {9, 10, 11, 12, 12, 12, 12, 12, 12, 12};
  spline1(12, y.data(), a.data(), 9);
  // The vector has one stiffness per second difference, n - 2 = 10 for 12 values.
  spline2(12, y.data(), b.data(), ls9);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(a[i], b[i]) << i;
}

TEST(Spline, ReportsTheSmoothingParameterAndStiffnessSignDoesNotMatter) {
  std::vector<float> y = f003a(), a(162), b(162);
  float p = 0, q = 0;
  spline(162, y.data(), a.data(), p, 20);
  // 6 (cos w - 1)^2 / (cos w + 2), w = pi/10, evaluated in R.
  EXPECT_NEAR(p, 0.0048703871f, 1e-9f);
  spline(162, y.data(), b.data(), q, -20);
  // The stiffness enters p only through cos w, which is the same for w and -w, so both calls must
  // agree exactly.
  EXPECT_EQ(p, q);
  EXPECT_EQ(a, b);
}

TEST(Spline, LsmakeCountsUpFromTheInitialStiffness) {
  int ls[5] = {0, 0, 0, 0, 0};
  lsmake(maxyrs, 4, 50, ls);
  EXPECT_EQ(ls[0], 50);
  EXPECT_EQ(ls[1], 51);
  EXPECT_EQ(ls[3], 53);
  // Still 0: four rows were asked for, and the fifth element lies beyond them.
  EXPECT_EQ(ls[4], 0);
  int one = 0;
  lsmake(maxyrs, 0, 7, &one);  // the first element is written even for no rows
  EXPECT_EQ(one, 7);
}

struct FailCase {
  const char* why;
  int n;
  int routine;  // 0 spline, 1 spline1, 2 spline2
  int nyrs;     // stiffness (spline2: the stiffness of row 3)
  float marker;
};

// A caller recognises failure by the first fitted value alone. The fills 77 and 55 would reveal a
// write to the rest of the fit or to p.
TEST(Spline, FailedCallsMarkOnlyTheFirstValue) {
  const FailCase cases[] = {
      {"3 values: too few", 3, 0, 20, spline_few},
      {"3 values, spline1", 3, 1, 20, spline_few},
      {"3 values, spline2", 3, 2, 20, spline_few},
      {"stiffness 0 would give a curve of NaN", 30, 0, 0, spline_notpd},
      {"stiffness 0, spline1", 30, 1, 0, spline_notpd},
      {"a row of stiffness 0 in the age-dependent vector", 30, 2, 0, spline_notpd},
  };
  std::vector<float> y = f003a();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    std::vector<float> fit(c.n, 77.0f);
    std::vector<int> ls(c.n, 20);
    // Only spline2 reads this vector. Index 2 exists even in the cases with 3 values.
    ls[2] = c.nyrs;
    float p = 55.0f;
    ConsoleCapture con;
    if (c.routine == 0) spline(c.n, y.data(), fit.data(), p, c.nyrs);
    if (c.routine == 1) spline1(c.n, y.data(), fit.data(), c.nyrs);
    if (c.routine == 2) spline2(c.n, y.data(), fit.data(), ls.data());
    EXPECT_EQ(fit[0], c.marker);
    for (int i = 1; i < c.n; ++i) EXPECT_EQ(fit[i], 77.0f) << i;
    EXPECT_EQ(p, 55.0f);
    EXPECT_EQ(con.text(), "");
  }
}

TEST(Spline, LongestSeriesIsAcceptedOneMoreStops) {
  std::vector<float> y = sine(maxyrs + 1, 50), fit(maxyrs + 1);
  spline1(maxyrs, y.data(), fit.data(), 50);
  // Index 4500 is the middle of the 9001 values, far from both ends, so the half-amplitude rule
  // applies.
  EXPECT_NEAR(fit[4500], 0.5f * y[4500], 1e-5f);
  ConsoleCapture con;
  try {
    spline1(maxyrs + 1, y.data(), fit.data(), 50);
    FAIL() << "no stop";
  } catch (const RunStop& s) {
    EXPECT_EQ(s.status, 1);
  }
  EXPECT_TRUE(con.has("\n *** series too long for spline subroutine ***\n"
                      "  *** enlarge mxy parameter in subroutine ***\n\n"));
}

TEST(Spline, SeriesAndFitMayShareStorage) {
  std::vector<float> y = f003a(), fit(162);
  float p;
  spline(162, y.data(), fit.data(), p, 32);
  // The separate fit has to come first, because this call overwrites y with its own smooth.
  spline(162, y.data(), y.data(), p, 32);
  EXPECT_EQ(y, fit);
}

}  // namespace
