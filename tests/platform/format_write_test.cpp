// Formatted writes: (format, values, text) tables. The expected texts were
// printed by gfortran for the same format and values (single precision reals
// unless the value is marked double), so they carry its editing choices:
// rounding to nearest on the exact binary value with ties to even, "-0.00" for
// a negative value that rounds to zero, the zero before the point dropped only
// when the field has no room, asterisks when a value does not fit.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/format.h"

namespace {

// One row of a write table. Every record is a separate string, so an extra or lost record fails
// the row: I2 with a trailing slash must give " 1" and then an empty record.
struct WriteCase {
  const char* fmt;
  // The type of the literal matters, since rounding works on the value as stored. The double
  // 98765.4321 prints as 98765.43210 under F16.5, but as a float it would be 98765.4296875 and
  // print as 98765.42969.
  std::vector<FVal> vals;
  std::vector<std::string> recs;  // the records expected
  const char* why;
};

// Compares the whole list of records, blanks included. No status is compared, because fmt_write
// reports a bad format by throwing.
void check(const std::vector<WriteCase>& cases) {
  for (const auto& c : cases) {
    auto got = fmt_write(c.fmt, std::span<const FVal>(c.vals.data(), c.vals.size()));
    EXPECT_EQ(got, c.recs) << "format " << c.fmt << ": " << c.why;
  }
}

using R = std::vector<std::string>;

}  // namespace

// A value is first rounded to d decimals and then fitted. -0.5 with two decimals is "-0.50", five
// characters: F4.2 drops the zero and writes "-.50", and F3.2 has no room even then. Under 2P
// 1234.5678 becomes 123456.7749, eleven characters for a field of ten.
TEST(FormatWrite, FixedPoint) {
  // A scale factor shifts the decimal digits and must not be a binary division before rounding.
  // -245 under -2P is exactly -2.45, a tie that goes to the even -2.4, whereas the nearest double
  // to 2.45 is no longer a tie.
  check({
      {"(f8.3)", {0.5f}, R{"   0.500"}, "leading zero kept when there is room"},
      {"(f8.3)", {-0.5f}, R{"  -0.500"}, "negative"},
      {"(f8.3)", {1234.5678f}, R{"1234.568"}, "rounded, fills the field"},
      {"(f8.3)", {12345.678f}, R{"********"}, "too wide: asterisks"},
      {"(f5.0)", {12.5f}, R{"  12."}, "tie rounds to even, as gfortran"},
      {"(f5.0)", {-3.7f}, R{"  -4."}, "d = 0 keeps the point"},
      {"(f5.2)", {0.125f}, R{" 0.12"}, "exact tie 0.125 to even"},
      {"(f5.0)", {2.5f}, R{"   2."}, "exact tie 2.5 to even"},
      {"(f5.0)", {3.5f}, R{"   4."}, "exact tie 3.5 to even"},
      {"(f5.2)", {-0.001f}, R{"-0.00"}, "negative rounding to zero keeps its sign"},
      {"(f4.2)", {-0.001f}, R{"-.00"}, "no room: the zero is dropped"},
      {"(f4.2)", {0.5f}, R{"0.50"}, "exact fit keeps the zero"},
      {"(f4.2)", {-0.5f}, R{"-.50"}, "no room for the zero"},
      {"(f3.2)", {-0.5f}, R{"***"}, "no room even without the zero"},
      {"(f3.0)", {-0.4f}, R{"-0."}, "the zero is needed when no digits follow"},
      {"(f2.0)", {-0.4f}, R{"**"}, "'-.' is not a number"},
      {"(f2.0)", {0.4f}, R{"0."}, "zero before a bare point"},
      {"(f1.0)", {0.4f}, R{"*"}, "'.' alone is not written"},
      {"(f8.3)", {-0.0f}, R{"  -0.000"}, "negative zero keeps its sign"},
      {"(f10.3)", {1.0e300}, R{"**********"}, "huge double"},
      {"(f0.3)", {1234.5678f}, R{"1234.568"}, "F0: as narrow as possible"},
      {"(f0.3)", {0.5f}, R{".500"}, "F0 drops the zero like gfortran"},
      {"(-1pf10.4)", {1234.5678f}, R{"  123.4568"}, "negative scale factor"},
      {"(2pf10.4)", {1234.5678f}, R{"**********"}, "scale factor makes it too wide"},
      {"(2pf10.3)", {1.5f}, R{"   150.000"}, "scale factor multiplies"},
      {"(sp,f6.2)", {0.0f}, R{" +0.00"}, "SP on zero"},
      {"(-2pf14.4)", {0.125}, R{"        0.0012"}, "negative scale factor rounds the exact value, ties to even"},
      {"(-2pf7.1)", {5.0f}, R{"    0.0"}, "scale factor beyond d: the tie 0.05 goes to even"},
      {"(-2pf11.1)", {-245.0f}, R{"       -2.4"}, "scale factor beyond d, negative"},
      {"(f9.5,f14.5,F16.5)", {0.00333f, 12.345678f, 0.0f}, R{"  0.00333      12.34568         0.00000"},
       "spectra line"},
      {"(f9.5,f14.5,F16.5)", {0.5f, 1234567.0f, 98765.4321}, R{"  0.50000 1234567.00000     98765.43210"},
       "spectra line, double"},
  });
}

