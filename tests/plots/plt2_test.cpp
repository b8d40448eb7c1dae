// plt2: indices by calendar year and their per-year average.
#include "plots/plt2.h"

#include "common/constants.h"
#include "tests/plots/plottest.h"

namespace {

using Plt2Test = PlotTest;

// Three drawn lines are expected: one per series in the first panel, then the average in the
// second, so lines[2] is the average in both tests.
TEST_F(Plt2Test, AverageOfTheSeriesCoveringEachYear) {
  Matrix<float> idx(maxyrs, 2);
  Matrix<int> iyrtab(maxser, 3);
  // Series 1: 1900-1902; series 2: 1901 and 1905 (1903, 1904 uncovered).
  iyrtab(1, 1) = 1900, iyrtab(1, 2) = 1902;
  // Only 1903 lies in neither span, so it is the one year expected to average 0.0.
  iyrtab(2, 1) = 1904, iyrtab(2, 2) = 1905;
  idx(1, 1) = 1.0f, idx(2, 1) = 2.0f, idx(3, 1) = 0.5f;
  // This row is 1905, which no other series covers, so its average is rmiss itself.
  idx(1, 2) = 1.5f, idx(2, 2) = rmiss;
  answers("s\n\n");
  plt2(maxyrs, maxser, idx, 2, iyrtab, rmiss);
  EXPECT_EQ(only(drawing(), "ssub").at(0).a, (std::vector<double>{1, 2}));
  auto envs = only(drawing(), "env");
  ASSERT_EQ(envs.size(), 2u);
  // The y range comes from the valid indices alone: neither the rmiss of 1905 nor the 0.0 averaged
  // for 1903 moves it from 0.5 to 2.0.
  EXPECT_EQ(range_of(envs[0]), (std::vector<double>{1900, 1905, 0.5, 2.0}));
  EXPECT_EQ(range_of(envs[1]), range_of(envs[0]));
  auto labs = only(drawing(), "lab");
  EXPECT_EQ(labs[0].s, (std::vector<std::string>{"Calendar Year", "Y", "First Detrending"}));
  EXPECT_EQ(labs[1].s, (std::vector<std::string>{"Calendar Year", "Y", "Average Indices"}));
  auto lines = only(drawing(), "line");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1].x, (std::vector<float>{1904, 1905}));
  EXPECT_EQ(lines[1].y, (std::vector<float>{1.5f, rmiss})) << "drawn as it stands";
  EXPECT_EQ(lines[2].x, (std::vector<float>{1900, 1901, 1902, 1903, 1904, 1905}));
  // Uncovered years average 0.0; every value counts in the average.
  EXPECT_EQ(lines[2].y, (std::vector<float>{1.0f, 2.0f, 0.5f, 0.0f, 1.5f, rmiss}));
  for (const auto& l : lines) EXPECT_EQ(l.col, 1);
  EXPECT_EQ(rec.of("sfnam").at(0).s[0], "fig11.ps");
}

TEST_F(Plt2Test, OverlappingSeriesAveraged) {
  Matrix<float> idx(maxyrs, 2);
  Matrix<int> iyrtab(maxser, 3);
  iyrtab(1, 1) = 2000, iyrtab(1, 2) = 2001;
  iyrtab(2, 1) = 2001, iyrtab(2, 2) = 2002;
  idx(1, 1) = 1.0f, idx(2, 1) = 2.0f;
  idx(1, 2) = 3.0f, idx(2, 2) = 4.0f;
  plt2(maxyrs, maxser, idx, 2, iyrtab, rmiss);
  // Rows count from each series' own first year, so 2001 is row 2 of series 1 and row 1 of series
  // 2: (2.0 + 3.0) / 2 = 2.5.
  EXPECT_EQ(only(drawing(), "line").at(2).y, (std::vector<float>{1.0f, 2.5f, 4.0f}));
}

}  // namespace
