// Whole runs whose output cannot be written: each kind of output file in
// turn is a link to /dev/full, which takes the file's opening and refuses its
// text. The run must stop at the first lost write with one line naming the
// file and the system's reason, status 1, and never claim a normal end.
//
// fixtures/sweep/cam10.rwl: ten series of 1700 to 1983 (see
// optionsweep_test.cpp). Some of these files are smaller than one stdio
// buffer (the spectra), so their loss shows only at the close.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "tests/testkit/testkit.h"

namespace {

const std::string fixtures = std::string(TV_FIXTURES) + "/fixtures/sweep/";

// Answers after the data-file name and the decadal ring-width format.
const std::string defaults = "r\n";                        // RETURN for everything else
const std::string censored = "r\n2\n150\n";                // minimum segment length 150
const std::string regional = "r\n1\n0\n-2\n";              // regional curve, no pith file

// A whole run on cam10.rwl after prepare has put something in the folder.
testkit::RunResult run_cam10(const std::string& answers,
                             const std::function<void(testkit::Scratch&)>& prepare) {
  testkit::Scratch s;
  s.copy_in(fixtures + "cam10.rwl", "cam10.rwl");
  prepare(s);
  return testkit::run_tarvenhold(s.dir, "cam10.rwl\n1\n" + answers + std::string(800, '\n'));
}

}  // namespace

TEST(DiskFull, EachKindOfOutputFileStopsTheRun) {
  struct Case {
    const char* kind;
    std::string answers;
    const char* file;
  } cases[] = {
      {"report", defaults, "cam10_out_vTarvenhold_Single_QLDX.txt"},
      {"censored set", censored, "cam10_mnsl=150.txt"},
      {"standard per-series data", defaults, "cam10_STD_RAW_Data.txt"},
      {"standard per-series indices", defaults, "cam10_STD_RAW_Ratios.txt"},
      {"signal-free per-series curves", defaults, "cam10_SSF_RAW_Curves.txt"},
      {"signal-free per-series indices", defaults, "cam10_SSF_RAW_Ratios.txt"},
      {"standard RBAR table", defaults, "cam10_Std_RBAR.txt"},
      {"signal-free RBAR table", defaults, "cam10_Ssf_RBAR.txt"},
      {"regional-curve table", regional, "cam10_RCScurves.txt"},
      {"chronology table", defaults, "cam10_crns_col.txt"},
      {"Tucson chronologies", defaults, "cam10_crns_tuc.txt"},
      {"spectra", defaults, "cam10_spectra.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const auto r = run_cam10(c.answers, [&](testkit::Scratch& s) {
      std::filesystem::create_symlink("/dev/full", s.path(c.file));
    });
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, std::string(" Cannot write ") + c.file + ": No space left on device\n");
    EXPECT_EQ(r.out.find("Normal termination"), std::string::npos);
  }
}

// An output name taken by a folder cannot be created: the run stops at once
// with the file's line and the system's reason, status 1.
TEST(DiskFull, AnOutputNameThatIsAFolderStopsTheRun) {
  struct Case {
    std::string answers;
    const char* file;
    const char* line;  // the stop line before the reason
  } cases[] = {
      {defaults, "cam10_out_vTarvenhold_Single_QLDX.txt", " Cannot create the report file "},
      {censored, "cam10_mnsl=150.txt", " Cannot create the censored data file "},
      {defaults, "cam10_STD_RAW_Data.txt", " Cannot create file: "},
      {defaults, "cam10_SSF_RAW_Ratios.txt", " Cannot create file: "},
      {defaults, "cam10_Std_RBAR.txt", " Cannot create file: "},
      {regional, "cam10_RCScurves.txt", " Cannot create file: "},
      {defaults, "cam10_spectra.txt", " Cannot create file: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const auto r = run_cam10(c.answers, [&](testkit::Scratch& s) {
      std::filesystem::create_directory(s.path(c.file));
    });
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, std::string(c.line) + c.file + ": Is a directory\n");
    EXPECT_EQ(r.out.find("Normal termination"), std::string::npos);
  }
}
