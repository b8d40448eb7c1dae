// plt1: a regional curve and its fitted curve by biological age.
#include "plots/plt1.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "common/constants.h"
#include "plots/plotlib.h"
#include "plots/plotmenu.h"

namespace {
std::array<float, maxyrs> xbuf, cbuf, fbuf;  // ages, curve and fit at those ages
}

void plt1(int /*idum1*/, int /*idum2*/, const float* curve, const float* fit, int ifirst,
          int ilast, float rmiss, std::string_view title, int ioff) {
  PlotSpan y{9999.0f, -9999.0f};
  for (int i = std::max(ifirst, 1); i <= std::min(ilast, maxyrs); ++i)
    for (float v : {curve[i - 1], fit[i - 1]})
      if (v != rmiss) y.take(v);
  // The points are the positions in order, and as many of them are drawn as
  // there are fits that exist: the engine's missing fits all lie past the
  // curve's last age. Ages stop at the vectors' end.
  int nbuf = 0, np = 0;
  for (int i = ifirst; i <= ilast; ++i) {
    int p = ioff + i;
    if (p > maxyrs) break;
    if (p < 1) continue;
    xbuf[nbuf] = static_cast<float>(p);
    cbuf[nbuf] = curve[p - 1];
    fbuf[nbuf] = fit[p - 1];
    ++nbuf;
    if (fit[p - 1] != rmiss) ++np;
  }
  double x0 = 0.0, x1 = ioff + ilast, y0 = y.lo, y9 = y.hi;
  plot_bounds(x0, x1, true);
  plot_bounds(y0, y9, y.any);

  const std::string tt = plot_text(title, 30);
  plot_cycle("fig11.ps", plot_trim(title, 30), false, [&] {
    PlotLib& pl = plotlib();
    pl.col0(15);
    pl.ssub(1, 1);
    pl.width(1);
    pl.env(x0, x1, y0, y9, 0, 2);
    pl.lab("Biological Year", "Y", tt);
    pl.col0(1);
    pl.width(1);
    pl.line(np, xbuf.data(), cbuf.data());
    pl.col0(9);
    pl.width(2);
    pl.line(np, xbuf.data(), fbuf.data());
  });
}
