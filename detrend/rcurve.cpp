/*
 * Averages series by biological age and fits one curve to the averages. rcurve checks the age
 * range, sums the values by age, bridges empty ages and hands the result to detrend2, which picks
 * the fit from iopt and may replace it by a simpler one, rewriting iopt to match. rcurve then
 * spreads means and curve over the full age range. The work vectors are shared by all calls and
 * keep old contents, so each step must fill what it reads, and two calls must not overlap.
 */
#include "detrend/rcurve.h"

#include <array>
#include <cmath>
#include <string>

#include "common/constants.h"
#include "detrend/curve.h"
#include "detrend/gamoeba.h"
#include "detrend/gexp.h"
#include "detrend/hughdi.h"
#include "detrend/lowess.h"
#include "detrend/moment.h"
#include "detrend/msmoo.h"
#include "detrend/spline.h"
#include "detrend/supsmu.h"
#include "detrend/trend.h"
#include "platform/console.h"

namespace {

// Private work storage, kept for the whole run.
std::array<float, maxyrs> xpos, wts, ycopy, work, work2;
std::array<int, maxyrs> ls;
std::array<float, 7 * maxyrs> sc;
Matrix<float> simplex(6, 5);

// The mean comes from the m fitted ages only, but the line covers all n positions. Only coef[4] is
// written, so a caller that fitted something else first must clear the other coefficients.
void horizontal(const float* y, float* yfit, int n, int m, float* coef) {
  float mean;
  xmean2(y, m, mean);
  for (int i = 0; i < n; ++i) yfit[i] = mean;
  coef[4] = mean;
}

void line(const float* y, float* yfit, int n, int m, float* coef, float& slope) {
  float intercept;
  trend(n, m, y, yfit, slope, intercept);
  coef[2] = slope;
  coef[4] = intercept;
}

// A fit that could not be made never leaves stale values as the curve: the
// horizontal line through the mean takes its place.
void fall_back(const std::string& why, const float* y, float* yfit, int n, int m, float* coef,
               int& iopt) {
  con_line(" Regional curve: " + why + "; horizontal line through the mean used (option 6)");
  // Callers pass the reason as a finished string, because this overwrites the marker in yfit(1)
  // from which spline_why derives it.
  horizontal(y, yfit, n, m, coef);
  iopt = 6;
}

// Exact comparison works because the markers are assigned constants, not computed values.
bool spline_failed(const float* yfit) {
  return yfit[0] == spline_few || yfit[0] == spline_notpd;
}

std::string spline_why(const float* yfit) {
  return yfit[0] == spline_few ? "spline on fewer than 4 ages"
                               : "spline system not positive definite or stiffness 0";
}

// The first-difference transform: differences rescaled to the spread of the
// ratios of the levels to their spline. It rewrites y (the fit's own copy).
void first_differences(float* y, float* yfit, int n, int m, float* coef, int& iopt) {
  // Needs m of at least 2, since xmean2 stops the run on an empty vector. With m = 31 there are 30
  // differences and the spline stiffness is 10; below 4 differences the spline fails and the
  // horizontal line is used.
  const int mm = m - 1;
  float* lev = work.data();
  float* dif = work2.data();
  for (int i = 0; i < mm; ++i) {
    lev[i] = y[i + 1];
    dif[i] = y[i + 1] - y[i];
  }
  float lmean;
  xmean2(lev, mm, lmean);
  float p;
  spline(mm, lev, yfit, p, mm / 3);
  if (spline_failed(yfit)) {
    // y still holds the levels here, so the fallback takes their mean and not that of transformed
    // values.
    fall_back(spline_why(yfit), y, yfit, n, m, coef, iopt);
    return;
  }
  float* rat = ycopy.data();
  for (int i = 0; i < mm; ++i) rat[i] = lev[i] / yfit[i];
  float dm, ds, rm, rs, adev, var, skew, kurt, ms, ac1;
  moment(dif, mm, dm, adev, ds, var, skew, kurt, ms, ac1);
  moment(rat, mm, rm, adev, rs, var, skew, kurt, ms, ac1);
  y[0] = rmiss;
  // Standardises each difference, then gives it the spread and mean of the ratios: a difference of
  // 0.3 with dm 0.1, ds 0.4, rs 0.2 and rm 1.0 becomes 1.1. The first age has no difference and
  // was set to rmiss.
  for (int i = 0; i < mm; ++i) y[i + 1] = (dif[i] - dm) / ds * rs + rm;
  for (int i = mm; i < n; ++i) yfit[i] = yfit[mm - 1];
}

// Percentage window of the running medians: trunc(|p|/100 x m), odd, >= 3.
int percent_window(int iparm, int m) {
  // For example -33 with 50 ages gives 16.5, cut to 16 and raised to 17. The minimum of 3 can
  // exceed a very short series, which msmoor then refuses.
  int k = static_cast<int>(std::fabs(static_cast<float>(iparm)) / 100.0f * static_cast<float>(m));
  if (k % 2 == 0) k += 1;
  if (k < 3) k = 3;
  return k;
}

// code is a copy of the option, so it still selects the right branch when iopt, the caller's
// variable, is rewritten.
void simplex_fit(int code, float* y, float* yfit, int n, int m, float* coef, int& iopt) {
  for (int i = 0; i < m; ++i) xpos[i] = static_cast<float>(i + 1);
  // The simplex outlives the call; clearing row 1 makes every parameter without a start value
  // below begin at 0.
  for (int j = 1; j <= 5; ++j) simplex(1, j) = 0.0f;
  int ndim, model;
  if (code == 3) {
    ndim = 3, model = 1;
  } else if (code == 7) {
    ndim = 5, model = 3;
    float st[3];
    hughdi(xpos.data(), y, n, m, yfit, st, 0.0f);
    simplex(1, 1) = st[0], simplex(1, 2) = st[1], simplex(1, 3) = st[2];
  } else {
    ndim = 4, model = 2;
    float st[2];
    gexp(y, n, m, yfit, work.data(), work2.data(), st, 0.0f);
    simplex(1, 1) = st[0], simplex(1, 2) = st[1];
  }
  float vals[6], gwork[5], fval;
  int nfunk;
  gamoeba(simplex, vals, gwork, 6, 5, ndim, nfunk, model, maxyrs, n, m, xpos.data(), y, yfit,
          fval);
  // Start values of a regression with no spread (a single age) are not
  // numbers, and so is every curve the simplex builds from them.
  for (int i = 0; i < n; ++i) {
    if (!std::isfinite(yfit[i])) {
      fall_back("growth-model fit gave no finite curve", y, yfit, n, m, coef, iopt);
      return;
    }
  }
  if (code == 3) {
    const float c = simplex(1, 2);
    // A second parameter of 0 or above is not accepted for code 3: the straight line replaces the
    // curve and the option becomes 4. Otherwise coef[1] keeps only its magnitude.
    if (c >= 0.0f) {
      float slope;
      line(y, yfit, n, m, coef, slope);
      iopt = 4;
      return;
    }
    coef[0] = simplex(1, 1), coef[1] = std::fabs(c), coef[2] = 0.0f, coef[4] = simplex(1, 3);
    coef[5] = 0.0f;
  } else if (code == 7) {
    // Parameters 4 and 5 change places on the way into coef: the fifth goes to coef[4], the fourth
    // to coef[5].
    coef[0] = simplex(1, 1), coef[1] = simplex(1, 2), coef[2] = std::fabs(simplex(1, 3));
    coef[4] = simplex(1, 5), coef[5] = simplex(1, 4), coef[6] = 7.0f;
  } else {
    coef[0] = simplex(1, 1), coef[1] = 1.0f, coef[2] = std::fabs(simplex(1, 2));
    coef[4] = simplex(1, 4), coef[5] = simplex(1, 3), coef[6] = 8.0f;
  }
}

}  // namespace

