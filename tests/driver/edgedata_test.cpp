// Whole runs on awkward but legal, or plainly malformed, data files: every
// run must end with a clear message and the right exit status, and no data
// file it writes may hold NaN, infinity or a field of asterisks.
//
// The fixtures in fixtures/edge were made by a short script:
//   gap.rwl       3 series 1800-1859 and 3 series 1870-1929 (years 1860-1869 uncovered)
//   y24.rwl       6 series of 24 values, all from 1900
//   short1.rwl    3 series of 80 values from 1900, 6 series of one value each
//   zeros.rwl     5 series of 100 zero rings from 1800
//   huge.rwl      5 series from 1800 alternating 1 and 99999 (thousandths)
//   negyr.rwl     6 series of 60 values starting in -11, -10, -9, -1, 0 and 1
//   span.rwl      2 series, -5000..-4901 and 4100..4199 (9200 years)
//   long9002.rwl  a series of 9002 values from 100, and a short one
//   col1bom.txt   5 single-column series 1900.., the file starting with a UTF-8 byte-order mark
//   col1crlf.txt  the same series with CR LF line ends
//   mcstar.txt    the same series in 6 columns, empty cells written as *******
//   mcnofinal.txt the same in 6 columns with -999 cells and no final line end
//   empty.txt     nothing at all
//   rcs1.rwl      5 series of 60 values and one of 300 (old ages reached by one series)
//   pneg.txt      pith offsets, the second one -10
//   col1zero.txt  the single-column series of col1bom.txt (no mark), then series c9 with a
//                 first year (1950) and no value lines
//   mcdead.txt    mcnofinal.txt with a 7th column "dead" that holds only -999
//   bomd.rwl      10 Tucson series, first years 1900..1909, 100 values each, the file
//                 starting with a UTF-8 byte-order mark
//   spike.rwl     5 series 1800-1899 of 10 (0.010 mm) with 99999 in 1850
//   y40.rwl       3 series 1900-1939 of random widths 50 to 300 (seed 40)
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "tests/testkit/testkit.h"

