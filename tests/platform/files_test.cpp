// Text files: line ends, step back, rewind, delete, existence, the
// formatted write of records to a file, and output that cannot be written.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/files.h"
#include "tests/testkit/testkit.h"

// Every line-end convention of the archive's files, and mixes of them: a line
// ends at LF, CR LF, a run of CRs and LF, or a CR not followed by LF, and no
// line read holds a CR. Stepping back once or twice, rewinding and coming
// back to a mark after reading ahead to the end land on the same lines
// whatever the convention, and the line number follows.
TEST(Files, EveryLineEndConventionReadsTheSameLines) {
  const std::vector<std::string> lines = {"first", "", "  third line", "x"};
  struct Case {
    const char* name;
    std::vector<std::string> ends;  // after line 1, 2, 3 and (may be empty) 4
  } cases[] = {
      {"LF", {"\n", "\n", "\n", "\n"}},
      {"CR LF", {"\r\n", "\r\n", "\r\n", "\r\n"}},
      {"CR CR LF", {"\r\r\n", "\r\r\n", "\r\r\n", "\r\r\n"}},
      {"CR", {"\r", "\r", "\r", "\r"}},
      {"CR, none after the last line", {"\r", "\r", "\r", ""}},
      {"mixed, three CRs and LF", {"\r\n", "\r", "\r\r\r\n", "\n"}},
      {"mixed, an empty line ended by a lone CR", {"\n", "\r", "\r\n", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) text += lines[i] + c.ends[i];
    testkit::Scratch s;
    s.write("a.txt", text);
    TextFile f;
    ASSERT_TRUE(file_open_read(f, s.path("a.txt")));
    std::string line;
    std::vector<std::string> got;
    while (file_read_line(f, line) == 0) got.push_back(line);
    EXPECT_EQ(got, lines);
    EXPECT_EQ(f.line_no, 4);
    // After k lines: one step back reads line k again, two steps line k-1.
    for (int k = 1; k <= 4; ++k) {
      file_rewind(f);
      EXPECT_EQ(f.line_no, 0);
      for (int i = 0; i < k; ++i) ASSERT_EQ(file_read_line(f, line), 0);
      file_backspace(f);
      EXPECT_EQ(f.line_no, k - 1);
      ASSERT_EQ(file_read_line(f, line), 0);
      EXPECT_EQ(line, lines[k - 1]) << "one step back after line " << k;
      file_backspace(f);
      file_backspace(f);
      EXPECT_EQ(f.line_no, std::max(k - 2, 0));
      ASSERT_EQ(file_read_line(f, line), 0);
      EXPECT_EQ(line, lines[std::max(k - 2, 0)]) << "two steps back after line " << k;
    }
    // Read ahead to the end from a mark after k lines, then back to it: the
    // next line is line k + 1, and one step back from the mark reads line k.
    for (int k = 1; k <= 3; ++k) {
      file_rewind(f);
      for (int i = 0; i < k; ++i) ASSERT_EQ(file_read_line(f, line), 0);
      const FilePlace mark = file_mark(f);
      while (file_read_line(f, line) == 0) {
      }
      file_return_to(f, mark);
      EXPECT_EQ(f.line_no, k);
      ASSERT_EQ(file_read_line(f, line), 0);
      EXPECT_EQ(line, lines[k]) << "back to the mark after line " << k;
      file_return_to(f, mark);
      file_backspace(f);
      ASSERT_EQ(file_read_line(f, line), 0);
      EXPECT_EQ(line, lines[k - 1]) << "a step back from the mark after line " << k;
    }
  }
}

// A UTF-8 byte-order mark before the first record is not part of its
// columns, also when the first line is read again after a step back or a
// rewind; the same bytes later in the file are data.
TEST(Files, ByteOrderMarkBeforeTheFirstLineIsDropped) {
  testkit::Scratch s;
  s.write("a.txt", "\xEF\xBB\xBF" "ab   12\r\n" "\xEF\xBB\xBF" "cd\r\n");
  TextFile f;
  ASSERT_TRUE(file_open_read(f, s.path("a.txt")));
  std::string line;
  ASSERT_EQ(file_read_line(f, line), 0);
  EXPECT_EQ(line, "ab   12");
  file_backspace(f);
  ASSERT_EQ(file_read_line(f, line), 0);
  EXPECT_EQ(line, "ab   12");
  ASSERT_EQ(file_read_line(f, line), 0);
  EXPECT_EQ(line, "\xEF\xBB\xBF" "cd");
  file_rewind(f);
  ASSERT_EQ(file_read_line(f, line), 0);
  EXPECT_EQ(line, "ab   12");
}

TEST(Files, BackspaceAfterEndStaysAtEnd) {
  testkit::Scratch s;
  s.write("a.txt", "1\n2\n");
  TextFile f;
  ASSERT_TRUE(file_open_read(f, s.path("a.txt")));
  std::string line;
  ASSERT_EQ(file_read_line(f, line), 0);
  ASSERT_EQ(file_read_line(f, line), 0);
  EXPECT_EQ(file_read_line(f, line), -1);
  file_backspace(f);
  EXPECT_EQ(file_read_line(f, line), -1) << "the next read gives the end again";
}

TEST(Files, BackspaceRereadsTheLine) {
  testkit::Scratch s;
  s.write("a.txt", "first\r\nsecond\r\nthird");
  TextFile f;
  ASSERT_TRUE(file_open_read(f, s.path("a.txt")));
  std::string line;
  file_backspace(f);  // at the start: nothing to step over
  file_read_line(f, line);
  EXPECT_EQ(line, "first");
  file_read_line(f, line);
  file_backspace(f);
  file_read_line(f, line);
  EXPECT_EQ(line, "second") << "one step back";
  file_backspace(f);
  file_backspace(f);
  file_read_line(f, line);
  EXPECT_EQ(line, "first") << "two steps back";
  file_read_line(f, line);
  file_read_line(f, line);
  EXPECT_EQ(line, "third");
  file_backspace(f);
  file_read_line(f, line);
  EXPECT_EQ(line, "third") << "a last line without a line end";
}

TEST(Files, RewindStartsAgain) {
  testkit::Scratch s;
  s.write("a.txt", "x\ny\n");
  TextFile f;
  ASSERT_TRUE(file_open_read(f, s.path("a.txt")));
  std::string line;
  while (file_read_line(f, line) == 0) {
  }
  file_rewind(f);
  ASSERT_EQ(file_read_line(f, line), 0);
  EXPECT_EQ(line, "x");
}

TEST(Files, ExistsDeleteWriteReplace) {
  testkit::Scratch s;
  std::string p = s.path("out.txt");
  EXPECT_FALSE(file_exists(p));
  TextFile r;
  EXPECT_FALSE(file_open_read(r, p)) << "missing file";
  EXPECT_FALSE(file_open_read(r, s.dir)) << "a folder is not a file";
  EXPECT_FALSE(file_exists(s.dir));
  {
    TextFile w;
    ASSERT_TRUE(file_open_write(w, p));
    file_write_line(w, "old content that is long");
    file_close(w);
  }
  EXPECT_TRUE(file_exists(p));
  {
    TextFile w;
    ASSERT_TRUE(file_open_write(w, p));
    file_write_line(w, "new");
    file_write(w, "(i3,f6.2/a)", {7, 1.5f, "z"});
  }  // the destructor closes
  EXPECT_EQ(s.read("out.txt"), "new\n  7  1.50\nz\n") << "writing replaces the file";
  {
    TextFile a;
    ASSERT_TRUE(file_open_append(a, p));
    file_write_line(a, "more");
  }
  EXPECT_EQ(s.read("out.txt"), "new\n  7  1.50\nz\nmore\n");
  EXPECT_TRUE(file_delete(p));
  EXPECT_FALSE(file_exists(p));
  EXPECT_FALSE(file_delete(p));
}

TEST(Files, CloseAllClosesEveryOpenFile) {
  testkit::Scratch s;
  TextFile a, b;
  ASSERT_TRUE(file_open_write(a, s.path("a.txt")));
  ASSERT_TRUE(file_open_write(b, s.path("b.txt")));
  file_write_line(a, "kept");
  file_close_all();
  EXPECT_FALSE(file_is_open(a));
  EXPECT_FALSE(file_is_open(b));
  EXPECT_EQ(s.read("a.txt"), "kept\n") << "buffered text reaches the file";
}

TEST(Files, FormattedReadsFromAFile) {
  testkit::Scratch s;
  s.write("d.txt", "ABC01   1850   100   200\r\n\r\n 1 2\r\n");
  TextFile f;
  ASSERT_TRUE(file_open_read(f, s.path("d.txt")));
  std::string id;
  int y = 0, a = 0, b = 0;
  ASSERT_EQ(fmt_read("(a8,i4,10i6)", f, {FRef(id, 8), FRef(y), FRef(a), FRef(b)}), fmt_ok);
  EXPECT_EQ(id, "ABC01   ");
  EXPECT_EQ(y, 1850);
  EXPECT_EQ(b, 200);
  ASSERT_EQ(free_read(f, {FRef(a), FRef(b)}), fmt_ok) << "blank line passed over";
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
  EXPECT_EQ(free_read(f, {FRef(a)}), fmt_end);
}

// A file whose name is a link to /dev/full takes every write into the stdio
// buffer and refuses it when the buffer goes to the system: at a full buffer,
// at a flush, or only at the close. Each way stops the run with one line
// naming the file and the reason, status 1, with the other files closed and
// their text on disk.
TEST(Files, OutputThatCannotBeWrittenStopsTheRun) {
  struct Case {
    const char* why;
    void (*act)(TextFile&);
  } cases[] = {
      {"a short text lost at the close", [](TextFile& f) {
         file_write_line(f, "one line");
         file_close(f);
       }},
      {"a full buffer lost while writing", [](TextFile& f) {
         for (int i = 0; i < 100000; ++i) file_write_line(f, "a line of a long table");
       }},
      {"a formatted record lost at a flush", [](TextFile& f) {
         file_write(f, "(i5)", {7});
         file_flush(f);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    testkit::Scratch s;
    std::filesystem::create_symlink("/dev/full", s.path("full.txt"));
    TextFile other, lost;
    ASSERT_TRUE(file_open_write(other, s.path("other.txt")));
    file_write_line(other, "kept");
    ASSERT_TRUE(file_open_write(lost, s.path("full.txt")));
    try {
      c.act(lost);
      ADD_FAILURE() << "no stop";
    } catch (const RunStop& st) {
      EXPECT_EQ(st.status, 1);
      EXPECT_EQ(st.text, " Cannot write " + s.path("full.txt") + ": No space left on device");
    }
    EXPECT_FALSE(file_is_open(lost));
    EXPECT_FALSE(file_is_open(other));
    EXPECT_EQ(s.read("other.txt"), "kept\n");
  }
}

// A read that fails is no end of the file: the run stops naming the file
// and the reason, rather than taking what was read for the whole file.
// /proc/self/mem opens but cannot be read at its start.
TEST(Files, InputThatCannotBeReadStopsTheRun) {
  testkit::Scratch s;
  const std::string name = s.path("data.rwl");
  std::filesystem::create_symlink("/proc/self/mem", name);
  TextFile f;
  ASSERT_TRUE(file_open_read(f, name));
  std::string line;
  try {
    file_read_line(f, line);
    ADD_FAILURE() << "no stop";
  } catch (const RunStop& st) {
    EXPECT_EQ(st.status, 1);
    EXPECT_EQ(st.text, " Cannot read " + name + ": Input/output error");
  }
  EXPECT_FALSE(file_is_open(f));
}

// Output lost at the stop's own close: a run ending normally (status 0) ends
// with the lost-write line and status 1 instead; a run that already failed
// keeps its reason. Output lost while a stop is being handled (records saved
// on the way out) leaves that stop as it was.
TEST(Files, OutputLostAtTheStopIsNoNormalEnd) {
  testkit::Scratch s;
  const std::string full = s.path("full.txt");
  std::filesystem::create_symlink("/dev/full", full);
  const std::string lost = " Cannot write " + full + ": No space left on device";
  struct Case {
    const char* text;
    int status;
    std::string want_text;
    int want_status;
  } cases[] = {
      {"", 0, lost, 1},
      {" Review your truncation choice!", 1, " Review your truncation choice!", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TextFile f;
    ASSERT_TRUE(file_open_write(f, full));
    file_write_line(f, "buffered");
    try {
      stop(c.text, c.status);
    } catch (const RunStop& st) {
      EXPECT_EQ(st.status, c.want_status);
      EXPECT_EQ(st.text, c.want_text);
    }
    EXPECT_FALSE(file_is_open(f));
  }

  TextFile f, g;
  try {
    stop(" End of console input", 1);
  } catch (const RunStop&) {
    try {
      ASSERT_TRUE(file_open_write(g, s.path("also.txt")));
      ASSERT_TRUE(file_open_write(f, full));
      file_write_line(f, "saved on the way out");
      file_close(f);
      ADD_FAILURE() << "the lost close did not pass the stop on";
    } catch (const RunStop& st) {
      EXPECT_EQ(st.text, " End of console input");
      EXPECT_EQ(st.status, 1);
    }
  }
  EXPECT_FALSE(file_is_open(f));
  EXPECT_FALSE(file_is_open(g)) << "what was opened on the way out is closed too";
}
