#include "chronology/xbiwt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tests/chronology/stats_data.h"

namespace {

struct Biwt {
  float bloc, bscale, bloc1, bscale1;
};
Biwt run(std::vector<float> x) {
  Biwt b{};
  xbiwt(x.data(), static_cast<int>(x.size()), b.bloc, b.bscale, b.bloc1, b.bscale1);
  return b;
}

// Expected values: numpy in double precision from the defining formulas
// (median M, raw MAD, u = (x - T) / (c MAD), c = 6 location and 9 scale,
// pass 1 about M, eleven passes, no convergence test).
TEST(Xbiwt, ElevenPassesAgainstNumpy) {
  Biwt b = run(sx);
  EXPECT_NEAR(b.bloc1, 1.0049648330946792, 2e-6);
  EXPECT_NEAR(b.bscale1, 0.20582849593410338, 2e-6);
  EXPECT_NEAR(b.bloc, 1.006581333352617, 2e-6);
  EXPECT_NEAR(b.bscale, 0.2056527094811269, 2e-6);
  std::vector<float> x = sx;
  float l, s, l1, s1;
  xbiwt(x.data(), 12, l, s, l1, s1);
  EXPECT_TRUE(std::is_sorted(x.begin(), x.end()));
  // Six values, the fewest that take the passes (median 3.5, MAD 2); from
  // xbiwt() of tests/tools/chronology_ref.py.
  Biwt six = run({3, 1, 4, 1, 5, 9});
  EXPECT_NEAR(six.bloc1, 3.557244266168642, 2e-6);
  EXPECT_NEAR(six.bscale1, 3.036279438896896, 2e-6);
  EXPECT_NEAR(six.bloc, 3.5713444598320114, 2e-6);
  EXPECT_NEAR(six.bscale, 3.039445208941199, 2e-6);
}

// A value 80 MADs from the median gets no weight in either the location
// (beyond 6 MAD) or the scale (beyond 9 MAD): moving it further changes nothing.
TEST(Xbiwt, FarOutlierHasNoWeight) {
  Biwt a = run({1.0f, 1.1f, 0.9f, 1.05f, 0.95f, 1.02f, 0.98f, 5.0f});
  Biwt b = run({1.0f, 1.1f, 0.9f, 1.05f, 0.95f, 1.02f, 0.98f, 50.0f});
  EXPECT_NEAR(a.bloc, 0.9999999907979754, 2e-6);  // numpy, as above
  EXPECT_NEAR(a.bscale, 0.07143710793150154, 2e-6);
  EXPECT_EQ(a.bloc, b.bloc);
  EXPECT_EQ(a.bscale, b.bscale);
  EXPECT_EQ(a.bloc1, b.bloc1);
  EXPECT_EQ(a.bscale1, b.bscale1);
}

// Few values or no spread: median and 1.5 MAD, no passes.
TEST(Xbiwt, MedianAndMadShortcut) {
  struct Case {
    const char* why;
    std::vector<float> x;
    float loc, scale;
  } cases[] = {
      {"five values", {3, 1, 4, 1, 5}, 3, 3},          // deviations 0 2 1 2 2 -> MAD 2
      {"all equal: MAD 0", {2, 2, 2, 2, 2, 2, 2}, 2, 0},
      {"MAD exactly 0.0001 takes the shortcut", {0, 0, 0, 1e-4f, -1e-4f, 1e-4f, -1e-4f}, 0, 1.5f * 1e-4f},
  };
  for (const auto& c : cases) {
    Biwt b = run(c.x);
    EXPECT_FLOAT_EQ(b.bloc, c.loc) << c.why;
    EXPECT_FLOAT_EQ(b.bloc1, c.loc) << c.why;
    EXPECT_FLOAT_EQ(b.bscale, c.scale) << c.why;
    EXPECT_EQ(b.bscale, b.bscale1) << c.why;
  }
}

}  // namespace
