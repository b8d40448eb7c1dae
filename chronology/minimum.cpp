/*
 * Linear scans seeded with the first element, so iv must hold at least one.
 */
#include "chronology/minimum.h"

int minimum(const int* iv, int n) {
  int m = iv[0];
  for (int i = 1; i < n; ++i)
    if (iv[i] < m) m = iv[i];
  return m;
}

int maximum(const int* iv, int n) {
  int m = iv[0];
  for (int i = 1; i < n; ++i)
    if (iv[i] > m) m = iv[i];
  return m;
}
