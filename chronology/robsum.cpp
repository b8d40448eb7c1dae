#include "chronology/robsum.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "chronology/mfs.h"
#include "chronology/qcksrt.h"
#include "common/constants.h"
#include "common/parallel.h"
#include "platform/console.h"

namespace {
constexpr int maxnum = 3001;  // series a year can hold
// Years transposed at a time: short enough blocks that a thousand years make
// several per thread, the threads then ending together.
constexpr int blk = 16;
// Each thread's work storage for the years of one block and one year.
struct BlockWork {
  int cnt[blk];
  float work[maxnum], wts[maxnum], dev[maxnum], wsorted[maxnum];
};
// A block of missing marks to compare a column's stretch with.
struct MissingBlock {
  float v[blk];
  MissingBlock() { std::fill(v, v + blk, rmiss); }
} missing_init;
const float* const missing_block = missing_init.v;
// True when a(1..n) is ascending and free of NaN.
bool ascending(const float* a, int n) {
  if (n > 0 && a[0] != a[0]) return false;
  for (int i = 1; i < n; ++i)
    if (!(a[i - 1] <= a[i])) return false;
  return true;
}

// d(1..n) falls and then rises (the absolute deviations of sorted values from
// their median): its largest values sit at the two ends, so taking the larger
// end each time fills out(1..n) ascending in one pass. Any other input (NaN
// included) is sorted instead. out gets the same values a sort would give.
void sort_valley(const float* d, int n, float* out) {
  int lo = 0, hi = n - 1;
  for (int k = n - 1; k >= 0; --k) out[k] = d[lo] >= d[hi] ? d[lo++] : d[hi--];
  if (!ascending(out, n)) {
    for (int i = 0; i < n; ++i) out[i] = d[i];
    sort_values(n, out);
  }
}

// d(1..n) rises and then falls (the biweights of sorted values): the smallest
// values sit at the ends, so the smaller end is taken each time.
void sort_peak(const float* d, int n, float* out) {
  int lo = 0, hi = n - 1;
  for (int k = 0; k < n; ++k) out[k] = d[lo] <= d[hi] ? d[lo++] : d[hi--];
  if (!ascending(out, n)) {
    for (int i = 0; i < n; ++i) out[i] = d[i];
    sort_values(n, out);
  }
}
}  // namespace