// The scale factor moves the point and the exponent together, so the value stays the same. With d
// = 4, 1P writes 1.2346E+03, 2P has two digits before the point and three after it, and -1P spends
// one decimal on a zero, giving 0.0123E+05.
TEST(FormatWrite, Exponent) {
  // Rounding can add a digit, so the exponent is settled after it: 9.99996 to four digits becomes
  // 0.1000E+02. EN keeps the exponent a multiple of three, hence 999.9960E+03. A three-digit
  // exponent takes the place of the letter, so the field does not grow.
  check({
      {"(e12.4)", {1234.5678f}, R{"  0.1235E+04"}, "E form"},
      {"(e12.4)", {-0.000123456f}, R{" -0.1235E-03"}, "negative exponent"},
      {"(e10.4)", {1234.5678f}, R{"0.1235E+04"}, "exact fit"},
      {"(e9.4)", {1234.5678f}, R{".1235E+04"}, "zero dropped when no room"},
      {"(e12.4)", {0.0f}, R{"  0.0000E+00"}, "zero"},
      {"(1pe12.4)", {1234.5678f}, R{"  1.2346E+03"}, "1P"},
      {"(-1pe12.4)", {1234.5678f}, R{"  0.0123E+05"}, "-1P"},
      {"(2pe12.4)", {1234.5678f}, R{"  12.346E+02"}, "2P"},
      {"(e12.4e3)", {1234.5678f}, R{" 0.1235E+004"}, "exponent digits"},
      {"(d12.4)", {1.0e200}, R{"  0.1000+201"}, "three-digit exponent drops the letter"},
      {"(e10.3)", {1.0e-100}, R{" 0.100E-99"}, "exponent -99"},
      {"(e12.4)", {1.0e-30f}, R{"  0.1000E-29"}, "small"},
      {"(e12.4)", {9.99996f}, R{"  0.1000E+02"}, "rounding carries into the exponent"},
      {"(es12.4)", {1234.5678f}, R{"  1.2346E+03"}, "ES"},
      {"(es12.4)", {9.99996f}, R{"  1.0000E+01"}, "ES carry"},
      {"(en12.4)", {1234.5678f}, R{"  1.2346E+03"}, "EN"},
      {"(en12.4)", {9.99996e5f}, R{"999.9960E+03"}, "EN three digits before the point"},
      {"(en12.4)", {0.001234f}, R{"  1.2340E-03"}, "EN small"},
      {"(en12.4)", {999.99999f}, R{"  1.0000E+03"}, "EN carry"},
      {"(sp,e12.3)", {1.0f}, R{"  +0.100E+01"}, "SP"},
  });
}

// The choice between F and E form depends on the rounded value. 9999.6 to four digits is 10000,
// which is out of the F range, so it prints as 0.1000E+05. In F form G12.4 uses eight columns and
// leaves four blank where the exponent would stand.
TEST(FormatWrite, General) {
  // When the F form does not fit, the asterisks cover the blank exponent columns too. In ES and 1P
  // form the zero before the point is the leading digit and cannot be dropped, so 0.00E+00 needs
  // eight columns and a field of seven overflows.
  check({
      {"(g12.4)", {1234.5678f}, R{"   1235.    "}, "F form with four blanks"},
      {"(g12.4)", {0.01234f}, R{"  0.1234E-01"}, "below 0.1: E form"},
      {"(g12.4)", {12345678.0f}, R{"  0.1235E+08"}, "large: E form"},
      {"(g12.4)", {0.0f}, R{"   0.000    "}, "zero"},
      {"(g12.4)", {0.000012345f}, R{"  0.1234E-04"}, "small"},
      {"(g12.4)", {99999.0f}, R{"  0.1000E+06"}, "large"},
      {"(g12.4)", {9999.6f}, R{"  0.1000E+05"}, "rounds up out of the F range"},
      {"(g10.3)", {1.0f}, R{"  1.00    "}, "one"},
      {"(g6.6)", {-51135.543f}, R{"******"}, "F form does not fit: the whole field is asterisks"},
      {"(g2.1e3)", {-0.128}, R{"**"}, "no room for the F form at all"},
      {"(es7.2)", {0.0f}, R{"*******"}, "ES keeps its leading digit"},
      {"(1pe7.2)", {0.0f}, R{"*******"}, "1P keeps its leading digit"},
      {"(sp,i6.0)", {0}, R{"      "}, "Iw.0 of zero is blank even under SP"},
  });
}

