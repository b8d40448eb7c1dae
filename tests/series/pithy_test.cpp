// pithy: the pith-offset dialogue, driven through a redirected console.
#include "series/pithy.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include <array>
#include <filesystem>
#include <memory>
#include <sstream>

#include "common/constants.h"
#include "platform/console.h"
#include "tests/testkit/testkit.h"

namespace {

const std::string fixtures = std::string(TV_FIXTURES) + "/fixtures/";

struct Outcome {
  std::string out;
  std::unique_ptr<std::array<int, maxser>> pithoff = std::make_unique<std::array<int, maxser>>();
  int usepith = -1;
  int status = -1;  // status of a stop, -1 when pithy returned
  int off(int i) const { return (*pithoff)[i - 1]; }
};

// Runs pithy with the given answers (one per line). Offsets and the flag start
// at stale values so that every reset is visible. lens: series lengths.
Outcome run(const std::string& answers, std::vector<int> lens = {50, 50, 50}) {
  Outcome r;
  r.pithoff->fill(77);
  r.usepith = 77;
  Matrix<int> iyrtab(maxser, 3);
  for (size_t i = 0; i < lens.size(); ++i) {
    iyrtab(static_cast<int>(i) + 1, 1) = 1001;
    iyrtab(static_cast<int>(i) + 1, 2) = 1001 + lens[i] - 1;
    iyrtab(static_cast<int>(i) + 1, 3) = lens[i];
  }
  std::istringstream in(answers);
  std::ostringstream out;
  con_redirect(&in, &out);
  try {
    pithy(maxser, 70, r.pithoff->data(), r.usepith, "site.rwl", iyrtab,
          static_cast<int>(lens.size()));
  } catch (const RunStop& s) {
    r.status = s.status;
  }
  con_redirect(nullptr, nullptr);
  r.out = out.str();
  return r;
}

bool has(const std::string& out, const std::string& text) {
  return out.find(text) != std::string::npos;
}

bool all_zero(const Outcome& r) {
  for (int v : *r.pithoff)
    if (v != 0) return false;
  return true;
}

// The offset files in a scratch folder that is the working folder while the
// object lives: names are typed relative to it (a typed name starting with "/"
// quits the dialogue, so absolute paths cannot be typed).
struct Files {
  testkit::Scratch s;
  std::filesystem::path was = std::filesystem::current_path();
  Files() {
    for (const char* f : {"pith_i4.txt", "pith_fmt.txt", "pith_bad.txt", "pith_neg.txt",
                          "pith_hdronly.txt"})
      s.copy_in(fixtures + f, f);
    std::filesystem::current_path(s.dir);
  }
  ~Files() { std::filesystem::current_path(was); }
  std::string operator()(const std::string& name) const { return name; }
  void write(const std::string& name, const std::string& text) const { s.write(name, text); }
};

}  // namespace

// RETURN alone, F and f use no file: every offset 0, usepith 0.
TEST(Pithy, NoFileAnswersResetEverything) {
  for (const char* ans : {"\n", "F\n", "f\n", "false\n"}) {
    auto r = run(ans);
    SCOPED_TRACE(ans);
    EXPECT_EQ(r.status, -1);
    EXPECT_EQ(r.usepith, 0);
    EXPECT_TRUE(all_zero(r));
    EXPECT_TRUE(has(r.out, "\n Use a pith offset file? [T]rue or <[F]>alse     ==> "));
  }
}

