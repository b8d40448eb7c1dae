// The signal-free iterations: remove the current chronology from every
// series, refit the growth curves to what is left, index the measurements
// with the new curves, rebuild the chronology and measure how much it moved.
#include "engine/sfiter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "chronology/calind.h"
#include "chronology/mfs.h"
#include "chronology/mnsd.h"
#include "chronology/robsum.h"
#include "common/parallel.h"
#include "detrend/curvefits.h"
#include "detrend/rcurve.h"
#include "detrend/spline.h"
#include "engine/final.h"
#include "engine/korvane.h"
#include "platform/console.h"
#include "platform/format.h"
#include "plots/plt1.h"
#include "plots/plt3.h"
#include "plots/plt4.h"

void sftest(const float* d, float* wk, const int* nc, int n, float& dmean, float& dmed,
            float& wmean, float& wmed, int /*mxy*/, int /*mxs*/) {
  int c = 0;
  float sum = 0.0f;
  int ncmax = 0;
  for (int j = 0; j < n; ++j) {
    if (nc[j] > ncmax) ncmax = nc[j];
    if (nc[j] <= 0) continue;
    wk[c++] = d[j];
    sum += d[j];
  }
  if (c == 0) {
    // Nothing to average: the median would read outside the values.
    dmean = dmed = wmean = wmed = std::numeric_limits<float>::quiet_NaN();
    return;
  }
  float xuf, xlf, spread, xmin, xmax;
  dmean = sum / static_cast<float>(c);
  mfs(wk, c, dmed, xuf, xlf, spread, xmin, xmax);

  const float rmax = std::sqrt(static_cast<float>(ncmax));
  float wsum = 0.0f;
  c = 0;
  for (int j = 0; j < n; ++j) {
    if (nc[j] <= 0) continue;
    const float e = (std::sqrt(static_cast<float>(nc[j])) / rmax) * d[j];
    wk[c++] = e;
    wsum += e;
  }
  wmean = wsum / static_cast<float>(c);
  mfs(wk, c, wmed, xuf, xlf, spread, xmin, xmax);
}

SfStep sf_decide(int niter, float critval, float critprev, float convtst) {
  if (convtst >= critval) return sf_converged;
  if (niter == 100) return sf_limit;
  if (niter > 6 && critval > critprev) return sf_rise;
  if (critval > convtst) return sf_next;
  return sf_nan;
}

int sf_critq(int niter, char cmedian, int iopt0) {
  if (niter <= 1) return 1;
  const bool unweighted =
      iopt0 == -2 || iopt0 == 0 || iopt0 == 1 || iopt0 == 2 || iopt0 == 6;
  const bool median = cmedian == 'y';
  if (unweighted) return median ? 2 : 1;
  return median ? 4 : 3;
}

