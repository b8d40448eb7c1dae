#include "chronology/runbar.h"

#include <algorithm>
#include <cmath>

#include "chronology/mnsd.h"
#include "chronology/pearsn.h"
#include "common/constants.h"
#include "platform/console.h"
#include "platform/format.h"

namespace {

// Per-window accumulators of the positive correlations, in window order.
double wsum[maxyrs], wsumsq[maxyrs];
int wnr[maxyrs];
int rowcnt[maxyrs + 1];  // prefix counts of present cells, rowcnt[r] = rows 1..r
int centre_row[maxyrs];  // rows of the windows that yielded an RBAR
float centre_rbar[maxyrs];

// rbar, sd and se of nr kept correlations from their double sums; fewer than
// three leave the no-RBAR marker in all three.
void window_stats(double sum, double sumsq, int nr, float& rbar, float& sd, float& se) {
  if (nr < 3) {
    rbar = sd = se = rbar_none;
    return;
  }
  rbar = static_cast<float>(sum / nr);
  const double rb = rbar;
  // Equal correlations can leave a rounding residue below 0: the sd is then 0.
  const double var = std::max(0.0, (sumsq - nr * rb * rb) / (nr - 1));
  sd = static_cast<float>(std::sqrt(var));
  se = sd / std::sqrt(static_cast<float>(nr));
}

// True when every value of v(1..n) equals the first: the correlation is then
// 0/0 in exact arithmetic, whatever rounding leaves in the single-precision sums.
bool constant(const float* v, int n) {
  for (int t = 1; t < n; ++t)
    if (v[t] != v[0]) return false;
  return true;
}

// The year-by-year pass over the set. Each series is shifted by its own mean
// (a correlation does not change with a shift, and the sums of squares then
// lose little to cancellation); a value that is not finite enters the sums as
// 0 and marks every window that holds it. Per series the window sums of u and
// u^2, its non-finite values and the changes between neighbouring values slide
// with the window; per pair only the sum of products does.
struct SeriesState {
  int fr, lr;        // first and last row of the series within the set
  double shift;      // the series' mean
  double sx, sxx;    // sums over the rows of the current window it holds
  int bad, chg;      // non-finite values and value changes in the window
};
SeriesState ser[maxser + 1];
int bystart[maxser];                       // series ordered by first row
int act[maxser];                           // the series present in the current row, ascending
double uu[maxser], vv[maxser];             // their shifted values: entering row, leaving row
double sxa[maxser], mxa[maxser], inva[maxser];
bool oka[maxser];                          // the series covers the window and has a correlation there
double pxy[static_cast<size_t>(maxser) * (maxser - 1) / 2];  // sums of products, pair (i < j)

size_t tri(int i, int j) { return static_cast<size_t>(j - 1) * (j - 2) / 2 + (i - 1); }

// Positive correlations of every window of nw rows that ends on a window of
// the grid (starts 1, 1 + step, ...), added into wsum, wsumsq and wnr.
void window_correlations(const Matrix<float>& x, const Matrix<int>& iyrtab, int nser, int fy0,
                         int nspan, int nw, int step) {
  int nstart = 0;
  for (int i = 1; i <= nser; ++i) {
    SeriesState& q = ser[i];
    q.fr = std::max(iyrtab(i, 1) - fy0 + 1, 1);
    q.lr = std::min(iyrtab(i, 2) - fy0 + 1, nspan);
    if (q.fr > q.lr) continue;
    const float* c = x.col(i);
    double m = 0.0;
    int k = 0;
    for (int r = q.fr; r <= q.lr; ++r)
      if (std::isfinite(c[r - 1])) {
        m += c[r - 1];
        ++k;
      }
    q.shift = k > 0 ? m / k : 0.0;
    bystart[nstart++] = i;
  }
  std::stable_sort(bystart, bystart + nstart, [](int a, int b) { return ser[a].fr < ser[b].fr; });

  const double n = nw;
  int na = 0, next = 0;
  for (int t = 1; t <= nspan; ++t) {
    const int lrow = t - nw;  // the row leaving the window
    const int s = lrow + 1;   // first row of the window ending at t
    const bool eval = s >= 1 && (s - 1) % step == 0;

    // Series that ended drop out; series that start join, with fresh sums
    // and fresh pair sums against every series already present.
    int keep = 0;
    for (int a = 0; a < na; ++a)
      if (ser[act[a]].lr >= t) act[keep++] = act[a];
    na = keep;
    for (; next < nstart && ser[bystart[next]].fr == t; ++next) {
      const int j = bystart[next];
      SeriesState& q = ser[j];
      q.sx = q.sxx = 0.0;
      q.bad = q.chg = 0;
      int pos = na;
      while (pos > 0 && act[pos - 1] > j) {
        act[pos] = act[pos - 1];
        --pos;
      }
      act[pos] = j;
      ++na;
      for (int a = 0; a < na; ++a) {
        const int i = act[a];
        if (i != j) pxy[i < j ? tri(i, j) : tri(j, i)] = 0.0;
      }
    }

    for (int a = 0; a < na; ++a) {
      const int i = act[a];
      SeriesState& q = ser[i];
      const float* c = x.col(i);
      const float xt = c[t - 1];
      const bool ft = std::isfinite(xt);
      const double u = ft ? xt - q.shift : 0.0;
      q.sx += u;
      q.sxx += u * u;
      q.bad += !ft;
      if (t > q.fr) q.chg += (xt != c[t - 2]);
      double v = 0.0;
      if (lrow >= q.fr) {
        const float xl = c[lrow - 1];
        const bool fl = std::isfinite(xl);
        v = fl ? xl - q.shift : 0.0;
        q.sx -= v;
        q.sxx -= v * v;
        q.bad -= !fl;
        q.chg -= (c[lrow] != xl);
      }
      uu[a] = u;
      vv[a] = v;
      if (eval) {
        oka[a] = false;
        if (s >= q.fr && q.bad == 0 && q.chg > 0) {
          const double dxx = q.sxx - q.sx * q.sx / n;
          if (dxx > 0.0) {
            oka[a] = true;
            sxa[a] = q.sx;
            mxa[a] = q.sx / n;
            inva[a] = 1.0 / std::sqrt(dxx);
          }
        }
      }
    }

    if (!eval) {
      for (int b = 1; b < na; ++b) {
        double* p = pxy + tri(1, act[b]);  // p[i - 1] is pair (i, act[b])
        const double ub = uu[b], vb = vv[b];
        for (int a = 0; a < b; ++a) p[act[a] - 1] += uu[a] * ub - vv[a] * vb;
      }
      continue;
    }
    double sum = 0.0, sumsq = 0.0;
    int nr = 0;
    for (int b = 1; b < na; ++b) {
      double* p = pxy + tri(1, act[b]);
      const double ub = uu[b], vb = vv[b];
      const bool okb = oka[b];
      const double mxb = mxa[b], invb = inva[b];
      for (int a = 0; a < b; ++a) {
        const double sxy = (p[act[a] - 1] += uu[a] * ub - vv[a] * vb);
        if (okb && oka[a]) {
          const float r = static_cast<float>((sxy - sxa[a] * mxb) * inva[a] * invb);
          if (r > 0.0f) {
            sum += r;
            sumsq += static_cast<double>(r) * r;
            ++nr;
          }
        }
      }
    }
    const int k = (s - 1) / step;
    wsum[k] = sum;
    wsumsq[k] = sumsq;
    wnr[k] = nr;
  }
}

// The year table holds the totals row after the last series, and the
// per-series storage above holds maxser series: a count outside both would
// read or write past them.
void check_series(int nser, const Matrix<int>& iyrtab, const char* text) {
  if (nser < 0 || nser + 1 > iyrtab.nrow || nser > maxser) stop(text, 1);
}

}  // namespace