float lowess_fraction(int iparm, int m) {
  if (iparm < 0) return static_cast<float>(-iparm) / 100.0f;
  float f = static_cast<float>(iparm) / static_cast<float>(m);
  // The cast truncates, so a product just below iparm would lose a point. A width of 20 over 80
  // ages gives 0.25 and exactly 20, and needs no step.
  if (static_cast<int>(f * static_cast<float>(m)) < iparm) f = std::nextafter(f, 2.0f);
  return f;
}

void detrend2(float* y, float* yfit, int n, int m, float* coef, int& iopt, int nmax,
              int& iparm, float& alpha, int istart) {
  for (int i = 0; i < 7; ++i) coef[i] = 0.0f;
  float slope, p;

  if (iopt == -5) {
    for (int i = 0; i < m; ++i) xpos[i] = static_cast<float>(i + 1), wts[i] = 1.0f;
    // Under 40 ages the span is fixed at 0.3; from 40 on, span 0 makes supsmu choose it locally,
    // and only then does alpha have an effect.
    supsmu(m, xpos.data(), y, wts.data(), 1, m < 40 ? 0.3f : 0.0f, alpha, yfit, sc.data());
  } else if (iopt == -4) {
    alpha = lowess_fraction(iparm, m);
    lowess(maxyrs, y, yfit, m, alpha);
  } else if (iopt == -3) {
    int k = iparm < 0 ? percent_window(iparm, m) : iparm;
    // msmoor overwrites its input, and a refusal still needs the original y for the mean.
    for (int i = 0; i < m; ++i) ycopy[i] = y[i];
    int passes, ier;
    msmoor(ycopy.data(), yfit, work.data(), m, k, passes, ier, nmax);
    // Code 20, no convergence after ten passes, is accepted: yfit then holds the tenth smooth.
    if (ier != 0 && ier != 20) {
      fall_back("running-median window " + std::to_string(k) + " refused for " +
                    std::to_string(m) + " ages",
                y, yfit, n, m, coef, iopt);
      return;
    }
    // A percentage stays as given, because its window depends on m.
    if (iparm > 0) iparm = k;  // an even window was lowered by one
  } else if (iopt == -2) {
    // With istart = 10 and m = 50 the spline's 48 rows get stiffness 10 to 57.
    lsmake(maxyrs, m, istart, ls.data());
    spline2(m, y, yfit, ls.data());
    if (spline_failed(yfit)) {
      fall_back(spline_why(yfit), y, yfit, n, m, coef, iopt);
      return;
    }
    nonincr(yfit, m, istart);  // the regional curve always ends non-increasing
  } else if (iopt == -1) {
    first_differences(y, yfit, n, m, coef, iopt);
  } else if (iopt == 1 || iopt == 2) {
    curve(n, m, y, yfit, coef);
    // The fitted curve is kept only with a positive coef[1] and a coef[4] not below 0. Otherwise
    // its coefficients are wiped before the line writes its own; option 1 takes a line of any
    // slope, option 2 no rising one.
    if (coef[1] > 0.0f && coef[4] >= 0.0f) return;
    for (int i = 0; i < 7; ++i) coef[i] = 0.0f;
    line(y, yfit, n, m, coef, slope);
    if (iopt == 1) {
      iopt = 4;
    } else {
      if (slope > 0.0f) {
        coef[2] = 0.0f;
        horizontal(y, yfit, n, m, coef);
      }
      iopt = 5;
    }
  } else if (iopt == 3 || iopt == 7 || iopt == 8) {
    simplex_fit(iopt, y, yfit, n, m, coef, iopt);
  } else if (iopt == 4) {
    line(y, yfit, n, m, coef, slope);
  } else if (iopt == 5) {
    line(y, yfit, n, m, coef, slope);
    if (slope > 0.0f) {
      // line has stored the rejected slope here, and horizontal would leave it standing.
      coef[2] = 0.0f;
      horizontal(y, yfit, n, m, coef);
      iopt = 6;
    }
  } else if (iopt == 6) {
    horizontal(y, yfit, n, m, coef);
  } else {
    // Fixed splines of N years (>= 10), of a percentage of the ages (<= -10),
    // and the codes that reach the spline with a stiffness of 0.
    int nyrs = 0;
    if (iopt >= 10) {
      nyrs = iopt;
    } else if (iopt <= -10) {
      // Option -67 with 120 ages gives 80 years. Option -10 with 9 ages truncates to 0, which
      // spline refuses, so the horizontal line follows.
      nyrs = static_cast<int>(std::fabs(static_cast<float>(iopt) / 100.0f * static_cast<float>(m)));
    }
    spline(m, y, yfit, p, nyrs);
    if (spline_failed(yfit)) fall_back(spline_why(yfit), y, yfit, n, m, coef, iopt);
  }
}

