// Whole runs on the real files with one thread and with eight write the same
// files and the same console, byte for byte: the parallel parts (running
// RBAR, biweight chronology, per-series fits, refills) fix the order of every
// sum, and the console lines of fits made apart come out in series order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/testkit/testkit.h"

namespace {

namespace fs = std::filesystem;
const std::string data = TV_DATA;

struct WholeRun {
  testkit::RunResult r;
  std::vector<std::string> names;  // files the run left, sorted
  std::vector<std::string> texts;  // their contents, in the same order
};

WholeRun run_with_threads(const char* threads, const std::string& file, const std::string& answers) {
  testkit::Scratch s;
  s.copy_in(data + "/" + file, file);
  setenv("TARVENHOLD_THREADS", threads, 1);
  WholeRun run;
  run.r = testkit::run_tarvenhold(s.dir, file + "\n1\n" + answers + std::string(400, '\n'), 240);
  unsetenv("TARVENHOLD_THREADS");
  for (const auto& e : fs::directory_iterator(s.dir)) run.names.push_back(e.path().filename());
  std::sort(run.names.begin(), run.names.end());
  for (const auto& n : run.names) run.texts.push_back(s.read(n));
  return run;
}

}  // namespace

TEST(Threads, OneAndEightThreadsWriteTheSameFilesAndConsole) {
  struct Case {
    const char* name;
    const char* file;
    std::string answers;  // from the ratios-or-residuals question on
  } cases[] = {
      {"ca533 defaults", "ca533.rwl", "r\n"},
      {"ca535 defaults (a span of 7980 years)", "ca535.rwl", "r\n"},
      // Many series too short for the curve: every iteration's fits write
      // console lines.
      {"nd013 negative exponential", "nd013.rwl", "r\n1\n0\n2\n"},
      {"ca533 regional curve", "ca533.rwl", "r\n1\n0\n-2\n" + std::string(7, '\n')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const WholeRun one = run_with_threads("1", c.file, c.answers);
    const WholeRun eight = run_with_threads("8", c.file, c.answers);
    ASSERT_EQ(one.r.status, 0) << one.r.err;
    EXPECT_EQ(eight.r.status, 0);
    EXPECT_EQ(eight.r.out, one.r.out);
    EXPECT_EQ(eight.r.err, one.r.err);
    // The chronology table is among the files compared.
    const std::string base = std::string(c.file).substr(0, std::string(c.file).find('.'));
    EXPECT_NE(std::find(one.names.begin(), one.names.end(), base + "_crns_col.txt"), one.names.end());
    ASSERT_EQ(eight.names, one.names);
    for (size_t k = 0; k < one.names.size(); ++k) {
      EXPECT_FALSE(one.texts[k].empty() && one.names[k] != c.file) << one.names[k];
      EXPECT_TRUE(eight.texts[k] == one.texts[k]) << one.names[k] << " differs";
    }
  }
}
