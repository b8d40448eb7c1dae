// The horizontal line through the mean.
#include "detrend/xmean.h"

#include "detrend/moment.h"
#include "platform/console.h"

void xmean(const float* y, float* curv, int nlong, int n) {
  // The check comes first so that an empty series is reported under this
  // routine's name, not that of the mean it uses.
  if (n <= 0) {
    con_line("");
    con_line(" error in xmean: n=0");
    con_pause("");
    stop("", 1);
  }
  float mean;
  xmean2(y, n, mean);
  for (int i = 0; i < nlong; ++i) curv[i] = mean;
}
