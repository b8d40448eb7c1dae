// Wall time and peak resident memory of whole runs of the built program, first
// prompt to its end: a dense synthetic set of 3000 series of 300 to 600 values
// over 1000 years and a spread one over 9000 years, both with the default
// answers, and, when the real files are there, ca535.rwl with a 10-year spline,
// nd013.rwl and ca533.rwl with the defaults. Each run works in a fresh
// temporary folder; the figures are the median of the runs asked for.
//
// Usage: bench_wholerun [-r runs] [-b baseline] [program]
// program defaults to the one built beside this bench (../driver/tarvenhold).
// With a baseline (an earlier build), both are run on each case side by side,
// the ratios baseline/program are printed, and their output folders (files and
// console text) are compared byte for byte; the exit status is 1 when a run
// failed or the folders differ. The thread count shown is the one the runs
// get: TARVENHOLD_THREADS when set, otherwise the machine's cores.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Tucson decadal layout: 8-character id, 4-digit year, up to ten 6-digit
// values per line ending at a decade, 999 after the last value. The series'
// first years step evenly across nyrs years, so the depth is even too.
bool write_synthetic(const fs::path& file, int nyrs) {
  std::FILE* f = std::fopen(file.c_str(), "wb");
  if (!f) return false;
  std::mt19937 gen(12345);
  std::uniform_int_distribution<int> len(300, 600), val(20, 300);
  const int nser = 3000;
  for (int s = 0; s < nser; ++s) {
    const int n = len(gen);
    const int first = 1 + s * (nyrs - n) / (nser - 1);
    char id[16];
    std::snprintf(id, sizeof id, "S%07d", s);
    int y = first;
    for (int i = 0; i < n;) {
      std::fprintf(f, "%-8s%4d", id, y);
      const int k = std::min(10 - y % 10, n - i);
      for (int j = 0; j < k; ++j) std::fprintf(f, "%6d", val(gen));
      i += k;
      y += k;
      if (i == n && y % 10 != 0) std::fprintf(f, "%6d", 999);
      std::fputs("\r\n", f);
    }
    if (y % 10 == 0) std::fprintf(f, "%-8s%4d%6d\r\n", id, y, 999);
  }
  return std::fclose(f) == 0;
}

struct Result {
  bool ok = false;
  double wall = 0;     // seconds
  double peak = 0;     // MiB of peak resident memory
};

