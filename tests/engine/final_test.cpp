// The final stage: the regional-curve table, the closing lines of the
// convergence table, the re-centring of the chronologies, the final
// regional-curve detrending dialogue and the history plots.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "chronology/mnsd.h"
#include "engine/final.h"
#include "engine/sfiter.h"
#include "plots/plt4.h"
#include "tests/engine/sf_rig.h"

namespace {

using FinalTest = SfRig;

float mean_after(const float* x, int lo, int n) {
  float m, s;
  mnsd(x + lo, n - lo, m, s);
  return m;
}
float sd_after(const float* x, int lo, int n) {
  float m, s;
  mnsd(x + lo, n - lo, m, s);
  return s;
}

// Layout from gfortran with the formats "(a10,200(a15,1x))" and "(400f8.2)":
// four stored curves (the initial fit and three iterations), an age no series
// reaches shown as -999.00.
TEST_F(FinalTest, RegionalCurveTableLayout) {
  Matrix<float> rchist(maxyrs, 200);
  for (int c = 1; c <= 200; ++c)
    for (int age = 1; age <= 3; ++age) rchist(age, c) = rmiss;
  for (int k = 1; k <= 4; ++k)
    for (int age = 1; age <= 3; ++age) {
      rchist(age, rchist_col(k, 1)) = 1.0f + 0.25f * age + 0.125f * k;
      rchist(age, rchist_col(k, 2)) = 2.0f - 0.5f * age + k;
    }
  rchist(1, rchist_col(1, 1)) = rchist(1, rchist_col(1, 2)) = rmiss;
  TextFile f;
  ASSERT_TRUE(file_open_write(f, "t.txt"));
  rcs_table(f, rchist, 4, 3);
  file_close(f);
  const std::vector<std::string> want = {
      " Bio Year    RC     fRC      RC     fRC      RC     fRC      RC     fRC  ",
      "    1.00 -999.00 -999.00    1.50    3.50    1.62    4.50    1.75    5.50",
      "    2.00    1.62    2.00    1.75    3.00    1.88    4.00    2.00    5.00",
      "    3.00    1.88    1.50    2.00    2.50    2.12    3.50    2.25    4.50",
  };
  EXPECT_EQ(scratch.lines("t.txt"), want);
}

// The closing lines, console and report (formats as gfortran writes them).
TEST_F(FinalTest, ClosingLinesOfTheConvergenceTable) {
  struct Case {
    const char* why;
    float convtst;
    int niter;
    bool critnan, converged;
    std::string con, rep;
  } cases[] = {
      {"converged", 0.0001f, 7, false, true,
       "\n Final iteration with convergence (<0.0001 change):  7\n",
       "| FINAL ITERATION WITH CONVERGENCE (<0.0001 CHANGE):  7|"},
      {"converged at the 100th iteration", 0.0001f, 100, false, true,
       "\n Final iteration with convergence (<0.0001 change): 100\n",
       "| FINAL ITERATION WITH CONVERGENCE (<0.0001 CHANGE): 100|"},
      // The eleventh rise ends the iterations short of the threshold.
      {"eleventh rise", 0.0001f, 12, false, false,
       "\n Final iteration without convergence (<0.0001 change): 12\n",
       "| FINAL ITERATION WITHOUT CONVERGENCE (<0.0001 CHANGE): 12|"},
      {"limit", 0.001f, 100, false, false,
       "\n Maximum iterations used without converging (<0.0010 change): 100\n\n"
       " If you are not satisfied, try a simpler (more monotonic) curve fit like a negative\n"
       " exponential curve, or if you were computing ratios, try computing power transformed\n"
       " residuals instead with the same curvefit option that did not converge. Often works.\n",
       "| MAXIMUM ITERATIONS USED WITHOUT CONVERGING (<0.0010 CHANGE): 100||"
       " IF YOU ARE NOT SATISFIED, TRY A SIMPLER (MORE MONOTONIC) CURVE FIT LIKE A NEGATIVE|"
       " EXPONENTIAL CURVE, OR IF YOU WERE COMPUTING RATIOS, TRY COMPUTING POWER TRANSFORMED|"
       " RESIDUALS INSTEAD WITH THE SAME CURVEFIT OPTION THAT DID NOT CONVERGE. OFTEN WORKS.|"},
      // A criterion that is not a number is no convergence and is not called one.
      {"not a number", 0.0001f, 3, true, false,
       "\n Iterations stopped: convergence statistic is not a number, iter:   3\n",
       "| ITERATIONS STOPPED: CONVERGENCE STATISTIC IS NOT A NUMBER, ITER:   3|"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    out.str("");
    open_report();
    sf_closing(op.rpt, c.convtst, c.niter, c.critnan, c.converged);
    EXPECT_EQ(console(), c.con);
    std::string rep;
    for (const auto& l : report()) rep += l + "|";
    EXPECT_EQ(rep, c.rep);
  }
  sf_closing(nullptr, 0.0001f, 2, false, true);  // no report file: console only
}

// Re-centring over the years after the leading years of depth below 6: mean
// 1.0 for both; after restarts also the spread of the first call's standard
// chronology; a chronology without spread is only re-centred.
TEST_F(FinalTest, RecentringOfBothChronologies) {
  const float std1[8] = {5.0f, 0.9f, 1.1f, 1.3f, 0.7f, 1.2f, 0.8f, 1.0f};
  const int n = 8, lead = 2;
  const float m1 = mean_after(std1, lead, n), s1 = sd_after(std1, lead, n);
  {
    float crnstd[8] = {}, ssf[8] = {9.0f, 2.0f, 1.5f, 0.5f, 1.0f, 2.0f, 1.5f, 1.5f};
    recentre(crnstd, ssf, std1, n, lead, 0);
    EXPECT_NEAR(mean_after(crnstd, lead, n), 1.0f, 1e-6);
    EXPECT_NEAR(mean_after(ssf, lead, n), 1.0f, 1e-6);
    EXPECT_FLOAT_EQ(crnstd[0], 5.0f - m1 + 1.0f);  // leading years move with the rest
    EXPECT_FLOAT_EQ(ssf[0], 9.0f - 1.3333334f + 1.0f);
  }
  {
    // A leading year far below the rest: negative after scaling, kept so in
    // the standard chronology, 0 in the signal-free one.
    float crnstd[8] = {-100, 2, 3, 4, 5, 6, 7, 8};
    float ssf[8] = {-50.0f, 0.1f, 0.1f, 3.0f, 0.1f, 0.1f, 0.1f, 0.1f};
    recentre(crnstd, ssf, std1, n, lead, 2);
    EXPECT_NEAR(mean_after(crnstd, lead, n), 1.0f, 1e-6);
    EXPECT_NEAR(sd_after(crnstd, lead, n), s1, 1e-6);
    EXPECT_NEAR(mean_after(ssf, lead, n), 1.0f, 1e-6);
    EXPECT_NEAR(sd_after(ssf, lead, n), s1, 1e-6);
    EXPECT_LT(crnstd[0], 0.0f);
    EXPECT_FLOAT_EQ(ssf[0], 0.0f);
  }
  {
    float crnstd[8] = {2, 2, 2, 2, 2, 2, 2, 2}, ssf[8] = {3, 3, 3, 3, 3, 3, 3, 3};
    recentre(crnstd, ssf, std1, n, lead, 1);
    for (int j = 0; j < n; ++j) {
      EXPECT_FLOAT_EQ(crnstd[j], 1.0f);
      EXPECT_FLOAT_EQ(ssf[j], 1.0f);
    }
  }
  {
    // No year after the leading years: every year counts.
    float crnstd[3] = {}, ssf[3] = {1.0f, 2.0f, 3.0f};
    const float s3[3] = {1.0f, 1.0f, 4.0f};
    recentre(crnstd, ssf, s3, 3, 3, 0);
    EXPECT_FLOAT_EQ(crnstd[2], 3.0f);
    EXPECT_FLOAT_EQ(ssf[1], 1.0f);
  }
}

// The stiffness question: answers between -9 and 9 and answers that are not
// numbers ask again; blank lines are passed over by the free-form read; a
// negative answer is a percentage of the set's length.
TEST_F(FinalTest, StiffnessOfTheFinalDetrending) {
  struct Case {
    const char* typed;
    int nspan;
    int nyrsf;
    int prompts;
  } cases[] = {
      {"12\n", 300, 12, 1},          {"5\n-50\n", 300, 150, 2}, {"x\n\n-9\n10\n", 300, 10, 3},
      {"-10\n", 55, 5, 1},           {"\n\n40\n", 100, 40, 1},  {"9\n-9\n0\n-100\n", 120, 120, 4},
      // 1e8 % of 9001 years is 9.001e9 years, more than an integer holds: asked again.
      {"-100000000\n25\n", 9001, 25, 2},
  };
  const std::string prompt =
      "\n Okay, enter spline detrending in years\n"
      " Smoothing spline (percent N cutoff)  <-9\n"
      " Smoothing spline (fixed Yrs cutoff)  >+9        ==> ";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    answers(c.typed);
    out.str("");
    EXPECT_EQ(ask_nyrsf(c.nspan), c.nyrsf);
    std::string want;
    for (int k = 0; k < c.prompts; ++k) want += prompt;
    EXPECT_EQ(console(), want);
    EXPECT_TRUE(all_read());
  }
}

// The final regional-curve detrending of a straight-line chronology: the
// spline of a line is the line, so the detrended chronology is its mean.
// "n" to the last question asks the stiffness again; RETURN accepts.
TEST_F(FinalTest, FinalRegionalCurveDetrending) {
  load({1001}, {1040}, [](int, int) { return 1.0f; });
  spans();
  es->nlead1 = 0;
  for (int j = 1; j <= 40; ++j) res->crnstb(j, 2) = 0.5f + 0.025f * j;
  const float m = 0.5f + 0.025f * 20.5f;

  answers("\n");  // the default is no
  final_rcs_detrend(a(), *es);
  EXPECT_FLOAT_EQ(res->crnstb(1, 2), 0.525f);
  EXPECT_EQ(console(), "\n Final RCS chronology detrending? Y/<N>          ==> ");

  out.str("");
  answers("y\n30\n\n\nn\n-50\n\n\n\n");
  final_rcs_detrend(a(), *es);
  EXPECT_TRUE(all_read());
  EXPECT_EQ(es->sf.nyrsf, 20);
  for (int j = 1; j <= 40; ++j) EXPECT_NEAR(res->crnstb(j, 2), m, 1e-4) << j;
  const std::string con = console();
  EXPECT_NE(con.find("\n Happy with the final RCS detrending? <Y>/N      ==> "), std::string::npos);
  EXPECT_EQ(drawn("Final Detrending of the RCS Signal Free Indices"), 2);
  EXPECT_EQ(drawn("Final Detrending of the RCS Signal Free Chronology"), 2);
  EXPECT_EQ(drawn("Spline in Yrs:   20"), 1);
  EXPECT_EQ(drawn("Spline in Yrs:   30"), 1);
}

// A chronology too short for a spline is left as it is, with a message,
// rather than detrended by a curve that was never fitted.
TEST_F(FinalTest, FinalDetrendingOfAShortSet) {
  load({1001}, {1003}, [](int, int) { return 1.0f; });
  spans();
  for (int j = 1; j <= 3; ++j) res->crnstb(j, 2) = 0.9f + 0.1f * j;
  answers("y\n20\n");
  final_rcs_detrend(a(), *es);
  EXPECT_TRUE(all_read());
  EXPECT_NE(console().find(" No spline could be fitted: the chronology is left as it is\n"),
            std::string::npos);
  for (int j = 1; j <= 3; ++j) EXPECT_FLOAT_EQ(res->crnstb(j, 2), 0.9f + 0.1f * j);
}

// The final stage under individual curves: the final chronology from the
// last iteration's indices, the closing line, the re-centring (crnadj column
// 1 takes the result) and the comparison plot; the three comparison views.
TEST_F(FinalTest, FinalStageOfIndividualCurves) {
  load({1001, 1001}, {1010, 1010}, [](int, int) { return 1.0f; });
  spans();
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 10; ++j) es->sfidx(j, i) = 0.5f + 0.1f * j + 0.2f * i;
  for (int j = 1; j <= 10; ++j) es->crnstd1[j - 1] = 0.8f + 0.04f * j;
  es->nlead6 = 0;
  es->nexit = 0;
  io.niter = 4;
  es->sf.converged = true;
  op.imean = 1;
  op.convtst = 0.0001f;
  es->iopt0 = 8;
  open_report();
  answers("\n");  // the comparison plot's menu
  final_stage(a(), *es);
  EXPECT_TRUE(all_read());
  for (int j = 1; j <= 10; ++j) {
    EXPECT_EQ(res->nc[j - 1], 2);
    EXPECT_FLOAT_EQ(wk->crnadj(j, 1), res->crnssf(j, 1));
    // Mean 0.8 + 0.1 j, re-centred on its own mean 1.35: 0.45 + 0.1 j.
    EXPECT_NEAR(res->crnssf(j, 1), 0.45f + 0.1f * j, 1e-5) << j;
    EXPECT_NEAR(res->crnstd(j, 1), 0.04f * j + 0.78f, 1e-5) << j;
  }
  EXPECT_NE(console().find(" Final iteration with convergence (<0.0001 change):  4"),
            std::string::npos);
  EXPECT_EQ(report().back(), " FINAL ITERATION WITH CONVERGENCE (<0.0001 CHANGE):  4");
  EXPECT_EQ(drawn("Original & Signal Free Chronology, Iter =  4"), 1);
  EXPECT_EQ(drawn("Signal Free STD Chron"), 1);
  EXPECT_EQ(drawn("Original and Final Signal Free Raw Data"), 1);
  EXPECT_EQ(drawn("Original and Final Signal Free Curvefits"), 1);
  EXPECT_EQ(drawn("Original and Final Signal Free Indices"), 1);
  EXPECT_EQ(drawn("Biweights For Signal Free Chronology"), 0);
  EXPECT_FALSE(scratch.exists("site_RCScurves.txt"));
}

