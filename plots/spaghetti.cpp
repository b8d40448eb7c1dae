// spaghetti: every column of a year-by-column matrix against calendar years.
#include "plots/spaghetti.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "common/constants.h"
#include "plots/plotlib.h"
#include "plots/plotmenu.h"

namespace {
std::array<float, maxyrs> xbuf;  // calendar years
}

void spaghetti(const Matrix<float>& ymat, const float* refser, int n, int ncol, int ifyr,
               std::string_view xlab, std::string_view ylab, std::string_view ptitle,
               std::string_view leg1, std::string_view leg2, int /*ld*/, int /*idum*/) {
  n = std::clamp(n, 0, std::min(maxyrs, ymat.nrow));
  ncol = std::clamp(ncol, 0, ymat.ncol);
  // Missing values stay out of the range (but are drawn as they stand).
  PlotSpan y{100000.0f, -100000.0f};
  for (int j = 1; j <= ncol; ++j)
    for (int i = 1; i <= n; ++i)
      if (ymat(i, j) != rmiss) y.take(ymat(i, j));
  float ymin = y.lo, ymax = y.hi;
  float margin = (ymax - ymin) / 20.0f;
  ymin = ymin - margin;
  ymax = ymax + margin;
  for (int i = 0; i < n; ++i) xbuf[i] = static_cast<float>(ifyr + i);
  double x0 = ifyr, x1 = static_cast<float>(ifyr + n - 1), y0 = ymin, y9 = ymax;
  plot_bounds(x0, x1, n > 0);
  plot_bounds(y0, y9, y.any);

  const std::string tx = plot_text(xlab, 20), ty = plot_text(ylab, 20);
  const std::string tt = plot_text(ptitle, 60);
  const std::string l1 = plot_text(leg1, 36), l2 = plot_text(leg2, 36);
  plot_cycle(plot_title_file(ptitle), plot_trim(ptitle, 60), false, [&] {
    PlotLib& pl = plotlib();
    plot_series_frame(x0, x1, y0, y9, tx, ty, tt);
    pl.col0(15);
    if (refser[0] != -999.9f) pl.line(n, xbuf.data(), refser);
    // First column blue, last red, the others black.
    for (int j = 1; j <= ncol; ++j) {
      pl.col0(j == 1 ? 9 : j == ncol ? 1 : 15);
      pl.line(n, xbuf.data(), ymat.col(j));
    }
    pl.col0(9);
    pl.mtex("b", -33.75, 0.19, 0.0, l1);
    pl.col0(1);
    pl.mtex("b", -33.75, 0.55, 0.0, l2);
  });
}
