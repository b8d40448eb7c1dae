// The processing-option dialogue, run in-process with typed answers: the
// option values each answer gives, the refusals, the report echoes, the
// radial-growth scaling, and the redo entry with the regional-curve menu.
#include "driver/optdlg.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <sstream>

#include "platform/console.h"
#include "tests/driver/screen.h"
#include "tests/testkit/testkit.h"

using namespace screen;

namespace {

// The series set and the run state of a dialogue, the console on strings.
struct Dialogue {
  testkit::Scratch dir;
  std::unique_ptr<SeriesData> sd = std::make_unique<SeriesData>();
  RunStart rs;
  RunOptions op;
  SegStats ss;
  std::istringstream in;
  std::ostringstream out;
  std::string cwd;

  // Series i: first year firsts[i], n values 1.0, 2.0, ... (or all zero).
  explicit Dialogue(std::initializer_list<std::pair<int, int>> series = {{1901, 25}, {1905, 26},
                                                                          {1910, 25}, {1920, 31}},
                    int nyr = 100) {
    char buf[4096];
    cwd = getcwd(buf, sizeof buf) ? buf : ".";
    if (chdir(dir.dir.c_str()) != 0) ADD_FAILURE() << "chdir";
    auto& d = *sd;
    int i = 0;
    for (auto [first, n] : series) {
      ++i;
      reset_column(d.rwmat, i);
      for (int j = 1; j <= n; ++j) d.rwmat(j, i) = static_cast<float>(j);
      d.iyrtab(i, 1) = first;
      d.iyrtab(i, 2) = first + n - 1;
      d.iyrtab(i, 3) = n;
      d.serid[i - 1] = pad("S" + std::to_string(i), 8);
    }
    d.nser = i;
    rs.datfil = pad("fix.rwl", 50);
    rs.nyr = nyr;
    ss = {25, 25, 25, 28, 31};
    file_open_write(rs.rpt, "report.txt");
  }
  ~Dialogue() {
    con_redirect(nullptr, nullptr);
    file_close(rs.rpt);
    if (chdir(cwd.c_str()) != 0) ADD_FAILURE() << "chdir back";
  }
  // Run the first-pass dialogue on the answers; the status of a stop, or -1.
  int run(const std::string& answers, char procopt = '1') {
    in.str(answers);
    con_redirect(&in, &out);
    try {
      optdlg(*sd, rs, op, ss, procopt);
    } catch (const RunStop& s) {
      file_close(rs.rpt);
      return s.status;
    }
    file_close(rs.rpt);
    return -1;
  }
  int redo(const std::string& answers) {
    op.iredo = 1;
    in.str(answers);
    con_redirect(&in, &out);
    try {
      optredo(*sd, rs, op, ss);
    } catch (const RunStop& s) {
      file_close(rs.rpt);
      return s.status;
    }
    file_close(rs.rpt);
    return -1;
  }
  std::vector<std::string> console() const { return testkit::split_lines(out.str()); }
  std::vector<std::string> report() const { return dir.lines("report.txt"); }
  size_t count(const std::string& line) const { return screen::count(console(), line); }
  bool shows(const std::string& text) const { return out.str().find(text) != std::string::npos; }
};

// RETURN at the questions after the curve fit: mean, window, stabilisation,
// threshold, tweaks.
const std::string later = "\n\n\n\n\n";

}  // namespace

