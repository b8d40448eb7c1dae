// plt6: logarithms of two spectra; powers of 0 or below left out.
#include "plots/plt6.h"

#include <cmath>

#include "common/constants.h"
#include "tests/plots/plottest.h"

namespace {

using Plt6Test = PlotTest;

TEST_F(Plt6Test, Log10PowerAgainstFrequency) {
  Matrix<float> spc(maxser, 3);
  float f[] = {0.0f, 0.1f, 0.25f, 0.5f};
  float p2[] = {10.0f, 1.0f, 0.1f, 0.001f}, p3[] = {1.0f, 0.1f, 0.01f, 0.01f};
  for (int i = 1; i <= 4; ++i) spc(i, 1) = f[i - 1], spc(i, 2) = p2[i - 1], spc(i, 3) = p3[i - 1];
  answers("s\n\n");
  plt6(maxser, maxser, 3, 4, spc, "STD Power Spectrum", "SSF Power Spectrum");
  auto env = only(drawing(), "env").at(0);
  // Powers 0.001 to 10: y from -3 to 1 (natural log times 0.4342945 in
  // single precision, so within a few units of the last place).
  EXPECT_EQ(env.a[0], 0.0);
  EXPECT_EQ(env.a[1], 0.5);
  EXPECT_NEAR(env.a[2], -3.0, 1e-5);
  EXPECT_NEAR(env.a[3], 1.0, 1e-5);
  EXPECT_EQ(env.a[5], 20) << "y axis labelled logarithmically";
  EXPECT_EQ(only(drawing(), "lab").at(0).s,
            (std::vector<std::string>{"Frequency (cycles/yr.)", "log10 Power", " "}));
  auto lines = only(drawing(), "line");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].col, 9);
  EXPECT_EQ(lines[1].col, 1);
  EXPECT_NEAR(lines[1].y[2], -2.0, 1e-5);
  auto mt = only(drawing(), "mtex");
  ASSERT_EQ(mt.size(), 2u);
  EXPECT_EQ(mt[0].s, (std::vector<std::string>{"rv", "STD Power Spectrum"}));
  EXPECT_EQ(mt[0].a, (std::vector<double>{-43.25, 1.065, 0.0}));
  EXPECT_EQ(mt[0].col, 9);
  EXPECT_EQ(mt[1].a, (std::vector<double>{-19.25, 1.065, 0.0}));
  EXPECT_EQ(mt[1].col, 1);
  EXPECT_EQ(rec.of("sfnam").at(0).s[0], "fig1b.ps");
}

TEST_F(Plt6Test, NonPositivePowersLeftOut) {
  Matrix<float> spc(maxser, 3);
  float p2[] = {0.0f, 100.0f, -1.0f, 1.0f}, p3[] = {-2.0f, 0.0f, 0.0f, -1.0f};
  for (int i = 1; i <= 4; ++i) spc(i, 1) = 0.1f * i, spc(i, 2) = p2[i - 1], spc(i, 3) = p3[i - 1];
  plt6(maxser, maxser, 3, 4, spc, "RAW >10Yr Spectrum", "SSF >10Yr Spectrum");
  auto env = only(drawing(), "env").at(0);
  EXPECT_NEAR(env.a[2], 0.0, 1e-6);
  EXPECT_NEAR(env.a[3], 2.0, 1e-5);
  auto lines = only(drawing(), "line");
  EXPECT_EQ(lines[0].x, (std::vector<float>{0.2f, 0.4f}));
  EXPECT_EQ(lines[1].a[0], 0) << "no positive power: no points";
  for (const auto& l : lines)
    for (float y : l.y) EXPECT_TRUE(std::isfinite(y));
}

// The spectra have no title: the window is named by the two legends.
TEST_F(Plt6Test, WindowNamedByTheLegends) {
  plot_set_screen_device("xcairo");
  Matrix<float> spc(maxser, 3);
  for (int i = 1; i <= 3; ++i) spc(i, 1) = 0.1f * i, spc(i, 2) = spc(i, 3) = 1.0f;
  plt6(maxser, maxser, 3, 3, spc, "STD Power Spectrum", "SSF Power Spectrum");
  EXPECT_EQ(rec.of("show").at(0).s[0], "STD Power Spectrum / SSF Power Spectrum");
}

// Nothing positive at all: a fixed box, and the menu still follows.
TEST_F(Plt6Test, NothingPositiveDrawsAFixedBox) {
  Matrix<float> spc(maxser, 3);
  for (int i = 1; i <= 3; ++i) spc(i, 1) = 0.1f * i;
  plt6(maxser, maxser, 3, 3, spc, "a", "b");
  auto env = only(drawing(), "env").at(0);
  EXPECT_EQ(env.a[2], 0.0);
  EXPECT_EQ(env.a[3], 1.0);
  EXPECT_NE(console().find("plot options menu"), std::string::npos);
}

}  // namespace
