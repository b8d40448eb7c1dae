// Formatted reads: (format, record, values or error) tables, free-form reads
// and reads across records.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/format.h"

namespace {

// One read of integers, reals (float) and texts, checked by printing them.
struct Item {
  char kind;  // 'i' int, 'f' float, 'd' double, 'a' text of length len
  int len = 0;
};

// One row of a read table. The records are served in order, `items` decides which variables are
// bound, and `status` is compared in every row. A row expected to fail mostly leaves `expect`
// null. The free-form row with one token for two items does not: its "1|-777" shows that the item
// before the end was stored and the other left untouched.
struct ReadCase {
  const char* fmt;
  std::vector<std::string> recs;
  // Each character is one item, so "8iiiiiiiiiii" is a text of 8 followed by eleven integers. A
  // row may have at most 16 items, the number of slots that run() sets up for each kind.
  const char* items;    // one letter per item: i f d, or a digit 1-9 = text of that length
  int status;           // fmt_ok, fmt_error, fmt_end
  // Nine significant digits tell any two floats apart, so a result one rounding step off shows up:
  // 1.5e-2 must print as 0.0149999997. Items of kind 'd' print with 17 digits for the same reason.
  const char* expect;   // the values read, printed "|"-separated (ints %d, floats %.9g, text [..])
  const char* why;
};

// Binds one variable per character of `items`, performs the read, and returns the variables
// printed in the form of `expect`. Item k uses slot k of the vector of its own kind, so the
// printing loop finds each value again from k and the letter alone.
std::string run(const ReadCase& c, std::string* msg, int* status, bool free = false) {
  // The fill values mark items the read did not store. A blank field reads as 0, so zero-filled
  // variables could not tell "read as 0" from "never reached". The vectors have their full size
  // from the start and must not grow later, because the references point at their elements.
  std::vector<int> iv(16, -777);
  std::vector<float> fv(16, -777.0f);
  std::vector<double> dv(16, -777.0);
  std::vector<std::string> sv(16, "?");
  std::vector<FRef> refs;
  std::string kinds = c.items;
  for (size_t k = 0; k < kinds.size(); ++k) {
    char ch = kinds[k];
    // The element type picks the kind of reference. Any character other than i, f and d takes the
    // text branch, where the digit becomes the item's length: '8' - '0' is 8.
    if (ch == 'i') refs.emplace_back(iv[k]);
    else if (ch == 'f') refs.emplace_back(fv[k]);
    else if (ch == 'd') refs.emplace_back(dv[k]);
    else refs.emplace_back(sv[k], ch - '0');
  }
  // The references are put together at run time, so they go in as a span, where the single tests
  // below pass a braced list. A free read does not use `fmt`, which is why the rows of the free
  // table leave it empty.
  MemorySource src(c.recs);
  *status = free ? free_read(src, std::span<const FRef>(refs), msg)
                 : fmt_read(c.fmt, src, std::span<const FRef>(refs), msg);
  std::string out;
  // Large enough for the longest value: %.17g needs at most 24 characters, and a text has at most
  // 9 plus its brackets.
  char buf[64];
  for (size_t k = 0; k < kinds.size(); ++k) {
    char ch = kinds[k];
    // The bar goes before every item but the first, so two integers print as "1|0" with no bar at
    // the end.
    if (k) out += "|";
    // Texts are printed in brackets so that the blanks that pad them count in the comparison:
    // "[ABC   ]" differs from "[ABC]".
    if (ch == 'i') std::snprintf(buf, sizeof buf, "%d", iv[k]);
    else if (ch == 'f') std::snprintf(buf, sizeof buf, "%.9g", fv[k]);
    else if (ch == 'd') std::snprintf(buf, sizeof buf, "%.17g", dv[k]);
    else std::snprintf(buf, sizeof buf, "[%s]", sv[k].c_str());
    out += buf;
  }
  return out;
}

// Runs every row even after one has failed, since only EXPECT checks are used. Status and values
// are compared separately, so a failure shows whether the read ended wrongly or stored the wrong
// thing. With `free` set the same rows go through free_read.
void check(const std::vector<ReadCase>& cases, bool free = false) {
  for (const auto& c : cases) {
    std::string msg;
    int status = 99;
    std::string got = run(c, &msg, &status, free);
    // Some rows have no record at all, and recs[0] on an empty vector is undefined, hence the test
    // before quoting the first record.
    EXPECT_EQ(status, c.status) << c.fmt << " on \"" << (c.recs.empty() ? "" : c.recs[0]) << "\": " << c.why
                                << " (" << msg << ")";
    // A message is demanded only for errors. Running out of records is an ordinary result and
    // needs none.
    if (c.status == fmt_error) {
      EXPECT_FALSE(msg.empty()) << c.fmt << ": an error says why";
    }
    // A null `expect` must not reach the comparison, because comparing a std::string with a null
    // pointer is undefined.
    if (c.expect) {
      EXPECT_EQ(got, c.expect) << c.fmt << " on \"" << (c.recs.empty() ? "" : c.recs[0]) << "\": " << c.why;
    }
  }
}

using V = std::vector<std::string>;

}  // namespace