// Method 1, two header lines (CR LF file): only columns 1-4 of each record,
// headers echoed with their number in two columns.
TEST(Pithy, MethodOneSkipsHeadersAndReadsColumnsOneToFour) {
  Files f;
  for (const char* first : {"T", "t", "Y", "n"}) {
    SCOPED_TRACE(first);
    auto r = run(std::string(first) + "\n" + f("pith_i4.txt") + "\n1\n2\n");
    ASSERT_EQ(r.status, -1) << r.out;
    EXPECT_EQ(r.usepith, 1);
    EXPECT_EQ(r.off(1), 12);
    EXPECT_EQ(r.off(2), 5);
    EXPECT_EQ(r.off(3), 30);  // "  3099": columns 1-4 are "  30"
    EXPECT_EQ(r.off(4), 0);
    EXPECT_EQ(r.off(5), 0);   // after the last record: 0, not the stale 77
    EXPECT_TRUE(has(r.out, "\n  1Title Line: Site XYZ pith offsets" + std::string(59, ' ') + "\n"));
    EXPECT_TRUE(has(r.out, "\n  2Title Line: estimated by ring curvature"));
    EXPECT_TRUE(has(r.out, " of the file raw ring width records: site.rwl" + std::string(42, ' ') + "\n"));
    EXPECT_TRUE(has(r.out, " Okay? So enter pith offset file name here       ==> "));
    EXPECT_TRUE(has(r.out, " Enter number of header lines to skip [none=0]   ==> "));
    EXPECT_TRUE(has(r.out, "\n Reading offset file: " + f("pith_i4.txt")));
  }
}

// An offset file with old Mac line ends (CR alone) reads the same offsets.
TEST(Pithy, OffsetFileWithCrLineEnds) {
  Files f;
  std::string text = testkit::slurp(fixtures + "pith_i4.txt");
  std::string cr;
  for (char c : text)
    if (c != '\n') cr.push_back(c);  // CR LF becomes CR
  f.write("pith_cr.txt", cr);
  auto r = run("T\npith_cr.txt\n1\n2\n");
  EXPECT_EQ(r.usepith, 1);
  EXPECT_EQ((std::vector<int>{r.off(1), r.off(2), r.off(3), r.off(4), r.off(5)}),
            (std::vector<int>{12, 5, 30, 0, 0}));
  EXPECT_TRUE(has(r.out, "\n  2Title Line: estimated by ring curvature"));
}

// Method 2: the typed format is used for every record.
TEST(Pithy, MethodTwoReadsWithTheTypedFormat) {
  Files f;
  auto r = run("T\n" + f("pith_fmt.txt") + "\n2\n0\n(4x,i3)\n");
  ASSERT_EQ(r.status, -1) << r.out;
  EXPECT_EQ(r.usepith, 1);
  EXPECT_EQ(r.off(1), 7);
  EXPECT_EQ(r.off(2), 15);
  EXPECT_EQ(r.off(3), 123);
  EXPECT_EQ(r.off(4), 0);
  EXPECT_TRUE(has(r.out, "\n Enter format to read just the \n offset values (within parentheses)\n"
                         " [e.g.,(2x,i3)]                                  ==> "));
}

// A file of header lines only gives usepith 1 and every offset 0.
TEST(Pithy, HeaderLinesOnly) {
  Files f;
  auto r = run("T\n" + f("pith_hdronly.txt") + "\n1\n2\n");
  ASSERT_EQ(r.status, -1) << r.out;
  EXPECT_EQ(r.usepith, 1);
  EXPECT_TRUE(all_zero(r));
}

// A missing file is reported after two empty lines, with a pause, and the
// note and name question come again; "/" at the name question quits.
TEST(Pithy, MissingFileThenQuit) {
  auto r = run("T\nnosuchfile.txt\n\n/\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(has(r.out, "==> \n\n          File > nosuchfile.txt" + std::string(11, ' ') +
                             " < not found\n"
                         "          Hit return to enter a new file name or / to quit program.\n"));
  size_t first = r.out.find(" NOTE: the order");
  ASSERT_NE(first, std::string::npos);
  EXPECT_NE(r.out.find(" NOTE: the order", first + 1), std::string::npos);
}