namespace {

// asum and acnt are indexed by age from the pith, the other three by position from imin on; adding
// imin converts the second into the first.
std::array<float, maxyrs> asum, acnt, yshift, yfitin, yfitted;

// Names the ages no series reaches, as ranges, on as many lines as it takes.
void report_empty_ages(int imin, int n) {
  std::string list;
  int k = 1;
  while (k <= n) {
    if (acnt[imin + k - 1] != 0.0f) {
      ++k;
      continue;
    }
    // k and e count from 1, so acnt[imin + e] is the age after e. With imin 0 and ages 3 to 5
    // empty, e stops at 5 and the text is 3-5.
    int e = k;
    while (e < n && acnt[imin + e] == 0.0f) ++e;
    std::string r = std::to_string(imin + k);
    if (e > k) r += "-" + std::to_string(imin + e);
    list += (list.empty() ? "" : ", ") + r;
    k = e + 1;
  }
  if (list.empty()) return;
  con_line(" Regional curve: no series reaches biological age(s)");
  while (!list.empty()) {
    size_t cut = list.size();
    if (cut > 70) {
      cut = list.rfind(", ", 70);
      // The cut falls after a separator; without one it is 70, so the list shrinks on every turn
      // and the loop ends.
      cut = (cut == std::string::npos) ? 70 : cut + 2;
    }
    con_line("   " + list.substr(0, cut));
    list.erase(0, cut);
  }
  con_line(" (the fit takes them interpolated between the nearest ages with values)");
}

}  // namespace