// Blanks that stand in the record and blanks that pad a short record behave differently under BZ.
// "42   " fills all five columns and gives 42000, while "42" gives 42. Leading blanks are skipped
// in both modes: "  4 2" becomes 4, 0, 2, that is 402.
TEST(FormatRead, Integers) {
  // In the short decade row the record ends at column 24, after 8 + 4 + 6 + 6 columns. The eight
  // I6 fields beyond it are read as blank and give 0 rather than an error.
  check({
      {"(i5)", V{"   42"}, "i", fmt_ok, "42", "right-aligned"},
      {"(i5)", V{"42   "}, "i", fmt_ok, "42", "blanks ignored (BN)"},
      {"(i5)", V{" 4 2 "}, "i", fmt_ok, "42", "inner blanks ignored"},
      {"(bz,i5)", V{"42   "}, "i", fmt_ok, "42000", "BZ: blanks are zeros"},
      {"(bz,i5)", V{"42"}, "i", fmt_ok, "42", "BZ: padding of a short record is not zeros (gfortran)"},
      {"(bz,i5)", V{"  4 2"}, "i", fmt_ok, "402", "BZ: leading blanks passed over, inner ones zeros"},
      {"(bz,i5)", V{"  -42"}, "i", fmt_ok, "-42", "BZ: a sign after leading blanks"},
      {"(bz,i5)", V{" -4 2"}, "i", fmt_ok, "-402", "BZ: blanks after the sign are zeros"},
      {"(bz,f5.1)", V{"-3"}, "f", fmt_ok, "-0.300000012", "BZ: padding ignored"},
      {"(i5)", V{"     "}, "i", fmt_ok, "0", "all blank reads 0"},
      {"(i5)", V{""}, "i", fmt_ok, "0", "short record padded with blanks"},
      {"(i3,i3)", V{"  1"}, "ii", fmt_ok, "1|0", "past the end of the record"},
      {"(i5)", V{"  -17"}, "i", fmt_ok, "-17", "negative"},
      {"(i5)", V{"  +17"}, "i", fmt_ok, "17", "plus sign"},
      {"(i5)", V{" 12.5"}, "i", fmt_error, nullptr, "a point in an integer field"},
      {"(i5)", V{"  abc"}, "i", fmt_error, nullptr, "letters"},
      {"(i5)", V{"    -"}, "i", fmt_error, nullptr, "a sign alone is not an integer (gfortran agrees)"},
      {"(i5)", V{"  1-2"}, "i", fmt_error, nullptr, "a sign inside"},
      {"(i5)", V{" ++2 "}, "i", fmt_error, nullptr, "two signs"},
      {"(i12)", V{" 99999999999"}, "i", fmt_error, nullptr, "does not fit an integer"},
      {"(i4)", V{"1850"}, "f", fmt_ok, "1850", "I into a real item"},
      {"(a8,i4,10i6)", V{"ABC01   1850   100   200   300   400   500   600   700   800   900  1000"},
       "8iiiiiiiiiii", fmt_ok, "[ABC01   ]|1850|100|200|300|400|500|600|700|800|900|1000", "decade record"},
      {"(a8,i4,10i6)", V{"ABC01   1990    12 -9999"}, "8iiiiiiiiiii", fmt_ok,
       "[ABC01   ]|1990|12|-9999|0|0|0|0|0|0|0|0", "short decade record: blanks read 0"},
      {"(10(i4,i3))", V{"   1  2   3  4"}, "iiii", fmt_ok, "1|2|3|4", "group"},
      {"(2(2x,i8))", V{"         1        22"}, "ii", fmt_ok, "1|22", "group with X"},
  });
}

