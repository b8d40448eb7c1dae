// Speed of the per-series curve fits: every series of nd013.rwl and a
// synthetic set of 3000 series of 500 values, each fitted with the 32-year
// spline, the age-dependent spline and the super smoother. Prints values
// fitted per second. Run by hand (make bench), never by the tests.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "common/constants.h"
#include "detrend/curvefits.h"
#include "platform/console.h"

namespace {

using Set = std::vector<std::vector<float>>;

// The decadal ring-width layout, read simply: identifier in columns 1-8, the
// decade's year in 9-12, then values of 6 columns; 999 (hundredths) or -9999
// (thousandths) ends a series.
Set read_rwl(const std::string& path) {
  Set out;
  std::ifstream in(path);
  std::string line, id;
  std::vector<int> raw;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() < 18) continue;
    try {
      (void)std::stoi(line.substr(8, 4));
    } catch (...) {
      continue;  // a header line
    }
    for (size_t k = 12; k < line.size(); k += 6) {
      const std::string f = line.substr(k, 6);
      if (f.find_first_not_of(' ') == std::string::npos) continue;
      const int v = std::stoi(f);
      if (v == 999 || v == -9999) {
        const float scale = v == 999 ? 0.01f : 0.001f;
        std::vector<float> y;
        for (int r : raw) y.push_back(r * scale);
        if (!y.empty()) out.push_back(y);
        raw.clear();
        break;
      }
      raw.push_back(v);
    }
  }
  return out;
}

Set synthetic(int nser, int n) {
  Set out(nser, std::vector<float>(n));
  unsigned s = 12345;
  for (auto& y : out) {
    for (int t = 1; t <= n; ++t) {
      s = s * 1664525u + 1013904223u;
      const float noise = ((s >> 8) & 0xffff) / 65536.0f - 0.5f;
      y[t - 1] = 1.5f * std::exp(-0.01f * t) + 0.5f + 0.3f * noise;
    }
  }
  return out;
}

// Fits every series with one option, repeated for at least half a second;
// returns values per second.
double rate(const Set& set, int code, float& checksum) {
  static float curv[maxyrs];
  long long values = 0;
  int reps = 0;
  const auto t0 = std::chrono::steady_clock::now();
  double secs = 0;
  do {
    for (const auto& y : set) {
      const int n = static_cast<int>(y.size());
      int iopt = code;
      curvefits(y.data(), curv, 1, n, n, "bench   ", iopt, 0.0f, maxyrs, maxser, 50, 0);
      checksum += curv[n / 2];
      values += n;
    }
    ++reps;
    secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  } while (secs < 0.5);
  return values / secs;
}

}  // namespace

int main() {
  const Set nd013 = read_rwl(std::string(TV_DATA) + "/nd013.rwl");
  const Set synth = synthetic(3000, 500);
  long long n1 = 0;
  for (const auto& y : nd013) n1 += static_cast<long long>(y.size());
  std::printf("nd013.rwl: %zu series, %lld values; synthetic: 3000 series of 500 values\n",
              nd013.size(), n1);
  // Short series fall back with a console note: keep the notes off the output.
  std::ofstream sink("/dev/null");
  con_redirect(nullptr, &sink);
  struct Option {
    const char* name;
    int code;
  } opts[] = {{"32-year spline", 32}, {"age-dependent spline", 8}, {"super smoother", -5}};
  float checksum = 0;
  std::printf("%-22s %18s %18s\n", "option", "nd013 values/s", "synthetic values/s");
  for (const auto& o : opts) {
    const double a = rate(nd013, o.code, checksum);
    const double b = rate(synth, o.code, checksum);
    std::printf("%-22s %18.3e %18.3e\n", o.name, a, b);
  }
  con_redirect(nullptr, nullptr);
  std::printf("(checksum %g)\n", checksum);
  return 0;
}
