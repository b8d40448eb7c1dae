// plt6: two power spectra as base-10 logarithms against frequency.
#include "plots/plt6.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "common/constants.h"
#include "plots/plotlib.h"
#include "plots/plotmenu.h"

namespace {
// Frequencies and logarithms of the two drawn spectra, positive powers only.
std::array<float, maxyrs> xb, yb, xr, yr;
}

void plt6(int /*ld*/, int /*idum*/, int ncol, int m, const Matrix<float>& spcmat,
          std::string_view leg1, std::string_view leg2) {
  m = std::clamp(m, 0, std::min(maxyrs, spcmat.nrow));
  ncol = std::clamp(ncol, 1, spcmat.ncol);
  float xmin = 999.0f, xmax = -999.0f;
  for (int i = 1; i <= m; ++i) {
    xmin = std::min(xmin, spcmat(i, 1));
    xmax = std::max(xmax, spcmat(i, 1));
  }
  // A power of 0 or below has no logarithm: it stays out of the range and
  // the lines, so the library never sees a non-finite value.
  PlotSpan y{999.0f, -999.0f};
  int nb = 0, nr = 0;
  for (int j = 2; j <= ncol; ++j)
    for (int i = 1; i <= m; ++i) {
      float v = spcmat(i, j);
      if (!(v > 0.0f) || !std::isfinite(v)) continue;
      float lg = std::log(v) * 0.4342945f;
      y.take(lg);
      if (j == 2) xb[nb] = spcmat(i, 1), yb[nb++] = lg;
      if (j == 3) xr[nr] = spcmat(i, 1), yr[nr++] = lg;
    }
  double x0 = xmin, x1 = xmax, y0 = y.lo, y9 = y.hi;
  plot_bounds(x0, x1, m > 0);
  plot_bounds(y0, y9, y.any);

  const std::string l1 = plot_text(leg1, 18), l2 = plot_text(leg2, 18);
  // The graph has no title: its two legends name it.
  plot_cycle("fig1b.ps", plot_trim(leg1, 18) + " / " + plot_trim(leg2, 18), false, [&] {
    PlotLib& pl = plotlib();
    pl.ssub(1, 1);
    pl.width(1);
    pl.col0(15);
    pl.env(x0, x1, y0, y9, 0, 20);
    pl.lab("Frequency (cycles/yr.)", "log10 Power", " ");
    pl.col0(9);
    pl.mtex("rv", -43.25, 1.065, 0.0, l1);
    pl.line(nb, xb.data(), yb.data());
    pl.col0(1);
    pl.mtex("rv", -19.25, 1.065, 0.0, l2);
    pl.line(nr, xr.data(), yr.data());
  });
}