void biwgt(float* x, float* work, int n, int imean, float& xloc, float& xscale, float* w,
           float& varrat) {
  if (n <= 0) {
    xloc = -999.0f;
    con_pause("fatal error in biwgt: n is zero or negative");
    stop("", 1);
  }
  for (int i = 0; i < n; ++i) w[i] = 1.0f;
  if (n == 1) {
    xloc = x[0];
    xscale = 0.0f;
    varrat = 0.0f;
    return;
  }
  double sum = 0.0;
  for (int i = 0; i < n; ++i) sum += x[i];
  const double m = sum / n;
  double ss = 0.0;
  for (int i = 0; i < n; ++i) ss += (x[i] - m) * (x[i] - m);
  const double v = ss / (n - 1);
  if (imean == 1) {
    xloc = static_cast<float>(m);
    xscale = static_cast<float>(std::sqrt(v));
    varrat = 1.0f;
    return;
  }
  float xmed, xuf, xlf, spread, xmin, xmax;
  mfs(x, n, xmed, xuf, xlf, spread, xmin, xmax);
  if (imean < 0) {
    const int p = -imean;
    if (p == 1) {
      xloc = x[0];
    } else if (p == 25) {
      xloc = xlf;
    } else if (p == 50) {
      xloc = xmed;
    } else if (p == 75) {
      xloc = xuf;
    } else if (p == 100) {
      xloc = x[n - 1];
    } else {
      // Positions outside 1..n name no element: the nearest end is taken.
      const float q = static_cast<float>(p) * static_cast<float>(n) / 100.0f;
      const int k1 = std::clamp(static_cast<int>(q), 1, n);
      const int k2 = std::clamp(static_cast<int>(q + 0.5f), 1, n);
      xloc = (x[k1 - 1] + x[k2 - 1]) / 2.0f;
    }
    xscale = 0.0f;
    varrat = 0.0f;
    return;
  }
  if (n <= maxnum) {
    for (int i = 0; i < n; ++i) thread_work<BlockWork>().dev[i] = std::fabs(x[i] - xmed);
    sort_valley(thread_work<BlockWork>().dev, n, work);  // x is sorted, so dev falls to the median and rises
  } else {
    for (int i = 0; i < n; ++i) work[i] = std::fabs(x[i] - xmed);
    sort_values(n, work);
  }
  const int h = (n + 1) / 2;
  const float mad = (work[h - 1] + work[n - h]) / 2.0f;
  if (n <= 5 || mad < 0.0001f) {
    xloc = xmed;
    xscale = (n <= 5) ? 1.5f * mad : mad;
    varrat = 1.0f;
    return;
  }
  const double c = 7.5 * static_cast<double>(mad);
  const double fn = n;
  double t = xmed, loc = 0.0, scale = 0.0;
  for (int pass = 1; pass <= 4; ++pass) {
    double s1 = 0.0, s2 = 0.0, s3 = 0.0, s4 = 0.0;
    for (int i = 0; i < n; ++i) {
      const double d = x[i] - t;
      const double u = d / c;
      if (std::fabs(u) < 1.0) {
        const double g = 1.0 - u * u;
        s1 += d * g * g;
        s2 += g * g;
        s3 += d * d * g * g * g * g;
        s4 += g * (1.0 - 5.0 * u * u);
      }
      if (pass == 4) w[i] = (std::fabs(u) < 1.0) ? static_cast<float>((1.0 - u * u) * (1.0 - u * u)) : 0.0f;
    }
    loc = t + s1 / s2;
    scale = (fn / std::sqrt(fn - 1.0)) * std::sqrt(s3) / std::fabs(s4);
    t = loc;
  }
  xloc = static_cast<float>(loc);
  xscale = static_cast<float>(scale);
  varrat = (scale > 0.0) ? static_cast<float>(v / (scale * scale)) : 1.0f;
}

