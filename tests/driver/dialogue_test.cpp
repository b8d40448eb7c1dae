// Whole runs from the data-file name to the last question of the option
// dialogue (what the engine does after it is not looked at here): RETURN everywhere (every console line and the whole report file),
// option 9 with and without a censored set, regional curve standardization on
// the first pass; and the scripted run on every real file, which goes on to
// the end of the run.
//
// Segment statistics of ca533.rwl (rwl.awk and stats.awk, see
// realfiles_test.cpp): all 34 series MED 627; the 16 series of 700 values or
// more: MIN 737, 25% 786, MED 922, 75% 992, MAX 1343, counts 1 12 8 4 1.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/driver/screen.h"
#include "tests/testkit/testkit.h"

using namespace screen;

namespace {

const std::string data = TV_DATA;

// RETURN at the processing menu, radial growth, curve fit, stiffness, end
// option, mean, window, stabilisation, threshold and tweaks.
const std::string returns(10, '\n');

testkit::RunResult run(const testkit::Scratch& s, const std::string& file, const std::string& layout,
                       const std::string& answers) {
  s.copy_in(data + "/" + file, file);
  return testkit::run_tarvenhold(s.dir, file + "\n" + layout + "\nr\n" + answers);
}

// The engine follows the last question; the answers end there, so a run
// stops either at that point or where the engine first waits for an answer.
// Either way no stop of the dialogue itself may come first.
bool reached_the_engine(const testkit::RunResult& r) {
  return r.err.empty() || r.err == " End of console input\n";
}

// The first n lines of v (all of them when v is shorter).
std::vector<std::string> first(const std::vector<std::string>& v, size_t n) {
  return std::vector<std::string>(v.begin(), v.begin() + std::min(n, v.size()));
}

// The report's lines from the tweaks question's "y" echo.
const std::vector<std::string> tweaks_y = {
    "", " VARN CONVERGENCE CRITERIA USED - SHOULD BE FASTER TO CONVERGE", "",
    " FOR SPLINE AND FRIEDMAN FLEXIBLE CURVE FITS A COUNT-WEIGHTED CONVERGENCE CRITERION IS USED.",
    " THIS SPEEDS CONVERGENCE AND REDUCES THE CHANCES OF EXCESSIVE SIGNAL FREE ITERATIONS."};

}  // namespace

