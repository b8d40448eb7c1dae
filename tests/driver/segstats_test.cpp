// The segment-length summary: five statistics truncated to integers and the
// counts of series at or above each, on the console and in the report.
#include "driver/segstats.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "platform/console.h"
#include "tests/testkit/testkit.h"

namespace {

struct Summary {
  std::vector<std::string> console, report;
  SegStats ss;
};

// Builds a set with nothing but lengths and a series count, runs segstats once, and returns what
// it wrote to both outputs along with the filled ss.
Summary summarise(std::initializer_list<int> lengths) {
  testkit::Scratch dir;
  auto sd = std::make_unique<SeriesData>();
  int i = 0;
  // Series are numbered from 1 and column 3 takes the length: {42} sets iyrtab(1, 3) to 42, and
  // nser becomes 1.
  for (int n : lengths) sd->iyrtab(++i, 3) = n;
  sd->nser = i;
  TextFile rpt;
  EXPECT_TRUE(file_open_write(rpt, dir.path("r.txt")));
  std::istringstream in;
  std::ostringstream out;
  con_redirect(&in, &out);
  Summary s;
  segstats(*sd, rpt, "ORIGINAL DATA SET", s.ss);
  // The console must let go of in and out here, since both are destroyed on return.
  con_redirect(nullptr, nullptr);
  // Closed before dir.lines reads r.txt back, so no buffered text is missing.
  file_close(rpt);
  s.console = testkit::split_lines(out.str());
  s.report = dir.lines("r.txt");
  return s;
}

}  // namespace

// 100, 151, 200, 300: lower fourth 125.5, median 175.5, upper fourth 250,
// shown truncated; counts: ==100, >=125, >=175, >=250, ==300.
TEST(Segstats, FourthsAndMedianAreTruncated) {
  // Given unsorted, so segstats has to order the lengths itself: (100 + 151) / 2 = 125.5, (151 +
  // 200) / 2 = 175.5, (200 + 300) / 2 = 250.
  auto s = summarise({200, 100, 300, 151});
  EXPECT_EQ(s.console, (std::vector<std::string>{
                           "", " ORIGINAL DATA SET              MIN   25%   MED   75%   MAX",
                           " Segment length statistics:     100   125   175   250   300",
                           " Series .ge. segment length:      1     3     2     1     1"}));
  // Unlike the console, the report gets no leading empty line, and its labels are in capitals.
  EXPECT_EQ(s.report, (std::vector<std::string>{
                          " ORIGINAL DATA SET              MIN   25%   MED   75%   MAX",
                          " SEGMENT LENGTH STATISTICS:     100   125   175   250   300",
                          " SERIES .GE. SEGMENT LENGTH:      1     3     2     1     1"}));
  EXPECT_EQ(s.ss.lmed, 175);
}

TEST(Segstats, OneSeries) {
  auto s = summarise({42});
  // Index 0 is the empty line and 1 the title.
  EXPECT_EQ(s.console[2], " Segment length statistics:      42    42    42    42    42");
  EXPECT_EQ(s.console[3], " Series .ge. segment length:      1     1     1     1     1");
}
