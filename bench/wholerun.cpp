// Wall time and peak resident memory of whole runs of the built program, first
// prompt to its end, with the default answers: a dense synthetic set of 3000
// series of 300 to 600 values over 1000 years (uniform random values), one
// built like real sites over the same years (a common signal), a spread one
// over 9000 years and, when the real files are there, ca535.rwl with a
// 10-year spline, nd013.rwl and ca533.rwl. Each run works in a fresh
// temporary folder; the figures are the median of the runs asked for, the
// runs of a table's columns taken in turn.
//
// Usage: bench_wholerun [-r runs] [-b baseline]... [-p n,n...] [-s] [-c text] [program]
// program defaults to the one built beside this bench (../driver/tarvenhold).
// With baselines (earlier builds), each is run on each case beside the
// program, with the ratios baseline / program and whether the output folders
// (files and console text) are byte for byte the same; then the common-signal
// set is run once more with one thread in every program. -p runs nd013 and
// the two 1000-year sets pinned to the first n processors of this bench, for
// each n given, with the program's default thread count and with one thread;
// -s runs them so while one spinning process per processor keeps the machine
// busy. -c keeps only the cases whose names hold the text. The exit status is
// 1 when a run failed or a default and a one-thread run wrote different
// folders. TARVENHOLD_THREADS, when set, is passed on to the first table.
#include <sched.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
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
// values per line ending at a decade, then the terminator. The series' first
// years step evenly across nyrs years, so the depth is even too. Without a
// common signal the values are uniform random hundredths (999 ends a
// series); with one, each series is built like a real site: a
// negative-exponential age trend times one common yearly signal times noise
// of its own, in thousandths (-9999 ends a series).
bool write_synthetic(const fs::path& file, int nyrs, bool common) {
  std::FILE* f = std::fopen(file.c_str(), "wb");
  if (!f) return false;
  std::mt19937 gen(12345);
  std::uniform_int_distribution<int> len(300, 600), val(20, 300);
  std::mt19937 sig(67890);  // the site's own stream, so the uniform set stays as it was
  std::normal_distribution<double> z(0.0, 1.0);
  std::uniform_real_distribution<double> level(0.5, 2.0), decay(0.005, 0.03), base(0.2, 0.6);
  std::vector<double> signal(nyrs + 1);
  for (double a = 0.0; auto& v : signal) {  // yearly signal, some persistence from year to year
    a = 0.4 * a + z(sig);
    v = std::exp(0.25 * a);
  }
  const int nser = 3000;
  const int end = common ? -9999 : 999;
  for (int s = 0; s < nser; ++s) {
    const int n = len(gen);
    const int first = 1 + s * (nyrs - n) / (nser - 1);
    double a = 0, b = 0, c = 0;
    if (common) {
      a = level(sig);
      b = decay(sig);
      c = base(sig);
    }
    char id[16];
    std::snprintf(id, sizeof id, "S%07d", s);
    int y = first;
    for (int i = 0; i < n;) {
      std::fprintf(f, "%-8s%4d", id, y);
      const int k = std::min(10 - y % 10, n - i);
      for (int j = 0; j < k; ++j) {
        int v;
        if (common) {
          const double w = (a * std::exp(-b * (i + j + 1)) + c) * signal[y + j] * std::exp(0.2 * z(sig));
          v = static_cast<int>(std::clamp(std::lround(1000.0 * w), 1L, 99999L));
          if (v == 999) v = 1000;  // 999 would read as the end of a series in hundredths
        } else {
          v = val(gen);
        }
        std::fprintf(f, "%6d", v);
      }
      i += k;
      y += k;
      if (i == n && y % 10 != 0) std::fprintf(f, "%6d", end);
      std::fputs("\r\n", f);
    }
    if (y % 10 == 0) std::fprintf(f, "%-8s%4d%6d\r\n", id, y, end);
  }
  return std::fclose(f) == 0;
}

struct Result {
  bool ok = false;
  double wall = 0;     // seconds
  double peak = 0;     // MiB of peak resident memory
};

// How a program is run: the thread count it is given (empty: its default)
// and the processors it may use (empty: those of this bench).
struct Setup {
  std::string threads;
  std::vector<int> cpus;
};