// The sign needs a column beyond the minimum digits: -12 under I6.4 is "-0012", while I4.4 would
// need five columns and overflows.
TEST(FormatWrite, IntegersAndText) {
  // Moves only set the position, and a record reaches as far as the last column written. A
  // trailing 5X therefore adds nothing, while a gap jumped over by T10 is filled with blanks.
  // Going back overwrites in place: after "   abc", TL2 stands on the b, and Z gives "   aZc".
  check({
      {"(i5)", {-1234}, R{"-1234"}, "fits exactly"},
      {"(i5)", {123456}, R{"*****"}, "too wide"},
      {"(i5.3)", {7}, R{"  007"}, "minimum digits"},
      {"(i3.0)", {0}, R{"   "}, "Iw.0 of zero is blank"},
      {"(i4.4,i6.4)", {-12, -12}, R{"**** -0012"}, "minimum digits and the sign"},
      {"(i0)", {-42}, R{"-42"}, "I0"},
      {"(ss,i4,sp,i4,s,i4)", {5, 5, 5}, R{"   5  +5   5"}, "sign control"},
      {"(sp,i5,f8.2)", {7, 1.5f}, R{"   +7   +1.50"}, "SP stays in force"},
      {"(a3,a)", {"abcdef", "|"}, R{"abc|"}, "Aw narrower: leftmost"},
      {"(a6,a)", {"ab", "|"}, R{"    ab|"}, "Aw wider: right-aligned"},
      {"(l3)", {1}, R{"  T"}, "logical"},
      {"(3x,a)", {"z"}, R{"   z"}, "X"},
      {"(a,5x,a)", {"ab", "c"}, R{"ab     c"}, "X between"},
      {"(a,5x)", {"ab"}, R{"ab"}, "trailing X adds nothing"},
      {"(tr3,a,tl2,a)", {"abc", "Z"}, R{"   aZc"}, "TR, TL overwrite"},
      {"(a,t2,a)", {"hello", "EL"}, R{"hELlo"}, "T back overwrites"},
      {"(a,t10,a,t3,a)", {"abcdef", "x", "Z"}, R{"abZdef   x"}, "T forward and back"},
  });
}

// The direct integer editing of the line writers gives what Iw gives: right-
// aligned, the sign in the field, asterisks for a value too wide with its sign.
TEST(FormatWrite, DirectIntegerFieldsEditAsI) {
  // The widths sit on both sides of the limit: -99999 just fills six columns and -100000 needs
  // seven. The smallest long long has no positive counterpart, so editing it by plain negation
  // would overflow. It is written as a subtraction because its digits alone do not fit the type.
  struct Case {
    long long v;
    int w;
    const char* text;
  } cases[] = {
      {7, 6, "     7"},        {0, 6, "     0"},        {-9999, 6, " -9999"},
      {999999, 6, "999999"},   {-99999, 6, "-99999"},   {1000000, 6, "******"},
      {-100000, 6, "******"},  {0, 1, "0"},             {-1, 1, "*"},
      {-1, 2, "-1"},           {12345, 4, "****"},
      {-9223372036854775807LL - 1, 20, "-9223372036854775808"},
      {-9223372036854775807LL - 1, 19, "*******************"},
  };
  for (const Case& c : cases) {
    char buf[32];
    // The mark makes a write beyond the field visible. The widest field is 20 characters, so the
    // byte after it still lies inside the buffer.
    std::memset(buf, '#', sizeof buf);
    // The result points just past the field, also when it holds asterisks, so fields can be put
    // one after another. No terminating zero is written, so the text below is built from a pointer
    // and a length.
    char* end = fmt_put_int(buf, c.v, c.w);
    EXPECT_EQ(end, buf + c.w);
    EXPECT_EQ(std::string(buf, static_cast<size_t>(c.w)), c.text) << c.v << " in " << c.w;
    EXPECT_EQ(buf[c.w], '#') << "nothing past the field";
  }
}