namespace {

// Each thread's work vectors for one series.
struct FitWork {
  std::array<float, maxyrs> s, curv, idx, raw, crv;
};

// The three per-series files of an iteration, in unit order.
TextFile* sf_unit(EngineState& es, int u) {
  TextFile* units[3] = {&es.u30, &es.u31, &es.u32};
  return units[u];
}

// Empty the three files and start each with the first header line, so the
// files hold the last iteration only.
void open_sf_files(KorvaneArgs& a, EngineState& es) {
  for (int u = 0; u < 3; ++u) file_close(*sf_unit(es, u));
  open_series_files(a, es, "SSF", true);
}

// Close the three files (kept): they hold this iteration.
void close_sf_files(EngineState& es) {
  for (int u = 0; u < 3; ++u) file_close(*sf_unit(es, u));
}

// The records of the current iteration, held until it ends. The files keep
// the last iteration only, and editing every series of every iteration cost
// more than the fits: the records are written once, when the loop leaves the
// iteration (a stop in the middle included), which gives the same files.
// Records whose values stay in the engine's matrices until the files are
// written are held as pointers to them; the others are copied.
struct HeldRecords {
  std::vector<float> vals[3];  // the three copied records of each series, one after another
  std::vector<int> series;     // series numbers, in the order they were made
  std::vector<size_t> at;      // where each copied series' values start in vals
  std::vector<std::array<const float*, 3>> kept;  // or its records in place (all null if copied)
  bool pending = false;        // records held that are not in the files yet
  void clear() {
    for (auto& v : vals) v.clear();
    series.clear();
    at.clear();
    kept.clear();
    pending = true;
  }
};
HeldRecords held;

// Values in a series' records, as write_series reads them.
int record_length(const KorvaneArgs& a, int i) {
  return std::max(0, a.sd.iyrtab(i, 2) - a.sd.iyrtab(i, 1) + 1);
}

// One series' three records: signal-free values and curve less addcon,
// indices. in_place: the three stay unchanged until the records are written.
void write_records(KorvaneArgs& a, int i, const float* raw, const float* crv, const float* idx,
                   bool in_place = false) {
  const int n = record_length(a, i);
  const float* src[3] = {raw, crv, idx};
  held.series.push_back(i);
  held.at.push_back(held.vals[0].size());
  if (in_place) {
    held.kept.push_back({raw, crv, idx});
    return;
  }
  held.kept.push_back({nullptr, nullptr, nullptr});
  for (int u = 0; u < 3; ++u) held.vals[u].insert(held.vals[u].end(), src[u], src[u] + n);
}

// The held records into freshly started files, which are then closed.
void flush_records(KorvaneArgs& a, EngineState& es) {
  if (!held.pending) return;
  held.pending = false;
  static constexpr const char* tags[3] = {"ssfraw", "ssfcrv", "ssfind"};
  open_sf_files(a, es);
  for (size_t k = 0; k < held.series.size(); ++k)
    for (int u = 0; u < 3; ++u) {
      const float* v = held.kept[k][u] ? held.kept[k][u] : held.vals[u].data() + held.at[k];
      write_series(a, es, held.series[k], *sf_unit(es, u), const_cast<float*>(v), tags[u]);  // only read
    }
  close_sf_files(es);
}

// The signal-free values s(1..n) of series i into s: the measurements with
// the current chronology removed where two or more series share the year,
// brought back to the series' own level, lifted to 0 for individual curves
// with residuals. A chronology value of 0 never divides.
void signal_free(KorvaneArgs& a, EngineState& es, int i, float* s) {
  const KorvaneOpts& op = a.op;
  const int n = es.n[i - 1], o = es.off[i - 1];
  const float* rw = a.sd.rwmat.col(i);
  const float* crn = a.res.crnssf.col(1);
  const int* nc = a.res.nc.data();
  for (int k = 1; k <= n; ++k) {
    const int j = o + k;
    const float m = rw[j - 1], c = crn[j - 1];
    if (op.iresid == 0)
      s[k - 1] = (nc[j - 1] >= 2 && c > 0.0f) ? m / c : m;
    else
      s[k - 1] = nc[j - 1] >= 2 ? m - c : m;
  }
  if (op.crescl == 'y') {
    // The series alone in the set's first years keeps those years as they are.
    int lo = 0;
    if (es.nlead1 > 0 && o == 0 && n > es.nlead1) lo = es.nlead1;
    float mu, sd;
    mnsd(s + lo, n - lo, mu, sd);
    for (int k = lo; k < n; ++k) {
      if (op.iresid == 0) {
        if (mu != 0.0f) s[k] = s[k] / mu * es.sermean[i - 1];
      } else {
        s[k] = s[k] - mu + es.sermean[i - 1];
      }
    }
  }
  if (op.ircs == 0 && op.iresid == 1) {
    float smin = 0.0f;
    for (int k = 0; k < n; ++k) smin = std::min(smin, s[k]);
    if (smin < 0.0f)
      for (int k = 0; k < n; ++k) s[k] += -smin;
  }
}

// The refit rule: from the fifth iteration a series whose curve type changed
// since the last iteration, or was a horizontal line, is held to one simple
// curve. Returns true and rewrites the code when it applies.
bool refit_rule(KorvaneArgs& a, EngineState& es, int i) {
  const int it = a.io.niter;
  if (a.op.crefit != 'n' || it < 5) return false;
  const int now = es.ioptit(i, it + 1), prev = es.ioptit(i, it);
  if (now == prev && prev != 6) return false;
  es.ioptit(i, it + 1) = a.io.iopt == 1 ? -66 : 6;
  return true;
}

// Keep one regional fit in the history while it has room; a full history
// keeps its first 100 fits.
void store_curve(EngineState& es, const float* rfit) {
  if (es.ncurv >= rchist_entries) return;
  ++es.ncurv;
  float* cm = es.rchist.col(rchist_col(es.ncurv, 1));
  float* cf = es.rchist.col(rchist_col(es.ncurv, 2));
  for (int age = es.imin + 1; age <= es.nage; ++age) {
    cm[age - 1] = es.rmean[age - 1];
    cf[age - 1] = rfit[age - 1];
  }
}

// Fit the regional curve to the signal-free series (sfmat) with option iopt
// (in/out: a fall-back writes the code used): es.rmean and curv receive the
// mean by age and the fit.
void fit_regional(KorvaneArgs& a, EngineState& es, int& iopt) {
  RcurveParms parm;
  parm.iopt = iopt;
  parm.alpha = a.op.alpha;
  parm.iparm = a.op.iparm;
  parm.nfit = es.nfit;
  parm.istart = a.op.istart;
  rcurve(a.sd, es.sfmat, es.rmean.data(), a.wk.curv.data(), rmiss, es.nage, es.coef.data(), parm,
         es.imin);
  iopt = parm.iopt;
}

// calind's index kind: 1 ratios, 2 residuals.
int index_kind(const KorvaneOpts& op) { return op.iresid == 0 ? 1 : 2; }

// One iteration under regional curve standardization: the signal-free
// series into sfmat, one regional fit to them (and one more for each series
// the refit rule holds), each series indexed against the fit at its
// biological ages, the records written and, when asked, the per-series view.
void rcs_iteration(KorvaneArgs& a, EngineState& es) {
  SeriesData& sd = a.sd;
  const int nser = sd.nser, it = a.io.niter;
  float* rfit = a.wk.curv.data();
  parallel_for(nser, [&](int lo, int hi) {
    float* s = thread_work<FitWork>().s.data();
    for (int i = lo + 1; i <= hi; ++i) {
      const int n = es.n[i - 1];
      signal_free(a, es, i, s);
      std::copy_n(s, n, es.sfmat.col(i));
      es.ioptit(i, it + 1) = a.io.iopt;
    }
  });
  fit_regional(a, es, a.io.iopt);
  const std::string title = with_number("Iteration       Regional Curve MVF ", 35, 11, "(i4)", it);
  if (es.lotplt == 1)
    plt1(maxyrs, maxser, es.rmean.data(), rfit, 1, es.nage, rmiss, title, es.imin);
  store_curve(es, rfit);

  size_t total = 0;
  for (int i = 1; i <= nser; ++i) total += record_length(a, i);
  for (auto& v : held.vals) v.reserve(total);
  float* curve = es.crvser.data();
  float* idx = es.idxser.data();
  const std::string ptitle = with_number("Iteration #                        ", 35, 13, "(i4)", it);
  for (int i = 1; i <= nser; ++i) {
    const int n = es.n[i - 1], o = es.off[i - 1];
    if (refit_rule(a, es, i)) {
      fit_regional(a, es, es.ioptit(i, it + 1));
      plt1(maxyrs, maxser, es.rmean.data(), rfit, 1, es.nage, rmiss, title, es.imin);
      store_curve(es, rfit);
    }
    const float* m = sd.rwmat.col(i) + o;
    const float* sfv = es.sfmat.col(i);
    const int p = sd.pithoff[i - 1];
    for (int k = 1; k <= n; ++k) curve[k - 1] = rfit[p + k - 1];
    if (a.op.crvmin) floor_regional(curve, n, a.op.crvmin[i - 1]);
    calind(m, curve, idx, n, index_kind(a.op));
    for (int k = 1; k <= n; ++k) {
      sd.idxmat(o + k, i) = idx[k - 1];
      es.sfidx(k, i) = idx[k - 1];
      es.sf.rawrec[k - 1] = sfv[k - 1] - a.op.addcon;
      es.sf.crvrec[k - 1] = curve[k - 1] - a.op.addcon;
    }
    write_records(a, i, es.sf.rawrec.data(), es.sf.crvrec.data(), idx);
    if (es.lotplt == 1)
      plt3(maxyrs, maxser, m, m, rfit, sd.iyrtab, rmiss, es.nage, i, n, sd.serid.data(), ptitle,
           es.lotplt, sd.pithoff.data(), es.imin);
  }
}

// One series of an iteration with individual curves: its signal-free values
// s fitted with its own curve (floored at crvmin), its measurements indexed
// against it, its columns of the comparison tables and of the indices
// written. s, curv, idx, raw, crv are work vectors of maxyrs values.
void fit_series(KorvaneArgs& a, EngineState& es, int i, float* s, float* curv, float* idx,
                float* raw, float* crv) {
  SeriesData& sd = a.sd;
  const KorvaneOpts& op = a.op;
  const int it = a.io.niter;
  const int n = es.n[i - 1], o = es.off[i - 1], f = sd.iyrtab(i, 1);
  signal_free(a, es, i, s);
  es.ioptit(i, it + 1) = a.io.iopt;
  curvefits(s, curv, f, n, n, sd.serid[i - 1], es.ioptit(i, it + 1), op.alpha, maxyrs, maxser,
            op.istart, op.inonincr);
  if (refit_rule(a, es, i))
    curvefits(s, curv, f, n, n, sd.serid[i - 1], es.ioptit(i, it + 1), op.alpha, maxyrs, maxser,
              op.istart, op.inonincr);
  const float floor = op.crvmin ? op.crvmin[i - 1] : 0.0f;
  if (op.crvmin)
    for (int k = 0; k < n; ++k)
      if (curv[k] < floor) curv[k] = floor;
  const float* m = sd.rwmat.col(i) + o;
  calind(m, curv, idx, n, index_kind(op));
  for (int k = 1; k <= n; ++k) {
    sd.idxmat(o + k, i) = idx[k - 1];
    raw[k - 1] = s[k - 1] - op.addcon;
    crv[k - 1] = curv[k - 1] - op.addcon;
    es.rawmatf(k, i) = raw[k - 1];
    es.crvmatf(k, i) = crv[k - 1];
    es.idxmatf(k, i) = idx[k - 1];
  }
  // On restart calls ratios keep the spread of the first call's indices; a
  // series without spread keeps its indices.
  if (op.iresid == 0 && a.io.nrestart > 0) {
    float mu, sigma;
    mnsd(idx, n, mu, sigma);
    if (sigma > 0.0f && std::isfinite(sigma))
      for (int k = 0; k < n; ++k) idx[k] = (idx[k] - mu) / sigma * es.sdstd[i - 1] + mu;
  }
  for (int k = 1; k <= n; ++k) es.sfidx(k, i) = idx[k - 1];
}

// One iteration with individual curves. The series are fitted apart, on
// several threads, their console lines kept; then, in series order, each
// series' lines are shown and its records made. A series whose fit needs the
// console (a pause or a stop) is fitted again there, in its turn.
void individual_iteration(KorvaneArgs& a, EngineState& es) {
  parallel_apart(
      a.sd.nser,
      [&](int i) {
        FitWork& w = thread_work<FitWork>();
        fit_series(a, es, i, w.s.data(), w.curv.data(), w.idx.data(), w.raw.data(), w.crv.data());
      },
      [&](int i) {
        fit_series(a, es, i, a.wk.wkser.data(), a.wk.curv.data(), es.idxser.data(),
                   es.sf.rawrec.data(), es.sf.crvrec.data());
      },
      [&](int i) {
        // Only the next iteration's fits change these columns.
        write_records(a, i, es.rawmatf.col(i), es.crvmatf.col(i), es.sfidx.col(i), true);
      });
}

// The new chronology of the iteration, its mean adjustment and its
// difference from the previous chronology (into sf.dwork and es.diffs).
void chronology_step(KorvaneArgs& a, EngineState& es) {
  const int nspan = es.nspan, it = a.io.niter;
  float* crn = a.res.crnssf.col(1);
  float* cit = a.wk.crnit.col(it + 1);
  robsum(a.sd.idxmat, es.wts, nspan, a.sd.nser, crn, a.res.crnssf.col(2), es.varrat.data(),
         a.res.nc.data(), a.op.imean, es.off.data(), es.n.data());
  for (int j = 0; j < nspan; ++j) {
    if (crn[j] < 0.0f) crn[j] = 0.0f;
    cit[j] = crn[j];
    a.wk.crnadj(j + 1, 1) = crn[j];
  }
  if (a.op.cmean1 == 'y') {
    float m, sd;
    range_mnsd(crn, es.nlead1, nspan, m, sd);
    for (int j = 0; j < nspan; ++j) {
      crn[j] = crn[j] - m + 1.0f;
      if (crn[j] < 0.0f) crn[j] = 0.0f;
      cit[j] = crn[j];
    }
    if (it >= 2) {
      const float* before = a.wk.crnit.col(it);
      for (int j = 0; j < es.nlead6; ++j) crn[j] = cit[j] = before[j];
    }
  }
  float* d = es.sf.dwork.data();
  for (int j = 0; j < nspan; ++j) {
    d[j] = es.crnprev[j] - crn[j];
    es.diffs(j + 1, it) = d[j];
  }
  if (a.op.cdspl == 'y' && nspan >= 4) {
    // The slow part of the differences goes; a spline that could not be made
    // leaves them as they are.
    int* ls = a.wk.nsplv.data();
    for (int j = 0; j < nspan - 2; ++j) ls[j] = static_cast<int>(es.avgseg[j]);
    float* fit = es.sf.fit.data();
    spline2(nspan, d, fit, ls);
    if (fit[0] != spline_few && fit[0] != spline_notpd)
      for (int j = 0; j < nspan; ++j) d[j] = d[j] - fit[j];
  }
}

// The four statistics of the iteration, their marks, history and report line.
void statistics_step(KorvaneArgs& a, EngineState& es, float stat[4]) {
  const int nspan = es.nspan, it = a.io.niter;
  const float* d = es.sf.dwork.data();
  float* ad = es.sf.absd.data();
  // Leaving out the leading years of low depth needs years after them.
  const int lo = (a.op.ctweak == 'y' && es.nlead6 < nspan) ? es.nlead6 : 0;
  for (int k = 0; k < nspan - lo; ++k) ad[k] = std::fabs(d[lo + k]);
  sftest(ad, es.sf.sortwk.data(), a.res.nc.data() + lo, nspan - lo, stat[0], stat[1], stat[2],
         stat[3], maxyrs, maxser);
  for (int q = 0; q < 4; ++q) {
    if (es.statmin[q] > stat[q]) {
      es.statmin[q] = stat[q];
      es.sf.mark[q] = '*';
    } else {
      es.sf.mark[q] = ' ';
    }
    es.stathist(it, q + 1) = stat[q];
  }
  if (a.op.rpt) {
    const std::string m[4] = {std::string(1, es.sf.mark[0]), std::string(1, es.sf.mark[1]),
                              std::string(1, es.sf.mark[2]), std::string(1, es.sf.mark[3])};
    file_write(*a.op.rpt, "(1x,'Iter ',i3,'  Convergence Criteria: ',f13.8,a,3(f14.8,a))",
               {it, stat[0], m[0], stat[1], m[1], stat[2], m[2], stat[3], m[3]});
  }
}

constexpr const char* rise_warning =
    "(/1x,'WARNING: CONVERGENCE TESTS ARE NOT MONOTONIC DECREASING, ITER:',t67,i3)";

}  // namespace

