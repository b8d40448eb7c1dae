// plt4 and plt5: the regional-curve history, panel by panel and on one page.
#include "plots/plt4.h"

#include "common/constants.h"
#include "plots/plt5.h"
#include "tests/plots/plottest.h"

namespace {

// Each history entry takes two columns of rchist, the mean curve (c = 1) and its fit (c = 2), and
// rchist_col finds the column for an entry and kind.
struct HistoryTest : PlotTest {
  Matrix<float> rchist{maxyrs, 2 * rchist_entries};
  // P entries over ages imin+1..nage: mean p + a/10, fit p + a/20; rmiss elsewhere.
  void fill(int P, int imin, int nage) {
    for (int p = 1; p <= P; ++p)
      for (int c = 1; c <= 2; ++c) {
        // Ages count from 1 but the column pointer from 0, hence v[a - 1]. The whole column is
        // rewritten, so a refill wipes single points changed by a test; columns beyond entry P
        // keep what an earlier fill left.
        float* v = rchist.col(rchist_col(p, c));
        for (int a = 1; a <= maxyrs; ++a)
          v[a - 1] = a > imin && a <= nage ? p + a / (c == 1 ? 10.0f : 20.0f) : rmiss;
      }
  }
};

// The counts sit on both sides of each change of grid: 8 curves fill 2 x 4, 9 need 2 x 5, 11 need
// 3 x 5 and 16 need 4 x 5, which is full at 20.
TEST_F(HistoryTest, Plt4SubPagesByNumberOfCurves) {
  struct Case {
    int P, nx, ny;
  } cases[] = {{1, 2, 4}, {8, 2, 4}, {9, 2, 5}, {10, 2, 5}, {11, 3, 5},
               {15, 3, 5}, {16, 4, 5}, {20, 4, 5}};
  for (const auto& c : cases) {
    // The recorder gathers calls across plots, so without clearing it at(0) would still read the
    // first case's page and the panel count would add up.
    rec.calls.clear();
    fill(c.P, 0, 10);
    answers("\n");
    plt4(maxyrs, 100, rchist, 10, c.P, 0, rmiss);
    EXPECT_EQ(only(drawing(), "ssub").at(0).a, (std::vector<double>{double(c.nx), double(c.ny)}))
        << c.P << " curves";
    EXPECT_EQ(int(only(drawing(), "env").size()), c.P) << "one panel a curve";
  }
}

TEST_F(HistoryTest, Plt4RefusesMoreThanTwentyCurves) {
  fill(21, 0, 10);
  answers("\n");
  plt4(maxyrs, 100, rchist, 10, 21, 0, rmiss);
  // The refusal comes before any recorded plotting call, so no empty page is begun.
  EXPECT_EQ(rec.calls.size(), 0u);
  EXPECT_EQ(console(),
            "\n Too many Regional curves to plot. Try \n"
            " plotting them outside this program.\n"
            " Hit RETURN to Continue\n \n");
}

TEST_F(HistoryTest, Plt4PanelsTitlesAndRange) {
  fill(8, 2, 12);
  // Zeros never lower the bottom; missing values never count.
  rchist(13, rchist_col(3, 1)) = 0.0f;
  answers("s\n\n");
  plt4(maxyrs, 100, rchist, 12, 8, 2, rmiss);
  // All panels share one y range, taken over every entry, while the x axis of each panel follows
  // its own number of points.
  auto envs = only(drawing(), "env");
  ASSERT_EQ(envs.size(), 8u);
  // Bottom: entry 1's fit at age 3 (1.15); top: entry 8's mean at age 12 (9.2).
  EXPECT_EQ(range_of(envs[0]), (std::vector<double>{0.0, 2.0 + 10, 1.0f + 3 / 20.0f,
                                                    8.0f + 12 / 10.0f}));
  auto labs = only(drawing(), "lab");
  EXPECT_EQ(labs[0].s[2], "Initial RC and Fit");
  EXPECT_EQ(labs[1].s[2], "Iteration ##    1");
  EXPECT_EQ(labs[7].s[2], "Iteration ##    7");
  auto lines = only(drawing(), "line");
  // Each panel draws the mean and then the fit, so the mean of entry p is lines[2 * (p - 1)];
  // entry 3 is lines[4].
  ASSERT_EQ(lines.size(), 16u);
  EXPECT_EQ(lines[0].x.front(), 3);
  EXPECT_EQ(lines[0].x.back(), 12);
  EXPECT_EQ(lines[0].col, 9);
  EXPECT_EQ(lines[0].wid, 1);
  EXPECT_EQ(lines[1].col, 1);
  EXPECT_EQ(lines[1].wid, 2);
  // Entry 3 has a zero at age 13 (not missing): one point more, axis one further.
  EXPECT_EQ(lines[4].x.back(), 13);
  // The axis ends at imin plus the number of points: ages 3 to 13 are 11 points, giving 13, while
  // entry 4 with ages 3 to 12 stays at 12.
  EXPECT_EQ(envs[2].a[1], 2.0 + 11);
  EXPECT_EQ(envs[3].a[1], 2.0 + 10);
  EXPECT_EQ(rec.of("sfnam").at(0).s[0], "fig1");
}

TEST_F(HistoryTest, Plt5ColoursAndLeftOutPoints) {
  struct Case {
    int P;
    std::vector<int> colours;
    const char* why;
  } cases[] = {
      {1, {1}, "a single curve is red"},
      {2, {9, 1}, "first blue, second red"},
      {4, {9, 15, 15, 1}, "the others black"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    rec.calls.clear();
    fill(c.P, 0, 6);
    answers("\n");
    plt5(maxyrs, 100, rchist, 6, c.P, 0, rmiss);
    EXPECT_EQ(line_colours(), c.colours);
  }
  // Zero and missing points are left out of the curve.
  fill(1, 0, 6);
  // Unlike plt4, which draws a zero as a point, plt5 skips it just as it skips rmiss, so ages 2
  // and 4 both drop out of the x values.
  rchist(2, 1) = 0.0f;
  rchist(4, 1) = rmiss;
  rec.calls.clear();
  answers("\n");
  plt5(maxyrs, 100, rchist, 6, 1, 0, rmiss);
  EXPECT_EQ(only(drawing(), "line").at(0).x, (std::vector<float>{1, 3, 5, 6}));
  auto env = only(drawing(), "env").at(0);
  EXPECT_EQ(env.a[1], 16.0) << "x axis to nage + 10";
  EXPECT_EQ(env.a[5], 2);
  auto mt = only(drawing(), "mtex");
  // Both halves of the legend are written even though a single curve is drawn here.
  ASSERT_EQ(mt.size(), 2u);
  EXPECT_EQ(mt[0].s, (std::vector<std::string>{"rv", "Initial"}));
  EXPECT_EQ(mt[0].a, (std::vector<double>{-38.4, 1.065, 0.0}));
  EXPECT_EQ(mt[0].col, 9);
  EXPECT_EQ(mt[1].s, (std::vector<std::string>{"rv", "/Final"}));
  EXPECT_EQ(mt[1].col, 1);
  EXPECT_EQ(only(drawing(), "lab").at(0).s[2], "Regional Curves");
}

}  // namespace
