#include "detrend/msmoo.h"

#include <gtest/gtest.h>

#include <vector>

#include "common/constants.h"
#include "detrend/sort.h"
#include "tests/detrend/console_capture.h"
#include "tests/detrend/smoother_tables.h"

namespace {

TEST(Msmoo, HandCaseEndsFlat) {
  const float y[7] = {1, 9, 2, 8, 3, 7, 4};
  float ys[7], work[5];
  int passes = 0, ier = -1;
  msmoo(y, ys, work, 7, 5, passes, ier, maxyrs);
  EXPECT_EQ(ier, 0);
  const float want[7] = {3, 3, 3, 7, 4, 4, 4};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(ys[i], want[i]) << i + 1;
}

TEST(Msmoo, InputErrors) {
  struct Case {
    const char* why;
    int n, k, nmax, ier;
  } cases[] = {
      {"even window", 10, 4, maxyrs, 3},
      {"window 0 is not odd", 10, 0, maxyrs, 3},
      {"negative window is not odd", 10, -3, maxyrs, 3},
      {"window above the capacity", 10, 11, 9, 2},
      {"series shorter than the window", 4, 5, maxyrs, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    ConsoleCapture con;
    std::vector<float> y(c.n, 1.0f), ys(c.n, -5.0f), work(20);
    int passes = 0, ier = 0;
    msmoo(y.data(), ys.data(), work.data(), c.n, c.k, passes, ier, c.nmax);
    EXPECT_EQ(ier, c.ier);
    EXPECT_EQ(con.text(), "\n input error " + std::to_string(c.ier) + " in msmoo.\n\n");
    for (float v : ys) EXPECT_EQ(v, -5.0f);  // untouched
  }
}

TEST(Msmoor, RepeatedUntilUnchangedAgreesWithReference) {
  struct Case {
    int k;
    const float* want;
  } cases[] = {{3, kRunmed3}, {5, kRunmed5}, {7, kRunmed7}, {6, kRunmed5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.k);
    ConsoleCapture con;
    float y[kSmoothN], ys[kSmoothN], work[8];
    for (int i = 0; i < kSmoothN; ++i) y[i] = kSmoothY[i];
    int k = c.k, passes = 0, ier = -1;
    msmoor(y, ys, work, kSmoothN, k, passes, ier, maxyrs);
    EXPECT_EQ(ier, 0);
    EXPECT_EQ(k, c.k % 2 == 0 ? c.k - 1 : c.k);  // an even window is lowered and written back
    EXPECT_GE(passes, 1);
    for (int i = 0; i < kSmoothN; ++i) EXPECT_EQ(ys[i], c.want[i]) << "position " << i + 1;
    EXPECT_EQ(con.text(), "");
  }
}

TEST(Msmoor, UnchangedSeriesStopsAfterOnePass) {
  // Monotone with flat ends: every median of 3 is the middle value itself.
  float y[20], want[20], ys[20], work[5];
  for (int i = 0; i < 20; ++i) {
    const int j = i < 1 ? 0 : (i > 18 ? 17 : i - 1);
    y[i] = want[i] = 2.0f - 0.05f * static_cast<float>(j);
  }
  int k = 4, passes = 0, ier = -1;
  msmoor(y, ys, work, 20, k, passes, ier, maxyrs);
  EXPECT_EQ(ier, 0);
  EXPECT_EQ(k, 3);
  EXPECT_EQ(passes, 1);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(ys[i], want[i]);
}

TEST(Msmoor, InputErrorsAndPassLimit) {
  {
    // The width written back: 0 or below is lowered by one whatever its
    // parity, one above the capacity is lowered by one only when even, and a
    // width refused for the series length still goes back odd.
    struct Case {
      int n, k, nmax, ier, kback;
    } cases[] = {
        {20, 0, maxyrs, 3, -1}, {20, -4, maxyrs, 3, -5}, {20, -3, maxyrs, 3, -4},
        {20, 12, 9, 2, 11},     {20, 11, 9, 2, 11},      {4, 6, maxyrs, 1, 5},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.k);
      ConsoleCapture con;
      float y[20] = {}, ys[20], work[5];
      int k = c.k, passes = 0, ier = 0;
      msmoor(y, ys, work, c.n, k, passes, ier, c.nmax);
      EXPECT_EQ(ier, c.ier);
      EXPECT_EQ(k, c.kback);
      EXPECT_EQ(con.text(), "\n input error " + std::to_string(c.ier) + " in msmoor.\n\n");
    }
  }
  {
    ConsoleCapture con;
    float y[4] = {1, 2, 3, 4}, ys[4], work[5];
    int k = 5, passes = 0, ier = 0;
    msmoor(y, ys, work, 4, k, passes, ier, maxyrs);
    EXPECT_EQ(ier, 1);
    EXPECT_EQ(con.text(), "\n input error 1 in msmoor.\n\n");
  }
  {
    // An alternating series with window 3: each pass moves only the two
    // values next to the flat end inwards, so 30 values need more than ten
    // passes.
    ConsoleCapture con;
    float y[30], ys[30], work[3];
    for (int i = 0; i < 30; ++i) y[i] = (i % 2 == 0) ? 0.0f : 1.0f;
    int k = 3, passes = 0, ier = 0;
    msmoor(y, ys, work, 30, k, passes, ier, maxyrs);
    EXPECT_EQ(ier, 20);
    EXPECT_EQ(passes, 10);
    EXPECT_EQ(con.text(), "\n *** maximum iterations reached in msmoor ***\n");
  }
}

TEST(Sort, HeapsortAscending) {
  float a[9] = {5, -1, 3, 3, 9, 0, 2, 8, -4};
  sort(9, a);
  const float want[9] = {-4, -1, 0, 2, 3, 3, 5, 8, 9};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(a[i], want[i]);
  float b[2] = {2, 1};
  sort(2, b);
  EXPECT_EQ(b[0], 1.0f);
  EXPECT_EQ(b[1], 2.0f);
}

}  // namespace