// Under regional curve standardization the stage writes the table and shows
// the stored curves, and none of the individual-curve views.
TEST_F(FinalTest, FinalStageOfRegionalCurves) {
  load({1001, 1001}, {1010, 1010}, [](int, int) { return 1.0f; });
  spans();
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 10; ++j) es->sfidx(j, i) = 1.0f;
  for (int k = 1; k <= 3; ++k)
    for (int age = 1; age <= 10; ++age) {
      es->rchist(age, rchist_col(k, 1)) = 2.0f;
      es->rchist(age, rchist_col(k, 2)) = 2.0f;
    }
  es->ncurv = 3;
  es->nage = 10;
  op.ircs = 1;
  io.niter = 2;
  op.imean = 2;
  answers("\n\n\n");  // plt4, plt5 and the comparison plot
  final_stage(a(), *es);
  EXPECT_TRUE(all_read());
  const auto table = scratch.lines("site_RCScurves.txt");
  ASSERT_EQ(table.size(), 11u);
  EXPECT_EQ(table[10], "   10.00    2.00    2.00    2.00    2.00    2.00    2.00");
  EXPECT_EQ(drawn("Robust Original & Signal Free Chronology, Iter =  2"), 1);
  EXPECT_EQ(drawn("Original and Final Signal Free Indices"), 0);
}