TEST(OptionDialogue, ReturnEverywhereGivesTheDefaults) {
  Dialogue d;
  // radial, curve fit, stiffness, end option, then the later questions.
  EXPECT_EQ(d.run("\n\n\n\n" + later), -1);
  const RunOptions& o = d.op;
  EXPECT_EQ(o.iopt, 8);
  EXPECT_EQ(o.istart, 50);
  EXPECT_EQ(o.inonincr, 0);
  EXPECT_EQ(o.imean, 2);
  EXPECT_EQ(o.nw, 51);
  EXPECT_EQ(o.istab, 1);
  EXPECT_EQ(o.convtst, 0.0001f);
  EXPECT_EQ(o.ctweak, 'y');
  EXPECT_EQ(o.cmean1, 'y');
  EXPECT_EQ(o.cmedian, 'y');
  EXPECT_EQ(o.crefit, 'n');
  EXPECT_EQ(o.crescl, 'y');
  EXPECT_EQ(o.cdspl, 'y');
  EXPECT_EQ(o.ircs, 0);
  EXPECT_EQ(o.alpha, 0.0f);
  // The working copy holds the series.
  EXPECT_EQ(d.sd->rwsave(25, 1), 25.0f);
  EXPECT_EQ(d.sd->rwsave(31, 4), 31.0f);
}

// Each case: the answers from the curve-fit question on (radial growth is
// answered with RETURN first), the option values, and a console line that
// must show (a refusal) or nullptr.
TEST(OptionDialogue, CurveFitAnswers) {
  struct Case {
    const char* answers;
    int iopt, istart, inonincr;
    float alpha;
    const char* message;
    const char* why;
  } cases[] = {
      {" 6\n", 6, 0, 0, 0, nullptr, "leading blank: read as typed"},
      {" 5\n6\n", 6, 0, 0, 0, " Curve fit option not admissible", "5 fits nothing"},
      {"7\n-1\n-3\n-6\n-9\n4\n", 4, 0, 0, 0, " Curve fit option not admissible", "codes no routine fits"},
      {"12x\n3\n", 3, 0, 0, 0, nullptr, "not a number: asked again"},
      {"-5\n10\n-1\n\n", -5, 0, 0, 7, " Friedman tweeter not in admissible range", "alpha 0..9, default 7"},
      {"-5\n0\n", -5, 0, 0, 0, nullptr, "alpha 0"},
      {"-5\n9\n", -5, 0, 0, 9, nullptr, "alpha 9, the stiffest"},
      {"8\n30\n2\n-1\n1\n", 8, 30, 1, 0, nullptr, "end option 0 or 1 only"},
      {"8\n\n\n", 8, 50, 0, 0, nullptr, "stiffness default 50"},
      {"9\n", 25, 0, 0, 0, nullptr, "median segment length of the latest summary"},
      {"-10\n", -10, 0, 0, 0, nullptr, "percent spline"},
      {"-250\n", -250, 0, 0, 0, nullptr, "percent spline"},
      {"10\n", 10, 0, 0, 0, nullptr, "fixed spline"},
      {"0\n", 0, 0, 0, 0, nullptr, "raw data average"},
      {"1\n", 1, 0, 0, 0, nullptr, ""},
      {"2\n", 2, 0, 0, 0, nullptr, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answers);
    SCOPED_TRACE(c.why);
    Dialogue d;
    EXPECT_EQ(d.run(std::string("\n") + c.answers + later), -1);
    EXPECT_EQ(d.op.iopt, c.iopt);
    EXPECT_EQ(d.op.istart, c.istart);
    EXPECT_EQ(d.op.inonincr, c.inonincr);
    EXPECT_EQ(d.op.alpha, c.alpha);
    if (c.message) {
      EXPECT_TRUE(d.shows(std::string("\n") + c.message + "\n")) << c.message;
    }
  }
  // The curve-fit question is shown once per answer.
  Dialogue d;
  d.run("\n7\n-1\n12x\n4\n" + later);
  EXPECT_EQ(d.count(" Curve fit option not admissible"), 2u);
  EXPECT_EQ(d.count(pad(" Opt <8> is default, hit <RET> for it", 49) + "==> "), 4u);
}

