// Censoring routines: which series are kept, how they are packed, the totals
// row, the freed columns and the console summary, on a small hand-made set.
#include "series/censor.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "common/rundata.h"
#include "platform/console.h"
#include "tests/testkit/testkit.h"

namespace {

struct Spec {
  const char* id;
  int first, n;
};

// Series i holds i + j/1000 in row j, so every value names its series and row.
float value(int i, int j) { return static_cast<float>(i) + static_cast<float>(j) / 1000.0f; }

struct Set {
  std::unique_ptr<SeriesData> sd = std::make_unique<SeriesData>();
  std::ostringstream out;
  std::istringstream in;
  explicit Set(std::initializer_list<Spec> specs) {
    auto& d = *sd;
    int i = 0, lo = 9999, hi = -9999;
    for (const Spec& s : specs) {
      ++i;
      reset_column(d.rwmat, i);
      for (int j = 1; j <= s.n; ++j) d.rwmat(j, i) = value(i, j);
      d.iyrtab(i, 1) = s.first;
      d.iyrtab(i, 2) = s.first + s.n - 1;
      d.iyrtab(i, 3) = s.n;
      d.serid[i - 1] = std::string(s.id) + std::string(8 - std::string(s.id).size(), ' ');
      lo = std::min(lo, s.first);
      hi = std::max(hi, s.first + s.n - 1);
    }
    d.nser = i;
    d.iyrtab(i + 1, 1) = lo;
    d.iyrtab(i + 1, 2) = hi;
    d.iyrtab(i + 1, 3) = hi - lo + 1;
    con_redirect(&in, &out);
  }
  ~Set() { con_redirect(nullptr, nullptr); }
  std::vector<std::string> console() const { return testkit::split_lines(out.str()); }
  std::vector<int> row(int r) const { return {sd->iyrtab(r, 1), sd->iyrtab(r, 2), sd->iyrtab(r, 3)}; }
};

// A: 1900-1949, B: 1920-1959, C: 1910-1929, D: 1950-1999; the set spans 1900-1999.
Set four() { return Set{{"A", 1900, 50}, {"B", 1920, 40}, {"C", 1910, 20}, {"D", 1950, 50}}; }

const std::string head = std::string(29, ' ') + "    NS   IFY   ILY   NYR";

}  // namespace

TEST(Censor, MinimumLengthPacksKeptSeriesAndClearsFreedColumns) {
  Set s = four();
  auto& d = *s.sd;
  EXPECT_EQ(cenbyseg(40, d.rwmat, d.nser, d.iyrtab, d.serid.data(), maxyrs, maxser), 3);
  EXPECT_EQ(d.nser, 3);
  EXPECT_EQ(s.row(1), (std::vector<int>{1900, 1949, 50}));
  EXPECT_EQ(s.row(2), (std::vector<int>{1920, 1959, 40}));
  EXPECT_EQ(s.row(3), (std::vector<int>{1950, 1999, 50}));
  EXPECT_EQ(s.row(4), (std::vector<int>{1900, 1999, 100}));
  EXPECT_EQ(d.serid[2], "D       ");
  EXPECT_EQ(d.rwmat(1, 3), value(4, 1));   // D moved from column 4 to 3
  EXPECT_EQ(d.rwmat(50, 3), value(4, 50));
  EXPECT_EQ(d.rwmat(51, 3), rmiss);
  EXPECT_EQ(d.serid[3], "        ");      // the freed column
  for (int j = 1; j <= 100; ++j) ASSERT_EQ(d.rwmat(j, 4), rmiss) << j;
  // The span did not shrink: no "shortened" line.
  EXPECT_EQ(s.console(),
            (std::vector<std::string>{"", head,
                                      " Min segment length series:       3  1900  1999   100"
                                      "  Years total time span"}));
}

// The new totals come from the kept series, also for a set wholly before
// -9999, which the search's starting value -9999 would otherwise stand for.
TEST(Censor, SetWhollyBeforeMinus9999KeepsItsOwnTotals) {
  Set s{{"A", -20000, 50}, {"B", -19990, 30}, {"C", -19980, 10}};
  auto& d = *s.sd;
  d.iyrtab(4, 1) = -20000, d.iyrtab(4, 2) = -19951, d.iyrtab(4, 3) = 50;
  EXPECT_EQ(cenbyseg(20, d.rwmat, d.nser, d.iyrtab, d.serid.data(), maxyrs, maxser), 2);
  EXPECT_EQ(s.row(3), (std::vector<int>{-20000, -19951, 50}));
}

TEST(Censor, MinimumLengthAboveEverySeriesLeavesAnEmptySet) {
  Set s = four();
  auto& d = *s.sd;
  EXPECT_EQ(cenbyseg(60, d.rwmat, d.nser, d.iyrtab, d.serid.data(), maxyrs, maxser), 0);
  EXPECT_EQ(d.nser, 0);
  EXPECT_EQ(s.row(1), (std::vector<int>{9999, -9999, -19997}));
  // 100 years before, -19997 after: shortened by 100 + 19997.
  EXPECT_EQ(s.console(),
            (std::vector<std::string>{"", " Total chronology length shortened:  20097  years", "",
                                      head,
                                      " Min segment length series:       0  9999 -9999-19997"
                                      "  Years total time span"}));
}

