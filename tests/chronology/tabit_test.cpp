// tabit: the TAB-separated table of spectral results.
#include "chronology/tabit.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/testkit/testkit.h"

namespace {

// Writes a rows x columns table from a matrix with leading dimension ld whose
// element (r, c) is c + r / 100, and returns the file's lines.
std::vector<std::string> table(int rows, int columns, int first, int ld) {
  std::vector<float> m(static_cast<size_t>(ld) * columns, -1.0f);
  for (int c = 1; c <= columns; ++c)
    for (int r = 1; r <= ld; ++r) m[static_cast<size_t>(c - 1) * ld + r - 1] = c + r / 100.0f;
  testkit::Scratch s;
  TextFile f;
  EXPECT_TRUE(file_open_write(f, s.path("t.txt")));
  tabit(m.data(), rows, columns, first, ld, f);
  file_close(f);
  return s.lines("t.txt");
}

}  // namespace

// Five columns: one group (number " 1") after the count and frequency.
TEST(Tabit, OneGroup) {
  auto l = table(2, 5, 1, 4);
  ASSERT_EQ(l.size(), 3u);
  EXPECT_EQ(l[0], " ncnt\t     freq\t power# 1\t  dens# 1\t  null# 1\t95% cl# 1\t");
  EXPECT_EQ(l[1], "    1\t  1.01000\t  2.01000\t  3.01000\t  4.01000\t  5.01000\t");
  EXPECT_EQ(l[2], "    2\t  1.02000\t  2.02000\t  3.02000\t  4.02000\t  5.02000\t");
}

// Nine columns: groups 1 and 2; the count starts at the first count given.
TEST(Tabit, TwoGroupsAndFirstCount) {
  auto l = table(1, 9, 17, 3);
  ASSERT_EQ(l.size(), 2u);
  EXPECT_EQ(l[0], " ncnt\t     freq\t power# 1\t  dens# 1\t  null# 1\t95% cl# 1\t"
                  " power# 2\t  dens# 2\t  null# 2\t95% cl# 2\t");
  EXPECT_EQ(l[1], "   17\t  1.01000\t  2.01000\t  3.01000\t  4.01000\t  5.01000\t"
                  "  6.01000\t  7.01000\t  8.01000\t  9.01000\t");
}