void rrbar(const Matrix<float>& x, float* rlist, const Matrix<int>& iyrtab, int nser, int ws,
           int /*we*/, int& nr, float& rbar, float& sd, float& se, int nw, int capacity) {
  check_series(nser, iyrtab, " rrbar: number of series out of range");
  const int fy0 = iyrtab(nser + 1, 1);
  const int row0 = ws - fy0 + 1;
  double sum = 0.0, sumsq = 0.0;
  nr = 0;
  // A window outside the rows of the set covers no pair.
  if (nw < 1 || row0 < 1 || ws + nw - 1 > iyrtab(nser + 1, 2)) {
    window_stats(sum, sumsq, nr, rbar, sd, se);
    return;
  }
  for (int i = 1; i < nser; ++i) {
    for (int j = i + 1; j <= nser; ++j) {
      const int cs = std::max(iyrtab(i, 1), iyrtab(j, 1));
      const int ce = std::min(iyrtab(i, 2), iyrtab(j, 2));
      if (cs > ws || ce < ws + nw - 1) continue;
      const float* a = x.col(i) + (row0 - 1);
      const float* b = x.col(j) + (row0 - 1);
      if (constant(a, nw) || constant(b, nw)) continue;
      float r, ia, ib;
      pearsn(a, b, nw, r, ia, ib);
      if (r > 0.0f) {
        if (nr < capacity) rlist[nr] = r;
        sum += r;
        sumsq += static_cast<double>(r) * r;
        ++nr;
      }
    }
  }
  window_stats(sum, sumsq, nr, rbar, sd, se);
}

