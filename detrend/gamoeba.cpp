/*
 * Fits a growth model by moving a simplex of trial parameter sets downhill on the sum of squared
 * residuals. gamoeba builds and scores the start simplex, passes it to amoeba and draws the curve
 * from row 1 of the result. Each round amoeba ranks the vertices and has ametry try to replace the
 * worst one, using gamoff for the score. The vertices p, their values vals and the column sums
 * psum must stay in step, so code that changes a vertex updates all three.
 */
#include "detrend/gamoeba.h"

#include <cmath>
#include <utility>

#include "platform/console.h"

namespace {

// Tested once per round, so the count can pass it: a round begun at 1999 that shrinks a
// 5-parameter simplex ends at 2006.
const int itmax = 2000;
const float gtol = 1.0e-5f;

// The start simplex's step of each parameter, by model (vertex k+1 is this
// step in parameter k and 0 elsewhere, not the start vertex plus the step).
const float steps[3][5] = {
    {1.0f, -0.01f, 0.1f, 0.0f, 0.0f},        // model 1: a, c, d
    {1.0f, -0.01f, 1.0f, 0.1f, 0.0f},        // model 2: a, c, p, d
    {1.0f, 1.0f, -0.01f, 1.0f, 0.1f},        // model 3: a, b, c, p, d
};

struct Model {
  double a, b, c, p, d;
};

Model params(const float* v, int model) {
  if (model == 1) return {v[0], 0.0, v[1], 0.0, v[2]};
  if (model == 2) return {v[0], 1.0, v[1], v[2], v[3]};
  return {v[0], v[1], v[2], v[3], v[4]};
}

// Bring the best vertex and its value into row 1, where the caller reads it.
void best_to_row1(Matrix<float>& p, float* vals, int ndim, int ilo) {
  if (ilo == 1) return;
  std::swap(vals[0], vals[ilo - 1]);
  for (int j = 1; j <= ndim; ++j) std::swap(p(1, j), p(ilo, j));
}

void sum_vertices(const Matrix<float>& p, int ndim, float* psum) {
  for (int j = 1; j <= ndim; ++j) {
    float s = 0.0f;
    for (int i = 1; i <= ndim + 1; ++i) s += p(i, j);
    psum[j - 1] = s;
  }
}

}  // namespace

float gamoff(const float* v, int /*np*/, int nmax, int m, const float* x, const float* y,
             int model) {
  if (m > nmax) {
    con_write("(/1x,'in gamoff ne > nemax: ',2i10)", {m, nmax});
    con_pause("bye.");
    stop(" ", 1);
  }
  const Model q = params(v, model);
  double s = 0.0;
  for (int i = 0; i < m; ++i) {
    const double u = static_cast<double>(x[i]) + q.p;
    if (u < 0.0) {
      con_write("(/1x,'in gamoff tmd ',a,' 0 at xd.',2d17.10)",
                {"\xB2", u, static_cast<double>(x[i])});
      con_pause("this is a fatal condition.");
      stop(" ", 1);
    }
    // At u = 0 with b > 0 the logarithm is minus infinity and the exponential 0, which leaves d as
    // the model value.
    const double r = q.a * std::exp(q.c * u + q.b * std::log(u)) + q.d - static_cast<double>(y[i]);
    s += r * r;
  }
  return static_cast<float>(s);
}

float ametry(Matrix<float>& p, float* vals, float* psum, int /*mp*/, int np, int ndim, int ihi,
             float fac, int model, int nmax, int m, const float* x, const float* y) {
  float ptry[5] = {0, 0, 0, 0, 0};
  // psum includes the worst vertex, and these factors take it out again. With ndim = 3 and fac =
  // -1 they are 2/3 and 5/3: for a worst coordinate 6 and others 1, 2, 3 the trial is 8 - 10 = -2,
  // the mirror image of 6 about the mean 2.
  const float fac1 = (1.0f - fac) / static_cast<float>(ndim);
  const float fac2 = fac1 - fac;
  for (int j = 1; j <= ndim; ++j) ptry[j - 1] = fac1 * psum[j - 1] - fac2 * p(ihi, j);
  // The shift p must keep t + p positive.
  if ((model == 2 || model == 3) && ptry[ndim - 2] <= 0.0f) ptry[ndim - 2] = 0.0f;
  // Scored after the shift is clamped, so a stored vertex and its value belong to the same point.
  const float ytry = gamoff(ptry, np, nmax, m, x, y, model);
  if (ytry < vals[ihi - 1]) {
    vals[ihi - 1] = ytry;
    for (int j = 1; j <= ndim; ++j) {
      // The sum must change before the next line overwrites the old coordinate it subtracts.
      psum[j - 1] = psum[j - 1] - p(ihi, j) + ptry[j - 1];
      p(ihi, j) = ptry[j - 1];
    }
  }
  return ytry;
}

