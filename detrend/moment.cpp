#include "detrend/moment.h"

#include <cmath>

#include "platform/console.h"

// Single precision throughout, in the order the statistics are defined, so
// that callers relying on the mean and standard deviation (indices, the
// regional first differences) see the same rounding everywhere.
void moment(float* x, int n, float& mean, float& adev, float& sd, float& var, float& skew,
            float& kurt, float& ms, float& ac1) {
  const float undef = -99.0f;
  if (n <= 0) {
    mean = adev = sd = var = skew = kurt = ms = ac1 = undef;
    return;
  }
  float s = 0.0f;
  for (int i = 0; i < n; ++i) s += x[i];
  mean = s / static_cast<float>(n);
  if (n == 1) {
    adev = sd = var = skew = kurt = ms = ac1 = undef;
    return;
  }
  const float fn = static_cast<float>(n);
  float sabs = 0.0f, s2 = 0.0f, s3 = 0.0f, s4 = 0.0f;
  for (int i = 0; i < n; ++i) {
    const float d = x[i] - mean;
    sabs += std::fabs(d);
    const float d2 = d * d;
    s2 += d2;
    s3 += d2 * d;
    s4 += d2 * d2;
  }
  adev = sabs / fn;
  var = s2 / (fn - 1.0f);

  // Mean sensitivity: every pair counts in the divisor, only pairs with a
  // positive mean add to the sum.
  float sens = 0.0f;
  for (int i = 0; i + 1 < n; ++i) {
    const float pm = (x[i] + x[i + 1]) / 2.0f;
    if (pm > 0.0f) sens += std::fabs(x[i + 1] - x[i]) / pm;
  }
  ms = sens / (fn - 1.0f);

  if (!(var > 0.0f)) {
    sd = skew = kurt = ac1 = undef;
    return;
  }
  sd = std::sqrt(var);
  float sfac = 1.0f;
  if (n >= 3) sfac = std::sqrt(fn * (fn - 1.0f)) / (fn - 2.0f) * (1.0f + 8.5f / fn);
  skew = s3 / (sd * sd * sd * fn) * sfac;
  float qfac = 1.0f;
  if (n >= 4) qfac = fn * fn * (fn + 1.0f) / ((fn - 2.0f) * (fn - 1.0f) * (fn - 3.0f));
  kurt = s4 / (var * var * fn) * qfac;

  // Lag-1 autocorrelation of the standardised values (population sd).
  const float sp = std::sqrt(var * (fn - 1.0f) / fn);
  for (int i = 0; i < n; ++i) x[i] = (x[i] - mean) / sp;
  float sa = 0.0f;
  for (int i = 1; i < n; ++i) sa += x[i - 1] * x[i];
  ac1 = sa / fn;
  for (int i = 0; i < n; ++i) x[i] = x[i] * sp + mean;
}

void xmean2(const float* y, int n, float& mean) {
  if (n <= 0) {
    con_line("");
    con_line(" error in xmean2: n=0");
    con_pause("");
    stop("", 1);
  }
  float s = 0.0f;
  for (int i = 0; i < n; ++i) s += y[i];
  mean = s / static_cast<float>(n);
}
