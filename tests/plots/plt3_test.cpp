// plt3: the per-series view and its "no more plots" answer.
#include "plots/plt3.h"

#include <array>

#include "common/constants.h"
#include "tests/plots/plottest.h"

namespace {

struct Plt3Test : PlotTest {
  Matrix<int> iyrtab{maxser, 3};
  std::array<float, maxyrs> series{}, rc{};
  std::array<std::string, maxser> serid;
  std::array<int, maxser> pithoff{};
  int lotplt = 1;

  void SetUp() override {
    PlotTest::SetUp();
    // Series 2: 1950-1953, pith offset 3; curve at ages 3..8 (imin 2, nage 8).
    iyrtab(2, 1) = 1950, iyrtab(2, 2) = 1953;
    series = {};
    float v[] = {1.0f, 4.0f, rmiss, 2.0f};
    for (int i = 0; i < 4; ++i) series[i] = v[i];
    rc.fill(rmiss);
    for (int a = 3; a <= 8; ++a) rc[a - 1] = 0.5f * a;
    serid[1] = "ABC02   ";
    pithoff[1] = 3;
  }
  void run() {
    plt3(0, maxser, series.data(), series.data(), rc.data(), iyrtab, rmiss, 8, 2, 4,
         serid.data(), "Iteration #   12", lotplt, pithoff.data(), 2);
  }
};

TEST_F(Plt3Test, TwoPanels) {
  run();
  EXPECT_EQ(only(drawing(), "ssub").at(0).a, (std::vector<double>{1, 2}));
  auto envs = only(drawing(), "env");
  ASSERT_EQ(envs.size(), 2u);
  // Upper: 0 to the highest value (curve 4.0 at age 8, series 4.0), x to nage + imin.
  EXPECT_EQ(range_of(envs[0]), (std::vector<double>{0.0, 10.0, 0.0, 4.0}));
  // Lower: the series' years and its range without the missing value.
  EXPECT_EQ(range_of(envs[1]), (std::vector<double>{1950, 1953, 1.0, 4.0}));
  auto labs = only(drawing(), "lab");
  EXPECT_EQ(labs[0].s, (std::vector<std::string>{"Biological Year", "Y", "Iteration ##   12"}));
  EXPECT_EQ(labs[1].s, (std::vector<std::string>{"Calendar Year", "Y", "ABC02"}));
  auto lines = only(drawing(), "line");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].x, (std::vector<float>{4, 5, 6, 7})) << "biological ages of the rings";
  EXPECT_EQ(lines[0].col, 1);
  // The curve at ages imin + i where it exists: 3..8 (ages 9, 10 missing).
  EXPECT_EQ(lines[1].x, (std::vector<float>{3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(lines[1].col, 9);
  EXPECT_EQ(lines[1].wid, 2);
  EXPECT_EQ(lines[2].x, (std::vector<float>{1950, 1951, 1952, 1953}));
  EXPECT_EQ(lines[2].col, 1);
  EXPECT_EQ(lines[2].wid, 1);
}

// Several per-series views come in turn: the window names the series too,
// and shows the title as typed ('#' is escaped for the library only).
TEST_F(Plt3Test, WindowNamesTitleAndSeries) {
  plot_set_screen_device("xcairo");
  run();
  EXPECT_EQ(rec.of("show").at(0).s[0], "Iteration #   12 ABC02");
}

// As in plt1 the curve's points are counted from age imin + 1: a missing
// value inside the curve is drawn as it stands and the last age drops off.
TEST_F(Plt3Test, CurvePointsCountedFromTheFirstAge) {
  rc[4] = rmiss;  // age 5
  run();
  auto lines = only(drawing(), "line");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1].x, (std::vector<float>{3, 4, 5, 6, 7}));
  EXPECT_EQ(lines[1].y, (std::vector<float>{1.5f, 2.0f, rmiss, 3.0f, 3.5f}));
}

TEST_F(Plt3Test, NoMorePlotsClearsTheFlag) {
  struct Case {
    const char* typed;
    int lotplt;
    const char* why;
  } cases[] = {
      {"n\n", 0, "n: no more per-series views"},
      {"N\n", 0, "N likewise"},
      {"c\n", 1, "c leaves the flag"},
      {"\n", 1, "RETURN leaves the flag"},
      {"s\nn\n", 0, "after a save, n still ends the views"},
  };
  for (const auto& c : cases) {
    lotplt = 1;
    answers(c.typed);
    run();
    EXPECT_EQ(lotplt, c.lotplt) << c.why;
  }
  EXPECT_EQ(rec.of("sfnam").at(0).s[0], "fig1");
  EXPECT_NE(console().find("[n]o more plots"), std::string::npos);
}

}  // namespace
