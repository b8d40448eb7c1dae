// dathlp and snoop: the help menu, its example screens and the file viewer.
#include "series/dathlp.h"

#include <gtest/gtest.h>

#include "tests/series/console_capture.h"

namespace {

// These expected screens are compared as whole console lines, so a changed blank or dash fails the
// tests. Typed answers are not echoed, so whatever is written after a prompt continues the
// prompt's line. The empty first entry matters for that: when the menu follows a prompt, it only
// ends that prompt's line and gives no line of its own.
const std::vector<std::string> menu{
    "",
    "_____   Input Format Help Menu    _____",
    "Raw ring-widths (mm-decade)          [1] ",
    "Chronologies (index-decade)          [2] ",
    "Zerido Column                        [3]",
    "Multiple Columns                     [4]",
    "Enter zero when finished             [0]",
    "Enter H for further help",
    "________________________________________",
};
const std::string prompt = "Enter a value between  [0-4]       : ";
const std::string ruler1 =
    "     .........1.........2.........3.........4.........5.........6.........7.........8"
    ".........9.........10";
// Eight dots between 4 and 5, where ruler1 has nine, so the two are not interchangeable: ruler1
// heads the first page, ruler2 the later pages and the last five lines.
const std::string ruler2 =
    "     .........1.........2.........3.........4........5.........6.........7.........8"
    ".........9.........10";
// Asked after every fifth line shown; the shorter prompt below is asked once the end of the file
// is reached.
const std::string more = "more <ret>, read to end <e>, return to main program <m> ";
const std::string again = "more <ret> or return to main program <m> ";

// A scratch file of numbered lines, already open for reading. f is declared after dir, so it is
// destroyed before the directory object.
struct Viewer {
  testkit::Scratch dir;
  TextFile f;
  explicit Viewer(int nlines, const std::string& stem = "line ", const std::string& end = "\r\n") {
    std::string text;
    for (int i = 1; i <= nlines; ++i) text += stem + std::to_string(i) + end;
    dir.write("data.rwl", text);
    EXPECT_TRUE(file_open_read(f, dir.path("data.rwl")));
  }
  std::string first_line() {
    std::string l;
    file_read_line(f, l);
    return l;
  }
};

// How snoop shows line k of a Viewer file.
std::string shown(int k, const std::string& text) {
  std::string t = text;
  t.resize(100, ' ');
  char num[8];
  std::snprintf(num, sizeof num, "%3d", k);
  return std::string(" ") + (k > 999 ? "***" : num) + " " + t;
}

std::vector<std::string> cat(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

TEST(Dathlp, ReturnAloneLeavesTheMenu) {
  Viewer v(3);
  ConsoleCapture con("\n");
  dathlp(v.f);
  EXPECT_EQ(con.lines(), cat({{"", "Select a file type to see an example."}, menu, {prompt}}));
}

TEST(Dathlp, ADigitOutsideTheMenuIsRefusedAndAnExampleEndsWithItsPause) {
  Viewer v(3);
  // 7 is refused, 3 opens an example, the empty line answers its pause and 0 leaves the menu.
  ConsoleCapture con("7\n3\n\n0\n");
  dathlp(v.f);
  const auto l = con.lines();
  const std::vector<std::string> refused{prompt, "You must enter a value between 0 and 4", ""};
  // std::search needs the lines next to each other and in this order, which separate finds would
  // not check.
  EXPECT_NE(std::search(l.begin(), l.end(), refused.begin(), refused.end()), l.end());
  const std::vector<std::string> zerido{prompt, " Zerido Column", "", " Example:", "",
                                        " abscdef", " 1771", " 0.1"};
  EXPECT_NE(std::search(l.begin(), l.end(), zerido.begin(), zerido.end()), l.end());
  const std::vector<std::string> end{" ..", " und so veite, und so veite, ... ",
                                     " <Hit Return to continue>"};
  EXPECT_NE(std::search(l.begin(), l.end(), end.begin(), end.end()), l.end());
}

TEST(Dathlp, ExampleScreensOfTheDecadalLayouts) {
  Viewer v(3);
  ConsoleCapture con("1\n\n2\n\n4\n\n\n\n");
  dathlp(v.f);
  const auto l = con.lines();
  for (const char* line :
       {" HBM01A  1940   176   198   164   188   214   148   188    66   150    88",
        " HBM01A  2000   178    62   236 -9999", " HBM01B  1790   156 -9999",
        " tst1a.raw -- no data title --                             1st itrdb line missing  raw",
        " tst1a.19501120 381264 38 903 38 306 381269 381307 38 806 38 812 381183 381229 38  std",
        "  1944  *******  *******   3.2260   6.0800  *******   ",
        "  <Hit Return to continue>", "   1941  -9.9     -9.9      2.8200   3.3580  -9.9  "})
    EXPECT_NE(std::find(l.begin(), l.end(), line), l.end()) << line;
  // Three choices give four of these endings, so one choice shows more than one example.
  EXPECT_EQ(std::count(l.begin(), l.end(), " und so veite, und so veite, ... "), 4);
}

// The same screens whatever the file's line ends: CR LF, old Mac CR, CR CR LF.
TEST(Snoop, AShortFileThenReturnShowsItAgainThenM) {
  for (const char* eol : {"\r\n", "\r", "\r\r\n"}) {
  SCOPED_TRACE(testing::PrintToString(std::string(eol)));
  Viewer v(3, "line ", eol);
  // h opens the viewer from the menu, the empty line shows the file again, m goes back to the menu
  // and the last empty line leaves it. Three lines never fill a page of five, so the page prompt
  // does not appear.
  ConsoleCapture con("h\n\nm\n\n");
  dathlp(v.f);
  const std::vector<std::string> lines3{shown(1, "line 1"), shown(2, "line 2"),
                                        shown(3, "line 3")};
  const std::vector<std::string> end{"", "end-of-snoop:     3 lines read", ""};
  EXPECT_EQ(con.lines(),
            cat({{"", "Select a file type to see an example."}, menu,
                 {prompt, "snooping in the data file (first 100 characters/line):", ruler1},
                 lines3, end, {again + lines3[0], lines3[1], lines3[2]}, end, {again},
                 std::vector<std::string>(menu.begin() + 1, menu.end()), {prompt}}))
      << "back in the menu, no Select line (an empty line after a prompt ends the prompt's line)";
  EXPECT_EQ(v.first_line(), "line 1") << "left rewound";
  }
}

TEST(Snoop, PagesOfFiveLines) {
  Viewer v(12);
  ConsoleCapture con("\n\nm\n");
  snoop(v.f);
  // Called directly, snoop gives a visible empty first line; when it is opened from the menu, that
  // line only ends the menu prompt.
  std::vector<std::string> want{"", "snooping in the data file (first 100 characters/line):",
                                ruler1};
  for (int k = 1; k <= 12; ++k) {
    want.push_back(shown(k, "line " + std::to_string(k)));
    if (k % 5 == 0) want.insert(want.end(), {"", more + ruler2});
  }
  want.insert(want.end(), {"", "end-of-snoop:    12 lines read", "", again});
  EXPECT_EQ(con.lines(), want);
}

TEST(Snoop, MAtAPageReturnsAtOnce) {
  Viewer v(12);
  ConsoleCapture con("m\n");
  snoop(v.f);
  const auto l = con.lines();
  EXPECT_EQ(l.back(), "end-of-snoop:     5 lines read");
  // The count follows the page prompt directly, with no empty line between them, and covers the 5
  // lines read so far, not the 12 in the file.
  EXPECT_EQ(l[l.size() - 2], more);
  EXPECT_EQ(v.first_line(), "line 1");
}

TEST(Snoop, ReadToEndShowsTheLastFiveLinesAndAsterisksAbove999) {
  Viewer v(1002);
  ConsoleCapture con("e\nm\n");
  snoop(v.f);
  const auto l = con.lines();
  const std::vector<std::string> tail{more,
                                      "last 5 lines in file (first 80 characters):",
                                      ruler2,
                                      shown(998, "line 998"),
                                      shown(999, "line 999"),
                                      shown(1000, "line 1000"),
                                      shown(1001, "line 1001"),
                                      shown(1002, "line 1002"),
                                      "",
                                      "end-of-snoop:  1002 lines read",
                                      "",
                                      again};
  // Stops the test before l.end() - tail.size() could point ahead of the first line.
  ASSERT_GE(l.size(), tail.size());
  EXPECT_EQ(std::vector<std::string>(l.end() - tail.size(), l.end()), tail);
  // 3 opening lines (empty, heading, ruler), 5 file lines, the empty line before the page prompt,
  // and the 12 of tail make 21.
  EXPECT_EQ(l.size(), 3 + 5 + 1 + tail.size()) << "nothing shown between line 5 and the end";
}

TEST(Snoop, LongLinesAreCutAndTabsShownAsBlanks) {
  testkit::Scratch dir;
  dir.write("d.txt", "a\tb\t" + std::string(120, 'x') + "\n");
  TextFile f;
  ASSERT_TRUE(file_open_read(f, dir.path("d.txt")));
  ConsoleCapture con("m\n");
  snoop(f);
  // Index 3 is the first file line, after the empty line, heading and ruler. Each tab becomes one
  // blank, so "a b " takes 4 of the 100 characters and 96 of the 120 x's remain.
  EXPECT_EQ(con.lines()[3], "   1 a b " + std::string(96, 'x'));
}

}  // namespace