TEST(OptionDialogue, OptionNineNeedsAMedianOfTenOrMore) {
  Dialogue d;
  d.ss.lmed = 9;
  EXPECT_EQ(d.run("\n9\n10\n" + later), -1);
  EXPECT_EQ(d.op.iopt, 10);
  EXPECT_TRUE(d.shows("\n Median segment length below 10 years: option 9 not admissible\n"));
  Dialogue ten;
  ten.ss.lmed = 10;
  EXPECT_EQ(ten.run("\n9\n" + later), -1);
  EXPECT_EQ(ten.op.iopt, 10) << "a median of exactly 10 years is admissible";
}

// With a censored set the summary is taken again, and option 9 uses its
// median: lengths 25, 26, 25, 31 give MED 25 whatever the old summary said.
TEST(OptionDialogue, OptionNineWithACensoredSetUsesItsMedian) {
  Dialogue d;
  d.ss.lmed = 400;
  EXPECT_EQ(d.run("\n9\n" + later, '2'), -1);
  EXPECT_EQ(d.op.iopt, 25);
  EXPECT_EQ(d.ss.l75, 28);
  auto c = d.console();
  EXPECT_EQ(c[1], " CENSORED DATA SET              MIN   25%   MED   75%   MAX");
  EXPECT_EQ(c[2], " Segment length statistics:      25    25    25    28    31");
  EXPECT_EQ(c[3], " Series .ge. segment length:      2     4     4     1     1");
  auto r = d.report();
  EXPECT_EQ(r[0], " CENSORED DATA SET              MIN   25%   MED   75%   MAX");
  EXPECT_EQ(r[1], " SEGMENT LENGTH STATISTICS:      25    25    25    28    31");
  EXPECT_EQ(r[2], " SERIES .GE. SEGMENT LENGTH:      2     4     4     1     1");
}

TEST(OptionDialogue, CurveFitReportEcho) {
  struct Case {
    const char* answers;
    const char* line;
  } cases[] = {
      {"-10\n", " SPLINE PCT N FILTER (VARIABLE) .LE. -10:  OPT  -10"},
      {"-5\n3\n", " FRIEDMAN VARIABLE SPAN SMOOTHER AND ALPHA:  OPT   -5    3"},
      {"-2\n\n\n", " REGIONAL CURVE STANDARDIZATION (RCS):  OPT   -2"},
      {"0\n", " NO DETRENDING (MEAN OF RAW DATA):  OPT    0"},
      {"1\n", " NEG EXPON/LINEAR ANY SLOPE:  OPT    1"},
      {"2\n", " NEG EXPON/LINEAR NEG SLOPE:  OPT    2"},
      {"3\n", " LINEAR REGRESSION ANY SLOPE:  OPT    3"},
      {"4\n", " LINEAR REGRESSION NEG SLOPE:  OPT    4"},
      {"6\n", " HORIZONTAL LINE THROUGH MEAN:  OPT    6"},
      {"8\n\n\n", " AGE-DEPENDENT SPLINE SMOOTHING AND START:  OPT    8   50"},
      {"9\n", " SPLINE FILTER IN YEARS (FIXED) .GE. 10:  OPT   25"},  // median 25
      {"10\n", " SPLINE FILTER IN YEARS (FIXED) .GE. 10:  OPT   10"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answers);
    Dialogue d;
    d.run(std::string("\n") + c.answers + later);
    auto r = d.report();
    auto it = std::find(r.begin(), r.end(), " CURVE FIT OPTION:");
    ASSERT_NE(it, r.end());
    ASSERT_NE(it + 1, r.end());
    EXPECT_EQ(*(it + 1), c.line);
    EXPECT_EQ(*(it - 1), "");
  }
}