void rcurve(const SeriesData& sd, const Matrix<float>& x, float* rmean, float* rfit, float fill,
            int& nage, float* coef, RcurveParms& parm, int& imin) {
  const int nser = sd.nser;
  int amax = 0;
  for (int i = 1; i <= nser; ++i) {
    const int len = sd.iyrtab(i, 2) - sd.iyrtab(i, 1) + 1;
    const int off = sd.pithoff[i - 1];
    if (off < 0 || off + len > maxyrs) {
      con_line(" Series " + std::to_string(i) + " (" + sd.serid[i - 1] + "): pith offset " +
               std::to_string(off) + " puts its ages outside 1.." + std::to_string(maxyrs));
      stop(" Regional curve: biological age out of range", 1);
    }
    if (off + len > amax) amax = off + len;
  }
  imin = 0;
  if (sd.usepith != 0 && nser > 0) {
    imin = sd.pithoff[0];
    for (int i = 2; i <= nser; ++i)
      if (sd.pithoff[i - 1] < imin) imin = sd.pithoff[i - 1];
  }
  // Offsets 4 and 7 with lengths 20 and 10 give amax 24, imin 4 and a curve of 20 ages.
  const int ncurve = amax - imin;
  if (ncurve < 1) stop(" Regional curve: no values to fit", 1);

  // One pass over all values builds the sums by age.
  for (int a = 0; a < amax; ++a) asum[a] = 0.0f, acnt[a] = 0.0f;
  for (int i = 1; i <= nser; ++i) {
    const int len = sd.iyrtab(i, 2) - sd.iyrtab(i, 1) + 1;
    const int off = sd.pithoff[i - 1];
    const float* col = x.col(i);
    for (int j = 0; j < len; ++j) {
      asum[off + j] += col[j];
      acnt[off + j] += 1.0f;
    }
  }
  for (int k = 0; k < ncurve; ++k) {
    const int a = imin + k;
    yshift[k] = acnt[a] != 0.0f ? asum[a] / acnt[a] : fill;
  }

  // The fit never receives an empty age: those take the straight line between
  // the nearest ages with values (the nearest value at an end).
  int prev = -1;
  for (int k = 0; k < ncurve; ++k) {
    yfitin[k] = yshift[k];
    // The count decides, not the value, since a real mean may equal fill.
    if (acnt[imin + k] == 0.0f) continue;
    if (prev + 1 < k) {
      for (int g = prev + 1; g < k; ++g) {
        if (prev < 0) {
          yfitin[g] = yshift[k];
        } else {
          // Means of 1.0 at k = 2 and 2.0 at k = 5 give about 1.33 and 1.67 between them. yshift
          // keeps fill there, so rmean still shows the gap.
          const float t = static_cast<float>(g - prev) / static_cast<float>(k - prev);
          yfitin[g] = yshift[prev] + t * (yshift[k] - yshift[prev]);
        }
      }
    }
    prev = k;
  }
  for (int g = prev + 1; g < ncurve; ++g) yfitin[g] = prev >= 0 ? yshift[prev] : fill;
  report_empty_ages(imin, ncurve);

  // An nfit of 0, or one that reaches the curve's length, means all ages.
  int m = (parm.nfit > 0 && parm.nfit < ncurve) ? parm.nfit : ncurve;
  parm.nused = m;
  detrend2(yfitin.data(), yfitted.data(), ncurve, m, coef, parm.iopt, maxyrs, parm.iparm,
           parm.alpha, parm.istart);

  // Every other age holds the fill value (two vectors of the capacity: the
  // caller's arrays carry no record of what an earlier call wrote).
  for (int a = 0; a < maxyrs; ++a) rmean[a] = rfit[a] = fill;
  for (int k = 0; k < ncurve; ++k) {
    rmean[imin + k] = yshift[k];
    // Several fits, the splines among them, write only m positions, so later ages take the last
    // fitted value and never read yfitted beyond it.
    rfit[imin + k] = k < m ? yfitted[k] : yfitted[m - 1];
  }
  nage = amax;
}
