// linguine2: series over their own years, the reference over the whole span,
// one screen drawing and no menu.
#include "plots/linguine2.h"

#include "common/constants.h"
#include "tests/plots/plottest.h"

namespace {

struct Linguine2Test : PlotTest {
  Matrix<float> set1{maxyrs, 3}, set2{maxyrs, 3};
  Matrix<int> iyrtab{maxser, 3};
  std::vector<float> ref = std::vector<float>(20, 1.0f);

  void SetUp() override {
    PlotTest::SetUp();
    // Series 1: 1901-1905, series 2: 1903-1904; the set spans 1900-1910.
    int yrs[3][2] = {{1901, 1905}, {1903, 1904}, {1900, 1910}};
    for (int k = 1; k <= 3; ++k) iyrtab(k, 1) = yrs[k - 1][0], iyrtab(k, 2) = yrs[k - 1][1];
    for (int i = 1; i <= 5; ++i) set1(i, 1) = 1.0f + i, set2(i, 1) = 2.0f;
    set1(1, 2) = 3.0f, set1(2, 2) = rmiss;
    set2(1, 2) = 4.0f, set2(2, 2) = 1.5f;
  }
  void run() {
    linguine2(set1, set2, ref.data(), 2, iyrtab, "Years", "Measurements", "Raw Series",
              "Iteration:   0", "Iteration:   3", maxyrs, 0, maxser);
  }
};

TEST_F(Linguine2Test, RangesSeriesAndReference) {
  answers("");  // no menu: nothing is read
  run();
  EXPECT_EQ(console(), "");
  EXPECT_EQ(rec.count("init"), 1);
  EXPECT_EQ(rec.count("end"), 1);
  // x: smallest first and largest last year of the series (not the totals
  // row); y: 1.5 to 6 without rmiss, margin a tenth of the width.
  float margin = (6.0f - 1.5f) / 10.0f;
  EXPECT_EQ(range_of(only(drawing(), "env").at(0)),
            (std::vector<double>{1901, 1905, 1.5f - margin, 6.0f + margin}));
  auto lines = only(drawing(), "line");
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0].x, (std::vector<float>{1901, 1902, 1903, 1904, 1905}));
  EXPECT_EQ(lines[0].col, 9);
  EXPECT_EQ(lines[1].x, (std::vector<float>{1903, 1904}));
  EXPECT_EQ(lines[1].y, (std::vector<float>{3.0f, rmiss})) << "drawn as it stands";
  EXPECT_EQ(lines[2].col, 1);
  EXPECT_EQ(lines[3].col, 1);
  // The reference spans the totals row, 1900-1910, in black at width 2.
  EXPECT_EQ(lines[4].x.size(), 11u);
  EXPECT_EQ(lines[4].x.front(), 1900);
  EXPECT_EQ(lines[4].col, 15);
  EXPECT_EQ(lines[4].wid, 2);
  auto mt = only(drawing(), "mtex");
  ASSERT_EQ(mt.size(), 3u);
  EXPECT_EQ(mt[0].s[1], "Raw Series");
  EXPECT_EQ(mt[1].a, (std::vector<double>{-33.75, 0.05, 0.0}));
  EXPECT_EQ(mt[1].col, 9);
  EXPECT_EQ(mt[1].wid, 1);
  EXPECT_EQ(mt[2].a, (std::vector<double>{-33.75, 0.72, 0.0}));
  EXPECT_EQ(mt[2].col, 1);
}

TEST_F(Linguine2Test, RangeBelowZeroStartsAtZero) {
  // 0.1 to 6: the margin would take the bottom below zero.
  set2(2, 2) = 0.1f;
  run();
  EXPECT_EQ(only(drawing(), "env").at(0).a[2], 0.0);
}

TEST_F(Linguine2Test, NoReferenceAndBackwardSeries) {
  ref[0] = -999.9f;
  iyrtab(2, 2) = 1902;  // last year before the first: nothing drawn
  run();
  auto lines = only(drawing(), "line");
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[1].a[0], 0);
  EXPECT_EQ(lines[3].a[0], 0);
}

// Without a display linguine2 returns at once, drawing nothing.
TEST_F(Linguine2Test, NoDisplayOneLine) {
  plot_set_screen_device("xcairo");
  rec.shows = {PlotShown::no_display};
  run();
  EXPECT_EQ(rec.count("init"), 0);
  EXPECT_EQ(console(), " Graph not shown: the screen device xcairo cannot open\n");
}

}  // namespace
