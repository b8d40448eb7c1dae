// scatplt: points and fitted line of every series, pooled line in the title.
#include "plots/scatplt.h"

#include "common/constants.h"
#include "tests/plots/plottest.h"

namespace {

using ScatpltTest = PlotTest;

TEST_F(ScatpltTest, MarkersLinesRangeAndTitle) {
  Matrix<float> lvl(maxyrs, 3), spr(maxyrs, 3);
  // Series 1: 3 points; series 2: none; series 3: 2 points.
  lvl(1, 1) = 0.5f, lvl(2, 1) = 1.0f, lvl(3, 1) = 2.0f;
  spr(1, 1) = -1.0f, spr(2, 1) = 0.0f, spr(3, 1) = 0.5f;
  lvl(1, 3) = 3.0f, lvl(2, 3) = 2.5f;
  spr(1, 3) = 1.0f, spr(2, 3) = 2.0f;
  float slope[] = {0.5f, 9.0f, -1.0f}, aint[] = {0.25f, 9.0f, 4.0f};
  int npts[] = {3, 0, 2};
  answers("s\n\n");
  scatplt(maxyrs, maxser, lvl, spr, slope, aint, npts, 3, 5, lvl.col(1), 0.875f, -0.5f, 1.25f);
  auto env = only(drawing(), "env").at(0);
  // x 0.5 to 3; y -1 to 2, with 1.0 below and 1.5 above.
  EXPECT_EQ(range_of(env), (std::vector<double>{0.5, 3.0, -2.0, 3.5}));
  EXPECT_EQ(env.a[5], 2);
  EXPECT_EQ(only(drawing(), "lab").at(0).s,
            (std::vector<std::string>{"log(LEVEL)", "log(SPREAD)",
                                      "Y=-0.5000 + 1.2500(x)  Rho= 0.8750"}));
  auto pts = only(drawing(), "poin");
  auto lines = only(drawing(), "line");
  ASSERT_EQ(pts.size(), 2u) << "a series without points draws nothing";
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(pts[0].x, (std::vector<float>{0.5f, 1.0f, 2.0f}));
  EXPECT_EQ(pts[0].y, (std::vector<float>{-1.0f, 0.0f, 0.5f}));
  EXPECT_EQ(pts[0].a[1], 1) << "marker code";
  EXPECT_EQ(pts[0].col, 9);
  EXPECT_EQ(pts[0].wid, 2);
  // Each line over its own series' levels: slope times level plus intercept.
  EXPECT_EQ(lines[0].x, pts[0].x);
  EXPECT_EQ(lines[0].y, (std::vector<float>{0.5f, 0.75f, 1.25f}));
  EXPECT_EQ(lines[0].col, 1);
  EXPECT_EQ(lines[0].wid, 2);
  EXPECT_EQ(lines[1].x, (std::vector<float>{3.0f, 2.5f}));
  EXPECT_EQ(lines[1].y, (std::vector<float>{1.0f, 1.5f}));
  EXPECT_EQ(rec.of("sfnam").at(0).s[0], "fig1b.ps");
}

}  // namespace
