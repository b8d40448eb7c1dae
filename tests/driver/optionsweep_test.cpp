// Whole runs through a spread of processing options: index kinds, power
// transformation, every series-processing step, radial growth, each
// curve-fit family, regional curves with pith offsets, redo and final
// detrending, both means, windows, stabilisations, thresholds and tweaks.
// Every run must end normally, leave each file its options call for, with
// content, and write no NaN or infinity and no overflowed field anywhere.
// Two checks of the results themselves, read from the files by this test's
// own parsers: the chronology table's sample depth is, year by year, the
// number of series the engine was given (the data file, or the censored set
// written by series processing) that cover the year; and every chronology of
// the Tucson file equals its column of the chronology table to the file's
// rounding (thousandths: the two roundings of one value differ by at most
// one unit), with the table's depth (at most 999) as its counts.
//
// fixtures/sweep/cam10.rwl: the first ten series of ca533.rwl, series k
// (k = 0..9) cut to the years from 1700 + 15 k on (so the set spans 1700 to
// 1983 and the series differ in length), written back in the same decadal
// layout with the 999 terminator and CR LF line ends.
// fixtures/sweep/cam10_pith.txt: ten pith offsets, one per series, in (i4).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tests/testkit/testkit.h"

namespace {

const std::string fixtures = std::string(TV_FIXTURES) + "/fixtures/sweep/";

// Answers from the ratios-or-residuals question on (the file name and the
// decadal ring-width format come first); RETURN answers everything after.
struct Row {
  const char* name;
  std::string answers;
  char index = 'R';              // R: ratios; S: residuals; P: power-transformed residuals
  bool raw = false;              // curve option 0: no standard index file, raw RBAR table
  bool rcs = false;              // regional curve table
  std::string censored;          // censored data set written by series processing
  std::string marker;            // console text proving the intended path was taken
  std::vector<std::string> ps;   // plot files saved