// Without a point in the field, the last d digits are decimals, also when an exponent follows:
// "15E1" under F8.2 is 0.15 times 10, or 1.5. A point in the field overrides d.
TEST(FormatRead, Reals) {
  // The scale factor divides by a power of ten only when the field has no exponent. Under 2PF8.3
  // "1500" is first 1.5 and then 0.015, while "1.5e3" stays 1500. A sign or point alone is 0 in a
  // real field, though a sign alone is an error in an integer field.
  check({
      {"(f6.2)", V{"  1234"}, "f", fmt_ok, "12.3400002", "no point: last d digits are decimals"},
      {"(f6.2)", V{" 12.5 "}, "f", fmt_ok, "12.5", "point given wins"},
      {"(f6.2)", V{"    5."}, "f", fmt_ok, "5", "trailing point"},
      {"(f6.2)", V{"   .5 "}, "f", fmt_ok, "0.5", "leading point"},
      {"(f8.2)", V{"  1.5E3 "}, "f", fmt_ok, "1500", "E exponent"},
      {"(f8.2)", V{"   1.5+3"}, "f", fmt_ok, "1500", "signed exponent without a letter"},
      {"(f8.2)", V{"   1.5D3"}, "d", fmt_ok, "1500", "D exponent"},
      {"(f8.2)", V{"  1.5e-2"}, "f", fmt_ok, "0.0149999997", "lower-case exponent"},
      {"(f8.2)", V{"  15E1  "}, "f", fmt_ok, "1.5", "no point: d decimals even with an exponent"},
      {"(e12.4)", V{"  0.1235E+04"}, "f", fmt_ok, "1235", "E field"},
      {"(g12.4)", V{"   1235.    "}, "f", fmt_ok, "1235", "G field"},
      {"(d12.4)", V{"  0.1000+201"}, "d", fmt_ok, "9.9999999999999997e+199", "D field, double"},
      {"(f8.3)", V{"        "}, "f", fmt_ok, "0", "all blank reads 0"},
      {"(f8.3)", V{"  -0.5  "}, "f", fmt_ok, "-0.5", "negative"},
      {"(f8.3)", V{" 1. 5   "}, "f", fmt_ok, "1.5", "inner blank ignored"},
      {"(bz,f6.2)", V{"  1   "}, "f", fmt_ok, "10", "BZ: blanks are zeros, \"001000\" with two decimals"},
      {"(f8.3)", V{"  1.2.3 "}, "f", fmt_error, nullptr, "two points"},
      {"(f8.3)", V{"   abc  "}, "f", fmt_error, nullptr, "letters"},
      {"(f8.3)", V{"  1.5E  "}, "f", fmt_error, nullptr, "exponent without digits"},
      {"(f8.3)", V{"     .  "}, "f", fmt_ok, "0", "a point alone reads 0, as gfortran"},
      {"(f8.3)", V{"    +   "}, "f", fmt_ok, "0", "a sign alone reads 0 in a real field, as gfortran"},
      {"(f8.3)", V{"    -.  "}, "f", fmt_ok, "-0", "sign and point alone"},
      {"(f8.3)", V{"    -e2 "}, "f", fmt_error, nullptr, "exponent without digits before it"},
      {"(f8.3)", V{"   1,5  "}, "f", fmt_error, nullptr, "a comma"},
      {"(f8.3)", V{"   1e99 "}, "f", fmt_error, nullptr, "too large for single precision"},
      {"(2pf8.3)", V{"    1500"}, "f", fmt_ok, "0.0149999997", "scale factor divides without exponent"},
      {"(2pf8.3)", V{"   1.5e3"}, "f", fmt_ok, "1500", "scale factor ignored with an exponent"},
      {"(f6.0)", V{"  1850"}, "i", fmt_error, nullptr, "real descriptor for an integer item"},
      {"(i5,i7,6f8.3)", V{" 1850     12   0.500   0.250   0.988   1.000  12.346  -0.100"}, "iiffffff", fmt_ok,
       "1850|12|0.5|0.25|0.987999976|1|12.3459997|-0.100000001", "RBAR line"},
      {"(f9.5,f14.5,F16.5)", V{"  0.00333      12.34568         0.00000"}, "fff", fmt_ok,
       "0.00332999998|12.3456802|0", "spectra line"},
  });
}

