// The drawing cycle, the plot options menu and the shared text helpers.
#include "plots/plotmenu.h"

#include <cmath>

#include "tests/plots/plottest.h"

namespace {

using MenuTest = PlotTest;

// A drawing of the cycle: one library call of the routine's own.
void draw_one() { plotlib().col0(15); }

struct MenuCase {
  const char* typed;
  std::vector<std::string> devices;  // one per drawing, in order
  char returned;
  const char* why;
};

TEST_F(MenuTest, AnswersDrawSaveAndReturnAsTyped) {
  const MenuCase cases[] = {
      {"\n", {"null"}, ' ', "RETURN continues at once"},
      {"c\n", {"null"}, 'c', "c continues"},
      {"x\n", {"null"}, 'x', "any other text continues"},
      {"y\n", {"null"}, 'y', "y is not a menu letter"},
      {"n\n", {"null"}, 'n', "n only counts in the per-series view"},
      {"S\nc\n", {"null", "psc"}, 'c', "S saves, then the menu again"},
      {"s\ns\nr\n\n", {"null", "psc", "psc", "null"}, ' ',
       "a second s rewrites the file without a screen drawing; r brings the screen back"},
      {"R\nr\nC\n", {"null", "null", "null"}, 'C', "r redraws on the screen"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    rec.calls.clear();
    answers(c.typed);
    EXPECT_EQ(plot_cycle("g.ps", "G", false, draw_one), c.returned);
    EXPECT_EQ(devices(), c.devices);
    EXPECT_EQ(rec.count("init"), int(c.devices.size()));
    EXPECT_EQ(rec.count("end"), int(c.devices.size()));
    // Every save names its file; screen drawings name none.
    int saves = 0;
    for (const auto& d : c.devices) saves += d == "psc";
    EXPECT_EQ(rec.count("sfnam"), saves);
    for (const auto& f : rec.of("sfnam")) EXPECT_EQ(f.s[0], "g.ps");
  }
}

TEST_F(MenuTest, NoMorePlotsAnswerEndsTheMenuOfThePerSeriesView) {
  answers("N\n");
  EXPECT_EQ(plot_cycle("fig1", "G", true, draw_one), 'N');
  EXPECT_NE(console().find(" | [s]ave  [c]ontinue  [r]eplot  [n]o more plots |\n"),
            std::string::npos);
}

TEST_F(MenuTest, MenuLinesAndPrompt) {
  answers("\n");
  plot_cycle("g.ps", "G", false, draw_one);
  EXPECT_EQ(console(),
            "\n"
            " |************* plot options menu ***************|\n"
            " |-----------------------------------------------|\n"
            " |       [s]ave   <[c]ontinue>   [r]eplot        |\n"
            " |_______________________________________________|\n"
            "\n"
            "  enter option number > ");
}

// The library's end forgets device, file name and colours: every drawing
// gives them again before its init.
TEST_F(MenuTest, DeviceFileAndColoursBeforeEveryInit) {
  answers("s\nr\n\n");
  plot_cycle("g.ps", "G", false, draw_one);
  EXPECT_EQ(rec.names(),
            "sdev scol0 scol0 scolbg init col0 end "
            "sdev sfnam scol0 scol0 scolbg init col0 end "
            "sdev scol0 scol0 scolbg init col0 end");
  for (const auto& c : rec.of("scol0")) {
    if (c.a[0] == 0) EXPECT_EQ(c.a, (std::vector<double>{0, 255, 255, 255}));
    else EXPECT_EQ(c.a, (std::vector<double>{15, 0, 0, 0}));
  }
  for (const auto& c : rec.of("scolbg")) EXPECT_EQ(c.a, (std::vector<double>{255, 255, 255}));
  EXPECT_TRUE(scratch.exists("g.ps"));
}

// Without a display the screen drawing is skipped with one line, which says
// why when DISPLAY is not set (or empty); the menu follows as usual and a save
// still works.
TEST_F(MenuTest, NoDisplaySkipsTheScreenDrawingButNotTheMenu) {
  const std::string cannot = " Graph not shown: the screen device xcairo cannot open";
  struct Case {
    const char* display;  // nullptr: unset
    std::string line;
  } cases[] = {
      {"/nonexistent/x11-socket:0", cannot + "\n"},
      {nullptr, cannot + " (DISPLAY is not set)\n"},
      {"", cannot + " (DISPLAY is not set)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.display ? c.display : "unset");
    if (c.display) setenv("DISPLAY", c.display, 1);
    else unsetenv("DISPLAY");
    plot_set_screen_device("xcairo");
    rec.calls.clear();
    rec.shows = {PlotShown::no_display};
    out.str("");
    answers("s\nr\n\n");
    plot_cycle("g.ps", "G", false, draw_one);
    EXPECT_EQ(devices(), (std::vector<std::string>{"psc"}));
    std::string con = console();
    EXPECT_EQ(con.find(c.line), 0u) << con;
    EXPECT_NE(con.find(c.line, 1), std::string::npos) << "r tries the screen again";
    EXPECT_NE(con.find("plot options menu"), std::string::npos);
  }
}

// An unknown device would make the library ask for one on standard input,
// a file device for a file name.
TEST_F(MenuTest, UnknownOrFileScreenDeviceIsNeverGivenToTheLibrary) {
  for (const char* dev : {"nosuchdevice", "psc"}) {
    rec.calls.clear();
    plot_set_screen_device(dev);
    answers("\n");
    plot_cycle("g.ps", "G", false, draw_one);
    EXPECT_EQ(rec.count("sdev"), 0) << dev;
    EXPECT_EQ(rec.count("init"), 0) << dev;
  }
}

// A save into a file that cannot be created would end the run inside the
// library: one line, nothing drawn, the menu again.
TEST_F(MenuTest, SaveThatCannotCreateItsFileShowsTheMenuAgain) {
  answers("s\n\n");
  EXPECT_EQ(plot_cycle("no/such/folder/g.ps", "G", false, draw_one), ' ');
  EXPECT_EQ(devices(), (std::vector<std::string>{"null"}));
  std::string con = console();
  EXPECT_NE(con.find(" Graph not saved: cannot create the file no/such/folder/g.ps\n"),
            std::string::npos);
  // The menu is shown twice: after the drawing and after the failed save.
  EXPECT_NE(con.find("plot options menu", con.find("cannot create")), std::string::npos);
}

// The console's lines that start with one of the texts, read from there on
// (a line may follow a menu prompt, the typed answer not being echoed).
std::vector<std::string> told(const std::string& con, std::initializer_list<const char*> texts) {
  std::vector<std::string> out;
  for (const auto& l : testkit::split_lines(con))
    for (const char* t : texts)
      if (std::size_t at = l.find(t); at != std::string::npos) out.push_back(l.substr(at));
  return out;
}

// On a real screen device each drawing is shown through the layer's show,
// in a window named after the graph, with one line saying how to go on. A
// display refused or lost turns the rest of the run into the no-display case
// without trying again; a drawing that failed is said and tried next time.
TEST_F(MenuTest, ScreenDrawingsEndAsTheirWindowsDid) {
  const std::string how = " To go on, press Return or right-click in the graph window, or close it\n";
  const std::string cannot = " Graph not shown: the screen device xwin cannot open\n";
  const std::string lost =
      " Graph not shown: the display was lost; no more graphs are shown on screen\n";
  const std::string failed = " Graph not shown: the screen device xwin failed\n";
  struct Case {
    std::vector<PlotShown> shows;  // how the layer's shows end, in order
    int tried;                     // shows asked of the layer, of the three drawings
    std::string said;              // the console lines before each menu, in order
    const char* why;
  } cases[] = {
      {{}, 3, how + how + how, "every graph dismissed"},
      {{PlotShown::display_lost}, 1, how + lost + cannot + cannot, "lost: never tried again"},
      {{PlotShown::no_display}, 1, cannot + cannot + cannot, "refused: never tried again"},
      {{PlotShown::failed}, 3, failed + how + how, "a failure is tried again"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    plot_set_screen_device("xwin");
    rec.calls.clear();
    rec.shows.assign(c.shows.begin(), c.shows.end());
    out.str("");
    answers("r\nr\n\n");
    plot_cycle("g.ps", "The Graph", false, draw_one);
    auto shows = rec.of("show");
    EXPECT_EQ(int(shows.size()), c.tried);
    for (const auto& sh : shows) EXPECT_EQ(sh.s[0], "The Graph");
    std::string said;
    for (const auto& l : told(console(), {" Graph", " To go on"})) said += l + "\n";
    EXPECT_EQ(said, c.said);
  }
}

// Every save names its file, and says when it replaced a file saved earlier
// in the run (several graphs share a title and so a file name).
TEST_F(MenuTest, SavesSayTheirFileAndAReplacement) {
  answers("s\ns\n\n");
  plot_cycle("first.ps", "G", false, draw_one);
  answers("s\n\n");
  plot_cycle("second.ps", "G", false, draw_one);
  answers("S\n\n");
  plot_cycle("first.ps", "G", false, draw_one);
  EXPECT_EQ(told(console(), {" Graph saved", " It replaces"}), (std::vector<std::string>{
                      " Graph saved as first.ps",
                      " Graph saved as first.ps",
                      " It replaces the first.ps saved earlier in this run",
                      " Graph saved as second.ps",
                      " Graph saved as first.ps",
                      " It replaces the first.ps saved earlier in this run",
                  }));
}

TEST(PlotText, CutTrimmedAndEscaped) {
  struct Case {
    const char* text;
    std::size_t len;
    const char* sent;
    const char* why;
  } cases[] = {
      {"Years               ", 20, "Years", "trailing blanks dropped"},
      {"   Mean ABS Diff Test", 36, "   Mean ABS Diff Test", "leading blanks kept"},
      {"Iteration #    7", 16, "Iteration ##    7", "'#' shows as '#'"},
      {"abcdefgh", 3, "abc", "seen through its fixed length"},
      {"ab    cd", 4, "ab", "blanks before the cut are trailing"},
      {"     ", 36, "", "a blank text sends nothing"},
      {"", 20, "", "an empty text"},
  };
  for (const auto& c : cases) EXPECT_EQ(plot_text(c.text, c.len), c.sent) << c.why;
}

TEST(PlotTitleFile, BlanksRemovedThenPs) {
  const std::string n57(57, 'a'), n60(60, 'b');
  struct Case {
    std::string title;
    std::string name;
    const char* why;
  } cases[] = {
      {"Mean Segment Length And Mean Tree Age", "MeanSegmentLengthAndMeanTreeAge.ps",
       "blanks removed, closed up"},
      {"", ".ps", "a blank title"},
      {std::string(60, ' '), ".ps", "an all-blank title"},
      {n57, n57 + ".ps", "57 non-blank characters fill the 60"},
      {n60, std::string(57, 'b') + ".ps", "longer names are cut to stay within 60"},
      {std::string(50, ' ') + "tail of title", "tailofti.ps", "only the first 60 characters count"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(plot_title_file(c.title), c.name) << c.why;
    EXPECT_LE(plot_title_file(c.title).size(), 60u);
  }
}

TEST(PlotBounds, EveryRangeDrawable) {
  struct Case {
    double lo, hi;
    bool any;
    double lo2, hi2;
    const char* why;
  } cases[] = {
      {0.2, 0.9, true, 0.2, 0.9, "an ordinary range is kept"},
      {1950, 1950, true, 1949, 1951, "one year: widened by at least 1"},
      {100, 100, true, 99, 101, "zero width: widened by 1"},
      {1e9, 1e9, true, 1e9 - 1e5, 1e9 + 1e5, "a large value: by a ten-thousandth of it"},
      {0, 0, true, -1, 1, "zero width at zero"},
      {9999, -9999, false, 0, 1, "no values: a fixed range"},
      {-INFINITY, 2, true, 0, 1, "a non-finite bound"},
      {NAN, NAN, true, 0, 1, "not a number"},
  };
  for (const auto& c : cases) {
    double lo = c.lo, hi = c.hi;
    plot_bounds(lo, hi, c.any);
    EXPECT_EQ(lo, c.lo2) << c.why;
    EXPECT_EQ(hi, c.hi2) << c.why;
  }
}

}  // namespace