  Row(const char* n, std::string a) : name(n), answers(std::move(a)) {}
  Row& kind(char c) { index = c; return *this; }
  Row& raw_average() { raw = true; return *this; }
  Row& regional() { rcs = true; return *this; }
  Row& censor(std::string f) { censored = std::move(f); return *this; }
  Row& shows(std::string t) { marker = std::move(t); return *this; }
  Row& saving(std::vector<std::string> f) { ps = std::move(f); return *this; }
};

// gtest names a failing row by its name rather than by its bytes.
void PrintTo(const Row& r, std::ostream* os) { *os << r.name; }

std::string n(int k) { return std::string(k, '\n'); }

// Through the last dialogue question of a regional-curve run without pith
// offsets: stiffness, pith question, mean, window, stabilisation, threshold,
// tweaks.
const std::string rcs = "r\n1\n0\n-2\n" + n(7);
// ... then the two plots before the redo question, and a yes to it.
const std::string redo = rcs + n(2) + "T\n";
const std::string menu = "Select RCS curve fit options:";

std::string save_all(int k) {
  std::string s;
  for (int i = 0; i < k; ++i) s += "s\n\n";
  return s;
}

const Row rows[] = {
    Row("ratios_defaults", "r\n"),
    Row("power_transformed_residuals_flat_end_mean_no_tweaks", "s\nT\n1\n0\n8\n\n1\n1\n\n\n\nn\n").kind('P'),
    Row("residuals_negexp_any_slope", "s\nF\n1\n0\n1\n").kind('S'),
    Row("percent_spline", "r\n1\n0\n-100\n"),
    Row("friedman_window25_no_stabilisation", "r\n1\n0\n-5\n9\n\n25\n0\n"),
    Row("raw_average_arithmetic_no_tweaks", "r\n1\n0\n0\n1\n\n\n\nn\n").raw_average(),
    Row("negexp_neg_slope_threshold_0005", "r\n1\n0\n2\n\n\n\n1\n"),
    Row("linear_any_slope_even_window", "r\n1\n0\n3\n\n50\n")
        .shows("Running RBAR window width increased to make it odd:    51"),
    Row("linear_neg_slope_percent_stabilisation", "r\n1\n0\n4\n\n\n-20\n"),
    Row("horizontal_line_radial_growth_removed", "r\n1\n1\n6\n")
        .shows("Radial grwoth differences have been removed from the data."),
    Row("fixed_spline_own_threshold", "r\n1\n0\n100\n\n\n20\n3\n0.001\n"),
    Row("median_spline_after_min_length", "r\n2\n150\n0\n9\n").censor("cam10_mnsl=150.txt"),
    Row("max_start_year", "r\n3\n1760\n").censor("cam10_mxsy=1760.txt"),
    Row("min_start_year", "r\n4\n1740\n").censor("cam10_mnsy=1740.txt"),
    Row("truncated_before_stiffness20", "r\n5\n1800\n0\n8\n20\n").censor("cam10_trunb=1800.txt"),
    Row("truncated_after", "r\n6\n1950\n").censor("cam10_truna=1950.txt"),
    Row("common_period", "r\n7\n1850\n1980\n").censor("cam10_comm=1850-1980.txt"),
    Row("rcs", rcs).regional(),
    Row("rcs_power_transformed_residuals", "s\nT\n1\n0\n-2\n").kind('P').regional(),
    Row("rcs_pith_offsets", "r\n1\n0\n-2\n\nT\ncam10_pith.txt\n1\n0\n")
        .regional()
        .shows("Reading offset file: cam10_pith.txt"),
    Row("rcs_final_detrending", rcs + n(23) + "Y\n-50\n")
        .regional()
        .shows("Happy with the final RCS detrending?"),
    Row("rcs_redo_friedman", redo + "-5\n\n").regional().shows(menu),
    Row("rcs_redo_lowess_percent", redo + "-4\n-50\n").regional().shows(menu),
    Row("rcs_redo_median_window", redo + "-3\n11\n").regional().shows(menu),
    Row("rcs_redo_age_spline", redo + "-2\n30\n").regional().shows(menu),
    Row("rcs_redo_negexp", redo + "1\n").regional().shows(menu),
    Row("rcs_redo_general_negexp", redo + "3\n").regional().shows(menu),
    Row("rcs_redo_hugershoff", redo + "7\n").regional().shows(menu),
    Row("rcs_redo_fixed_spline", redo + "50\n").regional().shows(menu),
    Row("rcs_redo_percent_spline", redo + "-50\n").regional().shows(menu),
    Row("rcs_redo_back_to_individual_negexp", redo + "x\n1\n").shows(menu),
    Row("plots_saved", "r\n1\n0\n1\n" + n(5) + save_all(100))
        .saving({"fig1b.ps", "StandardIndicesRunningAverageCorrelations.ps",
                 "OriginalNon-VarianceStabilizedStandardIndices.ps"}),
};



// Files every normal end leaves, from the options of the row.
std::vector<std::string> expected_files(const Row& r) {
  const std::string b = "cam10";
  const std::string kind = r.index == 'P' ? "PTR" : "RAW";
  const std::string idx = r.index == 'R' ? "Ratios" : "Resids";
  std::vector<std::string> f = {b + "_out_vTarvenhold_Single_QLDX.txt",
                                b + "_crns_col.txt",
                                b + "_crns_tuc.txt",
                                b + "_spectra.txt",
                                b + "_STD_" + kind + "_Data.txt",
                                b + "_STD_" + kind + "_Curves.txt",
                                b + "_SSF_" + kind + "_Data.txt",
                                b + "_SSF_" + kind + "_Curves.txt",
                                b + "_SSF_" + kind + "_" + idx + ".txt",
                                b + (r.raw ? "_Raw_RBAR.txt" : "_Std_RBAR.txt"),
                                b + "_Ssf_RBAR.txt"};
  if (!r.raw) f.push_back(b + "_STD_" + kind + "_" + idx + ".txt");
  if (r.rcs) f.push_back(b + "_RCScurves.txt");
  if (!r.censored.empty()) f.push_back(r.censored);
  f.insert(f.end(), r.ps.begin(), r.ps.end());
  return f;
}

// A word of the text that spells a not-a-number or an infinity, as any
// number writer would (nan, -nan, NaN, inf, Inf, Infinity, ...).
std::string bad_number(const std::string& text) {
  std::string word;
  for (size_t i = 0; i <= text.size(); ++i) {
    const char c = i < text.size() ? text[i] : ' ';
    if (std::isalpha(static_cast<unsigned char>(c))) {
      word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      continue;
    }
    if (word == "nan" || word == "inf" || word == "infinity") return word;
    word.clear();
  }
  return "";
}

// Whether text[pos, pos + n) holds an integer (blanks around it allowed).
bool int_field(const std::string& text, size_t pos, size_t n, int& v) {
  if (pos + n > text.size()) return false;
  const std::string f = text.substr(pos, n);
  const size_t b = f.find_first_not_of(' ');
  if (b == std::string::npos) return false;
  size_t used = 0;
  try {
    v = std::stoi(f.substr(b), &used);
  } catch (...) {
    return false;
  }
  return b + used == f.size() || f.find_first_not_of(' ', b + used) == std::string::npos;
}

// A fixed-point field with three decimals as an integer count of thousandths.
bool thousandths(const std::string& text, size_t pos, size_t n, int& v) {
  if (pos + n > text.size()) return false;
  std::string f = text.substr(pos, n);
  const size_t dot = f.find('.');
  if (dot == std::string::npos || f.size() - dot != 4) return false;
  f.erase(dot, 1);
  return int_field(f, 0, f.size(), v);
}

// The years each series of a decadal ring-width file covers: data lines are
// "(a8,i4,10i6)" (header lines do not parse as such), a series ends at its
// 999 or -9999.
std::vector<std::pair<int, int>> decadal_spans(const std::vector<std::string>& lines) {
  std::vector<std::pair<int, int>> spans;
  bool open = false;
  for (const std::string& l : lines) {
    int year = 0, v = 0;
    if (!int_field(l, 8, 4, year) || !int_field(l, 12, 6, v)) continue;
    for (size_t p = 12; p + 6 <= std::min<size_t>(l.size(), 72); p += 6) {
      if (!int_field(l, p, 6, v)) break;
      if (v == 999 || v == -9999) {
        open = false;
        break;
      }
      if (!open) spans.push_back({year, year - 1}), open = true;
      spans.back().second = year + static_cast<int>((p - 12) / 6);
    }
  }
  return spans;
}

// The chronology table: per year, the depth and the eight value columns.
struct TableYear {
  int year = 0, depth = 0;
  int v[8] = {};
};
std::vector<TableYear> chronology_table(const std::vector<std::string>& lines) {
  std::vector<TableYear> t;
  for (size_t k = 1; k < lines.size(); ++k) {
    TableYear y;
    if (!int_field(lines[k], 0, 6, y.year) || !int_field(lines[k], 6, 6, y.depth)) continue;
    for (int c = 0; c < 8; ++c) thousandths(lines[k], 13 + 8 * static_cast<size_t>(c), 8, y.v[c]);
    t.push_back(y);
  }
  return t;
}

// One chronology of the Tucson file: value (times 1000) and count per year.
struct TucsonYear {
  int value, count;
};
// Data lines are "(a6,i4,10(i4,i3),2x,a)", 88 characters with the code in
// columns 83-88 (the header lines are written as 100 characters); slot p of
// a line stands for its decade start + p - 1; 9990 is the fill.
std::map<std::string, std::map<int, TucsonYear>> tucson(const std::vector<std::string>& lines) {
  std::map<std::string, std::map<int, TucsonYear>> crn;
  for (const std::string& l : lines) {
    int year = 0;
    if (l.size() != 88 || !int_field(l, 6, 4, year)) continue;
    const int decade = year - ((year % 10) + 10) % 10;
    for (int p = 0; p < 10; ++p) {
      int v = 0, n = 0;
      if (!int_field(l, 10 + 7 * static_cast<size_t>(p), 4, v) ||
          !int_field(l, 14 + 7 * static_cast<size_t>(p), 3, n))
        break;
      if (v != 9990) crn[l.substr(82, 6)][decade + p] = {v, n};
    }
  }
  return crn;
}

class OptionSweep : public ::testing::TestWithParam<Row> {};

TEST_P(OptionSweep, EndsNormallyWithCleanFiles) {
  const Row& row = GetParam();
  testkit::Scratch s;
  s.copy_in(fixtures + "cam10.rwl", "cam10.rwl");
  s.copy_in(fixtures + "cam10_pith.txt", "cam10_pith.txt");
  const auto r = testkit::run_tarvenhold(s.dir, "cam10.rwl\n1\n" + row.answers + n(800), 90);

  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("Normal termination of Tarvenhold_Version Tarvenhold_Single_QLDX"),
            std::string::npos);
  if (!row.marker.empty()) {
    EXPECT_NE(r.out.find(row.marker), std::string::npos) << row.marker;
  }
  for (const auto& f : expected_files(row)) {
    ASSERT_TRUE(s.exists(f)) << f;
    EXPECT_FALSE(s.read(f).empty()) << f;
  }
  if (row.raw) {
    EXPECT_FALSE(s.exists("cam10_STD_RAW_Ratios.txt"));
    EXPECT_FALSE(s.exists("cam10_Std_RBAR.txt"));
  }

