// The horizontal line through the mean.
#include "detrend/xmean.h"

#include "platform/console.h"

void xmean(const float* y, float* curv, int nlong, int n) {
  if (n <= 0) {
    con_line("");
    con_line(" error in xmean: n=0");
    con_pause("");
    stop("", 1);
  }
  float sum = 0;
  for (int i = 0; i < n; ++i) sum += y[i];
  const float mean = sum / static_cast<float>(n);
  for (int i = 0; i < nlong; ++i) curv[i] = mean;
}
