/*
 * Both functions sort first and then read the middle; mdian1 reorders the caller's vector, xmad
 * only its thread's copy of the deviations.
 */
#include "chronology/mdian1.h"

#include <cmath>

#include "chronology/qcksrt.h"
#include "common/constants.h"
#include "common/parallel.h"
#include "platform/console.h"

namespace {
struct MadWork {
  float dev[maxyrs];  // xmad's absolute deviations
};

// The median of an already sorted a(1..n).
float sorted_median(const float* a, int n) {
  // 0-based: n = 5 reads a[2], n = 4 averages a[1] and a[2].
  const int k = n / 2;
  return (n % 2 == 1) ? a[k] : (a[k - 1] + a[k]) / 2.0f;
}
}  // namespace

void mdian1(float* x, int n, float& xmed) {
  qcksrt(n, x);
  xmed = sorted_median(x, n);
}

void xmad(const float* x, int n, float xmed, float& mad) {
  if (n > maxyrs) stop(" xmad: more values than the work vector holds", 1);
  float* dev = thread_work<MadWork>().dev;
  for (int i = 0; i < n; ++i) dev[i] = std::fabs(x[i] - xmed);
  qcksrt(n, dev);
  mad = sorted_median(dev, n);
}
