// Cubic smoothing splines with a stiffness in years per row of the system.
#include "detrend/spline.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "common/constants.h"
#include "common/parallel.h"
#include "platform/console.h"

namespace {

// Work storage of the system, double precision, kept for the whole run.
struct SplineWork {
  double p[maxyrs];     // smoothing parameter of each row
  double l2[maxyrs];    // factor, second sub-diagonal: L(i, i-2)
  double l1[maxyrs];    // factor, first sub-diagonal:  L(i, i-1)
  double rd[maxyrs];    // reciprocal of the diagonal factor of each row
  double s[maxyrs];     // right side, then the solution
  double cp[maxyrs];    // the smoothing parameter each factor row was made with
  double cv[maxyrs];    // the squared diagonal factor of each row, before its root
  int factored = 0;     // rows 0..factored-1 of l2, l1, rd, cp, cv are valid
  float z[maxyrs];      // the flattened curve of nonincr
  int ls[maxyrs];       // the stiffness vector of nonincr
};
// One per thread: series are fitted on several at once.
SplineWork& spline_work() { return thread_work<SplineWork>(); }

constexpr double pi = 3.14159265358979323846;

// The smoothing parameter at which a sine of period t (years) keeps half its
// amplitude.
double smoothing_parameter_of(int t) {
  double w = 2.0 * pi / t;
  double c = std::cos(w);
  return 6.0 * (c - 1.0) * (c - 1.0) / (c + 2.0);
}

// The same, kept per stiffness: the age-dependent splines ask for one value
// per row on every fit, and the cosine was a visible part of the run.
double smoothing_parameter(int t) {
  struct Known {
    std::vector<double> value;  // per stiffness, NaN until made
  };
  Known& k = thread_work<Known>();
  if (t < 1 || t > maxyrs) return smoothing_parameter_of(t);
  if (k.value.size() <= static_cast<size_t>(t)) k.value.resize(t + 1, std::nan(""));  // as far as asked
  if (std::isnan(k.value[t])) k.value[t] = smoothing_parameter_of(t);
  return k.value[t];
}

// Stops the run on a series longer than the work storage.
void check_length(int n) {
  if (n > maxyrs) {
    con_line("");
    con_line(" *** series too long for spline subroutine ***");
    con_line("  *** enlarge mxy parameter in subroutine ***");
    con_line("");
    stop("", 1);
  }
}

// The shared solver: wk.p(1..n-2) holds each row's smoothing parameter.
// Factorises the band, solves for the second differences and writes yfit.
// Returns false (marker set, console line) when the system is not positive
// definite.
bool solve(int n, const float* y, float* yfit) {
  SplineWork& wk = spline_work();
  const int m = n - 2;
  double* p = wk.p;
  double* l2 = wk.l2;
  double* l1 = wk.l1;
  double* rd = wk.rd;
  double* s = wk.s;
  const double tol = 1.0 / (16.0 * m);

  // Row i of the factor depends only on p(0..i), and the runs refit series of
  // the same lengths and stiffness again and again: rows whose parameters
  // match the last factorisation are kept, and only the test is redone.
  bool same = true;
  for (int i = 0; i < m; ++i) {
    // Row i+1: A(i,i) = 6 + 4/3 p(i), A(i,i-1) = -4 + 1/3 p(i), A(i,i-2) = 1.
    const double x = 6.0 + (4.0 / 3.0) * p[i];
    same = same && i < wk.factored && p[i] == wk.cp[i];
    if (same) {
      if (!(x + tol * wk.cv[i] > x)) {
        con_line(">> sbr spline: matrix not positive definite");
        yfit[0] = spline_notpd;
        return false;
      }
      continue;
    }
    wk.factored = i;  // rows from here on are made anew
    double v = x;
    if (i >= 2) {
      l2[i] = 1.0 * rd[i - 2];
      v -= l2[i] * l2[i];
    }
    if (i >= 1) {
      double a = -4.0 + (1.0 / 3.0) * p[i];
      if (i >= 2) a -= l2[i] * l1[i - 1];
      l1[i] = a * rd[i - 1];
      v -= l1[i] * l1[i];
    }
    if (!(x + tol * v > x)) {
      con_line(">> sbr spline: matrix not positive definite");
      yfit[0] = spline_notpd;
      return false;
    }
    rd[i] = 1.0 / std::sqrt(v);
    wk.cp[i] = p[i];
    wk.cv[i] = v;
    wk.factored = i + 1;
  }

  // Right side, second differences of y; forward then back substitution.
  for (int i = 0; i < m; ++i) {
    double r = static_cast<double>(y[i]) - 2.0 * static_cast<double>(y[i + 1]) +
               static_cast<double>(y[i + 2]);
    if (i >= 2) r -= l2[i] * s[i - 2];
    if (i >= 1) r -= l1[i] * s[i - 1];
    s[i] = r * rd[i];
  }
  for (int i = m - 1; i >= 0; --i) {
    double z = s[i];
    if (i + 1 < m) z -= l1[i + 1] * s[i + 1];
    if (i + 2 < m) z -= l2[i + 2] * s[i + 2];
    s[i] = z * rd[i];
  }

  // yfit = y - Q s, Q the n x m second-difference matrix (m >= 2). Each
  // yfit(i) reads only y(i), so y and yfit may share storage.
  for (int i = 0; i < m; ++i) {
    double d;
    if (i == 0) d = s[0];
    else if (i == 1) d = s[1] - 2.0 * s[0];
    else d = s[i - 2] - 2.0 * s[i - 1] + s[i];
    yfit[i] = y[i] - static_cast<float>(d);
  }
  yfit[n - 2] = y[n - 2] - static_cast<float>(s[m - 2] - 2.0 * s[m - 1]);
  yfit[n - 1] = y[n - 1] - static_cast<float>(s[m - 1]);
  return true;
}

}  // namespace

