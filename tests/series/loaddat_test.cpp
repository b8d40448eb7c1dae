// loaddat: the input-format menu and whole loads in the four layouts,
// including the real files of the data folder.
#include "series/loaddat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "common/constants.h"
#include "common/rundata.h"
#include "tests/series/console_capture.h"

namespace {

const std::string data_dir = std::string(TV_DATA) + "/";

// One shared set of series storage for the whole test program: the matrices
// are large, and every load must work on storage an earlier load has used.
SeriesData& shared() {
  static auto sd = std::make_unique<SeriesData>();
  return *sd;
}

struct Loaded {
  int ldflag = -7;
  std::vector<std::string> console;
  SeriesData& sd = shared();
  int nser() const { return sd.nser; }
  int yr(int i, int c) const { return sd.iyrtab(i, c); }
  std::vector<int> row(int i) const { return {sd.iyrtab(i, 1), sd.iyrtab(i, 2), sd.iyrtab(i, 3)}; }
  float v(int r, int c) const { return sd.rwmat(r, c); }
  // A console line that is, or ends with, the text: a line written after a
  // prompt continues the prompt's line, since typed answers are not echoed.
  bool says(const std::string& text) const {
    return std::any_of(console.begin(), console.end(), [&](const std::string& l) {
      return l.size() >= text.size() && l.compare(l.size() - text.size(), text.size(), text) == 0;
    });
  }
  bool ends_with(const std::string& text) const {
    const std::string& l = console.back();
    return l.size() >= text.size() && l.compare(l.size() - text.size(), text.size(), text) == 0;
  }
};

// Load a file with the given typed answers. Stale values are put into the
// shared data first, so that every cell a load must set is seen to be set.
Loaded load_path(const std::string& path, const std::string& answers, int maxy = maxyrs,
                 int maxs = maxser) {
  Loaded r;
  SeriesData& sd = r.sd;
  sd.nser = -5;
  for (auto& h : sd.hdrtxt) h = std::string(100, 'x');
  for (int j = 1; j <= 3; ++j)
    for (int i = 1; i <= 40; ++i) sd.rwmat(i, j) = 77.0f;
  TextFile f;
  EXPECT_TRUE(file_open_read(f, path)) << path;
  ConsoleCapture con(answers);
  loaddat(maxy, maxs, sd.rwmat, sd.iyrtab, sd.serid.data(), f, sd.nser, sd.hdrtxt, r.ldflag);
  r.console = con.lines();
  return r;
}

Loaded load_text(const std::string& text, const std::string& answers, int maxy = maxyrs,
                 int maxs = maxser) {
  static testkit::Scratch dir;
  dir.write("data.txt", text);
  return load_path(dir.path("data.txt"), answers, maxy, maxs);
}

std::string pad(std::string s, size_t n) {
  s.resize(n, ' ');
  return s;
}

// Header line with the placeholder text in columns 1-22 and 59-80.
std::string placeholder(const char* which) {
  std::string t = std::string(which) + " itrdb line missing";
  return pad(pad(t, 58) + t, 100);
}

// Number of values below 0 within each series' own span (what the gap check
// looks at).
int negatives(const Loaded& r) {
  int count = 0;
  for (int i = 1; i <= r.nser(); ++i)
    for (int k = 1; k <= r.yr(i, 2) - r.yr(i, 1) + 1; ++k) count += r.v(k, i) < 0;
  return count;
}

TEST(Loaddat, MenuTextAndPrompt) {
  Loaded r = load_text("AB01    1990    10   999\n", "1\n");
  ASSERT_GE(r.console.size(), 11u);
  const std::vector<std::string> menu(r.console.begin(), r.console.begin() + 11);
  EXPECT_EQ(menu, (std::vector<std::string>{
                      "",
                      "                  __ Input Data Format Menu __",
                      "                  _____________________________",
                      "",
                      "                  Raw ring-widths (Decade)  [1]",
                      "                  Chronologies (Index)      [2]",
                      "                  Zerido Column             [3]",
                      "                  Multiple Columns          [4]",
                      "                  Enter zer0 for HELP       [0]",
                      "                  _____________________________",
                      "",
                  }));
  EXPECT_EQ(r.console[11].substr(0, 53), pad("Enter a value between [0-4] or [Q]uit", 49) + "==> ");
  EXPECT_EQ(r.console.back(), "Input data read successfully");
  EXPECT_EQ(r.ldflag, 0);
}

// Expected counts and years come from the files themselves, by fixed columns,
// with this awk script (ring-width files; Tucson2.crn by the analogous one for
// the index layout, 7-column pairs from column 11, 9990 ending the series):
//   { sub(/\r$/, "") }
//   { ys = substr($0, 9, 4); if (substr($0,8,1)=="-") ys=substr($0,8,5);
//     else if (substr($0,7,1)=="-") ys=substr($0,7,6)
//     gsub(/ /, "", ys); if (ys !~ /^-?[0-9]+$/) { hdr++; next } }
//   { if (!inser) { first = ys + 0; id = substr($0,1,8); inser = 1; nv = 0 }
//     for (i = 0; i < 10; i++) { v = substr($0, 13 + 6*i, 6); gsub(/ /, "", v); if (v == "") break
//       if (v == 999 || v == -9999) { last = first + nv - 1; ns++
//         if (ns == 1) ex1 = id "|" first "|" last "|" nv; exl = id "|" first "|" last "|" nv
//         if (ns == 1 || first < mn) mn = first; if (ns == 1 || last > mx) mx = last
//         inser = 0; break }
//       nv++; if (v + 0 < 0) neg++ } }
//   END { print ns, mn, mx, neg + 0, ex1, exl }
// giving the series count, the smallest first and largest last year, the
// negative values, and the first and last series (id, first year, last year,
// count).
TEST(Loaddat, RealFiles) {
  struct Case {
    const char* file;
    const char* choice;
    int nser;
    std::vector<int> first_row, last_row, totals;
    const char* first_id;
    const char* last_id;
    float first_value;  // value 1 of series 1
    int negative;       // values below 0 within the series' spans
  } cases[] = {
      {"ca533.rwl", "1", 34, {1530, 1983, 454}, {626, 1968, 1343}, {626, 1983, 1358}, "CAM011  ",
       "CAM211  ", 104 * 0.01f, 0},
      {"nd013.rwl", "1", 649, {1848, 2009, 162}, {1999, 2010, 12}, {1643, 2010, 368}, "F003A   ",
       "P103B   ", (2546 * 0.01f) * 0.1f, 0},
      {"ca535.rwl", "1", 285, {-1750, -1287, 464}, {800, 1979, 1180}, {-6000, 1979, 7980},
       "MWK001  ", "MWK995  ", 15 * 0.01f, 0},
      {"che417.rwl", "1", 24, {1832, 2008, 177}, {1676, 2009, 334}, {1542, 2009, 468}, "RCS0104a",
       "RCS0139b", 110 * 0.01f, 460},
      {"Tucson2.crn", "2", 1, {1814, 1995, 182}, {1814, 1995, 182}, {1814, 1995, 182}, "REAMSS  ",
       "REAMSS  ", 1055 * 0.001f, 0},
  };
  for (const auto& c : cases) {
    Loaded r = load_path(data_dir + c.file, std::string(c.choice) + "\n");
    EXPECT_EQ(r.ldflag, 0) << c.file;
    ASSERT_EQ(r.nser(), c.nser) << c.file;
    EXPECT_EQ(r.row(1), c.first_row) << c.file;
    EXPECT_EQ(r.row(c.nser), c.last_row) << c.file;
    EXPECT_EQ(r.row(c.nser + 1), c.totals) << c.file;
    EXPECT_EQ(r.sd.serid[0], c.first_id) << c.file;
    EXPECT_EQ(r.sd.serid[c.nser - 1], c.last_id) << c.file;
    EXPECT_EQ(r.v(1, 1), c.first_value) << c.file;
    EXPECT_EQ(negatives(r), c.negative) << c.file << ": -999 gap values survive the load";
    EXPECT_TRUE(r.says("Input data read successfully")) << c.file;
  }
}

// ca535.rwl ends MWK521 with "17   999   999 ...   999": the repeats are
// padding, the first 999 its end marker (571 values from -2400, counted with
// awk over its 58 lines).
TEST(Loaddat, APaddedEndMarkerOfARealFile) {
  Loaded r = load_path(data_dir + "ca535.rwl", "1\n");
  ASSERT_EQ(r.ldflag, 0);
  const auto at = std::find(r.sd.serid.begin(), r.sd.serid.begin() + r.nser(), "MWK521  ");
  ASSERT_NE(at, r.sd.serid.begin() + r.nser());
  const int i = static_cast<int>(at - r.sd.serid.begin()) + 1;
  EXPECT_EQ(r.row(i), (std::vector<int>{-2400, -1830, 571}));
  EXPECT_FLOAT_EQ(r.v(571, i), 0.17f);
  EXPECT_FALSE(r.says(" before more values on its line: read as a ring, not as its end marker"));
}

TEST(Loaddat, HeaderLinesOfTheRealFiles) {
  Loaded rw = load_path(data_dir + "ca533.rwl", "1\n");
  EXPECT_EQ(rw.sd.hdrtxt, (std::array<std::string, 3>{placeholder("1st"), placeholder("2nd"),
                                                      placeholder("3rd")}));
  Loaded nd = load_path(data_dir + "nd013.rwl", "1\n");
  EXPECT_EQ(nd.sd.hdrtxt[0],
            pad("TRNPN  1 Theodore Roosevelt National Park North Unit         PPDE", 100));
  EXPECT_EQ(nd.sd.hdrtxt[2],
            pad("TRNPN  3 Jonathan Friedman   Jesse Edmondson   Alan Edmondson", 100));
  Loaded crn = load_path(data_dir + "Tucson2.crn", "2\n");
  EXPECT_EQ(crn.sd.hdrtxt[1].substr(0, 30), "REA    2 ALABAMA      LONGLEAF");
  EXPECT_EQ(crn.says(" REA    1 FLOMATON NATURAL AREA                               PIPA"), true)
      << "the title line is shown";
}

TEST(Loaddat, PlaceholdersForMissingRingWidthHeaderLinesOnly) {
  Loaded one = load_text("My site header\nAB01    1990    10   999\n", "1\n");
  EXPECT_EQ(one.sd.hdrtxt, (std::array<std::string, 3>{pad("My site header", 100),
                                                       placeholder("2nd"), placeholder("3rd")}));
  const std::string fill = "9990  0";
  Loaded ix = load_text("Index header\nABC   1990 500  1" + fill + fill + fill + fill + fill +
                            fill + fill + fill + fill + "\n",
                        "2\n");
  EXPECT_EQ(ix.ldflag, 0);
  EXPECT_EQ(ix.sd.hdrtxt, (std::array<std::string, 3>{pad("Index header", 100), pad("", 100),
                                                      pad("", 100)}));
}

TEST(Loaddat, ZeroShowsTheHelpAndThenTheMenuAgain) {
  Loaded r = load_text("AB01    1990    10   999\n", "0\nh\nm\n\n1\n");
  EXPECT_TRUE(r.says("Select a file type to see an example."));
  EXPECT_TRUE(r.says("end-of-snoop:     1 lines read"));
  EXPECT_EQ(r.ldflag, 0);
  EXPECT_EQ(r.nser(), 1) << "the viewer left the file at its start";
}

TEST(Loaddat, AnAnswerThatIsNotANumberReadsNoSeriesAndFails) {
  // "/" is not a number either: it must neither open the help (a first answer)
  // nor repeat the choice before it (5, whose header question would come again).
  for (const char* answers : {"Q\n", "/\n", "\n  /1\n", "5\n0\n\n/\n"}) {
    Loaded r = load_text("AB01    1990    10   999\n", answers);
    EXPECT_EQ(r.ldflag, 1) << answers;
    EXPECT_EQ(r.nser(), 0) << answers;
    EXPECT_TRUE(r.ends_with("==>  No series were read.")) << answers;
    EXPECT_FALSE(r.says("Select a file type to see an example.")) << answers;
    EXPECT_LE(std::count(r.console.begin(), r.console.end(),
                         "Enter number of file header lines to skip"),
              1)
        << answers;
  }
}

TEST(Loaddat, OtherNumbersSkipHeaderLinesPauseAndShowTheMenuAgain) {
  // 5: header lines asked (a non-number, "/" too, asks again), 2 lines skipped, pause;
  // then 1 reads on from the third line, so no header line is met.
  Loaded r = load_text("junk one\njunk two\nAB01    1990    10   999\n", "5\nx\n/\n2\n\n1\n");
  EXPECT_EQ(r.ldflag, 0);
  EXPECT_EQ(r.nser(), 1);
  EXPECT_EQ(r.sd.hdrtxt[0], placeholder("1st"));
  const std::vector<std::string> question{"Enter number of file header lines to skip",
                                          "before reading data or columns. If none then"};
  auto at = std::search(r.console.begin(), r.console.end(), question.begin(), question.end());
  ASSERT_NE(at, r.console.end());
  EXPECT_EQ(at[2].substr(0, 53), pad("enter a zer[0] for none", 49) + "==> ");
  EXPECT_EQ(std::count(r.console.begin(), r.console.end(), question[0]), 3)
      << "asked again after x and after /";
  EXPECT_TRUE(r.says("             Hit RETURN to Continue"));
  EXPECT_EQ(std::count(r.console.begin(), r.console.end(),
                       "                  __ Input Data Format Menu __"),
            2);
}

TEST(Loaddat, ASeriesWithoutValuesFailsAndOnlyWholeSeriesAreCounted) {
  struct Case {
    const char* why;
    std::string text;
    const char* choice;
    const char* named;  // the line before the warning
  } cases[] = {
      {"ring widths: a series ending at once", "AB01    1990    10   999\nAB02    1990   999\n",
       "1\n\n", " Line 2: series AB02 ends before its first value"},
      {"a stray end-marker line after a series' own",
       "AB01    1990    10 -9999\nAB01    1990 -9999\nAB03    1990    30   999\n", "1\n\n",
       " Line 2: series AB01 ends before its first value"},
      {"a line of 999 standing for missing rings, after a header line",
       "Site header\nAB01    1990    10   999\n"
       "AB02    1990   999   999   999   999   999   999   999   999   999   999\n",
       "1\n\n", " Line 3: series AB02 ends before its first value"},
      {"indices: a series whose first value is the fill",
       "ABC   1990 500  1" + std::string(63, ' ').replace(0, 7, "9990  0") +
           "\nABD   19909990  0\n",
       "2\n\n", " Line 2: series ABD ends before its first value"},
  };
  for (const auto& c : cases) {
    Loaded r = load_text(c.text, std::string(c.choice) + "\n");
    EXPECT_EQ(r.ldflag, 1) << c.why;
    EXPECT_EQ(r.nser(), 1) << c.why << ": the failing series is not counted";
    EXPECT_EQ(r.row(1), (std::vector<int>{1990, 1990, 1})) << c.why;
    // The line naming the series comes first (after the menu prompt on its
    // line, when no header line came between); the empty line before the
    // warning ends it.
    const std::vector<std::string> msg{"", "WARNING: Fatal error reading data from input file.",
                                       "         Suggest checking file format and/or file type",
                                       "         Unix/Dos/Mac?", " Hit Return to Continue"};
    ASSERT_GE(r.console.size(), msg.size() + 1);
    EXPECT_EQ(std::vector<std::string>(r.console.end() - 5, r.console.end()), msg) << c.why;
    EXPECT_TRUE(r.console.end()[-6].ends_with(c.named)) << c.why << ": " << r.console.end()[-6];
  }
  // More than 25 unreadable lines before any series: no series to name.
  std::string junk;
  for (int i = 0; i < 30; ++i) junk += "not a data line\n";
  Loaded r = load_text(junk, "1\n\n");
  EXPECT_EQ(r.ldflag, 1);
  EXPECT_FALSE(r.says(" ends before its first value"));
}

// Once per file, after the load: how many series carry the identifier of an
// earlier one (each end-marked part loads as a series of its own), and how
// many have a "-" of column 7 or 8 read as part of the identifier, each with
// the first of them and the line where it starts; the same lines go to the
// report file. Files whose identifiers all differ, with real years before
// -999 among them, get no line, nor do index files.
TEST(Loaddat, ReusedIdentifiersAndIdentifiersWithAMinusAreSaidOnce) {
  const std::string ten = "   100   100   100   100   100   100   100   100   100   100";
  std::string idx = "ABC   1990 500  1";
  for (int p = 2; p <= 10; ++p) idx += "9990  0";
  struct Case {
    const char* why;
    std::string text;
    int nser;
    std::vector<std::string> said;
    const char* choice = "1\n";
  } cases[] = {
      {"identifiers all differ, negative years among them",
       "AAA01   1990   100   999\nABCDEFG-1010" + ten + "\nABCDEF -1000   100 -9999\n", 2, {}},
      {"one reused: a core with a break",
       "Site header\nAAA01   1990   100   999\nAAA01   1995   200   999\n", 2,
       {" 1 series has the identifier of an earlier series (first: AAA01 at line 3)"}},
      {"three reused: a doubled file",
       "AAA01   1990   100   999\nBBB01   1990   100   999\nAAA01   1990   100   999\n"
       "BBB01   1990   100   999\nAAA01   1990   100   999\n",
       5, {" 3 series have the identifier of an earlier series (first: AAA01 at line 3)"}},
      {"a \"-\" in the identifier, two series",
       "AAA01   1990   100   999\nWNCH01-11713   100   200   300   400   500   600   700\n"
       "WNCH01-11720" + ten + "\nWNCH01-11730   100 -9999\n"
       "WNCH01-21713   100   200   300   400   500   600   700 -9999\n",
       3,
       {" 2 series have a \"-\" in column 7 or 8 that is part of the identifier, not of the year "
        "(first: WNCH01-1 at line 2)"}},
      {"indices: chronologies of one site under one identifier read as they did",
       idx + "\n" + idx + "\n", 2, {}, "2\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    SeriesData& sd = shared();
    testkit::Scratch dir;
    dir.write("data.txt", c.text);
    TextFile f, rpt;
    ASSERT_TRUE(file_open_read(f, dir.path("data.txt")));
    ASSERT_TRUE(file_open_write(rpt, dir.path("rpt.txt")));
    int ldflag = -7;
    std::vector<std::string> console;
    {
      ConsoleCapture con(c.choice);
      loaddat(maxyrs, maxser, sd.rwmat, sd.iyrtab, sd.serid.data(), f, sd.nser, sd.hdrtxt, ldflag,
              &rpt);
      console = con.lines();
    }
    file_close(rpt);
    EXPECT_EQ(ldflag, 0);
    EXPECT_EQ(sd.nser, c.nser);
    std::vector<std::string> said;
    for (const auto& l : console)
      for (const char* mark : {" 1 series has ", " 2 series have ", " 3 series have "})
        if (l.find(mark) != std::string::npos) said.push_back(l.substr(l.find(mark)));
    EXPECT_EQ(said, c.said);
    EXPECT_EQ(dir.lines("rpt.txt"), c.said);
    EXPECT_EQ(console.back(), "Input data read successfully");
  }
}

TEST(Loaddat, ASeriesCutOffByTheEndOfTheFileIsNamed) {
  Loaded r = load_text("AB01    1990    10   999\nAB02    1990    20    30\n", "1\n");
  EXPECT_EQ(r.ldflag, 0);
  EXPECT_EQ(r.nser(), 1);
  ASSERT_GE(r.console.size(), 3u);
  // Its line without the marker has blank entries, which would be rings of 0.
  EXPECT_TRUE(r.says("==>  Line 2: series AB02 has 8 blank entries read as 0: check for a line "
                     "cut short"));
  EXPECT_TRUE(r.says(" WARNING: series AB02 ends without its end marker at the end of "
                     "the file and was dropped"));
  EXPECT_EQ(r.console.back(), "Input data read successfully");
}

TEST(Loaddat, AnUnreadableHashBlockFailsTheLoad) {
  Loaded r = load_text(pad("BLOCK001", 79) + "#\nn        3      1950  (3f6.2)\n  1.23  abcd\n",
                       "1\n\n");
  EXPECT_TRUE(r.says(">> sbr datar:  error reading data"));
  EXPECT_EQ(r.ldflag, 1);
  EXPECT_EQ(r.nser(), 0);
}

TEST(Loaddat, CapacitiesFailTheLoadWithALineNamingTheLimit) {
  const std::string three = "AB01    1990    10   999\nAB02    1990    20   999\nAB03    1990    30   999\n";
  Loaded series = load_text(three, "1\n", maxyrs, 3);
  EXPECT_EQ(series.ldflag, 1);
  EXPECT_EQ(series.nser(), 2);
  EXPECT_TRUE(series.ends_with(
            " Series AB03 would be series 3, more than 2 (the limit of series): load refused"));

  std::string longer = "AB01    1990";
  for (int i = 0; i < 10; ++i) longer += "    11";
  longer += "\nAB01    2000    12   999\n";
  Loaded length = load_text(longer, "1\n", 10);
  EXPECT_EQ(length.ldflag, 1);
  EXPECT_TRUE(length.ends_with(
            " Series AB01 has more than 10 values (the limit of years per series): load "
            "refused"));

  Loaded span = load_text("AB01    1900    10   999\nAB02    2000    20   999\n", "1\n", 50);
  EXPECT_EQ(span.ldflag, 1);
  EXPECT_TRUE(span.ends_with(
      " The series span 101 years, more than 50 (the limit of years): load refused"));

  Loaded cols = load_text("year a b c\n1990 1 2 3\n", "4\n0\n4\n*\n\n", maxyrs, 3);
  EXPECT_EQ(cols.ldflag, 1);
  EXPECT_TRUE(cols.says(" 3 series columns are more than 2 (the limit of series): load refused"));

  Loaded rows = load_text("year a\n1990 1\n1991 2\n1992 3\n1993 4\n", "4\n0\n2\n*\n\n", 3);
  EXPECT_EQ(rows.ldflag, 1);
  EXPECT_TRUE(rows.says(" More than 3 data records (the limit of years): load refused"));

  Loaded one = load_text("a\n1990\n1\nb\n1990\n2\nc\n1990\n3\n", "3\n0\n\n", maxyrs, 3);
  EXPECT_EQ(one.ldflag, 1);
  EXPECT_EQ(one.nser(), 2);
  EXPECT_TRUE(one.says(" Series c would be series 3, more than 2 (the limit of series): load refused"));
}

TEST(Loaddat, ZeridoColumn) {
  // The help screen's example, after one header line; the last series has no
  // value lines: the reader keeps it as a series, and the load is then
  // refused with a line naming it, since a series without values can be
  // neither averaged nor detrended.
  Loaded r = load_text("a header line\nabscdef\n1771\n0.1\n0.2\n0.3\n\nbbscdef\n1772\n0.2\n"
                       "0.2\n0.4\n0.5\n0.6\ncbscdef\n1773\n",
                       "3\n1\n");
  EXPECT_EQ(r.ldflag, 1);
  ASSERT_EQ(r.nser(), 3);
  EXPECT_EQ(r.sd.serid[0], "abscdef ");
  EXPECT_EQ(r.row(1), (std::vector<int>{1771, 1773, 3}));
  EXPECT_EQ(r.row(2), (std::vector<int>{1772, 1776, 5}));
  EXPECT_EQ(r.row(3), (std::vector<int>{1773, 1772, 0}));
  EXPECT_EQ(r.row(4), (std::vector<int>{1771, 1776, 6}));
  EXPECT_EQ(r.v(3, 1), 0.3f);
  EXPECT_EQ(r.v(5, 2), 0.6f);
  EXPECT_EQ(r.sd.hdrtxt[0], pad("", 100)) << "the column layouts blank the header lines";
  EXPECT_TRUE(r.ends_with(" Series cbscdef has no values: load refused"));
  EXPECT_FALSE(r.says("Input data read successfully"));

  Loaded two = load_text("abscdef\n1771\n0.1\n0.2\n0.3\nbbscdef\n1772\n0.2\n", "3\n0\n");
  EXPECT_EQ(two.ldflag, 0);
  EXPECT_EQ(two.console.back(), "Input data read successfully");
}

TEST(Loaddat, ZeridoColumnFirstYearThatIsNotANumber) {
  Loaded r = load_text("abscdef\nyear\n0.1\n", "3\n0\n\n\n");
  EXPECT_EQ(r.ldflag, 1);
  const std::vector<std::string> want{"enter a zer[0] for none                          ==>  Rd1col: "
                                      "Error reading series IYR value",
                                      "        Series: abscdef  Number:     1",
                                      " Hit return to continue ", "",
                                      "Input data not read in successfully",
                                      "             Hit RETURN to Continue"};
  ASSERT_GE(r.console.size(), want.size());
  EXPECT_EQ(std::vector<std::string>(r.console.end() - 6, r.console.end()), want);
}

// Years the series files cannot hold (their year fields take -99999 to 9999)
// are refused with a line naming them: a single-column first year at once
// (near the 32-bit limits its last year would overflow), a last year beyond
// 9999 after the load, in either column layout. The limits themselves load,
// and a set wholly before -9999 gets its own totals (the search for the
// last year starts from -9999).
TEST(Loaddat, YearsTheSeriesFilesCannotHold) {
  const std::string range = " (-99999 to 9999): load refused";
  struct Case {
    const char* why;
    const char* text;
    const char* answers;
    std::string says;
  } cases[] = {
      {"first year near the largest integer", "aa\n2147483600\n0.1\n0.2\n", "3\n0\n\n",
       " Series aa starts in year 2147483600, outside the years the series files can hold" + range},
      {"first year the smallest integer", "aa\n1900\n0.1\nbb\n-2147483648\n0.2\n", "3\n0\n\n",
       " Series bb starts in year -2147483648, outside the years the series files can hold" + range},
      {"first year 10000", "aa\n10000\n0.1\n", "3\n0\n\n",
       " Series aa starts in year 10000, outside the years the series files can hold" + range},
      {"first year -100000", "aa\n-100000\n0.1\n", "3\n0\n\n",
       " Series aa starts in year -100000, outside the years the series files can hold" + range},
      {"last year 10001", "aa\n9998\n0.1\n0.2\n0.3\n0.4\n", "3\n0\n",
       " The series years 9998 to 10001 lie outside the years the series files can hold" + range},
      {"multiple columns to 10000", "year a\n9999 1\n10000 2\n", "4\n0\n2\n*\n",
       " The series years 9999 to 10000 lie outside the years the series files can hold" + range},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Loaded r = load_text(c.text, c.answers);
    EXPECT_EQ(r.ldflag, 1);
    EXPECT_TRUE(r.says(c.says));
  }
  Loaded edge = load_text("aa\n9998\n0.1\n0.2\nbb\n-99999\n0.3\n", "3\n0\n");
  EXPECT_EQ(edge.ldflag, 1) << "in range, but spanning more years than a set holds";
  EXPECT_EQ(edge.row(3), (std::vector<int>{-99999, 9999, 109999}));
  Loaded old = load_text("aa\n-20000\n0.1\n0.2\nbb\n-19999\n0.3\n0.4\n0.5\n", "3\n0\n");
  EXPECT_EQ(old.ldflag, 0);
  EXPECT_EQ(old.row(3), (std::vector<int>{-20000, -19997, 4}));
  Loaded dec = load_text("AB01  -20000    10    20   999\n", "1\n");
  EXPECT_EQ(dec.ldflag, 0);
  EXPECT_EQ(dec.row(2), (std::vector<int>{-20000, -19999, 2}));
}

TEST(Loaddat, EmptyColumnFilesReadNoSeriesAndFail) {
  SeriesData& sd = shared();
  testkit::Scratch dir;
  dir.write("empty.txt", "\n\n");
  TextFile f;
  ASSERT_TRUE(file_open_read(f, dir.path("empty.txt")));
  int success = -1;
  rd1col(maxyrs, maxser, f, sd.rwmat, sd.serid.data(), sd.iyrtab, sd.nser, success);
  EXPECT_EQ(success, 1);
  EXPECT_EQ(sd.nser, 0);
  EXPECT_EQ((std::vector<int>{sd.iyrtab(1, 1), sd.iyrtab(1, 2), sd.iyrtab(1, 3)}),
            (std::vector<int>{9999, -9999, -19997}));
  Loaded r = load_text("\n", "3\n0\n");
  EXPECT_EQ(r.ldflag, 1);
  EXPECT_TRUE(r.ends_with("==>  No series were read."));
  // Multiple columns: every column is a series (nser = ncol - 1), but with no
  // data record, or only sentinels, none of them has a year or a value.
  for (const char* text : {"", "YEAR A B\n", "YEAR A B\n1990 * *\n1991 * *\n"}) {
    Loaded m = load_text(text, "4\n0\n3\n*\n");
    EXPECT_EQ(m.ldflag, 1) << text;
    EXPECT_TRUE(m.ends_with(" No series were read.")) << text;
    EXPECT_FALSE(m.says("Input data read successfully")) << text;
  }
}

TEST(Loaddat, MultipleColumnsWithSentinels) {
  // Column A: leading and trailing sentinels; B: a sentinel between values;
  // C: only sentinels; a record goes on into the next line.
  const std::string text =
      " YEAR   A        B        C\n"
      " 1944  *******   1.5     *******\n"
      " 1945   2.25    *******  *******\n"
      " 1946   3.5      2.5\n"
      "        *******\n"
      " 1947  *******   3.75    *******\n";
  Loaded r = load_text(text, "4\n0\nabc\n4\n*\n");
  EXPECT_EQ(r.ldflag, 1) << "column C has no values";
  EXPECT_TRUE(r.says(" Series C has no values: load refused"));
  ASSERT_EQ(r.nser(), 3);
  EXPECT_EQ(r.sd.serid[1], "B       ");
  EXPECT_EQ(r.row(1), (std::vector<int>{1945, 1946, 2}));
  EXPECT_EQ(r.row(2), (std::vector<int>{1944, 1946, 3})) << "values close up over the sentinel";
  EXPECT_EQ(r.row(3)[2], 0);
  EXPECT_EQ(r.row(4), (std::vector<int>{1944, 1946, 3})) << "C brings no year into the totals";
  EXPECT_EQ(r.v(1, 1), 2.25f);
  EXPECT_EQ(r.v(3, 2), 3.75f);
  EXPECT_EQ(std::count(r.console.begin(), r.console.end(),
                       "Enter the total number of columns in your file"),
            2)
      << "a column count that is not a number is asked again";
  EXPECT_TRUE(r.says("Enter the sentinal value or character used to "));
}

TEST(Loaddat, MultipleColumnsNumericSentinelAndBadCells) {
  Loaded ok = load_text("year a b\n1941 -9.9 2.82\n1942 1.5 3.0\n1943 2.5 -9.9\n",
                        "4\n0\n3\n-9.9\n");
  EXPECT_EQ(ok.ldflag, 0);
  EXPECT_EQ(ok.row(1), (std::vector<int>{1942, 1943, 2}));
  EXPECT_EQ(ok.row(2), (std::vector<int>{1941, 1942, 2}));

  Loaded bad = load_text("year a b\n1941 1.0 2.82\n1942 x 3.0\n", "4\n0\n3\n-9.9\n\n");
  EXPECT_EQ(bad.ldflag, 1);
  EXPECT_TRUE(bad.says("Error reading y values check sentinel if ******* enter *"));
  EXPECT_EQ(bad.nser(), 0);

  Loaded year = load_text("year a b\nabc 1.0 2.82\n", "4\n0\n3\n-9.9\n\n");
  EXPECT_EQ(year.ldflag, 1);
  EXPECT_TRUE(year.says("Error reading time steps"));
}

// What a load leaves, for comparing two loads.
struct Snapshot {
  int ldflag, nser;
  std::vector<std::vector<int>> rows;
  std::vector<std::string> ids;
  std::vector<float> values;
  bool operator==(const Snapshot&) const = default;
};
Snapshot snapshot(const Loaded& r) {
  Snapshot s{r.ldflag, r.nser(), {}, {}, {}};
  for (int i = 1; i <= r.nser() + 1; ++i) s.rows.push_back(r.row(i));
  for (int i = 1; i <= r.nser(); ++i) {
    s.ids.push_back(r.sd.serid[i - 1]);
    for (int k = 1; k <= r.yr(i, 3); ++k) s.values.push_back(r.v(k, i));
  }
  return s;
}

// Each layout's reader, "#" block, step back and read-ahead (of a "-"
// identifier's second line, past a blank line and a note) included, reads the same series from a file
// whatever its line ends: CR (old Mac), CR CR LF, CR LF, and a CR LF first
// line before CR lines.
TEST(Loaddat, EveryLayoutReadsTheSameWhateverTheLineEnds) {
  struct Layout {
    const char* name;
    std::string text;  // LF line ends
    const char* answers;
    const char* id_read = nullptr;  // an identifier the LF reading must give
  } layouts[] = {
      {"ring widths with header lines and a # block",
       "Site header\nAB01    1961   101   102   103   104   105   106   107   108   109\n"
       "AB01    1970   110   999\n" +
           pad("BLOCK001", 79) + "#\nn        3      1950  (3f6.2)\n  1.23  4.56  7.89\n"
           "AB02    1905   123    50 -9999\n"
           "WNCH01-11718   100   200\n\na note\nWNCH01-11720   300 -9999\n"
           "AB03    1905   123   999\n",
       "1\n", "WNCH01-1"},
      {"single column", "abscdef\n1771\n0.1\n0.2\n0.3\n\nbbscdef\n1772\n0.2\n0.4\n", "3\n0\n"},
      {"multiple columns", "year a b\n1941 -9.9 2.82\n\n1942 1.5 3.0\n1943 2.5 -9.9\n",
       "4\n0\n3\n-9.9\n"},
  };
  auto convert = [](const std::string& text, const std::string& first, const std::string& rest) {
    std::string out;
    bool done_first = false;
    for (char c : text) {
      if (c != '\n') {
        out.push_back(c);
        continue;
      }
      out += done_first ? rest : first;
      done_first = true;
    }
    return out;
  };
  for (const Layout& l : layouts) {
    SCOPED_TRACE(l.name);
    const Snapshot want = snapshot(load_text(l.text, l.answers));
    ASSERT_EQ(want.ldflag, 0);
    ASSERT_GE(want.nser, 2);
    if (l.id_read) {
      EXPECT_NE(std::find(want.ids.begin(), want.ids.end(), l.id_read), want.ids.end());
    }
    for (const auto& [first, rest] : std::vector<std::pair<std::string, std::string>>{
             {"\r", "\r"}, {"\r\r\n", "\r\r\n"}, {"\r\n", "\r\n"}, {"\r\n", "\r"}}) {
      EXPECT_EQ(snapshot(load_text(convert(l.text, first, rest), l.answers)), want)
          << "line ends " << testing::PrintToString(first) << " then "
          << testing::PrintToString(rest);
    }
  }
}

// A title line whose items are not the typed column count makes the title
// record take data items or leave some of its own: one line says both
// numbers, and the load goes on.
TEST(Loaddat, MultipleColumnsTitleWithAnotherItemCountIsNamed) {
  const std::string data = "1941 1.0 2.0\n1942 1.5 3.0\n";
  struct Case {
    std::string title;
    const char* warning;  // nullptr: none
  } cases[] = {
      {"year a b\n", nullptr},
      {"\n\nyear a b\n", nullptr},  // blank lines before it are passed over
      {"year a b c\n", " WARNING: the title line has 4 items, the number of columns typed is 3"},
      {"year a\n", " WARNING: the title line has 2 items, the number of columns typed is 3"},
  };
  for (const Case& c : cases) {
    Loaded r = load_text(c.title + data, "4\n0\n3\n*\n\n");
    const auto warn = std::find_if(r.console.begin(), r.console.end(), [](const std::string& l) {
      return l.find("WARNING: the title line") != std::string::npos;
    });
    if (!c.warning) {
      EXPECT_EQ(warn, r.console.end()) << c.title;
      EXPECT_EQ(r.ldflag, 0) << c.title;
      EXPECT_EQ(r.row(2), (std::vector<int>{1941, 1942, 2})) << c.title;
      continue;
    }
    ASSERT_NE(warn, r.console.end()) << c.title;
    EXPECT_TRUE(warn->size() >= std::strlen(c.warning) &&
                warn->compare(warn->size() - std::strlen(c.warning), std::string::npos,
                              c.warning) == 0)
        << *warn;
    EXPECT_EQ(std::count_if(r.console.begin(), r.console.end(),
                            [](const std::string& l) { return l.find("WARNING") != std::string::npos; }),
              1)
        << c.title;
    EXPECT_NE(warn + 1, r.console.end()) << "the load goes on";
  }
}

// Data records that are not whole lines, or whose year does not follow the
// record before, are read as the layout says (the values close up) and each
// such line is named: an empty cell left blank makes its record take the
// next line's year and drop the rest of that line, which dates every later
// value of every series a year early.
TEST(Loaddat, MultipleColumnsRecordsThatDoNotFitTheirLinesAreNamed) {
  const std::string head = "year a b\n1941 1.0 2.0\n";
  struct Case {
    const char* what;
    std::string rest;
    std::vector<std::string> lines;  // the console lines expected, in order
  } cases[] = {
      {"whole records", "1942 1.5 3.0\n\n1943 2.5 3.5\n", {}},
      {"a record wrapped onto a later line", "1942 1.5\n\n 3.0\n1943 2.5 3.5\n", {}},
      {"an empty cell",
       "1942 1.5\n1943 2.5 3.5\n1944 2.0 3.0\n",
       {" Line 3: 2 items, the number of columns typed is 3: check for an empty cell without the "
        "sentinel",
        " Line 5: year 1944 (expected 1943): check for a missing or repeated record"}},
      {"a record left out", "1943 2.5 3.5\n1944 2.0 3.0\n",
       {" Line 3: year 1943 (expected 1942): check for a missing or repeated record"}},
      {"a last record cut by the end of the file", "1942 1.5 3.0\n1943 2.5",
       {" Line 4: 2 items, the number of columns typed is 3: check for an empty cell without the "
        "sentinel"}},
      {"more than three",
       "1943 1 1\n1945 1 1\n1947 1 1\n1949 1 1\n1951 1 1\n",
       {" Line 3: year 1943 (expected 1942): check for a missing or repeated record",
        " Line 4: year 1945 (expected 1944): check for a missing or repeated record",
        " Line 5: year 1947 (expected 1946): check for a missing or repeated record",
        " 2 more such lines"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Loaded r = load_text(head + c.rest, "4\n0\n3\n*\n\n");
    std::vector<std::string> named;
    for (const std::string& l : r.console) {
      for (const char* mark : {" Line ", " 2 more such lines"}) {
        const size_t at = l.find(mark);
        if (at != std::string::npos) named.push_back(l.substr(at));
      }
    }
    EXPECT_EQ(named, c.lines);
    EXPECT_EQ(r.ldflag, 0);
    EXPECT_EQ(r.row(1)[0], 1941) << "the reading itself is unchanged";
  }
  // The reading itself: the empty cell's record took 1943 as its value of b
  // and dropped the rest of that line.
  Loaded r = load_text(head + "1942 1.5\n1943 2.5 3.5\n1944 2.0 3.0\n", "4\n0\n3\n*\n\n");
  EXPECT_EQ(r.row(2), (std::vector<int>{1941, 1943, 3}));
  EXPECT_EQ(r.v(2, 2), 1943.0f);
}

}  // namespace
