/*
 * Estimates a smoothed spectrum in stages that must run in order: the controls are checked, the
 * series is centred in place, autocovariances are formed, cosine-transformed and then smoothed.
 * ftfreq calls ftauto twice, first for mean and variance, then for lag products of the centred
 * series. nlowfreq works separately, on a finished frequency vector.
 */
#include "chronology/ftfreq.h"

#include <cmath>

void ftauto(const float* x, int n, int m, int k, int iwhat, float& mean, float& var,
            float* acov) {
  (void)k;
  if (iwhat % 2 == 1) {
    double s = 0.0;
    for (int t = 0; t < n; ++t) s += x[t];
    mean = static_cast<float>(s / n);
    double ss = 0.0;
    for (int t = 0; t < n; ++t) {
      float d = x[t] - mean;
      ss += static_cast<double>(d) * d;
    }
    var = static_cast<float>(ss / n);
    if (iwhat == 1) return;
  }
  // With iwhat 2 the block above is skipped, so mean and var keep the caller's values.
  if (iwhat < 2) return;
  for (int j = 1; j <= m; ++j) {
    double s = 0.0;
    for (int t = 0; t < n - j; ++t)
      s += static_cast<double>(x[t + j] - mean) * static_cast<double>(x[t] - mean);
    acov[j - 1] = static_cast<float>(s / n);
  }
}

void ftfreq(float* x, const int* ispec, const float* rspec, float* stats, float* acov,
            float* freq, float* spec, int& ierr) {
  const int n = ispec[1], m = ispec[3];
  const float dt = rspec[0];
  ierr = ftfreq_ok;
  // The first failing test sets the code, so a short series hides a bad dt.
  if (n < 4 || m >= n || m < 3) {
    ierr = ftfreq_too_few;
    return;
  }
  if (dt <= 0.0f) {
    ierr = ftfreq_bad_dt;
    return;
  }
  if (ispec[0] != 0 || ispec[2] < 0 || ispec[4] != 0 || ispec[5] != 0) {
    ierr = ftfreq_not_built;
    return;
  }

  float mean = 0.0f, var = 0.0f;
  ftauto(x, n, m, 0, 1, mean, var, acov);
  stats[0] = mean;
  stats[1] = var;
  for (int t = 0; t < n; ++t) x[t] -= mean;

  // Lag products about 0 over n - j pairs, each divided by its own count.
  float zero = 0.0f;
  ftauto(x, n, m, 0, 2, zero, var, acov);
  // Swaps divisor n for n - j: with n = 100 and j = 20 the factor is 100/80 = 1.25.
  for (int j = 1; j <= m; ++j) acov[j - 1] = acov[j - 1] * static_cast<float>(n) / static_cast<float>(n - j);

  const float pi = 3.14159265f;
  // For m = 10 and dt = 1 the step is 0.05, running from 0 to 0.5.
  for (int k = 1; k <= m + 1; ++k) freq[k - 1] = static_cast<float>(k - 1) / (2.0f * m * dt);

  for (int k = 1; k <= m + 1; ++k) {
    const float w = pi * static_cast<float>(k - 1) / static_cast<float>(m);
    // Lag 0 (the variance) and lag m enter at half weight, the lags between at full weight.
    double s = var / 2.0;
    for (int j = 1; j <= m - 1; ++j) s += static_cast<double>(acov[j - 1]) * std::cos(static_cast<float>(j) * w);
    // cos(m w) is exactly +1 or -1: taking it as such keeps the Nyquist term clean.
    const double sign = (k - 1) % 2 == 0 ? 1.0 : -1.0;
    s += acov[m - 1] / 2.0 * sign;
    spec[k - 1] = static_cast<float>(2.0 * dt / pi * s);
  }

  // Hamming window; every step reads the unsmoothed neighbours, so the raw
  // value of the previous frequency is carried along.
  double prev = spec[0];
  // The end frequencies have one neighbour, which takes both side weights (0.23 + 0.23 = 0.46), so
  // the weights still sum to 1.
  spec[0] = static_cast<float>(0.54 * spec[0] + 0.46 * spec[1]);
  for (int k = 2; k <= m; ++k) {
    const double cur = spec[k - 1];
    spec[k - 1] = static_cast<float>(0.23 * prev + 0.54 * cur + 0.23 * spec[k]);
    prev = cur;
  }
  spec[m] = static_cast<float>(0.46 * prev + 0.54 * spec[m]);
}

int nlowfreq(const float* freq, int nfreq) {
  int n = 0;
  for (int j = 0; j < nfreq; ++j)
    if (freq[j] <= 0.1f) ++n;
  return n;
}