void pin_to(const std::vector<int>& cpus) {
  cpu_set_t set;
  CPU_ZERO(&set);
  for (int c : cpus) CPU_SET(c, &set);
  ::sched_setaffinity(0, sizeof set, &set);
}

// Runs bin in dir with the answers, then RETURN for every later question, its
// console going to console.txt. The child's own rusage gives its peak memory.
Result run_once(const fs::path& bin, const fs::path& dir, const std::string& answers, const Setup& how) {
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
    if (how.threads.empty()) ::unsetenv("TARVENHOLD_THREADS");
    else ::setenv("TARVENHOLD_THREADS", how.threads.c_str(), 1);
    if (!how.cpus.empty()) pin_to(how.cpus);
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
  bool common;          // a synthetic set with a common signal
  std::string answers;
};

bool prepare(const Case& c, const fs::path& dir) {
  std::error_code ec;
  fs::remove_all(dir, ec);
  fs::create_directories(dir, ec);
  if (ec) return false;
  const fs::path file = dir / c.file;
  return c.source.empty() ? write_synthetic(file, c.nyrs, c.common) : fs::copy_file(c.source, file, ec);
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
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

// One program in one setup, as a column of a table.
struct Column {
  fs::path bin;
  Setup how;
};

// Runs every column on a case, the runs of the columns interleaved so that a
// change of the machine's load falls on all alike; median wall time and peak
// memory per column. Each column keeps its own folder with the last run's
// files.
std::vector<Result> measure(const Case& c, const std::vector<Column>& cols,
                            const std::vector<fs::path>& dirs, int runs) {
  std::vector<Result> res(cols.size());
  std::vector<std::vector<double>> walls(cols.size()), peaks(cols.size());
  std::vector<char> failed(cols.size(), 0);
  for (int k = 0; k < runs; ++k)
    for (size_t j = 0; j < cols.size(); ++j) {
      if (failed[j]) continue;
      const Result r = prepare(c, dirs[j]) ? run_once(cols[j].bin, dirs[j], c.answers, cols[j].how) : Result{};
      if (!r.ok) {
        failed[j] = 1;
        continue;
      }
      walls[j].push_back(r.wall);
      peaks[j].push_back(r.peak);
    }
  for (size_t j = 0; j < cols.size(); ++j)
    if (!failed[j]) res[j] = Result{true, median(walls[j]), median(peaks[j])};
  return res;
}

// A table of cases by columns: column 0 is the reference. Each further column
// shows its wall time and peak memory, the ratios column / reference (above 1:
// the reference is faster or smaller) and whether its folder holds the same
// files and console text as the reference's. A failed run, or a difference
// where must_match says outputs must agree, counts as a failure and keeps the
// folders. Returns the failures.
int table(const char* title, const std::vector<Case>& cases, const std::vector<Column>& cols,
          const std::vector<std::string>& heads, int runs, bool must_match) {
  std::printf("\n%s\n%-30s", title, "case");
  for (size_t j = 0; j < cols.size(); ++j) {
    std::printf(" | %-20s", heads[j].c_str());
    if (j > 0) std::printf(" %7s %7s %-10s", "time x", "mem x", "files");
  }
  std::printf("\n%-30s", "");
  for (size_t j = 0; j < cols.size(); ++j) {
    std::printf(" | %9s %10s", "wall s", "peak MiB");
    if (j > 0) std::printf(" %7s %7s %-10s", "", "", "");
  }
  std::printf("\n");
  std::fflush(stdout);
  const fs::path tmp = fs::temp_directory_path();
  const std::string tag = std::to_string(::getpid());
  static int serial = 0;
  int failures = 0;
  for (const Case& c : cases) {
    ++serial;
    std::vector<fs::path> dirs;
    for (size_t j = 0; j < cols.size(); ++j)
      dirs.push_back(tmp / ("tv_wholerun_" + tag + "_" + std::to_string(serial) + "_" + std::to_string(j)));
    const std::vector<Result> res = measure(c, cols, dirs, runs);
    bool keep = false;
    std::printf("%-30s", c.name);
    for (size_t j = 0; j < cols.size(); ++j) {
      if (res[j].ok) std::printf(" | %9.2f %10.1f", res[j].wall, res[j].peak);
      else std::printf(" | %9s %10s", "failed", "");
      keep = keep || !res[j].ok;
      if (j == 0) continue;
      if (res[0].ok && res[j].ok) {
        const std::string diff = compare_folders(dirs[0], dirs[j]);
        std::printf(" %6.2fx %6.2fx %-10s", res[j].wall / res[0].wall, res[j].peak / res[0].peak,
                    diff.empty() ? "identical" : ("differ: " + diff).c_str());
        keep = keep || (must_match && !diff.empty());
      } else {
        std::printf(" %7s %7s %-10s", "", "", "");
      }
    }
    std::printf("\n");
    if (keep) {
      ++failures;
      for (const auto& d : dirs) std::printf("  kept %s\n", d.c_str());
    } else {
      std::error_code ec;
      for (const auto& d : dirs) fs::remove_all(d, ec);
    }
    std::fflush(stdout);
  }
  return failures;
}

// The processors this bench may use, in order.
std::vector<int> own_cpus() {
  std::vector<int> cpus;
  cpu_set_t set;
  if (::sched_getaffinity(0, sizeof set, &set) == 0)
    for (int c = 0; c < CPU_SETSIZE; ++c)
      if (CPU_ISSET(c, &set)) cpus.push_back(c);
  return cpus;
}

// Processes that do nothing but spin, one per processor of this bench, to
// keep the machine busy; stopped by their ids.
std::vector<pid_t> start_spinners(size_t n) {
  std::vector<pid_t> pids;
  for (size_t k = 0; k < n; ++k) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlives the bench
      for (;;) asm volatile("" ::: "memory");
    }
    if (pid > 0) pids.push_back(pid);
  }
  return pids;
}