TEST(Censor, MaximumStartYearKeepsSeriesStartingOnOrBefore) {
  Set s = four();
  auto& d = *s.sd;
  // C starts in 1910 exactly: kept.
  EXPECT_EQ(cenbyify(1910, d.rwmat, d.nser, d.iyrtab, d.serid.data(), maxyrs, maxser), 2);
  EXPECT_EQ(s.row(1), (std::vector<int>{1900, 1949, 50}));
  EXPECT_EQ(s.row(2), (std::vector<int>{1910, 1929, 20}));
  EXPECT_EQ(s.row(3), (std::vector<int>{1900, 1949, 50}));
  EXPECT_EQ(d.rwmat(20, 2), value(3, 20));
  EXPECT_EQ(s.console(),
            (std::vector<std::string>{"", " Total chronology length shortened:     50  years", "",
                                      head,
                                      " Max starting year series:        2  1900  1949    50"
                                      "  Years total time span"}));
}

TEST(Censor, StartYearTestsThatKeepNothingChangeNothing) {
  Set s = four();
  auto& d = *s.sd;
  EXPECT_EQ(cenbyify(1899, d.rwmat, d.nser, d.iyrtab, d.serid.data(), maxyrs, maxser), 0);
  EXPECT_EQ(cenayify(1951, d.rwmat, d.nser, d.iyrtab, d.serid.data(), maxyrs, maxser), 0);
  EXPECT_EQ(d.nser, 4);
  EXPECT_EQ(s.row(4), (std::vector<int>{1950, 1999, 50}));
  EXPECT_EQ(s.row(5), (std::vector<int>{1900, 1999, 100}));
  EXPECT_EQ(d.rwmat(1, 4), value(4, 1));
  EXPECT_TRUE(s.out.str().empty());
}

TEST(Censor, MinimumStartYearShowsTheFreeFormLine) {
  Set s = four();
  auto& d = *s.sd;
  EXPECT_EQ(cenayify(1920, d.rwmat, d.nser, d.iyrtab, d.serid.data(), maxyrs, maxser), 2);
  EXPECT_EQ(d.serid[0], "B       ");
  EXPECT_EQ(d.serid[1], "D       ");
  EXPECT_EQ(s.row(3), (std::vector<int>{1920, 1999, 80}));
  // Largest last year, smallest first year, span; list-directed integers
  // take 12 columns each (gfortran: print *, 1999, 1920, 80).
  EXPECT_EQ(s.console(),
            (std::vector<std::string>{"        1999        1920          80", "",
                                      " Total chronology length shortened:     20  years", "",
                                      head,
                                      " Min starting year series:        2  1920  1999    80"
                                      "  Years total time span"}));
}

// A year of 0 is an ordinary year of the decade grid: a series from -5 starts
// on or before it, and the kept count (not the year) says so.
TEST(Censor, YearZeroIsAnOrdinaryYear) {
  Set s{{"NEG", -5, 30}, {"POS", 10, 30}};
  auto& d = *s.sd;
  int iy = 0;
  EXPECT_EQ(cenbyify(iy, d.rwmat, d.nser, d.iyrtab, d.serid.data(), maxyrs, maxser), 1);
  EXPECT_EQ(s.row(1), (std::vector<int>{-5, 24, 30}));
  EXPECT_EQ(s.row(2), (std::vector<int>{-5, 24, 30}));
}

TEST(Censor, CommonPeriodKeepsCoveringSeriesCutToThePeriod) {
  Set s = four();
  auto& d = *s.sd;
  EXPECT_EQ(cenbycom(1920, 1929, d.rwmat, d.nser, d.iyrtab, d.serid.data(), maxyrs, maxser), 3);
  for (int k = 1; k <= 3; ++k) EXPECT_EQ(s.row(k), (std::vector<int>{1920, 1929, 10})) << k;
  EXPECT_EQ(s.row(4), (std::vector<int>{1920, 1929, 10}));
  // Row 1 now holds 1920: row 21 of A, row 1 of B, row 11 of C.
  EXPECT_EQ(d.rwmat(1, 1), value(1, 21));
  EXPECT_EQ(d.rwmat(10, 1), value(1, 30));
  // Every row of the old series after the new count is missing again (A had
  // 50 values, B 40): nothing of the cut-off years survives further down.
  for (int j = 11; j <= 50; ++j) ASSERT_EQ(d.rwmat(j, 1), rmiss) << j;
  for (int j = 11; j <= 40; ++j) ASSERT_EQ(d.rwmat(j, 2), rmiss) << j;
  EXPECT_EQ(d.rwmat(1, 2), value(2, 1));
  EXPECT_EQ(d.rwmat(1, 3), value(3, 11));
  EXPECT_EQ(d.serid[3], "        ");
  // The shortening line is shown whatever the difference.
  EXPECT_EQ(s.console(),
            (std::vector<std::string>{"", " Total chronology length shortened:     90  years", "",
                                      head,
                                      " Max starting year series:        3  1920  1929    10"
                                      "  Years total time span"}));
}

TEST(Censor, CommonPeriodLongerThanTheDataLeavesNoSeries) {
  Set s = four();
  auto& d = *s.sd;
  EXPECT_EQ(cenbycom(1800, 2100, d.rwmat, d.nser, d.iyrtab, d.serid.data(), maxyrs, maxser), 0);
  EXPECT_EQ(s.row(1), (std::vector<int>{1800, 2100, 301}));
  EXPECT_EQ(s.console()[1], " Total chronology length shortened:   -201  years");
}

TEST(Censor, EmptyCommonPeriodKeepsNothingAndTouchesNoRow) {
  Set s = four();
  auto& d = *s.sd;
  EXPECT_EQ(cenbycom(1929, 1920, d.rwmat, d.nser, d.iyrtab, d.serid.data(), maxyrs, maxser), 0);
  EXPECT_EQ(d.nser, 0);
}