TEST(Dialogue, ReturnAtEveryQuestion) {
  testkit::Scratch s;
  auto r = run(s, "ca533.rwl", "1", returns);
  EXPECT_TRUE(reached_the_engine(r)) << r.err;
  // Each question's leading empty line ends the line of the prompt before it.
  std::vector<std::string> want = {ask(at(" Keep series over a COMMON PERIOD only", 46, "7"))};
  for (const char* l :
       {" Remove radial growth differences between trees?",
        " This might be needed if there is a relationship",
        " between average tree growth and tree longevity",
        " that is not due to the expected climate signal.",
        " Old trees can live longer simply because they",
        " grow more slowly and are smaller for a given",
        " age class or cohort. The risk of size-related",
        " mortality is thus reduced compared to that of",
        " larger faster growing trees. See Kestol and",
        " Dravik (2011) for more. Signal free detrending",
        " can be sensitive to this bias if mean growth",
        " systematically declines back in time as the",
        " older trees become an increasing fraction of",
        " the chronology sample size. It is a common",
        " signal that SF loves to preserve, but it may",
        " also be worth keeping if this signal is due to",
        " longer term changes in climate. Truth or dare!", "",
        " So what now? If in doubt try both and compare!",
        "    Leave in radial growth differences  <0>"})
    want.push_back(l);
  for (const std::string& l : std::vector<std::string>{
           ask("    Take out radial growth differences   1 "),
           " Radial grwoth differences have been left in the data.",
           "",
           " General Curve fit options:",
           "",
           " Spline percent N filter (variable)  .le.  -10",
           at(" Friedman variable span smoother", 45, "-5"),
           at(" Regional Curve Standardization (RCS)", 45, "-2"),
           at(" Raw data average, followed by Opt 6", 46, "0"),
           at(" Neg Expon/linear any slope", 46, "1"),
           at(" Neg Expon/linear neg slope", 46, "2"),
           at(" Linear regression any slope", 46, "3"),
           at(" Linear regression neg slope", 46, "4"),
           at(" Horizontal line through mean", 46, "6"),
           at(" Age-dependent spline smoothing", 45, "<8>"),
           at(" Median segment length spline", 46, "9"),
           at(" Spline filter in years (fixed .ge. 10)", 45, "10"),
           ask(" Opt <8> is default, hit <RET> for it"),
           " For the age-dependent spline you must",
           " enter a starting spline stiffness. For",
           " detrending individual series, an initial",
           " value that appears work well is 50 yrs.",
           ask(" Enter your value, hit <RET> for 50"),
           " The end of the age-dependent spline will",
           " increase to follow the ring widths. This",
           " may reduce the potential for end-effect",
           " bias in the final chronology, but it may",
           " also result in the loss of signal due to",
           " e.g. climate warming. You can force the",
           " spline to not increase at the end if you",
           " think you know best. Choose your poison.",
           at(" Allow the spline to incease at the end", 45, "<0>"),
           ask(at(" Force the spline to be non-increasing", 46, "1")),
           " How to calculate the mean chronology (/ to stop):",
           at(" Non-robust arithmetic mean", 39, " 1 "),
           at(" Robust Tukey biweight mean", 39, "<2>"),
           ask(" Robust is default, hit <RET> if you want it"),
           " Enter running RBAR window width for variance",
           " stabilization. Must be .ge. 25 years and odd.",
           ask(" The default window width is 51 years."),
           " Additional spline variance stabilization?",
           at(" No additional spline stabilization", 39, " 0 "),
           at(" Age-dependent spline stabilization", 39, "<1>"),
           at(" Smoothing spline (percent N cutoff)", 39, "<-9"),
           ask(at(" Smoothing spline (fixed Yrs cutoff)", 39, ">+9")),
           " Enter the signal free convergence test",
           " based on minimizing the mean absolute",
           " differences between the current and",
           " preceeding chronologies:   ",
           "   Original Dravik setting   1  0.0005",
           "   Current default setting  <2> 0.0001",
           ask("   **** Roll Your Own ****   3  X.XXXX"),
           " Use VARN signal free convergence tweaks?",
           " Set each chronology mean to exactly 1.0",
           " and use the more robust median absolute",
           " differences instead of mean absolute",
           " differences for signal free convergence.",
           ask(" Enter <y>/n (default is y for YES, / to exit)")})
    want.push_back(l);
  EXPECT_EQ(first(from(r.out_lines(), want[0]), want.size()), want);

  // The whole report file.
  std::vector<std::string> rpt = banner();
  for (const std::string& l : std::vector<std::string>{
           "",
           " THE OFFICIAL SIGNAL FREE PROGRAM OUTPUT FILE",
           "",
           " DATA FILE TO PROCESS: " + pad("ca533.rwl", 50),
           std::string(29, ' ') + "    NS   IFY   ILY   NYR",
           " TOTAL SERIES READ IN:           34   626  1983  1358  SERIES, FIRST YEAR, LAST YEAR, TOTAL YEARS",
           "",
           " TREE-RING INDICES ARE CALCULATED AS RATIOS OF EXPECTED GROWTH",
           " ORIGINAL DATA SET              MIN   25%   MED   75%   MAX",
           " SEGMENT LENGTH STATISTICS:     229   504   627   903  1343",
           " SERIES .GE. SEGMENT LENGTH:      1    26    18     9     1",
           "",
           " RADIAL GRWOTH DIFFERENCES HAVE BEEN LEFT IN THE DATA.",
           "",
           " CURVE FIT OPTION:",
           " AGE-DEPENDENT SPLINE SMOOTHING AND START:  OPT    8   50",
           "",
           " TUKEY ROBUST BIWEIGHT MEAN CHRONOLOGY CALCULATED:      2",
           "",
           " RUNNING RBAR WINDOW WIDTH FOR VARIANCE STABILIZATION:    51"})
    rpt.push_back(l);
  for (const auto& l : tweaks_y) rpt.push_back(l);
  EXPECT_EQ(first(s.lines("ca533_out_vTarvenhold_Single_QLDX.txt"), rpt.size()), rpt);
}

