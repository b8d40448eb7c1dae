// The signal-free iterations on small data sets whose chronology is known by
// hand: the convergence table lines, the iteration limit, the leading years
// left out of the statistics, the signal-free values, the restart hand-back
// and the regional-curve history.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/sfiter.h"
#include "plots/plt4.h"
#include "tests/engine/sf_rig.h"
#include "tests/testkit/testkit.h"

namespace {

struct SfIterTest : SfRig {
  // The state the standard pass and the adjustment leave before the
  // iterations: year-aligned matrices, the spans, the depths nc, the current
  // chronology crn, the previous one prev, the series means and the mean
  // segment lengths. A report file "rpt.txt" is open.
  void prime(const std::vector<int>& nc, const std::vector<float>& crn,
             const std::vector<float>& prev, const std::vector<float>& sermean) {
    spans();
    for (int i = 1; i <= sd->nser; ++i) {
      const int n = es->n[i - 1], off = es->off[i - 1];
      for (int k = n; k >= 1; --k) {
        sd->rwmat(k + off, i) = sd->rwmat(k, i);
        sd->idxmat(k + off, i) = 0.0f;
      }
      for (int k = 1; k <= off; ++k) sd->rwmat(k, i) = sd->idxmat(k, i) = rmiss;
      es->sermean[i - 1] = sermean[i - 1];
    }
    es->iopt0 = io.iopt;
    for (int j = 1; j <= es->nspan; ++j) {
      res->nc[j - 1] = nc[j - 1];
      res->crnssf(j, 1) = crn[j - 1];
      es->crnprev[j - 1] = prev[j - 1];
      wk->crnit(j, 1) = prev[j - 1];
      es->avgseg[j - 1] = 10.0f;
    }
    open_report();
  }

  // Three series of constant 2.0 (two over 1001-1010, one over 1006-1010):
  // every index is 1 and so is every chronology, so the differences of the
  // first iteration are exactly prev - 1 and later ones 0.
  void flat_set() {
    load({1001, 1001, 1006}, {1010, 1010, 1010}, [](int, int) { return 2.0f; });
    op.iresid = 0;
    op.imean = 1;
    op.cdspl = 'n';
    op.ctweak = 'n';
    op.cmedian = 'y';
    op.cmean1 = 'y';
    io.iopt = 6;
    prime({2, 2, 2, 2, 2, 3, 3, 3, 3, 3}, std::vector<float>(10, 1.0f),
          {1.5f, 0.75f, 1.75f, 1.0f, 2.0f, 1.5f, 1.25f, 1.125f, 0.5f, 1.5f}, {2.0f, 2.0f, 2.0f});
  }
};

// Expected lines from gfortran with the same format and single-precision
// arithmetic: |d| = 0.5 0.25 0.75 0 1 0.5 0.25 0.125 0.5 0.5, depths 2 (years
// 1-5) and 3: mean 4.375/10, median 0.5; weighted mean 0.39162415, weighted
// median (sqrt(2/3) x 0.5 + 0.5) / 2. The second iteration finds no change.
TEST_F(SfIterTest, ConvergenceTableAndConvergence) {
  flat_set();
  scratch.write("site_SSF_RAW_Data.txt", "STALE LINE OF AN EARLIER RUN\n");
  io.nrestart = 3;
  op.convtst = 0.0001f;
  EXPECT_EQ(sf_iterate(a(), *es), 0);
  EXPECT_EQ(io.niter, 2);
  EXPECT_EQ(io.nrestart, 0);
  EXPECT_EQ(es->nexit, 3);
  EXPECT_TRUE(es->sf.converged);
  const std::vector<std::string> want = {
      "",
      "                                    | -------- SIGNAL FREE CONVERGENCE STATISTICS ------- |",
      "                                    UW MN ABSD     UW MD ABSD     WT MN ABSD     WT MD ABSD",
      " Iter   1  Convergence Criteria:    0.43750000*    0.50000000*    0.39162415*    0.45412415*",
      " Iter   2  Convergence Criteria:    0.00000000*    0.00000000*    0.00000000*    0.00000000*",
  };
  EXPECT_EQ(report(), want);
  EXPECT_FLOAT_EQ(es->stathist(1, 3), 0.39162415f);
  // The chronology of each iteration, and the differences before any spline.
  for (int j = 1; j <= 10; ++j) {
    EXPECT_FLOAT_EQ(wk->crnit(j, 2), 1.0f);
    EXPECT_FLOAT_EQ(wk->crnit(j, 3), 1.0f);
    EXPECT_FLOAT_EQ(wk->crnadj(j, 1), 1.0f);
    EXPECT_FLOAT_EQ(es->diffs(j, 2), 0.0f);
  }
  EXPECT_FLOAT_EQ(es->diffs(3, 1), 0.75f);
  EXPECT_FLOAT_EQ(es->diffs(9, 1), -0.5f);
  // A restart call gives ratios the first call's spread; an index series
  // without spread keeps its values instead of becoming NaN.
  for (int i = 1; i <= 3; ++i)
    for (int k = 1; k <= es->n[i - 1]; ++k) EXPECT_FLOAT_EQ(es->sfidx(k, i), 1.0f);
  // The signal-free files are re-created by every iteration and hold the
  // last one only: the header line, then each series once (its first record
  // begins with its identifier and first year); an older file is gone.
  for (const char* f : {"site_SSF_RAW_Data.txt", "site_SSF_RAW_Curves.txt",
                        "site_SSF_RAW_Ratios.txt"}) {
    SCOPED_TRACE(f);
    const auto lines = scratch.lines(f);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].substr(0, 15), "HEADER LINE ONE");
    int firsts[3] = {0, 0, 0};
    for (const auto& l : lines) {
      EXPECT_EQ(l.find("STALE"), std::string::npos);
      for (int i = 0; i < 3; ++i)
        if (l.rfind(i < 2 ? "S" + std::to_string(i + 1) + "      1001"
                          : std::string("S3      1006"), 0) == 0)
          ++firsts[i];
    }
    for (int i = 0; i < 3; ++i) EXPECT_EQ(firsts[i], 1) << "S" << i + 1;
  }
  // Indices of 1.0 are written in thousandths.
  EXPECT_EQ(scratch.lines("site_SSF_RAW_Ratios.txt")[1].substr(0, 24),
            "S1      1001  1000  1000");
}

