#include "detrend/hughdi.h"

#include <cmath>

// The abscissae are the positions themselves; they are set here for every
// position read, so the curve beyond the fitted points is defined, and the
// level is matched over the fitted points only (where the data are).
void hughdi(float* x, const float* y, int n, int m, float* curve, float* coef, float missing) {
  for (int i = 1; i <= n || i <= m; ++i) x[i - 1] = static_cast<float>(i);

  double sn = 0, sx = 0, sl = 0, sll = 0, sxx = 0, sxl = 0, sz = 0, slz = 0, sxz = 0;
  for (int i = 0; i < m; ++i) {
    if (y[i] == missing || !(y[i] > 0.0f) || !(x[i] > 0.0f)) continue;
    const double xi = x[i];
    const double l = std::log(xi);
    const double z = std::log(static_cast<double>(y[i]));
    sn += 1;
    sx += xi;
    sl += l;
    sll += l * l;
    sxx += xi * xi;
    sxl += xi * l;
    sz += z;
    slz += l * z;
    sxz += xi * z;
  }
  // Normal equations of z = alpha + beta l + gamma x, by Cramer's rule:
  //   | sn  sl  sx  | |alpha|   | sz  |
  //   | sl  sll sxl | |beta | = | slz |
  //   | sx  sxl sxx | |gamma|   | sxz |
  auto det3 = [](double a11, double a12, double a13, double a21, double a22, double a23,
                 double a31, double a32, double a33) {
    return a11 * (a22 * a33 - a23 * a32) - a12 * (a21 * a33 - a23 * a31) +
           a13 * (a21 * a32 - a22 * a31);
  };
  const double det = det3(sn, sl, sx, sl, sll, sxl, sx, sxl, sxx);
  const double alpha = det3(sz, sl, sx, slz, sll, sxl, sxz, sxl, sxx) / det;
  const double beta = det3(sn, sz, sx, sl, slz, sxl, sx, sxz, sxx) / det;
  const double gamma = det3(sn, sl, sz, sl, sll, slz, sx, sxl, sxz) / det;

  const double ea = std::exp(alpha);
  coef[0] = static_cast<float>(ea);
  coef[1] = static_cast<float>(beta);
  coef[2] = static_cast<float>(gamma);

  for (int i = 0; i < n; ++i) {
    const double xi = x[i];
    curve[i] = static_cast<float>(ea * std::pow(xi, beta) * std::exp(gamma * xi));
  }
  double sg = 0, sr = 0;
  for (int i = 0; i < m && i < n; ++i) {
    if (y[i] == missing) continue;
    sg += curve[i];
    sr += static_cast<double>(y[i]) - curve[i];
  }
  const double r = sr / sg + 1.0;
  if (r != 0.0) {
    coef[0] = static_cast<float>(ea * r);
    for (int i = 0; i < n; ++i) curve[i] = static_cast<float>(r * curve[i]);
  }
}