// The history plots: the differences of each iteration centred on their mean
// and stacked 0.1 apart with the last on top; the spline stiffness of the
// smoothed chronologies by the length of the set (100 years: 10, 101: 30).
TEST_F(FinalTest, HistoryPlots) {
  for (int years : {100, 101}) {
    SCOPED_TRACE(years);
    load({1001}, {1000 + years}, [](int, int) { return 1.0f; });
    spans();
    io.niter = 3;
    for (int k = 1; k <= 3; ++k)
      for (int j = 1; j <= years; ++j) {
        es->diffs(j, k) = 0.01f * k * (j % 7);
        wk->crnit(j, k) = 1.0f + 0.01f * (j % 5);
      }
    for (int j = 1; j <= years; ++j) wk->crnit(j, 4) = 1.0f;
    for (int k = 1; k <= 3; ++k) es->stathist(k, 3) = es->stathist(k, 4) = 0.1f / k;
    answers("\n\n\n");
    rec.calls.clear();
    history_plots(a(), *es);
    EXPECT_TRUE(all_read());
    for (int k = 1; k <= 3; ++k)
      EXPECT_NEAR(mean_after(es->diffs.col(k), 0, years), -0.1f * (3 - k), 1e-5) << k;
    EXPECT_EQ(drawn("Iteration Convergence Statistics, Iter =  3"), 1);
    EXPECT_EQ(drawn("Signal Free Chronology Iteration Differences"), 1);
    EXPECT_EQ(drawn(years == 100 ? "Signal Free Chronology Iterations: 10-Yr Splines"
                                 : "Signal Free Chronology Iterations: 30-Yr Splines"),
              1);
    EXPECT_EQ(drawn("  Iteration:   3"), 1);
  }
}

}  // namespace
