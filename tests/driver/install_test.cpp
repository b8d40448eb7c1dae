// The installed program: CMake's install step into a scratch prefix, then a
// whole run of the installed copy in another folder, as a user runs it from
// a folder of their own data. Every file of the run must land in that
// folder, none beside the program and none in the project.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/testkit/testkit.h"

namespace fs = std::filesystem;

namespace {

// A build folder: ctest and the install step write into it while tests run.
bool is_build_dir(const fs::path& d) { return fs::exists(d / "CMakeCache.txt"); }

// Every file below dir (the folder .git left out, and the build folders
// below it when skip_builds), by its path from dir.
std::set<std::string> files_below(const fs::path& dir, bool skip_builds = false) {
  std::set<std::string> out;
  auto it = fs::recursive_directory_iterator(dir, fs::directory_options::skip_permission_denied);
  for (auto end = fs::recursive_directory_iterator(); it != end; ++it) {
    if (it->is_directory() &&
        (it->path().filename() == ".git" || (skip_builds && is_build_dir(it->path())))) {
      it.disable_recursion_pending();
      continue;
    }
    if (!it->is_directory()) out.insert(fs::relative(it->path(), dir).string());
  }
  return out;
}

// Run a shell command; its exit status and what it printed.
int shell(const std::string& cmd, std::string& out) {
  FILE* p = popen((cmd + " 2>&1").c_str(), "r");
  if (!p) return -1;
  char buf[512];
  while (std::fgets(buf, sizeof buf, p)) out += buf;
  return pclose(p);
}

// A path as one word of the shell.
std::string sh_word(const std::string& s) {
  std::string w = "'";
  for (char c : s) w += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return w + "'";
}

}  // namespace

TEST(Install, TheInstalledProgramWritesEveryFileInTheFolderItRunsIn) {
  testkit::Scratch prefix, site;
  std::string log;
  ASSERT_EQ(shell(sh_word(TV_CMAKE) + " --install " + sh_word(TV_BUILD_DIR) + " --prefix " +
                      sh_word(prefix.dir),
                  log),
            0)
      << log;
  const std::string bin = prefix.path("bin/tarvenhold");
  ASSERT_TRUE(fs::exists(bin)) << log;
  EXPECT_EQ(files_below(prefix.dir), std::set<std::string>{"bin/tarvenhold"});

  // A data file under a name of the user's, a censoring step (the censored
  // set), regional curves (their table), and a save at the first two plot
  // menus: the series plot and the regional curve, which takes PLplot's fonts.
  site.copy_in(std::string(TV_DATA) + "/ca533.rwl", "mysite.rwl");
  const std::set<std::string> sources_before = files_below(TV_SOURCE_DIR, true);
  const auto start = fs::file_time_type::clock::now();
  const std::string answers = "mysite.rwl\n1\nr\n4\n1500\n\n-2\n" + std::string(7, '\n') +
                              "s\n\ns\n\n" + std::string(400, '\n');
  const auto r = testkit::run_program(bin, site.dir, answers, 120);
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find(" Normal termination of Tarvenhold_Version Tarvenhold_Single_QLDX"),
            std::string::npos);

  const std::set<std::string> written = {
      "mysite_out_vTarvenhold_Single_QLDX.txt",
      "mysite_mnsy=1500.txt",
      "mysite_STD_RAW_Data.txt",
      "mysite_STD_RAW_Curves.txt",
      "mysite_STD_RAW_Ratios.txt",
      "mysite_SSF_RAW_Data.txt",
      "mysite_SSF_RAW_Curves.txt",
      "mysite_SSF_RAW_Ratios.txt",
      "mysite_Std_RBAR.txt",
      "mysite_Ssf_RBAR.txt",
      "mysite_RCScurves.txt",
      "mysite_crns_col.txt",
      "mysite_crns_tuc.txt",
      "mysite_spectra.txt",
      "MeanSegmentLengthAndMeanTreeAge.ps",
      "fig11.ps",
  };
  std::set<std::string> expected = written;
  expected.insert("mysite.rwl");
  EXPECT_EQ(files_below(site.dir), expected);
  for (const char* ps : {"MeanSegmentLengthAndMeanTreeAge.ps", "fig11.ps"})
    EXPECT_EQ(site.read(ps).substr(0, 4), "%!PS") << ps;
  EXPECT_EQ(site.lines("mysite_crns_col.txt").at(0),
            "  Year  SSize  StdCrn  SsfCrn  StdSig  SsfSig  StdSee  SsfSee  StdStb  SsfStb");

  // Nothing beside the installed program; no new file of any name in the
  // project's sources, and none of the run's files written anywhere in the
  // project or its builds (which tests running alongside write into).
  EXPECT_EQ(files_below(prefix.dir), std::set<std::string>{"bin/tarvenhold"});
  for (const std::string& f : files_below(TV_SOURCE_DIR, true))
    EXPECT_TRUE(sources_before.count(f)) << "new file in the project: " << f;
  std::vector<fs::path> trees{TV_SOURCE_DIR};
  const fs::path build = fs::weakly_canonical(TV_BUILD_DIR);
  const fs::path source = fs::weakly_canonical(TV_SOURCE_DIR);
  if (build.string().rfind(source.string() + "/", 0) != 0) trees.push_back(build);
  for (const fs::path& tree : trees)
    for (const std::string& f : files_below(tree)) {
      const fs::path p = fs::path(tree) / f;
      std::error_code ec;
      const auto t = fs::last_write_time(p, ec);
      EXPECT_FALSE(written.count(p.filename().string()) && !ec && t >= start)
          << "written into the project: " << p;
    }
}
