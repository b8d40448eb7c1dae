// Helpers shared by the tests: scratch folders, fixture paths and whole runs
// of the real tarvenhold binary with answers on standard input.
#pragma once
#include <string>
#include <vector>

namespace testkit {

// A fresh scratch folder under the system's temporary folder, removed by the
// destructor (kept when TV_KEEP_SCRATCH is set, for looking at a failure).
struct Scratch {
  std::string dir;
  Scratch();
  ~Scratch();
  std::string path(const std::string& name) const { return dir + "/" + name; }
  // Copy a file into the scratch folder under the given name.
  void copy_in(const std::string& from, const std::string& name) const;
  void write(const std::string& name, const std::string& text) const;
  std::string read(const std::string& name) const;
  bool exists(const std::string& name) const;
  std::vector<std::string> lines(const std::string& name) const;  // line ends (LF, CR LF) dropped
};

struct RunResult {
  int status = -1;        // exit status; -1 when killed by a signal or the time limit
  bool timed_out = false;
  std::string out;        // standard output (the console)
  std::string err;        // standard error (stop texts)
  std::vector<std::string> out_lines() const;
};

// Run tarvenhold in dir with input on standard input, killed after
// limit_seconds.
RunResult run_tarvenhold(const std::string& dir, const std::string& input, int limit_seconds = 60);
// The same with another binary of the program (an installed copy).
RunResult run_program(const std::string& bin, const std::string& dir, const std::string& input,
                      int limit_seconds = 60);

// Read a whole file (empty when missing).
std::string slurp(const std::string& path);
std::vector<std::string> split_lines(const std::string& text);

}  // namespace testkit