// Regional curve standardization on the first pass: the regional stiffness
// (RETURN = 10) and the pith-offset question (RETURN = no file), then the
// mean question; the regional-curve menu is not shown.
TEST(OptionDialogue, RegionalCurveOnTheFirstPass) {
  Dialogue d;
  EXPECT_EQ(d.run("\n-2\n\n\n" + later), -1);
  EXPECT_EQ(d.op.iopt, -2);
  EXPECT_EQ(d.op.ircs, 1);
  EXPECT_EQ(d.op.istart, 10);
  EXPECT_EQ(d.sd->usepith, 0);
  EXPECT_EQ(d.op.imean, 2);
  EXPECT_TRUE(d.shows("\n For using the age-dependent spline with RCS\n"
                      " enter an initial spline stiffness to smooth\n"
                      " the mean biologically aged-aligned tree rings.\n"
                      " A suggested initial value to try is 10 yrs.\n" +
                      pad(" Enter your value, hit <RET> for 10", 49) + "==> "));
  EXPECT_FALSE(d.shows("Select RCS curve fit options:"));
  Dialogue e;
  EXPECT_EQ(e.run("\n-2\n25\n\n" + later), -1);
  EXPECT_EQ(e.op.istart, 25);
}

TEST(OptionDialogue, RadialGrowth) {
  // 1: every series divided by its mean (1..n has mean (n+1)/2), in both copies.
  Dialogue d;
  EXPECT_EQ(d.run("1\n6\n" + later), -1);
  EXPECT_NEAR(d.sd->rwsave(1, 1), 1.0f / 13.0f, 1e-7);
  EXPECT_NEAR(d.sd->rwmat(25, 1), 25.0f / 13.0f, 1e-6);
  EXPECT_NEAR(d.sd->rwsave(31, 4), 31.0f / 16.0f, 1e-6);
  EXPECT_TRUE(d.shows("\n Radial grwoth differences have been removed from the data.\n"));
  auto r = d.report();
  EXPECT_EQ(r[0], "");
  EXPECT_EQ(r[1], " RADIAL GRWOTH DIFFERENCES HAVE BEEN REMOVED FROM THE DATA.");

  // 2: not asked again, the differences left in.
  Dialogue f;
  EXPECT_EQ(f.run("2\n6\n" + later), -1);
  EXPECT_TRUE(f.shows("\n Zero or One, FOOL!\n\n Radial grwoth differences have been left in the data.\n"));
  EXPECT_EQ(f.report()[1], " RADIAL GRWOTH DIFFERENCES HAVE BEEN LEFT IN THE DATA.");
  EXPECT_EQ(f.sd->rwsave(2, 1), 2.0f);
  EXPECT_EQ(f.op.iopt, 6);
}

// A series of zero rings has no mean to divide by: it is named, and nothing
// is scaled.
TEST(OptionDialogue, RadialGrowthWithAZeroSeriesLeavesTheDifferencesIn) {
  Dialogue d;
  for (int j = 1; j <= 26; ++j) d.sd->rwmat(j, 2) = 0.0f;
  EXPECT_EQ(d.run("1\n6\n" + later), -1);
  EXPECT_TRUE(d.shows("\n Series S2       has a mean of 0 or below: it cannot be scaled\n"));
  EXPECT_EQ(d.report()[1], " RADIAL GRWOTH DIFFERENCES HAVE BEEN LEFT IN THE DATA.");
  EXPECT_EQ(d.sd->rwsave(3, 1), 3.0f);
  EXPECT_EQ(d.sd->rwmat(3, 1), 3.0f);
}

// The user's own threshold must lie above 0 and below 1: 12 would overflow
// the report's field and pass anything, 0 or less can never be reached. Each
// refusal says the range and asks the threshold again, not the menu; a
// value just inside the range is kept.
TEST(OptionDialogue, OwnThresholdOutOfRangeIsAskedAgain) {
  Dialogue d;
  EXPECT_EQ(d.run("\n6\n\n\n\n3\n12\n-0.001\n0\n1\n0.999\n\n"), -1);
  EXPECT_EQ(d.op.convtst, 0.999f);
  EXPECT_EQ(d.count(" Convergence test must be above 0 and below 1"), 4u);
  size_t asked = 0;
  for (const auto& l : d.console()) asked += l.find("Okay, enter YOUR convergence test") != std::string::npos;
  EXPECT_EQ(asked, 5u);
  EXPECT_EQ(d.count(" Enter the signal free convergence test"), 1u);
}

