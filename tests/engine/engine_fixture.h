// Fixture of the engine tests: the run data and the engine's storage, a
// scratch folder as the current directory (the engine writes its files
// there), the plot recorder in place of the graphics library with the null
// screen device, and the console fed with typed answers and captured.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/korvane.h"
#include "tests/plots/plottest.h"

struct EngineTest : PlotTest {
  std::unique_ptr<SeriesData> sd = std::make_unique<SeriesData>();
  std::unique_ptr<KorvaneResults> res = std::make_unique<KorvaneResults>();
  std::unique_ptr<KorvaneWork> wk = std::make_unique<KorvaneWork>();
  std::unique_ptr<EngineState> es = std::make_unique<EngineState>();
  std::array<float, maxser> crvmin{};
  KorvaneOpts op;
  KorvaneInOut io;

  void SetUp() override {
    PlotTest::SetUp();
    crvmin.fill(0.02f);
    op.crvmin = crvmin.data();
    op.datfil = pad("site.rwl", 50);
    answers("");
  }

  static std::string pad(std::string s, size_t n) {
    s.resize(n, ' ');
    return s;
  }
  // True when every typed line was read.
  bool all_read() { return in.peek() == std::char_traits<char>::eof(); }

  KorvaneArgs args() { return KorvaneArgs{*sd, op, io, *res, *wk}; }

  // A data set: series k from first[k] to last[k], value(k, j) at position j
  // (left-justified), identifiers "S1", "S2", ... and the totals row; idxmat
  // rmiss in every column used, as after a load.
  template <typename F>
  void load(const std::vector<int>& first, const std::vector<int>& last, F value) {
    const int nser = static_cast<int>(first.size());
    sd->nser = nser;
    int f0 = first[0], l0 = last[0];
    for (int k = 1; k <= nser; ++k) {
      reset_column(sd->rwmat, k);
      reset_column(sd->idxmat, k);
      sd->iyrtab(k, 1) = first[k - 1];
      sd->iyrtab(k, 2) = last[k - 1];
      sd->iyrtab(k, 3) = last[k - 1];
      for (int j = 1; j <= last[k - 1] - first[k - 1] + 1; ++j) sd->rwmat(j, k) = value(k, j);
      sd->serid[k - 1] = pad("S" + std::to_string(k), 8);
      f0 = std::min(f0, first[k - 1]);
      l0 = std::max(l0, last[k - 1]);
    }
    sd->iyrtab(nser + 1, 1) = f0;
    sd->iyrtab(nser + 1, 2) = l0;
    sd->iyrtab(nser + 1, 3) = l0 - f0 + 1;
    sd->hdrtxt[0] = pad("HEADER LINE ONE", 100);
  }

  // How many drawings carried this text (title, legend or label).
  int drawn(const std::string& text) const {
    int n = 0;
    for (const auto& c : rec.calls)
      for (const auto& s : c.s)
        if (s == text) ++n;
    return n;
  }
};

// A fixed pseudo-random value in (0, 1): a simple LCG, so that the synthetic
// ring widths are the same on every machine.
inline float lcg01(unsigned& state) {
  state = state * 1664525u + 1013904223u;
  return static_cast<float>((state >> 8) & 0xFFFF) / 65536.0f + 1.0f / 131072.0f;
}
