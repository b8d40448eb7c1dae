/*
 * Checks moment, which computes eight statistics of a series in one call, and xmean2, which gives
 * the mean alone. Short series are compared with values worked out in R, then come inputs that
 * leave statistics undefined. moment marks those with -99 and returns, while xmean2 on an empty
 * series stops the run through a RunStop exception.
 */
#include "detrend/moment.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/detrend/console_capture.h"

namespace {

// The table fills these fields by position, so their order must match the initialisers below.
struct MomentCase {
  const char* why;
  std::vector<float> x;
  float mean, adev, sd, var, skew, kurt, ms, ac1;
};

// Expected values: the defining formulas evaluated in double precision by R
// (Rscript; n >= 3 skewness factor sqrt(n(n-1))/(n-2)(1+8.5/n), n >= 4
// kurtosis factor n^2(n+1)/((n-2)(n-1)(n-3)), lag-1 autocorrelation of the
// values standardised by the population sd, divided by n).
const MomentCase kCases[] = {
    {"hand case; mean sensitivity by the formula (2/1.5 in the worked text is wrong)",
     {1, 2, 3, 4}, 2.5f, 1.0f, 1.290994449f, 1.666666667f, 0.0f, 12.3f, 0.450793651f, 0.25f},
    {"skewed series of six", {0.8f, 1.2f, 0.5f, 1.9f, 1.1f, 0.7f}, 1.033333333f, 0.366666667f,
     0.496655481f, 0.246666667f, 2.045885096f, 7.606683711f, 0.673594771f, -0.449549550f},
    {"a pair with mean 0 adds nothing to ms but counts in its divisor; n = 3: kurtosis factor 1",
     {-1, 1, 2}, 0.6666666667f, 1.1111111111f, 1.5275252317f, 2.3333333333f, -1.9514312902f,
     0.6666666667f, 0.3333333333f, -0.0238095238f},
    {"n = 2: skewness and kurtosis factors 1", {3, 5}, 4.0f, 1.0f, 1.41421356f, 2.0f, 0.0f, 0.25f,
     0.5f, -0.5f},
};

TEST(Moment, TableOfSeries) {
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    // moment writes into its input while it works and the table is const, so it gets a copy.
    std::vector<float> x = c.x;
    float mean, adev, sd, var, skew, kurt, ms, ac1;
    moment(x.data(), static_cast<int>(x.size()), mean, adev, sd, var, skew, kurt, ms, ac1);
    const float tol = 2e-6f;
    EXPECT_NEAR(mean, c.mean, tol);
    EXPECT_NEAR(adev, c.adev, tol);
    EXPECT_NEAR(sd, c.sd, tol);
    EXPECT_NEAR(var, c.var, tol);
    // Kurtosis reaches 12.3, where neighbouring floats are about 1e-6 apart, so 2e-6 would leave
    // room for only two steps.
    EXPECT_NEAR(skew, c.skew, 1e-5f);
    EXPECT_NEAR(kurt, c.kurt, 1e-5f);
    EXPECT_NEAR(ms, c.ms, tol);
    EXPECT_NEAR(ac1, c.ac1, tol);
    // The values are standardised in place for ac1 and put back.
    for (size_t i = 0; i < x.size(); ++i) EXPECT_NEAR(x[i], c.x[i], 1e-6f);
  }
}

TEST(Moment, UndefinedStatisticsAreMinus99) {
  float mean, adev, sd, var, skew, kurt, ms, ac1;
  float c[5] = {2, 2, 2, 2, 2};
  moment(c, 5, mean, adev, sd, var, skew, kurt, ms, ac1);
  EXPECT_EQ(mean, 2.0f);
  EXPECT_EQ(adev, 0.0f);
  EXPECT_EQ(var, 0.0f);
  EXPECT_EQ(ms, 0.0f);
  // Values cannot be standardised by a spread of 0, so sd becomes the marker although var stays 0.
  EXPECT_EQ(sd, -99.0f);
  EXPECT_EQ(skew, -99.0f);
  EXPECT_EQ(kurt, -99.0f);
  EXPECT_EQ(ac1, -99.0f);

  float one[1] = {7.5f};
  moment(one, 1, mean, adev, sd, var, skew, kurt, ms, ac1);
  EXPECT_EQ(mean, 7.5f);
  for (float v : {adev, sd, var, skew, kurt, ms, ac1}) EXPECT_EQ(v, -99.0f);

  // mean still holds 7.5 from the call before, so finding -99 there proves that n = 0 writes it.
  moment(one, 0, mean, adev, sd, var, skew, kurt, ms, ac1);
  for (float v : {mean, adev, sd, var, skew, kurt, ms, ac1}) EXPECT_EQ(v, -99.0f);
}

TEST(Xmean2, MeanAndEmptySeriesStop) {
  float y[3] = {1.5f, 2.5f, 4.0f};
  float mean = 0;
  xmean2(y, 1, mean);
  EXPECT_EQ(mean, 1.5f);
  xmean2(y, 3, mean);
  EXPECT_FLOAT_EQ(mean, 8.0f / 3.0f);

  ConsoleCapture con;
  try {
    xmean2(y, 0, mean);
    FAIL() << "xmean2 with n = 0 must stop the run";
  } catch (const RunStop& s) {
    EXPECT_EQ(s.status, 1);
  }
  EXPECT_EQ(con.text(), "\n error in xmean2: n=0\n\n");
}

}  // namespace