TEST(OptionDialogue, LaterQuestions) {
  struct Case {
    const char* answers;  // mean, window, stabilisation, threshold, tweaks
    int imean, nw, istab;
    float convtst;
    char ctweak;
    const char* message;
  } cases[] = {
      {"1\n\n\n\n\n", 1, 51, 1, 0.0001f, 'y', nullptr},
      {"3\n\n\n\n\n\n", 2, 51, 1, 0.0001f, 'y', " Mean index choice not admissible"},
      {"\n24\n25\n\n\n\n", 2, 25, 1, 0.0001f, 'y', " Running RBAR window width must be .ge. 25"},
      {"\n50\n\n\n\n", 2, 51, 1, 0.0001f, 'y',
       " Running RBAR window width increased to make it odd:    51"},
      {"\nabc\n99\n\n\n\n", 2, 99, 1, 0.0001f, 'y', nullptr},
      // 101 years of window on 100 years of data: refused.
      {"\n101\n99\n\n\n\n", 2, 99, 1, 0.0001f, 'y',
       " Running RBAR window width must not exceed the years of the data set:   100"},
      {"\n\n9\n-9\n5\n-5\n2\n10\n\n\n", 2, 51, 10, 0.0001f, 'y', nullptr},
      {"\n\n-10\n\n\n", 2, 51, -10, 0.0001f, 'y', nullptr},
      {"\n\n0\n\n\n", 2, 51, 0, 0.0001f, 'y', nullptr},
      {"\n\n\n1\n\n", 2, 51, 1, 0.0005f, 'y', nullptr},
      {"\n\n\n2\n\n", 2, 51, 1, 0.0001f, 'y', nullptr},
      {"\n\n\n3\n0.002\n\n", 2, 51, 1, 0.002f, 'y', nullptr},
      // Not a number: the threshold menu again; an empty line is passed over.
      {"\n\n\n3\nabc\n3\n\n0.003\n\n", 2, 51, 1, 0.003f, 'y', nullptr},
      {"\n\n\nx\n1\n\n", 2, 51, 1, 0.0005f, 'y', nullptr},
      {"\n\n\n\nq\nN\n", 2, 51, 1, 0.0001f, 'n', " Answer not entered as y or n"},
      {"\n\n\n\nY\n", 2, 51, 1, 0.0001f, 'y', nullptr},
      {"\n\n\n\nn\n", 2, 51, 1, 0.0001f, 'n', nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answers);
    Dialogue d;
    EXPECT_EQ(d.run(std::string("\n6\n") + c.answers), -1);
    EXPECT_EQ(d.op.imean, c.imean);
    EXPECT_EQ(d.op.nw, c.nw);
    EXPECT_EQ(d.op.istab, c.istab);
    EXPECT_EQ(d.op.convtst, c.convtst);
    EXPECT_EQ(d.op.ctweak, c.ctweak);
    EXPECT_EQ(d.op.cmean1, c.ctweak);
    EXPECT_EQ(d.op.cmedian, c.ctweak);
    if (c.message) {
      EXPECT_TRUE(d.shows(std::string(c.message) + "\n")) << c.message;
    }
  }
}

TEST(OptionDialogue, LaterReportEchoes) {
  Dialogue d;
  d.run("\n6\n1\n53\n\n\nn\n");
  auto r = d.report();
  const std::vector<std::string> tail = {
      "", " NON-ROBUST ARITHMETIC MEAN CHRONOLOGY CALCULATED:      1",
      "", " RUNNING RBAR WINDOW WIDTH FOR VARIANCE STABILIZATION:    53",
      "", " ORIGINAL CONVERGENCE CRITERIA USED - MAY BE SLOWER TO CONVERGE",
      "", " FOR SPLINE AND FRIEDMAN FLEXIBLE CURVE FITS A COUNT-WEIGHTED CONVERGENCE CRITERION IS USED.",
      "  REDUCES THE CHANCES OF EXCESSIVE SIGNAL FREE ITERATIONS."};
  ASSERT_GE(r.size(), tail.size());
  EXPECT_EQ(std::vector<std::string>(r.end() - tail.size(), r.end()), tail);
}

