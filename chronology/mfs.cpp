/*
 * Sorts once, then reads each summary value by position.
 */
#include "chronology/mfs.h"

#include "chronology/qcksrt.h"

void mfs(float* x, int n, float& xmed, float& xuf, float& xlf, float& spread, float& xmin,
         float& xmax) {
  sort_values(n, x);  // only the sorted values are used
  const float* a = x - 1;  // a[i] is x(i)
  const int h = (n + 1) / 2;
  // For n = 8, h = 4 and k = 2: the fourths average elements 2, 3 and 6, 7.
  const int k = h / 2;
  xmed = (a[n - n / 2] + a[n / 2 + 1]) / 2.0f;
  xlf = (a[h - k] + a[k + 1]) / 2.0f;
  xuf = (a[n - k] + a[n - h + k + 1]) / 2.0f;
  spread = xuf - xlf;
  xmin = a[1];
  xmax = a[n];
}
