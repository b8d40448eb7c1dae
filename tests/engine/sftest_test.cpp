// The convergence statistics and the choice and order of the convergence
// tests. Expected values by hand: the weights sqrt(nc / ncmax) are chosen as
// 0.5 and 1 so that every value is exact in single precision.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/sfiter.h"

namespace {

struct SftestCase {
  const char* why;
  std::vector<float> d;
  std::vector<int> nc;
  float dmean, dmed, wmean, wmed;
  std::vector<float> wk_sorted;  // the scaled values, sorted
};

TEST(Sftest, MeansAndMediansOfTheYearsWithDepth) {
  const SftestCase cases[] = {
      // Years 1, 2, 4, 5 count; year 3 (depth 0, difference 9) is left out.
      // Weights: year 1 sqrt(1/4) = 0.5, the others 1. Unweighted 0.4 0.8 0.1
      // 0.2: mean 1.5/4, median (0.2+0.4)/2. Weighted 0.2 0.8 0.1 0.2: mean
      // 1.3/4, median (0.2+0.2)/2.
      {"depth weighting and a year of depth 0",
       {0.4f, 0.8f, 9.0f, 0.1f, 0.2f},
       {1, 4, 0, 4, 4},
       0.375f, 0.3f, 0.325f, 0.2f,
       {0.1f, 0.2f, 0.2f, 0.8f}},
      // Odd count; weights 1, 1, sqrt(1/9) = 1/3: weighted 3, 1, 2/3.
      {"odd count, a year of a ninth of the depth",
       {3.0f, 1.0f, 2.0f},
       {9, 9, 1},
       2.0f, 2.0f, (3.0f + 1.0f + 2.0f / 3.0f) / 3.0f, 1.0f,
       {2.0f / 3.0f, 1.0f, 3.0f}},
      // A year with a quarter of the largest depth counts half.
      {"one year", {0.6f}, {2}, 0.6f, 0.6f, 0.6f, 0.6f, {0.6f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    std::vector<float> wk(c.d.size(), -1.0f);
    const std::vector<float> d0 = c.d;
    float dmean, dmed, wmean, wmed;
    sftest(c.d.data(), wk.data(), c.nc.data(), static_cast<int>(c.d.size()), dmean, dmed, wmean,
           wmed, 9001, 3001);
    EXPECT_FLOAT_EQ(dmean, c.dmean);
    EXPECT_FLOAT_EQ(dmed, c.dmed);
    EXPECT_FLOAT_EQ(wmean, c.wmean);
    EXPECT_FLOAT_EQ(wmed, c.wmed);
    for (size_t k = 0; k < c.wk_sorted.size(); ++k) EXPECT_FLOAT_EQ(wk[k], c.wk_sorted[k]);
    EXPECT_EQ(c.d, d0);  // the differences are not changed
  }
}

// Without a year of positive depth there is nothing to average: all four
// statistics are NaN and nothing outside the arrays is read.
TEST(Sftest, NoYearWithDepthGivesNaN) {
  float d[3] = {0.1f, 0.2f, 0.3f};
  float wk[3];
  int nc[3] = {0, 0, 0};
  float s[4];
  sftest(d, wk, nc, 3, s[0], s[1], s[2], s[3], 9001, 3001);
  for (float v : s) EXPECT_TRUE(std::isnan(v));
  sftest(d, wk, nc, 0, s[0], s[1], s[2], s[3], 9001, 3001);
  for (float v : s) EXPECT_TRUE(std::isnan(v));
}

// The criterion: iteration 1 always the unweighted mean; later the mean or
// (medians chosen) the median, unweighted for the options -2, 0, 1, 2, 6.
TEST(SfCritq, CriterionByIterationMedianChoiceAndOption) {
  struct Case {
    int niter;
    char cmedian;
    int iopt0;
    int q;
  } cases[] = {
      {1, 'y', 8, 1},   {1, 'n', 8, 1},  {1, 'y', -2, 1},  // first iteration: unscaled mean
      {2, 'n', -2, 1},  {2, 'n', 0, 1},  {2, 'n', 1, 1},  {2, 'n', 2, 1}, {2, 'n', 6, 1},
      {2, 'y', -2, 2},  {2, 'y', 0, 2},  {2, 'y', 6, 2},
      {2, 'n', 8, 3},   {2, 'n', 3, 3},  {2, 'n', -5, 3}, {2, 'n', 30, 3}, {2, 'n', -67, 3},
      {5, 'y', 8, 4},   {5, 'y', 4, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "niter " << c.niter << " cmedian " << c.cmedian
                                      << " iopt " << c.iopt0);
    EXPECT_EQ(sf_critq(c.niter, c.cmedian, c.iopt0), c.q);
  }
}

// The tests after an iteration in their order: convergence, the limit of 100,
// a rise only from the seventh iteration, then the next iteration; a
// criterion that compares neither way ends the iterations.
TEST(SfDecide, OrderOfTheTests) {
  const float nan = std::nanf("");
  struct Case {
    const char* why;
    int niter;
    float crit, prev, conv;
    SfStep step;
  } cases[] = {
      {"at the threshold converges", 3, 0.001f, 0.5f, 0.001f, sf_converged},
      {"below the threshold converges even after a rise", 9, 0.0005f, 0.0001f, 0.001f,
       sf_converged},
      {"100th iteration, no rise test", 100, 0.5f, 0.1f, 0.001f, sf_limit},
      {"converging at the 100th iteration", 100, 0.0001f, 0.1f, 0.001f, sf_converged},
      {"rise in iteration 6 is ignored", 6, 0.5f, 0.1f, 0.001f, sf_next},
      {"rise in iteration 2 is ignored", 2, 0.5f, 0.1f, 0.001f, sf_next},
      {"rise in iteration 7", 7, 0.5f, 0.1f, 0.001f, sf_rise},
      {"equal to the previous is no rise", 7, 0.1f, 0.1f, 0.001f, sf_next},
      {"fall in iteration 50", 50, 0.09f, 0.1f, 0.001f, sf_next},
      {"not a number ends", 3, nan, 0.1f, 0.001f, sf_nan},
      {"not a number ends after iteration 6", 8, nan, 0.1f, 0.001f, sf_nan},
      {"not a number at 100 is the limit", 100, nan, 0.1f, 0.001f, sf_limit},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(sf_decide(c.niter, c.crit, c.prev, c.conv), c.step);
  }
}

}  // namespace
