// The run start in whole runs: the data-file name and its refusals, the
// report-file name, a failed load and its retry, ratios or residuals.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "tests/driver/screen.h"
#include "tests/testkit/testkit.h"

using namespace screen;

namespace {

const std::string fixtures = TV_FIXTURES "/fixtures";
const std::string suffix = "_out_vTarvenhold_Single_QLDX.txt";


const std::string ask_name = ask(" Enter data file name to process (/ to exit)");
const std::string ask_index = ask(" Compute Indices by [R]atios or residual[S]");
// Line 16 of the report: 12 banner lines, an empty line, the title, an empty line.
const size_t name_line = 15;

}  // namespace

TEST(RunStart, SlashAtTheNameEndsTheRunQuietly) {
  testkit::Scratch s;
  auto r = testkit::run_tarvenhold(s.dir, "/\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out_lines().back(), ask_name);
}

TEST(RunStart, BlankAndUnknownNamesAreAskedAgain) {
  testkit::Scratch s;
  // Two leading blanks, an empty line, a missing file (each followed by the
  // RETURN of its pause), then "/".
  auto r = testkit::run_tarvenhold(s.dir, "  fix.rwl\n\n\n\nnosuch.rwl\n\n/\n");
  EXPECT_EQ(r.status, 0);
  auto out = r.out_lines();
  EXPECT_EQ(count(out, " There was an error reading your entry."), 2u);
  EXPECT_EQ(count(out, " Hit return to enter a new file name or / to exit program."), 2u);
  // The first 25 characters of the name.
  EXPECT_TRUE(has(out, " File > nosuch.rwl                < not found"));
  EXPECT_TRUE(has(out, " Hit return to enter a new file name or / exit program."));
  EXPECT_EQ(count(out, ask_name), 4u);
}

TEST(RunStart, ReportFileNames) {
  struct Case {
    const char* typed;   // the name as typed
    const char* file;    // the file it names in the folder
    std::string report;  // the report file created
    const char* name;    // the data-file name the report shows
    const char* why;
  } cases[] = {
      {"my data.rwl", "my data.rwl", "mydata" + suffix, "my data.rwl", "blanks removed"},
      {"site.rwl.backup.old", "site.rwl.backup.old", "site" + suffix, "site.rwl.backup.old",
       "cut before the first dot"},
      {" fix.rwl", " fix.rwl", "fix" + suffix, " fix.rwl", "one leading blank is accepted"},
      {"nodot", "nodot", "nodot" + suffix, "nodot", "no dot: the whole name"},
      {"./fix.rwl", "fix.rwl", "fix" + suffix, "fix.rwl", "a leading ./ is dropped"},
      {"././/fix.rwl", "fix.rwl", "fix" + suffix, "fix.rwl", "every leading ./ is dropped"},
      // 50 characters: the report name (82 characters) is not cut.
      {"abcdefghijabcdefghijabcdefghijabcdefghijabcdefghij",
       "abcdefghijabcdefghijabcdefghijabcdefghijabcdefghij",
       "abcdefghijabcdefghijabcdefghijabcdefghijabcdefghij" + suffix,
       "abcdefghijabcdefghijabcdefghijabcdefghijabcdefghij", "long base name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    testkit::Scratch s;
    s.copy_in(fixtures + "/fix.rwl", c.file);
    auto r = testkit::run_tarvenhold(s.dir, std::string(c.typed) + "\n1\n/\n");
    EXPECT_EQ(r.status, 0);
    ASSERT_TRUE(s.exists(c.report)) << c.report;
    auto rpt = s.lines(c.report);
    ASSERT_GT(rpt.size(), name_line);
    EXPECT_EQ(rpt[name_line], " DATA FILE TO PROCESS: " + pad(c.name, 50));
  }
}

// A name whose base (the part before its first ".") is empty, or ends in a
// folder, would name every output file by its suffix alone: it is refused
// with one line and asked again at once; the next name loads.
TEST(RunStart, ANameWithoutABaseIsAskedAgain) {
  testkit::Scratch s;
  std::filesystem::create_directories(s.path("run/sub"));
  std::filesystem::create_directories(s.path("data"));
  s.copy_in(fixtures + "/fix.rwl", "data/x.rwl");
  s.copy_in(fixtures + "/fix.rwl", "run/.rwl");
  s.copy_in(fixtures + "/fix.rwl", "run/sub/.rwl");
  s.copy_in(fixtures + "/fix.rwl", "run/fix.rwl");
  auto r = testkit::run_tarvenhold(
      s.path("run"), "../data/x.rwl\n./.rwl\nsub/.rwl\nsub/../fix.rwl\nfix.rwl\n1\n/\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  auto out = r.out_lines();
  const std::string why =
      " gives no base name for the output files (the part before its first \".\"): type a name "
      "that starts with a letter or a digit";
  EXPECT_TRUE(has(out, ask_name + " File name ../data/x.rwl" + why));
  EXPECT_TRUE(has(out, ask_name + " File name .rwl" + why));
  EXPECT_TRUE(has(out, ask_name + " File name sub/.rwl" + why));
  EXPECT_TRUE(has(out, ask_name + " File name sub/../fix.rwl" + why));
  EXPECT_FALSE(has(out, " Hit return to enter a new file name or / exit program."))
      << "asked again at once, without a pause";
  EXPECT_TRUE(has(out, " Total series read in:            4  1901  1950    50"));
  std::vector<std::string> made;
  for (const auto& e : std::filesystem::directory_iterator(s.path("run")))
    made.push_back(e.path().filename().string());
  std::sort(made.begin(), made.end());
  EXPECT_EQ(made, (std::vector<std::string>{".rwl", "fix.rwl", "fix" + suffix, "sub"}));
  EXPECT_FALSE(std::filesystem::exists(s.path("run/sub/" + suffix)));
}

// A name of more than 50 characters is refused, even when its first 50
// characters name a file that exists; the question is asked again.
TEST(RunStart, NameLongerThanFiftyCharactersIsAskedAgain) {
  const std::string fifty = "abcdefghijabcdefghijabcdefghijabcdefghijabcdefghij";
  for (const std::string& typed : {fifty + "x.rwl", fifty + "x"}) {
    SCOPED_TRACE(typed);
    testkit::Scratch s;
    s.copy_in(fixtures + "/fix.rwl", fifty);
    s.copy_in(fixtures + "/fix.rwl", typed);
    auto r = testkit::run_tarvenhold(s.dir, typed + "\n\n/\n");
    EXPECT_EQ(r.status, 0);
    auto out = r.out_lines();
    EXPECT_TRUE(has(out, " File name of " + std::to_string(typed.size()) +
                             " characters refused: at most 50 are allowed"));
    EXPECT_EQ(count(out, ask_name), 2u);
    EXPECT_FALSE(s.exists(fifty + suffix));
  }
}

// A data file that exists but cannot be opened (a socket, which no one can
// open whatever the user's rights) is asked again with the system's reason,
// like a missing one; the next name loads.
TEST(RunStart, AFileThatCannotBeOpenedIsAskedAgain) {
  testkit::Scratch s;
  s.copy_in(fixtures + "/fix.rwl", "fix.rwl");
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const std::string sock = s.path("data.sock");
  ASSERT_LT(sock.size(), sizeof addr.sun_path);
  std::strcpy(addr.sun_path, sock.c_str());
  ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0);
  auto r = testkit::run_tarvenhold(s.dir, "data.sock\n\nfix.rwl\n1\n/\n");
  ::close(fd);
  EXPECT_EQ(r.status, 0);
  auto out = r.out_lines();
  EXPECT_TRUE(has(out, " File > data.sock" + std::string(16, ' ') +
                           " < cannot be opened: No such device or address"));
  EXPECT_EQ(count(out, ask_name), 2u);
  EXPECT_TRUE(has(out, " Total series read in:            4  1901  1950    50"));
  EXPECT_EQ(r.err, "");
}

// A load that reads nothing (Q at the input-format menu) fails: the retry
// question; T asks a new name and creates that file's report; the first
// report keeps its lines. Anything else ends the run.
TEST(RunStart, FailedLoadOffersARetry) {
  testkit::Scratch s;
  s.copy_in(fixtures + "/fix.rwl", "fix.rwl");
  s.copy_in(fixtures + "/fix.rwl", "other.rwl");
  auto r = testkit::run_tarvenhold(s.dir, "other.rwl\nQ\nt\nfix.rwl\n1\n/\n");
  EXPECT_EQ(r.status, 0);
  auto out = r.out_lines();
  EXPECT_EQ(count(out, ask_name), 2u);
  EXPECT_TRUE(has(out, " Total series read in:            4  1901  1950    50"));
  EXPECT_EQ(s.lines("other" + suffix).back(), " DATA FILE TO PROCESS: " + pad("other.rwl", 50));
  EXPECT_EQ(s.lines("other" + suffix).size(), name_line + 1);
  EXPECT_EQ(s.lines("fix" + suffix).size(), 18u);  // banner, title, name, counts

  testkit::Scratch q;
  q.copy_in(fixtures + "/fix.rwl", "fix.rwl");
  auto r2 = testkit::run_tarvenhold(q.dir, "fix.rwl\nQ\nq\n");
  EXPECT_EQ(r2.status, 0);
  EXPECT_EQ(r2.err, "");
  auto out2 = r2.out_lines();
  EXPECT_EQ(std::vector<std::string>(out2.end() - 2, out2.end()),
            (std::vector<std::string>{
                ask(" [T]ry again or [Q]uit the program now?"), " Program Terminating"}));
}

// A retry under the same name starts the report file afresh.
TEST(RunStart, RetryUnderTheSameNameRewritesItsReport) {
  testkit::Scratch s;
  s.copy_in(fixtures + "/fix.rwl", "fix.rwl");
  auto r = testkit::run_tarvenhold(s.dir, "fix.rwl\nQ\nT\nfix.rwl\n1\n/\n");
  EXPECT_EQ(r.status, 0);
  auto rpt = s.lines("fix" + suffix);
  EXPECT_EQ(count(rpt, " THE OFFICIAL SIGNAL FREE PROGRAM OUTPUT FILE"), 1u);
  EXPECT_EQ(rpt.size(), 18u);
}

TEST(RunStart, RatiosOrResiduals) {
  struct Case {
    const char* answers;
    int status;
    std::vector<std::string> console;  // lines expected, in any place
    const char* report;                // the report's last line, or nullptr
  } cases[] = {
      {"r\n/\n", 0, {}, " TREE-RING INDICES ARE CALCULATED AS RATIOS OF EXPECTED GROWTH"},
      {"S\nt\n/\n", 0, {ask(" Power transform data? [T]rue or [F]alse")},
       " TREE-RING INDICES ARE CALCULATED AS RESIDUALS FROM EXPECTED GROWTH"},
      {"x\n\nR\n/\n", 0,
       {" Error reading input [R] or [S]. Try again or enter / to exit"}, nullptr},
      {"/\n", 0, {ask_index, " Program Terminating"}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answers);
    testkit::Scratch s;
    s.copy_in(fixtures + "/fix.rwl", "fix.rwl");
    auto r = testkit::run_tarvenhold(s.dir, std::string("fix.rwl\n1\n") + c.answers);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, "");
    auto out = r.out_lines();
    for (const auto& l : c.console) EXPECT_TRUE(has(out, l)) << l;
    auto rpt = s.lines("fix" + suffix);
    if (c.report) {
      // The ratio/residual line, then the segment statistics.
      ASSERT_GE(rpt.size(), 4u);
      EXPECT_EQ(rpt[rpt.size() - 4], c.report);
    }
  }
  // Two wrong answers show the message twice, then R is taken.
  testkit::Scratch s;
  s.copy_in(fixtures + "/fix.rwl", "fix.rwl");
  auto r = testkit::run_tarvenhold(s.dir, "fix.rwl\n1\nx\n\nR\n/\n");
  auto out = r.out_lines();
  EXPECT_EQ(count(out, " Error reading input [R] or [S]. Try again or enter / to exit"), 2u);
}

// A series whose end marker is missing runs on into the next one: each line
// of the next series is named on the console and in the report file, while
// series ending with 999 and with -9999 before it give no such line.
TEST(RunStart, ASeriesRunningOnIntoTheNextIsNamed) {
  testkit::Scratch s;
  s.write("runon.rwl",
          "A01     1961   101   102   103   104   105   106   107   108   109\n"
          "A01     1970   110   999\n"
          "B02     1961  1010  1020 -9999\n"
          "C03     1961   101   102   103   104   105   106   107   108   109\n"
          "C03     1970   110   111   112   113   114   115   116   117   118   119\n"
          "D04     1530   201   202   203   204   205   206   207   208   209   210\n"
          "D04     1540   211   999\n");
  auto r = testkit::run_tarvenhold(s.dir, "runon.rwl\n1\nr\n/\n");
  EXPECT_EQ(r.status, 0);
  const std::vector<std::string> named = {
      " Line 6: series C03 continues with id D04 year 1530 (expected 1980): check for a missing "
      "end marker",
      " Line 7: series C03 continues with id D04 year 1540 (expected 1990): check for a missing "
      "end marker"};
  auto out = r.out_lines();
  // The first line follows the menu's prompt on its line (answers are not echoed).
  auto first = std::find(out.begin(), out.end(), ask("Enter a value between [0-4] or [Q]uit") + named[0]);
  ASSERT_NE(first, out.end());
  EXPECT_EQ(*(first + 1), named[1]);
  // C03 takes D04 in: 30 values, 1961-1990.
  EXPECT_TRUE(has(out, " Total series read in:            3  1961  1990    30"));
  auto rpt = s.lines("runon" + suffix);
  auto in_rpt = std::find(rpt.begin(), rpt.end(), named[0]);
  ASSERT_NE(in_rpt, rpt.end());
  EXPECT_EQ(std::vector<std::string>(in_rpt, in_rpt + 2), named);
}

// The multiple-column layout's lines about records that do not fit their
// lines reach the report as well: an empty cell left blank in 1942.
TEST(RunStart, AMultipleColumnRecordThatDoesNotFitItsLineIsNamed) {
  testkit::Scratch s;
  s.write("cols.txt", "year a b\n1941 1.0 2.0\n1942 1.5\n1943 2.5 3.5\n1944 2.0 3.0\n");
  auto r = testkit::run_tarvenhold(s.dir, "cols.txt\n4\n0\n3\n*\nr\n/\n");
  EXPECT_EQ(r.status, 0);
  const std::vector<std::string> named = {
      " Line 3: 2 items, the number of columns typed is 3: check for an empty cell without the "
      "sentinel",
      " Line 5: year 1944 (expected 1943): check for a missing or repeated record"};
  auto out = r.out_lines();
  auto first = std::find_if(out.begin(), out.end(), [&](const std::string& l) {
    return l.size() > named[0].size() && l.ends_with(named[0]);
  });
  ASSERT_NE(first, out.end());
  EXPECT_EQ(*(first + 1), named[1]);
  auto rpt = s.lines("cols" + suffix);
  auto in_rpt = std::find(rpt.begin(), rpt.end(), named[0]);
  ASSERT_NE(in_rpt, rpt.end());
  EXPECT_EQ(std::vector<std::string>(in_rpt, in_rpt + 2), named);
}