// RETURN on a set shorter than the default 51 years takes the widest odd
// window the set holds, and says so; a typed width keeps its checks.
TEST(OptionDialogue, DefaultWindowLoweredToFitAShortSet) {
  struct Case {
    int nyr;
    const char* typed;  // the window answer(s)
    int nw;
    bool lowered;  // the console says the default was lowered
    const char* why;
  } cases[] = {
      {44, "\n", 43, true, "an even span: one year less"},
      {43, "\n", 43, true, "an odd span: the whole span"},
      {50, "\n", 49, true, "one year short of the default"},
      {26, "\n", 25, true, "the smallest window"},
      {25, "\n", 25, true, "the shortest set that has a window"},
      {51, "\n", 51, false, "the default fits"},
      {100, "\n", 51, false, "a long set"},
      {44, "43\n", 43, false, "a typed width is not a lowered default"},
      {44, "51\n\n", 43, true, "a typed width too long is refused, then RETURN"},
      {44, "24\n\n", 43, true, "a typed width too short is refused, then RETURN"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Dialogue d({{1901, c.nyr}, {1901, c.nyr}, {1901, c.nyr}}, c.nyr);
    EXPECT_EQ(d.run(std::string("\n6\n\n") + c.typed + "\n\n\n"), -1);
    EXPECT_EQ(d.op.nw, c.nw);
    const std::string note = " Default window width lowered to fit the data set: " + std::to_string(c.nw);
    EXPECT_EQ(d.shows(note + "\n"), c.lowered) << d.out.str();
    char echo[80];
    std::snprintf(echo, sizeof echo, " RUNNING RBAR WINDOW WIDTH FOR VARIANCE STABILIZATION: %5d", c.nw);
    EXPECT_TRUE(has(d.report(), echo));
  }
}

// A set shorter than 25 years has no admissible window.
TEST(OptionDialogue, DataSetShorterThanTheSmallestWindowStops) {
  Dialogue d({{1901, 24}}, 24);
  EXPECT_EQ(d.run("\n6\n\n"), 1);
  EXPECT_FALSE(d.shows("Enter running RBAR window width"));
  Dialogue d25({{1901, 25}}, 25);
  EXPECT_EQ(d25.run("\n6\n\n25\n\n\n\n"), -1);
  EXPECT_EQ(d25.op.nw, 25) << "25 years hold the smallest window";
}

TEST(OptionDialogue, SlashStopsAtEveryQuestion) {
  const char* cases[] = {
      "/\n",                      // radial growth
      "\n/\n",                    // curve fit
      "\n-5\n/\n",                // alpha
      "\n8\n/\n",                 // stiffness
      "\n8\n\n/\n",               // end option
      "\n-2\n/\n",                // regional stiffness
      "\n6\n/\n",                 // mean
      "\n6\n\n/\n",               // window
      "\n6\n\n\n/\n",             // stabilisation
      "\n6\n\n\n\n/\n",           // threshold
      "\n6\n\n\n\n\n/\n",         // tweaks
  };
  for (const char* c : cases) {
    SCOPED_TRACE(c);
    Dialogue d;
    EXPECT_EQ(d.run(c), 0);
  }
}

// The way back in after the engine asked for a different regional curve.
TEST(OptionDialogue, RedoShowsTheRegionalCurveMenu) {
  Dialogue d;
  EXPECT_EQ(d.redo("5\n"), -1);
  EXPECT_EQ(d.op.iopt, 5);
  EXPECT_EQ(d.op.ircs, 1);
  const std::vector<std::string> menu = {
      "",
      " Select RCS curve fit options:",
      "",
      "",
      "    -5:  friedman super smoother        lower alpha (0-9) gives more local fit",
      "    -4:  robust lowess smoother         integer percent of series length <Not Yet>",
      "    -3:  median smoothing               must have odd window length <full length only>",
      "    -2:  Age-dependent spline smoothing",
      "     1:  neg expon curve, no = opt 4    f(i) = a*exp(-b*t(i)) + d    (d>0)",
      "     2:  neg expon curve, no = opt 5    f(i) = a*exp(-b*t(i)) + d    (d>0)",
      "     3:  neg expon curve  (general)     f(i) = a*exp(-b*t(i+p)) + d (any d)",
      "     4:  linear regression (any slope)  f(i) = +/-c*t(i) + d",
      "     5:  linear regression (neg slope)  f(i) = -c*t(i) + d   ",
      "     6:  horizontal line through mean   f(i) = mean(y(i)) = d",
      "     7:  hugershoff growth function     f(i) = a*t(i+p)**b * exp(-c*t(i+p)) + d",
      "     8:  general exponential (b = 1)    f(i) = a*t(i+p)**b * exp(-c*t(i+p)) + d",
      "    >9: cubic smoothing spline         fixed 50 pct variance cutoff",
      "   <-9: cubic smoothing spline         pct n 50 pct variance cutoff",
      "",
      " enter  option  (x to start over)  ==> "};
  EXPECT_EQ(d.console(), menu);
  // Nothing else is asked; the report names the accepted option.
  EXPECT_EQ(d.report(), (std::vector<std::string>{"", " RCS CURVE FIT OPTION AFTER A REDO:",
                                                  " LINEAR REGRESSION (NEG SLOPE):  OPT    5"}));
}

TEST(OptionDialogue, RedoAnswers) {
  struct Case {
    const char* answers;
    int iopt, iparm, istart;
    float alpha;
    size_t menus;    // times the regional-curve menu was shown
    size_t refused;  // times " Curve fit option not admissible" was said
    const char* echo;  // the report line naming the accepted option
    size_t widths = 0;  // times a window width was said not admissible
  } cases[] = {
      {"-3\n2\n-3\n4\n-3\n-50\n", -3, -50, 0, 0, 3, 0,  // widths 2 and 4 refused
       " MEDIAN SMOOTHING AND WINDOW (YEARS, -PERCENT):  OPT   -3  -50", 2},
      {"-3\n3\n", -3, 3, 0, 0, 1, 0, " MEDIAN SMOOTHING AND WINDOW (YEARS, -PERCENT):  OPT   -3    3"},
      {"-3\n-101\n-3\n-100\n", -3, -100, 0, 0, 2, 0,
       " MEDIAN SMOOTHING AND WINDOW (YEARS, -PERCENT):  OPT   -3 -100", 1},
      {"-4\n2\n-4\n0\n-4\n-101\n-4\n4\n", -4, 4, 0, 0, 4, 0,
       " ROBUST LOWESS SMOOTHER AND WIDTH (POINTS, -PERCENT):  OPT   -4    4", 3},
      {"-4\n-1\n", -4, -1, 0, 0, 1, 0,
       " ROBUST LOWESS SMOOTHER AND WIDTH (POINTS, -PERCENT):  OPT   -4   -1"},
      // Not a number: the menu again; an empty line passed over.
      {"-4\nabc\n-4\n\n7\n", -4, 7, 0, 0, 2, 0,
       " ROBUST LOWESS SMOOTHER AND WIDTH (POINTS, -PERCENT):  OPT   -4    7"},
      {"-5\n12\n4\n", -5, 4, 0, 4, 1, 0, " FRIEDMAN SUPER SMOOTHER AND ALPHA:  OPT   -5    4"},
      {"-2\n\n", -2, 0, 10, 0, 1, 0, " AGE-DEPENDENT SPLINE SMOOTHING AND START:  OPT   -2   10"},
      {"-2\n30\n", -2, 0, 30, 0, 1, 0, " AGE-DEPENDENT SPLINE SMOOTHING AND START:  OPT   -2   30"},
      // Codes the menu does not offer are refused with the curve-fit menu's line.
      {"9\n0\n-1\n-6\n-9\n1\n", 1, 0, 0, 0, 6, 5, " NEG EXPON CURVE, NO = OPT 4:  OPT    1"},
      {"8\n", 8, 0, 0, 0, 1, 0, " GENERAL EXPONENTIAL (B = 1):  OPT    8"},
      {"10\n", 10, 0, 0, 0, 1, 0, " CUBIC SMOOTHING SPLINE (FIXED YEARS) .GE. 10:  OPT   10"},
      {"-10\n", -10, 0, 0, 0, 1, 0, " CUBIC SMOOTHING SPLINE (PCT N) .LE. -10:  OPT  -10"},
      {"\n\n3\n", 3, 0, 0, 0, 1, 0, " NEG EXPON CURVE (GENERAL):  OPT    3"},  // empty lines passed over
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answers);
    Dialogue d;
    EXPECT_EQ(d.redo(c.answers), -1);
    EXPECT_EQ(d.op.iopt, c.iopt);
    EXPECT_EQ(d.op.iparm, c.iparm);
    EXPECT_EQ(d.op.istart, c.istart);
    EXPECT_EQ(d.op.alpha, c.alpha);
    EXPECT_EQ(d.count(" Select RCS curve fit options:"), c.menus);
    EXPECT_EQ(d.count(" Curve fit option not admissible"), c.refused);
    EXPECT_EQ(d.count(" Lowess window width not admissible: a positive integer >2 or -1 to -100 percent") +
                  d.count(" Median window width not admissible: a positive odd integer >2 or -1 to -100 percent"),
              c.widths);
    EXPECT_FALSE(d.shows("How to calculate the mean chronology"));
    EXPECT_EQ(d.report(), (std::vector<std::string>{"", " RCS CURVE FIT OPTION AFTER A REDO:", c.echo}));
  }
}

