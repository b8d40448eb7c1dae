#include "chronology/stabit.h"

#include <cmath>

#include "chronology/mnsd.h"
#include "common/constants.h"
#include "detrend/spline.h"
#include "detrend/supsmu.h"
#include "platform/console.h"

namespace {
constexpr float undefined = -99.0f;  // moment1's marker of an undefined statistic

struct Work {
  float pos[maxyrs], one[maxyrs], smo[maxyrs], z[maxyrs], orig[maxyrs], vals[maxyrs];
  float sc[7 * maxyrs];
  int ls[maxyrs];
  bool neg[maxyrs];  // the sign of each year's deviation was '-'
} wk;

bool positive(float v) { return std::isfinite(v) && v > 0.0f; }

// The fall-back of both routines: nothing may be divided by a spread or a
// smooth that is not positive, so the chronology comes back as it came in.
void unchanged(float* out, const int* nc, int n, bool all_years) {
  for (int i = 0; i < n; ++i)
    if (all_years || nc[i] > 0) out[i] = wk.orig[i];
  con_line(" Variance stabilization not applied: spread or smooth not positive; chronology unchanged");
}

// Mean and sd of out over the years with nc > 4 (k of them), or over all.
void target_stats(const float* v, const int* nc, int n, bool deep_only, float& m, float& s) {
  if (!deep_only) {
    mnsd(v, n, m, s);
    return;
  }
  int k = 0;
  for (int i = 0; i < n; ++i)
    if (nc[i] > 4) wk.vals[k++] = v[i];
  mnsd(wk.vals, k, m, s);
}
}  // namespace

void moment1(const float* x, const int* nc, int n, float& mean, float& sd) {
  mean = sd = undefined;
  int k = 0;
  float s = 0.0f;
  for (int i = 0; i < n; ++i)
    if (nc[i] > 0) {
      s += x[i];
      ++k;
    }
  if (k == 0) return;
  mean = s / static_cast<float>(k);
  if (k == 1) return;
  float ss = 0.0f;
  for (int i = 0; i < n; ++i)
    if (nc[i] > 0) {
      const float d = x[i] - mean;
      ss += d * d;
    }
  const float var = ss / static_cast<float>(k - 1);
  if (var > 0.0f) sd = std::sqrt(var);
}

void stabit(float* crn, float* curve, float* out, const int* nc, int n) {
  if (n > maxyrs) stop(" stabit: more years than the work vectors hold", 1);
  if (n < 1) return;
  for (int i = 0; i < n; ++i) wk.orig[i] = crn[i];
  float m0, s0, m1, s1;
  mnsd(crn, n, m0, s0);
  int k = 0;
  for (int i = 0; i < n; ++i)
    if (nc[i] > 4) ++k;
  const bool deep = k > n / 3;
  if (deep) {
    target_stats(crn, nc, n, true, m1, s1);
  } else {
    m1 = m0;
    s1 = s0;
  }
  if (!positive(s1)) return unchanged(out, nc, n, true);

  for (int i = 0; i < n; ++i) {
    const float d = crn[i] - m1;
    wk.neg[i] = d < 0.0f;
    crn[i] = std::fabs(d);
    wk.pos[i] = static_cast<float>(i + 1);
    wk.one[i] = 1.0f;
  }
  supsmu(n, wk.pos, crn, wk.one, 1, k < 40 ? 0.3f : 0.0f, 3.0f, wk.smo, wk.sc);
  lsmake(maxyrs, n, 20, wk.ls);
  spline2(n, wk.smo, curve, wk.ls);

  // Non-increasing end: from the last position back to the turning point the
  // curve takes the turning point's value (a curve rising at every step turns
  // at position 1); the spline is fitted again whether or not it was flattened.
  for (int i = 0; i < n; ++i) wk.z[i] = curve[i];
  int m = n;
  while (m > 1 && wk.z[m - 1] > wk.z[m - 2]) --m;
  for (int i = m; i < n; ++i) wk.z[i] = wk.z[m - 1];
  lsmake(maxyrs, n, 20, wk.ls);
  spline2(n, wk.z, curve, wk.ls);
  for (int i = 0; i < n; ++i)
    if (!positive(curve[i])) return unchanged(out, nc, n, true);

  for (int i = 0; i < n; ++i) out[i] = wk.neg[i] ? -(crn[i] / curve[i]) : crn[i] / curve[i];
  float m2, s2;
  target_stats(out, nc, n, deep, m2, s2);
  if (!positive(s2)) return unchanged(out, nc, n, true);
  for (int i = 0; i < n; ++i) {
    const float v = ((out[i] - m2) / s2) * s1 + m1;
    out[i] = v < 0.0f ? 0.0f : v;
  }
}

void stabit1(float* crn, float* curve, float* out, const int* nc, int n, int* nspl) {
  if (n > maxyrs) stop(" stabit1: more years than the work vectors hold", 1);
  if (n < 1) return;
  for (int i = 0; i < n; ++i) wk.orig[i] = crn[i];
  float m1, s1;
  moment1(crn, nc, n, m1, s1);
  if (nspl[0] < -9)
    nspl[0] = static_cast<int>(std::fabs((static_cast<float>(nspl[0]) / 100.0f) * static_cast<float>(n)));
  if (s1 == undefined || !positive(s1)) return unchanged(out, nc, n, false);
  for (int i = 0; i < n; ++i)
    if (nc[i] > 0) {
      const float d = crn[i] - m1;
      wk.neg[i] = d < 0.0f;
      crn[i] = std::fabs(d);
    }
  float p;
  spline(n, crn, curve, p, nspl[0]);
  // A failed spline marks only curve(1), which a year without series may hide.
  if (curve[0] == spline_few || curve[0] == spline_notpd) return unchanged(out, nc, n, false);
  for (int i = 0; i < n; ++i)
    if (nc[i] > 0 && !positive(curve[i])) return unchanged(out, nc, n, false);
  for (int i = 0; i < n; ++i)
    if (nc[i] > 0) out[i] = wk.neg[i] ? -(crn[i] / curve[i]) : crn[i] / curve[i];
  float m2, s2;
  moment1(out, nc, n, m2, s2);
  if (s2 == undefined || !positive(s2)) return unchanged(out, nc, n, false);
  for (int i = 0; i < n; ++i)
    if (nc[i] > 0) {
      const float v = ((out[i] - m2) / s2) * s1 + m1;
      out[i] = v < 0.0f ? 0.0f : v;
    }
}
