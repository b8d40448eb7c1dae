// The series-processing menu in whole runs on a small fixture: every
// censoring and truncation option with its console lines, its report line
// and the censored data set byte for byte; the stops and the refusals.
//
// fixtures/fix.rwl (hundredths, 999 terminators, no header lines):
//   A 1901-1925 (25 values 101..125), B 1905-1930 (26 values 201..226),
//   C 1910-1934 (25 values 301..325), D 1920-1950 (31 values 401..431);
//   the set spans 1901-1950, 50 years.
// fixtures/censored/*.txt were written by a separate script from the decadal
// layout's rules, not by this program.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/driver/screen.h"
#include "tests/testkit/testkit.h"

using namespace screen;

namespace {

const std::string fixtures = TV_FIXTURES "/fixtures";
const std::string head = std::string(29, ' ') + "    NS   IFY   ILY   NYR";
const std::string menu_last = " Keep series over a COMMON PERIOD only       7   ==> ";
const std::string rpt = "fix_out_vTarvenhold_Single_QLDX.txt";
// Lengths 25, 25, 26, 31: MIN 25, 25% 25, MED 25 (25.5), 75% 28 (28.5), MAX 31
// (the five-number summary worked by hand, and by an awk script).
const std::string orig_counts = " SERIES .GE. SEGMENT LENGTH:      2     4     4     1     1";


// A run of fix.rwl up to the menu answer, then the given answers, then "/"
// (the next question stops the run).
testkit::RunResult run(const testkit::Scratch& s, const std::string& answers) {
  s.copy_in(fixtures + "/fix.rwl", "fix.rwl");
  return testkit::run_tarvenhold(s.dir, "fix.rwl\n1\nr\n" + answers + "/\n");
}

}  // namespace

TEST(SeriesProcessing, EachStepWritesItsReportLineAndCensoredSet) {
  struct Case {
    const char* answers;
    const char* file;
    std::vector<std::string> console;  // from the line after the menu
    const char* report;
  } cases[] = {
      {"2\n26\n", "fix_mnsl=26.txt",
       {" Enter the MINIMUM segment length                ==> ",
        " Total chronology length shortened:      4  years", "", head,
        " Min segment length series:       2  1905  1950    46  Years total time span"},
       " DATA ARE CENSORED BY MINIMUM SEGMENT LENGTH:    26"},
      {"3\n1905\n", "fix_mxsy=1905.txt",
       {" Enter the MAXIMUM starting year                 ==> ",
        " Total chronology length shortened:     20  years", "", head,
        " Max starting year series:        2  1901  1930    30  Years total time span"},
       " DATA ARE CENSORED BY MAXIMUM START YEAR:  1905"},
      // cenayify's free-format line follows the prompt directly.
      {"4\n1910\n", "fix_mnsy=1910.txt",
       {" Enter the MINIMUM start year                    ==>         1950        1910          41",
        "", " Total chronology length shortened:      9  years", "", head,
        " Min starting year series:        2  1910  1950    41  Years total time span"},
       " DATA ARE CENSORED BY MINIMUM START YEAR:  1910"},
      // A keeps exactly 20 values: enough.
      {"5\n1906\n", "fix_trunb=1906.txt", {" Truncate series BEFORE a MINIMUM start year     ==> "},
       " DATA ARE TRUNCATED BEFORE MINIMUM START YEAR:  1906"},
      {"6\n1940\n", "fix_truna=1940.txt", {" Truncate series AFTER a MAXIMUM end year        ==> "},
       " DATA ARE TRUNCATED AFTER MAXIMUM END YEAR:  1940"},
      // The end-year question follows on the same line (no empty line).
      {"7\n1910\n1925\n", "fix_comm=1910-1925.txt",
       {" Enter the common start year                     ==>  Enter the common end year"
        "                       ==> ",
        " Total chronology length shortened:     34  years", "", head,
        " Max starting year series:        3  1910  1925    16  Years total time span"},
       " DATA ARE CENSORED BY COMMON START AND END YEARS:  1910  1925"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answers);
    testkit::Scratch s;
    auto r = run(s, c.answers);
    EXPECT_EQ(r.status, 0);
    auto lines = r.out_lines();
    std::vector<std::string> want = c.console;
    // The empty line before the file line ends the prompt line when the step shows nothing.
    if (want.size() > 1) want.push_back("");
    want.push_back(" File for censored data created: " + pad(c.file, 80));
    EXPECT_EQ(after(lines, menu_last, want.size()), want);
    EXPECT_EQ(s.read(c.file), testkit::slurp(fixtures + "/censored/" + c.file));
    auto rl = s.lines(rpt);
    EXPECT_EQ(after(rl, orig_counts, 2),
              (std::vector<std::string>{"", c.report}));
  }
}

