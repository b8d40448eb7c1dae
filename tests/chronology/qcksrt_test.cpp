#include "chronology/qcksrt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

std::vector<float> sorted_copy(std::vector<float> v) {
  std::sort(v.begin(), v.end());
  return v;
}

// Sizes around the insertion/partition boundary (7 and 8), plus long vectors
// up to the year capacity, in the orders that break naive quicksorts.
TEST(Qcksrt, EndsAscendingForEveryOrderAndSize) {
  std::mt19937 gen(12345);
  std::uniform_real_distribution<float> u(-5.0f, 5.0f);
  std::uniform_int_distribution<int> few(0, 3);
  for (int n : {1, 2, 3, 6, 7, 8, 9, 15, 16, 100, 1001, 9001}) {
    std::vector<std::vector<float>> cases;
    std::vector<float> r(n), asc(n), desc(n), eq(n, 2.5f), ties(n), organ(n);
    for (int i = 0; i < n; ++i) {
      r[i] = u(gen);
      asc[i] = static_cast<float>(i);
      desc[i] = static_cast<float>(n - i);
      ties[i] = static_cast<float>(few(gen));
      organ[i] = static_cast<float>(std::min(i, n - 1 - i));  // rises then falls
    }
    for (auto* v : {&r, &asc, &desc, &eq, &ties, &organ}) {
      auto want = sorted_copy(*v);
      qcksrt(n, v->data());
      EXPECT_EQ(*v, want) << "n=" << n;
    }
  }
}

// Only x(1..n) is touched: the element past the end keeps its value.
TEST(Qcksrt, TouchesOnlyTheFirstNValues) {
  std::vector<float> v = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, -1, -100};
  qcksrt(11, v.data());
  EXPECT_EQ(v.back(), -100.0f);
  EXPECT_TRUE(std::is_sorted(v.begin(), v.end() - 1));
}

// A NaN must never make the sort leave x(1..n) or loop (the sanitizer build
// checks the bounds); the finite values are all still there afterwards.
TEST(Qcksrt, NanInputStaysInBoundsAndKeepsTheValues) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (int n : {5, 8, 50, 500}) {
    std::vector<float> v(n);
    for (int i = 0; i < n; ++i) v[i] = (i % 7 == 3) ? nan : static_cast<float>((i * 37) % 11);
    std::vector<float> finite_before;
    for (float f : v)
      if (!std::isnan(f)) finite_before.push_back(f);
    qcksrt(n, v.data());
    std::vector<float> finite_after;
    for (float f : v)
      if (!std::isnan(f)) finite_after.push_back(f);
    EXPECT_EQ(sorted_copy(finite_after), sorted_copy(finite_before)) << "n=" << n;
  }
}

TEST(Qcksrt, ZeroLengthIsANoOp) {
  float x[1] = {3.0f};
  qcksrt(0, x);
  EXPECT_EQ(x[0], 3.0f);
}

}  // namespace