// The first iteration is judged by the unweighted mean (0.4375 here) whatever
// the options; the weighted mean (0.39162415) would pass 0.42 at once.
TEST_F(SfIterTest, FirstIterationJudgedByTheUnweightedMean) {
  struct Case {
    float convtst;
    int iopt;
    char cmedian;
    int niter;
  } cases[] = {{0.44f, 8, 'y', 1}, {0.42f, 8, 'n', 2}, {0.42f, 8, 'y', 2}, {0.44f, 6, 'y', 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.convtst << " " << c.iopt << " " << c.cmedian);
    flat_set();
    io.iopt = es->iopt0 = c.iopt;
    op.cmedian = c.cmedian;
    op.convtst = c.convtst;
    EXPECT_EQ(sf_iterate(a(), *es), 0);
    EXPECT_EQ(io.niter, c.niter);
    EXPECT_EQ(report().size(), 3u + c.niter);
  }
}

// With the convergence threshold out of reach and no change after the first
// iteration the loop runs to its limit: 100 lines, marks only where a
// statistic fell below its earlier minimum, nrestart 0.
TEST_F(SfIterTest, LimitOfOneHundredIterations) {
  flat_set();
  op.convtst = -1.0f;
  EXPECT_EQ(sf_iterate(a(), *es), 0);
  EXPECT_EQ(io.niter, 100);
  EXPECT_EQ(io.nrestart, 0);
  EXPECT_FALSE(es->sf.converged);
  const auto lines = report();
  ASSERT_EQ(lines.size(), 3u + 100u);
  EXPECT_EQ(lines[5],
            " Iter   3  Convergence Criteria:    0.00000000     0.00000000     0.00000000     0.00000000 ");
  EXPECT_EQ(lines.back().substr(0, 9), " Iter 100");
}

// A set of fewer than 4 years has no spline of its differences: they are
// used as they are (mean |d| = (0.5 + 0.25 + 0.75) / 3), not reduced by the
// stale contents of a failed fit.
TEST_F(SfIterTest, ShortSetKeepsItsDifferences) {
  load({1001, 1001}, {1003, 1003}, [](int, int) { return 2.0f; });
  op.cdspl = 'y';
  op.convtst = 1e9f;
  io.iopt = 6;
  prime({2, 2, 2}, std::vector<float>(3, 1.0f), {1.5f, 0.75f, 1.75f}, {2.0f, 2.0f});
  es->sf.fit.fill(0.3f);
  sf_iterate(a(), *es);
  EXPECT_FLOAT_EQ(es->stathist(1, 1), 0.5f);
  EXPECT_FLOAT_EQ(es->stathist(1, 2), 0.5f);
}

