// The standard chronology's adjustments, the running RBAR and stabilisation
// dialogue of both chronologies, and the final scaling.
#include <cmath>
#include <sstream>

#include "engine/adjust.h"
#include "engine/stdpass.h"
#include "series/savcen.h"
#include "tests/engine/engine_fixture.h"

namespace {

struct Adjust : EngineTest {
  // Set-up without its plot, the pass with option 0 (indices = measurements)
  // and the shift: idxmat then holds the measurements year-aligned.
  KorvaneArgs prepare(int iopt = 0) {
    const int keep = io.iredo;
    io.iredo = 1;
    io.iopt = iopt;
    auto a = args();
    korvane_setup(a, *es);
    es->lbase = lbasnm(op.datfil);
    io.iredo = keep;
    std_detrend(a, *es);
    yralign(a, *es);
    return a;
  }
  // Series k starting at year starts[k] of a set of nspan years from 1901.
  template <typename F>
  void spans(const std::vector<int>& starts, int nspan, F value) {
    std::vector<int> first, last;
    for (int s : starts) {
      first.push_back(1900 + s);
      last.push_back(1900 + nspan);
    }
    load(first, last, value);
  }
  double mean_after(const float* v, int from, int n) {
    double s = 0;
    for (int y = from + 1; y <= n; ++y) s += v[y - 1];
    return s / (n - from);
  }
  // Five series of 120 years sharing a signal, for the running RBAR.
  void common_signal() {
    unsigned st = 12345u;
    std::vector<float> noise(5 * 120);
    for (float& x : noise) x = lcg01(st);
    spans({1, 1, 1, 11, 21}, 120, [noise](int k, int j) {
      const int y = j + (k == 4 ? 10 : k == 5 ? 20 : 0);
      return 1.0f + 0.3f * std::sin(0.7f * y) + 0.2f * noise[(k - 1) * 120 + j - 1];
    });
  }
  // The common-signal set through the standard chronology (its plot answered).
  KorvaneArgs standard(int nw, int istab, int iopt) {
    common_signal();
    op.nw = nw;
    io.istab = istab;
    auto a = prepare(iopt);
    answers("\n");
    std_chronology(a, *es);
    return a;
  }
  std::string report_text() {
    file_close(rpt);
    return scratch.read("rpt.txt");
  }
  TextFile rpt;
  void open_report() {
    ASSERT_TRUE(file_open_write(rpt, scratch.path("rpt.txt")));
    op.rpt = &rpt;
  }
};

// S1 covers years 1-25, S2 years 4-25; indices 2.0 in S1's first three years
// and 1.5 everywhere else, so the chronology is 2, 2, 2, 1.5, ... (depth 1, 1,
// 1, 2, ...) and every adjustment is a hand value:
//   stdmean = (3 x 2 + 22 x 1.5) / 25 = 1.56; first: 1.44 and 0.94;
//   second (mean 0.94 over years 4-25): 1.5 and 1.0; third: unchanged.
TEST_F(Adjust, FirstCallAdjustmentsWithLeadingSingleSeriesYears) {
  spans({1, 4}, 25, [](int k, int j) { return (k == 1 && j <= 3) ? 2.0f : 1.5f; });
  auto a = prepare(6);
  for (int j = 1; j <= 25; ++j) sd->idxmat(j, 1) = j <= 3 ? 2.0f : 1.5f;
  for (int j = 4; j <= 25; ++j) sd->idxmat(j, 2) = 1.5f;
  answers("\n");  // the plot of the adjusted chronology
  std_chronology(a, *es);
  EXPECT_TRUE(all_read());
  EXPECT_NEAR(es->stdmean, 1.56f, 1e-6);
  EXPECT_EQ(es->nlead1, 3);
  EXPECT_EQ(es->nlead6, 3) << "every year below depth 6";
  EXPECT_EQ(es->nadj, 22);
  for (int y = 1; y <= 25; ++y) {
    const float want = y <= 3 ? 1.5f : 1.0f;
    EXPECT_EQ(res->crnstd0(y, 1), y <= 3 ? 2.0f : 1.5f) << "unadjusted copy";
    EXPECT_NEAR(wk->crnadj(y, 1), y <= 3 ? 1.44f : 0.94f, 1e-6) << "first adjustment";
    EXPECT_NEAR(es->crnstd1[y - 1], want, 1e-6);
    EXPECT_NEAR(wk->crnit(y, 1), want, 1e-6);
    EXPECT_NEAR(res->crnstd(y, 1), want, 1e-6);
    EXPECT_NEAR(res->crnssf(y, 1), want, 1e-6);
    EXPECT_NEAR(es->crnprev[y - 1], want, 1e-6);
    EXPECT_EQ(wk->rbser(y, 1), y <= 3 ? 1.0f : 2.0f);
  }
  // S1 starts in the set's first year: its mean is that of its values after year 3.
  EXPECT_NEAR(es->sermean[0], 1.5f, 1e-6);
  EXPECT_EQ(es->lead1ser, 1);
  EXPECT_EQ(es->lead1cnt, 22);
  EXPECT_EQ(drawn("Original Non-Variance Stabilized Standard Indices"), 1);
}

// A restart call: the first call's stdmean (1.56) and counts; no second
// adjustment, no copies, no plot. Chronology 2.5, 2.5, 2.5, 2.0, ...: first
// adjustment 1.94 and 1.44; the third brings the later years' mean to 1
// ("y") or only clamps ("n").
TEST_F(Adjust, RestartCallReusesFirstCallValues) {
  struct Case { char cmean1; float lead, rest; };
  const Case cases[] = {{'y', 1.5f, 1.0f}, {'n', 1.94f, 1.44f}};
  for (const Case& c : cases) {
    spans({1, 4}, 25, [](int k, int j) { return (k == 1 && j <= 3) ? 2.5f : 2.0f; });
    io.nrestart = 1;
    auto a = prepare(6);
    for (int j = 1; j <= 25; ++j) sd->idxmat(j, 1) = j <= 3 ? 2.5f : 2.0f;
    for (int j = 4; j <= 25; ++j) sd->idxmat(j, 2) = 2.0f;
    es->stdmean = 1.56f;
    es->nadj = 22;
    for (int y = 1; y <= 25; ++y) {
      res->crnstd0(y, 1) = es->crnstd1[y - 1] = wk->crnit(y, 1) = 7.0f;
    }
    op.cmean1 = c.cmean1;
    answers("");  // nothing is shown
    std_chronology(a, *es);
    EXPECT_EQ(es->stdmean, 1.56f);
    for (int y = 1; y <= 25; ++y) {
      EXPECT_NEAR(res->crnstd(y, 1), y <= 3 ? c.lead : c.rest, 1e-5) << c.cmean1 << y;
      EXPECT_EQ(res->crnstd0(y, 1), 7.0f);
      EXPECT_EQ(es->crnstd1[y - 1], 7.0f);
      EXPECT_EQ(wk->crnit(y, 1), 7.0f);
    }
    EXPECT_TRUE(rec.calls.empty());
  }
}

// The biweight mean: iteration count 0 on every call; the weights plot, its
// wording by the option at entry, on the first call only.
TEST_F(Adjust, BiweightPlotAndIterationReset) {
  struct Case { int iopt, nrestart; const char* title; const char* why; };
  const Case cases[] = {
      {6, 0, "Biweights For Standard Chronology", "first call, a curve fitted"},
      {0, 0, "Biweights For Raw Data Chronology", "first call, option 0"},
      {6, 2, nullptr, "restart call: no plot"},
  };
  for (const Case& c : cases) {
    common_signal();
    op.imean = 2;
    io.nrestart = c.nrestart;
    io.niter = 7;
    auto a = prepare(c.iopt);
    rec.calls.clear();
    answers(c.nrestart == 0 ? "\n\n" : "");  // the weights plot, the adjusted chronology
    std_chronology(a, *es);
    EXPECT_TRUE(all_read()) << c.why;
    EXPECT_EQ(io.niter, 0) << c.why;
    if (c.title) {
      EXPECT_EQ(drawn(c.title), 1) << c.why;
      EXPECT_EQ(drawn("Iteration:   0  hh,med,hl,min biwgts"), 1) << c.why;
      EXPECT_EQ(drawn("Biweights"), 1) << c.why;
    } else {
      EXPECT_TRUE(rec.calls.empty()) << c.why;
    }
  }
}

TEST_F(Adjust, LeadingYearsOfLowDepth) {
  struct Case { std::vector<int> starts; int nspan, nlead1, nlead6; const char* why; };
  const Case cases[] = {
      {{1, 4}, 30, 3, 3, "every year below depth 6: nlead6 = nlead1"},
      {{1, 1}, 30, 0, 0, "depth 2 from the first year"},
      {{1, 6, 6, 26, 26, 26}, 40, 5, 5, "depth 6 only in the last 15 years"},
      {{1, 6, 6, 21, 21, 21}, 40, 5, 20, "depth 6 in the last 20 years"},
      {{1, 6, 6, 22, 22, 22}, 40, 5, 5, "depth 6 in the last 19 years: nlead6 = nlead1"},
      {{1, 4, 4, 4, 4, 11}, 40, 3, 10, "depth 1, then 5, then 6: depth 5 is still leading"},
      {{1}, 30, 0, 0, "one series: every year has depth 1, the means use all years"},
  };
  for (const Case& c : cases) {
    spans(c.starts, c.nspan, [](int k, int j) { return 1.0f + 0.01f * k + 0.02f * (j % 5); });
    auto a = prepare();
    answers("\n");
    std_chronology(a, *es);
    EXPECT_EQ(es->nlead1, c.nlead1) << c.why;
    EXPECT_EQ(es->nlead6, c.nlead6) << c.why;
    for (int y = 1; y <= c.nspan; ++y) EXPECT_TRUE(std::isfinite(res->crnssf(y, 1))) << c.why;
    EXPECT_NEAR(mean_after(res->crnssf.col(1), c.nlead1, c.nspan), 1.0, 1e-5) << c.why;
  }
}

TEST_F(Adjust, StabilisationMenu) {
  struct Case { const char* typed; int value, menus; const char* why; };
  const Case cases[] = {
      {"5\n-5\n30\n", 30, 3, "2..9 and -9..-1 ask again"},
      {"\n", 0, 1, "RETURN is 0"},
      {"   \n", 0, 1, "blanks alone are 0"},
      {" 30\n", 30, 1, "leading blanks before digits: the number, as at every whole-number question"},
      {" 7\n\n", 0, 2, "leading blanks before an inadmissible number: the menu again"},
      {"abc\n-10\n", -10, 2, "not a number asks again"},
      {"1\n", 1, 1, "age-dependent spline"},
  };
  for (const Case& c : cases) {
    out.str("");
    answers(c.typed);
    EXPECT_EQ(stab_menu(), c.value) << c.why;
    const std::string con = console();
    int n = 0;
    for (size_t p = con.find(" Additional spline variance stabilization?"); p != std::string::npos;
         p = con.find(" Additional spline variance stabilization?", p + 1))
      ++n;
    EXPECT_EQ(n, c.menus) << c.why;
  }
  EXPECT_NE(console().find(" Smoothing spline (fixed Yrs cutoff)  >+9        ==> "), std::string::npos);
  answers("/\n");
  try {
    stab_menu();
    FAIL() << "no stop";
  } catch (const RunStop& s) {
    EXPECT_EQ(s.status, 0);
  }
}

// The standard chronology's dialogue: the age-dependent spline refused (N),
// 5 refused by the menu, a 30-year spline shown and accepted after one
// unexpected answer. The report file records each step.
TEST_F(Adjust, StandardStabilisationDialogue) {
  open_report();
  auto a = standard(25, 1, 6);
  // RBAR, EPS, comparison, spline and result plots; N; menu 5, 30; the two
  // plots again; "x" (asked again), Y.
  answers("\n\n\n\n\nN\n5\n30\n\n\nx\nY\n");
  std_rbar(a, *es);
  EXPECT_TRUE(all_read());
  EXPECT_EQ(io.istab, 30);
  const std::string con = console();
  EXPECT_NE(con.find("\n Perform standard indices running rbar calculations\n"), std::string::npos);
  EXPECT_NE(con.find("\n Y or <RET> for Yes or N for no, okay?\n"), std::string::npos);
  EXPECT_EQ(drawn("Running RBAR (25 Yrs)"), 1);
  EXPECT_EQ(drawn(" Running EPS (25 Yrs)"), 1);
  EXPECT_EQ(drawn("Spline in Yrs:    30"), 1);
  EXPECT_EQ(drawn("Age-Dependent Spline"), 1);
  const std::string stars(55, '*');
  EXPECT_EQ(report_text(), "\n DEFAULT AGE-DEPENDENT SPLINE VARIANCE STABILIZATION APPLIED\n\n " +
                               stars + "\n\n DEFAULT SPLINE VARIANCE STABILIZATION CHANGED TO:    30\n\n " +
                               stars + "\n\n FIXED FILTER SPLINE VARIANCE STABILIZATION APPLIED:   30\n");
  EXPECT_TRUE(scratch.exists("site_Std_RBAR.txt"));
  EXPECT_NEAR(mean_after(res->crnstb.col(1), es->nlead1, es->nspan), 1.0, 1e-5);
}

// A restart call stores the spline-stabilised chronology without plot or question.
TEST_F(Adjust, RestartCallStabilisesQuietly) {
  auto a = standard(25, 1, 6);
  io.nrestart = 1;
  rec.calls.clear();
  out.str("");
  answers("");
  std_rbar(a, *es);
  EXPECT_TRUE(rec.calls.empty());
  EXPECT_EQ(console().find("Perform"), std::string::npos);
  EXPECT_EQ(console().find("Happy"), std::string::npos);
  EXPECT_NEAR(mean_after(res->crnstb.col(1), es->nlead1, es->nspan), 1.0, 1e-5);
}

// No stabilisation: the running-RBAR chronology, re-centred, is the result;
// a window of 101 years is written in three positions.
TEST_F(Adjust, NoStabilisationAndWideWindow) {
  auto a = standard(101, 0, 0);
  answers("\n\n\n");  // RBAR, EPS and comparison plots only
  std_rbar(a, *es);
  EXPECT_TRUE(all_read());
  EXPECT_EQ(console().find("Happy"), std::string::npos);
  EXPECT_NE(console().find(" Perform raw data indices running rbar calculations"), std::string::npos);
  EXPECT_EQ(drawn("Running RBAR (101 Yrs)"), 1);
  EXPECT_EQ(drawn("Original Vs. Running RBAR Stabilized Raw Data Indices"), 1);
  EXPECT_TRUE(scratch.exists("site_Raw_RBAR.txt"));
  for (int y = 1; y <= es->nspan; ++y) EXPECT_GE(res->crnstb(y, 1), 0.0f);
  EXPECT_NEAR(mean_after(res->crnstb.col(1), es->nlead1, es->nspan), 1.0, 1e-5);
}

// The signal-free chronology's pass: console lines and plots always, the
// table "_Ssf_RBAR.txt", both chronologies re-centred on 1.
TEST_F(Adjust, SignalFreeRunningRbar) {
  auto a = standard(25, 0, 6);
  for (int y = 1; y <= es->nspan; ++y) wk->crnadj(y, 1) = res->crnssf(y, 1);
  io.nrestart = 11;  // after the eleventh rise: the plots still show
  answers("\n\n\n");
  sf_rbar(a, *es);
  EXPECT_TRUE(all_read());
  const std::string con = console();
  EXPECT_NE(con.find("\n Perform signal free indices running rbar calculations\n"), std::string::npos);
  EXPECT_NE(con.find("\n Orig/Stab Means1: "), std::string::npos);
  EXPECT_NE(con.find("\n Orig/Stab Means2:   1.0000  1.0000\n"), std::string::npos);
  EXPECT_EQ(drawn("Signal Free Indices Running Correlations"), 2) << "the RBAR and EPS plots";
  EXPECT_EQ(drawn("Constant Sample RBAR"), 1);
  EXPECT_EQ(drawn("Original vs. Running RBAR Stabilized Signal Free Indices"), 1);
  EXPECT_EQ(drawn("Orig Signal Free STD"), 1);
  EXPECT_TRUE(scratch.exists("site_Ssf_RBAR.txt"));
  EXPECT_NEAR(mean_after(res->crnstb.col(2), es->nlead1, es->nspan), 1.0, 1e-5);
  EXPECT_NEAR(mean_after(res->crnssf.col(1), es->nlead1, es->nspan), 1.0, 1e-5);
}

// Final scaling over four years (nlead6 0). Expected values from R:
// sd(c(1,2,3,4)) = 1.2909944, sd(c(1,1,3,3)) = 1.1547005, sd(c(0,2,2,4)) =
// 1.6329932; pmax(0, (v - mean(v)) / sd(v) * target + 1) for the stabilised columns.
TEST_F(Adjust, FinalScalingOfTheStabilisedChronologies) {
  struct Case {
    int iresid, nexit;
    float col1[4], col2[4];
    const char* why;
  };
  const Case cases[] = {
      {1, 3, {0.0f, 0.5527864f, 1.4472136f, 2.3416408f},
       {0.18350342f, 0.18350342f, 0.18350342f, 3.44948974f}, "residuals: own spreads"},
      {0, 0, {0.0f, 0.5527864f, 1.4472136f, 2.3416408f},
       {0.18350342f, 0.18350342f, 0.18350342f, 3.44948974f}, "ratios without restart"},
      {0, 2, {0.0f, 0.5f, 1.5f, 2.5f}, {0.35450278f, 0.35450278f, 0.35450278f, 2.93649167f},
       "ratios after restarts: the first call's spread"},
  };
  for (const Case& c : cases) {
    const float std1[4] = {1, 2, 3, 4}, stdc[4] = {1, 1, 3, 3}, ssf[4] = {0, 2, 2, 4};
    const float b1[4] = {2, 4, 6, 8}, b2[4] = {1, 1, 1, 5};
    es->nspan = 4;
    es->nlead6 = 0;
    es->nexit = c.nexit;
    op.iresid = c.iresid;
    for (int y = 1; y <= 4; ++y) {
      es->crnstd1[y - 1] = std1[y - 1];
      res->crnstd(y, 1) = stdc[y - 1];
      res->crnssf(y, 1) = ssf[y - 1];
      res->crnstb(y, 1) = b1[y - 1];
      res->crnstb(y, 2) = b2[y - 1];
    }
    auto a = args();
    stab_scale(a, *es);
    for (int y = 1; y <= 4; ++y) {
      EXPECT_NEAR(res->crnstb(y, 1), c.col1[y - 1], 1e-5) << c.why << " " << y;
      EXPECT_NEAR(res->crnstb(y, 2), c.col2[y - 1], 1e-5) << c.why << " " << y;
    }
  }
}

// A stabilised chronology without spread cannot take another spread: it is
// brought to the mean 1.0 (no division by zero, no NaN).
TEST_F(Adjust, FinalScalingOfAFlatChronology) {
  es->nspan = 4;
  es->nlead6 = 0;
  for (int y = 1; y <= 4; ++y) {
    es->crnstd1[y - 1] = res->crnstd(y, 1) = res->crnssf(y, 1) = static_cast<float>(y);
    res->crnstb(y, 1) = res->crnstb(y, 2) = 3.0f;
  }
  auto a = args();
  stab_scale(a, *es);
  for (int y = 1; y <= 4; ++y) {
    EXPECT_EQ(res->crnstb(y, 1), 1.0f);
    EXPECT_EQ(res->crnstb(y, 2), 1.0f);
  }
}

}  // namespace
