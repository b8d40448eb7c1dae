/*
 * Gives each test a private folder and runs a binary inside it as a child process. Input and both
 * output streams pass through hidden files in that folder, so the parent has no pipes to service
 * while it polls for the exit. The captured text comes back in a RunResult, and split_lines serves
 * both that and files read from a Scratch.
 */
#include "tests/testkit/testkit.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace fs = std::filesystem;

namespace testkit {

Scratch::Scratch() {
  std::string tmpl = (fs::temp_directory_path() / "tarvenhold-XXXXXX").string();
  // mkdtemp overwrites the X characters in place, so it needs a writable, null-terminated buffer.
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  if (!mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed");
  dir = buf.data();
}

Scratch::~Scratch() {
  if (!std::getenv("TV_KEEP_SCRATCH")) {
    // The error_code overload reports a failed removal without throwing out of the destructor.
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
}

void Scratch::copy_in(const std::string& from, const std::string& name) const {
  fs::copy_file(from, path(name), fs::copy_options::overwrite_existing);
}

void Scratch::write(const std::string& name, const std::string& text) const {
  std::ofstream(path(name), std::ios::binary) << text;
}

std::string Scratch::read(const std::string& name) const { return slurp(path(name)); }

bool Scratch::exists(const std::string& name) const { return fs::exists(path(name)); }

std::vector<std::string> Scratch::lines(const std::string& name) const {
  return split_lines(read(name));
}

std::string slurp(const std::string& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// "a\r\n\nb" gives "a", "" and "b"; a final newline adds no empty entry, and a '\r' not followed
// by '\n' stays.
std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : text) {
    if (c == '\n') {
      if (!cur.empty() && cur.back() == '\r') cur.pop_back();
      out.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}

std::vector<std::string> RunResult::out_lines() const { return split_lines(out); }

RunResult run_tarvenhold(const std::string& dir, const std::string& input, int limit_seconds) {
  return run_program(TARVENHOLD_BIN, dir, input, limit_seconds);
}

RunResult run_program(const std::string& bin, const std::string& dir, const std::string& input,
                      int limit_seconds) {
  RunResult r;
  std::string in_path = dir + "/.stdin", out_path = dir + "/.stdout", err_path = dir + "/.stderr";
  // The temporary stream closes at the end of this statement, so the input is on disk before the
  // child opens it.
  std::ofstream(in_path, std::ios::binary) << input;
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    // dir must be absolute, because the paths built from it are opened after this change of
    // folder.
    if (chdir(dir.c_str()) != 0) _exit(127);
    int fi = open(in_path.c_str(), O_RDONLY);
    int fo = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int fe = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fi < 0 || fo < 0 || fe < 0) _exit(127);
    dup2(fi, 0);
    dup2(fo, 1);
    dup2(fe, 2);
    setenv("DISPLAY", "", 1);
    execl(bin.c_str(), "tarvenhold", static_cast<char*>(nullptr));
    // Reached only if execl fails. _exit skips the parent's inherited exit handlers and stdio
    // buffers; callers see status 127.
    _exit(127);
  }
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limit_seconds);
  int wstatus = 0;
  for (;;) {
    pid_t w = waitpid(pid, &wstatus, WNOHANG);
    if (w == pid) break;
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      // Reaps the killed child, leaving no zombie.
      waitpid(pid, &wstatus, 0);
      r.timed_out = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (!r.timed_out && WIFEXITED(wstatus)) r.status = WEXITSTATUS(wstatus);
  r.out = slurp(out_path);
  r.err = slurp(err_path);
  std::error_code ec;
  fs::remove(in_path, ec);
  fs::remove(out_path, ec);
  fs::remove(err_path, ec);
  return r;
}

}  // namespace testkit
