// The least-squares straight line against the positions.
#include "detrend/trend.h"

#include "detrend/xmean.h"

void trend(int nlong, int n, const float* y, float* curv, float& slope, float& intercept) {
  if (n < 2) {
    // One value has no slope (the sums' denominator is 0): its level is the line.
    xmean(y, curv, nlong, n);
    slope = 0;
    intercept = y[0];
    return;
  }
  double st = 0, stt = 0, sy = 0, sty = 0;
  for (int t = 1; t <= n; ++t) {
    st += t;
    stt += static_cast<double>(t) * t;
    sy += y[t - 1];
    sty += t * static_cast<double>(y[t - 1]);
  }
  const double b = (sty - sy * st / n) / (stt - st * st / n);
  const double a = sy / n - b * st / n;
  slope = static_cast<float>(b);
  intercept = static_cast<float>(a);
  for (int t = 1; t <= nlong; ++t) curv[t - 1] = static_cast<float>(b * t + a);
}
