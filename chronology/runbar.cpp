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

// Sliding sums of one pair over its common rows: values shifted by the pair's
// values at the first row of the current pass (correlation does not change
// with a shift, and the sums of squares then lose little to cancellation).
struct PairSums {
  const float* x;
  const float* y;  // element row r at [r - 1]
  int nw;
  double cx = 0, cy = 0, sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
  int badx = 0, bady = 0, chgx = 0, chgy = 0;  // non-finite values, changes in the window

  void add(int r, int sign) {
    const float a = x[r - 1], b = y[r - 1];
    const bool fa = std::isfinite(a), fb = std::isfinite(b);
    const double u = fa ? a - cx : 0.0, v = fb ? b - cy : 0.0;
    sx += sign * u;
    sy += sign * v;
    sxx += sign * u * u;
    syy += sign * v * v;
    sxy += sign * u * v;
    badx += sign * !fa;
    bady += sign * !fb;
  }
  // A value differs from the one before it (both inside the window).
  void change(int r, int sign) {
    chgx += sign * (x[r - 1] != x[r - 2]);
    chgy += sign * (y[r - 1] != y[r - 2]);
  }
  // Sums over rows s..s+nw-1 from scratch.
  void restart(int s) {
    cx = std::isfinite(x[s - 1]) ? x[s - 1] : 0.0;
    cy = std::isfinite(y[s - 1]) ? y[s - 1] : 0.0;
    sx = sy = sxx = syy = sxy = 0;
    badx = bady = chgx = chgy = 0;
    for (int r = s; r < s + nw; ++r) {
      add(r, 1);
      if (r > s) change(r, 1);
    }
  }
  // From window s to window s+1.
  void slide(int s) {
    add(s, -1);
    change(s + 1, -1);
    add(s + nw, 1);
    change(s + nw, 1);
  }
  // The window's correlation, or false when it has none (a constant series or
  // a value that is not finite gives pearsn's 0/0 or NaN).
  bool r(float& rf) const {
    if (badx || bady || chgx == 0 || chgy == 0) return false;
    const double n = nw;
    const double dxx = sxx - sx * sx / n, dyy = syy - sy * sy / n, dxy = sxy - sx * sy / n;
    if (!(dxx > 0.0) || !(dyy > 0.0)) return false;
    rf = static_cast<float>(dxy / std::sqrt(dxx * dyy));
    return true;
  }
};

constexpr int refresh = 512;  // slides between recomputations of a pair's sums

}  // namespace

void rrbar(const Matrix<float>& x, float* rlist, const Matrix<int>& iyrtab, int nser, int ws,
           int /*we*/, int& nr, float& rbar, float& sd, float& se, int nw, int capacity) {
  const int fy0 = iyrtab(nser + 1, 1);
  const int row0 = ws - fy0 + 1;
  double sum = 0.0, sumsq = 0.0;
  nr = 0;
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
  if (nw % 2 == 0) {
    nover = nw;
    nw = nw + 1;
  }
  const int step = nw - nover;
  if (step < 1) stop(" runbar: window overlap must be less than the window width", 1);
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

  // Every pair once: its sums slide along the windows its common period
  // covers. Pairs are taken in (i, j) order, so each window's double sums add
  // the correlations in the same order as rrbar does.
  for (int i = 1; i < nser; ++i) {
    for (int j = i + 1; j <= nser; ++j) {
      const int cs = std::max({iyrtab(i, 1), iyrtab(j, 1), fy0});
      const int ce = std::min({iyrtab(i, 2), iyrtab(j, 2), ly0});
      if (ce - cs + 1 < nw) continue;
      const int k0 = (cs - fy0 + step - 1) / step;
      const int k1 = (ce - nw + 1 - fy0) / step;
      if (k0 > k1) continue;
      PairSums p{x.col(i), x.col(j), nw};
      int s = k0 * step + 1;  // first row of the current window
      p.restart(s);
      for (int k = k0;; ++k) {
        float r;
        if (p.r(r) && r > 0.0f) {
          wsum[k] += r;
          wsumsq[k] += static_cast<double>(r) * r;
          ++wnr[k];
        }
        if (k == k1) break;
        const int next = s + step;
        if (step >= nw || (next - 1) % (refresh * step) == 0) {
          p.restart(next);
        } else {
          for (; s < next; ++s) p.slide(s);
        }
        s = next;
      }
    }
  }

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
