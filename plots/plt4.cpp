// plt4: one panel per stored regional curve and its fit.
#include "plots/plt4.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "common/constants.h"
#include "platform/console.h"
#include "platform/format.h"
#include "plots/plotlib.h"
#include "plots/plotmenu.h"

namespace {
std::array<float, maxyrs> xbuf, bbuf, rbuf;  // ages, mean curve, fit
}

// y range over the history entries in use: a value of exactly 0.0 (an age
// without rings) never lowers it, missing values never count. Shared with plt5.
void rchist_range(const Matrix<float>& rchist, int ncurv, float rmiss, double& ymin,
                  double& ymax) {
  PlotSpan y{9999.0f, -9999.0f};
  int nrow = std::min(maxyrs, rchist.nrow);
  int np = std::clamp(ncurv, 0, rchist.ncol / 2);
  for (int p = 1; p <= np; ++p)
    for (int c = 1; c <= 2; ++c) {
      const float* v = rchist.col(rchist_col(p, c));
      for (int i = 0; i < nrow; ++i) {
        if (v[i] == rmiss) continue;
        // 0.0 may raise the top but never lower the bottom.
        float lo = y.lo;
        y.take(v[i]);
        if (v[i] == 0.0f) y.lo = lo;
      }
    }
  // Only zeros: the bottom is the top, widened below.
  ymin = y.lo > y.hi ? y.hi : y.lo;
  ymax = y.hi;
  plot_bounds(ymin, ymax, y.any);
}

void plt4(int /*ld*/, int /*idum*/, const Matrix<float>& rchist, int nage, int ncurv, int imin,
          float rmiss) {
  if (ncurv > 20) {
    con_line("");
    con_line(" Too many Regional curves to plot. Try ");
    con_line(" plotting them outside this program.");
    con_line(" Hit RETURN to Continue");
    con_pause(" ");
    return;
  }
  ncurv = std::clamp(ncurv, 0, rchist.ncol / 2);
  int nx = 2, ny = 4;
  if (ncurv > 15) nx = 4, ny = 5;
  else if (ncurv > 10) nx = 3, ny = 5;
  else if (ncurv > 8) nx = 2, ny = 5;
  double ymin, ymax;
  rchist_range(rchist, ncurv, rmiss, ymin, ymax);

  plot_cycle("fig1", "Initial RC and Fit", false, [&] {
    PlotLib& pl = plotlib();
    pl.ssub(nx, ny);
    for (int p = 1; p <= ncurv; ++p) {
      const float* mean = rchist.col(rchist_col(p, 1));
      const float* fit = rchist.col(rchist_col(p, 2));
      int np = 0;
      for (int i = 1; i <= nage && imin + i <= std::min(maxyrs, rchist.nrow); ++i) {
        int a = imin + i;
        if (a < 1 || mean[a - 1] == rmiss) continue;
        xbuf[np] = static_cast<float>(a);
        bbuf[np] = mean[a - 1];
        rbuf[np] = fit[a - 1];
        ++np;
      }
      double x0 = 0.0, x1 = imin + np;
      plot_bounds(x0, x1, true);
      pl.col0(15);
      pl.width(1);
      pl.env(x0, x1, ymin, ymax, 0, 2);
      // "Iteration #" with the iteration in columns 14 to 16.
      std::string title = p == 1 ? "Initial RC and Fit" : "Iteration #  " + fmt_str("(i3)", {p - 1});
      pl.lab("Biological Year", "Y", plot_text(title, title.size()));
      pl.col0(9);
      pl.width(1);
      pl.line(np, xbuf.data(), bbuf.data());
      pl.col0(1);
      pl.width(2);
      pl.line(np, xbuf.data(), rbuf.data());
    }
  });
}
