// korvane's set-up, year alignment, base names and the redo return.
#include <cmath>

#include "engine/adjust.h"
#include "engine/stdpass.h"
#include "series/savcen.h"
#include "tests/engine/engine_fixture.h"

namespace {

// Three series of the set 1901-1960: S1 1901-1960, S2 1911-1960, S3 1921-1950.
float width(int k, int j) { return 1.0f + 0.01f * static_cast<float>(j) + 0.1f * k; }

struct Korvane : EngineTest {
  void three() { load({1901, 1911, 1921}, {1960, 1960, 1950}, width); }
};

TEST_F(Korvane, SetupGivesSpansSegmentLengthsAndTreeAges) {
  three();
  op.ircs = 1;              // a regional-curve call keeps a curve history
  es->rchist(1, 1) = 5.0f;  // left from an earlier run: must be reset
  es->rchist(60, 200) = 5.0f;
  answers("\n");  // the plot options menu of the set-up plot
  auto a = args();
  korvane_setup(a, *es);
  EXPECT_TRUE(all_read());
  EXPECT_EQ(es->f0, 1901);
  EXPECT_EQ(es->lastyr, 1960);
  EXPECT_EQ(es->nspan, 60);
  EXPECT_EQ(es->n[0], 60);
  EXPECT_EQ(es->n[1], 50);
  EXPECT_EQ(es->n[2], 30);
  EXPECT_EQ(es->off[1], 10);
  EXPECT_EQ(es->off[2], 20);
  EXPECT_EQ(es->dorbar, 'n');
  EXPECT_EQ(es->rchist(1, 1), -999.0f);
  EXPECT_EQ(es->rchist(60, 200), -999.0f);
  // Hand values: years 1901-1910 hold S1 alone (60 values, age = year - 1900);
  // 1911-1920 S1 and S2; 1921-1950 all three; 1951-1960 S1 and S2.
  struct Year { int y; float seg, age; int nc; };
  const Year years[] = {{5, 60.0f, 5.0f, 1},        {15, 55.0f, 10.0f, 2},
                        {25, 140.0f / 3, 15.0f, 3}, {50, 140.0f / 3, 40.0f, 3},
                        {55, 55.0f, 50.0f, 2},      {60, 55.0f, 55.0f, 2}};
  for (const Year& c : years) {
    EXPECT_NEAR(es->avgseg[c.y - 1], c.seg, 1e-4) << c.y;
    EXPECT_NEAR(es->mtreeage[c.y - 1], c.age, 1e-4) << c.y;
    EXPECT_EQ(res->nc[c.y - 1], c.nc) << c.y;
    EXPECT_EQ(wk->curv[c.y - 1], 0.0f);
  }
  // idxmat keeps the tree ages year-aligned, exactly in each series' years.
  EXPECT_EQ(sd->idxmat(10, 2), rmiss);
  EXPECT_EQ(sd->idxmat(11, 2), 1.0f);
  EXPECT_EQ(sd->idxmat(50, 3), 30.0f);
  EXPECT_EQ(sd->idxmat(51, 3), rmiss);
  EXPECT_EQ(drawn("Mean Segment Length And Mean Tree Age"), 1);
  EXPECT_EQ(drawn(" Mean Segment Length"), 1);
  EXPECT_EQ(drawn("Mean Approx Tree Age"), 1);
}

TEST_F(Korvane, RedoAndRestartCallsShowNoSetupPlot) {
  struct Case { int iredo, nrestart; const char* why; };
  const Case cases[] = {{1, 0, "call after a redo request"}, {0, 3, "restart call"}};
  for (const Case& c : cases) {
    three();
    io.iredo = c.iredo;
    io.nrestart = c.nrestart;
    answers("");  // any read would stop the run: nothing may be asked
    auto a = args();
    korvane_setup(a, *es);
    EXPECT_EQ(drawn("Mean Segment Length And Mean Tree Age"), 0) << c.why;
  }
}

TEST_F(Korvane, SetupRefusesSeriesOutsideTheSpan) {
  three();
  sd->iyrtab(3, 2) = 1970;  // beyond the totals row's last year
  answers("");
  auto a = args();
  try {
    korvane_setup(a, *es);
    FAIL() << "no stop";
  } catch (const RunStop& s) {
    EXPECT_EQ(s.status, 1);
    EXPECT_NE(s.text.find("outside the data set's span"), std::string::npos);
  }
}

// Option 0 makes the indices the measurements, so after the shift idxmat and
// rwmat must agree cell for cell.
TEST_F(Korvane, YearAlignmentMovesLaterSeriesIntoTheirYears) {
  three();
  io.iopt = 0;
  op.addcon = 0.0f;
  answers("\n");  // set-up plot of the first call; nothing else draws before the shift
  auto a = args();
  for (int call = 0; call < 2; ++call) {
    if (call == 1) {  // a restart call: rows 1..n rebuilt, as the main program does
      for (int k = 1; k <= 3; ++k)
        for (int j = 1; j <= es->n[k - 1]; ++j) sd->rwmat(j, k) = width(k, j);
      io.nrestart = 1;
    }
    korvane_setup(a, *es);
    if (call == 0) {  // the set-up's cells are the cells the indices will occupy
      for (int k = 1; k <= 3; ++k)
        for (int r = 1; r <= 100; ++r) {
          const bool in_span = r > es->off[k - 1] && r <= es->off[k - 1] + es->n[k - 1];
          EXPECT_EQ(sd->idxmat(r, k) != rmiss, in_span) << k << " " << r;
        }
    }
    std_detrend(a, *es);
    EXPECT_EQ(sd->rwmat(1, 2), width(2, 1)) << "left-justified before the shift";
    yralign(a, *es);
    // Of both matrices only the series' own years are read.
    for (int k = 1; k <= 3; ++k) {
      const int off = es->off[k - 1], n = es->n[k - 1];
      for (int r = off + 1; r <= off + n; ++r) {
        const float want = width(k, r - off);
        EXPECT_EQ(sd->rwmat(r, k), want) << "call " << call << " series " << k << " row " << r;
        EXPECT_EQ(sd->idxmat(r, k), want) << "call " << call << " series " << k << " row " << r;
      }
    }
  }
  EXPECT_EQ(es->wts(60, 3), rmiss) << "weights reset after the shift";
}

// Regional curve standardization: decaying widths, so the regional curve is
// a falling curve by age.
float decay(int k, int j) { return 0.5f + 2.0f * std::exp(-0.03f * j) + 0.05f * k; }

// The redo return: the standard files are open under the base name, rwmat is
// still left-justified, idxmat holds the tree ages, iredo is 1.
TEST_F(Korvane, RedoReturnAndBaseNames) {
  struct Case { const char* datfil; const char* base; const char* why; };
  const Case cases[] = {
      {"site.rwl", "site", "characters before the first dot"},
      {"my.site.rwl", "my", "several dots: the first one cuts"},
      {"plain", "plain", "no dot: up to the last non-blank"},
      {" a b.rwl", " a b", "leading and inner blanks kept"},
      {".rwl", "", "a leading dot: the suffixes alone"},
  };
  for (const Case& c : cases) {
    load({1901, 1911, 1921}, {1960, 1960, 1950}, decay);
    es = std::make_unique<EngineState>();
    op.datfil = pad(c.datfil, 50);
    op.ircs = 1;
    io = KorvaneInOut{};
    io.iopt = -2;
    op.istart = 10;
    answers("\n\nT\n");  // set-up plot, initial regional curve plot, "T" to the redo question
    korvane(*sd, op, io, *res, *wk, *es);
    EXPECT_TRUE(all_read()) << c.why;
    EXPECT_EQ(io.iredo, 1) << c.why;
    for (const char* suffix : {"_STD_RAW_Data.txt", "_STD_RAW_Curves.txt", "_STD_RAW_Ratios.txt"})
      EXPECT_TRUE(scratch.exists(std::string(c.base) + suffix)) << c.why << " " << suffix;
    EXPECT_TRUE(file_is_open(es->u30)) << "the standard files stay open";
    EXPECT_EQ(sd->rwmat(1, 2), decay(2, 1)) << "still left-justified";
    EXPECT_EQ(sd->idxmat(11, 2), 1.0f) << "the set-up's tree ages";
    EXPECT_EQ(drawn("Initial RC and MVF fit"), 1);
    rec.calls.clear();
    file_close_all();
  }
  EXPECT_NE(console().find("Different RCS detrending? [T]rue or <[F]>alse"), std::string::npos);
}

// The call after a redo: no set-up plot, the regional curve again, and a
// RETURN to the redo question clears iredo.
TEST_F(Korvane, RedoCallClearsIredoOnFalse) {
  load({1901, 1911, 1921}, {1960, 1960, 1950}, decay);
  op.ircs = 1;
  io.iopt = -2;
  io.iredo = 1;
  op.istart = 10;
  answers("\n\n\n\n");  // regional curve plot, RETURN to the three questions
  auto a = args();
  korvane_setup(a, *es);
  EXPECT_EQ(rcs_start(a, *es), 0);
  EXPECT_TRUE(all_read());
  EXPECT_EQ(io.iredo, 0);
  EXPECT_EQ(es->lotplt, 0);
  EXPECT_EQ(drawn("Mean Segment Length And Mean Tree Age"), 0);
}

}  // namespace

