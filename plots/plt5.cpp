// plt5: all stored regional curves on one page.
#include "plots/plt5.h"

#include <algorithm>
#include <array>

#include "common/constants.h"
#include "plots/plotlib.h"
#include "plots/plotmenu.h"

namespace {
std::array<float, maxyrs> xbuf, ybuf;  // ages and values of one curve
}

void plt5(int /*ld*/, int /*idum*/, const Matrix<float>& rchist, int nage, int ncurv, int imin,
          float rmiss) {
  ncurv = std::clamp(ncurv, 0, rchist.ncol / 2);
  double ymin, ymax;
  rchist_range(rchist, ncurv, rmiss, ymin, ymax);
  double x0 = 0.0, x1 = nage + 10.0;
  plot_bounds(x0, x1, true);

  plot_cycle("fig1", "Regional Curves", false, [&] {
    PlotLib& pl = plotlib();
    pl.ssub(1, 1);
    pl.col0(15);
    pl.width(1);
    pl.env(x0, x1, ymin, ymax, 0, 2);
    pl.lab("Biological Year", "Y", "Regional Curves");
    pl.col0(9);
    pl.mtex("rv", -38.4, 1.065, 0.0, "Initial");
    pl.col0(1);
    pl.mtex("rv", -34.4, 1.065, 0.0, "/Final");
    for (int p = 1; p <= ncurv; ++p) {
      // Ages without a value (missing or exactly 0.0) are left out.
      const float* mean = rchist.col(rchist_col(p, 1));
      int np = 0;
      for (int i = 1; i <= nage && imin + i <= std::min(maxyrs, rchist.nrow); ++i) {
        int a = imin + i;
        if (a < 1 || mean[a - 1] == rmiss || mean[a - 1] == 0.0f) continue;
        xbuf[np] = static_cast<float>(a);
        ybuf[np] = mean[a - 1];
        ++np;
      }
      // First blue, last red (so a single curve is red), the others black.
      pl.col0(p == ncurv ? 1 : p == 1 ? 9 : 15);
      pl.width(1);
      pl.line(np, xbuf.data(), ybuf.data());
    }
  });
}
