// Whole runs on the real tree-ring files: the run start's console and report
// lines up to the series-processing menu, and the refusal of a file with gaps.
//
// The expected counts, years and segment statistics were taken from the files
// themselves by two awk scripts, independently of the program:
//   rwl.awk: for each data line (year in columns 9-12, or 8-12 / 7-12 when a
//   "-" stands in column 8 / 7), the 6-column fields from column 13 are
//   counted until 999 or -9999; one record per series: id, first year, last
//   year = first + count - 1, count, number of negative values;
//   stats.awk: NS, min first year, max last year; the lengths sorted, with
//   h = int((n+1)/2), k = int(h/2): median (x[n-int(n/2)] + x[int(n/2)+1])/2,
//   lower fourth (x[h-k] + x[k+1])/2, upper fourth (x[n-k] + x[n-h+k+1])/2,
//   each truncated; counts of lengths == MIN, >= 25%, >= MED, >= 75%, == MAX.
//   Tucson2.crn: first line year 1814, slots from (1814 mod 10) + 1 to the
//   first 9990 after a value: 182 values, 1814-1995 (the header says so too).
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "tests/driver/screen.h"
#include "tests/testkit/testkit.h"

using namespace screen;

namespace {

const std::string data = TV_DATA;
const std::string head = std::string(29, ' ') + "    NS   IFY   ILY   NYR";


}  // namespace

