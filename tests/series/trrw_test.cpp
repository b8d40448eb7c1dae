// trrw and datar: the decade grid, the line layouts by year, writing "mw",
// "iw" and "cr", reading "mr" and "ir", and the "#" block.
#include "series/trrw.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "tests/series/console_capture.h"

namespace {

// One trrw call on a scratch file; the file is written (write modes) or read.
struct Io {
  // Declared before f, so f is destroyed first, while the scratch directory object still exists.
  testkit::Scratch dir;
  TextFile f;
  // Blanks at the widths the tests expect back, 8 for an identifier and 100 for a title or header
  // line.
  std::string id = std::string(8, ' '), title = std::string(100, ' ');
  int iyr = 0, n = 0, ncall = 0;
  // The -1 in vals and nsamp marks a slot as untouched, so a test can tell that nothing was stored
  // there.
  std::vector<float> vals = std::vector<float>(50, -1.0f);
  std::vector<int> nsamp = std::vector<int>(50, -1);
  // Deliberately not blank, so that the blanking of the header lines at the first read call can be
  // seen.
  std::array<std::string, 3> hdr{"old 1", "old 2", "old 3"};

  // Puts one series through trrw into w.txt and returns the lines of that file. The status of trrw
  // is dropped here, so a test that needs it has to call trrw directly. Without counts a null
  // pointer is passed.
  std::vector<std::string> write(std::string_view mode, std::string_view wid, int y,
                                 std::vector<float> v, std::string_view tag = "TAG123",
                                 const int* counts = nullptr) {
    EXPECT_TRUE(file_open_write(f, dir.path("w.txt")));
    id = std::string(wid);
    iyr = y;
    n = static_cast<int>(v.size());
    // The cast is needed because trrw takes one non-const counts pointer for both directions: read
    // calls fill it, write calls are handed the counts of the case.
    trrw(id, iyr, n, v.data(), const_cast<int*>(counts), ncall, f, 0, mode, title, tag, 50, hdr);
    // Closed before the lines are read back, so that no output is still held in a buffer.
    file_close(f);
    return dir.lines("w.txt");
  }
  // Returns void because ASSERT_TRUE needs it. A failed assertion leaves only this helper, and the
  // calling test goes on.
  void open(const std::string& text) {
    dir.write("r.txt", text);
    ASSERT_TRUE(file_open_read(f, dir.path("r.txt")));
  }
  // Reads the next series. The file position, ncall and hdr stay in the struct, so repeated calls
  // on one Io walk through the file. The capacity may be set below 50 but not above it, as vals
  // and nsamp hold 50 elements.
  int read(std::string_view mode, int capacity = 50) {
    return trrw(id, iyr, n, vals.data(), nsamp.data(), ncall, f, 0, mode, title, "", capacity,
                hdr);
  }
};

// Also cuts a string that is longer than n, since resize works both ways.
std::string pad(std::string s, size_t n) {
  s.resize(n, ' ');
  return s;
}

// Decades start at multiples of ten on both sides of zero, and k1 counts the years from the given
// one to the end of its decade, itself included. 1961 gives 9 (1961 to 1969). Below zero -10 gives
// 10 (-10 to -1) and -11 gives 1, being the last year of -20 to -11.
TEST(DecadeGrid, FirstLineHoldsTheRestOfTheDecade) {
  struct Case {
    int year, k1;
  } cases[] = {{1961, 9}, {1960, 10}, {1969, 1}, {0, 10}, {9, 1}, {-1, 1}, {-5, 5}, {-10, 10},
               {-11, 1}, {-20, 10}, {-19, 9}, {-999, 9}, {-1000, 10}, {-1001, 1}, {-9999, 9}, {-10000, 10},
               {-10005, 5}, {-12341, 1}};
  for (const auto& c : cases) EXPECT_EQ(decade_k1(c.year), c.k1) << c.year;
}

TEST(TrrwWriteMw, LinesTerminatorAndTag) {
  struct Case {
    const char* why;
    const char* id;
    int year;
    std::vector<float> vals;
    std::vector<std::string> want;
  } cases[] = {
      {"two values, terminator on the same line, nothing after it", "ABC1", 1961, {1.23f, 0.5f},
       {"ABC1    1961  1230   500 -9999"}},
      {"nine values fill the first line of 1961 without a tag", "X", 1961,
       {1, 2, 3, 4, 5, 6, 7, 8, 9},
       {"X       1961  1000  2000  3000  4000  5000  6000  7000  8000  9000",
        "X       1970 -9999"}},
      {"ten values from 1960: a full line carries the tag in 75-80", "X", 1960,
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
       {"X       1960  1000  2000  3000  4000  5000  6000  7000  8000  9000 10000  TAG123",
        "X       1970 -9999"}},
      {"nine values and the terminator are ten entries: tagged", "X", 1960,
       {1, 2, 3, 4, 5, 6, 7, 8, 9},
       {"X       1960  1000  2000  3000  4000  5000  6000  7000  8000  9000 -9999  TAG123"}},
      {"0.999 would read back as 999, the hundredths terminator: written 1000", "X", 1969,
       {0.999f, 1.0f, 0.0005f}, {"X       1969  1000", "X       1970  1000     1 -9999"}},
      {"-1001 and -1000 (a7,i5), -999 (a8,i4)", "MWK001", -1001, std::vector<float>(12, 0.5f),
       {"MWK001 -1001   500",
        "MWK001 -1000   500   500   500   500   500   500   500   500   500   500  TAG123",
        "MWK001  -990   500 -9999"}},
      {"-1000 keeps a 7-character identifier whole", "ABCDEFG", -1010, std::vector<float>(12, 0.5f),
       {"ABCDEFG-1010   500   500   500   500   500   500   500   500   500   500  TAG123",
        "ABCDEFG-1000   500   500 -9999"}},
      {"years at or below -10000 take (a6,i6)", "LONGID99", -10003, {0.25f, 0.75f},
       {"LONGID-10003   250   750 -9999"}},
      {"-9999 to -1001 take (a7,i5); the identifier is cut to 7", "LONGID99", -5003, {0.1f},
       {"LONGID9-5003   100 -9999"}},
  };
  for (const auto& c : cases) {
    // A fresh Io for each case, so that no identifier, call counter or file is carried over from
    // the case before.
    Io io;
    EXPECT_EQ(io.write("mw", c.id, c.year, c.vals), c.want) << c.why;
  }
  Io io;
  // The empty list makes n 0, and the file then stays without even a terminator line.
  EXPECT_TRUE(io.write("mw", "X", 1961, {}).empty()) << "a count below 1 writes nothing";
}

// A series whose values do not all fit six columns in thousandths (rings of
// 1000 mm or more, as in a file with a wrong precision flag) is written whole
// in hundredths with the 999 end marker, which every decadal reader takes per
// series; one that fits neither is not written at all, and the year of the
// first value that does not fit comes back.
TEST(TrrwWriteMw, HundredthsWhenThousandthsDoNotFit) {
  const float nan = std::nanf("");
  // The limit is the six columns: 999.999 is 999999 in thousandths, 1234.5 would be 1234500 and so
  // becomes 123450 in hundredths, and 10000 needs seven digits even there. The value -9.999 has
  // the width but would be -9999, so it goes to hundredths, where -999.9 rounds to -1000.
  struct Case {
    const char* why;
    std::vector<float> vals;
    int status;
    std::vector<std::string> want;
  } cases[] = {
      {"999.999 still fits thousandths", {999.999f, 0.5f}, trrw_ok,
       {"X       1961999999   500 -9999"}},
      {"1234.5 does not: every value in hundredths, 999 at the end", {1234.5f, 0.5f},
       trrw_hundredths, {"X       1961123450    50   999"}},
      {"in hundredths 9.99 would read as the end marker: written 1000", {1000.0f, 9.99f},
       trrw_hundredths, {"X       1961100000  1000   999"}},
      {"-9.999 would read back as the -9999 end marker", {-9.999f, 0.25f}, trrw_hundredths,
       {"X       1961 -1000    25   999"}},
      {"10000 fits neither: nothing written", {1.0f, 10000.0f}, trrw_unfit, {}},
      {"nor does a value that is not a number", {1.0f, 2.0f, nan}, trrw_unfit, {}},
  };
  // The year left in iyr after each case, in the order of the cases. Written series keep 1961. For
  // the two refused ones it is the year of the value at fault: the second value gives 1962, the
  // third 1963.
  const int years[] = {1961, 1961, 1961, 1961, 1962, 1963};
  // Steps once per case in the last check of the loop, so a new case needs its own entry in years
  // at the same place.
  int k = 0;
  for (const auto& c : cases) {
    Io io;
    io.id = "X";
    io.iyr = 1961;
    io.n = static_cast<int>(c.vals.size());
    std::vector<float> v = c.vals;
    ASSERT_TRUE(file_open_write(io.f, io.dir.path("w.txt")));
    // Called directly and not through Io::write, because the status is part of what is checked and
    // write does not return it.
    EXPECT_EQ(trrw(io.id, io.iyr, io.n, v.data(), nullptr, io.ncall, io.f, 0, "mw", io.title,
                   "TAG123", 50, io.hdr),
              c.status)
        << c.why;
    file_close(io.f);
    EXPECT_EQ(io.dir.lines("w.txt"), c.want) << c.why;
    EXPECT_EQ(io.iyr, years[k++]) << c.why;
  }
}

// Each line has ten slots of 7 columns, a value in thousandths and then its count, and a value
// stands in the slot of its year within the decade. 1963 is the fourth slot, so three fill slots
// come first. For -10003 the decade starts at -10010, which puts the value after seven fill slots.
TEST(TrrwWriteIw, FillSlotsCountsAndTheCrLayout) {
  // An empty slot: the value 9990 with a count of 0. In "iw" a slot like this after the last value
  // is what ends the series, which is why a value in slot 10 needs a whole line of fill after it.
  const std::string fill = "9990  0";
  struct Case {
    const char* why;
    const char* mode;
    int year;
    std::vector<float> vals;
    // A single 0 stands for a series without counts, and each value is then written with a count
    // of 1. That list is shorter than most of the value lists, so looking at its second element
    // would run past its end.
    std::vector<int> counts;
    std::vector<std::string> want;
  } cases[] = {
      {"first slot from the year, fill before and after, no 999 rule, counts 1", "iw", 1963,
       {1.0f, 0.999f}, {0},
       {"ABC1  1963" + fill + fill + fill + "1000  1 999  1" + fill + fill + fill + fill + fill +
        "  TAG123"}},
      {"a last value in slot 10 is followed by a line of fill", "iw", 1968, {1.5f, 0.25f}, {7, 8},
       {"ABC1  1968" + fill + fill + fill + fill + fill + fill + fill + fill + "1500  7 250  8" +
            "  TAG123",
        "ABC1  1970" + fill + fill + fill + fill + fill + fill + fill + fill + fill + fill +
            "  TAG123"}},
      {"cr: identifier line first, no trailing fill line", "cr", 1968, {1.5f, 0.25f}, {0},
       {"ABC1  19681969",
        "ABC1  1968" + fill + fill + fill + fill + fill + fill + fill + fill + "1500  1 250  1" +
            "  TAG123"}},
      {"cr with a year of -1000 or earlier: (a6,2i5); negative years: (a4,i6) and (a5,i5)", "cr",
       -1001, {1, 1}, {0},
       {"ABC1  -1001-1000",
        "ABC1 -1001" + fill + fill + fill + fill + fill + fill + fill + fill + fill + "1000  1" +
            "  TAG123",
        "ABC1 -1000" + std::string("1000  1") + fill + fill + fill + fill + fill + fill + fill +
            fill + fill + "  TAG123"}},
      {"years at or below -10000: (a4,i6); -10003 is slot 8 of the decade -10010..-10001", "iw",
       -10003, {1}, {0},
       {"ABC1-10003" + fill + fill + fill + fill + fill + fill + fill + "1000  1" + fill + fill +
        "  TAG123"}},
  };
  for (const auto& c : cases) {
    Io io;
    EXPECT_EQ(io.write(c.mode, "ABC1", c.year, c.vals, "TAG123", c.counts.data()), c.want)
        << c.why;
  }
}

// The precision is known only once the end marker is reached, so values are first taken as
// hundredths and multiplied by 0.1 afterwards if the marker is -9999. The exact comparisons repeat
// these float steps, since 0.123f itself may differ in the last bit.
TEST(TrrwReadMr, HundredthsThousandthsAndTheCallCounter) {
  Io io;
  io.open(
      "TST001  1961   123   456   789   100   200   300   400   500   600\n"
      "TST001  1970   700   999\n"
      "TST002  1905   123    50 -9999\n");
  EXPECT_EQ(io.read("mr"), trrw_ok);
  EXPECT_EQ(io.id, "TST001  ");
  EXPECT_EQ(io.iyr, 1961);
  // Nine values from 1961 to 1969 and one from the 1970 line; the 999 is not counted.
  EXPECT_EQ(io.n, 10);
  EXPECT_EQ(io.ncall, 1);
  // 123 reads as 123 x 0.01 in single precision: 1.23 (the line's 999 ends the series).
  EXPECT_EQ(io.vals[0], 123.0f * 0.01f);
  EXPECT_FLOAT_EQ(io.vals[0], 1.23f);
  EXPECT_EQ(io.vals[9], 700.0f * 0.01f);
  EXPECT_EQ(io.hdr, (std::array<std::string, 3>{pad("", 100), pad("", 100), pad("", 100)}))
      << "blanked at the first call";
  // Goes on at the line after the first series' end marker, with nothing reset between the calls.
  EXPECT_EQ(io.read("mr"), trrw_ok);
  EXPECT_EQ(io.id, "TST002  ");
  EXPECT_EQ(io.iyr, 1905);
  EXPECT_EQ(io.n, 2);
  EXPECT_EQ(io.ncall, 2);
  // With -9999 the hundredths are scaled by 0.1 afterwards: 123 reads as 0.123.
  EXPECT_EQ(io.vals[0], (123.0f * 0.01f) * 0.1f);
  EXPECT_FLOAT_EQ(io.vals[0], 0.123f);
  EXPECT_FLOAT_EQ(io.vals[1], 0.05f);
  // The end of the file is not an error status. The caller has to look for -999 in ncall or n to
  // stop.
  EXPECT_EQ(io.read("mr"), trrw_ok);
  EXPECT_EQ(io.n, -999);
  EXPECT_EQ(io.ncall, -999);
}

// Fields in unusual but valid forms read by the same rules as the usual ones:
// a plus sign, blanks inside the digits or after the sign (passed over), a
// blank field (0), digits left in the field. A letter makes a line no data.
TEST(TrrwReadMr, UnusualFieldsReadByTheFormatRules) {
  Io io;
  io.open(
      "TST001  1960" "  +123" "  1 23" "      " "12    " "-   12" "    -7"
      "   100" "   200" "   300" "   400\n"
      "TST001  1970   700   999\n"
      "TST001  19x0   700   999\n");
  // A line that is no data is echoed to the console as a header line; the capture keeps that out
  // of the test output.
  ConsoleCapture con("");
  EXPECT_EQ(io.read("mr"), trrw_ok);
  EXPECT_EQ(io.iyr, 1960);
  ASSERT_EQ(io.n, 11);
  // Whole hundredths in field order. The blank field is a value of 0, "12    " is 12 and not
  // 120000, and "-   12" is -12. The eleventh value comes from the 1970 line.
  const float want[11] = {123, 123, 0, 12, -12, -7, 100, 200, 300, 400, 700};
  for (int i = 0; i < 11; ++i) EXPECT_EQ(io.vals[i], want[i] * 0.01f) << i;
  EXPECT_EQ(io.read("mr"), trrw_ok);
  EXPECT_EQ(io.n, -999) << "the line with a letter in its year is no series";
}

// The 23 values spread each series over at least three lines, so some starting years change layout
// on the way: -1001 is followed by lines dated -1000, -990 and -980, and -10002 by -10000 and
// -9990. The series from -5 passes through a line dated 0.
TEST(TrrwReadMr, EveryYearLayoutReadsBackTheYearItWasWrittenWith) {
  for (int year : {-1001, -1000, -999, -10002, -5003, -20000, -5, 0, 1961}) {
    Io io;
    std::vector<float> v(23);
    for (int i = 0; i < 23; ++i) v[i] = 0.001f * static_cast<float>(100 + i);
    io.write("mw", "MWK001", year, v);
    ASSERT_TRUE(file_open_read(io.f, io.dir.path("w.txt")));
    // Must be replaced by the identifier in the file; if the read left it alone, the comparison
    // below would fail.
    io.id = "stale id";
    ConsoleCapture con("");
    EXPECT_EQ(io.read("mr"), trrw_ok) << year;
    EXPECT_EQ(con.text(), "") << year << ": each line continues the series";
    EXPECT_EQ(io.iyr, year);
    // Only six characters are compared, because that is what the widest year layout, (a6,i6),
    // leaves for the identifier.
    EXPECT_EQ(io.id.substr(0, 6), "MWK001") << year;
    ASSERT_EQ(io.n, 23) << year;
    // Compared with a tolerance, since the value has been rounded to thousandths in the file and
    // scaled in two float steps on the way back.
    for (int i = 0; i < 23; ++i) EXPECT_NEAR(io.vals[i], v[i], 1e-6f) << year << " " << i;
  }
}

// Lines before the first data line are headers. The first gives the title and the first three are
// kept in hdr, while the fourth appears only on the console. The empty line and the one with a
// blank year field are passed over and take no header slot.
TEST(TrrwReadMr, HeaderLinesTitleAndSkippedLines) {
  Io io;
  io.open(
      "Site header one\n"
      "Site header two\n"
      "\n"
      "SPACE           \n"
      "Site header three\n"
      "Site header four\n"
      "AB01    1990    10   999\n"
      "Middle header\n"
      "AB02    1990    20   999\n");
  ConsoleCapture con("");
  io.read("mr");
  EXPECT_EQ(io.n, 1);
  EXPECT_EQ(io.title, pad("Site header one", 100));
  EXPECT_EQ(io.hdr[0], pad("Site header one", 100));
  EXPECT_EQ(io.hdr[1], pad("Site header two", 100));
  EXPECT_EQ(io.hdr[2], pad("Site header three", 100)) << "a blank year field is skipped";
  // The heading is an empty line and "title of data:", printed once before the header lines, each
  // of which is shown with a leading blank.
  EXPECT_EQ(con.lines(), (std::vector<std::string>{"", "title of data:", " Site header one",
                                                    " Site header two", " Site header three",
                                                    " Site header four"}));
  // Later non-data lines replace the header lines and give the call its title.
  io.read("mr");
  EXPECT_EQ(io.n, 1);
  EXPECT_EQ(io.title, pad("Middle header", 100));
  EXPECT_EQ(io.hdr[0], pad("Middle header", 100));
  // A later header line replaces only as many entries as there are new lines, so the second entry
  // is still the one from the top of the file.
  EXPECT_EQ(io.hdr[1], pad("Site header two", 100));
}

// The 30 lines exceed the limit of 25, so the call gives up before it reaches AB01. It returns n 0
// with ncall 1, which a caller must keep apart from the -999 of the end of the file.
TEST(TrrwReadMr, MoreThan25UnreadableLinesEndTheCallWithNoValue) {
  std::string text;
  for (int i = 0; i < 30; ++i) text += "not a data line\n";
  Io io;
  io.open(text + "AB01    1990    10   999\n");
  ConsoleCapture con("");
  EXPECT_EQ(io.read("mr"), trrw_ok);
  EXPECT_EQ(io.n, 0);
  EXPECT_EQ(io.ncall, 1);
  // Two lines of heading and the 25 lines that were echoed before the call ended.
  EXPECT_EQ(con.lines().size(), 2u + 25u);
}

// With no end marker before the end of the file, n and ncall are -999 as at an ordinary end, so a
// loop that stops on them still stops. Only the status tells the two apart, and id and iyr name
// the series that was lost.
TEST(TrrwReadMr, ASeriesCutOffByTheEndOfTheFileIsDroppedButReported) {
  Io io;
  io.open("AB01    1990    10    20\n");
  EXPECT_EQ(io.read("mr"), trrw_cut_off);
  EXPECT_EQ(io.n, -999);
  EXPECT_EQ(io.ncall, -999);
  EXPECT_EQ(io.id, "AB01    ");
  EXPECT_EQ(io.iyr, 1990);
}

// With a capacity of 7, n still comes back as the full 12, so a caller has to compare n with its
// capacity before using the array. The last stored value is the seventh, 17, which reads as 0.17.
TEST(TrrwReadMr, ValuesBeyondTheCapacityAreCountedNotStored) {
  std::string text = "AB01    1990";
  for (int i = 1; i <= 10; ++i) text += "    " + std::to_string(10 + i);
  text += "\nAB01    2000    50    60   999\n";
  Io io;
  io.open(text);
  io.read("mr", 7);
  EXPECT_EQ(io.n, 12);
  EXPECT_FLOAT_EQ(io.vals[6], 0.17f);
  EXPECT_EQ(io.vals[7], -1.0f) << "nothing written past the capacity";
}

// A missing or unreadable end marker makes the next series part of this one:
// the values are appended and dated on. Every later data line whose
// identifier or year does not continue the series is named (three lines,
// then a count), and the same lines go to the report file. Ordinary files
// give none: header and blank-year lines, the three negative-year layouts
// (identifiers compared over the columns both lines give them), series
// ending with 999 and with -9999 one after the other.
TEST(TrrwReadMr, LinesThatDoNotContinueTheSeriesAreNamed) {
  const std::string a1 = "AAA     1961   101   102   103   104   105   106   107   108   109\n";
  const std::string a2 = "AAA     1970   110   111   112   113   114   115   116   117   118   119\n";
  // A full decade line of another series, ten values from a round year, so each one moves the
  // expected year on by 10.
  auto b = [](int y) {
    return "BBB     " + std::to_string(y) + "   201   202   203   204   205   206   207   208   209   210\n";
  };
  const std::string tail = "  (expected ";
  struct Case {
    const char* why;
    std::string text;
    // Counts the appended values as well: 9 + 10 + 10 is 29 in the first case. The 59 of the third
    // case is above the capacity of 50 and checks that the lines are still followed once values
    // are no longer stored.
    int n;  // values of the first call
    std::vector<std::string> want;
  } cases[] = {
      {"end marker missing: the next series is appended", a1 + a2 + b(1530) + "BBB     1540   999\n", 29,
       {" Line 3: series AAA continues with id BBB year 1530 (expected 1980): check for a missing end marker",
        " Line 4: series AAA continues with id BBB year 1540 (expected 1990): check for a missing end marker"}},
      {"same identifier, a decade left out", a1 + "AAA     1980   120   999\n", 10,
       {" Line 2: series AAA continues with id AAA year 1980 (expected 1970): check for a missing end marker"}},
      {"five such lines: three named, then a count",
       "head line of the file\n" + a1 + b(1530) + b(1540) + b(1550) + b(1560) + b(1570) + "BBB     1580   999\n",
       59,
       {" Line 3: series AAA continues with id BBB year 1530 (expected 1970): check for a missing end marker",
        " Line 4: series AAA continues with id BBB year 1540 (expected 1980): check for a missing end marker",
        " Line 5: series AAA continues with id BBB year 1550 (expected 1990): check for a missing end marker",
        " Series AAA: 3 more such lines"}},
      {"ordinary series: headers, blank years, negative-year layouts, 999 then -9999",
       "Site header\n" + a1 + "\n" + "AAA         \n" + a2 + "AAA     1980   999\n", 19, {}},
      {"negative years: (a7,i5), (a6,i6) and (a8,i4) lines of one series",
       "MWK001 -1011    10\nMWK001 -1010    10    10    10    10    10    10    10    10    10    10\n"
       "MWK001 -1000    10    10    10    10    10    10    10    10    10    10\n"
       "MWK001  -990    10 -9999\n",
       22, {}},
      {"a line cut short: its blank entries would be rings of 0",
       a1 + "AAA     1970   110   111   112\n" + "AAA     1980   120   999\n", 20,
       {" Line 2: series AAA has 7 blank entries read as 0: check for a line cut short"}},
      {"an identifier cut to 6 and then to 7 columns by the year's width",
       "LONGID-10001    10\nLONGID-10000    10    10    10    10    10    10    10    10    10    10\n"
       "LONGID9-9990    10 -9999\n",
       12, {}},
  };
  for (const auto& c : cases) {
    Io io;
    io.open(c.text);
    testkit::Scratch rdir;
    TextFile rpt;
    ASSERT_TRUE(file_open_write(rpt, rdir.path("rpt.txt")));
    ConsoleCapture con("");
    // Called directly because Io::read passes no report file.
    EXPECT_EQ(trrw(io.id, io.iyr, io.n, io.vals.data(), io.nsamp.data(), io.ncall, io.f, 0, "mr",
                   io.title, "", 50, io.hdr, &rpt),
              trrw_ok)
        << c.why;
    EXPECT_EQ(io.n, c.n) << c.why;
    std::vector<std::string> named;
    // The console also receives the heading and header lines, which do not go to the report. Only
    // the two kinds of warning are picked out, so that one list serves for both comparisons.
    for (const auto& l : con.lines())
      if (l.compare(0, 6, " Line ") == 0 || l.compare(0, 8, " Series ") == 0) named.push_back(l);
    EXPECT_EQ(named, c.want) << c.why;
    // Closed first, so that the lines read back from the report are complete.
    file_close(rpt);
    EXPECT_EQ(rdir.lines("rpt.txt"), c.want) << c.why;
  }
  // The index layout: the first line carries the first year, later lines
  // their decade; a line of another chronology is named the same way, and so
  // is a line cut short, whose blank value slots read as 0.
  const struct {
    const char* text;
    int n;
    const char* want;
  } index_cases[] = {
      {"REAMSS18149990  09990  09990  09990  01055  1 661  1 849  2 942  3 748  31142  4\n"
       "REAMSS18201164  51088  5 787  5 951  51084  51224  51116  71008  71241  71135 10\n"
       "OTHER 18401164  51088  59990  0\n",
       18,
       " Line 3: series REAMSS continues with id OTHER year 1840 (expected 1830): check for a "
       "missing end marker"},
      {"REAMSS18201164  51088  5\nREAMSS18309990  0\n", 10,
       " Line 1: series REAMSS has 8 blank entries read as 0: check for a line cut short"},
  };
  for (const auto& c : index_cases) {
    Io io;
    io.open(c.text);
    ConsoleCapture con("");
    io.read("ir");
    EXPECT_EQ(io.n, c.n) << c.text;
    // The whole console is compared here, which works because these texts hold no header lines.
    EXPECT_EQ(con.lines(), std::vector<std::string>{c.want}) << c.text;
  }
}

// Every series of a ring-width text, call after call, with the console and
// report-file lines of the reading.
struct ReadSeries {
  // Stored without its trailing blanks, unlike the padded identifier that trrw returns.
  std::string id;
  int iyr;
  std::vector<float> vals;
  // True when the line was split as (a8,i4) although a "-" stands in column 7 or 8.
  bool plain_split;
};
struct ReadAll {
  std::vector<ReadSeries> series;
  std::vector<std::string> console, report;
};
// Calls trrw on one Io until ncall is -999. A series cut off by the end of the file ends the loop
// in the same way and is not added. The values are copied by n, so a text must keep each series
// within the 50 elements of vals.
ReadAll read_all(const std::string& text) {
  Io io;
  io.open(text);
  testkit::Scratch rdir;
  TextFile rpt;
  EXPECT_TRUE(file_open_write(rpt, rdir.path("rpt.txt")));
  ReadAll r;
  {
    // Lives in a block of its own, so that the console is released before the report file is
    // closed and read.
    ConsoleCapture con("");
    // The bound of 20 calls keeps the test from hanging if the end of the file were not signalled.
    for (int call = 0; call < 20; ++call) {
      // Made anew for each call, so that the split found for one series cannot be taken for the
      // next one's.
      TrrwFound found;
      trrw(io.id, io.iyr, io.n, io.vals.data(), io.nsamp.data(), io.ncall, io.f, 0, "mr",
           io.title, "", 50, io.hdr, &rpt, &found);
      if (io.ncall == -999) break;
      // For an identifier of blanks only, find_last_not_of returns npos, and adding 1 wraps to 0,
      // which gives an empty string. A negative n is taken as no values.
      r.series.push_back({io.id.substr(0, io.id.find_last_not_of(' ') + 1), io.iyr,
                          std::vector<float>(io.vals.begin(), io.vals.begin() + std::max(io.n, 0)),
                          found.plain_split});
    }
    // Has to be taken before the block ends, as the capture is gone after it.
    r.console = con.lines();
  }
  file_close(rpt);
  r.report = rdir.lines("rpt.txt");
  return r;
}

// Ten entries of 6 columns: v repeated.
std::string ten(const char* v) {
  std::string s;
  for (int i = 0; i < 10; ++i) s += v;
  return s;
}

// A line's end marker is its last value when that is 999 or -9999 (the first
// of a run of it, the rest being padding), and on a series' first line also
// one right after its k1 values. Any other 999 or -9999 is a value, in the
// precision the end marker gives, and its line is named, on the console and
// in the report. Values in thousandths of a millimetre, from the lines by hand.
TEST(TrrwReadMr, TheEndMarkerIsTheLastValueOfItsLine) {
  // The common tail of the message. A line is named once, even if two of its entries are 999, as
  // in the DDD01 case.
  const std::string ring999 =
      " before more values on its line: read as a ring, not as its end marker";
  struct Want {
    const char* id;
    int iyr;
    // Thousandths of a millimetre for either precision, so an entry of 100 is expected as 100 in a
    // series ending with -9999 and as 1000 in one ending with 999.
    std::vector<int> milli;
  };
  // What counts as the end depends on the first year. From 1863 the first line holds k1 = 7
  // values, so a marker in the eighth entry ends the series. With nine plain values there, the
  // first seven are taken, the other two are reported, and the next line still starts at 1870.
  struct Case {
    const char* why;
    std::string text;
    std::vector<Want> want;
    std::vector<std::string> named;
  } cases[] = {
      {"a ring of 0.999 mm written 999 inside a line of a series in thousandths",
       "AAA01   1990   500   600   999   700   800   900   100   200   300   400\n"
       "AAA01   2000   500   600 -9999\n"
       "BBB01   1990   510   610   710   810   910   110   210   310   410   510\n"
       "BBB01   2000   520   620 -9999\n",
       {{"AAA01", 1990, {500, 600, 999, 700, 800, 900, 100, 200, 300, 400, 500, 600}},
        {"BBB01", 1990, {510, 610, 710, 810, 910, 110, 210, 310, 410, 510, 520, 620}}},
       {" Line 1: series AAA01 has 999" + ring999}},
      {"999 before the -9999 end marker: rings 0.722 and 0.999",
       "CCC01   1995   100   200   300   722   999 -9999\n",
       {{"CCC01", 1995, {100, 200, 300, 722, 999}}},
       {" Line 1: series CCC01 has 999" + ring999}},
      {"999 inside a line of a series in hundredths: 9.99 mm, the values after it kept",
       "DDD01   1995   100   200   999   999  3159\nDDD01   2000   100   999\n",
       {{"DDD01", 1995, {1000, 2000, 9990, 9990, 31590, 1000}}},
       {" Line 1: series DDD01 has 999" + ring999}},
      {"a run of 999 ending the line is padding (a line of ca535.rwl): as before",
       "MWK521 -1830    17" + ten("   999").substr(0, 54) + "\nMWK522 -2400    30   999\n",
       {{"MWK521", -1830, {170}}, {"MWK522", -2400, {300}}},
       {}},
      {"blank entries inside the run are no values either",
       "HHH01   1990    10    20   999         999\n",
       {{"HHH01", 1990, {100, 200}}},
       {}},
      {"-9999 before more values: a negative value, which the gap check refuses",
       "EEE01   1990   100 -9999   200   999\n",
       {{"EEE01", 1990, {1000, -99990, 2000}}},
       {" Line 1: series EEE01 has -9999 before more values on its line: read as a negative "
        "value, not as its end marker"}},
      {"an end marker right after the k1 values of a first line ends the series there",
       "AAA01   1863   100   200   300   400   500   600   700 -9999\n"
       "BBB01   1860   110   120   130   140   150   160   170   180   190   200\n"
       "BBB01   1870   210   220 -9999\n",
       {{"AAA01", 1863, {100, 200, 300, 400, 500, 600, 700}},
        {"BBB01", 1860, {110, 120, 130, 140, 150, 160, 170, 180, 190, 200, 210, 220}}},
       {}},
      {"a 999 among the values of a first line shorter than a decade, its marker right after "
       "them",
       "AAA01   1863   100   999   300   400   500   600   700 -9999\nBBB01   1860   110   999\n",
       {{"AAA01", 1863, {100, 999, 300, 400, 500, 600, 700}}, {"BBB01", 1860, {1100}}},
       {" Line 1: series AAA01 has 999" + ring999}},
      {"values past a first line's years are never taken: named",
       "AAA01   1863   100   200   300   400   500   600   700   800   900\n"
       "AAA01   1870   210   220 -9999\n",
       {{"AAA01", 1863, {100, 200, 300, 400, 500, 600, 700, 210, 220}}},
       {" Line 1: series AAA01 has 2 values past its first line's years 1863 to 1869: not read, "
        "check the year of the line"}},
      {"... also past an end marker right after them",
       "AAA01   1868   100   200 -9999   400\nBBB01   1860   110   999\n",
       {{"AAA01", 1868, {100, 200}}, {"BBB01", 1860, {1100}}},
       {" Line 1: series AAA01 has 1 values past its first line's years 1868 to 1869: not read, "
        "check the year of the line"}},
      {"... and a run of it there is padding",
       "FFF01   1995    10    20    30    40    50   999   999   999\nGGG01   1990    10   999\n",
       {{"FFF01", 1995, {100, 200, 300, 400, 500}}, {"GGG01", 1990, {100}}},
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const ReadAll r = read_all(c.text);
    // Stops here on a wrong number of series, since the loop below indexes both lists by the same
    // position.
    ASSERT_EQ(r.series.size(), c.want.size());
    for (size_t s = 0; s < c.want.size(); ++s) {
      EXPECT_EQ(r.series[s].id, c.want[s].id);
      EXPECT_EQ(r.series[s].iyr, c.want[s].iyr);
      ASSERT_EQ(r.series[s].vals.size(), c.want[s].milli.size()) << c.want[s].id;
      for (size_t i = 0; i < c.want[s].milli.size(); ++i)
        EXPECT_FLOAT_EQ(r.series[s].vals[i], 0.001f * static_cast<float>(c.want[s].milli[i]))
            << c.want[s].id << " value " << i + 1;
    }
    // Both outputs must be exactly the named lines. An empty list therefore also checks that
    // ordinary padding causes no message.
    EXPECT_EQ(r.console, c.named);
    EXPECT_EQ(r.report, c.named);
  }
}

// A "-" in column 7 or 8 sets the year's columns, unless the series' own
// lines show it belongs to the identifier: the "-" split gives no year, or a
// second line that does not follow the first by decades, while the plain
// "(a8,i4)" split makes them follow (or ends the series on its first line).
// Real years before -999 keep the "-" split, as does a series where both or
// neither fit.
TEST(TrrwReadMr, IdentifiersThatHoldAMinus) {
  // A full decade of entries, so that the lines after the first cover ten years each and the
  // decade steps can be judged.
  const std::string t10 = ten("   100");
  // WNCH01-11713 can be WNCH01 in -11713 or WNCH01-1 in 1713. After -11713 a line should be dated
  // -11710, but the second one reads -11720, while 1713 followed by 1720 fits. With a single line
  // the end marker decides: in the eighth entry it comes right after the 7 values of 1713 and not
  // after the 3 of -11713.
  struct Case {
    const char* why;
    std::string text;
    const char* id;
    int iyr, n;
    bool plain;
    std::vector<std::string> console;
  } cases[] = {
      {"WNCH01-1 of 1713, 1720, 1730: the \"-\" split goes back, -11713 then -11720",
       "WNCH01-11713   100   200   300   400   500   600   700\nWNCH01-11720" + t10 +
           "\nWNCH01-11730   100 -9999\n",
       "WNCH01-1", 1713, 18, true, {}},
      {"10ALAN-A1886: the \"-\" split reads no year",
       "10ALAN-A1886   100   200   300   400\n10ALAN-A1890" + t10 + "\n10ALAN-A1900   100 -9999\n",
       "10ALAN-A", 1886, 15, true, {}},
      {"mx07a1-21875: -21875 then -21880",
       "mx07a1-21875   100   200   300   400   500\nmx07a1-21880" + t10 +
           "\nmx07a1-21890   100 -9999\n",
       "mx07a1-2", 1875, 16, true, {}},
      {"one line with no year by the \"-\" split", "10ALAN-A1886   100   200 -9999\n", "10ALAN-A",
       1886, 2, true, {}},
      {"one line that ends only with the plain split's first year (k1 7, not 3)",
       "WNCH01-11713   100   200   300   400   500   600   700 -9999\nWNCH01-21713   100 -9999\n",
       "WNCH01-1", 1713, 7, true, {}},
      {"one line that ends with either: the \"-\" split stays", "WNCH01-11713   100   200 -9999\n",
       "WNCH01", -11713, 2, false, {}},
      {"a blank line and a note before the second line: passed over, as the reader does; "
       "the line numbers of later lines stay exact",
       "WNCH01-11713   100   200   300   400   500   600   700\n\na stray note\nWNCH01-11720" +
           t10 + "\nWNCH01-11740   100 -9999\n",
       "WNCH01-1", 1713, 18, true,
       {"", "title of data:", " a stray note",
        " Line 5: series WNCH01-1 continues with id WNCH01-1 year 1740 (expected 1730): check "
        "for a missing end marker"}},
      {"neither follows: the \"-\" split stays, and the skip is named",
       "WNCH01-11713   100   200   300   400   500   600   700\nWNCH01-11740   100 -9999\n",
       "WNCH01", -11713, 4, false,
       {" Line 1: series WNCH01 has 4 values past its first line's years -11713 to -11711: not "
        "read, check the year of the line",
        " Line 2: series WNCH01 continues with id WNCH01 year -11740 (expected -11710): check "
        "for a missing end marker"}},
      {"a 7-character identifier at -1010 and -1000, as written now",
       "ABCDEFG-1010" + t10 + "\nABCDEFG-1000" + t10 + "\nABCDEFG -990   100 -9999\n", "ABCDEFG",
       -1010, 21, false, {}},
      {"... and -1000 with 6 characters, as written before",
       "ABCDEFG-1010" + t10 + "\nABCDEF -1000" + t10 + "\nABCDEFG -990   100 -9999\n", "ABCDEFG",
       -1010, 21, false, {}},
      {"a 6-character identifier below -10000",
       "ABCDEF-10010" + t10 + "\nABCDEF-10000" + t10 + "\nABCDEF -9990   100 -9999\n", "ABCDEF",
       -10010, 21, false, {}},
      {"a 7-character identifier from -1005",
       "ABCDEFG-1005   100   100   100   100   100\nABCDEFG-1000" + t10 +
           "\nABCDEFG -990   100 -9999\n",
       "ABCDEFG", -1005, 16, false, {}},
      {"a series crossing year 0",
       "ABCDEFGH -15   100   100   100   100   100\nABCDEFGH -10" + t10 +
           "\nABCDEFGH   0   100 -9999\n",
       "ABCDEFGH", -15, 16, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const ReadAll r = read_all(c.text);
    // Only the first series is checked, as some texts hold a second one merely to show where the
    // first ends.
    ASSERT_GE(r.series.size(), 1u);
    EXPECT_EQ(r.series[0].id, c.id);
    EXPECT_EQ(r.series[0].iyr, c.iyr);
    EXPECT_EQ(r.series[0].vals.size(), static_cast<size_t>(c.n));
    EXPECT_EQ(r.series[0].plain_split, c.plain);
    EXPECT_EQ(r.console, c.console);
  }
}

// What the writer puts down reads back whole: identifiers of 7 characters at
// -1000, and identifiers with a "-" in column 7 or 8 over several lines.
TEST(TrrwReadMr, IdentifiersAndYearsReadBackAsWritten) {
  // Identifiers are chosen to fit whole into the layout of their years, 7 characters at -1010 and
  // 6 at -10010. Longer ones would be cut by the writer and could not come back the same.
  const struct {
    const char* id;
    int year;
  } cases[] = {{"ABCDEFG", -1010}, {"ABCDEFG", -1000}, {"WNCH01-1", 1713},
               {"mx07a1-2", 1875}, {"ABCDEF", -10010}, {"LONGID-9", 1990}};
  for (const auto& c : cases) {
    Io io;
    // 23 values need at least three lines, which gives the reader later lines to test the two
    // possible splits against.
    std::vector<float> v(23, 0.25f);
    io.write("mw", c.id, c.year, v);
    ASSERT_TRUE(file_open_read(io.f, io.dir.path("w.txt")));
    ConsoleCapture con("");
    io.read("mr");
    EXPECT_EQ(con.text(), "") << c.id << " " << c.year;
    EXPECT_EQ(io.id, pad(c.id, 8)) << c.year;
    EXPECT_EQ(io.iyr, c.year) << c.id;
    EXPECT_EQ(io.n, 23) << c.id << " " << c.year;
  }
}

// The first year is the one printed, and reading starts in its slot: 1814 skips four slots and
// takes six values, the 1820 line adds three, and the next 9990 ends the series at n = 9. Values
// are in thousandths, each with its own count.
TEST(TrrwReadIr, SlotsFromTheYearCountsAndTheNoCountMarker) {
  const std::string fill = "9990  0";
  const std::string text = "REAMSS1814" + fill + fill + fill + fill +
                           "1055  1 661  1 849  2 942  3 748  31142  4\n" +
                           "REAMSS18201164  51088  5 787  5" + fill + fill + fill + fill + fill +
                           fill + fill + "\n";
  Io io;
  io.open(text);
  io.read("ir");
  EXPECT_EQ(io.id, "REAMSS  ");
  EXPECT_EQ(io.iyr, 1814);
  ASSERT_EQ(io.n, 9);
  EXPECT_EQ(io.vals[0], 1055.0f * 0.001f);
  EXPECT_EQ(io.vals[8], 787.0f * 0.001f);
  EXPECT_EQ(io.nsamp[0], 1);
  EXPECT_EQ(io.nsamp[5], 4);
  EXPECT_EQ(io.nsamp[8], 5);

  Io quiet;
  quiet.open(text);
  // The identifier is an input as well as a result here, so it has to be set before the call.
  quiet.id = "******  ";
  quiet.read("ir");
  EXPECT_EQ(quiet.n, 9);
  EXPECT_EQ(quiet.nsamp[0], -1) << "\"******\" passed in: no counts stored";
}

// The printed year decides where reading starts. 1810 means slot 1, which holds 9990, so the
// series ends before its first value. Dated 1814, the same slots would give six values. The call
// counter shows that this is an empty series and not the end of the file.
TEST(TrrwReadIr, AFirstLineDatedAtItsDecadeStartWithLaterValuesIsEmpty) {
  const std::string fill = "9990  0";
  Io io;
  io.open("ABC   1810" + fill + fill + fill + fill + " 500  1 500  1 500  1 500  1 500  1" +
          " 500  1\n");
  io.read("ir");
  EXPECT_EQ(io.n, 0);
  EXPECT_EQ(io.iyr, 1810);
  EXPECT_NE(io.ncall, -999);
}

// Three values from -1001 fall in slot 10 of one decade and slots 1 and 2 of the next, so two
// lines have to join up. From -10003 they end in slot 10, and the series is closed by the line of
// fill after it. The identifier is not compared, because the year's width can cut it when it is
// written.
TEST(TrrwReadIr, NegativeYearLayouts) {
  for (int year : {-1001, -1000, -999, -10003, -4321}) {
    Io io;
    io.write("iw", "ABCDEF", year, {0.5f, 1.5f, 2.5f});
    ASSERT_TRUE(file_open_read(io.f, io.dir.path("w.txt")));
    ConsoleCapture con("");
    io.read("ir");
    EXPECT_EQ(con.text(), "") << year << ": each line continues the series";
    EXPECT_EQ(io.iyr, year);
    ASSERT_EQ(io.n, 3) << year;
    EXPECT_FLOAT_EQ(io.vals[2], 2.5f);
  }
}

// Announcing line: "#" in column 80; control line: count in 3-10, first year
// in 13-20, the record format in 23-30.
std::string announce(const std::string& name) { return pad(name, 79) + "#\n"; }
// The lead must be exactly two characters, or the count and year slide out of their columns. The
// buffer leaves room for a format of up to 40 characters; a longer one would be cut and lose the
// line end.
std::string control(const char* lead, int n, int year, const char* fmt) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%s%8d  %8d  %s\n", lead, n, year, fmt);
  return buf;
}

// The "#" line names the series, the control line gives its size, first year and record format,
// and the values follow in that format. The count ends the block, so it has no end marker, and the
// next call goes on with ordinary decade lines.
TEST(Datar, BlockWithItsOwnCountYearAndFormat) {
  Io io;
  io.open(announce("BLOCK001 a series in its own format") +
          control("n ", 5, 1950, "(5f6.2)") +
          "  1.23  4.56  7.89  0.12  3.45\n"
          "AB01    1990    10   999\n");
  EXPECT_EQ(io.read("mr"), trrw_ok);
  EXPECT_EQ(io.id, "BLOCK001");
  EXPECT_EQ(io.iyr, 1950);
  ASSERT_EQ(io.n, 5);
  EXPECT_EQ(io.vals[0], 1.23f) << "final units, no scaling";
  EXPECT_EQ(io.vals[4], 3.45f);
  EXPECT_EQ(io.read("mr"), trrw_ok);
  EXPECT_EQ(io.id, "AB01    ");
}

TEST(Datar, AControlLineNotStartingWithNAndTwoBlanksIsTheNameLine) {
  Io io;
  io.open(announce("BLOCK001") + control("xx", 2, 1950, "(2f5.1)") + " 12.5  3.0\n");
  io.read("mr");
  // The identifier is the first 8 columns of the control line. The count field starts in column 3,
  // but a small count is right-justified and leaves blanks up to column 8.
  EXPECT_EQ(io.id, "xx      ");
  EXPECT_EQ(io.n, 2);
  EXPECT_EQ(io.vals[1], 3.0f);
}

// The "#" in column 80 is looked at only before a series has begun. Here five values from 1985 to
// 1989 are already in, so the line adds 60 and its 999 ends the series at six values.
TEST(Datar, AHashAfterTheFirstValueIsAnOrdinaryLine) {
  Io io;
  io.open("AB01    1985    10    20    30    40    50\n" +
          pad("AB01    1990    60   999", 79) + "#\n");
  io.read("mr");
  EXPECT_EQ(io.n, 6);
}

// Two ways to fail: a field that is no number, and a format of one value per line with two lines
// for a count of three. Both give the same status, and the console line tells them apart.
TEST(Datar, UnreadableValuesAreReported) {
  struct Case {
    const char* fmt;
    std::string values;
    const char* line;
  } cases[] = {
      {"(3f6.2)", "  1.23  abcd  7.89\n", ">> sbr datar:  error reading data"},
      {"(f6.2)", "  1.23\n  4.56\n", ">> sbr datar:  unexpected end reading data"},
  };
  for (const auto& c : cases) {
    Io io;
    io.open(announce("BLOCK001") + control("n ", 3, 1950, c.fmt) + c.values);
    ConsoleCapture con("");
    EXPECT_EQ(io.read("mr"), trrw_block_unread);
    EXPECT_EQ(io.n, 3) << "the count of the control line stays";
    EXPECT_EQ(con.lines(), std::vector<std::string>{c.line});
  }
  // A block announcing 60 values against the capacity of 50 gets the same status. n keeps the 60,
  // so after this status it must not be used as the number of values in the array.
  Io big;
  big.open(announce("BLOCK001") + control("n ", 60, 1950, "(3f6.2)"));
  EXPECT_EQ(big.read("mr"), trrw_block_unread) << "more values than the capacity";
  EXPECT_EQ(big.n, 60);
}

}  // namespace
