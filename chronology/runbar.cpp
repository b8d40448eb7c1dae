#include "chronology/runbar.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "chronology/mnsd.h"
#include "chronology/pearsn.h"
#include "common/constants.h"
#include "common/parallel.h"
#include "platform/console.h"
#include "platform/format.h"

namespace {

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

typedef double d4 __attribute__((vector_size(32)));
// The vector loops are also built for AVX2, taken when the processor has it:
// the same operations on wider registers give the same results. The choice
// is made while the program loads, before a sanitizer's run time is ready,
// so sanitizer builds keep the one version.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || !defined(__x86_64__)
#define TV_WIDE
#else
#define TV_WIDE __attribute__((target_clones("avx512f", "avx2", "default")))
#endif
typedef float f4 __attribute__((vector_size(16)));
typedef int i4 __attribute__((vector_size(16)));
// Eight lanes for the correlations of a row: one AVX-512 register, two of
// AVX2, four of SSE2, the same operations lane by lane whichever is taken.
typedef double d8 __attribute__((vector_size(64)));
typedef float f8 __attribute__((vector_size(32)));
typedef int i8 __attribute__((vector_size(32)));

// The year-by-year pass over the set. Each series is shifted by its own mean
// (a correlation does not change with a shift, and the sums of squares then
// lose little to cancellation); a value that is not finite enters the sums as
// 0 and marks every window that holds it. Per series the window sums of u and
// u^2, its non-finite values and the changes between neighbouring values slide
// with the window; per pair only the sum of products does.
//
// The pair sums of series k are a row over the series i < k, stored from the
// lowest series that shares a year with k. Each year a row is updated over
// the contiguous range from the lowest present series up to k, series absent
// that year taking 0 for their values: the update vectorises, and rows are
// spread over threads. A window's sums are each row's sums added in row
// order, so they depend on the data alone, never on the threads.
struct SeriesState {
  int fr, lr;        // first and last row of the series within the set
  double shift;      // the series' mean
  double sx, sxx;    // sums over the rows of the current window it holds
  int bad, chg;      // non-finite values and value changes in the window
  int joined;        // the row it joined the pass
};

// A row's positive correlations of one window: their count and their sums.
struct RowOut {
  double sum, sumsq;
  int nr;
};

// A correlation counts only when positive.
inline void keep_positive(float r, RowOut& ro) {
  if (r > 0.0f) {
    ro.sum += r;
    ro.sumsq += static_cast<double>(r) * r;
    ++ro.nr;
  }
}

// Years are taken in blocks: the series' bookkeeping of each year of a block
// is made first and kept, then each row is brought through all the years of
// the block while it sits in the processor's cache, so that the pair sums,
// the largest storage, are read and written once a block rather than once a
// year. Every pair sees the same operations in the same order of years. Each
// year of a block keeps arrays by series, so a longer block costs more
// memory than it saves time.
constexpr int block_years = 4;

// What the rows need of one year: its present series, its joiners, and by
// series (1-based) the shifted entering and leaving values (0 when absent)
// and, on a window, the series' window sum and 1 / sqrt of its sum of
// squared deviations.
struct Year {
  int t = 0;                     // the row of the set
  double nw = 0;                 // the window's width
  bool eval = false;             // a window ends here
  bool sparse = false;           // under half the series of the range present
  std::vector<int> act;          // the series present, ascending
  std::vector<int> joiners;      // the series joining, ascending
  // sxa and inva are 0 for a series without a correlation there, so that
  // its pairs come out as 0 and are not kept; the mean is sxa / nw.
  std::vector<double> uu, vv, sxa, inva;
  std::vector<RowOut> out;       // by series: its row's sums on the window
};

struct Pass {
  std::vector<SeriesState> ser;  // 1-based by series
  std::vector<int> bystart;      // series ordered by first row
  std::vector<int> rlo;          // lowest series sharing a year with the series
  // Sums of products: the row of each present series, made when it joins
  // and freed after the block it leaves in, so the storage follows the depth
  // of the set.
  std::vector<std::unique_ptr<double[]>> row;
  Year year[block_years];
  std::vector<int> rows;         // series with a row in the block, ascending
  std::vector<size_t> pos;       // per such row: start of its work
  std::vector<int> cut;          // rows of each part
};

// Length of the row of series k: the series from rlo[k] below k (at least
// one cell, so that every present series has a row).
int row_length(const Pass& ps, int k) { return std::max(k - ps.rlo[k], 1); }

// p(1..len) += u(i) ub - v(i) vb.
TV_WIDE void add_products(double* __restrict p, const double* __restrict u, const double* __restrict v,
                  int len, double ub, double vb) {
  int m = 0;
  for (; m + 4 <= len; m += 4) {
    d4 pm, um, vm;
    std::memcpy(&pm, p + m, sizeof pm);
    std::memcpy(&um, u + m, sizeof um);
    std::memcpy(&vm, v + m, sizeof vm);
    pm += um * ub - vm * vb;
    std::memcpy(p + m, &pm, sizeof pm);
  }
  for (; m < len; ++m) p[m] += u[m] * ub - v[m] * vb;
}

// As add_products, with the correlation of each pair where both series have
// one: the positive ones are counted and summed (with their squares) into ro.
// The sums run in eight lanes over the positions of the row, the lanes added
// pairwise at the end, then the positions left over one by one: an order
// fixed by the row alone.
TV_WIDE void add_products_correlate(double* __restrict p, const double* __restrict u,
                           const double* __restrict v, const double* __restrict sx,
                           const double* __restrict iv, int len,
                           double ub, double vb, double mxb, double invb, RowOut& ro) {
  d8 s1 = {0, 0, 0, 0, 0, 0, 0, 0}, s2 = s1;
  i8 cnt = {0, 0, 0, 0, 0, 0, 0, 0};
  int m = 0;
  for (; m + 8 <= len; m += 8) {
    d8 pm, um, vm, sm, im;
    std::memcpy(&pm, p + m, sizeof pm);
    std::memcpy(&um, u + m, sizeof um);
    std::memcpy(&vm, v + m, sizeof vm);
    std::memcpy(&sm, sx + m, sizeof sm);
    std::memcpy(&im, iv + m, sizeof im);
    pm += um * ub - vm * vb;
    std::memcpy(p + m, &pm, sizeof pm);
    const f8 r = __builtin_convertvector((pm - sm * mxb) * im * invb, f8);
    const i8 keep = r > 0.0f;
    const d8 x = __builtin_convertvector((f8)((i8)r & keep), d8);  // 0 where not kept
    s1 += x;
    s2 += x * x;
    cnt -= keep;
  }
  ro.sum = ((s1[0] + s1[1]) + (s1[2] + s1[3])) + ((s1[4] + s1[5]) + (s1[6] + s1[7]));
  ro.sumsq = ((s2[0] + s2[1]) + (s2[2] + s2[3])) + ((s2[4] + s2[5]) + (s2[6] + s2[7]));
  ro.nr = ((cnt[0] + cnt[1]) + (cnt[2] + cnt[3])) + ((cnt[4] + cnt[5]) + (cnt[6] + cnt[7]));
  for (; m < len; ++m) {
    const double sxy = (p[m] += u[m] * ub - v[m] * vb);
    keep_positive(static_cast<float>((sxy - sx[m] * mxb) * iv[m] * invb), ro);
  }
}

// The row of series k = y.act[b] for the year y (a row made this year is
// already clear): reset where a pair is new,
// the products of the year added, and on a window the positive correlations
// of the row's pairs counted and summed into ro. Dense rows run over every
// series from the lowest present one up to k; sparse ones (few series
// present in that range) over the present series below k, their sums in that
// order.
void update_row(Pass& ps, const Year& y, int b, RowOut& ro) {
  const int k = y.act[b], lo = y.act[0];
  const int len = y.sparse ? b : k - lo;
  double* __restrict p = ps.row[k].get() + (lo - ps.rlo[k]);
  if (ps.ser[k].joined != y.t)
    for (int j : y.joiners)
      if (j >= lo && j < k) p[j - lo] = 0.0;
  const double ub = y.uu[k], vb = y.vv[k];
  const bool okb = y.eval && y.inva[k] != 0.0;
  const double mxb = y.sxa[k] / y.nw, invb = y.inva[k];
  ro = RowOut{0.0, 0.0, 0};
  if (y.sparse) {
    for (int a = 0; a < b; ++a) {
      const int i = y.act[a];
      const double sxy = (p[i - lo] += y.uu[i] * ub - y.vv[i] * vb);
      if (okb) keep_positive(static_cast<float>((sxy - y.sxa[i] * mxb) * y.inva[i] * invb), ro);
    }
  } else if (!okb) {
    add_products(p, y.uu.data() + lo, y.vv.data() + lo, len, ub, vb);
  } else {
    add_products_correlate(p, y.uu.data() + lo, y.vv.data() + lo, y.sxa.data() + lo,
                           y.inva.data() + lo, len, ub, vb, mxb, invb, ro);
  }
}

// The pair rows are the largest storage of a run and are made while the data
// are held: memory the allocator keeps free (in every thread's arena) goes
// back to the system around them, so that the peak is the data plus the rows.
void give_back_free_memory() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

// Positive correlations of every window of nw rows that ends on a window of
// the grid (starts 1, 1 + step, ...), into wsum, wsumsq and wnr.
void window_correlations(const Matrix<float>& x, const Matrix<int>& iyrtab, int nser, int fy0,
                         int nspan, int nw, int step, double* wsum, double* wsumsq, int* wnr) {
  Pass ps;
  ps.ser.assign(nser + 1, SeriesState{});
  std::vector<SeriesState>& ser = ps.ser;
  for (int i = 1; i <= nser; ++i) {
    SeriesState& q = ser[i];
    q.fr = std::max(iyrtab(i, 1) - fy0 + 1, 1);
    q.lr = std::min(iyrtab(i, 2) - fy0 + 1, nspan);
    q.joined = -1;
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
    ps.bystart.push_back(i);
  }
  std::stable_sort(ps.bystart.begin(), ps.bystart.end(),
                   [&](int a, int b) { return ser[a].fr < ser[b].fr; });

  // Row storage: from the lowest series sharing a year with k up to k.
  ps.rlo.assign(nser + 1, 0);
  ps.row.resize(nser + 1);
  for (int k = 1; k <= nser; ++k) {
    int lo = k;
    if (ser[k].fr <= ser[k].lr)
      for (int i = 1; i < k; ++i)
        if (ser[i].fr <= ser[i].lr && ser[i].fr <= ser[k].lr && ser[i].lr >= ser[k].fr) {
          lo = i;
          break;
        }
    ps.rlo[k] = lo;
  }
  for (Year& y : ps.year) {
    y.uu.assign(nser + 1, 0.0);
    y.vv.assign(nser + 1, 0.0);
    y.sxa.assign(nser + 1, 0.0);
    y.inva.assign(nser + 1, 0.0);
    y.out.assign(nser + 1, RowOut{0.0, 0.0, 0});
    y.nw = nw;
    // Made whole now, the lists do not grow between the rows later on.
    y.act.reserve(nser + 1);
    y.joiners.reserve(nser + 1);
  }
  ps.rows.reserve(nser + 1);
  ps.pos.reserve(nser + 2);

  const double n = nw;
  const int nthreads = thread_count();
  const int nstart = static_cast<int>(ps.bystart.size());
  std::vector<int> act, leavers;  // the series present now; those whose rows go after the block
  act.reserve(nser + 1);
  leavers.reserve(nser + 1);
  std::vector<double> uu(nser + 1, 0.0), vv(nser + 1, 0.0);
  std::vector<char> inblock(nser + 1, 0);
  int next = 0;
  for (int t0 = 1; t0 <= nspan; t0 += block_years) {
    const int nb = std::min(block_years, nspan - t0 + 1);
    for (int yb = 0; yb < nb; ++yb) {
      Year& y = ps.year[yb];
      const int t = t0 + yb;
      const int lrow = t - nw;  // the row leaving the window
      const int s = lrow + 1;   // first row of the window ending at t
      y.t = t;
      y.eval = s >= 1 && (s - 1) % step == 0;

      // Series that ended drop out (absent, their values count as 0); series
      // that start join with fresh sums, their pairs reset in the rows.
      size_t keep = 0;
      for (size_t a = 0; a < act.size(); ++a) {
        const int i = act[a];
        if (ser[i].lr >= t) {
          act[keep++] = i;
        } else {
          uu[i] = vv[i] = 0.0;
          leavers.push_back(i);
        }
      }
      act.resize(keep);
      y.joiners.clear();
      for (; next < nstart && ser[ps.bystart[next]].fr == t; ++next) {
        const int j = ps.bystart[next];
        SeriesState& q = ser[j];
        q.sx = q.sxx = 0.0;
        q.bad = q.chg = 0;
        q.joined = t;
        ps.row[j].reset(new double[row_length(ps, j)]);
        act.insert(std::upper_bound(act.begin(), act.end(), j), j);
        y.joiners.insert(std::upper_bound(y.joiners.begin(), y.joiners.end(), j), j);
      }
      y.act = act;
      const int na = static_cast<int>(act.size());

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
        uu[i] = u;
        vv[i] = v;
      }
      if (na == 0) continue;
      // The year's values over the range its rows read, lowest present series
      // to highest: series absent within it have 0 and no correlation.
      const int lo = act[0], hi = act[na - 1];
      std::copy(uu.begin() + lo, uu.begin() + hi + 1, y.uu.begin() + lo);
      std::copy(vv.begin() + lo, vv.begin() + hi + 1, y.vv.begin() + lo);
      if (y.eval) {
        std::fill(y.sxa.begin() + lo, y.sxa.begin() + hi + 1, 0.0);
        std::fill(y.inva.begin() + lo, y.inva.begin() + hi + 1, 0.0);
        for (int a = 0; a < na; ++a) {
          const int i = act[a];
          const SeriesState& q = ser[i];
          if (s >= q.fr && q.bad == 0 && q.chg > 0) {
            const double dxx = q.sxx - q.sx * q.sx / n;
            if (dxx > 0.0) {
              y.sxa[i] = q.sx;
              y.inva[i] = 1.0 / std::sqrt(dxx);
            }
          }
        }
      }
      size_t range = 0;
      for (int b = 1; b < na; ++b) range += static_cast<size_t>(act[b] - lo);
      y.sparse = range > static_cast<size_t>(na) * (na - 1);  // under half present
    }

    // The rows of the block, each through its years, cut into parts of about
    // equal work.
    ps.rows.clear();
    for (int yb = 0; yb < nb; ++yb)
      for (int k : ps.year[yb].act)
        if (!inblock[k]) {
          inblock[k] = 1;
          ps.rows.push_back(k);
        }
    std::sort(ps.rows.begin(), ps.rows.end());
    const int nrows = static_cast<int>(ps.rows.size());
    ps.pos.assign(nrows + 1, 0);
    for (int r = 0; r < nrows; ++r) {
      const int k = ps.rows[r];
      inblock[k] = 0;
      size_t work = 0;
      for (int yb = 0; yb < nb; ++yb) {
        const Year& y = ps.year[yb];
        if (y.act.empty() || k < y.act[0] || ser[k].fr > y.t || ser[k].lr < y.t) continue;
        work += static_cast<size_t>(y.sparse ? y.act.size() : k - y.act[0]);
      }
      ps.pos[r + 1] = ps.pos[r] + work;
    }
    const size_t total = ps.pos[nrows];
    if (total > 0) {
      const int nparts = static_cast<int>(std::min<size_t>(
          {static_cast<size_t>(nrows), static_cast<size_t>(4 * nthreads), total / 2048 + 1}));
      ps.cut.assign(nparts + 1, nrows);
      ps.cut[0] = 0;
      for (int p = 1, r = 0; p < nparts; ++p) {
        const size_t want = total * p / nparts;
        while (r < nrows && ps.pos[r + 1] <= want) ++r;
        ps.cut[p] = std::max(r, ps.cut[p - 1]);
      }
      parallel_parts(nparts, [&](int p) {
        for (int r = ps.cut[p]; r < ps.cut[p + 1]; ++r) {
          const int k = ps.rows[r];
          for (int yb = 0; yb < nb; ++yb) {
            Year& y = ps.year[yb];
            if (ser[k].fr > y.t || ser[k].lr < y.t) continue;  // absent that year
            // A new row is cleared here, on the threads, rather than when made.
            if (ser[k].joined == y.t) std::fill_n(ps.row[k].get(), row_length(ps, k), 0.0);
            const int b = static_cast<int>(std::lower_bound(y.act.begin(), y.act.end(), k) - y.act.begin());
            if (b > 0) update_row(ps, y, b, y.out[k]);
          }
        }
      });
    }
    for (int i : leavers) ps.row[i].reset();
    leavers.clear();
    // Rows come and go in sizes of their own: what they leave free between
    // them goes back to the system every sixteen years, so the pass holds
    // little more than the rows in use.
    if ((t0 - 1) / block_years % 4 == 3) give_back_free_memory();

    // Each window's sums: the rows' sums added in the order of the rows.
    for (int yb = 0; yb < nb; ++yb) {
      const Year& y = ps.year[yb];
      if (!y.eval) continue;
      double sum = 0.0, sumsq = 0.0;
      int nr = 0;
      for (size_t b = 1; b < y.act.size(); ++b) {
        const RowOut& ro = y.out[y.act[b]];
        sum += ro.sum;
        sumsq += ro.sumsq;
        nr += ro.nr;
      }
      const int k = (y.t - nw) / step;
      wsum[k] = sum;
      wsumsq[k] = sumsq;
      wnr[k] = nr;
    }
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
  std::vector<double> wsum(nwin, 0.0), wsumsq(nwin, 0.0);  // per window, in window order
  std::vector<int> wnr(nwin, 0);
  give_back_free_memory();  // what earlier steps freed, before the rows are made
  window_correlations(x, iyrtab, nser, fy0, nspan, nw, step, wsum.data(), wsumsq.data(),
                      wnr.data());
  give_back_free_memory();  // the rows, before the later steps of the run

  // Present cells per row over every series' own rows, for the windows' mean
  // depth: rowcnt[r] counts rows 1..r.
  std::vector<int> rowcnt(nspan + 1, 0);
  std::vector<int> centre_row(nwin);  // rows of the windows that yielded an RBAR
  std::vector<float> centre_rbar(nwin);
  for (int i = 1; i <= nser; ++i) {
    const float* c = x.col(i);
    const int fr = std::max(iyrtab(i, 1) - fy0, 0), lr = std::min(iyrtab(i, 2) - fy0 + 1, nspan);
    for (int r = fr; r < lr; ++r) rowcnt[r + 1] += (c[r] != rmiss);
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