void runbar(const Matrix<float>& x, Matrix<float>& crnadj, const Matrix<int>& iyrtab, int nser,
            Matrix<float>& rbtab, Matrix<float>& rbser, int& nseg, int& nw, int& nover,
            TextFile& unit, int iquiet) {
  nseg = 0;
  check_series(nser, iyrtab, " runbar: number of series out of range");
  if (nw % 2 == 0) {
    nover = nw;
    nw = nw + 1;
  }
  const int step = nw - nover;
  if (nw < 1 || step < 1) stop(" runbar: window width must be positive and above its overlap", 1);
  const int fy0 = iyrtab(nser + 1, 1), ly0 = iyrtab(nser + 1, 2);
  const int nspan = ly0 - fy0 + 1;
  if (nspan < 1 || nspan > maxyrs) stop(" runbar: the years of the data set are out of range", 1);
  if (iquiet == 0) {
    con_write("(/1x,'Running RBAR window length: ',t37,i5)", {nw});
    con_write("(1x,'Running RBAR window overlap: ',t37,i5)", {nover});
  }

  // Windows k = 0..nwin-1 start at fy0 + k step; only those ending by ly0 count.
  const int nwin = (nspan - 1 + step) / step;
  std::fill(wsum, wsum + nwin, 0.0);
  std::fill(wsumsq, wsumsq + nwin, 0.0);
  std::fill(wnr, wnr + nwin, 0);

  window_correlations(x, iyrtab, nser, fy0, nspan, nw, step);

  // Present cells per row over every column, for the windows' mean depth.
  std::fill(rowcnt, rowcnt + nspan + 1, 0);
  for (int i = 1; i <= nser; ++i) {
    const float* c = x.col(i);
    for (int r = 0; r < nspan; ++r) rowcnt[r + 1] += (c[r] != rmiss);
  }
  for (int r = 1; r <= nspan; ++r) rowcnt[r] += rowcnt[r - 1];

  for (int k = 0; k < nwin; ++k) {
    const int ws = fy0 + k * step, we = ws + nw - 1;
    if (we > ly0) continue;
    float rbar, sd, se;
    window_stats(wsum[k], wsumsq[k], wnr[k], rbar, sd, se);
    if (rbar == rbar_none) continue;
    const int centre = ws + nw / 2;
    ++nseg;
    rbtab(nseg, 1) = static_cast<float>(centre);
    rbtab(nseg, 2) = static_cast<float>(wnr[k]);
    rbtab(nseg, 3) = rbar;
    rbtab(nseg, 4) = sd;
    rbtab(nseg, 5) = se;
    const int r0 = ws - fy0 + 1;
    const float nbar = static_cast<float>(rowcnt[r0 + nw - 1] - rowcnt[r0 - 1]) / static_cast<float>(nw);
    rbtab(nseg, 6) = rbar / ((1.0f - rbar) / nbar + rbar);
    rbtab(nseg, 7) = nbar;
    centre_row[nseg - 1] = centre - fy0 + 1;
    centre_rbar[nseg - 1] = rbar;
    rbser(centre - fy0 + 1, 2) = rbar;
  }
  if (iquiet == 0) con_write("(1x,'Running RBAR segments calculated: ',t37,i5)", {nseg});

  file_write_line(unit, " YEAR     NC   RBAR1    EPS1   NEFF1   RBAR2    EPS2   NEFF2");
  if (nseg == 0) {
    // No window has an RBAR: nothing may stand in for it, so the chronology
    // stays as it is and the table says so with the marker.
    con_line(" Running RBAR: no window has three positive correlations; chronology not adjusted");
    for (int i = 1; i <= nspan; ++i) {
      for (int c = 2; c <= 5; ++c) rbser(i, c) = rbar_none;
      crnadj(i, 2) = crnadj(i, 3) = crnadj(i, 1);
      const float m = rbar_none;
      file_write(unit, "(i5,i7,6f8.3)",
                 {fy0 + i - 1, static_cast<int>(rbser(i, 1)), m, m, m, m, m, m});
    }
    return;
  }

  // Column 2 between and beyond the centres: the ends take the nearest
  // window's RBAR; rows between two centres (a step above one, or windows that
  // yielded none) lie on the straight line between them.
  for (int r = 1; r < centre_row[0]; ++r) rbser(r, 2) = centre_rbar[0];
  for (int r = centre_row[nseg - 1] + 1; r <= nspan; ++r) rbser(r, 2) = centre_rbar[nseg - 1];
  for (int g = 0; g + 1 < nseg; ++g) {
    const int ra = centre_row[g], rb = centre_row[g + 1];
    const float va = centre_rbar[g], vb = centre_rbar[g + 1];
    for (int r = ra + 1; r < rb; ++r)
      rbser(r, 2) = va + (vb - va) * static_cast<float>(r - ra) / static_cast<float>(rb - ra);
  }

  // RBAR2: the mean of column 2 over each run of rows with the same depth.
  for (int r = 1; r <= nspan;) {
    const int depth = static_cast<int>(rbser(r, 1));
    int e = r;
    float s = 0.0f;
    while (e <= nspan && static_cast<int>(rbser(e, 1)) == depth) s += rbser(e++, 2);
    const float m = s / static_cast<float>(e - r);
    for (int q = r; q < e; ++q) rbser(q, 4) = m;
    r = e;
  }

  float cm, csd;
  mnsd(crnadj.col(1), nspan, cm, csd);
  for (int i = 1; i <= nspan; ++i) {
    const float n = rbser(i, 1), r1 = rbser(i, 2), r2 = rbser(i, 4);
    const float neff1 = n / ((n - 1.0f) * r1 + 1.0f);
    const float neff2 = n / ((n - 1.0f) * r2 + 1.0f);
    rbser(i, 3) = neff1;
    rbser(i, 5) = neff2;
    crnadj(i, 2) = cm + (crnadj(i, 1) - cm) * std::sqrt(neff1 * r1);
    crnadj(i, 3) = cm + (crnadj(i, 1) - cm) * std::sqrt(neff2 * r2);
    const float eps1 = n * r1 / ((1.0f - r1) + n * r1);
    const float eps2 = n * r2 / ((1.0f - r2) + n * r2);
    file_write(unit, "(i5,i7,6f8.3)",
               {fy0 + i - 1, static_cast<int>(n), r1, eps1, neff1, r2, eps2, neff2});
  }
}
