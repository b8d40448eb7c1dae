// linguine2: two sets of series, each drawn over its own years, once.
#include "plots/linguine2.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "common/constants.h"
#include "plots/plotlib.h"
#include "plots/plotmenu.h"

namespace {
std::array<float, maxyrs> xbuf;  // calendar years of the series being drawn

// Number of rows of a series from first to last year that the sets hold.
int rows_of(int first, int last, int nrow) {
  return std::clamp(last - first + 1, 0, std::min(maxyrs, nrow));
}

// Fill xbuf with the n years from first.
void years_from(int first, int n) {
  for (int i = 0; i < n; ++i) xbuf[i] = static_cast<float>(first + i);
}
}  // namespace

void linguine2(const Matrix<float>& set1, const Matrix<float>& set2, const float* refser,
               int nser, const Matrix<int>& iyrtab, std::string_view xlab,
               std::string_view ylab, std::string_view ptitle, std::string_view leg1,
               std::string_view leg2, int /*ld*/, int /*idum*/, int /*ldyr*/) {
  nser = std::clamp(nser, 0, std::min({set1.ncol, set2.ncol, iyrtab.nrow - 1}));
  float xmin = 100000.0f, xmax = -100000.0f;
  for (int k = 1; k <= nser; ++k) {
    xmin = std::min(xmin, static_cast<float>(iyrtab(k, 1)));
    xmax = std::max(xmax, static_cast<float>(iyrtab(k, 2)));
  }
  // Both sets together give the y range, missing values left out.
  PlotSpan y{100000.0f, -100000.0f};
  for (const Matrix<float>* set : {&set1, &set2})
    for (int k = 1; k <= nser; ++k) {
      int n = rows_of(iyrtab(k, 1), iyrtab(k, 2), set->nrow);
      for (int i = 1; i <= n; ++i)
        if ((*set)(i, k) != rmiss) y.take((*set)(i, k));
    }
  float ymin = y.lo, ymax = y.hi;
  float margin = (ymax - ymin) / 10.0f;
  ymin = ymin - margin;
  ymax = ymax + margin;
  if (ymin < 0.0f) ymin = 0.0f;
  double x0 = xmin, x1 = xmax, y0 = ymin, y9 = ymax;
  plot_bounds(x0, x1, nser > 0);
  plot_bounds(y0, y9, y.any);

  plot_drawing(true, "", plot_trim(ptitle, 60), [&] {
    PlotLib& pl = plotlib();
    plot_series_frame(x0, x1, y0, y9, plot_text(xlab, 20), plot_text(ylab, 20),
                      plot_text(ptitle, 60));
    for (int s = 0; s < 2; ++s) {
      const Matrix<float>& set = s == 0 ? set1 : set2;
      pl.col0(s == 0 ? 9 : 1);
      for (int k = 1; k <= nser; ++k) {
        int n = rows_of(iyrtab(k, 1), iyrtab(k, 2), set.nrow);
        years_from(iyrtab(k, 1), n);
        pl.line(n, xbuf.data(), set.col(k));
      }
    }
    pl.width(2);
    pl.col0(15);
    if (refser[0] != -999.9f) {
      // The reference spans the whole data set (totals row), year-aligned.
      int first = iyrtab(nser + 1, 1);
      int n = rows_of(first, iyrtab(nser + 1, 2), maxyrs);
      years_from(first, n);
      pl.line(n, xbuf.data(), refser);
    }
    pl.col0(9);
    pl.width(1);
    pl.mtex("b", -33.75, 0.05, 0.0, plot_text(leg1, 36));
    pl.col0(1);
    pl.mtex("b", -33.75, 0.72, 0.0, plot_text(leg2, 36));
  });
}