// Runs bin in dir with the answers, then RETURN for every later question, its
// console going to console.txt. The child's own rusage gives its peak memory.
Result run_once(const fs::path& bin, const fs::path& dir, const std::string& answers) {
  Result r;
  int in[2];
  if (::pipe(in) != 0) return r;
  const auto t0 = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  if (pid < 0) return r;
  if (pid == 0) {
    ::dup2(in[0], 0);
    ::close(in[0]);
    ::close(in[1]);
    if (::chdir(dir.c_str()) != 0) ::_exit(127);
    std::FILE* out = std::fopen("console.txt", "wb");
    if (!out) ::_exit(127);
    ::dup2(::fileno(out), 1);
    ::dup2(::fileno(out), 2);
    ::execl(bin.c_str(), bin.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(in[0]);
  std::string input = answers;
  input.append(5000, '\n');
  // The program may stop reading before all of it: a broken pipe is no failure.
  std::signal(SIGPIPE, SIG_IGN);
  for (size_t off = 0; off < input.size();) {
    const ssize_t w = ::write(in[1], input.data() + off, input.size() - off);
    if (w <= 0) break;
    off += static_cast<size_t>(w);
  }
  ::close(in[1]);
  int status = 0;
  struct rusage ru {};
  if (::wait4(pid, &status, 0, &ru) != pid) return r;
  r.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  r.peak = static_cast<double>(ru.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB on Linux
  r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return r;
}

struct Case {
  const char* name;
  std::string file;     // file name in the run folder
  fs::path source;      // real file to copy, empty for a synthetic set
  int nyrs;             // span of a synthetic set
  std::string answers;
};

bool prepare(const Case& c, const fs::path& dir) {
  std::error_code ec;
  fs::remove_all(dir, ec);
  fs::create_directories(dir, ec);
  if (ec) return false;
  const fs::path file = dir / c.file;
  return c.source.empty() ? write_synthetic(file, c.nyrs) : fs::copy_file(c.source, file, ec);
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

// Median wall time and peak memory over runs; the folder is kept with the last
// run's files. Returns ok false when any run failed.
Result measure(const Case& c, const fs::path& bin, const fs::path& dir, int runs) {
  std::vector<double> walls, peaks;
  Result m;
  for (int k = 0; k < runs; ++k) {
    if (!prepare(c, dir)) return m;
    const Result r = run_once(bin, dir, c.answers);
    if (!r.ok) return m;
    walls.push_back(r.wall);
    peaks.push_back(r.peak);
  }
  m.ok = true;
  m.wall = median(walls);
  m.peak = median(peaks);
  return m;
}

bool same_file(const fs::path& a, const fs::path& b) {
  std::ifstream fa(a, std::ios::binary), fb(b, std::ios::binary);
  if (!fa || !fb) return false;
  return std::equal(std::istreambuf_iterator<char>(fa), std::istreambuf_iterator<char>(),
                    std::istreambuf_iterator<char>(fb), std::istreambuf_iterator<char>());
}

// Names of the files in which the two folders differ ("" when none), the
// console text included.
std::string compare_folders(const fs::path& a, const fs::path& b) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const fs::path& d : {a, b})
    for (const auto& e : fs::directory_iterator(d, ec))
      if (e.is_regular_file()) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  std::string diff;
  for (const auto& n : names)
    if (!same_file(a / n, b / n)) diff += (diff.empty() ? "" : " ") + n;
  return diff;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 1;
  fs::path program, baseline;
  bool usage = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-r") == 0 && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
    else if (std::strcmp(argv[i], "-b") == 0 && i + 1 < argc) baseline = argv[++i];
    else if (argv[i][0] != '-' && program.empty()) program = argv[i];
    else usage = true;
  }
  if (usage) {
    std::printf("usage: bench_wholerun [-r runs] [-b baseline] [program]\n");
    return 1;
  }
  if (program.empty())
    program = fs::canonical("/proc/self/exe").parent_path() / ".." / "driver" / "tarvenhold";
  std::vector<fs::path> bins{program};
  if (!baseline.empty()) bins.push_back(baseline);
  for (auto& b : bins) {
    if (!fs::exists(b)) {
      std::printf("no program at %s\n", b.c_str());
      return 1;
    }
    b = fs::absolute(b);
  }
  const char* env = std::getenv("TARVENHOLD_THREADS");
  const std::string threads =
      env && *env ? std::string(env) + " (TARVENHOLD_THREADS)"
                  : std::to_string(std::thread::hardware_concurrency()) + " (machine's cores)";
  std::printf("threads: %s, median of %d run%s\n", threads.c_str(), runs, runs > 1 ? "s" : "");
  for (size_t k = 0; k < bins.size(); ++k)
    std::printf("%s: %s\n", k == 0 ? "program " : "baseline", bins[k].c_str());

  std::vector<Case> cases = {
      {"dense 3000 series, 1000 yr", "dense.rwl", {}, 1000, "dense.rwl\n1\nr\n"},
      {"spread 3000 series, 9000 yr", "synth.rwl", {}, 9000, "synth.rwl\n1\nr\n"},
  };
  const fs::path data = TV_DATA;
  if (fs::exists(data / "ca535.rwl"))
    cases.push_back({"ca535 10-year spline", "ca535.rwl", data / "ca535.rwl", 0,
                     "ca535.rwl\n1\nr\n1\n0\n10\n"});
  if (fs::exists(data / "nd013.rwl"))
    cases.push_back({"nd013 defaults", "nd013.rwl", data / "nd013.rwl", 0, "nd013.rwl\n1\nr\n"});
  if (fs::exists(data / "ca533.rwl"))
    cases.push_back({"ca533 defaults", "ca533.rwl", data / "ca533.rwl", 0, "ca533.rwl\n1\nr\n"});

  if (bins.size() == 1) std::printf("%-28s %9s %10s\n", "case", "wall s", "peak MiB");
  else
    std::printf("%-28s %9s %10s | %9s %10s | %7s %7s | %s\n", "case", "wall s", "peak MiB", "base s",
                "base MiB", "speed", "memory", "files");

  const fs::path tmp = fs::temp_directory_path();
  const std::string tag = std::to_string(::getpid());
  int failed = 0;
  for (size_t ci = 0; ci < cases.size(); ++ci) {
    const Case& c = cases[ci];
    std::vector<fs::path> dirs;  // one per case and program, so a kept one stays
    std::vector<Result> res;
    for (size_t k = 0; k < bins.size(); ++k) {
      dirs.push_back(tmp / ("tv_wholerun_" + tag + "_" + std::to_string(ci + 1) + "_" +
                            (k == 0 ? "program" : "baseline")));
      res.push_back(measure(c, bins[k], dirs[k], runs));
    }
    bool keep = false;
    std::printf("%-28s", c.name);
    for (size_t k = 0; k < bins.size(); ++k) {
      if (res[k].ok) std::printf(" %9.2f %10.1f", res[k].wall, res[k].peak);
      else std::printf(" %9s %10s", "failed", "");
      if (k == 0 && bins.size() > 1) std::printf(" |");
      keep = keep || !res[k].ok;
    }
    if (bins.size() > 1 && res[0].ok && res[1].ok) {
      const std::string diff = compare_folders(dirs[0], dirs[1]);
      std::printf(" | %6.2fx %6.2fx | %s", res[1].wall / res[0].wall, res[1].peak / res[0].peak,
                  diff.empty() ? "identical" : ("differ: " + diff).c_str());
      keep = keep || !diff.empty();
    }
    std::printf("\n");
    if (keep) {
      ++failed;
      for (const auto& d : dirs) std::printf("  kept %s\n", d.c_str());
    } else {
      std::error_code ec;
      for (const auto& d : dirs) fs::remove_all(d, ec);
    }
    std::fflush(stdout);
  }
  return failed ? 1 : 0;
}