TEST(RealFiles, LoadCountsSpansAndSegmentStatistics) {
  struct Case {
    const char* file;
    const char* layout;  // input-format menu answer
    const char* report;
    const char* total;   // NS IFY ILY NYR, from column 30
    const char* stats;   // MIN 25% MED 75% MAX
    const char* counts;
  } cases[] = {
      {"ca533.rwl", "1", "ca533_out_vTarvenhold_Single_QLDX.txt", "    34   626  1983  1358",
       "   229   504   627   903  1343", "     1    26    18     9     1"},
      {"nd013.rwl", "1", "nd013_out_vTarvenhold_Single_QLDX.txt", "   649  1643  2010   368",
       "     5    59   110   142   368", "     3   488   326   167     1"},
      {"ca535.rwl", "1", "ca535_out_vTarvenhold_Single_QLDX.txt", "   285 -6000  1979  7980",
       "   125   441   600   915  2984", "     1   215   143    72     1"},
      {"Tucson2.crn", "2", "Tucson2_out_vTarvenhold_Single_QLDX.txt", "     1  1814  1995   182",
       "   182   182   182   182   182", "     1     1     1     1     1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    testkit::Scratch s;
    s.copy_in(data + "/" + c.file, c.file);
    // "/" at the series-processing menu ends the run.
    auto r = testkit::run_tarvenhold(s.dir, std::string(c.file) + "\n" + c.layout + "\nr\n/\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    auto out = r.out_lines();
    EXPECT_EQ(after(out, " No missing data flags (negative numbers) encountered. Proceed!", 4),
              (std::vector<std::string>{"", head, std::string(" Total series read in:       ") + c.total,
                                        ""}));
    EXPECT_EQ(after(out, " Compute Indices by [R]atios or residual[S]      ==> ", 3),
              (std::vector<std::string>{
                  " ORIGINAL DATA SET              MIN   25%   MED   75%   MAX",
                  std::string(" Segment length statistics:  ") + c.stats,
                  std::string(" Series .ge. segment length: ") + c.counts}));
    std::vector<std::string> rpt = banner();
    for (std::string l :
         {std::string(""), std::string(" THE OFFICIAL SIGNAL FREE PROGRAM OUTPUT FILE"),
          std::string(""), " DATA FILE TO PROCESS: " + pad(c.file, 50), head,
          std::string(" TOTAL SERIES READ IN:       ") + c.total +
              "  SERIES, FIRST YEAR, LAST YEAR, TOTAL YEARS",
          std::string(""),
          std::string(" TREE-RING INDICES ARE CALCULATED AS RATIOS OF EXPECTED GROWTH"),
          std::string(" ORIGINAL DATA SET              MIN   25%   MED   75%   MAX"),
          std::string(" SEGMENT LENGTH STATISTICS:  ") + c.stats,
          std::string(" SERIES .GE. SEGMENT LENGTH: ") + c.counts})
      rpt.push_back(l);
    EXPECT_EQ(s.lines(c.report), rpt);
    // Ordinary files: no line says a series runs on into another or has a
    // line cut short.
    for (const auto& l : out) {
      EXPECT_EQ(l.find("check for a missing end marker"), std::string::npos) << l;
      EXPECT_EQ(l.find("check for a line cut short"), std::string::npos) << l;
      EXPECT_EQ(l.find("more such lines"), std::string::npos) << l;
    }
  }
}

namespace {

// ca533.rwl's lines (its own ends are CR LF) and files built from them.
std::vector<std::string> ca533_lines() {
  const std::string text = testkit::slurp(data + "/ca533.rwl");
  std::vector<std::string> lines;
  size_t at = 0;
  for (size_t end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
    lines.push_back(text.substr(at, end - at));
  EXPECT_EQ(at, text.size()) << "every line of the file ends with CR LF";
  return lines;
}
std::string joined(const std::vector<std::string>& lines, size_t from, size_t to,
                   const std::string& eol) {
  std::string t;
  for (size_t i = from; i < to; ++i) t += lines[i] + eol;
  return t;
}

struct Ca533Run {
  std::vector<std::string> console;
  std::string report, censored;
};
// The file under the name ca533.rwl in a folder of its own, loaded as ring
// widths, ratios, censored by a minimum segment length of 1; "/" at the next
// question ends the run.
Ca533Run run_ca533(const std::string& text) {
  testkit::Scratch s;
  s.write("ca533.rwl", text);
  auto r = testkit::run_tarvenhold(s.dir, "ca533.rwl\n1\nr\n2\n1\n/\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  return {r.out_lines(), s.read("ca533_out_vTarvenhold_Single_QLDX.txt"), s.read("ca533_mnsl= 1.txt")};
}

}  // namespace

// The archive's line-end conventions, each made from ca533.rwl: CR alone (old
// Mac), CR CR LF, CR LF header lines before CR data lines, and LF with one
// stray CR in place of the LF after a series' first line. Each loads as the
// LF file does, with the same console, report and censored set byte for byte
// (the header variant against the LF file with the same header lines).
TEST(RealFiles, Ca533UnderEveryLineEndConvention) {
  const std::vector<std::string> lines = ca533_lines();
  const size_t n = lines.size();
  ASSERT_EQ(n, 2362u);
  const std::string header = "CA533 Campito Mountain\nCA533 2 Pinus longaeva\nCA533 3 Graybill\n";
  const std::string lf = joined(lines, 0, n, "\n");
  // The stray CR ends the first line of the second series (the first line
  // whose identifier differs from line 1's): read as part of that line, it
  // hid the next line beyond the columns read.
  size_t second = 1;
  while (lines[second].compare(0, 6, lines[0], 0, 6) == 0) ++second;
  ASSERT_EQ(lines[second].substr(0, 12), "CAM021  1433");
  std::string stray = lf;
  const size_t pos = joined(lines, 0, second + 1, "\n").size() - 1;
  ASSERT_EQ(stray[pos], '\n');
  stray[pos] = '\r';

  const Ca533Run want = run_ca533(lf);
  EXPECT_TRUE(has(want.console, " Total series read in:           34   626  1983  1358"));
  EXPECT_TRUE(has(want.console, " Series .ge. segment length:      1    26    18     9     1"));
  ASSERT_FALSE(want.censored.empty());
  const Ca533Run want_hdr = run_ca533(header + lf);
  EXPECT_EQ(want_hdr.censored.substr(0, 22), "CA533 Campito Mountain");

  struct Case {
    const char* name;
    std::string text;
    const Ca533Run& want;
  } cases[] = {
      {"CR LF as published", joined(lines, 0, n, "\r\n"), want},
      {"CR", joined(lines, 0, n, "\r"), want},
      {"CR CR LF", joined(lines, 0, n, "\r\r\n"), want},
      {"CR LF header lines, CR data lines",
       [&] {
         std::string h = header;
         for (size_t p; (p = h.find('\n')) != std::string::npos && h[p - 1] != '\r';) h.replace(p, 1, "\r\n");
         return h + joined(lines, 0, n, "\r");
       }(),
       want_hdr},
      {"LF with a stray CR", stray, want},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Ca533Run got = run_ca533(c.text);
    EXPECT_EQ(got.console, c.want.console);
    EXPECT_EQ(got.report, c.want.report);
    EXPECT_EQ(got.censored, c.want.censored) << "the censored set";
  }
}

// che417.rwl holds -999 for missing rings: every series with one is named,
// with its count of negative values within its own span (rwl.awk, fifth
// field); the total is 460. The run ends after RETURN, nothing of it in the
// report file.
TEST(RealFiles, GapsAreRefusedWithTheMissingValueMessages) {
  testkit::Scratch s;
  s.copy_in(data + "/che417.rwl", "che417.rwl");
  auto r = testkit::run_tarvenhold(s.dir, "che417.rwl\n1\n\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "");
  std::vector<std::string> want = {" Regardless of the warning, test for missing data flags:"};
  const std::pair<const char*, int> series[] = {
      {"RCS0104a", 9},  {"RCS0104b", 20}, {"RCS0106a", 3},  {"RCS0106b", 13}, {"RCS0109a", 34},
      {"RCS0109b", 18}, {"RCS0113a", 35}, {"RCS0115a", 67}, {"RCS0115b", 19}, {"RCS0123a", 11},
      {"RCS0123b", 9},  {"RCS0124a", 16}, {"RCS0124b", 6},  {"RCS0125a", 3},  {"RCS0125b", 5},
      {"RCS0127a", 8},  {"RCS0127b", 58}, {"RCS0135a", 66}, {"RCS0135b", 18}, {"RCS0139b", 42}};
  for (const auto& [id, n] : series) {
    std::string cnt = std::to_string(n);
    want.push_back(std::string(" Series ") + id + " has" + std::string(4 - cnt.size(), ' ') + cnt +
                   " missing (negative) values");
  }
  for (const char* l : {"", " Missing (negative) values encountered:       460",
                        " Run the data set through KELDOR to fill the gaps and save the data.", "",
                        " Abnormal termination of Tarvenhold_Version Tarvenhold_Single_QLDX", "",
                        " Hit RETURN to Quit"})
    want.push_back(l);
  auto out = r.out_lines();
  auto it = std::find(out.begin(), out.end(), want[0]);
  ASSERT_NE(it, out.end());
  EXPECT_EQ(std::vector<std::string>(it, out.end()), want);
  auto rpt = s.lines("che417_out_vTarvenhold_Single_QLDX.txt");
  EXPECT_EQ(rpt.back(), " DATA FILE TO PROCESS: " + pad("che417.rwl", 50));
}

namespace {

// A year's values in a whole run's files.
struct Pinned {
  int year, depth;
  double stdcrn;  // first engine call's standard chronology (StdCrn of the table)
  double rbar;    // RBAR1 of the standard running-RBAR table; < 0: not pinned
  double ssfcrn;  // the final signal-free chronology (SsfCrn); < 0: not pinned
};

// The line of the given year in a table whose lines start with the year.
std::vector<std::string> fields_of(const std::vector<std::string>& lines, int year) {
  for (const auto& l : lines) {
    std::istringstream in(l);
    std::vector<std::string> f;
    for (std::string w; in >> w;) f.push_back(w);
    if (!f.empty() && f[0] == std::to_string(year)) return f;
  }
  return {};
}

}  // namespace

// The default run (ring widths, ratios, no censoring, RETURN everywhere) of
// ca533 and nd013: the standard chronology and its sample depth, and the
// running RBAR of the last engine call's standard indices, at years spread
// over each span; for nd013, which needs no restart, also the final
// signal-free chronology and its iteration count. Expected values from
// tests/tools/whole_run.py (numpy, from the method descriptions: age-dependent
// spline from 50 years, curve floor 0.02, ratios, biweight mean of 7.5 MADs
// and four passes, 51-year windows of the positive correlations of pairs
// covering the whole window; the iterations with the tweaks, the differences'
// spline of the mean segment lengths and the weighted median criterion):
//   whole_run.py ca533.rwl 0.6 YEAR...   (the last call's constant is 0.6)
//   whole_run.py nd013.rwl 0.0 YEAR...   (nd013 needs no restart)
// The files round to 3 decimals: the chronology is allowed half a unit, the
// RBAR one unit more (the order of its sums may move the last digit).
TEST(RealFiles, DefaultRunChronologyAgainstAnIndependentComputation) {
  struct Case {
    const char* file;
    const char* constant;  // the constant of the last engine call
    const char* converged;  // the report's closing line of the table, or nullptr
    std::vector<Pinned> years;
  } cases[] = {
      {"ca533",
       "      0.600",
       nullptr,
       {{626, 1, 0.850715, -1, -1},          {700, 2, 0.763134, -1, -1},
        {850, 3, 1.299493, 0.530207, -1},    {1000, 8, 1.018998, 0.550060, -1},
        {1150, 13, 0.707992, 0.521518, -1},  {1300, 19, 0.983397, 0.415177, -1},
        {1450, 23, 0.490676, 0.621410, -1},  {1600, 28, 0.840501, 0.466406, -1},
        {1750, 30, 1.202314, 0.421294, -1},  {1900, 30, 1.046795, 0.389523, -1},
        {1983, 21, 1.333005, 0.458142, -1}}},
      {"nd013",
       "      0.000",
       " FINAL ITERATION WITH CONVERGENCE (<0.0001 CHANGE): 16",
       {{1643, 2, 1.569248, -1, 2.054610},         {1680, 5, 1.172351, 0.837695, 1.096620},
        {1710, 6, 1.847154, 0.860940, 2.130924},   {1740, 14, 0.839322, 0.504295, 0.873801},
        {1770, 39, 1.133145, 0.482189, 1.187636},  {1800, 63, 0.421858, 0.525688, 0.369679},
        {1830, 92, 1.566104, 0.614555, 1.552558},  {1860, 148, 0.686538, 0.472497, 0.636815},
        {1890, 313, 0.831387, 0.370029, 0.826690}, {1920, 374, 1.051137, 0.367421, 1.011866},
        {1950, 470, 1.065121, 0.391829, 1.023987}, {1980, 582, 0.352330, 0.411882, 0.360198},
        {2010, 393, 1.249411, 0.383890, 1.657387}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string rwl = std::string(c.file) + ".rwl";
    testkit::Scratch s;
    s.copy_in(data + "/" + rwl, rwl);
    auto r = testkit::run_tarvenhold(s.dir, rwl + "\n1\nr\n1\n" + std::string(400, '\n'));
    ASSERT_EQ(r.status, 0);
    const auto out = r.out_lines();
    std::string last;
    for (const auto& l : out)
      if (l.find("CONSTANT ADDED TO ALL MEASUREMENTS") != std::string::npos) last = l;
    EXPECT_EQ(last.substr(last.size() < 11 ? 0 : last.size() - 11), c.constant);
    if (c.converged) {
      EXPECT_TRUE(has(s.lines(std::string(c.file) + "_out_vTarvenhold_Single_QLDX.txt"), c.converged));
    }
    const auto col = s.lines(std::string(c.file) + "_crns_col.txt");
    const auto rbar = s.lines(std::string(c.file) + "_Std_RBAR.txt");
    for (const Pinned& p : c.years) {
      SCOPED_TRACE(p.year);
      const auto f = fields_of(col, p.year);
      ASSERT_GE(f.size(), 4u);
      EXPECT_EQ(std::stoi(f[1]), p.depth);
      EXPECT_NEAR(std::stod(f[2]), p.stdcrn, 0.0006);
      if (p.ssfcrn >= 0) {
        EXPECT_NEAR(std::stod(f[3]), p.ssfcrn, 0.0006);
      }
      const auto g = fields_of(rbar, p.year);
      ASSERT_GE(g.size(), 3u);
      EXPECT_EQ(std::stoi(g[1]), p.depth);
      if (p.rbar >= 0) {
        EXPECT_NEAR(std::stod(g[2]), p.rbar, 0.0015);
      }
    }
  }
}
