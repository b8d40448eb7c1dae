/*
 * Checks the common interval that comint chooses, the span with the largest product of its years
 * and the series covering all of it, solely through the text comint writes to the console. The
 * report helper runs comint with the console captured and returns that text, which is either
 * compared whole or passed to parse for the four numbers of the optimum. Expected results come
 * from hand-worked sets and from a plain search over end and start years. Order matters in that
 * search, since the first of several equal products is kept.
 */
#include "chronology/comint.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/console.h"
#include "tests/chronology/console_capture.h"

namespace {

// The series count is taken from first, so nyrs must be at least as long. The capture ends on
// return, which gives the console back before the caller compares anything.
std::string report(const std::vector<int>& first, const std::vector<int>& nyrs) {
  std::vector<std::string> ids;
  // Four digits and three blanks bring each identifier to 8 characters, for example "S1000   ".
  for (size_t i = 0; i < first.size(); ++i) ids.push_back("S" + std::to_string(1000 + i) + "   ");
  ConsoleCapture cap;
  comint(3001, first.data(), ids.data(), nyrs.data(), static_cast<int>(first.size()));
  return cap.out.str();
}

const std::string pad(19, ' ');
// The 20 blanks equal pad plus the blank before "**" in the text lines, so the left edges line up.
const std::string stars = std::string(20, ' ') + std::string(42, '*');

// Two series 1900-1999 and 1950-2049: three candidates hold 100 rings; the
// later end year comes first in the search, so 1950-2049 with one series wins.
TEST(Comint, TwoSeriesReportLayout) {
  const std::string want = "\n" + stars + "\n" +
                           pad + " **  Time span of chronology:  1900 to 2049\n" +
                           pad + " **  length =               :           150\n" +
                           pad + " **  Number of series in chronology:      2\n" +
                           pad + " **  Optimum common interval:  1950 to 2049\n" +
                           pad + " **  Number of years included:          100\n" +
                           pad + " **  Number of Series included:           1\n" +
                           pad + " **  Number of rings:                   100\n" +
                           pad + " **  Length of longest Series:          100\n" +
                           pad + " **  Length of shortest Series:         100\n" +
                           stars + "\n";
  EXPECT_EQ(report({1900, 1950}, {100, 100}), want);
}

// The line of the report that names the optimum and its counts.
struct Optimum {
  int s, e, count, len;
};
// Lines are found by their wording and numbers cut from the right end, where stoi skips leading
// blanks. A line that is not found leaves its fields 0.
Optimum parse(const std::string& text) {
  Optimum o{};
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    auto at = [&](const char* key) { return line.find(key) != std::string::npos; };
    auto tail = [&](size_t n) { return std::stoi(line.substr(line.size() - n)); };
    if (at("Optimum common interval")) {
      // The last 13 characters of the line are " 1950 to 2049": the first five hold the start
      // year, the last five the end year.
      o.s = std::stoi(line.substr(line.size() - 13, 5));
      o.e = tail(5);
    }
    if (at("Number of years included")) o.len = tail(12);
    if (at("Number of Series included")) o.count = tail(7);
  }
  return o;
}

TEST(Comint, SmallSetsByHand) {
  struct Case {
    const char* why;
    std::vector<int> first, nyrs;
    Optimum want;
  } cases[] = {
      {"one series: its own span", {1800}, {250}, {1800, 2049, 1, 250}},
      {"all the same span: all series", {1700, 1700, 1700}, {120, 120, 120}, {1700, 1819, 3, 120}},
      // 1600-1999, 1700-1999, 1750-1989, 1900-1999: 1750-1989 holds 3 x 240.
      {"nested spans", {1600, 1700, 1750, 1900}, {400, 300, 240, 100}, {1750, 1989, 3, 240}},
  };
  for (const auto& c : cases) {
    Optimum o = parse(report(c.first, c.nyrs));
    EXPECT_EQ(o.s, c.want.s) << c.why;
    EXPECT_EQ(o.e, c.want.e) << c.why;
    EXPECT_EQ(o.count, c.want.count) << c.why;
    EXPECT_EQ(o.len, c.want.len) << c.why;
  }
}

// The counting by rank against the plain search over every (E, S) pair with
// every series counted, in the same order (distinct last years descending,
// series by descending last year, then ascending first year, then descending
// length), on random sets with many ties.
TEST(Comint, MatchesThePlainCubicSearch) {
  std::mt19937 gen(7);
  for (int trial = 0; trial < 30; ++trial) {
    const int n = 2 + trial * 3;
    std::vector<int> first(n), nyrs(n);
    std::uniform_int_distribution<int> fy(1500, 1560), len(5, 80);
    for (int i = 0; i < n; ++i) {
      first[i] = fy(gen);
      nyrs[i] = len(gen);
    }
    std::vector<int> ord(n);
    for (int i = 0; i < n; ++i) ord[i] = i;
    auto last = [&](int i) { return first[i] + nyrs[i] - 1; };
    std::stable_sort(ord.begin(), ord.end(), [&](int a, int b) {
      if (last(a) != last(b)) return last(a) > last(b);
      if (first[a] != first[b]) return first[a] < first[b];
      return nyrs[a] > nyrs[b];
    });
    std::vector<int> ends;
    // ord is already sorted by last year, so equal years are neighbours and comparing with the
    // back is enough.
    for (int i : ord)
      if (ends.empty() || ends.back() != last(i)) ends.push_back(last(i));
    long long best = 0;
    Optimum want{};
    for (int e : ends)
      for (int t : ord) {
        // s may lie after e; l is then 0 or less, and the product can never beat best, which
        // starts at 0.
        const int s = first[t], l = e - s + 1;
        int count = 0;
        for (int k = 0; k < n; ++k) count += (first[k] <= s && last(k) >= e);
        // Strictly greater, so a later pair with an equal product does not replace the earlier
        // one.
        if (static_cast<long long>(count) * l > best) {
          best = static_cast<long long>(count) * l;
          want = {s, e, count, l};
        }
      }
    Optimum o = parse(report(first, nyrs));
    EXPECT_EQ(o.s, want.s) << trial;
    EXPECT_EQ(o.e, want.e) << trial;
    EXPECT_EQ(o.count, want.count) << trial;
  }
}

TEST(Comint, TooManySeriesStops) {
  // Declared outside the try block so that the text written before the stop can still be read
  // after the catch.
  ConsoleCapture cap;
  std::vector<int> first(3001, 1900), nyrs(3001, 50);
  std::vector<std::string> ids(3001, "X       ");
  try {
    comint(3001, first.data(), ids.data(), nyrs.data(), 3001);
    FAIL() << "no stop";
  } catch (const RunStop& s) {
    EXPECT_EQ(s.status, 1);
    EXPECT_EQ(s.text, " too many series for subroutine Commint");
  }
  EXPECT_EQ(cap.out.str(),
            "\n" + std::string(19, ' ') + " >> file contains more than program limit of3000 series\n");
}

// A year that does not fit its five columns makes the record unreadable.
TEST(Comint, UnreadableRecordWritesOnlyTheError) {
  // The first series ends in 99990 + 50 - 1 = 100039, which needs six digits. Comparing the whole
  // output also proves that no part of the report is written.
  EXPECT_EQ(report({99990, 1900}, {50, 50}), " error reading sqc)\n");
}

}  // namespace
