// arpad / memcof / extend: Burg coefficients and autoregressive padding.
#include "chronology/arpad.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>
#include <vector>

#include "platform/console.h"

namespace {

// 40 values of the AR(2) process x(t) = 0.75 x(t-1) - 0.5 x(t-2) + e(t), e
// standard normal (numpy default_rng(7), 50 values of burn-in, rounded to 4
// decimals).
const std::vector<double> ar2 = {
    2.1329,  -0.3556, -1.2586, -0.1895, 0.2984,  1.0015,  0.5354,  0.5680,  1.5969,  0.2380,
    -0.4168, -0.8949, -0.3355, -0.9914, -1.1551, -0.5668, 1.0512,  2.2170,  -0.1864, -2.0429,
    -0.7921, -1.5650, -1.2409, -0.2454, 1.6934,  2.0822,  0.3877,  -1.1189, -1.2832, 1.1206,
    1.0540,  -0.0735, -0.2295, -0.2562, -0.2747, -1.1920, -0.7682, -0.4237, 1.2324,  1.7893};

struct Burg {
  std::vector<double> d;
  double pm = 0;
};

Burg burg(const std::vector<double>& x, int m) {
  Burg b;
  b.d.assign(m, -7.0);
  std::vector<double> w1(x.size()), w2(x.size()), wm(m);
  memcof(x.data(), static_cast<int>(x.size()), m, b.pm, b.d.data(), w1.data(), w2.data(),
         wm.data());
  return b;
}

}  // namespace

// Reference: numpy (double precision), Burg's method written independently as
// reflection coefficients mu = -2 f.b / (f.f + b.b) on the forward and backward
// prediction errors with the Levinson update of the error filter a, d = -a;
// residual power P = (x.x / n) prod (1 - mu^2).
TEST(Memcof, BurgCoefficientsOfAnAr2Sample) {
  struct Case {
    int m;
    std::vector<double> d;
    double pm;
  } cases[] = {
      {1, {0.438999278513934}, 0.988171527133364},
      {2, {0.68615503044879, -0.562998082300975}, 0.674953920133331},
      {4, {0.684595902674197, -0.651353043368388, 0.107423936149661, -0.159985268094661},
       0.657675222922373},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.m);
    auto b = burg(ar2, c.m);
    for (int k = 0; k < c.m; ++k) EXPECT_NEAR(b.d[k], c.d[k], 1e-12) << "d(" << k + 1 << ")";
    EXPECT_NEAR(b.pm, c.pm, 1e-12);
  }
}

// A long sample of the same process gives coefficients near the true ones.
TEST(Memcof, LongAr2SampleRecoversTheModel) {
  std::mt19937 gen(2024);
  std::normal_distribution<double> nd;
  std::vector<double> x(20000 + 100, 0.0);
  for (size_t t = 2; t < x.size(); ++t) x[t] = 0.75 * x[t - 1] - 0.5 * x[t - 2] + nd(gen);
  x.erase(x.begin(), x.begin() + 100);
  auto b = burg(x, 2);
  EXPECT_NEAR(b.d[0], 0.75, 0.02);
  EXPECT_NEAR(b.d[1], -0.5, 0.02);
  EXPECT_NEAR(b.pm, 1.0, 0.05);  // the innovation variance
}

// All-zero data: coefficient 0 rather than 0/0; order 0 pauses with the
// routine's text and leaves d alone.
TEST(Memcof, DegenerateInput) {
  auto b = burg(std::vector<double>(10, 0.0), 2);
  EXPECT_EQ(b.d[0], 0.0);
  EXPECT_EQ(b.d[1], 0.0);
  std::istringstream in("\n");
  std::ostringstream out;
  con_redirect(&in, &out);
  double pm = 0, d = -7, w1[3], w2[3], wm[1];
  const double x[3] = {1, 2, 3};
  memcof(x, 3, 0, pm, &d, w1, w2, wm);
  con_redirect(nullptr, nullptr);
  EXPECT_EQ(out.str(), "never get here\n");
  EXPECT_EQ(d, -7.0);
}

// d(1) = 0.5: each step forward halves the last value, each step backward the
// first; direction 1 and -1 fill one side only. Data 4, 8, 6 in y(3..5).
TEST(Extend, FirstOrderHalvesEachStep) {
  const double d[1] = {0.5};
  struct Case {
    int direction;
    std::vector<float> want;
  } cases[] = {
      {0, {1.0f, 2.0f, 4.0f, 8.0f, 6.0f, 3.0f, 1.5f}},
      {1, {0.0f, 0.0f, 4.0f, 8.0f, 6.0f, 3.0f, 1.5f}},
      {-1, {1.0f, 2.0f, 4.0f, 8.0f, 6.0f, 0.0f, 0.0f}},
  };
  for (const auto& c : cases) {
    std::vector<float> y = {0.0f, 0.0f, 4.0f, 8.0f, 6.0f, 0.0f, 0.0f};
    extend(y.data(), 3, 2, d, 1, c.direction);
    EXPECT_EQ(y, c.want) << "direction " << c.direction;
  }
}

// arpad pads the AR(2) sample (as single-precision values) by order 5. Reference:
// numpy with the Burg routine above on x less its mean, predictions forward from
// the last value and backward from the first, mean added back.
TEST(Arpad, PadsBothEndsByPrediction) {
  std::vector<float> x(ar2.begin(), ar2.end());
  std::vector<float> y(60, -7.0f);
  int ny = 0, npad = 5;
  arpad(x.data(), 40, y.data(), ny, npad, 60);
  EXPECT_EQ(npad, 5);
  EXPECT_EQ(ny, 50);
  const float lo[5] = {-0.159378f, -0.426474f, -0.902289f, -0.180301f, 1.629742f};
  const float hi[5] = {0.719379f, -0.491698f, -0.713029f, -0.434107f, -0.190414f};
  for (int i = 0; i < 5; ++i) {
    EXPECT_NEAR(y[i], lo[i], 2e-5) << "before, " << i + 1;
    EXPECT_NEAR(y[45 + i], hi[i], 2e-5) << "after, " << i + 1;
  }
  for (int i = 0; i < 40; ++i) EXPECT_NEAR(y[5 + i], x[i], 1e-6);
  for (int i = 50; i < 60; ++i) EXPECT_EQ(y[i], 0.0f);
}

// npad is cut to truncate(0.67 n) and to what the capacity holds.
TEST(Arpad, PaddingLengthIsLimited) {
  struct Case {
    int n, npad, capacity, used;
    const char* why;
  } cases[] = {
      {10, 50, 100, 6, "0.67 * 10 = 6.7"},
      {100, 80, 400, 67, "0.67 * 100 = 67"},
      {30, 10, 40, 5, "capacity 40 leaves 5 a side"},
      {1, 3, 10, 0, "a single value is not padded"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    std::vector<float> x(c.n), y(c.capacity);
    for (int i = 0; i < c.n; ++i) x[i] = static_cast<float>(std::sin(0.7 * i) + 0.01 * i);
    int ny = 0, npad = c.npad;
    arpad(x.data(), c.n, y.data(), ny, npad, c.capacity);
    EXPECT_EQ(npad, c.used);
    EXPECT_EQ(ny, c.n + 2 * c.used);
    for (int i = 0; i < ny; ++i) EXPECT_TRUE(std::isfinite(y[i]));
  }
}
