// intfrm: the left-aligned answer and its (iN) format.
#include "series/intfrm.h"

#include <gtest/gtest.h>

namespace {

// The format's width is the count of nonblank characters, and only that many are moved, starting
// at the first nonblank. For " 1 2      " the count is 2, so "1 " is moved and the 2 is dropped.
TEST(Intfrm, LeftAlignsAndCountsNonBlanks) {
  struct Case {
    std::string answer, want_answer, want_format;
    const char* why;
  } cases[] = {
      {"  123     ", "123       ", "(i3)", "leading blanks removed"},
      {"-5        ", "-5        ", "(i2)", "a sign counts as a character"},
      {"          ", "          ", "(i0)", "all blank: unchanged"},
      {"1234567890", "1234567890", "(i10)", "ten digits: two-digit width"},
      {"7         ", "7         ", "(i1)", "one digit, nothing to move"},
      {" 1 2      ", "1         ", "(i2)", "an inner blank shortens what is moved"},
  };
  for (const auto& c : cases) {
    std::string a = c.answer, f = "stale format text";
    intfrm(a, f);
    EXPECT_EQ(a, c.want_answer) << c.why;
    // The format comes back padded to 20 characters, with nothing of the stale text left.
    EXPECT_EQ(f, c.want_format + std::string(20 - c.want_format.size(), ' ')) << c.why;
  }
}

}  // namespace
