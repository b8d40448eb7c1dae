// scatplt: spread against level of every series, with its fitted line.
#include "plots/scatplt.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "common/constants.h"
#include "platform/format.h"
#include "plots/plotlib.h"
#include "plots/plotmenu.h"

namespace {
std::array<float, maxyrs> yfit;  // one series' fitted line at its levels

// A number of the title, without the blanks of its field.
std::string num(float v) {
  std::string s = fmt_str("(f9.4)", {v});
  std::size_t a = s.find_first_not_of(' ');
  return a == std::string::npos ? s : s.substr(a);
}
}  // namespace

void scatplt(int /*ld*/, int /*idum*/, const Matrix<float>& lvlmat, const Matrix<float>& sprmat,
             const float* slope, const float* aint, const int* npts, int nser, int /*npool*/,
             const float* /*pooled*/, float pcorr, float pint, float pslope) {
  nser = std::clamp(nser, 0, std::min(lvlmat.ncol, sprmat.ncol));
  const int nrow = std::min({maxyrs, lvlmat.nrow, sprmat.nrow});
  auto count = [&](int k) { return std::clamp(npts[k - 1], 0, nrow); };
  PlotSpan x{9999.0f, -9999.0f}, y{9999.0f, -9999.0f};
  for (int k = 1; k <= nser; ++k)
    for (int i = 1; i <= count(k); ++i) {
      x.take(lvlmat(i, k));
      y.take(sprmat(i, k));
    }
  double x0 = x.lo, x1 = x.hi, y0 = y.lo - 1.0f, y9 = y.hi + 1.5f;
  plot_bounds(x0, x1, x.any);
  plot_bounds(y0, y9, y.any);
  // Intercept, slope, then the correlation; within the title's 55 characters.
  std::string title = "Y=" + num(pint) + " + " + num(pslope) + "(x)  Rho= " + num(pcorr);
  const std::string window = plot_trim(title, 55);
  title = plot_text(title, 55);

  plot_cycle("fig1b.ps", window, false, [&] {
    PlotLib& pl = plotlib();
    pl.ssub(1, 1);
    pl.width(1);
    pl.col0(15);
    pl.env(x0, x1, y0, y9, 0, 2);
    pl.lab("log(LEVEL)", "log(SPREAD)", title);
    for (int k = 1; k <= nser; ++k) {
      int n = count(k);
      if (n < 1) continue;  // no points: neither markers nor a line
      const float* x = lvlmat.col(k);
      for (int i = 0; i < n; ++i) yfit[i] = slope[k - 1] * x[i] + aint[k - 1];
      pl.col0(9);
      pl.width(2);
      pl.poin(n, x, sprmat.col(k), 1);
      pl.col0(1);
      pl.line(n, x, yfit.data());
    }
  });
}