namespace {

const std::string fixtures = std::string(TV_FIXTURES) + "/fixtures/edge/";
const std::string returns(400, '\n');

struct Case {
  const char* name;
  const char* file;
  std::string answers;  // everything typed, from the data-file name on
  int status;
  const char* line;     // a text the console must show
};

// Any output data file (the report excepted, whose banner is made of
// asterisks) holding NaN, infinity or a run of asterisks.
std::string bad_outputs(const testkit::Scratch& s, const std::string& input) {
  static const std::regex nan_inf("(^|[^A-Za-z])(nan|inf|NaN|Inf|NAN|INF)([^A-Za-z]|$)");
  std::string bad;
  for (const auto& e : std::filesystem::directory_iterator(s.dir)) {
    const std::string n = e.path().filename().string();
    if (n == input) continue;
    const std::string text = testkit::slurp(e.path().string());
    if (std::regex_search(text, nan_inf)) bad += n + " (NaN/Inf) ";
    if (n.find("_out_v") == std::string::npos && text.find("***") != std::string::npos)
      bad += n + " (asterisks) ";
  }
  return bad;
}

void run_case(const Case& c) {
  SCOPED_TRACE(c.name);
  testkit::Scratch s;
  s.copy_in(fixtures + c.file, c.file);
  if (std::string(c.name).rfind("pith", 0) == 0) s.copy_in(fixtures + "pneg.txt", "pneg.txt");
  const auto r = testkit::run_tarvenhold(s.dir, c.answers, 60);
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.status, c.status);
  EXPECT_NE((r.out + r.err).find(c.line), std::string::npos) << "missing: " << c.line;
  EXPECT_EQ(r.err.find("Sanitizer"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("runtime error"), std::string::npos) << r.err;
  EXPECT_EQ(bad_outputs(s, c.file), "");
}

const std::string normal = "Normal termination of Tarvenhold_Version Tarvenhold_Single_QLDX";

// Ring widths (menu 1), ratios, no censoring, then RETURN everywhere.
std::string rw(const std::string& f) { return f + "\n1\nr\n1\n" + returns; }

const Case cases[] = {
    {"uncovered_year", "gap.rwl", rw("gap.rwl"), 1, "fatal error in biwgt: n is zero or negative"},
    {"fewer_than_25_years", "y24.rwl", rw("y24.rwl"), 1, "fewer than 25 years"},
    {"one_value_series", "short1.rwl", rw("short1.rwl"), 0, normal.c_str()},
    {"all_zero_rings", "zeros.rwl", rw("zeros.rwl"), 0, normal.c_str()},
    // The regional curve of zero rings is 0 at every age: each value takes
    // the series' floor, so no index is divided by 0.
    {"all_zero_rings_regional_curve", "zeros.rwl", "zeros.rwl\n1\nr\n1\n\n-2\n" + returns, 0,
     normal.c_str()},
    {"zero_rings_power_transformed", "zeros.rwl", "zeros.rwl\n1\ns\nt\n1\n" + returns, 0,
     normal.c_str()},
    {"huge_and_tiny_values", "huge.rwl", rw("huge.rwl"), 0, normal.c_str()},
    {"years_around_zero", "negyr.rwl", rw("negyr.rwl"), 0, "     6   -11    60    72"},
    // Loads that exceed a capacity are refused; Q at the retry question quits.
    {"span_over_9001_years", "span.rwl", "span.rwl\n1\nq\n", 0, "9001"},
    {"series_over_9001_values", "long9002.rwl", "long9002.rwl\n1\nq\n", 0, "Series L1"},
    {"empty_file", "empty.txt", "empty.txt\n3\n0\nq\n", 0, "Program Terminating"},
    {"single_column_bom", "col1bom.txt", "col1bom.txt\n3\n0\nr\n1\n" + returns, 0,
     "     5  1900  1963    64"},
    {"single_column_crlf", "col1crlf.txt", "col1crlf.txt\n3\n0\nr\n1\n" + returns, 0,
     "     5  1900  1963    64"},
    {"multi_column_star_sentinel", "mcstar.txt", "mcstar.txt\n4\n0\n6\n*\nr\n1\n" + returns, 0,
     "     5  1900  1963    64"},
    {"multi_column_no_final_line_end", "mcnofinal.txt",
     "mcnofinal.txt\n4\n0\n6\n-999\nr\n1\n" + returns, 0, "     5  1900  1963    64"},
    {"regional_curve_old_ages_one_series", "rcs1.rwl", "rcs1.rwl\n1\nr\n1\n\n-2\n" + returns, 0,
     normal.c_str()},
    {"pith_negative_offset", "rcs1.rwl", "rcs1.rwl\n1\nr\n1\n\n-2\n\nt\npneg.txt\n1\n0\n" + returns,
     0, "Pith offset record 2 (-10) refused"},
    {"single_column_series_without_values", "col1zero.txt", "col1zero.txt\n3\n0\nr\n1\nq\n" + returns, 0,
     "Series c9 has no values: load refused"},
    {"multi_column_all_sentinels", "mcdead.txt", "mcdead.txt\n4\n0\n7\n-999\nr\n1\nq\n" + returns, 0,
     "Series dead has no values: load refused"},
    {"tucson_file_with_bom", "bomd.rwl", rw("bomd.rwl"), 0, "    10  1900  2008   109"},
    {"index_of_ten_or_more", "spike.rwl", rw("spike.rwl"), 0, normal.c_str()},
};

class EdgeData : public ::testing::TestWithParam<Case> {};

TEST_P(EdgeData, EndsCleanly) { run_case(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Files, EdgeData, ::testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

// A set shorter than the default window of 51 years: RETURN at the window
// question takes the widest odd window it holds (39 of 40 years), so a run
// answered by RETURN everywhere ends normally and its report says the width.
TEST(EdgeDataShortSet, ReturnEverywhereEndsNormallyWithTheWidestWindow) {
  testkit::Scratch s;
  s.copy_in(fixtures + "y40.rwl", "y40.rwl");
  const auto r = testkit::run_tarvenhold(s.dir, rw("y40.rwl"), 60);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find(normal), std::string::npos);
  EXPECT_NE(r.out.find(" Default window width lowered to fit the data set: 39\n"),
            std::string::npos);
  EXPECT_EQ(r.out.find("must not exceed"), std::string::npos);
  const std::string rpt = s.read("y40_out_vTarvenhold_Single_QLDX.txt");
  EXPECT_NE(rpt.find("\n RUNNING RBAR WINDOW WIDTH FOR VARIANCE STABILIZATION:    39\n"),
            std::string::npos);
  EXPECT_EQ(bad_outputs(s, "y40.rwl"), "");
}

// 3000 series (the most the program holds) give sample depths above 999,
// which do not fit the 3-column count fields of the Tucson chronology file:
// they must never come out as asterisks.
TEST(EdgeDataCapacity, ThreeThousandSeriesCountsFitTheChronologyFile) {
  testkit::Scratch s;
  std::string text;
  char line[80];
  for (int i = 0; i < 3000; ++i) {
    const int y0 = 1800 + i % 50;
    for (int k = 0, y = y0; k < 31;) {
      std::snprintf(line, sizeof line, "x%05d  %4d", i, y);
      std::string l = line;
      const int n = 10 - y % 10;
      for (int j = 0; j < n && k < 31; ++j, ++k) {
        std::snprintf(line, sizeof line, "%6d", k == 30 ? -9999 : 100 + (i * 7 + k * 13) % 150);
        l += line;
      }
      text += l + "\n";
      y += n;
    }
  }
  s.write("n3000.rwl", text);
  const auto r = testkit::run_tarvenhold(s.dir, rw("n3000.rwl"), 300);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(bad_outputs(s, "n3000.rwl"), "");
}

}  // namespace
