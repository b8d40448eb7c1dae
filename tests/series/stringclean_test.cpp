// stringclean and blank.
#include "series/stringclean.h"

#include <gtest/gtest.h>

namespace {

// Blanks squeezed out are made up at the end of the first n characters, so the length holds: with
// n = 3, "a b" becomes "ab " and " c d" follows unmoved.
TEST(Stringclean, RemovesBlanksWithinTheFirstNCharacters) {
  struct Case {
    std::string text;
    int n;
    std::string want;
    const char* why;
  } cases[] = {
      {"my data_out_v", 13, "mydata_out_v ", "the report-file name example"},
      {"abcdef", 6, "abcdef", "no blanks: unchanged"},
      {"     ", 5, "     ", "all blank stays all blank"},
      {" a b ", 5, "ab   ", "leading, inner and trailing blanks"},
      {"ab c", 4, "abc ", "one inner blank"},
      {"a b c d", 3, "ab  c d", "characters after n are not touched"},
      {"  x", 10, "x  ", "n beyond the length is the length"},
  };
  for (const auto& c : cases) {
    // stringclean edits its argument in place, and c is const, so it works on a copy.
    std::string t = c.text;
    stringclean(t, c.n);
    EXPECT_EQ(t, c.want) << c.why;
  }
}

TEST(Blank, EveryCharacterBecomesABlank) {
  std::string t = "abc def";
  blank(t);
  EXPECT_EQ(t, "       ");
  // An empty string has nothing to overwrite and must stay empty, not gain a blank.
  std::string e;
  blank(e);
  EXPECT_EQ(e, "");
}

}  // namespace