bool sf_handback(KorvaneArgs& a, EngineState& es) {
  KorvaneInOut& io = a.io;
  if (io.nrestart <= 10) {
    con_write(rise_warning, {io.niter});
    if (a.op.rpt) file_write(*a.op.rpt, rise_warning, {io.niter});
  }
  std::copy_n(es.crnprev.data(), es.nspan, a.res.crnssf.col(1));
  io.niter -= 1;
  io.nrestart += 1;
  if (io.nrestart <= 10) return true;
  con_line("");
  con_line(" OKAY, ADDING A CONSTANT TO THE DATA USUALLY RESULTS IN CONVERGENCE");
  con_line(" EVENTUALLY WHEN USING FLEXIBLE DATA-ADAPTIVE CURVE FITS LIKE THE");
  con_line(" SPLINE OR FRIEDMAN SMOOTHER. BUT NOT THIS TIME. EVEN SO, THE FINAL");
  con_line(" CONVERGENCE TRACE MAY BE CLOSE ENOUGH TO FLAT TO BE ACCEPTABLE.");
  con_line("");
  con_pause(" Hit return to continue ...");
  es.nexit = io.nrestart;
  return false;
}

// The loop: set-up of the table and the counter, then one iteration after
// another until a test ends it (see sf_decide); 1 on the restart return.
int sf_iterate(KorvaneArgs& a, EngineState& es) {
  KorvaneInOut& io = a.io;
  const KorvaneOpts& op = a.op;
  if (io.iopt == 0) io.iopt = 6;
  if (op.rpt) {
    file_write(*op.rpt, "(/36x,'| -------- SIGNAL FREE CONVERGENCE STATISTICS ------- |')", {});
    file_write(*op.rpt, "(36x,a)",
               {"UW MN ABSD     UW MD ABSD     WT MN ABSD     WT MD ABSD"});
  }
  es.statmin.fill(9999.0f);
  es.sf.critnan = false;
  es.sf.converged = false;
  io.niter = 0;
  for (;;) {
    io.niter += 1;
    const int it = io.niter;
    // The files are made at the first iteration, so a name that cannot be
    // created stops the run before any fit; the records come at the end.
    if (it == 1) open_sf_files(a, es);
    held.clear();
    SfStep step;
    try {
      // Both iterations write every series' own years below, and no reader
      // of sfidx looks outside them, so the other cells are left alone.
      if (op.ircs == 1)
        rcs_iteration(a, es);
      else
        individual_iteration(a, es);
      close_sf_files(es);
      chronology_step(a, es);
      float stat[4];
      statistics_step(a, es, stat);

      const int q = sf_critq(it, op.cmedian, es.iopt0);
      es.critval = stat[q - 1];
      if (it > 1) es.critprev = es.stathist(it - 1, q);
      step = sf_decide(it, es.critval, es.critprev, op.convtst);
      if (step != sf_next) flush_records(a, es);
    } catch (const RunStop&) {
      flush_records(a, es);  // the records made so far, as the files would hold them
      throw;
    }
    switch (step) {
      case sf_nan:
        // No statistic: the iterations end, and the run with them. Left at
        // its value, a restart count would have the main program call the
        // engine again on the same data for ever.
        es.sf.critnan = true;
        [[fallthrough]];
      case sf_converged:
      case sf_limit:
        es.sf.converged = step == sf_converged;
        es.nexit = io.nrestart;
        io.nrestart = 0;
        return 0;
      case sf_rise:
        return sf_handback(a, es) ? 1 : 0;
      case sf_next:
        std::copy_n(a.res.crnssf.col(1), es.nspan, es.crnprev.data());
        break;
    }
  }
}