// A name that exists but cannot be opened (here a socket, which no one can
// open, whatever the user's rights) is said so with the system's reason, and
// the name is asked again, as for a missing file; the next name is read.
TEST(Pithy, FileThatCannotBeOpenedIsAskedAgain) {
  Files f;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strcpy(addr.sun_path, "pith.sock");
  ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0);
  auto r = run("T\npith.sock\n\n" + f("pith_i4.txt") + "\n1\n2\n");
  ::close(fd);
  EXPECT_EQ(r.status, -1) << r.out;
  EXPECT_TRUE(has(r.out, "==> \n\n          File > pith.sock" + std::string(16, ' ') +
                             " < cannot be opened: No such device or address\n"
                             "          Hit return to enter a new file name or / to quit "
                             "program.\n"));
  EXPECT_FALSE(has(r.out, "There was an error reading the pith offset"));
  EXPECT_EQ(r.usepith, 1);
  EXPECT_EQ(r.off(1), 12);
}

// Method and header count ask again when not a number; a method other than
// 1 or 2 pauses and asks both again.
TEST(Pithy, NumericAnswersAskAgain) {
  Files f;
  auto r = run("T\n" + f("pith_i4.txt") + "\nx\n3\n0\n\n1\nabc\n2\n");
  ASSERT_EQ(r.status, -1) << r.out;
  EXPECT_EQ(r.off(1), 12);
  EXPECT_TRUE(has(r.out, "\n          Please enter 1 or 2 \n          Hit RETURN and try again.\n"));
  // "x" re-asks the method; "abc" re-asks the header count.
  size_t n = 0;
  for (size_t p = 0; (p = r.out.find("Enter option number", p)) != std::string::npos; ++p) ++n;
  EXPECT_EQ(n, 3u);  // x, 3, then 1
  n = 0;
  for (size_t p = 0; (p = r.out.find("header lines to skip", p)) != std::string::npos; ++p) ++n;
  EXPECT_EQ(n, 3u);  // after 3, then abc, then 2
}

// A bad record is a read error: "\" quits with "Program Terminating ".
TEST(Pithy, BadRecordAndQuit) {
  Files f;
  auto r = run("T\n" + f("pith_bad.txt") + "\n1\n0\n\\\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(has(r.out, "\n          There was an error reading the pith offset \n"
                         "          values in file  : " + f("pith_bad.txt")));
  EXPECT_TRUE(has(r.out, "          Do you want to try again? or quit?\n"
                         "          enter [\\] to quit  :           Program Terminating \n"));
}

// After a read error the values read before it are gone: trying again reads
// the file from its start (here skipping all three lines), so no stale offset
// of the failed attempt survives.
TEST(Pithy, RetryAfterReadErrorLeavesNoStaleOffsets) {
  Files f;
  auto r = run("T\n" + f("pith_bad.txt") + "\n1\n0\ny\n1\n3\n");
  ASSERT_EQ(r.status, -1) << r.out;
  EXPECT_EQ(r.usepith, 1);
  EXPECT_TRUE(all_zero(r));
  EXPECT_TRUE(has(r.out, "There was an error reading the pith offset"));
}

// An end of file among the header lines is a read error; trying again with
// the right count reads the file.
TEST(Pithy, EndOfFileWhileSkippingHeaders) {
  Files f;
  auto r = run("T\n" + f("pith_hdronly.txt") + "\n1\n5\nq\n1\n2\n");
  ASSERT_EQ(r.status, -1) << r.out;
  EXPECT_TRUE(has(r.out, "\n  2Title Line: header two"));
  EXPECT_TRUE(has(r.out, "There was an error reading the pith offset"));
  EXPECT_EQ(r.usepith, 1);
  EXPECT_TRUE(all_zero(r));
}

// A format that does not parse is a read error with a message; the method,
// header and format questions come again.
TEST(Pithy, UnparsableFormatAsksAgain) {
  Files f;
  auto r = run("T\n" + f("pith_fmt.txt") + "\n2\n0\n(4x,i3\ny\n2\n0\n(4x,i3)\n");
  ASSERT_EQ(r.status, -1) << r.out;
  EXPECT_TRUE(has(r.out, " The format (4x,i3 cannot be used: "));
  EXPECT_TRUE(has(r.out, "There was an error reading the pith offset"));
  EXPECT_EQ(r.off(3), 123);
}