void stop_spinners(const std::vector<pid_t>& pids) {
  for (pid_t p : pids) ::kill(p, SIGKILL);
  for (pid_t p : pids) ::waitpid(p, nullptr, 0);
}

std::vector<int> counts_of(const char* list) {
  std::vector<int> v;
  for (const char* p = list; *p;) {
    char* end = nullptr;
    const long n = std::strtol(p, &end, 10);
    if (end == p || n < 1) return {};
    v.push_back(static_cast<int>(n));
    p = *end == ',' ? end + 1 : end;
    if (*end && *end != ',') return {};
  }
  return v;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 1;
  fs::path program;
  std::vector<fs::path> baselines;
  std::vector<int> pins;
  bool busy = false, usage = false;
  std::string only;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-r") == 0 && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
    else if (std::strcmp(argv[i], "-b") == 0 && i + 1 < argc) baselines.push_back(argv[++i]);
    else if (std::strcmp(argv[i], "-p") == 0 && i + 1 < argc) {
      pins = counts_of(argv[++i]);
      usage = usage || pins.empty();
    } else if (std::strcmp(argv[i], "-s") == 0) busy = true;
    else if (std::strcmp(argv[i], "-c") == 0 && i + 1 < argc) only = argv[++i];
    else if (argv[i][0] != '-' && program.empty()) program = argv[i];
    else usage = true;
  }
  if (usage) {
    std::printf("usage: bench_wholerun [-r runs] [-b baseline]... [-p n,n...] [-s] [-c text] [program]\n");
    return 1;
  }
  if (program.empty())
    program = fs::canonical("/proc/self/exe").parent_path() / ".." / "driver" / "tarvenhold";
  std::vector<fs::path> bins{program};
  bins.insert(bins.end(), baselines.begin(), baselines.end());
  for (auto& b : bins) {
    if (!fs::exists(b)) {
      std::printf("no program at %s\n", b.c_str());
      return 1;
    }
    b = fs::absolute(b);
  }
  const std::vector<int> cpus = own_cpus();
  const char* env = std::getenv("TARVENHOLD_THREADS");
  const std::string given = env && *env ? env : "";
  std::printf("processors: %zu of %u, threads: %s; median of %d run%s\n", cpus.size(),
              std::thread::hardware_concurrency(),
              given.empty() ? "the program's default" : (given + " (TARVENHOLD_THREADS)").c_str(), runs,
              runs > 1 ? "s" : "");
  for (size_t k = 0; k < bins.size(); ++k)
    std::printf("%s: %s\n", k == 0 ? "program " : "baseline", bins[k].c_str());
  if (std::FILE* la = std::fopen("/proc/loadavg", "r")) {
    char line[128] = "";
    if (std::fgets(line, sizeof line, la)) std::printf("load average at the start: %s", line);
    std::fclose(la);
  }

  const Case dense{"dense 3000 series, 1000 yr", "dense.rwl", {}, 1000, false, "dense.rwl\n1\nr\n"};
  const Case common{"common signal 3000, 1000 yr", "common.rwl", {}, 1000, true, "common.rwl\n1\nr\n"};
  std::vector<Case> cases = {dense, common,
                             {"spread 3000 series, 9000 yr", "synth.rwl", {}, 9000, false, "synth.rwl\n1\nr\n"}};
  std::vector<Case> shared = {dense, common};  // the cases of the pinned and busy tables
  const fs::path data = TV_DATA;
  if (fs::exists(data / "ca535.rwl"))
    cases.push_back({"ca535 10-year spline", "ca535.rwl", data / "ca535.rwl", 0, false,
                     "ca535.rwl\n1\nr\n1\n0\n10\n"});
  if (fs::exists(data / "nd013.rwl")) {
    const Case nd013{"nd013 defaults", "nd013.rwl", data / "nd013.rwl", 0, false, "nd013.rwl\n1\nr\n"};
    cases.push_back(nd013);
    shared.insert(shared.begin(), nd013);
  }
  if (fs::exists(data / "ca533.rwl"))
    cases.push_back({"ca533 defaults", "ca533.rwl", data / "ca533.rwl", 0, false, "ca533.rwl\n1\nr\n"});

  for (auto* list : {&cases, &shared})
    list->erase(std::remove_if(list->begin(), list->end(),
                               [&](const Case& c) { return std::string(c.name).find(only) == std::string::npos; }),
                list->end());
  const bool with_common = std::any_of(cases.begin(), cases.end(), [](const Case& c) { return c.common; });

  int failed = 0;
  // Whole runs as the user gets them, beside each baseline; then the
  // common-signal set with one thread in every program.
  std::vector<Column> cols;
  std::vector<std::string> heads;
  for (size_t k = 0; k < bins.size(); ++k) {
    cols.push_back({bins[k], {given, {}}});
    heads.push_back(k == 0 ? "program" : "baseline " + std::to_string(k));
  }
  failed += table("Whole runs; time x and mem x: baseline / program; files: against the program's",
                  cases, cols, heads, runs, false);
  if (bins.size() > 1 && with_common) {
    for (auto& c : cols) c.how.threads = "1";
    failed += table("One thread (TARVENHOLD_THREADS=1) in every program", {common}, cols, heads, runs, false);
  }

  // The program's default thread count against one thread, pinned to the
  // first n processors of this bench; then with the machine kept busy. Files
  // and console must agree.
  const std::vector<std::string> vs = {"default threads", "one thread"};
  for (int n : pins) {
    if (n > static_cast<int>(cpus.size())) {
      std::printf("\nno pinned run on %d processors: this bench has %zu\n", n, cpus.size());
      continue;
    }
    const std::vector<int> set(cpus.begin(), cpus.begin() + n);
    const std::string title = "Pinned to " + std::to_string(n) + " processor" + (n > 1 ? "s" : "") +
                              "; time x: one thread / default";
    failed += table(title.c_str(), shared, {{program, {"", set}}, {program, {"1", set}}}, vs, runs, true);
  }
  if (busy) {
    const std::vector<pid_t> spin = start_spinners(cpus.size());
    const std::string title = "Machine kept busy by " + std::to_string(spin.size()) +
                              " spinning processes; time x: one thread / default";
    failed += table(title.c_str(), shared, {{program, {"", {}}}, {program, {"1", {}}}}, vs, runs, true);
    stop_spinners(spin);
  }
  return failed ? 1 : 0;
}