// Width and item length are settled separately. A field wider than the item keeps its rightmost
// characters, taken after padding: "ABCD" under A6 is "ABCD  ", whose last four are "CD  ". A
// narrower field is stored from the left and padded.
TEST(FormatRead, TextAndPositions) {
  // Columns are counted within the record. In the TR/TL row the first A2 ends at column 2, TR2
  // moves to column 5 for "ef", and TL4 moves from column 7 back to 3 for "cd". Reversion takes a
  // new record each time, so in the grouped row the first record gives three values and the later
  // ones two each.
  check({
      {"(a)", V{"hello"}, "8", fmt_ok, "[hello   ]", "A takes the item's length, short record padded"},
      {"(a8)", V{"ABCDEFGHIJ"}, "4", fmt_ok, "[EFGH]", "w > len: rightmost len characters"},
      {"(a3)", V{"ABCDEF"}, "6", fmt_ok, "[ABC   ]", "w < len: padded with blanks"},
      {"(a10)", V{"ABC"}, "4", fmt_ok, "[    ]", "w > len past the record end: blanks"},
      {"(a6)", V{"ABCD"}, "4", fmt_ok, "[CD  ]", "rightmost of the blank-padded field"},
      {"(3x,a2)", V{"abcdef"}, "2", fmt_ok, "[de]", "X"},
      {"(t5,a2,t1,a2)", V{"abcdef"}, "22", fmt_ok, "[ef]|[ab]", "T forward and back"},
      {"(a2,tr2,a2,tl4,a2)", V{"abcdefgh"}, "222", fmt_ok, "[ab]|[ef]|[cd]", "TR and TL"},
      {"('xx',a2)", V{"abcd"}, "2", fmt_ok, "[cd]", "a literal in a read passes over its width"},
      {"(l3,l3)", V{"  T.F."}, "ii", fmt_ok, "1|0", "logicals into integers"},
      {"(i2/i2)", V{"12", "34"}, "ii", fmt_ok, "12|34", "slash goes to the next record"},
      {"(i2/i2)", V{"12"}, "ii", fmt_end, nullptr, "slash past the last record"},
      {"(i2)", V{}, "i", fmt_end, nullptr, "no record at all"},
      {"(i2)", V{"1", "2", "3"}, "iii", fmt_ok, "1|2|3", "reversion reads new records"},
      {"(i2)", V{"1", "2"}, "iii", fmt_end, nullptr, "reversion past the end"},
      {"(a,2i3)", V{"x  1  2", "y  3  4"}, "1ii1ii", fmt_ok, "[x]|1|2|[y]|3|4", "reversion to the whole format"},
      {"(i3,2(1x,i2))", V{"  1  2  3", "  4  5", "  6  7"}, "iiiiiii", fmt_ok, "1|2|3|4|5|6|7",
       "reversion to the last top-level group"},
      {"(i5", V{"1"}, "i", fmt_error, nullptr, "malformed format"},
      {"(i5,q)", V{"1"}, "i", fmt_error, nullptr, "unknown descriptor"},
      {"(i3)", V{"  1"}, "5", fmt_error, nullptr, "integer descriptor for a text item"},
      {"(a3)", V{"  1"}, "i", fmt_error, nullptr, "A for an integer item"},
      {"('x')", V{"  1"}, "i", fmt_error, nullptr, "no data descriptor for the item"},
  });
}

