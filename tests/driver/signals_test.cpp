// Runs ended from outside: a file-size limit (ulimit -f) reached while the
// output files are written, and a signal (Ctrl-C, SIGTERM, SIGHUP) while the
// run waits at a question. A limit must stop the run like a full disk, with
// one line and status 1; a signal must leave in the report file everything
// the run had written to it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>

#include "tests/testkit/testkit.h"

namespace {

using namespace std::chrono_literals;

const std::string rpt = "ca533_out_vTarvenhold_Single_QLDX.txt";

// The program in s.dir with answers on a pipe that stays open (the run then
// waits at the first question the answers do not reach), its console in
// out.txt (or the file console names) and err.txt; fsize > 0 limits the
// size of every file it writes.
struct Piped {
  testkit::Scratch s;
  pid_t pid = -1;
  int to_prog = -1;

  void start(const std::string& answers, rlim_t fsize = 0, const char* console = "out.txt") {
    s.copy_in(std::string(TV_DATA) + "/ca533.rwl", "ca533.rwl");
    s.copy_in(std::string(TV_FIXTURES) + "/fixtures/edge/y40.rwl", "y40.rwl");
    int fd[2];
    ASSERT_EQ(pipe(fd), 0);
    pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      if (chdir(s.dir.c_str()) != 0) _exit(126);
      if (fsize > 0) {
        rlimit lim{fsize, fsize};
        if (setrlimit(RLIMIT_FSIZE, &lim) != 0) _exit(126);
      }
      close(fd[1]);
      dup2(fd[0], 0);
      dup2(open(console, O_WRONLY | O_CREAT | O_TRUNC, 0644), 1);
      dup2(open("err.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
      setenv("DISPLAY", "", 1);
      execl(TARVENHOLD_BIN, "tarvenhold", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fd[0]);
    to_prog = fd[1];
    ASSERT_EQ(write(to_prog, answers.data(), answers.size()), ssize_t(answers.size()));
  }
  void close_input() {
    if (to_prog >= 0) close(to_prog);
    to_prog = -1;
  }
  // Whether the console showed text within a minute.
  bool wait_for(const std::string& text) {
    auto give_up = std::chrono::steady_clock::now() + 60s;
    while (s.read("out.txt").find(text) == std::string::npos) {
      if (std::chrono::steady_clock::now() > give_up) return false;
      std::this_thread::sleep_for(5ms);
    }
    return true;
  }
  // The wait status of the run's end (killed after a minute).
  int wait_end() {
    int st = 0;
    auto give_up = std::chrono::steady_clock::now() + 60s;
    while (waitpid(pid, &st, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > give_up) {
        kill(pid, SIGKILL);
        waitpid(pid, &st, 0);
        ADD_FAILURE() << "the run did not end";
        break;
      }
      std::this_thread::sleep_for(5ms);
    }
    pid = -1;
    return st;
  }
  ~Piped() {
    close_input();
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
};

// RETURN for every question after ratios and the series as read.
const std::string defaults = "ca533.rwl\n1\nr\n1\n" + std::string(400, '\n');

}  // namespace

// A write past the limit fails with EFBIG instead of killing the run with
// SIGXFSZ: the run stops at the first lost write, naming the file, status 1,
// and no file grows past the limit.
TEST(Signals, AFileSizeLimitStopsTheRunLikeAFullDisk) {
  constexpr rlim_t limit = 100000;  // the standard per-series files are near 189 kB
  Piped r;
  r.start(defaults, limit);
  r.close_input();
  const int st = r.wait_end();
  ASSERT_TRUE(WIFEXITED(st)) << "ended by signal " << (WIFSIGNALED(st) ? WTERMSIG(st) : 0);
  EXPECT_EQ(WEXITSTATUS(st), 1);
  const std::string err = r.s.read("err.txt");
  EXPECT_TRUE(std::regex_match(err, std::regex(" Cannot write ca533_STD_RAW_[A-Za-z]+\\.txt: File too large\n")))
      << err;
  EXPECT_EQ(r.s.read("out.txt").find("Normal termination"), std::string::npos);
  for (const auto& e : std::filesystem::directory_iterator(r.s.dir))
    if (e.path().filename() != "ca533.rwl") {
      EXPECT_LE(e.file_size(), limit) << e.path().filename();
    }
  // The report kept what the run gave it before the stop.
  EXPECT_NE(r.s.read(rpt).find(" TUKEY ROBUST BIWEIGHT MEAN CHRONOLOGY CALCULATED:      2\n"),
            std::string::npos);
}

// Console output that cannot be written (its file past the limit, or on a
// full disk) stops the run with status 1 and the reason, rather than a run
// that goes on unseen and ends as if normally. The 40-year set's files stay
// small: its console (near 11 kB) is the first to reach 8 kB.
TEST(Signals, ConsoleOutputThatCannotBeWrittenStopsTheRun) {
  struct Case {
    rlim_t limit;
    const char* console;
    const char* err;
  } cases[] = {
      {8192, "out.txt", " Cannot write the console output: File too large\n"},
      {0, "/dev/full", " Cannot write the console output: No space left on device\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.console);
    Piped r;
    r.start("y40.rwl\n1\nr\n1\n" + std::string(400, '\n'), c.limit, c.console);
    r.close_input();
    const int st = r.wait_end();
    ASSERT_TRUE(WIFEXITED(st)) << "ended by signal " << (WIFSIGNALED(st) ? WTERMSIG(st) : 0);
    EXPECT_EQ(WEXITSTATUS(st), 1);
    EXPECT_EQ(r.s.read("err.txt"), c.err);
  }
}

// A run ended by a signal while it waits keeps in its report every line it
// was given: the dialogue's echoes up to the question it waits at.
TEST(Signals, AnInterruptedRunKeepsItsReport) {
  struct Case {
    int sig;
    std::string answers;
    const char* waits_at;  // console text of the question the run waits at
    const char* last;      // the report's last line then
  } cases[] = {
      {SIGINT, "ca533.rwl\n1\nr\n1\n\n\n\n\n", "Robust is default, hit <RET> if you want it",
       " AGE-DEPENDENT SPLINE SMOOTHING AND START:  OPT    8   50"},
      {SIGHUP, "ca533.rwl\n1\nr\n1\n\n\n\n\n", "Robust is default, hit <RET> if you want it",
       " AGE-DEPENDENT SPLINE SMOOTHING AND START:  OPT    8   50"},
      // The first plot options menu: the whole dialogue echoed.
      {SIGTERM, "ca533.rwl\n1\nr\n1\n\n\n\n\n\n\n\n\n\n", "enter option number >", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(strsignal(c.sig));
    Piped r;
    r.start(c.answers);
    ASSERT_TRUE(r.wait_for(c.waits_at)) << r.s.read("out.txt");
    // The console is flushed before the read; the report is given no more.
    kill(r.pid, c.sig);
    const int st = r.wait_end();
    EXPECT_TRUE(WIFSIGNALED(st) && WTERMSIG(st) == c.sig);
    const auto lines = r.s.lines(rpt);
    ASSERT_FALSE(lines.empty()) << "the report is empty";
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(std::count(lines.begin(), lines.end(), " THE OFFICIAL SIGNAL FREE PROGRAM OUTPUT FILE"), 1);
    if (c.last) {
      EXPECT_EQ(lines.back(), c.last);
    } else {
      EXPECT_NE(std::find(lines.begin(), lines.end(),
                          " THIS SPEEDS CONVERGENCE AND REDUCES THE CHANCES OF EXCESSIVE SIGNAL "
                          "FREE ITERATIONS."),
                lines.end());
    }
  }
}
