// Timings of the per-year mean chronology (arithmetic and biweight) and of the
// running RBAR (window 51) on the ratios of nd013.rwl to their series means
// and on synthetic sets of 3000 series of 300 to 600 values over 9001 years
// and over 1000 years (dense: some 1350 series a year).
#include <chrono>
#include <cstdio>
#include <random>
#include <string>

#include "chronology/robsum.h"
#include "chronology/runbar.h"
#include "common/constants.h"
#include "platform/files.h"
#include "tests/chronology/rwl_data.h"

namespace {

Matrix<float> x(maxyrs, maxser), wt(maxyrs, 4), crnadj(maxyrs, 3), rbtab(maxyrs, 7),
    rbser(maxyrs, 5);
Matrix<int> iyrtab(maxser, 3);
float crn[maxyrs], crnsd[maxyrs], varrat[maxyrs];
int nc[maxyrs];

double seconds_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void bench(const char* name, int nser, int nspan) {
  long long cells = 0;
  for (int i = 1; i <= nser; ++i) cells += iyrtab(i, 2) - iyrtab(i, 1) + 1;
  std::printf("%s: %d series, %d years, %lld values\n", name, nser, nspan, cells);
  for (int imean : {1, 2}) {
    const int reps = nspan * nser > 1000000 ? 3 : 20;
    auto t0 = std::chrono::steady_clock::now();
    for (int r = 0; r < reps; ++r) robsum(x, wt, nspan, nser, crn, crnsd, varrat, nc, imean);
    std::printf("  robsum %-10s %9.2f ms per call (%d calls)\n",
                imean == 1 ? "mean" : "biweight", 1000.0 * seconds_since(t0) / reps, reps);
  }
  for (int j = 1; j <= nspan; ++j) {
    crnadj(j, 1) = crn[j - 1];
    rbser(j, 1) = static_cast<float>(nc[j - 1]);
  }
  const std::string path = "/tmp/bench_chronology_rbar.txt";
  TextFile f;
  if (!file_open_write(f, path)) {
    std::printf("  cannot write %s\n", path.c_str());
    return;
  }
  int nw = 51, nover = 50, nseg = 0;
  auto t0 = std::chrono::steady_clock::now();
  runbar(x, crnadj, iyrtab, nser, rbtab, rbser, nseg, nw, nover, f, 1);
  const double t = seconds_since(t0);
  file_close(f);
  file_delete(path);
  std::printf("  runbar window 51    %9.2f ms (%d windows with an RBAR)\n", 1000.0 * t, nseg);
}

// 3000 series, lengths 300..600, starts spread evenly so that every one of
// the nyrs years is covered; values share a common signal plus noise.
int synthetic(int nyrs) {
  const int nser = 3000;
  std::mt19937 gen(20270101);
  std::normal_distribution<float> g(0.0f, 1.0f);
  std::uniform_int_distribution<int> len(300, 600);
  static float common[maxyrs];
  for (int y = 0; y < nyrs; ++y) common[y] = g(gen);
  for (int i = 1; i <= nser; ++i) {
    const int n = len(gen);
    const int start = 1 + static_cast<int>(static_cast<long long>(i - 1) * (nyrs - n) / (nser - 1));
    for (int r = 1; r <= nyrs; ++r) x(r, i) = rmiss;
    for (int k = 0; k < n; ++k)
      x(start + k, i) = 1.0f + 0.15f * (0.6f * common[start + k - 1] + g(gen));
    iyrtab(i, 1) = start;
    iyrtab(i, 2) = start + n - 1;
    iyrtab(i, 3) = n;
  }
  iyrtab(nser + 1, 1) = 1;
  iyrtab(nser + 1, 2) = nyrs;
  iyrtab(nser + 1, 3) = nyrs;
  return nser;
}

}  // namespace

int main() {
  const auto ser = rwl::read(std::string(TV_DATA) + "/nd013.rwl");
  if (ser.empty()) {
    std::printf("nd013.rwl not found under %s\n", TV_DATA);
  } else {
    const int nspan = rwl::indices(ser, x, iyrtab);
    bench("nd013.rwl (ratios to series means)", static_cast<int>(ser.size()), nspan);
  }
  bench("synthetic", synthetic(9001), 9001);
  bench("synthetic dense", synthetic(1000), 1000);
  return 0;
}