// After a step the censored set's summary follows, on the console and in the
// report: B (26) and D (31) give MIN 26, 25% 26, MED 28 (28.5), 75% 31, MAX 31.
TEST(SeriesProcessing, CensoredSetSummary) {
  testkit::Scratch s;
  auto r = run(s, "2\n26\n");
  const std::vector<std::string> want = {
      "", " CENSORED DATA SET              MIN   25%   MED   75%   MAX",
      " Segment length statistics:      26    26    28    31    31",
      " Series .ge. segment length:      1     2     1     1     1"};
  EXPECT_EQ(after(r.out_lines(), " File for censored data created: " + pad("fix_mnsl=26.txt", 80),
                  4),
            want);
  auto rl = s.lines(rpt);
  EXPECT_EQ(after(rl, " DATA ARE CENSORED BY MINIMUM SEGMENT LENGTH:    26", 3),
            (std::vector<std::string>{" CENSORED DATA SET              MIN   25%   MED   75%   MAX",
                                      " SEGMENT LENGTH STATISTICS:      26    26    28    31    31",
                                      " SERIES .GE. SEGMENT LENGTH:      1     2     1     1     1"}));
}

TEST(SeriesProcessing, TruncationLeavingFewerThanTwentyValuesStops) {
  struct Case {
    const char* answers;
    std::vector<std::string> listed;
  } cases[] = {
      // A keeps 19 values.
      {"5\n1907\n", {" Series  A         truncation before 1907 only leaves   19  values for analysis."}},
      // Two short series: the second directly under the first.
      {"5\n1912\n",
       {" Series  A         truncation before 1912 only leaves   14  values for analysis.",
        " Series  B         truncation before 1912 only leaves   19  values for analysis."}},
      {"6\n1930\n", {" Series  D         truncation after 1930 only leaves   11  values for analysis."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answers);
    testkit::Scratch s;
    auto r = run(s, c.answers);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, " Review your truncation choice!\n");
    std::vector<std::string> want = c.listed;
    want.push_back("");
    want.push_back(" Please evaluate your truncation choice and see if it is");
    want.push_back(" appropriate for your data. You might want to consider deleting");
    want.push_back(" these series from further analysis if you want to truncate.");
    auto lines = r.out_lines();
    ASSERT_GE(lines.size(), want.size());
    EXPECT_EQ(std::vector<std::string>(lines.end() - want.size(), lines.end()), want);
    // No report line, no censored data set.
    for (const auto& l : s.lines(rpt)) EXPECT_EQ(l.find("TRUNCATED"), std::string::npos) << l;
    EXPECT_FALSE(s.exists("fix_trunb=1907.txt"));
    EXPECT_FALSE(s.exists("fix_trunb=1912.txt"));
    EXPECT_FALSE(s.exists("fix_truna=1930.txt"));
  }
}

TEST(SeriesProcessing, NoSeriesStartingInTimeWarnsAndShowsTheMenuAgain) {
  testkit::Scratch s;
  auto r = run(s, "3\n1900\n\n1\n");
  auto lines = r.out_lines();
  EXPECT_EQ(after(lines, " Enter the MAXIMUM starting year                 ==> ", 5),
            (std::vector<std::string>{
                " *** Warning: No series were found that start ON or BEFORE  1900",
                "     Try again or quit the program.", "", " Hit Return to continue", ""}));
  EXPECT_EQ(std::count(lines.begin(), lines.end(), menu_last), 2);
  EXPECT_FALSE(s.exists("fix_mxsy=1900.txt"));
}

// A typed year of 0 is an ordinary year: every series starts after it.
TEST(SeriesProcessing, YearZeroKeepsTheSeriesStartingAfterIt) {
  testkit::Scratch s;
  auto r = run(s, "4\n0\n");
  EXPECT_EQ(r.status, 0);
  auto lines = r.out_lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      " Min starting year series:        4  1901  1950    50  Years total time span"),
            lines.end());
  EXPECT_TRUE(s.exists("fix_mnsy=   0.txt"));
}

// A minimum length above every series, a period no series covers: the
// report line and the censored set (header lines only), then the stop.
TEST(SeriesProcessing, AStepThatKeepsNoSeriesWritesItsOutputsThenStops) {
  struct Case {
    const char* answers;
    const char* file;
    const char* report;
  } cases[] = {
      {"2\n100\n", "fix_mnsl=100.txt", " DATA ARE CENSORED BY MINIMUM SEGMENT LENGTH:   100"},
      {"7\n1800\n2100\n", "fix_comm=1800-2100.txt",
       " DATA ARE CENSORED BY COMMON START AND END YEARS:  1800  2100"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answers);
    testkit::Scratch s;
    auto r = run(s, c.answers);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, " No series are left after censoring: the run cannot go on\n");
    EXPECT_EQ(s.lines(c.file).size(), 3u);
    EXPECT_EQ(s.lines(rpt).back(), c.report);
  }
}

