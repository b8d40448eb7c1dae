// plt1: points at the curve's ages, x axis to offset + last, save "fig11.ps".
#include "plots/plt1.h"

#include <array>

#include "common/constants.h"
#include "tests/plots/plottest.h"

namespace {

struct Plt1Test : PlotTest {
  // An engine-style curve: missing at ages 1..imin and beyond nage.
  std::array<float, maxyrs> curve, fit;
  void make(int imin, int nage) {
    curve.fill(rmiss);
    fit.fill(rmiss);
    for (int a = imin + 1; a <= nage; ++a) curve[a - 1] = 0.5f * a, fit[a - 1] = 0.4f * a;
  }
};

TEST_F(Plt1Test, PointsAtTheCurvesAgesAxisToOffsetPlusLast) {
  struct Case {
    int imin, nage;
    std::vector<float> ages;
    double xmax;
    const char* why;
  } cases[] = {
      {0, 6, {1, 2, 3, 4, 5, 6}, 6, "no offset: ages 1 to nage, axis 0 to nage"},
      {5, 9, {6, 7, 8, 9}, 14, "offset 5: points from age 6, axis to nage + 5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    rec.calls.clear();
    make(c.imin, c.nage);
    answers("\n");
    plt1(maxyrs, maxser, curve.data(), fit.data(), 1, c.nage, rmiss, "Initial RC and MVF fit",
         c.imin);
    auto env = only(drawing(), "env").at(0);
    // y range of curve and fit without missing values, no margin.
    float lo = 0.4f * (c.imin + 1), hi = 0.5f * c.nage;
    EXPECT_EQ(range_of(env), (std::vector<double>{0.0, c.xmax, lo, hi}));
    EXPECT_EQ(env.a[5], 2) << "grid lines";
    auto lines = only(drawing(), "line");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].x, c.ages);
    EXPECT_EQ(lines[0].col, 1);
    EXPECT_EQ(lines[0].wid, 1);
    EXPECT_EQ(lines[1].x, c.ages);
    EXPECT_EQ(lines[1].col, 9);
    EXPECT_EQ(lines[1].wid, 2);
    EXPECT_EQ(lines[1].y.front(), 0.4f * (c.imin + 1));
  }
  EXPECT_EQ(only(drawing(), "lab").at(0).s,
            (std::vector<std::string>{"Biological Year", "Y", "Initial RC and MVF fit"}));
}

TEST_F(Plt1Test, MissingCurveValueDrawnAsItStandsTitleCutAt30) {
  make(0, 5);
  curve[2] = rmiss;  // an age without series
  answers("s\n\n");
  plt1(maxyrs, maxser, curve.data(), fit.data(), 1, 5, rmiss,
       "Iteration    4 Regional Curve MVF ", 0);
  auto lines = only(drawing(), "line");
  EXPECT_EQ(lines[0].y[2], rmiss);
  EXPECT_EQ(only(drawing(), "env").at(0).a[2], double(0.4f)) << "rmiss not in the range";
  EXPECT_EQ(only(drawing(), "lab").at(0).s[2], "Iteration    4 Regional Curve");
  EXPECT_EQ(rec.of("sfnam").at(0).s[0], "fig11.ps");
  EXPECT_TRUE(scratch.exists("fig11.ps"));
}

// The points are counted, not picked: a fit missing inside the curve still
// takes its place in the line (drawn as it stands) and the last age drops off.
TEST_F(Plt1Test, AsManyPointsAsFitsThatExist) {
  make(0, 5);
  fit[2] = rmiss;  // age 3
  answers("\n");
  plt1(maxyrs, maxser, curve.data(), fit.data(), 1, 5, rmiss, "t", 0);
  auto lines = only(drawing(), "line");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].x, (std::vector<float>{1, 2, 3, 4}));
  EXPECT_EQ(lines[0].y, (std::vector<float>{0.5f, 1.0f, 1.5f, 2.0f}));
  EXPECT_EQ(lines[1].x, (std::vector<float>{1, 2, 3, 4}));
  EXPECT_EQ(lines[1].y, (std::vector<float>{0.4f, 0.8f, rmiss, 1.6f}));
  // The range still leaves the missing fit out: 0.4 to 2.5.
  EXPECT_EQ(range_of(only(drawing(), "env").at(0)),
            (std::vector<double>{0.0, 5.0, double(0.4f), 2.5}));
}

// Ages past the end of the vectors are never read.
TEST_F(Plt1Test, AgesStopAtTheCapacity) {
  curve.fill(1.0f);
  fit.fill(2.0f);
  plt1(maxyrs, maxser, curve.data(), fit.data(), 1, 10, rmiss, "t", maxyrs - 3);
  auto lines = only(drawing(), "line");
  EXPECT_EQ(lines[0].x, (std::vector<float>{maxyrs - 2, maxyrs - 1, maxyrs}));
}

}  // namespace