// A name longer than the 50 characters kept is refused even when its first
// 50 characters name a file, and asked again; a format longer than the 40
// characters kept is a read error, not read cut.
TEST(Pithy, NamesAndFormatsTooLongAreRefused) {
  Files f;
  const std::string fifty(50, 'p');
  f.write(fifty, "  12\n  34\n  56\n");
  // 41 characters that would parse as (4x,i3) when cut to 40.
  const std::string fmt = "(4x,i3)" + std::string(33, ' ') + "x";
  auto r = run("T\n" + fifty + "q\n\n" + f("pith_fmt.txt") + "\n2\n0\n" + fmt +
               "\ny\n2\n0\n(4x,i3)\n");
  ASSERT_EQ(r.status, -1) << r.out;
  EXPECT_TRUE(has(r.out, "          File > " + std::string(25, 'p') +
                             " < refused: 51 characters, at most 50 are allowed\n"));
  EXPECT_TRUE(has(r.out, " cannot be used: 41 characters, at most 40 are allowed\n"));
  EXPECT_TRUE(has(r.out, "There was an error reading the pith offset"));
  EXPECT_EQ(r.off(3), 123);
}

// Offsets below 0, or that put a series' last ring beyond maxyrs in
// biological age, are refused with one line naming the record; the offset
// question is asked again, and the refused attempt leaves nothing behind.
TEST(Pithy, OutOfRangeOffsetsAreRefused) {
  Files f;
  {
    auto r = run("T\n" + f("pith_neg.txt") + "\n1\n0\nF\n");
    ASSERT_EQ(r.status, -1) << r.out;
    EXPECT_TRUE(has(r.out, "\n Pith offset record 2 (-3) refused: an offset must be 0 or more\n"
                           "\n Use a pith offset file?"));
    EXPECT_EQ(r.usepith, 0);
    EXPECT_TRUE(all_zero(r));
  }
  // Series 2 holds maxyrs - 5 values: an offset of 5 ends exactly at age
  // maxyrs (accepted), 15 goes beyond it (refused); record 1 (12) is fine for
  // a series of 50 values.
  f.write("ok.txt", "  12\n   5\n");
  f.write("far.txt", "  12\n  15\n");
  std::vector<int> lens = {50, maxyrs - 5, 50};
  auto ok = run("T\n" + f("ok.txt") + "\n1\n0\n", lens);
  ASSERT_EQ(ok.status, -1) << ok.out;
  EXPECT_EQ(ok.off(2), 5);
  auto far = run("T\n" + f("far.txt") + "\n1\n0\nT\n" + f("ok.txt") + "\n1\n0\n", lens);
  ASSERT_EQ(far.status, -1) << far.out;
  EXPECT_TRUE(has(far.out, "\n Pith offset record 2 (15) refused: it puts the series' last ring"));
  EXPECT_EQ(far.usepith, 1);
  EXPECT_EQ(far.off(2), 5);
}

// 3000 offsets are accepted; storing the 3001st ends the run (status 1).
TEST(Pithy, CapacityOfOffsets) {
  Files s;
  std::string body;
  for (int i = 1; i <= maxser - 1; ++i) body += "   1\n";
  s.write("n3000.txt", body);
  s.write("n3001.txt", body + "   2\n");
  auto ok = run("T\n" + s("n3000.txt") + "\n1\n0\n");
  ASSERT_EQ(ok.status, -1);
  EXPECT_EQ(ok.off(maxser - 1), 1);
  EXPECT_EQ(ok.off(maxser), 0);
  auto over = run("T\n" + s("n3001.txt") + "\n1\n0\n");
  EXPECT_EQ(over.status, 1);
  EXPECT_TRUE(has(over.out, "\n          The number of pith offset values read exceeds the\n"
                            "          the dimensions of the array in which they are stored\n\n"
                            "          This is a fatal error, there is no recovery \n"
                            "          Program Terminating \n"));
}
