#include "chronology/runbar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "chronology/robsum.h"
#include "common/constants.h"
#include "platform/console.h"
#include "tests/chronology/console_capture.h"
#include "tests/chronology/rwl_data.h"
#include "tests/testkit/testkit.h"

namespace {

constexpr float M = rmiss;

// A year-aligned set with its spans, chronology and depth, and what runbar makes.
struct RbarSet {
  int nser, fy0, ly0, nspan;
  Matrix<float> x{maxyrs, 8};
  Matrix<int> iyrtab{maxser, 3};
  Matrix<float> crnadj{maxyrs, 3}, rbtab{maxyrs, 7}, rbser{maxyrs, 5}, wt{maxyrs, 4};
  int nseg = -1;
  std::vector<std::string> table;

  RbarSet(const std::vector<std::vector<float>>& rows, const std::vector<std::pair<int, int>>& spans,
          int first_year)
      : nser(static_cast<int>(spans.size())), fy0(first_year),
        ly0(first_year + static_cast<int>(rows.size()) - 1), nspan(static_cast<int>(rows.size())) {
    for (int i = 1; i <= nser; ++i) {
      iyrtab(i, 1) = spans[i - 1].first;
      iyrtab(i, 2) = spans[i - 1].second;
      for (int r = 1; r <= maxyrs; ++r) x(r, i) = M;
      for (int r = 1; r <= nspan; ++r) x(r, i) = rows[r - 1][i - 1];
    }
    iyrtab(nser + 1, 1) = fy0;
    iyrtab(nser + 1, 2) = ly0;
    static float sd[maxyrs], vr[maxyrs];
    static int nc[maxyrs];
    robsum(x, wt, nspan, nser, crnadj.col(1), sd, vr, nc, 1);
    for (int r = 1; r <= nspan; ++r) rbser(r, 1) = static_cast<float>(nc[r - 1]);
  }
  void run(int& nw, int& nover, int iquiet = 1) {
    testkit::Scratch s;
    TextFile f;
    ASSERT_TRUE(file_open_write(f, s.path("rbar.txt")));
    runbar(x, crnadj, iyrtab, nser, rbtab, rbser, nseg, nw, nover, f, iquiet);
    file_close(f);
    table = s.lines("rbar.txt");
  }
};

// Five series over 1901-1940 with depth 3, 4, 5 and 4 (spans below); values
// drawn with numpy (seed 0, a common signal plus noise, rounded to 3 decimals).
const std::vector<std::pair<int, int>> small_spans = {
    {1901, 1940}, {1901, 1940}, {1905, 1940}, {1901, 1930}, {1915, 1940}};
const std::vector<std::vector<float>> small_rows = {
    {0.822f, 1.040f, M, 1.056f, M},
    {1.215f, 0.893f, M, 0.972f, M},
    {1.260f, 1.001f, M, 0.880f, M},
    {1.127f, 0.846f, M, 0.650f, M},
    {0.991f, 0.760f, 1.070f, 1.029f, M},
    {0.985f, 1.127f, 1.159f, 0.988f, M},
    {1.336f, 1.205f, 1.129f, 1.038f, M},
    {1.379f, 1.279f, 0.871f, 1.050f, M},
    {1.207f, 0.823f, 0.916f, 1.209f, M},
    {1.083f, 1.139f, 0.771f, 0.879f, M},
    {0.998f, 0.901f, 0.730f, 0.957f, M},
    {0.822f, 1.240f, 1.042f, 0.781f, M},
    {0.790f, 0.726f, 0.705f, 1.038f, M},
    {1.079f, 0.870f, 0.826f, 1.118f, M},
    {0.695f, 0.925f, 0.731f, 1.048f, 0.816f},
    {0.993f, 1.089f, 0.974f, 0.941f, 1.142f},
    {1.015f, 0.975f, 1.005f, 1.089f, 1.004f},
    {1.076f, 0.884f, 1.170f, 1.027f, 0.900f},
    {0.859f, 0.836f, 1.035f, 1.129f, 0.745f},
    {0.995f, 0.884f, 1.250f, 1.071f, 0.898f},
    {0.923f, 1.064f, 1.199f, 0.767f, 1.151f},
    {0.948f, 1.271f, 1.296f, 1.277f, 1.115f},
    {1.201f, 0.915f, 0.585f, 0.650f, 0.898f},
    {0.957f, 0.870f, 1.216f, 0.996f, 1.278f},
    {1.131f, 1.212f, 1.132f, 1.051f, 0.889f},
    {0.970f, 0.816f, 1.072f, 0.852f, 0.921f},
    {1.171f, 0.826f, 0.989f, 1.025f, 0.862f},
    {1.115f, 1.010f, 0.974f, 0.887f, 1.005f},
    {1.054f, 0.621f, 1.007f, 0.893f, 0.859f},
    {0.689f, 1.078f, 0.966f, 1.098f, 0.928f},
    {0.917f, 0.822f, 0.624f, M, 0.668f},
    {1.084f, 0.998f, 0.965f, M, 1.091f},
    {1.136f, 0.974f, 0.865f, M, 1.107f},
    {0.956f, 1.079f, 1.211f, M, 0.977f},
    {1.293f, 1.123f, 0.976f, M, 1.044f},
    {0.834f, 0.918f, 1.045f, M, 0.838f},
    {0.842f, 1.154f, 0.814f, M, 0.870f},
    {1.129f, 1.097f, 0.912f, M, 1.195f},
    {1.078f, 1.197f, 1.069f, M, 1.091f},
    {1.435f, 1.309f, 0.912f, M, 1.481f},
};

// Expected with numpy in double precision: np.corrcoef of every pair that
// covers each 11-year window, the positive ones averaged when there are at
// least 3; ends filled from the first and last window; rows between two
// centres on the straight line between them; RBAR2 the mean over each run of
// equal depth; NEFF, EPS and the adjusted chronologies from their formulas;
// lines written with Python's %5d%7d%8.3f.
const std::vector<std::string> small_table = {
" YEAR     NC   RBAR1    EPS1   NEFF1   RBAR2    EPS2   NEFF2",
" 1901      3   0.160   0.364   2.272   0.160   0.364   2.272",
" 1902      3   0.160   0.364   2.272   0.160   0.364   2.272",
" 1903      3   0.160   0.364   2.272   0.160   0.364   2.272",
" 1904      3   0.160   0.364   2.272   0.160   0.364   2.272",
" 1905      4   0.160   0.433   2.701   0.281   0.610   2.170",
" 1906      4   0.160   0.433   2.701   0.281   0.610   2.170",
" 1907      4   0.212   0.518   2.447   0.281   0.610   2.170",
" 1908      4   0.263   0.588   2.236   0.281   0.610   2.170",
" 1909      4   0.314   0.647   2.059   0.281   0.610   2.170",
" 1910      4   0.366   0.697   1.908   0.281   0.610   2.170",
" 1911      4   0.427   0.749   1.754   0.281   0.610   2.170",
" 1912      4   0.440   0.758   1.725   0.281   0.610   2.170",
" 1913      4   0.283   0.612   2.163   0.281   0.610   2.170",
" 1914      4   0.188   0.481   2.558   0.281   0.610   2.170",
" 1915      5   0.132   0.432   3.270   0.319   0.701   2.196",
" 1916      5   0.300   0.682   2.271   0.319   0.701   2.196",
" 1917      5   0.242   0.615   2.541   0.319   0.701   2.196",
" 1918      5   0.240   0.612   2.551   0.319   0.701   2.196",
" 1919      5   0.302   0.684   2.263   0.319   0.701   2.196",
" 1920      5   0.291   0.673   2.308   0.319   0.701   2.196",
" 1921      5   0.326   0.707   2.171   0.319   0.701   2.196",
" 1922      5   0.400   0.770   1.922   0.319   0.701   2.196",
" 1923      5   0.337   0.717   2.130   0.319   0.701   2.196",
" 1924      5   0.434   0.793   1.827   0.319   0.701   2.196",
" 1925      5   0.381   0.755   1.980   0.319   0.701   2.196",
" 1926      5   0.502   0.834   1.662   0.319   0.701   2.196",
" 1927      5   0.458   0.809   1.765   0.319   0.701   2.196",
" 1928      5   0.237   0.608   2.569   0.319   0.701   2.196",
" 1929      5   0.237   0.608   2.566   0.319   0.701   2.196",
" 1930      5   0.287   0.668   2.329   0.319   0.701   2.196",
" 1931      4   0.329   0.662   2.013   0.389   0.718   1.845",
" 1932      4   0.321   0.654   2.038   0.389   0.718   1.845",
" 1933      4   0.274   0.602   2.195   0.389   0.718   1.845",
" 1934      4   0.315   0.647   2.058   0.389   0.718   1.845",
" 1935      4   0.443   0.761   1.718   0.389   0.718   1.845",
" 1936      4   0.443   0.761   1.718   0.389   0.718   1.845",
" 1937      4   0.443   0.761   1.718   0.389   0.718   1.845",
" 1938      4   0.443   0.761   1.718   0.389   0.718   1.845",
" 1939      4   0.443   0.761   1.718   0.389   0.718   1.845",
" 1940      4   0.443   0.761   1.718   0.389   0.718   1.845",
};
struct RbtabRow {
  int centre, nr;
  double rbar;
};
const RbtabRow small_rbtab[] = {
{1906, 3, 0.160253204},
{1910, 4, 0.365647384},
{1911, 4, 0.426896545},
{1912, 4, 0.439582677},
{1913, 4, 0.283077970},
{1914, 4, 0.187897749},
{1915, 5, 0.132244284},
{1916, 3, 0.300348615},
{1917, 5, 0.241920070},
{1918, 5, 0.240086886},
{1919, 3, 0.302381900},
{1920, 7, 0.291488518},
{1921, 6, 0.325663488},
{1922, 5, 0.400444567},
{1923, 6, 0.336844551},
{1924, 5, 0.434202567},
{1925, 6, 0.381316101},
{1926, 3, 0.501932904},
{1927, 3, 0.458103734},
{1928, 4, 0.236612904},
{1929, 5, 0.237082821},
{1930, 6, 0.286775539},
{1931, 5, 0.328914225},
{1932, 5, 0.320946019},
{1933, 6, 0.274105524},
{1934, 6, 0.314513711},
{1935, 6, 0.442559289},
};
const double small_adjusted[][2] = {
{0.9834169, 0.9834169},
{1.0159997, 1.0159997},
{1.0282685, 1.0282685},
{0.9240842, 0.9240842},
{0.9752489, 0.9706576},
{1.0425240, 1.0505282},
{1.1272950, 1.1382101},
{1.1109404, 1.1130186},
{1.0311262, 1.0302188},
{0.9732374, 0.9749539},
{0.9104125, 0.9191030},
{0.9749347, 0.9774925},
{0.8549913, 0.8552456},
{0.9813845, 0.9790548},
{0.8966760, 0.8685135},
{1.0229214, 1.0232386},
{1.0137500, 1.0146985},
{1.0088712, 1.0095075},
{0.9344459, 0.9336521},
{1.0160368, 1.0163731},
{1.0174548, 1.0173778},
{1.1591043, 1.1518412},
{0.8727384, 0.8742069},
{1.0564425, 1.0530449},
{1.0720895, 1.0694552},
{0.9325671, 0.9381733},
{0.9771356, 0.9786965},
{0.9985464, 0.9984558},
{0.9116519, 0.9051854},
{0.9605691, 0.9596071},
{0.8028222, 0.7946421},
{1.0278575, 1.0292062},
{1.0158500, 1.0173403},
{1.0448090, 1.0472170},
{1.0950271, 1.0923500},
{0.9203938, 0.9226247},
{0.9302047, 0.9321598},
{1.0725711, 1.0705252},
{1.0948090, 1.0921381},
{1.2478583, 1.2408861},
};

// An even width is raised by one, with the overlap set to the width passed;
// windows of 1930-1940 and before yield the rows of rbtab in window order
// (1907-1909 have fewer than three positive correlations: no row, the gap is
// bridged); pairs that do not cover a window (series 3 before 1905, 4 after
// 1930, 5 before 1915) are not counted.
TEST(Runbar, SmallSetWithDepthChanges) {
  RbarSet s(small_rows, small_spans, 1901);
  int nw = 10, nover = 3;
  s.run(nw, nover);
  EXPECT_EQ(nw, 11);
  EXPECT_EQ(nover, 10);
  ASSERT_EQ(s.nseg, static_cast<int>(std::size(small_rbtab)));
  for (int k = 1; k <= s.nseg; ++k) {
    const auto& w = small_rbtab[k - 1];
    EXPECT_EQ(s.rbtab(k, 1), static_cast<float>(w.centre)) << k;
    EXPECT_EQ(s.rbtab(k, 2), static_cast<float>(w.nr)) << k;
    EXPECT_NEAR(s.rbtab(k, 3), w.rbar, 1e-6) << k;
  }
  EXPECT_EQ(s.table, small_table);
  for (int r = 1; r <= s.nspan; ++r) {
    EXPECT_NEAR(s.crnadj(r, 2), small_adjusted[r - 1][0], 2e-6) << r;
    EXPECT_NEAR(s.crnadj(r, 3), small_adjusted[r - 1][1], 2e-6) << r;
  }
  // RBAR2 is constant over each run of equal depth and is its mean of RBAR1.
  for (int r = 2; r <= s.nspan; ++r)
    if (s.rbser(r, 1) == s.rbser(r - 1, 1)) {
      EXPECT_EQ(s.rbser(r, 4), s.rbser(r - 1, 4)) << r;
    }
}

// Correlations of exactly 0 are never counted: a, 2a and 3a correlate with 1,
// b is orthogonal to all three (r = 0 exactly). Counting the zeros would give
// six correlations and an RBAR of 0.5.
TEST(Runbar, ZeroCorrelationsAreNotCounted) {
  const std::vector<std::vector<float>> rows = {
      {1, 1, 2, 3}, {-1, 1, -2, -3}, {1, -1, 2, 3}, {-1, -1, -2, -3}, {0, 0, 0, 0}};
  RbarSet s(rows, {{1, 5}, {1, 5}, {1, 5}, {1, 5}}, 1);
  float list[16], rbar, sd, se;
  int nr;
  rrbar(s.x, list, s.iyrtab, 4, 1, 5, nr, rbar, sd, se, 5, 16);
  EXPECT_EQ(nr, 3);
  EXPECT_EQ(rbar, 1.0f);
  EXPECT_EQ(sd, 0.0f);
  int nw = 5, nover = 4;
  s.run(nw, nover);
  ASSERT_EQ(s.nseg, 1);
  EXPECT_EQ(s.rbtab(1, 2), 3.0f);
  EXPECT_EQ(s.rbtab(1, 3), 1.0f);
  EXPECT_EQ(s.rbtab(1, 1), 3.0f) << "centre of the window 1-5";
  EXPECT_EQ(s.rbtab(1, 7), 4.0f) << "four series present in every year";
}

// A series that is constant over a window has no correlation there (pearsn's
// 0/0); only two pairs remain, so the window yields no RBAR in either routine.
TEST(Runbar, ConstantSeriesHasNoCorrelation) {
  const std::vector<std::vector<float>> rows = {
      {1, 0.7f, 2}, {2, 0.7f, 4}, {3, 0.7f, 7}, {4, 0.7f, 8}, {5, 0.7f, 11}};
  RbarSet s(rows, {{1, 5}, {1, 5}, {1, 5}}, 1);
  float list[16], rbar, sd, se;
  int nr;
  rrbar(s.x, list, s.iyrtab, 3, 1, 5, nr, rbar, sd, se, 5, 16);
  EXPECT_EQ(nr, 1);
  EXPECT_EQ(rbar, rbar_none);
  EXPECT_EQ(se, rbar_none);
}

// Two series, or a chronology shorter than the window: no RBAR anywhere. The
// console says so, the table carries the marker, the chronology is unadjusted.
TEST(Runbar, NoWindowWithRbarLeavesTheChronology) {
  struct Case {
    const char* why;
    int nser, nyears, nw;
  } cases[] = {{"two series", 2, 30, 11}, {"shorter than the window", 4, 20, 51}};
  for (const auto& c : cases) {
    std::vector<std::vector<float>> rows(c.nyears, std::vector<float>(c.nser));
    for (int r = 0; r < c.nyears; ++r)
      for (int i = 0; i < c.nser; ++i) rows[r][i] = 1.0f + 0.1f * static_cast<float>((r * (i + 3)) % 7);
    std::vector<std::pair<int, int>> spans(c.nser, {1801, 1800 + c.nyears});
    RbarSet s(rows, spans, 1801);
    ConsoleCapture cap;
    int nw = c.nw, nover = c.nw - 1;
    s.run(nw, nover, 1);
    EXPECT_EQ(s.nseg, 0) << c.why;
    EXPECT_NE(cap.out.str().find("no window has three positive correlations"), std::string::npos)
        << c.why;
    ASSERT_EQ(s.table.size(), static_cast<size_t>(c.nyears + 1)) << c.why;
    const std::string m = " -99.900";
    EXPECT_EQ(s.table[1], " 1801" + std::string(6, ' ') + std::to_string(c.nser) + m + m + m + m + m + m)
        << c.why;
    for (int r = 1; r <= c.nyears; ++r) {
      EXPECT_EQ(s.crnadj(r, 2), s.crnadj(r, 1)) << c.why;
      EXPECT_EQ(s.crnadj(r, 3), s.crnadj(r, 1)) << c.why;
      EXPECT_EQ(s.rbser(r, 3), rbar_none) << c.why;
    }
  }
}

// The progress lines appear only when iquiet is 0; the table is written always.
TEST(Runbar, ProgressLines) {
  RbarSet s(small_rows, small_spans, 1901);
  ConsoleCapture cap;
  int nw = 11, nover = 10;
  s.run(nw, nover, 0);
  EXPECT_EQ(cap.out.str(),
            "\n Running RBAR window length:           11\n"
            " Running RBAR window overlap:          10\n"
            " Running RBAR segments calculated:     27\n");
  ConsoleCapture quiet;
  s.run(nw, nover, 3);
  EXPECT_EQ(quiet.out.str(), "");
  EXPECT_EQ(s.table, small_table);
}

// Calls that would read or write outside the caller's tables or the private
// storage stop the run with status 1: a window width below 1, windows that
// do not advance, and a series count with no room for the totals row of the
// year table (checked before anything is printed).
TEST(Runbar, OutOfRangeCallsStop) {
  struct Bad {
    const char* why;
    int nw, nover;
  } bad[] = {{"width -1", -1, -2}, {"overlap equal to the width", 11, 11}, {"overlap above it", 11, 13}};
  RbarSet s(small_rows, small_spans, 1901);
  for (const auto& b : bad) {
    ConsoleCapture cap;
    int nw = b.nw, nover = b.nover;
    try {
      s.run(nw, nover);
      ADD_FAILURE() << b.why << ": no stop";
    } catch (const RunStop& e) {
      EXPECT_EQ(e.status, 1) << b.why;
    }
  }
  static Matrix<int> iyrtab(maxser, 3);
  Matrix<float> x(1, 1), crnadj(1, 3), rbtab(1, 7), rbser(1, 5);
  for (int nser : {maxser, -1}) {
    ConsoleCapture cap;
    testkit::Scratch sc;
    TextFile f;
    ASSERT_TRUE(file_open_write(f, sc.path("rbar.txt")));
    int nw = 11, nover = 10, nseg = 7;
    try {
      runbar(x, crnadj, iyrtab, nser, rbtab, rbser, nseg, nw, nover, f, 0);
      ADD_FAILURE() << nser << ": no stop";
    } catch (const RunStop& e) {
      EXPECT_EQ(e.status, 1) << nser;
    }
    EXPECT_EQ(cap.out.str(), "") << nser << ": stopped before the progress lines";
    float list[4], rbar, sd, se;
    int nr;
    try {
      rrbar(x, list, iyrtab, nser, 1901, 1911, nr, rbar, sd, se, 11, 4);
      ADD_FAILURE() << nser << ": rrbar, no stop";
    } catch (const RunStop& e) {
      EXPECT_EQ(e.status, 1) << nser;
    }
  }
}

// The sliding sums against the direct single-precision formula (rrbar, one
// pearsn per pair and window) on the ratios of nd013.rwl to their means, for
// every 51-year window, and with windows that advance 7 years.
TEST(Runbar, SlidingSumsAgreeWithDirectFormulaOnRealData) {
  static Matrix<float> x(maxyrs, maxser), crnadj(maxyrs, 3), rbtab(maxyrs, 7), rbser(maxyrs, 5),
      wt(maxyrs, 4);
  static Matrix<int> iyrtab(maxser, 3);
  const auto ser = rwl::read(std::string(TV_DATA) + "/nd013.rwl");
  ASSERT_GT(ser.size(), 100u);
  const int nser = static_cast<int>(ser.size());
  const int nspan = rwl::indices(ser, x, iyrtab);
  static float sd[maxyrs], vr[maxyrs];
  static int nc[maxyrs];
  robsum(x, wt, nspan, nser, crnadj.col(1), sd, vr, nc, 2);
  for (int r = 1; r <= nspan; ++r) rbser(r, 1) = static_cast<float>(nc[r - 1]);
  static float list[4500 * 4499 / 2];
  const int fy0 = iyrtab(nser + 1, 1), ly0 = iyrtab(nser + 1, 2);
  for (int step : {1, 7}) {
    testkit::Scratch s;
    TextFile f;
    ASSERT_TRUE(file_open_write(f, s.path("t.txt")));
    int nw = 51, nover = 51 - step, nseg = 0;
    runbar(x, crnadj, iyrtab, nser, rbtab, rbser, nseg, nw, nover, f, 1);
    file_close(f);
    int k = 0, mismatched = 0;
    for (int ws = fy0; ws + nw - 1 <= ly0; ws += step) {
      int nr;
      float rbar, rsd, rse;
      rrbar(x, list, iyrtab, nser, ws, ws + nw - 1, nr, rbar, rsd, rse, nw, 4500 * 4499 / 2);
      if (rbar == rbar_none) continue;
      ++k;
      ASSERT_LE(k, nseg);
      EXPECT_EQ(rbtab(k, 1), static_cast<float>(ws + 25));
      // A correlation within rounding of 0 may fall either side of it.
      if (rbtab(k, 2) != static_cast<float>(nr)) ++mismatched;
      EXPECT_NEAR(rbtab(k, 2), nr, 1) << ws;
      EXPECT_NEAR(rbtab(k, 3), rbar, 2e-6f) << ws;
      EXPECT_NEAR(rbtab(k, 4), rsd, 2e-6f) << ws;
      EXPECT_NEAR(rbtab(k, 5), rse, 2e-6f) << ws;
    }
    EXPECT_EQ(k, nseg) << "step " << step;
    EXPECT_GT(nseg, 40) << "step " << step;
    EXPECT_LE(mismatched, 2) << "step " << step;
  }
}

// Random sets with staggered spans, runs of constant values, a NaN and an
// infinity, windows advancing 1, 3 or more than their width: every window of
// runbar against rrbar.
TEST(Runbar, AgreesWithDirectFormulaOnAwkwardSets) {
  std::mt19937 gen(99);
  std::normal_distribution<float> g(0.0f, 1.0f);
  int windows = 0;
  for (int trial = 0; trial < 12; ++trial) {
    const int nser = 4 + trial % 5, nyears = 60 + 7 * trial, fy0 = 1700 + trial;
    std::vector<std::vector<float>> rows(nyears, std::vector<float>(nser, M));
    std::vector<std::pair<int, int>> spans;
    std::vector<float> common(nyears);
    for (auto& c : common) c = g(gen);
    for (int i = 0; i < nser; ++i) {
      const int a = (i == 0) ? 0 : static_cast<int>(gen() % (nyears / 3));
      const int b = (i == 1) ? nyears - 1 : nyears - 1 - static_cast<int>(gen() % (nyears / 3));
      spans.push_back({fy0 + a, fy0 + b});
      for (int r = a; r <= b; ++r) rows[r][i] = 1.0f + 0.2f * (0.7f * common[r] + g(gen));
    }
    for (int r = 20; r < 35; ++r)  // a constant stretch in series 2
      if (rows[r][1] != M) rows[r][1] = 0.9f;
    if (trial % 3 == 0) rows[40][0] = std::numeric_limits<float>::quiet_NaN();
    if (trial % 4 == 1) rows[45][1] = std::numeric_limits<float>::infinity();
    RbarSet s(rows, spans, fy0);
    const int nws[] = {11, 15, 9, 21};
    const int steps[] = {1, 3, 1, 25};
    int nw = nws[trial % 4], nover = nw - steps[trial % 4];
    s.run(nw, nover);
    int k = 0;
    for (int ws = fy0; ws + nw - 1 <= s.ly0; ws += nw - nover) {
      float list[64], rbar, sd, se;
      int nr;
      rrbar(s.x, list, s.iyrtab, nser, ws, ws + nw - 1, nr, rbar, sd, se, nw, 64);
      if (rbar == rbar_none) continue;
      ++k;
      ASSERT_LE(k, s.nseg) << trial;
      EXPECT_EQ(s.rbtab(k, 1), static_cast<float>(ws + nw / 2)) << trial;
      EXPECT_EQ(s.rbtab(k, 2), static_cast<float>(nr)) << trial << " " << ws;
      EXPECT_NEAR(s.rbtab(k, 3), rbar, 2e-6f) << trial << " " << ws;
      EXPECT_NEAR(s.rbtab(k, 4), sd, 2e-6f) << trial << " " << ws;
    }
    EXPECT_EQ(k, s.nseg) << trial;
    windows += k;
  }
  EXPECT_GT(windows, 200);
}

}  // namespace