// The slow part of the differences goes before the statistics: a straight
// line of differences is all slow (a smoothing spline reproduces a line), so
// the first iteration converges, while its stored differences keep the line.
// The spline's stiffness is the mean segment length, truncated.
TEST_F(SfIterTest, SplineOfTheDifferencesIsRemoved) {
  load({1001, 1001}, {1010, 1010}, [](int, int) { return 2.0f; });
  op.cdspl = 'y';
  io.iopt = 6;
  std::vector<float> prev(10);
  for (int j = 1; j <= 10; ++j) prev[j - 1] = 1.5f + 0.05f * j;
  prime(std::vector<int>(10, 2), std::vector<float>(10, 1.0f), prev, {2.0f, 2.0f});
  for (int j = 1; j <= 10; ++j) es->avgseg[j - 1] = 10.7f;
  op.convtst = 0.0001f;  // the line itself (mean 0.775) is far above it
  EXPECT_EQ(sf_iterate(a(), *es), 0);
  EXPECT_EQ(io.niter, 1);
  for (int q = 1; q <= 4; ++q) EXPECT_NEAR(es->stathist(1, q), 0.0f, 1e-5) << q;
  for (int j = 1; j <= 10; ++j) EXPECT_FLOAT_EQ(es->diffs(j, 1), 0.5f + 0.05f * j) << j;
  for (int j = 1; j <= 8; ++j) EXPECT_EQ(wk->nsplv[j - 1], 10) << j;
}

// The mean adjustment of each iteration's chronology and the leading years.
// Two equal series x (so the chronology is their index), horizontal lines,
// no rescaling to the series level: iteration 1 indexes x by its mean 1.12
// and brings the chronology to mean 1 over the years after nlead1 = 3
// (mean of x there 1.1): (x + 0.02) / 1.12. Iteration 2 fits the mean K of
// x / that chronology; its first nlead6 = 4 years keep iteration 1's values,
// and it converges. On a restart call (nrestart 2) ratios take the first
// call's spread sdstd into sfidx, while the chronology used the indices as
// they were. Expected values by /usr/bin/python3 with numpy float32,
// step by step in the same order.
TEST_F(SfIterTest, MeanAdjustmentAndLeadingYearsOfEachIteration) {
  const float x[10] = {1.2f, 0.8f, 1.5f, 1.7f, 0.6f, 1.4f, 0.9f, 1.1f, 1.3f, 0.7f};
  load({1001, 1001}, {1010, 1010}, [&](int, int j) { return x[j - 1]; });
  op.iresid = 0;
  op.imean = 1;
  op.crescl = 'n';
  op.cdspl = 'n';
  op.cmean1 = 'y';
  op.convtst = 50.0f;  // iteration 1 moves by about 99, iteration 2 by about 0.003
  io.iopt = 6;
  io.nrestart = 2;
  prime(std::vector<int>(10, 2), std::vector<float>(10, 1.0f), std::vector<float>(10, 100.0f),
        {1.12f, 1.12f});
  es->nlead1 = 3;
  es->nlead6 = 4;
  es->sdstd[0] = 0.5f;
  es->sdstd[1] = 0.25f;
  EXPECT_EQ(sf_iterate(a(), *es), 0);
  EXPECT_EQ(io.niter, 2);
  const float crn1[10] = {1.0892859f, 0.7321429f, 1.3571429f, 1.5357144f, 0.5535715f,
                          1.2678571f, 0.8214285f, 1.0f,       1.1785715f, 0.6428571f};
  const float idx2[10] = {1.0926744f, 0.7284495f, 1.3658428f, 1.5479553f, 0.5463372f,
                          1.2747866f, 0.8195057f, 1.0016181f, 1.1837305f, 0.6373933f};
  const float crn2[10] = {1.0892859f, 0.7321429f, 1.3571429f, 1.5357144f, 0.5447190f,
                          1.2731684f, 0.8178875f, 1.0f,       1.1821123f, 0.6357751f};
  const float sf1[10] = {1.1295570f, 0.5809191f, 1.5410352f, 1.8153541f, 0.3066004f,
                         1.4038756f, 0.7180786f, 0.9923975f, 1.2667164f, 0.4437597f};
  const float sf2[10] = {1.0746932f, 0.8003742f, 1.2804322f, 1.4175917f, 0.6632148f,
                         1.2118524f, 0.8689539f, 1.0061134f, 1.1432728f, 0.7317945f};
  for (int j = 1; j <= 10; ++j) {
    SCOPED_TRACE(j);
    EXPECT_NEAR(wk->crnit(j, 2), crn1[j - 1], 2e-6);
    EXPECT_NEAR(wk->crnit(j, 3), crn2[j - 1], 2e-6);
    EXPECT_NEAR(res->crnssf(j, 1), crn2[j - 1], 2e-6);
    EXPECT_NEAR(wk->crnadj(j, 1), idx2[j - 1], 2e-6);  // before the adjustment
    EXPECT_NEAR(sd->idxmat(j, 1), idx2[j - 1], 2e-6);
    EXPECT_NEAR(es->idxmatf(j, 2), idx2[j - 1], 2e-6);
    EXPECT_NEAR(es->sfidx(j, 1), sf1[j - 1], 4e-6);
    EXPECT_NEAR(es->sfidx(j, 2), sf2[j - 1], 4e-6);
  }
}

