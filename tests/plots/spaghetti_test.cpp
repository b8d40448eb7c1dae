// spaghetti: range without missing values, column colours, legends.
#include "plots/spaghetti.h"

#include "common/constants.h"
#include "tests/plots/plottest.h"

namespace {

using SpaghettiTest = PlotTest;

TEST_F(SpaghettiTest, MissingValuesLeftOutOfTheRangeButDrawn) {
  Matrix<float> m(maxyrs, 4);
  float col1[] = {1.0f, 3.0f, rmiss}, col2[] = {2.0f, rmiss, 1.5f};
  for (int i = 1; i <= 3; ++i) m(i, 1) = col1[i - 1], m(i, 2) = col2[i - 1];
  // A first value of -999.9 switches the reference line off; the other two elements are then of no
  // account.
  float ref[] = {-999.9f, 0, 0};
  spaghetti(m, ref, 3, 2, 1950, "Years", "Biweights", "Biweights For Standard Chronology",
            "Iteration:   0", "", maxyrs, 0);
  // Range 1 to 3, margin a twentieth of the width each side.
  float margin = (3.0f - 1.0f) / 20.0f;
  // The rmiss entries do not count, so the valid values 1.0 to 3.0 with a margin of 0.1 give an
  // axis from 0.9 to 3.1. Three rows from 1950 end at 1952.
  EXPECT_EQ(range_of(only(drawing(), "env").at(0)),
            (std::vector<double>{1950, 1952, 1.0f - margin, 3.0f + margin}));
  auto lines = only(drawing(), "line");
  ASSERT_EQ(lines.size(), 2u) << "no reference line for -999.9";
  EXPECT_EQ(lines[0].y, (std::vector<float>{1.0f, 3.0f, rmiss}));
  EXPECT_EQ(lines[1].y, (std::vector<float>{2.0f, rmiss, 1.5f}));
  EXPECT_EQ(lines[0].x, (std::vector<float>{1950, 1951, 1952}));
}

TEST_F(SpaghettiTest, FirstColumnBlueLastRedOthersBlack) {
  struct Case {
    int ncol;
    std::vector<int> colours;
    const char* why;
  } cases[] = {
      {0, {15}, "no columns: only the reference line"},
      {1, {15, 9}, "one column is blue"},
      {2, {15, 9, 1}, "two: blue and red"},
      {4, {15, 9, 15, 15, 1}, "the middle ones black"},
  };
  Matrix<float> m(maxyrs, 4);
  for (int j = 1; j <= 4; ++j)
    for (int i = 1; i <= 5; ++i) m(i, j) = float(i + j);
  // Any first value other than -999.9 would do here: the reference line is then drawn before the
  // columns, which is why every expected list starts with 15.
  float ref[5] = {1, 1, 1, 1, 1};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // Each case needs an empty recorder and its own menu answer, or the colours of earlier cases
    // would be counted again.
    rec.calls.clear();
    answers("\n");
    spaghetti(m, ref, 5, c.ncol, 1, "Years", "Absolute Differences",
              "Signal Free Chronology Iteration Differences", "First Iteration",
              "   Final Iteration", maxyrs, 0);
    // With one column, first and last are the same curve and the blue of the first wins. With
    // none, the reference line is still drawn.
    EXPECT_EQ(line_colours(), c.colours);
    for (const auto& l : only(drawing(), "line")) EXPECT_EQ(l.wid, 1);
    // Both legends are drawn, blank or not: blue at 0.19, red at 0.55.
    auto mt = only(drawing(), "mtex");
    // The legends are the second and third margin texts, so a text added before them would shift
    // the indices below.
    ASSERT_EQ(mt.size(), 3u);
    EXPECT_EQ(mt[1].s[1], "First Iteration");
    EXPECT_EQ(mt[1].a, (std::vector<double>{-33.75, 0.19, 0.0}));
    EXPECT_EQ(mt[1].col, 9);
    EXPECT_EQ(mt[2].s[1], "   Final Iteration");
    EXPECT_EQ(mt[2].a, (std::vector<double>{-33.75, 0.55, 0.0}));
    EXPECT_EQ(mt[2].col, 1);
  }
}

TEST_F(SpaghettiTest, SavedUnderItsTitle) {
  Matrix<float> m(maxyrs, 1);
  m(1, 1) = 1.0f, m(2, 1) = 2.0f;
  float ref[2] = {-999.9f, 0};
  answers("s\n\n");
  spaghetti(m, ref, 2, 1, 1, "Years", "Indices", "Biweights For Signal Free Chronology", "",
            "", maxyrs, 0);
  // The file name is the title with its blanks removed and .ps added.
  EXPECT_EQ(rec.of("sfnam").at(0).s[0], "BiweightsForSignalFreeChronology.ps");
  auto lab = only(drawing(), "lab").at(0);
  // The third label stays blank; the title is not passed through this call.
  EXPECT_EQ(lab.s, (std::vector<std::string>{"Years", "Indices", " "}));
}

}  // namespace
