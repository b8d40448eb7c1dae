/*
 * Takes two passes, because the squared deviations need the finished mean.
 */
#include "chronology/mnsd.h"

#include <cmath>

void mnsd(const float* x, int n, float& mean, float& sd) {
  float s = 0.0f;
  for (int i = 0; i < n; ++i) s += x[i];
  mean = s / static_cast<float>(n);
  float ss = 0.0f;
  for (int i = 0; i < n; ++i) {
    const float d = x[i] - mean;
    ss += d * d;
  }
  sd = std::sqrt(ss / static_cast<float>(n - 1));
}
