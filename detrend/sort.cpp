/*
 * Sorts by heapsort: while l is above 1, parents are sifted down to build a heap; then the largest
 * value moves to position ir and the displaced one is sifted in.
 */
#include "detrend/sort.h"

void sort(int n, float* a) {
  if (n < 2) return;
  float* ra = a - 1;  // 1-based view
  int l = n / 2 + 1, ir = n;
  for (;;) {
    float rra;
    if (l > 1) {
      rra = ra[--l];
    } else {
      rra = ra[ir];
      ra[ir] = ra[1];
      if (--ir == 1) {
        ra[1] = rra;
        return;
      }
    }
    int i = l, j = l + l;
    while (j <= ir) {
      if (j < ir && ra[j] < ra[j + 1]) ++j;
      if (rra < ra[j]) {
        ra[i] = ra[j];
        i = j;
        j += j;
      } else {
        j = ir + 1;
      }
    }
    ra[i] = rra;
  }
}
