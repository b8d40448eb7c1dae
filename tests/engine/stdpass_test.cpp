// The standard detrending pass: file names and contents, the curve floor,
// option 0, the regional-curve start and its dialogue, restart calls.
#include <cmath>

#include "engine/stdpass.h"
#include "series/savcen.h"
#include "tests/engine/engine_fixture.h"

namespace {

struct StdPass : EngineTest {
  // Set-up of a call (no plot: the tests of the pass do not look at it).
  KorvaneArgs start() {
    io.iredo = 1;
    auto a = args();
    korvane_setup(a, *es);
    es->lbase = lbasnm(op.datfil);
    io.iredo = 0;
    return a;
  }
};

TEST_F(StdPass, FileNamesByIndexKindPowerTransformAndOption) {
  struct Case { int iresid, iptran, iopt; const char* data; const char* curves; const char* indices; const char* why; };
  const Case cases[] = {
      {0, 0, 6, "_STD_RAW_Data.txt", "_STD_RAW_Curves.txt", "_STD_RAW_Ratios.txt", "ratios"},
      {0, 1, 6, "_STD_RAW_Data.txt", "_STD_RAW_Curves.txt", "_STD_RAW_Ratios.txt",
       "ratios keep RAW even when power-transformed"},
      {1, 0, 6, "_STD_RAW_Data.txt", "_STD_RAW_Curves.txt", "_STD_RAW_Resids.txt", "residuals"},
      {1, 1, 6, "_STD_PTR_Data.txt", "_STD_PTR_Curves.txt", "_STD_PTR_Resids.txt",
       "power-transformed residuals"},
      {0, 0, 0, "_STD_RAW_Data.txt", "_STD_RAW_Curves.txt", nullptr, "option 0: no indices file"},
  };
  int k = 0;
  for (const Case& c : cases) {
    load({1901}, {1930}, [](int, int j) { return 1.0f + 0.1f * j; });
    const std::string base = "b" + std::to_string(++k);
    op.datfil = pad(base + ".rwl", 50);
    op.iresid = c.iresid;
    op.iptran = c.iptran;
    io.iopt = c.iopt;
    auto a = start();
    std_open_files(a, *es);
    std_detrend(a, *es);
    for (const char* suffix : {c.data, c.curves}) {
      ASSERT_TRUE(scratch.exists(base + suffix)) << c.why << " " << suffix;
      EXPECT_EQ(scratch.lines(base + suffix)[0], sd->hdrtxt[0]) << c.why;
    }
    if (c.indices) {
      EXPECT_TRUE(scratch.exists(base + c.indices)) << c.why;
    }
    for (const char* kind : {"_STD_RAW_Ratios.txt", "_STD_RAW_Resids.txt", "_STD_PTR_Resids.txt"}) {
      if (!c.indices || std::string(kind) != c.indices) {
        EXPECT_FALSE(scratch.exists(base + kind)) << c.why << " " << kind;
      }
    }
  }
}

// Horizontal lines (option 6) are the series' means, so every value is a hand
// value. S1: 0.25 throughout, below its floor 0.5; S2: 1, 3, 1, 3, ... whose
// mean is 2. The constant 0.1 is in the measurements and out of the records.
TEST_F(StdPass, HorizontalLinesFloorsRecordsAndFiles) {
  load({1901, 1901}, {1930, 1930}, [](int k, int j) {
    return (k == 1 ? 0.25f : (j % 2 == 1 ? 1.0f : 3.0f)) + 0.1f;
  });
  crvmin[0] = 0.5f;
  op.addcon = 0.1f;
  io.iopt = 6;
  auto a = start();
  std_open_files(a, *es);
  std_detrend(a, *es);
  EXPECT_EQ(es->ioptit(1, 1), 6);
  EXPECT_NEAR(es->sermean[0], 0.35f, 1e-6);
  EXPECT_NEAR(es->sermean[1], 2.1f, 1e-5);
  for (int j = 1; j <= 30; ++j) {
    EXPECT_NEAR(es->crvmat0(j, 1), 0.4f, 1e-6) << "S1 curve 0.35 raised to the floor 0.5, less 0.1";
    EXPECT_NEAR(es->idxmat0(j, 1), 0.35f / 0.5f, 1e-6);
    EXPECT_NEAR(es->crvmat0(j, 2), 2.0f, 1e-5);
    EXPECT_NEAR(es->rawmat0(j, 2), j % 2 == 1 ? 1.0f : 3.0f, 1e-6);
    EXPECT_NEAR(sd->idxmat(j, 2), (j % 2 == 1 ? 1.1f : 3.1f) / 2.1f, 1e-5);
  }
  // S2's indices 1.1/2.1, 3.1/2.1, ... lie 1/2.1 either side of their mean 1:
  // sd = (1/2.1) * sqrt(30/29).
  EXPECT_NEAR(es->sdstd[1], (1.0f / 2.1f) * std::sqrt(30.0f / 29.0f), 1e-5);
  // Decadal layout: the 1901 line holds 1901-1909, the 1910 line ten values and the tag.
  const auto curves = scratch.lines("site_STD_RAW_Curves.txt");
  EXPECT_EQ(curves[1], "S1      1901   400   400   400   400   400   400   400   400   400");
  EXPECT_EQ(curves[2].substr(0, 12), "S1      1910");
  EXPECT_EQ(curves[2].substr(74), "stdcrv");
  const auto data = scratch.lines("site_STD_RAW_Data.txt");
  EXPECT_EQ(data[5], "S2      1901  1000  3000  1000  3000  1000  3000  1000  3000  1000");
  EXPECT_EQ(data[6].substr(74), "stdraw");
  const auto idx = scratch.lines("site_STD_RAW_Ratios.txt");
  EXPECT_EQ(idx[5], "S2      1901   524  1476   524  1476   524  1476   524  1476   524");
  EXPECT_EQ(idx[6].substr(74), "stdind");
}

// Rings of 1000 mm or more do not fit the per-series files in thousandths:
// such a series is written in hundredths with the 999 end marker, named once
// on the console; a value that fits neither stops the run and leaves none of
// the stage's files, complete or cut.
TEST_F(StdPass, SeriesTooLargeForThousandthsAndValuesThatFitNeither) {
  load({1901, 1901}, {1930, 1930}, [](int k, int j) {
    return k == 1 ? 1.0f : (j % 2 == 1 ? 1500.0f : 1700.0f);
  });
  io.iopt = 6;
  auto a = start();
  std_open_files(a, *es);
  std_detrend(a, *es);
  const auto data = scratch.lines("site_STD_RAW_Data.txt");
  EXPECT_EQ(data[1], "S1      1901  1000  1000  1000  1000  1000  1000  1000  1000  1000");
  EXPECT_EQ(data[5], "S2      1901150000170000150000170000150000170000150000170000150000");
  EXPECT_EQ(data[8], "S2      1930170000   999");
  EXPECT_EQ(scratch.lines("site_STD_RAW_Curves.txt")[5].substr(0, 24), "S2      1901160000160000")
      << "the line through the mean, 1600";
  EXPECT_EQ(scratch.lines("site_STD_RAW_Ratios.txt")[8], "S2      1930  1063 -9999")
      << "the indices (1700 / 1600) fit thousandths";
  const std::string note =
      " Series S2 does not fit thousandths: written in hundredths with the 999 end marker";
  EXPECT_EQ(console(), note + "\n") << "once, for the data and the curves";

  sd->rwmat(4, 2) = 20000.0f;
  auto b = start();
  std_open_files(b, *es);
  try {
    std_detrend(b, *es);
    ADD_FAILURE() << "no stop";
  } catch (const RunStop& stop) {
    EXPECT_EQ(stop.status, 1);
    EXPECT_EQ(stop.text, " Series S2, year 1904: a value fits neither thousandths nor hundredths; "
                         "site_STD_RAW_Data.txt not written");
  }
  for (const char* f : {"site_STD_RAW_Data.txt", "site_STD_RAW_Curves.txt", "site_STD_RAW_Ratios.txt"})
    EXPECT_FALSE(scratch.exists(f)) << f;
}

TEST_F(StdPass, OptionZeroKeepsMeasurementsAsIndices) {
  load({1901}, {1930}, [](int, int j) { return 1.0f + 0.1f * j; });
  io.iopt = 0;
  auto a = start();
  std_open_files(a, *es);
  std_detrend(a, *es);
  EXPECT_EQ(es->ioptit(1, 2), 6) << "option 0 fits the horizontal line";
  for (int j = 1; j <= 30; ++j) {
    EXPECT_EQ(sd->idxmat(j, 1), 1.0f + 0.1f * j);
    EXPECT_NEAR(es->crvmat0(j, 1), 1.0f + 0.1f * 15.5f, 1e-5) << "the line through the mean";
  }
  EXPECT_FALSE(scratch.exists("site_STD_RAW_Ratios.txt"));
}

TEST_F(StdPass, RestartCallWritesNoFileAndKeepsSpread) {
  load({1901}, {1930}, [](int, int j) { return 1.0f + 0.1f * (j % 3); });
  io.iopt = 6;
  auto a = start();
  std_open_files(a, *es);
  std_detrend(a, *es);
  const auto before = scratch.read("site_STD_RAW_Data.txt");
  const float sdfirst = es->sdstd[0];
  for (int j = 1; j <= 30; ++j) sd->rwmat(j, 1) += 0.1f;  // the restart's constant
  op.addcon = 0.1f;
  io.nrestart = 1;
  auto b = start();
  std_detrend(b, *es);
  EXPECT_EQ(scratch.read("site_STD_RAW_Data.txt"), before);
  EXPECT_EQ(es->sdstd[0], sdfirst);
  EXPECT_NEAR(es->rawmat0(1, 1), 1.1f, 1e-6) << "measurements less the constant";
}

float decay(int k, int j) { return 0.5f + 2.0f * std::exp(-0.03f * j) + 0.05f * k; }

// Under RCS with a pith offset of 5, position j of the series is read from
// the regional curve at age j + 5, in the indices and in the curves records.
TEST_F(StdPass, RegionalCurveReadAtPithOffsetAges) {
  load({1901, 1911, 1921}, {1960, 1960, 1950}, decay);
  sd->pithoff[0] = 5;
  sd->usepith = 1;
  op.ircs = 1;
  op.istart = 10;
  op.addcon = 0.1f;
  io.iopt = -2;
  answers("\n\n\n\n\n");  // curve plot, three RETURNs, index plot
  auto a = start();
  std_open_files(a, *es);
  ASSERT_EQ(rcs_start(a, *es), 0);
  std::vector<float> fit(wk->curv.begin(), wk->curv.begin() + es->nage);
  std_detrend(a, *es);
  EXPECT_TRUE(all_read());
  ASSERT_GE(es->nage, 65);
  for (int j = 1; j <= 60; ++j) {
    EXPECT_NEAR(es->crvmat0(j, 1), fit[j + 5 - 1] - 0.1f, 1e-5) << j;
    EXPECT_NEAR(es->idxmat0(j, 1), decay(1, j) / fit[j + 5 - 1], 1e-5) << j;
  }
  for (int j = 1; j <= 50; ++j) EXPECT_NEAR(es->crvmat0(j, 2), fit[j - 1] - 0.1f, 1e-5) << j;
  EXPECT_EQ(es->ncurv, 1);
  for (int k = 1; k <= es->nage; ++k) {
    EXPECT_EQ(es->rchist(k, 1), es->rmean[k - 1]);
    EXPECT_EQ(es->rchist(k, 2), fit[k - 1]);
  }
  EXPECT_EQ(drawn("Initial RC and MVF fit"), 1);
}

TEST_F(StdPass, RegionalDialogueTruncationAndPlotsQuestion) {
  load({1901, 1911, 1921}, {1960, 1960, 1950}, decay);
  op.ircs = 1;
  op.istart = 10;
  io.iopt = -2;
  // Curve plot, F, T (truncate), "abc" (asked again), -5 and 61 (no such
  // ages: said so, asked again), 40, curve plot again, F, F, and "y" to
  // "Plot lots of tree rings?".
  answers("\nF\nT\nabc\n-5\n61\n40\n\nf\nF\ny\n");
  auto a = start();
  EXPECT_EQ(rcs_start(a, *es), 0);
  EXPECT_TRUE(all_read());
  EXPECT_EQ(es->nfit, 40);
  EXPECT_EQ(es->lotplt, 1);
  EXPECT_EQ(io.iredo, 0);
  EXPECT_EQ(drawn("Initial RC and MVF fit"), 2) << "refitted after the truncation age";
  const std::string con = console();
  EXPECT_NE(con.find("Optimum common interval"), std::string::npos);
  EXPECT_NE(con.find("   Enter Biological Year beyond which not to use\n"), std::string::npos);
  EXPECT_NE(con.find(" Truncate Regional Curve?  [T]rue or <[F]>alse   ==> "), std::string::npos);
  // The oldest series has 60 values: ages 1 to 60.
  for (const char* refused : {"-5", "61"})
    EXPECT_NE(con.find(std::string("\n   Biological year ") + refused +
                       " cannot be used: enter 0 (every age) to 60\n"),
              std::string::npos)
        << refused;
  size_t asked = 0;
  for (size_t p = 0; (p = con.find("Enter Biological Year", p)) != std::string::npos; ++p) ++asked;
  EXPECT_EQ(asked, 4u);
}

// Regional option -4 takes a positive width as a number of points and a
// negative one as a percentage of the ages fitted, and says which fraction
// it used (here 60 ages, or the first 30 after a truncation).
TEST_F(StdPass, LowessWidthSaysItsFraction) {
  struct Case {
    int iparm;
    const char* answers;
    const char* says;
  } cases[] = {
      {12, "\nF\nF\nF\n", " Lowess window: 12 points of the 60 ages fitted, smoothing fraction 0.2000\n"},
      {-25, "\nF\nF\nF\n", " Lowess window: 25 percent of the 60 ages fitted, smoothing fraction 0.2500\n"},
      {12, "\nF\nT\n30\n\nF\nF\nF\n",
       " Lowess window: 12 points of the 30 ages fitted, smoothing fraction 0.4000\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    load({1901, 1911, 1921}, {1960, 1960, 1950}, decay);
    op.ircs = 1;
    op.iparm = c.iparm;
    io.iopt = -4;
    answers(c.answers);
    auto a = start();
    EXPECT_EQ(rcs_start(a, *es), 0);
    EXPECT_TRUE(all_read());
    EXPECT_NE(console().find(c.says), std::string::npos) << console();
  }
}

// A straight line (regional option 4) through widths that fall to the floor
// of the data goes below zero at the oldest ages: one warning, one pause.
// Kept, such a curve would give negative (at 0, infinite) ratios: there each
// series is indexed against its floor 0.02, while the regional curve history
// keeps the fit as it is.
TEST_F(StdPass, NegativeRegionalCurveWarnsOnceAndSeriesTakeTheirFloor) {
  auto width = [](int k, int j) { return std::max(0.05f, 4.0f - 0.06f * j) + 0.01f * k; };
  load({1901, 1901}, {1990, 1990}, width);
  op.ircs = 1;
  io.iopt = 4;
  answers("\n\n\n\n\n\n");  // curve plot, the pause, three RETURNs, index plot
  auto a = start();
  EXPECT_EQ(rcs_start(a, *es), 0);
  const std::vector<float> fit(wk->curv.begin(), wk->curv.begin() + 90);
  std_detrend(a, *es);
  EXPECT_TRUE(all_read());
  int floored = 0;
  for (int k = 1; k <= 2; ++k)
    for (int j = 1; j <= 90; ++j) {
      const float c = fit[j - 1] <= 0.0f ? 0.02f : fit[j - 1];
      floored += fit[j - 1] <= 0.0f;
      EXPECT_EQ(es->crvmat0(j, k), c) << k << " " << j;
      EXPECT_NEAR(sd->idxmat(j, k), width(k, j) / c, 1e-4f * width(k, j) / c) << k << " " << j;
      EXPECT_EQ(es->rchist(j, 2), fit[j - 1]) << j;
    }
  EXPECT_GT(floored, 0) << "the fit reaches 0 or below at the oldest ages";
  const std::string con = console();
  const std::string warn = "       Regional Curve goes south (negative)\n";
  ASSERT_NE(con.find(warn), std::string::npos);
  EXPECT_EQ(con.find(warn), con.rfind(warn)) << "only the first negative age warns";
  EXPECT_NE(con.find("    Suggest choosing another RCS configuration.\n"), std::string::npos);
  EXPECT_NE(con.find(std::string(19, ' ') + "Hit RETURN to Continue"), std::string::npos);
}

}  // namespace