TEST(SeriesProcessing, RefusedAnswersAreAskedAgain) {
  struct Case {
    const char* answers;
    const char* question;  // shown twice
    const char* file;
    const char* message;   // a line shown in between, or nullptr
  } cases[] = {
      {"9\n1\n", nullptr, nullptr, nullptr},  // unknown menu answer: the menu again
      {"2\nabc\n26\n", " Enter the MINIMUM segment length                ==> ", "fix_mnsl=26.txt",
       nullptr},
      {"5\nabc\n1906\n", " Truncate series BEFORE a MINIMUM start year     ==> ",
       "fix_trunb=1906.txt", nullptr},
      {"6\nx\n1940\n", " Truncate series AFTER a MAXIMUM end year        ==> ", "fix_truna=1940.txt",
       nullptr},
      // An end year before the start year is no period: start year again.
      {"7\n1925\n1910\n1910\n1925\n",
       " Enter the common start year                     ==>  Enter the common end year"
       "                       ==> ",
       "fix_comm=1910-1925.txt", " The common end year must not be before the start year"},
      {"7\n1910\nx\n1910\n1925\n", nullptr, "fix_comm=1910-1925.txt", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answers);
    testkit::Scratch s;
    auto r = run(s, c.answers);
    EXPECT_EQ(r.status, 0);
    auto lines = r.out_lines();
    if (c.question) {
      EXPECT_EQ(std::count(lines.begin(), lines.end(), c.question), 2) << c.question;
    } else if (!c.file) {
      EXPECT_EQ(std::count(lines.begin(), lines.end(), menu_last), 2);
    }
    if (c.message) {
      EXPECT_NE(std::find(lines.begin(), lines.end(), c.message), lines.end()) << c.message;
    }
    if (c.file) {
      EXPECT_EQ(s.read(c.file), testkit::slurp(fixtures + "/censored/" + c.file));
    }
  }
}

TEST(SeriesProcessing, SlashAndReturnAtTheMenu) {
  testkit::Scratch s;
  auto r = testkit::run_tarvenhold(
      s.dir, (s.copy_in(fixtures + "/fix.rwl", "fix.rwl"), "fix.rwl\n1\nr\n/\n"));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out_lines().back(), menu_last);
  // RETURN keeps every series as read: no report line, no file, no censored summary.
  testkit::Scratch t;
  auto r2 = run(t, "\n");
  auto rl = t.lines(rpt);
  EXPECT_EQ(rl.back(), orig_counts);  // "/" at the radial question ends the run next
  for (const auto& l : r2.out_lines()) EXPECT_EQ(l.find("CENSORED"), std::string::npos) << l;
  for (const auto& l : rl) EXPECT_EQ(l.find("DATA ARE"), std::string::npos) << l;
}

// The censored set read back as input is the same set: censoring it again
// with a minimum length of 0 writes the same file byte for byte.
TEST(SeriesProcessing, CensoredSetReadsBackAsTheSameSeries) {
  testkit::Scratch s;
  run(s, "2\n26\n");
  ASSERT_TRUE(s.exists("fix_mnsl=26.txt"));
  auto r = testkit::run_tarvenhold(s.dir, "fix_mnsl=26.txt\n1\nr\n2\n0\n/\n");
  EXPECT_EQ(r.status, 0);
  auto lines = r.out_lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      " Total series read in:            2  1905  1950    46"),
            lines.end());
  EXPECT_EQ(s.read("fix_mnsl=26_mnsl= 0.txt"), s.read("fix_mnsl=26.txt"));
}