  // Sample depth: the series the engine was given that cover each year.
  const auto spans = decadal_spans(s.lines(row.censored.empty() ? "cam10.rwl" : row.censored));
  ASSERT_FALSE(spans.empty());
  const auto table = chronology_table(s.lines("cam10_crns_col.txt"));
  ASSERT_FALSE(table.empty());
  for (const TableYear& y : table) {
    int covering = 0;
    for (const auto& [first, last] : spans) covering += first <= y.year && y.year <= last;
    EXPECT_EQ(y.depth, covering) << "year " << y.year;
  }
  // Each Tucson chronology against its table column (Crn pair 0 and 1, Stb
  // pair 6 and 7; every run here has a running-RBAR window).
  const auto crn = tucson(s.lines("cam10_crns_tuc.txt"));
  const std::pair<const char*, int> codes[4] = {
      {row.raw ? "rawcrn" : "stdcrn", 0}, {row.raw ? "adjcrn" : "ssfcrn", 1},
      {row.raw ? "rawstb" : "stdstb", 6}, {row.raw ? "adjstb" : "ssfstb", 7}};
  EXPECT_EQ(crn.size(), 4u);
  for (const auto& [code, col] : codes) {
    SCOPED_TRACE(code);
    const auto it = crn.find(code);
    ASSERT_NE(it, crn.end());
    EXPECT_EQ(it->second.size(), table.size());
    for (const TableYear& y : table) {
      const auto v = it->second.find(y.year);
      ASSERT_NE(v, it->second.end()) << "year " << y.year;
      EXPECT_LE(std::abs(v->second.value - y.v[col]), 1) << "year " << y.year;
      EXPECT_EQ(v->second.count, std::min(y.depth, 999)) << "year " << y.year;
    }
  }

  // Every file the run wrote: no NaN or infinity; and in the data files
  // (all but the report, whose banner is made of asterisks) no field
  // filled with asterisks by a number too wide for it.
  for (const auto& e : std::filesystem::directory_iterator(s.dir)) {
    const std::string name = e.path().filename().string();
    if (name == "cam10.rwl" || name == "cam10_pith.txt" || e.path().extension() == ".ps") continue;
    const std::string text = s.read(name);
    EXPECT_EQ(bad_number(text), "") << name;
    if (name.find("_out_v") == std::string::npos) {
      EXPECT_EQ(text.find("**"), std::string::npos) << name;
    }
  }
}

std::string row_name(const ::testing::TestParamInfo<Row>& i) { return i.param.name; }

INSTANTIATE_TEST_SUITE_P(Runs, OptionSweep, ::testing::ValuesIn(rows), row_name);

}  // namespace