namespace {

void check_count(int nser) {
  if (nser > maxnum) {
    con_write("(/1x,'Error in Sbr ROBSUM: Max number of series exceeded')", {});
    con_write("(1x,'Maximum allowed:',i6,5x,'Number sent:',i6)", {maxnum, nser});
    con_write("(1x,'*** Enlarge parameter MAXNUM in Sbr ROBSUM and try again! ***')", {});
    stop("", 1);
  }
}

// The means of years 1..nspan from the years first[i]..last[i] (0-based) of
// each column i, which hold every value of the column; year j of column i is
// its row j - shift[i] (shift empty: row j).
void robsum_rows(const Matrix<float>& x, Matrix<float>& wtstats, int nspan, int nser, float* crn,
                 float* crnsd, float* varrat, int* nc, int imean, const std::vector<int>& first,
                 const std::vector<int>& last, const std::vector<int>& shift = {}) {
  // Blocks of years run apart; a year without values is left to the end,
  // where the first of them stops the run as the year-by-year loop would.
  const int nblk = (nspan + blk - 1) / blk;
  std::vector<int> empty_year(nblk, 0);
  parallel_parts(nblk, [&](int b) {
    const int j0 = 1 + b * blk;
    const int nb = std::min(blk, nspan - j0 + 1);
    BlockWork& w = thread_work<BlockWork>();
    // The values of the block, year by year (year r holds vals[r * nser + 0 ..
    // cnt[r] - 1], in series order): each column is read once as a contiguous
    // run, and only the values present are stored. Made for the block alone,
    // so that it is given back before the next step of the run.
    std::unique_ptr<float[]> vals(new float[static_cast<size_t>(nb) * nser]);
    for (int r = 0; r < nb; ++r) w.cnt[r] = 0;
    for (int i = 1; i <= nser; ++i) {
      const int r0 = std::max(first[i] - (j0 - 1), 0), r1 = std::min(last[i] - (j0 - 1), nb - 1);
      if (r0 > r1) continue;
      // c[r] is year j0 + r; r0..r1 lie within the column's own rows.
      const float* c = x.col(i) + (j0 - 1 - (shift.empty() ? 0 : shift[i]));
      for (int r = r0; r <= r1; ++r)
        if (c[r] != rmiss) vals[static_cast<size_t>(r) * nser + w.cnt[r]++] = c[r];
    }
    for (int r = 0; r < nb; ++r) {
      const int j = j0 + r;
      float* yv = vals.get() + static_cast<size_t>(r) * nser;
      const int n = w.cnt[r];
      nc[j - 1] = n;
      if (n <= 0) {
        if (empty_year[b] == 0) empty_year[b] = j;
        continue;
      }
      biwgt(yv, w.work, n, imean, crn[j - 1], crnsd[j - 1], w.wts, varrat[j - 1]);
      if (n < 6) {
        for (int k = 1; k <= 4; ++k) wtstats(j, k) = 1.0f;
      } else {
        float wmed, wuf, wlf, wsp, wmin, wmax;
        sort_peak(w.wts, n, w.wsorted);  // mfs then finds them in order
        mfs(w.wsorted, n, wmed, wuf, wlf, wsp, wmin, wmax);
        wtstats(j, 1) = wmin;
        wtstats(j, 2) = wlf;
        wtstats(j, 3) = wmed;
        wtstats(j, 4) = wuf;
      }
    }
  });
  for (int b = 0; b < nblk; ++b)
    if (empty_year[b] != 0) {
      const int j = empty_year[b];
      BlockWork& w = thread_work<BlockWork>();
      biwgt(nullptr, w.work, 0, imean, crn[j - 1], crnsd[j - 1], w.wts, varrat[j - 1]);
    }
}

}  // namespace

void robsum(const Matrix<float>& x, Matrix<float>& wtstats, int nspan, int nser, float* crn,
            float* crnsd, float* varrat, int* nc, int imean, int /*maxser*/) {
  check_count(nser);
  // The rows each column holds values in: a column is passed over by every
  // block of years outside them.
  std::vector<int> first(nser + 1, 0), last(nser + 1, -1);
  parallel_for(nser, [&](int lo, int hi) {
    for (int i = lo + 1; i <= hi; ++i) {
      const float* c = x.col(i);
      // Stretches that are all missing (the same bytes as the mark, -999
      // being an ordinary value) are passed over at the speed of memcmp.
      int f = 0, l = nspan;
      while (f + blk <= nspan && std::memcmp(c + f, missing_block, sizeof(float) * blk) == 0) f += blk;
      while (f < nspan && c[f] == rmiss) ++f;
      while (l - blk >= f && std::memcmp(c + l - blk, missing_block, sizeof(float) * blk) == 0) l -= blk;
      --l;
      while (l >= f && c[l] == rmiss) --l;
      first[i] = f;
      last[i] = l;
    }
  });
  robsum_rows(x, wtstats, nspan, nser, crn, crnsd, varrat, nc, imean, first, last);
}

void robsum(const Matrix<float>& x, Matrix<float>& wtstats, int nspan, int nser, float* crn,
            float* crnsd, float* varrat, int* nc, int imean, const int* off, const int* len,
            bool justified) {
  check_count(nser);
  std::vector<int> first(nser + 1, 0), last(nser + 1, -1), shift;
  for (int i = 1; i <= nser; ++i) {
    first[i] = std::max(off[i - 1], 0);
    last[i] = std::min(off[i - 1] + len[i - 1], nspan) - 1;
  }
  if (justified) {
    shift.assign(nser + 1, 0);
    for (int i = 1; i <= nser; ++i) shift[i] = off[i - 1];
  }
  robsum_rows(x, wtstats, nspan, nser, crn, crnsd, varrat, nc, imean, first, last, shift);
}