// Rings of 1000 mm or more (a file in hundredths whose values are ten times
// too large, say) do not fit the censored set in thousandths: that series is
// written in hundredths with the 999 end marker and named on the console, and
// the set read back and censored again is the same file byte for byte.
TEST(SeriesProcessing, BigRingsThroughTheCensoredSetAndBack) {
  testkit::Scratch s;
  s.write("big.rwl",
          "A01     1961   101   102   999\n"
          "BIG02   1960123456   150   100   200   300   400   500   600   700   800\n"
          "BIG02   1970   999\n");
  auto r = testkit::run_tarvenhold(s.dir, "big.rwl\n1\nr\n2\n1\n/\n");
  EXPECT_EQ(r.status, 0);
  const std::string note =
      " Series BIG02 does not fit thousandths: written in hundredths with the 999 end marker";
  EXPECT_EQ(count(r.out_lines(), note), 1u);
  const auto set = s.lines("big_mnsl= 1.txt");
  ASSERT_EQ(set.size(), 6u);
  EXPECT_EQ(std::vector<std::string>(set.begin() + 3, set.end()),
            (std::vector<std::string>{
                "A01     1961  1010  1020 -9999",
                "BIG02   1960123456   150   100   200   300   400   500   600   700   800  mnsl  ",
                "BIG02   1970   999"}));
  auto back = testkit::run_tarvenhold(s.dir, "big_mnsl= 1.txt\n1\nr\n2\n1\n/\n");
  EXPECT_EQ(back.status, 0);
  EXPECT_TRUE(has(back.out_lines(), " Total series read in:            2  1960  1969    10"));
  EXPECT_EQ(s.read("big_mnsl= 1_mnsl= 1.txt"), s.read("big_mnsl= 1.txt"));
}

// Lines of archive files that the reader once took apart: a ring of 0.999 mm
// written 999 inside a line, an identifier of 7 characters across -1000, and
// one with a "-" in column 7 (WNCH01-1 from 1713). Through the censored set
// and back, each series stays whole; the expected lines follow the layout's
// rules by hand (0.999 is written 1000, -1000 as "(a7,i5)").
TEST(SeriesProcessing, ArchiveLinesThroughTheCensoredSetAndBack) {
  const std::string t10 = "   100   100   100   100   100   100   100   100   100   100";
  testkit::Scratch s;
  s.write("arc.rwl",
          "AAA01   1990   500   600   999   700   800   900   100   200   300   400\n"
          "AAA01   2000   500   600 -9999\n"
          "ABCDEFG-1010" + t10 + "\n"
          "ABCDEF -1000   100   100 -9999\n"
          "WNCH01-11713   100   100   100   100   100   100   100\n"
          "WNCH01-11720" + t10 + "\n"
          "WNCH01-11730   100 -9999\n");
  auto r = testkit::run_tarvenhold(s.dir, "arc.rwl\n1\nr\n2\n1\n/\n");
  EXPECT_EQ(r.status, 0);
  const auto out = r.out_lines();
  EXPECT_TRUE(has(out, " Total series read in:            3 -1010  2001  3012"));
  EXPECT_EQ(count(out, " 1 series has a \"-\" in column 7 or 8 that is part of the identifier, "
                       "not of the year (first: WNCH01-1 at line 5)"),
            1u);
  EXPECT_TRUE(std::any_of(out.begin(), out.end(), [](const std::string& l) {
    return l.ends_with(" Line 1: series AAA01 has 999 before more values on its line: read as a "
                       "ring, not as its end marker");
  }));
  const auto set = s.lines("arc_mnsl= 1.txt");
  ASSERT_EQ(set.size(), 10u);
  EXPECT_EQ(std::vector<std::string>(set.begin() + 3, set.end()),
            (std::vector<std::string>{
                "AAA01   1990   500   600  1000   700   800   900   100   200   300   400  mnsl  ",
                "AAA01   2000   500   600 -9999",
                "ABCDEFG-1010" + t10 + "  mnsl  ",
                "ABCDEFG-1000   100   100 -9999",
                "WNCH01-11713   100   100   100   100   100   100   100",
                "WNCH01-11720" + t10 + "  mnsl  ",
                "WNCH01-11730   100 -9999"}));
  auto back = testkit::run_tarvenhold(s.dir, "arc_mnsl= 1.txt\n1\nr\n2\n1\n/\n");
  EXPECT_EQ(back.status, 0);
  EXPECT_TRUE(has(back.out_lines(), " Total series read in:            3 -1010  2001  3012"));
  EXPECT_EQ(s.read("arc_mnsl= 1_mnsl= 1.txt"), s.read("arc_mnsl= 1.txt"));
}

// A value too large for hundredths as well (here from the single-column
// layout, which reads values as they stand) stops the run naming the series
// and the year; no cut censored set is left.
TEST(SeriesProcessing, AValueThatFitsNeitherScaleStopsAndLeavesNoFile) {
  testkit::Scratch s;
  s.write("one.txt", "AB01\n1901\n1.5\n20000.5\n2.5\nAB02\n1901\n1.0\n");
  auto r = testkit::run_tarvenhold(s.dir, "one.txt\n3\n0\nr\n2\n1\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, " Series AB01, year 1902: a value fits neither thousandths nor hundredths; "
                   "one_mnsl= 1.txt not written\n");
  EXPECT_FALSE(s.exists("one_mnsl= 1.txt"));
}
