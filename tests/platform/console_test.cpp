// Console: lines, prompts, typed lines, pause, stop and the end of console
// input, through a redirected console.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "platform/console.h"
#include "platform/files.h"
#include "tests/testkit/testkit.h"

namespace {
// Redirects the console for one test and restores it afterwards.
struct Redirect {
  std::istringstream in;
  std::ostringstream out;
  explicit Redirect(const std::string& typed) : in(typed) { con_redirect(&in, &out); }
  ~Redirect() { con_redirect(nullptr, nullptr); }
};
}  // namespace

TEST(Console, LinesPromptsAndTypedLines) {
  Redirect r("first\r\nsecond\n\nlast");
  con_line(" hello");
  con_prompt(" Answer: ");
  EXPECT_EQ(con_read(), "first") << "CR dropped";
  EXPECT_EQ(con_read(), "second");
  EXPECT_EQ(con_read(), "") << "an empty line is an answer";
  EXPECT_EQ(con_read(), "last") << "a last line without a line end";
  con_write("(i3,a)", {5, "x"});
  EXPECT_EQ(r.out.str(), " hello\n Answer:   5x\n");
}

TEST(Console, EndOfInputStopsWithStatusOne) {
  Redirect r("");
  try {
    con_read();
    FAIL() << "no stop";
  } catch (const RunStop& s) {
    EXPECT_EQ(s.status, 1);
    EXPECT_EQ(s.text, " End of console input");
  }
}

TEST(Console, ReadLineReportsTheEndInsteadOfStopping) {
  Redirect r("only\r\n");
  std::string line;
  EXPECT_TRUE(con_read_line(line));
  EXPECT_EQ(line, "only");
  EXPECT_FALSE(con_read_line(line));
  EXPECT_EQ(line, "");
}

TEST(Console, PauseWaitsForALine) {
  Redirect r("\n");
  con_pause(" Press RETURN");
  EXPECT_EQ(r.out.str(), " Press RETURN\n");
  EXPECT_THROW(con_pause(" again"), RunStop) << "end of input during a pause";
}

TEST(Console, StopClosesFiles) {
  testkit::Scratch s;
  Redirect r("");
  TextFile f;
  ASSERT_TRUE(file_open_write(f, s.path("o.txt")));
  file_write_line(f, "x");
  try {
    stop(" bye", 0);
  } catch (const RunStop& st) {
    EXPECT_EQ(st.status, 0);
    EXPECT_EQ(st.text, " bye");
  }
  EXPECT_FALSE(file_is_open(f));
  EXPECT_EQ(s.read("o.txt"), "x\n");
}

// A stop raised while another is handled (records written on the way out
// that fail again) leaves the first to stand: one stop line, its text and
// status, and the files opened on the way out closed.
TEST(Console, AStopWhileAStopIsHandledLeavesTheFirst) {
  testkit::Scratch s;
  Redirect r("");
  TextFile f;
  testing::internal::CaptureStderr();
  try {
    stop(" Series A, year 1900: a value fits neither thousandths nor hundredths; a.txt not written", 1);
  } catch (const RunStop&) {
    try {
      ASSERT_TRUE(file_open_write(f, s.path("again.txt")));
      stop(" Series A, year 1900: the same, said again", 1);
    } catch (const RunStop& st) {
      EXPECT_EQ(st.status, 1);
      EXPECT_EQ(st.text, " Series A, year 1900: a value fits neither thousandths nor hundredths; "
                         "a.txt not written");
    }
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            " Series A, year 1900: a value fits neither thousandths nor hundredths; a.txt not "
            "written\n");
  EXPECT_FALSE(file_is_open(f));
}

TEST(Console, ConsoleAsARecordSource) {
  Redirect r("  \n 3, 4.5\n");
  ConsoleSource con;
  int a = 0;
  float b = 0;
  ASSERT_EQ(free_read(con, {FRef(a), FRef(b)}), fmt_ok) << "the blank line is passed over";
  EXPECT_EQ(a, 3);
  EXPECT_FLOAT_EQ(b, 4.5f);
  EXPECT_THROW(free_read(con, {FRef(a)}), RunStop);
}

// Work kept aside from the console: its lines are held in order and written
// as they stand; whatever would take the console (a prompt, a read, a pause,
// a stop) throws ConsoleNeeded before touching it, and the console is the
// plain one again once the aside ends.
TEST(Console, AsideKeepsLinesAndRefusesWhatTakesTheConsole) {
  Redirect r("typed\n");
  std::string kept;
  {
    ConsoleAside aside(kept);
    con_line(" one");
    con_write("(i3,a)", {7, "x"});
    con_flush();
    EXPECT_THROW(con_prompt(" Answer: "), ConsoleNeeded);
    EXPECT_THROW(con_read(), ConsoleNeeded);
    EXPECT_THROW(con_pause(" Hit RETURN"), ConsoleNeeded);
    EXPECT_THROW(stop(" no", 1), ConsoleNeeded);
  }
  EXPECT_EQ(kept, " one\n  7x\n Hit RETURN\n") << "the pause's line is kept before its read refuses";
  EXPECT_EQ(r.out.str(), "");
  con_text(kept);
  EXPECT_EQ(con_read(), "typed") << "nothing was read while aside";
  EXPECT_EQ(r.out.str(), kept);
}
