// Wall time of whole runs of the built program, first prompt to its end: a
// synthetic set of 3000 series of 300 to 600 values over 9000 years with the
// default answers, and, when the real files are there, ca535.rwl with a
// 10-year spline and nd013.rwl with the defaults. Each run works in a fresh
// temporary folder. Usage: bench_wholerun [path of tarvenhold]; by default the
// program built beside this one (../driver/tarvenhold).
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Tucson decadal layout: 8-character id, 4-digit year, up to ten 6-digit
// values per line ending at a decade, 999 after the last value.
bool write_synthetic(const fs::path& file) {
  std::FILE* f = std::fopen(file.c_str(), "wb");
  if (!f) return false;
  std::mt19937 gen(12345);
  std::uniform_int_distribution<int> len(300, 600), val(20, 300);
  const int nser = 3000, nyrs = 9000;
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

// Runs bin in dir with the answers, then RETURN for every later question.
// Returns the wall time in seconds, or a negative value when it failed.
double run(const fs::path& bin, const fs::path& dir, const std::string& answers) {
  const std::string cmd = "cd '" + dir.string() + "' && '" + bin.string() + "' > console.txt 2>&1";
  const auto t0 = std::chrono::steady_clock::now();
  std::FILE* p = popen(cmd.c_str(), "w");
  if (!p) return -1.0;
  std::fputs(answers.c_str(), p);
  for (int k = 0; k < 5000; ++k) std::fputc('\n', p);
  const int status = pclose(p);
  const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  return status == 0 ? t : -1.0;
}

void bench(const char* name, const fs::path& bin, const fs::path& data, const std::string& answers,
           bool synthetic) {
  std::error_code ec;
  const fs::path dir = fs::temp_directory_path() / ("tv_wholerun_" + std::to_string(::getpid()));
  fs::remove_all(dir, ec);
  fs::create_directories(dir, ec);
  const fs::path file = dir / data.filename();
  const bool ready = synthetic ? write_synthetic(file) : fs::copy_file(data, file, ec);
  if (!ready) {
    std::printf("%-28s cannot prepare %s\n", name, file.c_str());
  } else {
    const double t = run(bin, dir, answers);
    if (t < 0) std::printf("%-28s run failed (see %s)\n", name, (dir / "console.txt").c_str());
    else std::printf("%-28s %8.2f s\n", name, t);
    if (t >= 0) fs::remove_all(dir, ec);
  }
}

}  // namespace

int main(int argc, char** argv) {
  fs::path bin = argc > 1 ? fs::path(argv[1])
                          : fs::canonical("/proc/self/exe").parent_path() / ".." / "driver" / "tarvenhold";
  if (!fs::exists(bin)) {
    std::printf("no program at %s\n", bin.c_str());
    return 1;
  }
  bench("synthetic 3000 series", bin, "synth.rwl", "synth.rwl\n1\nr\n", true);
  const fs::path data = TV_DATA;
  if (fs::exists(data / "ca535.rwl"))
    bench("ca535 10-year spline", bin, data / "ca535.rwl", "ca535.rwl\n1\nr\n1\n0\n10\n", false);
  if (fs::exists(data / "nd013.rwl"))
    bench("nd013 defaults", bin, data / "nd013.rwl", "nd013.rwl\n1\nr\n", false);
  return 0;
}
