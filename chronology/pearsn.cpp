/*
 * pearsn centres the data before summing products; trend2 takes raw sums in one pass and corrects
 * them for the means afterwards.
 */
#include "chronology/pearsn.h"

#include <cmath>

void pearsn(const float* x, const float* y, int n, float& r, float& a, float& b) {
  const float fn = static_cast<float>(n);
  float ax = 0.0f, ay = 0.0f;
  for (int i = 0; i < n; ++i) {
    ax += x[i];
    ay += y[i];
  }
  ax /= fn;
  ay /= fn;
  float sxx = 0.0f, syy = 0.0f, sxy = 0.0f;
  for (int i = 0; i < n; ++i) {
    const float xt = x[i] - ax;
    const float yt = y[i] - ay;
    sxx += xt * xt;
    syy += yt * yt;
    sxy += xt * yt;
  }
  r = sxy / std::sqrt(sxx * syy);
  // The n - 1 divisors cancel, leaving sxy / sxx apart from rounding.
  b = (std::sqrt(syy / (fn - 1.0f)) / std::sqrt(sxx / (fn - 1.0f))) * r;
  a = ay - b * ax;
}

void trend2(int n, const float* x, const float* y, float& b, float& a) {
  const float fn = static_cast<float>(n);
  float sx = 0.0f, sy = 0.0f, sxx = 0.0f, sxy = 0.0f;
  for (int i = 0; i < n; ++i) {
    sx += x[i];
    sy += y[i];
    sxx += x[i] * x[i];
    sxy += x[i] * y[i];
  }
  const float d = sxx - sx * sx / fn;
  // x = 1, 2, 3 and y = 2, 4, 6 give d = 2, b = 4 / 2 = 2 and a = 0.
  b = (d != 0.0f) ? (sxy - sy * sx / fn) / d : 0.0f;
  a = sy / fn - b * sx / fn;
}