namespace {

// A whole call without a running-RBAR window: phases 7 and 10 do not run, so
// no RBAR table is written and crnstb is left as the caller gave it. Every
// console read of such a call is a plot options menu, answered by RETURN.
TEST_F(Korvane, WholeCallWithoutRunningRbar) {
  load({1901, 1911, 1921, 1901}, {1960, 1960, 1950, 1955},
       [](int k, int j) { return 1.0f + 0.2f * std::sin(0.5f * (j + 3 * k)) + 0.01f * j; });
  io.iopt = 4;
  op.nw = 0;
  for (int y = 1; y <= 60; ++y) res->crnstb(y, 1) = res->crnstb(y, 2) = 7.0f;
  std::string enter;
  for (int k = 0; k < 200; ++k) enter += "\n";
  answers(enter);
  korvane(*sd, op, io, *res, *wk, *es);
  EXPECT_EQ(io.nrestart, 0);
  EXPECT_GE(io.niter, 1);
  for (int y = 1; y <= 60; ++y) {
    EXPECT_EQ(res->crnstb(y, 1), 7.0f);
    EXPECT_EQ(res->crnstb(y, 2), 7.0f);
  }
  EXPECT_FALSE(scratch.exists("site_Std_RBAR.txt"));
  EXPECT_FALSE(scratch.exists("site_Ssf_RBAR.txt"));
  for (const char* f : {"site_STD_RAW_Data.txt", "site_STD_RAW_Curves.txt", "site_STD_RAW_Ratios.txt",
                        "site_SSF_RAW_Data.txt", "site_SSF_RAW_Curves.txt", "site_SSF_RAW_Ratios.txt"})
    EXPECT_TRUE(scratch.exists(f)) << f;
  EXPECT_NE(sd->idxmat(11, 2), rmiss) << "series 2 from its first year, 1911";
  EXPECT_EQ(res->nc[0], 2) << "left year-aligned";
}

}  // namespace
