// plt2: first-detrending indices against calendar years and their average.
#include "plots/plt2.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "common/constants.h"
#include "plots/plotlib.h"
#include "plots/plotmenu.h"

namespace {
std::array<float, maxyrs> xbuf, xk;      // calendar years of the span, of one series
std::array<float, maxyrs> sum, cnt, avg;  // per year of the span

int rows_of(const Matrix<int>& iyrtab, int k, int nrow) {
  return std::clamp(iyrtab(k, 2) - iyrtab(k, 1) + 1, 0, std::min(maxyrs, nrow));
}
}  // namespace

void plt2(int /*ld*/, int /*ldyr*/, const Matrix<float>& idxmat, int nser,
          const Matrix<int>& iyrtab, float rmiss) {
  nser = std::clamp(nser, 0, std::min(idxmat.ncol, iyrtab.nrow));
  int fy = 9999, ly = -9999;
  PlotSpan y{9999.0f, -9999.0f};
  for (int k = 1; k <= nser; ++k) {
    fy = std::min(fy, iyrtab(k, 1));
    ly = std::max(ly, iyrtab(k, 2));
    for (int i = 1; i <= rows_of(iyrtab, k, idxmat.nrow); ++i)
      if (idxmat(i, k) != rmiss) y.take(idxmat(i, k));
  }
  // Average by calendar year over the series covering it; every value
  // counts here, the missing value included. Years beyond the buffers stop.
  int nspan = std::clamp(ly - fy + 1, 0, maxyrs);
  for (int y = 0; y < nspan; ++y) sum[y] = cnt[y] = 0.0f;
  for (int k = 1; k <= nser; ++k)
    for (int j = 1; j <= rows_of(iyrtab, k, idxmat.nrow); ++j) {
      int y = iyrtab(k, 1) + j - 1 - fy;
      if (y < 0 || y >= nspan) continue;
      sum[y] += idxmat(j, k);
      cnt[y] += 1.0f;
    }
  for (int y = 0; y < nspan; ++y) {
    avg[y] = cnt[y] != 0.0f ? sum[y] / cnt[y] : 0.0f;
    xbuf[y] = static_cast<float>(fy + y);
  }
  double x0 = fy, x1 = ly, y0 = y.lo, y9 = y.hi;
  plot_bounds(x0, x1, nser > 0);
  plot_bounds(y0, y9, y.any);

  plot_cycle("fig11.ps", "First Detrending", false, [&] {
    PlotLib& pl = plotlib();
    pl.col0(15);
    pl.ssub(1, 2);
    pl.width(1);
    pl.env(x0, x1, y0, y9, 0, 2);
    pl.lab("Calendar Year", "Y", "First Detrending");
    pl.col0(1);
    for (int k = 1; k <= nser; ++k) {
      int n = rows_of(iyrtab, k, idxmat.nrow);
      for (int i = 0; i < n; ++i) xk[i] = static_cast<float>(iyrtab(k, 1) + i);
      pl.line(n, xk.data(), idxmat.col(k));
    }
    pl.col0(15);
    pl.width(1);
    pl.env(x0, x1, y0, y9, 0, 2);
    pl.lab("Calendar Year", "Y", "Average Indices");
    pl.col0(1);
    pl.line(nspan, xbuf.data(), avg.data());
  });
}
