// plot1: ranges and margins, reference line, pens, legends, title, save name.
#include "plots/plot1.h"

#include <vector>

#include "tests/plots/plottest.h"

namespace {

// Drives plot1 with small made-up series and checks the plotting calls it makes, rather than any
// picture. Each test fills the series through data, queues menu answers, calls run, and then reads
// the recorded calls back by name. The fixture's vectors, legends and pen widths are what run
// passes on, so a test changes them after data and before run. The series length comes from y1
// alone, so y2 and ref must hold at least as many values.
struct Plot1Test : PlotTest {
  std::vector<float> y1, y2, ref;
  std::string leg1 = "Series one", leg2 = "Series two";
  // Three different widths, so the width recorded with a line tells which argument set it.
  int iwid1 = 4, iwid2 = 5, iwid3 = 6;

  // Data from the two series' values; no reference line unless set.
  void data(std::vector<float> a, std::vector<float> b) {
    y1 = std::move(a);
    y2 = std::move(b);
    ref.assign(y1.size(), 0.0f);
    // The first reference value doubles as the no-reference marker, so y1 must not be empty here.
    ref[0] = -999.9f;
  }
  void run(int ifyr = 1900) {
    plot1(0, y1.data(), y2.data(), int(y1.size()), ifyr, "Years", "Indices",
          "Mean Segment Length And Mean Tree Age", ref.data(), leg1, leg2, iwid1, iwid2, iwid3);
  }
  PlotCall env() const { return only(drawing(), "env").at(0); }
};

// The margin is a tenth of the data's width cut to a whole number: 0 to 25 gives 2.5, so 2, and
// the axis runs from -2 to 27. With -999 counted as data the width is 1003 and the margin 100.
TEST_F(Plot1Test, YRangeMarginInWholeUnits) {
  struct Case {
    std::vector<float> a, b;
    float refmark;  // first reference value
    int iwid3;
    float ymin, ymax;
    const char* why;
  } cases[] = {
      {{0.2f, 0.5f}, {0.9f, 0.3f}, -999.9f, 1, 0.2f, 0.9f, "narrower than 10: no margin"},
      {{0.0f, 10.0f}, {25.0f, 5.0f}, -999.9f, 1, -2.0f, 27.0f, "width 25: 2 each side"},
      {{0.0f, 10.0f}, {25.0f, 5.0f}, -999.9f, 0, 0.0f, 27.0f, "iwid3 0 starts the axis at 0"},
      {{3.0f, 5.0f}, {4.0f, 22.9f}, -999.9f, 1, 2.0f, 23.9f, "width 19.9: integer part 19, 1 each side"},
      {{0.3f, 0.6f}, {0.4f, 0.5f}, 0.85f, 1, 0.3f, 1.0f, "EPS line tops the axis at 1.0"},
      {{0.3f, 0.6f}, {1.4f, 0.5f}, 0.85f, 1, 0.3f, 1.0f, "at 1.0 whatever the data"},
      {{-999.0f, 2.0f}, {3.0f, 4.0f}, -999.9f, 1, -999.0f - 100.0f, 4.0f + 100.0f,
       "every value counts, the missing value too"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // The cases share one recorder, and env takes the first match, so an earlier case's calls must
    // go.
    rec.calls.clear();
    data(c.a, c.b);
    // Only the first value varies between cases. The 0.85 left behind a no-reference marker must
    // not widen the range: data from 3 still gives a bottom of 2.
    ref.assign(c.a.size(), 0.85f);
    ref[0] = c.refmark;
    iwid3 = c.iwid3;
    answers("\n");
    run();
    EXPECT_EQ(range_of(env()), (std::vector<double>{1900, 1901, c.ymin, c.ymax}));
    EXPECT_EQ(env().a[4], 0);  // justification
    EXPECT_EQ(env().a[5], 0);  // box, ticks, numeric labels
  }
}

TEST_F(Plot1Test, ReferenceLineAndPens) {
  struct Case {
    float refmark;
    int lines;           // lines drawn
    bool dashed;         // reference drawn with style 3
    bool width3;         // pen width iwid3 set
    const char* why;
  } cases[] = {
      {-999.9f, 2, false, false, "no reference: iwid3 never set"},
      {0.85f, 3, true, true, "EPS threshold: dashed black at iwid3"},
      {1.0f, 3, false, true, "any other reference: solid black at iwid3"},
      {-999.0f, 3, false, true, "the missing value is not the no-reference marker"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    rec.calls.clear();
    data({1.0f, 2.0f, 3.0f}, {2.0f, 2.5f, 2.0f});
    ref = {c.refmark, 1.0f, 1.0f};
    answers("\n");
    run();
    auto lines = only(drawing(), "line");
    ASSERT_EQ(int(lines.size()), c.lines);
    int w3 = 0;
    for (const auto& w : only(drawing(), "width")) w3 += w.a[0] == iwid3;
    EXPECT_EQ(w3 > 0, c.width3);
    // Counted from the end because the reference, when there is one, is drawn before both series.
    const PlotCall& y1l = lines[lines.size() - 2];
    const PlotCall& y2l = lines[lines.size() - 1];
    if (c.lines == 3) {
      EXPECT_EQ(lines[0].col, 15);
      EXPECT_EQ(lines[0].wid, iwid3);
      EXPECT_EQ(lines[0].sty, c.dashed ? 3 : -1);
      EXPECT_EQ(lines[0].y, ref);
    }
    EXPECT_EQ(y1l.col, 9);
    EXPECT_EQ(y1l.wid, iwid1);
    EXPECT_EQ(y1l.sty, 1);
    EXPECT_EQ(y1l.y, y1);
    EXPECT_EQ(y2l.col, 1);
    EXPECT_EQ(y2l.wid, iwid2);
    EXPECT_EQ(y2l.sty, 1);
    EXPECT_EQ(y2l.x, (std::vector<float>{1900, 1901, 1902}));
  }
}

// A legend is judged by its first five characters but drawn whole. A # is doubled because PLplot
// takes a single one as the start of an escape sequence.
TEST_F(Plot1Test, LegendsNeedTextInTheirFirstFiveCharacters) {
  struct Case {
    std::string leg1, leg2;
    std::vector<std::string> drawn;
    const char* why;
  } cases[] = {
      {" Mean Segment Length", "Mean Approx Tree Age",
       {" Mean Segment Length", "Mean Approx Tree Age"}, "both drawn, leading blank kept"},
      {"", "  Constant Sample EPS", {"  Constant Sample EPS"}, "blank first legend left out"},
      {"     text after five", "", {}, "five blanks then text: not drawn"},
      {"    x", "Final #1", {"    x", "Final ##1"}, "text in the fifth character counts"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    rec.calls.clear();
    data({1.0f, 2.0f}, {2.0f, 3.0f});
    leg1 = c.leg1;
    leg2 = c.leg2;
    answers("\n");
    run();
    std::vector<std::string> drawn;
    // The title is an mtex call too; its different offset keeps it out of the legends.
    for (const auto& m : only(drawing(), "mtex"))
      if (m.a[0] == -33.75) drawn.push_back(m.s[1]);
    EXPECT_EQ(drawn, c.drawn);
  }
  // Positions and pens: first legend blue at 0.06, second red at 0.55.
  auto m = only(drawing(), "mtex");
  // Reads the calls left by the last case above, which must therefore be one that draws both
  // legends: title, first, second.
  ASSERT_EQ(m.size(), 3u);
  EXPECT_EQ(m[1].a, (std::vector<double>{-33.75, 0.06, 0.0}));
  EXPECT_EQ(m[1].col, 9);
  EXPECT_EQ(m[2].a, (std::vector<double>{-33.75, 0.55, 0.0}));
  EXPECT_EQ(m[2].col, 1);
}

TEST_F(Plot1Test, LabelsTitleAndSaveName) {
  data({1.0f, 2.0f}, {2.0f, 3.0f});
  // The s saves the graph, and the second Return answers the menu when it comes back.
  answers("s\n\n");
  run();
  auto lab = only(drawing(), "lab").at(0);
  EXPECT_EQ(lab.s, (std::vector<std::string>{"Years", "Indices", " "}));
  auto title = only(drawing(), "mtex").at(0);
  EXPECT_EQ(title.s, (std::vector<std::string>{"b", "Mean Segment Length And Mean Tree Age"}));
  EXPECT_EQ(title.a, (std::vector<double>{-35.5, 0.5, 0.5}));
  EXPECT_EQ(rec.of("sfnam").at(0).s[0], "MeanSegmentLengthAndMeanTreeAge.ps");
  EXPECT_TRUE(scratch.exists("MeanSegmentLengthAndMeanTreeAge.ps"));
  // The file drawing is the same graph as the screen drawing.
  auto strip = [](std::vector<PlotCall> d) {
    // Joins call names only, without arguments. The device and file name calls are left out since
    // they differ between screen and file.
    std::string s;
    for (const auto& c : d)
      if (c.fn != "sdev" && c.fn != "sfnam") s += c.fn + " ";
    return s;
  };
  EXPECT_EQ(strip(drawing(0)), strip(drawing(1)));
}

// A history of one iteration has a single x value: the box is widened.
TEST_F(Plot1Test, SingleYearStillDrawsABox) {
  // Equal values make the y range empty as well, since a width of 0 gives no margin.
  data({0.5f}, {0.5f});
  answers("\n");
  run(1);
  auto r = range_of(env());
  EXPECT_LT(r[0], r[1]);
  EXPECT_LT(r[2], r[3]);
}

}  // namespace