// A criterion that is not a number (here a year whose previous chronology
// is NaN) ends the iterations; the run ends with them: nrestart 0, so the
// main program does not call the engine again on the same data.
TEST_F(SfIterTest, CriterionNotANumberEndsTheRun) {
  flat_set();
  es->crnprev[3] = std::nanf("");
  io.nrestart = 4;
  op.convtst = 0.0001f;
  EXPECT_EQ(sf_iterate(a(), *es), 0);
  EXPECT_EQ(io.niter, 1);
  EXPECT_TRUE(es->sf.critnan);
  EXPECT_EQ(io.nrestart, 0);
  EXPECT_EQ(es->nexit, 4);
}

// Convergence tweaks leave the leading years of low depth out of the
// statistics. nlead6 5: years 6-10 only (|d| 0.5 0.25 0.125 0.5 0.5, depth 3
// = the largest): mean 1.875/5, median 0.5, weighted the same. nlead6 10 (every
// year below depth 6 and the leading years covering the set) leaves no year:
// the statistics then use every year (as without tweaks) rather than NaN.
TEST_F(SfIterTest, TweaksLeaveOutTheLeadingYears) {
  struct Case {
    int nlead6;
    float stat[4];
  } cases[] = {{5, {0.375f, 0.5f, 0.375f, 0.5f}},
               {10, {0.4375f, 0.5f, 0.39162415f, 0.45412415f}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.nlead6);
    flat_set();
    es->nlead6 = c.nlead6;
    op.ctweak = 'y';
    op.convtst = 0.0001f;
    sf_iterate(a(), *es);
    for (int q = 1; q <= 4; ++q) EXPECT_FLOAT_EQ(es->stathist(1, q), c.stat[q - 1]) << q;
    EXPECT_FALSE(es->sf.critnan);
    file_close(rpt);
  }
}

// Signal-free values (ratios, individual curves, addcon 0.5 included in the
// measurements): S1 alone in its first two years keeps them raw and
// unscaled; a chronology value of 0 (year 10) keeps the measurement; the rest
// are m / c brought to the series mean.
TEST_F(SfIterTest, SignalFreeValuesOfRatios) {
  load({1001, 1003}, {1010, 1010},
       [](int k, int j) { return k == 1 ? (j <= 2 ? 3.0f : 2.0f) : 4.0f; });
  op.addcon = 0.5f;
  op.cdspl = 'n';
  op.convtst = 1e9f;
  io.iopt = 6;
  std::vector<float> crn(10, 2.0f);
  crn[9] = 0.0f;
  prime({1, 1, 2, 2, 2, 2, 2, 2, 2, 2}, crn, std::vector<float>(10, 1.0f), {5.0f, 3.0f});
  es->nlead1 = 2;
  EXPECT_EQ(sf_iterate(a(), *es), 0);
  // S1: s = 3 3 | 1 x7, 2 (year 10 raw); mean of s(3..10) = 9/8.
  const float mu1 = 9.0f / 8.0f;
  const float s1[10] = {3, 3, 1, 1, 1, 1, 1, 1, 1, 2};
  for (int k = 1; k <= 10; ++k) {
    const float want = k <= 2 ? s1[k - 1] : s1[k - 1] / mu1 * 5.0f;
    EXPECT_FLOAT_EQ(es->rawmatf(k, 1), want - 0.5f) << "S1 position " << k;
  }
  // S2 (years 3-10): s = 2 x7, 4 (year 10 raw); mean 18/8.
  const float mu2 = 18.0f / 8.0f;
  for (int k = 1; k <= 8; ++k) {
    const float s = k == 8 ? 4.0f : 2.0f;
    EXPECT_FLOAT_EQ(es->rawmatf(k, 2), s / mu2 * 3.0f - 0.5f) << "S2 position " << k;
  }
}

