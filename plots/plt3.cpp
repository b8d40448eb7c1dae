// plt3: the per-series view, by biological age and by calendar year.
#include "plots/plt3.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "common/constants.h"
#include "plots/plotlib.h"
#include "plots/plotmenu.h"

namespace {
std::array<float, maxyrs> xage, xyr, xrc, yrc;  // ages, years, curve points
}

void plt3(int /*idum*/, int /*ldyr*/, const float* yrser, const float* posser,
          const float* rcurve, const Matrix<int>& iyrtab, float rmiss, int nage, int k, int n,
          const std::string* serid, std::string_view title, int& lotplt, const int* pithoff,
          int imin) {
  n = std::clamp(n, 0, maxyrs);
  nage = std::min(nage, maxyrs);
  // Upper panel from 0 to the highest value drawn: every value of the series
  // (all of them are drawn) and the curve over its ages.
  PlotSpan up{9999.0f, -9999.0f};  // only its top is used
  for (int i = 0; i < n; ++i)
    if (posser[i] != rmiss) up.take(posser[i]);
  for (int i = 0; i < nage; ++i)
    if (rcurve[i] != rmiss) up.take(rcurve[i]);
  for (int i = 0; i < n; ++i) xage[i] = static_cast<float>(pithoff[k - 1] + i + 1);
  // The curve's points: ages imin + i in order, as many drawn as the curve
  // has values there (as in plt1), stopping at maxyrs.
  int nbuf = 0, nrc = 0;
  for (int i = 1; i <= nage && imin + i <= maxyrs; ++i) {
    int a = imin + i;
    if (a < 1) continue;
    xrc[nbuf] = static_cast<float>(a);
    yrc[nbuf] = rcurve[a - 1];
    ++nbuf;
    if (rcurve[a - 1] != rmiss) ++nrc;
  }
  double ux0 = 0.0, ux1 = nage + imin, uy0 = 0.0, uy1 = up.hi;
  plot_bounds(ux0, ux1, true);
  plot_bounds(uy0, uy1, up.any);

  // Lower panel: the values by calendar year, missing values left out.
  PlotSpan lo{9999.0f, -9999.0f};
  for (int i = 0; i < n; ++i) {
    xyr[i] = static_cast<float>(iyrtab(k, 1) + i);
    if (yrser[i] != rmiss) lo.take(yrser[i]);
  }
  double lx0 = iyrtab(k, 1), lx1 = iyrtab(k, 2), ly0 = lo.lo, ly1 = lo.hi;
  plot_bounds(lx0, lx1, true);
  plot_bounds(ly0, ly1, lo.any);

  const std::string tt = plot_text(title, 30), id = plot_text(serid[k - 1], 8);
  // The window names the series too: several of these views come in turn.
  const std::string window = plot_trim(title, 30) + " " + plot_trim(serid[k - 1], 8);
  char ans = plot_cycle("fig1", window, true, [&] {
    PlotLib& pl = plotlib();
    pl.col0(15);
    pl.ssub(1, 2);
    pl.width(1);
    pl.env(ux0, ux1, uy0, uy1, 0, 2);
    pl.lab("Biological Year", "Y", tt);
    pl.col0(1);
    pl.width(1);
    pl.line(n, xage.data(), posser);
    pl.col0(9);
    pl.width(2);
    pl.line(nrc, xrc.data(), yrc.data());
    pl.col0(15);
    pl.width(1);
    pl.env(lx0, lx1, ly0, ly1, 0, 2);
    pl.lab("Calendar Year", "Y", id);
    pl.col0(1);
    pl.width(1);
    pl.line(n, xyr.data(), yrser);
  });
  if (ans == 'n' || ans == 'N') lotplt = 0;
}
