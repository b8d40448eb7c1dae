/*
 * Checks the exponential fit of curve() three ways: against R's nls on a real series, on input it
 * must refuse, and on a series that rises. The fit comes back through curv and coef, while
 * complaints go to the console, so a ConsoleCapture has to exist before the call whose text is
 * compared.
 */
#include "detrend/curve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/detrend/console_capture.h"
#include "tests/detrend/f003a.h"

namespace {

TEST(Curve, MatchesNlsOnARealSeries) {
  // Eight positions more than the 162 values, so the extrapolated tail can be checked: curv[169]
  // is the model at t = 170.
  std::vector<float> y = f003a(), curv(170);
  float coef[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  ConsoleCapture con;
  curve(170, 162, y.data(), curv.data(), coef);
  expect_ref(curv.data(), kNegExp, 2e-6f);
  // nls: a = 2.2448918214, b = 0.1224335768, k = 1.0819565300.
  EXPECT_NEAR(coef[0], 2.2448918f, 2e-5f);
  EXPECT_NEAR(coef[1], 0.12243358f, 2e-6f);
  EXPECT_NEAR(coef[4], 1.0819565f, 2e-6f);
  EXPECT_GT(coef[5], 0.0f);
  EXPECT_LE(coef[5], 34.0f);
  EXPECT_NEAR(coef[6], 192.513f, 1e-3f);  // the sum of the values
  // Positions beyond the series follow the model.
  EXPECT_NEAR(curv[169], 2.2448918 * std::exp(-0.1224335768 * 170) + 1.08195653, 2e-6);
  EXPECT_EQ(con.text(), "");
}

struct FailCase {
  const char* why;
  std::vector<float> y;
  const char* message;  // console text, "" for a silent failure
};

TEST(Curve, FailuresMarkCurveAndExponent) {
  std::vector<float> zeros_first(30, 1.0f), zeros_last(30, 1.0f), neg_first(30, 2.0f);
  // Thirty values avoid the too-short message, so these cases fail on their ten-value averages
  // alone.
  for (int i = 0; i < 10; ++i) zeros_first[i] = 0, zeros_last[29 - i] = 0;
  for (int i = 0; i < 10; ++i) neg_first[i] = -1.0f;
  const FailCase cases[] = {
      {"19 values", f003a(19), ">> sbr curve:  only 19 values, no exponential curve fit\n"},
      {"5 values", f003a(5), ">> sbr curve:  only  5 values, no exponential curve fit\n"},
      {"first ten values average 0: no logarithm of 0", zeros_first, ""},
      {"last ten values average 0", zeros_last, ""},
      {"first ten values average below 0", neg_first, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const int n = static_cast<int>(c.y.size());
    std::vector<float> curv(n, 77.0f);
    float coef[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    // Built anew in each pass, so the text compared holds this case's output only.
    ConsoleCapture con;
    curve(n, n, c.y.data(), curv.data(), coef);
    EXPECT_EQ(curv[0], curve_failed);
    EXPECT_EQ(coef[1], curve_failed);
    EXPECT_EQ(con.text(), c.message);
  }
}

TEST(Curve, RisingSeriesGetsExponentZero) {
  // A rising series has no decaying fit: b is set to 0, which callers refuse.
  std::vector<float> y(25), curv(25);
  // Values 0.1 to 2.5: the first ten average 0.55 and the last ten 2.05, both above 0.
  for (int i = 0; i < 25; ++i) y[i] = 0.1f * (i + 1);
  float coef[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  curve(25, 25, y.data(), curv.data(), coef);
  EXPECT_EQ(coef[1], 0.0f);
}

}  // namespace