// Under regional curve standardization too, a chronology value of 0 keeps
// the measurement rather than dividing by 0 (which would put an infinity
// into the regional mean and every curve after it).
TEST_F(SfIterTest, RegionalRatiosNeverDivideByZero) {
  load({1001, 1001}, {1010, 1010}, [](int, int) { return 2.0f; });
  op.ircs = 1;
  op.cdspl = 'n';
  op.convtst = 1e9f;
  io.iopt = 6;
  std::vector<float> crn(10, 1.0f);
  crn[4] = 0.0f;
  prime(std::vector<int>(10, 2), crn, std::vector<float>(10, 1.0f), {2.0f, 2.0f});
  es->ncurv = 1;
  es->nage = 10;
  sf_iterate(a(), *es);
  for (int i = 1; i <= 2; ++i)
    for (int k = 1; k <= 10; ++k) EXPECT_FLOAT_EQ(es->sfmat(k, i), 2.0f) << i << " " << k;
  EXPECT_FLOAT_EQ(es->rchist(5, rchist_col(2, 2)), 2.0f);
}

// A regional fit that reaches 0 or below at the oldest ages (a straight line
// through steeply falling widths) indexes the series against their floor
// there, as the standard pass does: every index stays finite and positive.
TEST_F(SfIterTest, RegionalFitAtOrBelowZeroTakesTheFloor) {
  auto width = [](int k, int j) { return std::max(0.05f, 4.0f - 0.06f * j) + 0.01f * k; };
  load({1901, 1901}, {1990, 1990}, width);
  op.ircs = 1;
  op.cdspl = 'n';
  op.convtst = 1e9f;
  io.iopt = 4;
  const std::vector<float> ones(90, 1.0f);
  prime(std::vector<int>(90, 2), ones, ones, {2.0f, 2.0f});
  es->ncurv = 1;
  es->nage = 90;
  sf_iterate(a(), *es);
  int floored = 0;
  for (int i = 1; i <= 2; ++i)
    for (int k = 1; k <= 90; ++k) {
      const float x = sd->idxmat(k, i);
      ASSERT_TRUE(std::isfinite(x) && x > 0.0f) << i << " " << k << " " << x;
      floored += std::fabs(x - width(i, k) / 0.02f) < 1e-3f * x;
    }
  EXPECT_GT(floored, 0) << "the line falls below 0 at the oldest ages";
}

// Regional curve standardization: the records of every series hold its
// signal-free values and its curve less addcon, and its indices, in
// thousandths; the history keeps the mean and fit as fitted (with addcon).
// Measurements 2.5 (2.0 + addcon 0.5) against a chronology of 1: s = 2.5, the
// horizontal regional fit 2.5, indices 1. The per-series view appears for
// each series only while per-series plots are asked for; the iteration's
// regional curve only then too (no refit before the fifth iteration).
TEST_F(SfIterTest, RegionalRecordsLessTheConstant) {
  for (int lot : {1, 0}) {
    SCOPED_TRACE(lot);
    load({1001, 1001}, {1010, 1010}, [](int, int) { return 2.5f; });
    op.ircs = 1;
    op.addcon = 0.5f;
    op.cdspl = 'n';
    op.convtst = 0.0001f;
    io.iopt = 6;
    prime(std::vector<int>(10, 2), std::vector<float>(10, 1.0f), std::vector<float>(10, 1.5f),
          {2.5f, 2.5f});
    es->ncurv = 1;
    es->nage = 10;
    es->lotplt = lot;
    answers(std::string(20, '\n'));
    rec.calls.clear();
    EXPECT_EQ(sf_iterate(a(), *es), 0);
    EXPECT_EQ(io.niter, 2);
    const std::pair<const char*, const char*> files[] = {
        {"site_SSF_RAW_Data.txt", "  2000"},
        {"site_SSF_RAW_Curves.txt", "  2000"},
        {"site_SSF_RAW_Ratios.txt", "  1000"}};
    for (const auto& [f, v] : files) {
      SCOPED_TRACE(f);
      const auto lines = scratch.lines(f);
      ASSERT_GE(lines.size(), 5u);
      std::string want = "S2      1001";
      for (int k = 0; k < 9; ++k) want += v;
      EXPECT_EQ(lines[3], want);
      EXPECT_EQ(lines[4], std::string("S2      1010") + v + " -9999");
    }
    EXPECT_FLOAT_EQ(es->rchist(3, rchist_col(3, 1)), 2.5f);
    EXPECT_FLOAT_EQ(es->rchist(3, rchist_col(3, 2)), 2.5f);
    EXPECT_EQ(drawn("Iteration ##    2"), lot ? 2 : 0);  // "#" doubled for the plot library
    EXPECT_EQ(drawn("Iteration    2  Regional Curve"), lot ? 1 : 0);
    file_close(rpt);
  }
}