// Items drive the format. When they run out, output goes on through literals and stops at the next
// data descriptor or at a colon, so "n=  5 m=" keeps its second label. When the format runs out
// first, a new record starts at the last top-level group, with its repeat count, or at the
// beginning if there is none.
TEST(FormatWrite, RecordsGroupsReversion) {
  // Of two slashes in a row, the first ends the record and the second ends an empty one, so 2/
  // leaves one empty record between the values. A Hollerith count takes exactly that many
  // characters: 3H uses "abc", and I2 follows without a comma.
  check({
      {"(a8,i4,10i6)", {"ABC01   ", 1850, 100, 200, 300, 400, 500, 600, 700, 800, 900, 1000},
       R{"ABC01   1850   100   200   300   400   500   600   700   800   900  1000"}, "decade record"},
      {"(a8,i4,10i6)", {"ABC01   ", 1990, 12, -9999}, R{"ABC01   1990    12 -9999"}, "short decade"},
      {"(i5,i7,6f8.3)", {1850, 12, 0.5f, 0.25f, 0.9876f, 1.0f, 12.3456f, -0.1f},
       R{" 1850     12   0.500   0.250   0.988   1.000  12.346  -0.100"}, "RBAR line"},
      {"(10(i4,i3))", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, R{"   1  2   3  4   5  6   7  8   9 10  11 12"},
       "repeated group"},
      {"(2(2x,i8))", {1, 22, 333}, R{"         1        22", "       333"}, "reversion into the group"},
      {"(a,2i3)", {"x", 1, 2, "y", 3, 4}, R{"x  1  2", "y  3  4"}, "reversion to the whole format"},
      {"(1x,2i3)", {1, 2, 3, 4, 5}, R{"   1  2", "   3  4", "   5"}, "reversion, last record short"},
      {"(i3,2(1x,i2))", {1, 2, 3, 4, 5, 6, 7}, R{"  1  2  3", "  4  5", "  6  7"},
       "reversion repeats the group with its count"},
      {"(i3,2(1x,i2),(a1))", {1, 2, 3, "a", "b", "c"}, R{"  1  2  3a", "b", "c"}, "reversion to the last group"},
      {"(a,i3,a,i3)", {"n=", 5, " m="}, R{"n=  5 m="}, "items run out at a data descriptor"},
      {"(a,i5,:,a)", {"x", 3}, R{"x    3"}, "colon"},
      {"(\"lit\",i3)", {}, R{"lit"}, "no items: the literals"},
      {"('it''s',/,\"two\")", {}, R{"it's", "two"}, "quotes, doubled quote, slash"},
      {"(i5)", {}, R{""}, "no items: an empty record"},
      {"(i2/)", {1}, R{" 1", ""}, "trailing slash"},
      {"(i2,2/i2)", {1, 2}, R{" 1", "", " 2"}, "repeated slash"},
      {"(3HabcI2)", {1}, R{"abc 1"}, "Hollerith"},
      {" ( I3 , F 6 . 2 ) ", {1, 2.0f}, R{"  1  2.00"}, "blanks are ignored"},
      {"I3,I3", {1, 2}, R{"  1  2"}, "outer parentheses may be left out"},
  });
}

// Where fmt_read returns fmt_error, a write throws RunStop with status 1, so the line after the
// call is reached only if nothing was thrown. An empty format is refused although outer
// parentheses may be left out. T0 is refused because columns count from 1.
TEST(FormatWrite, MalformedFormatStopsTheRun) {
  for (const char* f : {"(i5", "(q5)", "(f8)", "(i5))", "", "(e10)", "(0i3)", "(t0)"}) {
    try {
      fmt_write(f, {1});
      ADD_FAILURE() << "no stop for " << f;
    } catch (const RunStop& s) {
      EXPECT_EQ(s.status, 1) << f;
      // Leaves out the first letter so that the word matches with a capital or a small one.
      EXPECT_NE(s.text.find("ormat"), std::string::npos) << f << ": " << s.text;
    }
  }
}

// The line break stands only between records, so a single record comes back without one at its
// end.
TEST(FormatWrite, StrJoinsRecords) {
  EXPECT_EQ(fmt_str("(i3)", {42}), " 42");
  EXPECT_EQ(fmt_str("(i1/i1)", {1, 2}), "1\n2");
}
