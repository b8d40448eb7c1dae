/*
 * Replaces each value of a series by the median of the k values centred on it. msmoor settles the
 * width, then feeds each smooth from msmoo back as the next input until it stops changing; the
 * caller's work vector holds the window that sort reorders.
 */
#include "detrend/msmoo.h"

#include <cmath>
#include <string>

#include "detrend/sort.h"
#include "platform/console.h"

namespace {
void input_error(int code, const char* who) {
  con_line("");
  con_line(" input error " + std::to_string(code) + " in " + who + ".");
  con_pause("");
}
}  // namespace

void msmoo(const float* y, float* ys, float* work, int n, int k, int& /*passes*/, int& ier,
           int nmax) {
  const bool odd = (k % 2 == 1);  // 0 and negative widths are never odd
  if (!(odd && k >= 1 && k <= nmax && k <= n && n <= nmax)) {
    // An even width is reported before one above nmax, and that before an unsuitable n.
    ier = !odd ? 3 : (k > nmax ? 2 : 1);
    input_error(ier, "msmoo");
    return;
  }
  ier = 0;
  if (k == 1) {
    for (int i = 0; i < n; ++i) ys[i] = y[i];
    return;
  }
  // With k = 5 and n = 9, h is 2: full windows fill positions 3..7, then 1..2 copy position 3 and
  // 8..9 copy position 7.
  const int h = (k - 1) / 2;
  for (int i = h + 1; i <= n - h; ++i) {
    for (int j = 0; j < k; ++j) work[j] = y[i - h - 1 + j];
    sort(k, work);
    ys[i - 1] = work[h];
  }
  for (int i = 1; i <= h; ++i) ys[i - 1] = ys[h];
  for (int i = n - h + 1; i <= n; ++i) ys[i - 1] = ys[n - h - 1];
}

void msmoor(float* y, float* ys, float* work, int n, int& k, int& passes, int& ier, int nmax) {
  passes = 0;
  const int kgiven = k;
  // The width goes back to the caller as the checks leave it: 0 or below
  // lowered by one, an even width lowered by one to the odd width used.
  if (k <= 0) {
    k -= 1;
    ier = 3;
  } else if (k > nmax) {
    if (k % 2 == 0) k -= 1;
    ier = 2;
  } else {
    if (k % 2 == 0) k -= 1;
    // The width as given is compared: n = 9 with k = 10 is refused, although k goes back as 9.
    ier = (n < kgiven || n > nmax) ? 1 : 0;
  }
  if (ier != 0) {
    input_error(ier, "msmoor");
    return;
  }
  for (int p = 1;; ++p) {
    if (p > 10) {
      con_line("");
      con_line(" *** maximum iterations reached in msmoor ***");
      ier = 20;
      return;
    }
    passes = p;
    int ierr = 0;
    msmoo(y, ys, work, n, k, passes, ierr, nmax);
    if (ierr != 0) {
      ier = ierr + 10;
      return;
    }
    float change = 0.0f;
    for (int i = 0; i < n; ++i) change += std::fabs(y[i] - ys[i]);
    if (change < 1e-6f) return;
    for (int i = 0; i < n; ++i) y[i] = ys[i];
  }
}