// Residuals with individual curves: values below 0 lift the series so that
// its smallest value is exactly 0; a year of depth 1 keeps the measurement.
// Brought to the series level, residuals move by the difference of the means.
TEST_F(SfIterTest, SignalFreeResidualsAreLiftedToZero) {
  struct Case {
    char crescl;
    float want[8];
  } cases[] = {
      // S2: year 1 raw 2; then 5-3 = 2, 2-3 = -1, ...: lifted by 1.
      {'n', {3, 3, 0, 3, 0, 3, 0, 3}},
      // The same less their mean 7/8 plus the series mean 3.5: none below 0.
      {'y', {4.625f, 4.625f, 1.625f, 4.625f, 1.625f, 4.625f, 1.625f, 4.625f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.crescl);
    load({1001, 1001}, {1008, 1008},
         [](int k, int j) { return k == 1 ? 3.0f : (j % 2 ? 2.0f : 5.0f); });
    op.iresid = 1;
    op.crescl = c.crescl;
    op.cdspl = 'n';
    op.convtst = 1e9f;
    io.iopt = 6;
    prime({1, 2, 2, 2, 2, 2, 2, 2}, std::vector<float>(8, 3.0f), std::vector<float>(8, 1.0f),
          {3.0f, 3.5f});
    sf_iterate(a(), *es);
    for (int k = 1; k <= 8; ++k) EXPECT_FLOAT_EQ(es->rawmatf(k, 2), c.want[k - 1]) << k;
    EXPECT_EQ(scratch.exists("site_SSF_RAW_Resids.txt"), true);
    file_close(rpt);
  }
}

// The restart hand-back: the warning while nrestart is at most 10, the
// previous chronology restored, niter one lower, nrestart one higher; at the
// eleventh rise the message, the pause and the final stage (exit count 11).
TEST_F(SfIterTest, RestartHandBackCountsToTenThenTheEleventhRise) {
  flat_set();
  struct Case {
    int nrestart_in;
    bool again;
    bool warning;
  } cases[] = {{0, true, true}, {9, true, true}, {10, false, true}, {11, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.nrestart_in);
    answers("\n");
    io.nrestart = c.nrestart_in;
    io.niter = 8;
    es->nexit = -1;
    for (int j = 1; j <= 10; ++j) res->crnssf(j, 1) = 7.0f;
    EXPECT_EQ(sf_handback(a(), *es), c.again);
    EXPECT_EQ(io.niter, 7);
    EXPECT_EQ(io.nrestart, c.nrestart_in + 1);
    EXPECT_FLOAT_EQ(res->crnssf(3, 1), 1.75f);
    const std::string con = console();
    const std::string warn =
        "\n WARNING: CONVERGENCE TESTS ARE NOT MONOTONIC DECREASING, ITER:     8\n";
    EXPECT_EQ(con.find(warn) != std::string::npos, c.warning);
    const bool eleventh = c.nrestart_in + 1 > 10;
    EXPECT_EQ(con.find(" OKAY, ADDING A CONSTANT TO THE DATA USUALLY RESULTS IN CONVERGENCE\n"
                       " EVENTUALLY WHEN USING FLEXIBLE DATA-ADAPTIVE CURVE FITS LIKE THE\n"
                       " SPLINE OR FRIEDMAN SMOOTHER. BUT NOT THIS TIME. EVEN SO, THE FINAL\n"
                       " CONVERGENCE TRACE MAY BE CLOSE ENOUGH TO FLAT TO BE ACCEPTABLE.\n\n") !=
                  std::string::npos,
              eleventh);
    EXPECT_EQ(con.find(" Hit return to continue ...") != std::string::npos, eleventh);
    EXPECT_EQ(es->nexit, eleventh ? c.nrestart_in + 1 : -1);
    out.str("");
  }
  const auto lines = report();
  int warnings = 0;
  for (const auto& l : lines)
    if (l == " WARNING: CONVERGENCE TESTS ARE NOT MONOTONIC DECREASING, ITER:     8") ++warnings;
  EXPECT_EQ(warnings, 3);
}

// Regional curve standardization: every iteration adds its regional fit to
// the history after the initial curve; with refits from the fifth iteration
// on, the history stops at its 100 entries instead of running past them.
TEST_F(SfIterTest, RegionalCurveHistory) {
  for (bool to_limit : {false, true}) {
    SCOPED_TRACE(to_limit);
    load({1001, 1001}, {1010, 1010}, [](int, int) { return 2.0f; });
    op.ircs = 1;
    op.cdspl = 'n';
    op.convtst = to_limit ? -1.0f : 0.0001f;
    io.iopt = 6;
    io.nrestart = 0;
    prime(std::vector<int>(10, 2), std::vector<float>(10, 1.0f), std::vector<float>(10, 1.5f),
          {2.0f, 2.0f});
    es->ncurv = 1;
    es->nage = 10;
    es->lotplt = 0;
    answers(std::string(1000, '\n'));
    EXPECT_EQ(sf_iterate(a(), *es), 0);
    EXPECT_EQ(io.niter, to_limit ? 100 : 2);
    EXPECT_EQ(es->ncurv, to_limit ? 100 : 3);
    EXPECT_FLOAT_EQ(es->rchist(4, rchist_col(es->ncurv, 1)), 2.0f);
    EXPECT_FLOAT_EQ(es->rchist(4, rchist_col(es->ncurv, 2)), 2.0f);
    EXPECT_FLOAT_EQ(es->sfidx(4, 2), 1.0f);
    // Without per-series plots only the refits are drawn: both series from
    // the fifth iteration (the horizontal line of the fourth holds them).
    EXPECT_EQ(drawn("Iteration    4  Regional Curve"), 0);
    EXPECT_EQ(drawn("Iteration    5  Regional Curve"), to_limit ? 2 : 0);
    file_close(rpt);
  }
}

}  // namespace