TEST(Dialogue, OptionNineUsesTheLatestMedian) {
  const std::string fixed = " SPLINE FILTER IN YEARS (FIXED) .GE. 10:  OPT  ";
  testkit::Scratch s;
  run(s, "ca533.rwl", "1", "\n\n9\n\n\n\n\n\n");
  EXPECT_TRUE(has(s.lines("ca533_out_vTarvenhold_Single_QLDX.txt"), fixed + "627"));

  testkit::Scratch c;
  auto r = run(c, "ca533.rwl", "1", "2\n700\n\n9\n\n\n\n\n\n");
  EXPECT_TRUE(reached_the_engine(r)) << r.err;
  auto rpt = c.lines("ca533_out_vTarvenhold_Single_QLDX.txt");
  EXPECT_TRUE(has(rpt, fixed + "922"));
  auto it = std::find(rpt.begin(), rpt.end(), " DATA ARE CENSORED BY MINIMUM SEGMENT LENGTH:   700");
  ASSERT_NE(it, rpt.end());
  EXPECT_EQ(std::vector<std::string>(it + 1, it + 4),
            (std::vector<std::string>{" CENSORED DATA SET              MIN   25%   MED   75%   MAX",
                                      " SEGMENT LENGTH STATISTICS:     737   786   922   992  1343",
                                      " SERIES .GE. SEGMENT LENGTH:      1    12     8     4     1"}));
  EXPECT_TRUE(c.exists("ca533_mnsl=700.txt"));
}

TEST(Dialogue, RegionalCurveOnTheFirstPass) {
  testkit::Scratch s;
  // RCS, RETURN for the stiffness (10) and for the pith-offset question (no file).
  auto r = run(s, "ca533.rwl", "1", "\n\n-2\n\n\n\n\n\n\n\n");
  EXPECT_TRUE(reached_the_engine(r)) << r.err;
  auto out = r.out_lines();
  EXPECT_TRUE(has(out, ask(" Enter your value, hit <RET> for 10")));
  auto it = std::find_if(out.begin(), out.end(), [](const std::string& l) {
    return l.find("Use a pith offset file?") != std::string::npos;
  });
  ASSERT_NE(it, out.end());
  EXPECT_EQ(*(it + 1), " How to calculate the mean chronology (/ to stop):");
  auto rpt = s.lines("ca533_out_vTarvenhold_Single_QLDX.txt");
  EXPECT_TRUE(has(rpt, " REGIONAL CURVE STANDARDIZATION (RCS):  OPT   -2"));
  EXPECT_FALSE(has(out, " Select RCS curve fit options:"));
}

// Every real file goes through the whole dialogue with RETURN answers, and
// RETURN at every later question and plot menu: the engine runs (its
// convergence table in the report, its files written) and the run ends
// normally with every output file.
TEST(Dialogue, ScriptedRunOnEveryRealFile) {
  const std::pair<const char*, const char*> files[] = {
      {"ca533.rwl", "1"}, {"nd013.rwl", "1"}, {"ca535.rwl", "1"}, {"Tucson2.crn", "2"}};
  for (const auto& [file, layout] : files) {
    SCOPED_TRACE(file);
    testkit::Scratch s;
    s.copy_in(data + "/" + file, file);
    const auto r = testkit::run_tarvenhold(
        s.dir, std::string(file) + "\n" + layout + "\nr\n" + returns + std::string(400, '\n'), 120);
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_NE(r.out.find(" Normal termination of Tarvenhold_Version Tarvenhold_Single_QLDX"),
              std::string::npos);
    std::string base(file);
    base = base.substr(0, base.find('.'));
    auto rpt = s.lines(base + "_out_vTarvenhold_Single_QLDX.txt");
    EXPECT_NE(std::search(rpt.begin(), rpt.end(), tweaks_y.begin(), tweaks_y.end()), rpt.end());
    EXPECT_TRUE(std::any_of(rpt.begin(), rpt.end(), [](const std::string& l) {
      return l.find("SIGNAL FREE CONVERGENCE STATISTICS") != std::string::npos;
    }));
    for (const char* suffix :
         {"_STD_RAW_Data.txt", "_STD_RAW_Curves.txt", "_STD_RAW_Ratios.txt", "_SSF_RAW_Data.txt",
          "_SSF_RAW_Curves.txt", "_SSF_RAW_Ratios.txt", "_Std_RBAR.txt", "_Ssf_RBAR.txt",
          "_crns_col.txt", "_crns_tuc.txt", "_spectra.txt"}) {
      EXPECT_TRUE(s.exists(base + suffix)) << suffix;
      EXPECT_FALSE(s.read(base + suffix).empty()) << suffix;
    }
  }
}
