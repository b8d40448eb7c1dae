#include "chronology/slpt1.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "chronology/pearsn.h"
#include "chronology/qcksrt.h"
#include "common/constants.h"
#include "plots/scatplt.h"

namespace {

// The fits kept for the plot. The matrices are taken once, on the first call;
// their pages stay untouched (and cost nothing) beyond the points stored, and
// each call gives the per-series ones the rows of its longest series, so that
// their columns lie side by side.
struct Fits {
  Matrix<float> lvlmat{maxyrs, maxser}, sprmat{maxyrs, maxser};
  Matrix<float> poollvl{maxyrs, maxser}, poolspr{maxyrs, maxser};  // used as flat lists
  std::array<int, maxser> npts{};
  std::array<float, maxser> slope{}, aint{};
  std::array<float, maxyrs> t{}, work{};  // transformed values; sorted copies
};

Fits& fits() {
  static Fits f;
  return f;
}

// Smallest and largest of x(1..n) through a sorted copy.
void range_of(const float* x, int n, float* work, float& lo, float& hi) {
  for (int i = 0; i < n; ++i) work[i] = x[i];
  qcksrt(n, work);
  lo = work[0];
  hi = work[n - 1];
}

}  // namespace

void slpt1(int maxyrs_, int maxser_, Matrix<float>& rwmat, const Matrix<int>& iyrtab, int nser,
           float& pmean, int iplot) {
  (void)maxyrs_;
  (void)maxser_;
  Fits& F = fits();
  float* work = F.work.data();
  float psum = 0.0f;
  int npool = 0;
  int nlong = 1;  // a series of n values gives at most n - 1 points
  for (int j = 1; j <= nser; ++j)
    nlong = std::max(nlong, std::min(iyrtab(j, 2) - iyrtab(j, 1) + 1, maxyrs));
  F.lvlmat.set_rows(nlong, 0);  // every point read later is written below
  F.sprmat.set_rows(nlong, 0);
  for (int j = 1; j <= nser; ++j) {
    const int n = std::min(iyrtab(j, 2) - iyrtab(j, 1) + 1, maxyrs);
    float* x = rwmat.col(j);
    float* lvl = F.lvlmat.col(j);
    float* spr = F.sprmat.col(j);

    int np = 0;
    for (int i = 2; i <= n; ++i) {
      const float v = x[i - 1], s = std::fabs(x[i - 1] - x[i - 2]);
      if (v > 0.0f && s > 0.0f) {
        lvl[np] = std::log(v);
        spr[np] = std::log(s);
        F.poollvl.data[npool] = lvl[np];
        F.poolspr.data[npool] = spr[np];
        ++np;
        ++npool;
      }
    }
    F.npts[j - 1] = np;

    // Fewer than two points give no line: such a series keeps its shape (p = 1).
    float b = 0.0f, a = 0.0f;
    if (np >= 1) trend2(np, lvl, spr, b, a);
    float p = 1.0f - b;
    if (np < 2 || !std::isfinite(p)) p = 1.0f;
    if (p < 0.05f) p = 0.0f;
    if (p > 1.0f) p = 1.0f;
    F.slope[j - 1] = std::isfinite(b) ? b : 0.0f;
    F.aint[j - 1] = std::isfinite(a) ? a : 0.0f;
    psum += p;

    if (n < 1) continue;
    float rawmin = 0.0f, rawmax = 0.0f;
    range_of(x, n, work, rawmin, rawmax);
    const float rawrange = rawmax - rawmin;
    if (!(rawrange > 0.0f)) continue;  // all values equal: nothing to rescale to

    // Transformed values are kept apart until their range is known, so that a
    // series they cannot be rescaled for is left as it was.
    float* t = F.t.data();
    for (int i = 0; i < n; ++i) {
      if (p == 0.0f)
        t[i] = x[i] > 0.0f ? std::log(x[i]) : -2.9957323f;
      else
        t[i] = std::pow(x[i] < 0.01f ? 0.01f : x[i], p);
    }
    float tmin = 0.0f, tmax = 0.0f;
    range_of(t, n, work, tmin, tmax);
    const float trange = tmax - tmin;
    if (!(trange > 0.0f) || !std::isfinite(trange)) continue;
    for (int i = 0; i < n; ++i) x[i] = (t[i] - tmin) * rawrange / trange + rawmin;
  }
  pmean = nser > 0 ? psum / static_cast<float>(nser) : 1.0f;

  if (iplot != 0) return;
  float r = 0.0f, pa = 0.0f, pb = 0.0f;
  if (npool >= 2) pearsn(F.poollvl.data, F.poolspr.data, npool, r, pa, pb);
  if (!std::isfinite(r)) r = 0.0f;
  if (!std::isfinite(pa)) pa = 0.0f;
  if (!std::isfinite(pb)) pb = 0.0f;
  scatplt(maxyrs, maxser, F.lvlmat, F.sprmat, F.slope.data(), F.aint.data(), F.npts.data(), nser,
          npool, F.poollvl.data, r, pa, pb);
}