// The fits of an iteration run on several threads, each keeping its console
// lines aside: they reach the console in series order. 45 series of 5 to 19
// values (series k has 5 + (k - 1) mod 15) are too short for the negative
// exponential, and each fit says so with its own count.
TEST_F(SfIterTest, FitLinesOfAnIterationComeInSeriesOrder) {
  setenv("TARVENHOLD_THREADS", "8", 1);
  const int nser = 45;
  std::vector<int> first(nser, 1001), last(nser);
  for (int k = 1; k <= nser; ++k) last[k - 1] = 1000 + 5 + (k - 1) % 15;
  load(first, last, [](int k, int j) { return 2.0f + 0.1f * static_cast<float>((k * j) % 7); });
  op.cdspl = 'n';
  op.convtst = 1e9f;  // one iteration
  io.iopt = 2;
  std::vector<int> nc(19);
  for (int j = 1; j <= 19; ++j)
    for (int k = 1; k <= nser; ++k) nc[j - 1] += j <= last[k - 1] - 1000;
  prime(nc, std::vector<float>(19, 1.0f), std::vector<float>(19, 1.5f),
        std::vector<float>(nser, 2.0f));
  EXPECT_EQ(sf_iterate(a(), *es), 0);
  std::vector<std::string> got;
  for (const auto& l : testkit::split_lines(console()))
    if (l.rfind(">> sbr curve:", 0) == 0) got.push_back(l);
  ASSERT_EQ(got.size(), static_cast<size_t>(nser));
  for (int k = 1; k <= nser; ++k) {
    char want[64];
    std::snprintf(want, sizeof want, ">> sbr curve:  only%3d values, no exponential curve fit",
                  5 + (k - 1) % 15);
    EXPECT_EQ(got[k - 1], want) << "series " << k;
  }
}
