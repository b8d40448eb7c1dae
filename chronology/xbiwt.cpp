#include "chronology/xbiwt.h"

#include <cmath>

#include "chronology/mdian1.h"

namespace {
// One pass centred on t: the new location t + S1/S2 and the scale
// (n / sqrt(n-1)) sqrt(S3) / |S4|; the MAD stays the one about the median.
void xbiwt_pass(const float* x, int n, float t, float mad, float& loc, float& scale) {
  float s1 = 0.0f, s2 = 0.0f, s3 = 0.0f, s4 = 0.0f;
  for (int i = 0; i < n; ++i) {
    const float d = x[i] - t;
    const float ul = d / (6.0f * mad);
    const float us = d / (9.0f * mad);
    if (std::fabs(ul) < 1.0f) {
      const float w = 1.0f - ul * ul;
      s1 += d * (w * w);
      s2 += w * w;
    }
    if (std::fabs(us) < 1.0f) {
      const float w = 1.0f - us * us;
      s3 += (d * d) * (w * w * w * w);
      s4 += w * (1.0f - 5.0f * us * us);
    }
  }
  const float fn = static_cast<float>(n);
  loc = t + s1 / s2;
  scale = (fn / std::sqrt(fn - 1.0f)) * std::sqrt(s3) / std::fabs(s4);
}
}  // namespace

void xbiwt(float* x, int n, float& bloc, float& bscale, float& bloc1, float& bscale1) {
  float xmed, mad;
  mdian1(x, n, xmed);
  xmad(x, n, xmed, mad);
  if (n <= 5 || mad <= 0.0001f) {
    bloc = bloc1 = xmed;
    bscale = bscale1 = 1.5f * mad;
    return;
  }
  float t = xmed, loc = 0.0f, scale = 0.0f;
  for (int pass = 1; pass <= 11; ++pass) {
    xbiwt_pass(x, n, t, mad, loc, scale);
    if (pass == 1) {
      bloc1 = loc;
      bscale1 = scale;
    }
    t = loc;
  }
  bloc = loc;
  bscale = scale;
}
