#include "chronology/robsum.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "common/constants.h"
#include "platform/console.h"
#include "tests/chronology/console_capture.h"

namespace {

constexpr float M = rmiss;

// A year-aligned set of 8 series over 8 years; each row shows one case.
const std::vector<std::vector<float>> rows = {
    {0.77f, M, M, M, M, M, M, M},                           // 1: one value
    {1.0f, 1.3f, 0.8f, M, M, M, M, M},                      // 2: three values
    {1.25f, 1.25f, 1.25f, 1.25f, 1.25f, 1.25f, 1.25f, M},   // 3: seven equal values
    {1.02f, 0.97f, 1.10f, 0.88f, 1.05f, 0.93f, 1.01f, 9.5f},  // 4: one extreme outlier
    {1.0f, -999.5f, M, 1.2f, M, M, M, M},                   // 5: -999.5 is a value, -999.0 is not
    {0.82f, 1.15f, 0.97f, 1.31f, 0.74f, 1.06f, 0.99f, 1.22f},  // 6: eight ordinary values
    {0.9f, 1.4f, M, 1.0f, 1.1f, 0.7f, M, M},                  // 7: five values, the last shortcut
    {0.9f, 1.4f, M, 1.0f, 1.1f, 0.7f, 1.05f, M},              // 8: six values, the first biweight
};

struct Chron {
  Matrix<float> x{10, 8}, wt{10, 4};
  float crn[10], crnsd[10], varrat[10];
  int nc[10];
  explicit Chron(int imean, const std::vector<std::vector<float>>& r = rows) {
    for (int j = 1; j <= 10; ++j)
      for (int i = 1; i <= 8; ++i) x(j, i) = M;
    for (size_t j = 0; j < r.size(); ++j)
      for (int i = 0; i < 8; ++i) x(static_cast<int>(j) + 1, i + 1) = r[j][i];
    robsum(x, wt, static_cast<int>(r.size()), 8, crn, crnsd, varrat, nc, imean);
  }
};

// Biweight reference: numpy in double precision from the defining formulas
// (median and raw MAD in float32, u = (x - T) / (7.5 MAD), four passes, weights
// of pass 4, ratio = sample variance / scale^2, fourths of the sorted weights);
// years 7 and 8 from biwgt() and wtstats() of tests/tools/chronology_ref.py.
TEST(Robsum, BiweightChronologyYearByYear) {
  Chron c(2);
  const int nc_want[] = {1, 3, 7, 8, 3, 8, 5, 6};
  for (int j = 0; j < 8; ++j) EXPECT_EQ(c.nc[j], nc_want[j]) << "year " << j + 1;

  // One value: itself, scale and ratio 0, weights 1.
  EXPECT_EQ(c.crn[0], 0.77f);
  EXPECT_EQ(c.crnsd[0], 0.0f);
  EXPECT_EQ(c.varrat[0], 0.0f);
  // Two to five values: median, 1.5 MAD, ratio 1.
  EXPECT_FLOAT_EQ(c.crn[1], 1.0f);
  EXPECT_NEAR(c.crnsd[1], 0.3f, 1e-6f);
  EXPECT_EQ(c.varrat[1], 1.0f);
  // Six or more identical values: that value, scale 0 (the MAD), ratio 1.
  EXPECT_EQ(c.crn[2], 1.25f);
  EXPECT_EQ(c.crnsd[2], 0.0f);
  EXPECT_EQ(c.varrat[2], 1.0f);
  // The outlier gets weight 0 and does not pull the location.
  EXPECT_NEAR(c.crn[3], 0.9948067567635552, 1e-6);
  EXPECT_NEAR(c.crnsd[3], 0.08151956148972861, 1e-6);
  EXPECT_NEAR(c.varrat[3], 1361.5514757830817, 1e-2);
  EXPECT_EQ(c.wt(4, 1), 0.0f);
  EXPECT_NEAR(c.wt(4, 2), 0.9005989944978869, 1e-6);
  EXPECT_NEAR(c.wt(4, 3), 0.9697472921088303, 1e-6);
  EXPECT_NEAR(c.wt(4, 4), 0.9947469405447095, 1e-6);
  // -999.5 is averaged (as the median of three it is not the location).
  EXPECT_FLOAT_EQ(c.crn[4], 1.0f);
  // Exactly five values (asymmetric, so the passes would move the location):
  // still the median and 1.5 MAD (deviations 0.1 0.4 0 0.1 0.3, MAD 0.1).
  EXPECT_FLOAT_EQ(c.crn[6], 1.0f);
  EXPECT_NEAR(c.crnsd[6], 0.15f, 1e-6f);
  EXPECT_EQ(c.varrat[6], 1.0f);
  // Years through the passes: eight ordinary values, and six, the fewest
  // that take them; location, scale, ratio and the weights' summary.
  const struct {
    int year;
    double crn, crnsd, varrat, wt[4];
  } passes[] = {
      {6, 1.0335200985039137, 0.20425680760972664, 0.9010568527928982,
       {0.8839257115038468, 0.9171653198367602, 0.9667624845962135, 0.9958884487799355}},
      {8, 1.0118495248144075, 0.24401378790367306, 0.9027130699100844,
       {0.5365355014801025, 0.683677613735199, 0.9642688035964966, 0.9948956966400146}},
  };
  for (const auto& p : passes) {
    EXPECT_NEAR(c.crn[p.year - 1], p.crn, 1e-6) << "year " << p.year;
    EXPECT_NEAR(c.crnsd[p.year - 1], p.crnsd, 1e-6) << "year " << p.year;
    EXPECT_NEAR(c.varrat[p.year - 1], p.varrat, 1e-5) << "year " << p.year;
    for (int k = 1; k <= 4; ++k) EXPECT_NEAR(c.wt(p.year, k), p.wt[k - 1], 1e-6) << "year " << p.year;
  }
  // Fewer than six values: the weight summary is 1.0 throughout.
  for (int j : {1, 2, 5, 7})
    for (int k = 1; k <= 4; ++k) EXPECT_EQ(c.wt(j, k), 1.0f) << "year " << j;
}

// numpy: mean and std(ddof=1) of the float32 values.
TEST(Robsum, ArithmeticMeanChronology) {
  Chron c(1);
  EXPECT_EQ(c.crn[0], 0.77f) << "one value: itself whatever the method";
  EXPECT_EQ(c.varrat[0], 0.0f);
  EXPECT_NEAR(c.crn[3], 2.057499997317791, 1e-6);
  EXPECT_NEAR(c.crnsd[3], 3.008007172361694, 1e-6);
  EXPECT_NEAR(c.crn[4], (1.0 - 999.5 + 1.2) / 3.0, 1e-4) << "-999.5 is averaged";
  EXPECT_NEAR(c.crn[5], 1.0324999913573265, 1e-6);
  EXPECT_NEAR(c.crnsd[5], 0.19388876166336352, 1e-6);
  for (int j = 1; j < 6; ++j) EXPECT_EQ(c.varrat[j], 1.0f) << "year " << j + 1;
}

// Percentiles of year 6 (sorted 0.74 0.82 0.97 0.99 1.06 1.15 1.22 1.31), by hand.
TEST(Robsum, Percentiles) {
  struct Case {
    int imean;
    float want;
    const char* why;
  } cases[] = {
      {-1, 0.74f, "p 1: the smallest"},       {-100, 1.31f, "p 100: the largest"},
      {-50, 1.025f, "p 50: the median"},      {-25, 0.895f, "p 25: the lower fourth"},
      {-75, 1.185f, "p 75: the upper fourth"}, {-30, 0.82f, "q 2.4: x(2) twice"},
      {-45, 0.98f, "q 3.6: mean of x(3), x(4)"}, {-5, 0.74f, "q 0.4 names no element: x(1)"},
  };
  for (const auto& k : cases) {
    Chron c(k.imean);
    EXPECT_FLOAT_EQ(c.crn[5], k.want) << k.why;
    EXPECT_EQ(c.crnsd[5], 0.0f) << k.why;
    EXPECT_EQ(c.varrat[5], 0.0f) << k.why;
  }
}

// Given each column's rows, nothing outside them counts (here 100, not the
// missing mark), while a missing mark inside them is still passed over.
TEST(Robsum, KnownRowsReadOnlyEachColumnsOwnRows) {
  Matrix<float> x(4, 3), wt(4, 4);
  const float cells[3][4] = {{1, 2, 100, 100}, {100, 3, M, 5}, {100, 100, 7, 8}};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 4; ++j) x(j, i) = cells[i - 1][j - 1];
  const int off[] = {0, 1, 2}, len[] = {2, 3, 2};
  float crn[4], crnsd[4], varrat[4];
  int nc[4];
  robsum(x, wt, 4, 3, crn, crnsd, varrat, nc, 1, off, len);
  const float crn_want[] = {1.0f, 2.5f, 7.0f, 6.5f};
  const int nc_want[] = {1, 2, 1, 2};
  for (int j = 0; j < 4; ++j) {
    EXPECT_EQ(crn[j], crn_want[j]) << "year " << j + 1;
    EXPECT_EQ(nc[j], nc_want[j]) << "year " << j + 1;
  }
}