// The slash moves to the second record and the end of the read finishes it, even though nothing
// was read from it. The next read therefore starts at the third record, and 2 is never seen.
TEST(FormatRead, TrailingSlashConsumesRecord) {
  MemorySource src(V{" 1", " 2", " 3"});
  int a = 0, b = 0;
  EXPECT_EQ(fmt_read("(i2/)", src, {a}), fmt_ok);
  EXPECT_EQ(fmt_read("(i2)", src, {b}), fmt_ok);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 3);
}

// The first field reads well, so the message must point at the second one: its text " x 2" and its
// columns 5-8. The last call fails on the format itself, before any field matters.
TEST(FormatRead, ErrorMessageNamesTheField) {
  int v = 0;
  std::string msg;
  EXPECT_EQ(fmt_read("(i4,i4)", "   1 x 2", {v, v}, &msg), fmt_error);
  EXPECT_NE(msg.find("x 2"), std::string::npos) << msg;
  EXPECT_NE(msg.find("5-8"), std::string::npos) << msg;
  EXPECT_EQ(fmt_read("(i4,", "1", {v}, &msg), fmt_error);
  EXPECT_NE(msg.find("missing ')'"), std::string::npos) << msg;
}

// A text passed directly is a source holding one record, so whatever asks for another one gives
// the end. The slash does so in one call. In the other, one descriptor serves two items and
// reversion needs a new record, although columns 3-4 still hold a 2.
TEST(FormatRead, TextOverloadIsOneRecord) {
  int a = 0, b = 0;
  EXPECT_EQ(fmt_read("(i2,i2)", " 1 2", {a, b}), fmt_ok);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
  EXPECT_EQ(fmt_read("(i2/i2)", " 1 2", {a, b}), fmt_end);
  EXPECT_EQ(fmt_read("(i2)", " 1 2", {a, b}), fmt_end);
}

// Judges a format without any data, so descriptors for reading and for writing may stand together.
// The refused ones lack digits after the point, a width or a closing quote, or put a repeat count
// before a literal. Nesting that is too deep has a message of its own.
TEST(FormatRead, Valid) {
  std::string msg;
  EXPECT_TRUE(fmt_valid("(a8,i4,10i6)"));
  EXPECT_TRUE(fmt_valid("(1x,3(f8.3,2x),'a''b',/,t5,tl2,tr1,bn,bz,sp,ss,s,:,1pe12.4e2,es10.3,en10.3,g10.3,l2,a)"));
  EXPECT_FALSE(fmt_valid("(a8,i4,10i6", &msg));
  EXPECT_FALSE(msg.empty());
  EXPECT_FALSE(fmt_valid("(f8.)", &msg));
  EXPECT_FALSE(fmt_valid("(i)", &msg));
  EXPECT_FALSE(fmt_valid("('abc)", &msg));
  EXPECT_FALSE(fmt_valid("(2'ab')", &msg));
  EXPECT_FALSE(fmt_valid("((((((((((((((((((((((((((((((((((i1))))))))))))))))))))))))))))))))))", &msg));
  EXPECT_NE(msg.find("nested"), std::string::npos) << msg;
}