// "x" goes back to the general curve-fit menu and every later question; an
// individual-series option chosen there is fitted per series (the regional
// and redo flags are cleared); choosing -2 there shows the
// regional-curve menu again, whose accepted option ends the dialogue.
TEST(OptionDialogue, RedoXGoesBackToTheCurveFitMenu) {
  Dialogue d;
  EXPECT_EQ(d.redo("x\n6\n1\n\n\n\n\n"), -1);
  EXPECT_EQ(d.op.iopt, 6);
  EXPECT_EQ(d.op.imean, 1);
  EXPECT_EQ(d.op.ircs, 0);
  EXPECT_EQ(d.op.iredo, 0);
  EXPECT_TRUE(d.shows(" General Curve fit options:"));
  auto r = d.report();
  EXPECT_NE(std::find(r.begin(), r.end(), " HORIZONTAL LINE THROUGH MEAN:  OPT    6"), r.end());

  Dialogue e;
  EXPECT_EQ(e.redo("x\n-2\n-3\n5\n"), -1);
  EXPECT_EQ(e.op.iopt, -3);
  EXPECT_EQ(e.op.iparm, 5);
  EXPECT_EQ(e.op.ircs, 1);
  EXPECT_EQ(e.count(" Select RCS curve fit options:"), 2u);
  EXPECT_FALSE(e.shows("Use a pith offset file?"));
  EXPECT_FALSE(e.shows("How to calculate the mean chronology"));
  auto re = e.report();
  EXPECT_NE(std::find(re.begin(), re.end(), " REGIONAL CURVE STANDARDIZATION (RCS):  OPT   -2"),
            re.end());
  EXPECT_EQ(re.back(), " MEDIAN SMOOTHING AND WINDOW (YEARS, -PERCENT):  OPT   -3    5");
}
