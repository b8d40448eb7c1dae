#include "chronology/calind.h"

#include "detrend/moment.h"

namespace {
constexpr float undefined = -99.0f;  // moment's marker of an undefined statistic
}

void calind(const float* raw, const float* curve, float* idx, int n, int indtyp) {
  for (int i = 0; i < n; ++i) idx[i] = raw[i] / curve[i];
  if (indtyp != 2) return;
  float mr, sr, me, se, adev, var, skew, kurt, ms, ac1;
  moment(idx, n, mr, adev, sr, var, skew, kurt, ms, ac1);
  for (int i = 0; i < n; ++i) idx[i] = idx[i] * curve[i] - curve[i];
  moment(idx, n, me, adev, se, var, skew, kurt, ms, ac1);
  // An undefined spread (constant ratios or residuals, or a single value) is
  // no scale: the residuals then carry no information beyond the mean ratio.
  const bool flat = (sr == undefined || se == undefined);
  for (int i = 0; i < n; ++i) {
    const float v = flat ? mr : ((idx[i] - me) / se) * sr + mr;
    idx[i] = (v < 0.0f) ? 0.0f : v;
  }
}
