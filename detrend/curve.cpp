// The modified negative exponential a exp(-b t) + k by a pattern search on b.
#include "detrend/curve.h"

#include <cmath>
#include <string>

#include "common/constants.h"
#include "common/parallel.h"
#include "platform/console.h"
#include "platform/format.h"

namespace {

constexpr double dinc = 5e-7;  // the search ends once its step falls to this
constexpr int maxpass = 34;

struct CurveWork {
  double xs[maxyrs];  // exp(-c t) of the trial exponent
};

// Least squares of y on exp(-c t), t = 1..n: a, k and the sum of squared
// residuals. Returns false when an exponent or the sums are out of range.
bool trial(int n, const float* y, double c, double& a, double& k, double& err, double& sy) {
  double* xs = thread_work<CurveWork>().xs;
  double sx = 0, sxx = 0, sxy = 0;
  sy = 0;
  for (int i = 1; i <= n; ++i) {
    if (i * std::fabs(c) > 112.8) return false;
    const double x = std::exp(-c * i);
    xs[i - 1] = x;
    sx += x;
    sxx += x * x;
    sy += y[i - 1];
    sxy += x * y[i - 1];
  }
  if (sx > 1e15 || sxx > 1e15 || sx < 1e-15 || sxx < 1e-15) return false;
  const double den = n * sxx - sx * sx;
  if (!(den != 0)) return false;  // exp(-c t) constant: no line to fit
  k = (sy * sxx - sx * sxy) / den;
  a = (sy - n * k) / sx;
  err = 0;
  for (int i = 1; i <= n; ++i) {
    const double r = y[i - 1] - k - a * xs[i - 1];
    err += r * r;
  }
  return std::isfinite(err);
}

void fail(float* curv, float* coef) {
  curv[0] = curve_failed;
  coef[1] = curve_failed;
}

}  // namespace

void curve(int nlong, int n, const float* y, float* curv, float* coef) {
  if (n < 20) {
    con_line(">> sbr curve:  only" + fmt_str("(i3)", {n}) + " values, no exponential curve fit");
    fail(curv, coef);
    return;
  }
  double m1 = 0, m2 = 0;
  for (int i = 1; i <= 10; ++i) m1 += y[i - 1];
  for (int i = n - 9; i <= n; ++i) m2 += y[i - 1];
  m1 /= 10.0;
  m2 /= 10.0;
  if (!(m1 > 0 && m2 > 0)) {  // no logarithm of a mean of 0 or below
    fail(curv, coef);
    return;
  }
  double b = (std::log(m1) - std::log(m2)) / (n - 10);
  if (b <= 0) b = 1e-8;

  double s = 0.0005;
  bool bracketed = false, done = false;
  double a = 0, k = 0, e0 = 0, sy = 0;
  int pass = 0;
  while (pass < maxpass && !done) {
    ++pass;
    double am, km, em, ap, kp, ep, sdum;
    if (pass == 1 && !trial(n, y, b, a, k, e0, sy)) {
      fail(curv, coef);
      return;
    }
    if (!trial(n, y, b - s, am, km, em, sdum) || !trial(n, y, b + s, ap, kp, ep, sdum)) {
      fail(curv, coef);
      return;
    }
    bool moved = true;
    if (e0 <= em && e0 <= ep) {
      moved = false;
      bracketed = true;
    } else if (em <= ep) {
      b -= s;
      a = am, k = km, e0 = em;
    } else {
      b += s;
      a = ap, k = kp, e0 = ep;
    }
    if (!bracketed) {
      if (moved) s *= 2.0;
    } else {
      s *= 0.5;
      if (s <= dinc) done = true;
    }
  }
  if (!done) {
    con_line(">> sbr curve: over 34 iterations");
    fail(curv, coef);
    return;
  }

  if (k > 9999 || !(a > 0 && b >= 0)) b = 0;
  coef[0] = static_cast<float>(a);
  coef[1] = static_cast<float>(b);
  coef[4] = static_cast<float>(k);
  coef[5] = static_cast<float>(pass);
  coef[6] = static_cast<float>(sy);
  for (int t = 1; t <= nlong; ++t) curv[t - 1] = static_cast<float>(a * std::exp(-b * t) + k);
}