// Neighbouring separators count as one, so "1,2,,3" holds three values and no item is skipped. The
// digits in `items` still give text lengths here: "abcdef" is cut to four characters and "xy"
// padded to three.
TEST(FreeRead, Table) {
  check(
      {
          {"", V{"1 2 3"}, "iii", fmt_ok, "1|2|3", "blanks"},
          {"", V{"1,2,,3"}, "iii", fmt_ok, "1|2|3", "commas are separators; no null values"},
          {"", V{"1", "", "  ", "2 3"}, "iii", fmt_ok, "1|2|3", "blank lines passed over"},
          {"", V{"1 2", "3"}, "ii", fmt_ok, "1|2", "rest of the record passed over"},
          {"", V{"5 5. .5 1e-4 -3"}, "fffff", fmt_ok, "5|5|0.5|9.99999975e-05|-3", "real tokens"},
          {"", V{"1.5D3"}, "d", fmt_ok, "1500", "D exponent"},
          {"", V{"12.5"}, "i", fmt_error, nullptr, "integer from a real token"},
          {"", V{"abc"}, "f", fmt_error, nullptr, "not a number"},
          {"", V{"-"}, "i", fmt_error, nullptr, "a sign alone is not a number in a free read"},
          {"", V{"1"}, "ii", fmt_end, "1|-777", "end before all items"},
          {"", V{}, "i", fmt_end, nullptr, "nothing"},
          {"", V{"abcdef xy"}, "43", fmt_ok, "[abcd]|[xy ]", "text tokens cut and padded"},
          {"", V{"'a b' \"c,d\""}, "33", fmt_ok, "[a b]|[c,d]", "quotes removed, may hold separators"},
          {"", V{"'it''s'"}, "5", fmt_ok, "[it's ]", "doubled quote"},
          {"", V{"1 2 / 3"}, "iii", fmt_error, nullptr, "a lone slash is not a number, never a silent keep"},
          {"", V{"1/"}, "ii", fmt_error, nullptr, "a slash inside a token is part of it"},
          {"", V{"Year/Age x"}, "83", fmt_ok, "[Year/Age]|[x  ]", "a slash in a text token is text"},
          {"", V{"1\t2"}, "ii", fmt_ok, "1|2", "tab separates"},
          {"", V{"1 2\r"}, "ii", fmt_ok, "1|2", "CR left by a caller is a separator"},
      },
      true);
}

// A free read drops what is left of its last record. The first read takes 1 and gives up "2 3", so
// the second one gets 4 and the third finds the end.
TEST(FreeRead, NextReadStartsOnTheNextRecord) {
  MemorySource src(V{"1 2 3", "4"});
  int a = 0, b = 0;
  EXPECT_EQ(free_read(src, {a}), fmt_ok);
  EXPECT_EQ(free_read(src, {b}), fmt_ok);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 4);
  EXPECT_EQ(free_read(src, {b}), fmt_end);
  float x = 0;
  EXPECT_EQ(free_read(" 2.5 ", {x}), fmt_ok);
  EXPECT_FLOAT_EQ(x, 2.5f);
}

// The nested counts ask for 100000 times 100000 steps that use no item. Such a format has to be
// refused with a message, not worked through. A far column is no error by itself: T1000000 lies
// beyond the record, where the fields are blank.
TEST(FormatRead, RunawayFormatsEndWithAnError) {
  int v = 0;
  std::string msg;
  EXPECT_EQ(fmt_read("(100000(100000(x)),i1)", "1", {v}, &msg), fmt_error);
  EXPECT_NE(msg.find("too long"), std::string::npos) << msg;
  EXPECT_EQ(fmt_read("(t1000000,i1,i1)", "1", {v, v}, &msg), fmt_ok) << "far columns read blanks";
}

// Two string literals in braces could also be taken as the iterator pair of a single std::string,
// which would run between unrelated pointers. The sum 3 shows that they arrive as two records.
TEST(MemorySource, BracedListOfRecords) {
  MemorySource src({" 1", " 2"});
  int a = 0, b = 0;
  EXPECT_EQ(fmt_read("(i2/i2)", src, {a, b}), fmt_ok);
  EXPECT_EQ(a + b, 3);
}
