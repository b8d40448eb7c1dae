/*
 * Lengthens a series at both ends with values predicted from its own autoregressive model. arpad
 * limits the pad, centres the series in y, has memcof fit the coefficients, then lets extend fill
 * both ends from them before the mean is put back.
 */
#include "chronology/arpad.h"

#include <algorithm>
#include <array>

#include "chronology/mnsd.h"
#include "common/constants.h"
#include "platform/console.h"

void memcof(const double* data, int n, int m, double& pm, double* d, double* work1,
            double* work2, double* workm) {
  double p = 0.0;
  for (int j = 0; j < n; ++j) p += data[j] * data[j];
  pm = p / n;
  for (int j = 0; j < n - 1; ++j) {
    work1[j] = data[j];
    work2[j] = data[j + 1];
  }
  for (int k = 1; k <= m; ++k) {
    double num = 0.0, den = 0.0;
    for (int j = 0; j < n - k; ++j) {
      num += work1[j] * work2[j];
      den += work1[j] * work1[j] + work2[j] * work2[j];
    }
    // All-zero residuals carry no further information: a zero coefficient
    // instead of 0/0 keeps the prediction finite.
    d[k - 1] = den != 0.0 ? 2.0 * num / den : 0.0;
    pm *= 1.0 - d[k - 1] * d[k - 1];
    // Levinson step: the lower coefficients are rebuilt from the previous order's, kept in workm
    // because d is overwritten in place. For k = 2, d[0] = workm[0] - d[1] * workm[0].
    for (int i = 1; i <= k - 1; ++i) d[i - 1] = workm[i - 1] - d[k - 1] * workm[k - i - 1];
    if (k == m) return;
    for (int i = 0; i < k; ++i) workm[i] = d[i];
    // Must run upwards: work2[j] needs work1[j + 1] and work2[j + 1] as the previous order left
    // them.
    for (int j = 0; j < n - k - 1; ++j) {
      work1[j] -= workm[k - 1] * work2[j];
      work2[j] = work2[j + 1] - workm[k - 1] * work1[j + 1];
    }
  }
  con_pause("never get here");
}

void extend(float* y, int n, int npad, const double* d, int m, int direction) {
  if (direction >= 0) {
    for (int s = 1; s <= npad; ++s) {
      const int p = npad + n + s;
      double sum = 0.0;
      for (int k = 1; k <= m; ++k) sum += d[k - 1] * y[p - k - 1];
      y[p - 1] = static_cast<float>(sum);
    }
  }
  if (direction <= 0) {
    for (int s = 1; s <= npad; ++s) {
      // Works outwards from the data, so y[q + k - 1], k places later, is already filled.
      const int q = npad - s + 1;
      double sum = 0.0;
      for (int k = 1; k <= m; ++k) sum += d[k - 1] * y[q + k - 1];
      y[q - 1] = static_cast<float>(sum);
    }
  }
}

void arpad(const float* x, int n, float* y, int& ny, int& npad, int capacity) {
  if (n < 1 || n > capacity || n > maxyrs)
    stop(" arpad: the series must hold 1 to " + std::to_string(std::min(capacity, maxyrs)) +
             " values",
         1);
  npad = std::min(npad, static_cast<int>(0.67f * static_cast<float>(n)));
  npad = std::max(0, std::min(npad, (capacity - n) / 2));
  ny = n + 2 * npad;
  std::fill(y, y + capacity, 0.0f);
  float mean = 0.0f, sd = 0.0f;
  mnsd(x, n, mean, sd);
  // The prediction has no constant term, so it needs deviations from the mean.
  for (int i = 1; i <= n; ++i) y[npad + i - 1] = x[i - 1] - mean;
  if (npad > 0) {
    static std::array<double, maxyrs> data, w1, w2, wm, d;
    for (int i = 0; i < n; ++i) data[i] = y[npad + i];
    double pm = 0.0;
    memcof(data.data(), n, npad, pm, d.data(), w1.data(), w2.data(), wm.data());
    extend(y, n, npad, d.data(), npad, 0);
  }
  for (int i = 0; i < ny; ++i) y[i] += mean;
}
