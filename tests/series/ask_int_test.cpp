// ask_int: the numeric-answer pattern through a redirected console.
#include "series/ask_int.h"

#include <gtest/gtest.h>

#include "tests/series/console_capture.h"

namespace {

// The prompt is compared character for character, trailing blank included. The <51> in it is plain
// text: the default comes from the second argument, as the case with default 0 shows.
const std::string q = "Spline stiffness <51>                            ==> ";

TEST(AskInt, ReadsTheNumberOrTheDefault) {
  struct Case {
    const char* typed;
    const char* dflt;
    int want;
    const char* why;
  } cases[] = {
      {"51", "0", 51, "two digits"},
      {"7", "51", 7, "one digit"},
      {"-10", "51", -10, "a negative number"},
      {"", "51", 51, "RETURN alone takes the default"},
      {"", "0", 0, "default 0"},
      {"    ", "51", 51, "an all-blank answer takes the default"},
      {"  2", "51", 2, "leading blanks before digits: the number, not 512"},
      {" 5", "8", 5, "a leading blank before one digit"},
      {"1234567890123", "0", 1234567890, "only the first ten characters count"},
  };
  for (const auto& c : cases) {
    ConsoleCapture con(std::string(c.typed) + "\n");
    EXPECT_EQ(ask_int(q, c.dflt), c.want) << c.why;
    // A single prompt shows that the answer was accepted at the first try.
    EXPECT_EQ(con.text(), q) << c.why;
  }
}

TEST(AskInt, AsksAgainWithoutAMessageWhenTheAnswerIsNotANumber) {
  // Digits at the start do not save an answer: 12x is refused whole, like abc, so the prompt
  // appears three times with nothing in between.
  ConsoleCapture con("12x\nabc\n25\n");
  EXPECT_EQ(ask_int(q, "51"), 25);
  EXPECT_EQ(con.text(), q + q + q);
}

TEST(AskInt, SlashStopsTheRunWithStatusZeroAndNoText) {
  // The leading slash alone decides, even when a valid number follows it.
  for (const char* typed : {"/", "/51", "/ anything"}) {
    ConsoleCapture con(std::string(typed) + "\n");
    try {
      ask_int(q, "51");
      // Reached only if ask_int returns instead of throwing RunStop.
      ADD_FAILURE() << "no stop for " << typed;
    } catch (const RunStop& s) {
      EXPECT_EQ(s.status, 0);
      EXPECT_EQ(s.text, "");
    }
  }
}

}  // namespace
