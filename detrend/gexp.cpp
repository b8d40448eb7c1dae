#include "detrend/gexp.h"

#include <cmath>

#include "platform/console.h"

namespace {
[[noreturn]] void gexp_fatal(const char* fmt) {
  con_write(fmt, {});
  con_pause(" ");
  stop(" ", 1);
}
}  // namespace

// The positions used go to the work vector xw, never to the caller's
// abscissae, which stay x(i) = i for the simplex that follows.
void gexp(const float* y, int n, int m, float* curve, float* xw, float* zw, float* coef,
          float missing) {
  if (m < 1) gexp_fatal("(/1x,'*** n .le. 0 in sbr gexp ***'/)");
  int k = 0;
  for (int i = 1; i <= m; ++i) {
    if (!(y[i - 1] > 0.0f) || y[i - 1] == missing) continue;
    xw[k] = static_cast<float>(i);
    zw[k] = std::log(y[i - 1]) - std::log(static_cast<float>(i));
    ++k;
  }
  if (k == 0) gexp_fatal("(/1x,'*** n1 .le. 0 in sbr gexp ***'/)");

  double mx = 0, mz = 0;
  for (int j = 0; j < k; ++j) {
    mx += xw[j];
    mz += zw[j];
  }
  mx /= k;
  mz /= k;
  double sxx = 0, sxz = 0;
  for (int j = 0; j < k; ++j) {
    const double dx = xw[j] - mx, dz = zw[j] - mz;
    sxx += dx * dx;
    sxz += dx * dz;
  }
  // Sxz/Sxx: the correlation-times-spread form reduces to it and, unlike
  // that form, is defined on a perfect fit (Szz = 0).
  const double c = sxz / sxx;
  const double a = std::exp(mz - c * mx);
  coef[0] = static_cast<float>(a);
  coef[1] = static_cast<float>(c);
  const float af = coef[0], cf = coef[1];
  for (int t = 1; t <= n; ++t) {
    const float ft = static_cast<float>(t);
    curve[t - 1] = ft * af * std::exp(cf * ft);
  }
}
