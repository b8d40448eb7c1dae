// plot1: two series and a reference line against calendar years.
#include "plots/plot1.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "common/constants.h"
#include "plots/plotlib.h"
#include "plots/plotmenu.h"

namespace {
std::array<float, maxyrs> xbuf;  // calendar years
}

void plot1(int /*idum*/, const float* y1, const float* y2, int n, int ifyr,
           std::string_view xlab, std::string_view ylab, std::string_view ptitle,
           const float* refser, std::string_view leg1, std::string_view leg2,
           int iwid1, int iwid2, int iwid3) {
  n = std::clamp(n, 0, maxyrs);
  // Every value counts in the range, the missing value included.
  PlotSpan y{100000.0f, -100000.0f};
  for (int i = 0; i < n; ++i) {
    y.take(y1[i]);
    y.take(y2[i]);
    xbuf[i] = static_cast<float>(ifyr + i);
  }
  float ymin = y.lo, ymax = y.hi;
  const bool noref = refser[0] == -999.9f;
  const bool eps = refser[0] == 0.85f;  // the EPS threshold line
  if (eps) ymax = 1.0f;
  // Margin in whole units: a tenth of the integer part of the width.
  float margin = static_cast<float>(std::trunc(std::trunc(double(ymax - ymin)) / 10.0));
  ymax = ymax + margin;
  ymin = ymin - margin;
  if (iwid3 == 0) ymin = 0.0f;
  double x0 = ifyr, x1 = static_cast<float>(ifyr + n - 1), y0 = ymin, y9 = ymax;
  plot_bounds(x0, x1, n > 0);
  plot_bounds(y0, y9, n > 0);

  const std::string tx = plot_text(xlab, 20), ty = plot_text(ylab, 20);
  const std::string tt = plot_text(ptitle, 60);
  const std::string l1 = plot_text(leg1, 36), l2 = plot_text(leg2, 36);
  // A legend is drawn only when its first five characters hold some text.
  auto shown = [](std::string_view leg) {
    return leg.substr(0, 5).find_first_not_of(' ') != std::string_view::npos;
  };
  const bool show1 = shown(leg1), show2 = shown(leg2);

  plot_cycle(plot_title_file(ptitle), plot_trim(ptitle, 60), false, [&] {
    PlotLib& pl = plotlib();
    pl.ssub(1, 1);
    pl.col0(15);
    pl.env(x0, x1, y0, y9, 0, 0);
    if (!noref) {
      pl.width(iwid3);
      if (eps) pl.lsty(3);
      pl.line(n, xbuf.data(), refser);
    }
    pl.font(1);
    pl.width(1);
    pl.lab(tx, ty, " ");
    pl.mtex("b", -35.5, 0.5, 0.5, tt);
    pl.lsty(1);
    pl.col0(9);
    pl.width(iwid1);
    pl.line(n, xbuf.data(), y1);
    pl.width(1);
    if (show1) pl.mtex("b", -33.75, 0.06, 0.0, l1);
    pl.col0(1);
    pl.width(iwid2);
    pl.line(n, xbuf.data(), y2);
    pl.width(1);
    if (show2) pl.mtex("b", -33.75, 0.55, 0.0, l2);
  });
}