TEST(Robsum, YearWithoutValuesStopsWithStatusOne) {
  ConsoleCapture cap("\n");
  auto r = rows;
  r[2] = std::vector<float>(8, M);
  try {
    Chron c(2, r);
    FAIL() << "no stop";
  } catch (const RunStop& s) {
    EXPECT_EQ(s.status, 1);
  }
  EXPECT_NE(cap.out.str().find("fatal error in biwgt: n is zero or negative"), std::string::npos);
}

TEST(Robsum, TooManySeriesStopsBeforeComputing) {
  ConsoleCapture cap("\n");
  Matrix<float> x(2, 3002), wt(2, 4);
  float crn[2] = {5, 5}, sd[2], vr[2];
  int nc[2];
  try {
    robsum(x, wt, 2, 3002, crn, sd, vr, nc, 2);
    FAIL() << "no stop";
  } catch (const RunStop& s) {
    EXPECT_EQ(s.status, 1);
  }
  EXPECT_EQ(crn[0], 5.0f);
  EXPECT_EQ(cap.out.str(),
            "\n Error in Sbr ROBSUM: Max number of series exceeded\n"
            " Maximum allowed:  3001     Number sent:  3002\n"
            " *** Enlarge parameter MAXNUM in Sbr ROBSUM and try again! ***\n");
  // The capacity itself is taken.
  Matrix<float> full(2, 3001);
  for (int i = 1; i <= 3001; ++i) full(1, i) = full(2, i) = 1.5f;
  robsum(full, wt, 2, 3001, crn, sd, vr, nc, 2);
  EXPECT_EQ(nc[0], 3001);
  EXPECT_EQ(crn[1], 1.5f);
}

}  // namespace