void spline(int n, const float* y, float* yfit, float& p, int nyrs) {
  SplineWork& wk = spline_work();
  if (n < 4) {
    yfit[0] = spline_few;
    return;
  }
  check_length(n);
  if (nyrs == 0) {
    yfit[0] = spline_notpd;
    return;
  }
  const double pp = smoothing_parameter(nyrs);
  p = static_cast<float>(pp);
  for (int i = 0; i < n - 2; ++i) wk.p[i] = pp;
  solve(n, y, yfit);
}

void spline1(int n, const float* y, float* yfit, int nyrs) {
  SplineWork& wk = spline_work();
  if (n < 4) {
    yfit[0] = spline_few;
    return;
  }
  check_length(n);
  if (nyrs == 9) {
    for (int i = 1; i <= n - 2; ++i) wk.p[i - 1] = smoothing_parameter(i + 8 < n ? i + 8 : n);
  } else {
    if (nyrs == 8) nyrs = 20;
    if (nyrs == 0) {
      yfit[0] = spline_notpd;
      return;
    }
    const double pp = smoothing_parameter(nyrs);
    for (int i = 0; i < n - 2; ++i) wk.p[i] = pp;
  }
  solve(n, y, yfit);
}

void spline2(int n, const float* y, float* yfit, const int* ls) {
  SplineWork& wk = spline_work();
  if (n < 4) {
    yfit[0] = spline_few;
    return;
  }
  check_length(n);
  for (int i = 0; i < n - 2; ++i) {
    if (ls[i] == 0) {
      yfit[0] = spline_notpd;
      return;
    }
    wk.p[i] = smoothing_parameter(ls[i]);
  }
  solve(n, y, yfit);
}

void lsmake(int /*capacity*/, int n, int istart, int* ls) {
  ls[0] = istart;
  for (int i = 1; i < n; ++i) ls[i] = ls[i - 1] + 1;
}

void nonincr(float* curv, int n, int istart) {
  SplineWork& wk = spline_work();
  float* z = wk.z;
  for (int i = 0; i < n; ++i) z[i] = curv[i];
  int m = n;
  while (m > 1 && z[m - 1] > z[m - 2]) --m;
  if (m >= n) return;
  for (int i = m; i < n; ++i) z[i] = z[m - 1];
  lsmake(maxyrs, n, istart, wk.ls);
  spline2(n, z, curv, wk.ls);
}
