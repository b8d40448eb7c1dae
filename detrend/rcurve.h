// The regional curve of regional curve standardization: the series aligned by
// biological age, their mean by age, and one curve fitted to it.
#pragma once
#include "common/matrix.h"
#include "common/rundata.h"

// The dialogue's regional-curve choices, read and (by fall-backs) rewritten.
struct RcurveParms {
  int iopt = -2;    // in/out: option code (regional numbering); a fall-back writes the code used
  float alpha = 0;  // in: the super smoother's bass control (code -5); out: code -4's LOWESS fraction
  int iparm = 0;    // in/out: the parameter of codes -4 and -3 (an even window is lowered by one)
  int nfit = 0;     // in: number of ages fitted from age imin+1, 0 = all; the curve is held beyond
  int istart = 10;  // in: initial stiffness of the age-dependent spline (code -2)
  int nused = 0;    // out: number of ages the fit used (nfit, or all of them)
};

// lowess_fraction: the LOWESS smoothing fraction of regional option -4 for
// the width iparm over m fitted ages. A positive width is a number of points:
// iparm / m, raised by one step of single precision where LOWESS's window
// int(f m) would otherwise come out one point short. A negative width is a
// percentage: |iparm| / 100. In only; no failure.
float lowess_fraction(int iparm, int m);

// rcurve: aligns the series of x (left-justified, nser columns; lengths from
// sd.iyrtab columns 1 and 2) by biological age pithoff(i) + j (sd.pithoff,
// sd.usepith), averages them by age into rmean and fits the curve rfit
// (both out, maxyrs ages; every age without a value or a fit holds fill).
// Out: nage the last age reached, imin the smallest offset (0 without an
// offset file), coef(1..8) the curve's coefficients; parm in/out as above.
// Ages no series reaches keep fill in rmean; the fit sees them interpolated.
// An age outside 1..maxyrs stops the run with a message.
void rcurve(const SeriesData& sd, const Matrix<float>& x, float* rmean, float* rfit, float fill,
            int& nage, float* coef, RcurveParms& parm, int& imin);

// detrend2: fits one curve of the regional numbering iopt to y(1..m) and
// writes it at positions 1..n of yfit (out). y (in/out: code -1 rewrites it);
// coef(1..8) (out, 1..7 zeroed first); iopt (in/out) the code actually
// fitted after a fall-back; iparm (in/out) and alpha (in; out for code -4,
// its LOWESS fraction) the parameters of codes -4, -3 and -5; istart the
// age-dependent spline's initial stiffness.
// A fit that fails (a spline on fewer than 4 values, a running-median window
// that is refused, a growth model whose curve is not finite) falls back to
// the horizontal line, iopt := 6, with a console note.
void detrend2(float* y, float* yfit, int n, int m, float* coef, int& iopt, int nmax, int& iparm,
              float& alpha, int istart);