void amoeba(Matrix<float>& p, float* vals, int mp, int np, int ndim, int& nfunk, float ftol,
            int model, int nmax, int m, const float* x, const float* y) {
  const int mpts = ndim + 1;
  float psum[5];
  float v[5] = {0, 0, 0, 0, 0};
  nfunk = 0;
  sum_vertices(p, ndim, psum);
  for (;;) {
    int ilo = 1, ihi, inhi;
    // Seeding from the first two vertices keeps worst and second worst distinct. Values 3, 1, 5, 4
    // end with ihi = 3, inhi = 4 and ilo = 2.
    if (vals[0] > vals[1]) {
      ihi = 1;
      inhi = 2;
    } else {
      ihi = 2;
      inhi = 1;
    }
    for (int i = 1; i <= mpts; ++i) {
      if (vals[i - 1] <= vals[ilo - 1]) ilo = i;
      if (vals[i - 1] > vals[ihi - 1]) {
        inhi = ihi;
        ihi = i;
      } else if (vals[i - 1] > vals[inhi - 1] && i != ihi) {
        inhi = i;
      }
    }
    // Both values 0 give 0/0, which never meets the tolerance: such a fit
    // runs to the evaluation limit.
    const float rtol = 2.0f * std::fabs(vals[ihi - 1] - vals[ilo - 1]) /
                       (std::fabs(vals[ihi - 1]) + std::fabs(vals[ilo - 1]));
    if (rtol < ftol) {
      best_to_row1(p, vals, ndim, ilo);
      return;
    }
    if (nfunk >= itmax) {
      con_pause("itmax exceeded in amoeba");
      best_to_row1(p, vals, ndim, ilo);
      return;
    }
    // Charges two evaluations in advance; the branch that stops after the reflection gives one
    // back.
    nfunk += 2;
    float ytry = ametry(p, vals, psum, mp, np, ndim, ihi, -1.0f, model, nmax, m, x, y);
    if (ytry <= vals[ilo - 1]) {
      ametry(p, vals, psum, mp, np, ndim, ihi, 2.0f, model, nmax, m, x, y);
    } else if (ytry >= vals[inhi - 1]) {
      // Read after the reflection, which may already have replaced the worst vertex, so the
      // contraction has to beat the better of the two.
      const float ysave = vals[ihi - 1];
      ytry = ametry(p, vals, psum, mp, np, ndim, ihi, 0.5f, model, nmax, m, x, y);
      if (ytry >= ysave) {
        for (int i = 1; i <= mpts; ++i) {
          // The best vertex is the fixed point of the shrink, so its stored value stays valid.
          if (i == ilo) continue;
          for (int j = 1; j <= ndim; ++j) {
            p(i, j) = 0.5f * (p(i, j) + p(ilo, j));
            v[j - 1] = p(i, j);
          }
          vals[i - 1] = gamoff(v, np, nmax, m, x, y, model);
        }
        nfunk += ndim;
        // A shrink moves ndim vertices at once, past what ametry's running update covers, so the
        // sums are rebuilt.
        sum_vertices(p, ndim, psum);
      }
    } else {
      nfunk -= 1;
    }
  }
}

void gamoeba(Matrix<float>& p, float* vals, float* work, int mp, int np, int ndim, int& nfunk,
             int model, int nmax, int n, int m, const float* x, const float* y, float* curve,
             float& fval) {
  for (int j = 1; j <= np; ++j) work[j - 1] = p(1, j);
  vals[0] = gamoff(work, np, nmax, m, x, y, model);
  const float* step = steps[model - 1];
  for (int k = 1; k <= ndim; ++k) {
    for (int j = 1; j <= ndim; ++j) {
      // For model 1 the third vertex is (0, -0.01, 0), a curve that is zero everywhere.
      p(k + 1, j) = (j == k) ? step[j - 1] : 0.0f;
      work[j - 1] = p(k + 1, j);
    }
    vals[k] = gamoff(work, np, nmax, m, x, y, model);
  }
  amoeba(p, vals, mp, np, ndim, nfunk, gtol, model, nmax, m, x, y);
  fval = vals[0];

  float a, b, c, sh, d;
  if (model == 1) {
    a = p(1, 1), b = 0.0f, c = p(1, 2), sh = 0.0f, d = p(1, 3);
  } else if (model == 2) {
    a = p(1, 1), b = 1.0f, c = p(1, 2), sh = p(1, 3), d = p(1, 4);
  } else {
    a = p(1, 1), b = p(1, 2), c = p(1, 3), sh = p(1, 4), d = p(1, 5);
  }
  // Drawn at t = 1..n whatever x holds, so it matches the fitted model only if x(i) = i; positions
  // past m extrapolate.
  for (int t = 1; t <= n; ++t) {
    const float u = static_cast<float>(t) + sh;
    curve[t - 1] = a * std::exp(b * std::log(u) + c * u) + d;
  }
}
