#include "engine/korvane.h"

#include <algorithm>
#include <string>

#include "chronology/robsum.h"
#include "common/parallel.h"
#include "engine/adjust.h"
#include "engine/stdpass.h"
#include "platform/console.h"
#include "plots/plot1.h"
#include "series/savcen.h"

namespace {

// Refuse a year table the engine cannot lay out: every later step indexes the
// matrices by it, and a wrong span would read or write outside them.
void check_span(const SeriesData& sd, const EngineState& es) {
  if (es.nspan < 1 || es.nspan > maxyrs)
    stop(" korvane: span of the data set must be 1 to " + std::to_string(maxyrs) + " years", 1);
  for (int i = 1; i <= sd.nser; ++i) {
    int n = es.n[i - 1], off = es.off[i - 1];
    if (n < 1 || off < 0 || off + n > es.nspan)
      stop(" korvane: years of series " + std::to_string(i) + " lie outside the data set's span",
           1);
  }
}

// The per-series matrices get the rows this data set can use: the span for
// the year-aligned ones, the longest series for the left-justified ones. Their
// columns then sit side by side and a series costs the memory of its values,
// not of the capacity. The same data set at a later call changes nothing.
void fit_rows(const SeriesData& sd, EngineState& es) {
  const int nser = sd.nser;
  const int nlong = *std::max_element(es.n.begin(), es.n.begin() + nser);
  es.sfmat.set_rows(nlong, nser);  // left-justified: rows 1..n of series i
  es.sfidx.set_rows(nlong, nser);
  for (Matrix<float>* m :
       {&es.rawmat0, &es.crvmat0, &es.idxmat0, &es.rawmatf, &es.crvmatf, &es.idxmatf})
    m->set_rows(nlong, nser);
}

// The rows of the regional-curve history that any age of this call can reach
// (or that an earlier call wrote) are set to -999.0 in every entry; the
// history has just those rows, so its 200 columns lie side by side.
void reset_rchist(const SeriesData& sd, EngineState& es) {
  int agemax = 0;
  for (int i = 1; i <= sd.nser; ++i)
    agemax = std::max(agemax, std::max(0, sd.pithoff[i - 1]) + es.n[i - 1]);
  int rows = std::min(maxyrs, std::max(agemax, es.rchist_rows));
  es.rchist.set_rows(rows, 0);  // every cell is set below
  for (int c = 1; c <= es.rchist.ncol; ++c) std::fill_n(es.rchist.col(c), rows, -999.0f);
  es.rchist_rows = rows;
}

}  // namespace

void korvane_setup(KorvaneArgs& a, EngineState& es) {
  SeriesData& sd = a.sd;
  const int nser = sd.nser;
  es.dorbar = a.op.nw != 0 ? 'y' : 'n';
  es.iopt0 = a.io.iopt;
  if (nser < 1 || nser > maxser - 1)
    stop(" korvane: number of series must be 1 to " + std::to_string(maxser - 1), 1);
  es.f0 = sd.iyrtab(nser + 1, 1);
  es.lastyr = sd.iyrtab(nser + 1, 2);
  es.nspan = es.lastyr - es.f0 + 1;
  for (int i = 1; i <= nser; ++i) {
    es.n[i - 1] = sd.iyrtab(i, 2) - sd.iyrtab(i, 1) + 1;
    es.off[i - 1] = sd.iyrtab(i, 1) - es.f0;
  }
  check_span(sd, es);
  fit_rows(sd, es);
  long values = 0;
  for (int i = 1; i <= nser; ++i) values += es.n[i - 1];
  fit_threads_to(values);
  if (a.op.ircs == 1) reset_rchist(sd, es);  // only regional curves keep a history
  es.ncurv = 0;

  float* scale = a.wk.curv.data();  // the per-year scale is not kept; curv is free here
  for (int i = 1; i <= nser; ++i)
    for (int j = 1; j <= es.n[i - 1]; ++j)
      sd.idxmat(es.off[i - 1] + j, i) = static_cast<float>(es.n[i - 1]);
  reset_wts(es, nser);
  robsum(sd.idxmat, es.wts, es.nspan, nser, es.avgseg.data(), scale, es.varrat.data(),
         a.res.nc.data(), 1, es.off.data(), es.n.data());
  for (int i = 1; i <= nser; ++i)
    for (int j = 1; j <= es.n[i - 1]; ++j) sd.idxmat(es.off[i - 1] + j, i) = static_cast<float>(j);
  reset_wts(es, nser);
  robsum(sd.idxmat, es.wts, es.nspan, nser, es.mtreeage.data(), scale, es.varrat.data(),
         a.res.nc.data(), 1, es.off.data(), es.n.data());
  std::fill_n(a.wk.curv.data(), es.nspan, 0.0f);

  if (a.io.iredo == 0 && a.io.nrestart == 0)
    plot1(0, es.avgseg.data(), es.mtreeage.data(), es.nspan, es.f0, "Years", "Years",
          "Mean Segment Length And Mean Tree Age", a.wk.curv.data(), " Mean Segment Length",
          "Mean Approx Tree Age", 1, 1, 0);
}

void reset_wts(EngineState& es, int nser) {
  for (int i = 1; i <= std::min(nser, es.wts.ncol); ++i)
    std::fill_n(es.wts.col(i), es.nspan, rmiss);
}

void floor_regional(float* curve, int n, float floor) {
  for (int j = 0; j < n; ++j)
    if (curve[j] <= 0.0f) curve[j] = floor;
}

std::string engine_fname(KorvaneArgs& a, const EngineState& es, std::string_view suffix) {
  std::string& outfil = a.wk.outfil;
  outfil.assign(80, ' ');
  std::string name = a.op.datfil.substr(0, es.lbase) + std::string(suffix);
  outfil.replace(0, std::min<size_t>(name.size(), 80), name, 0, 80);
  size_t last = outfil.find_last_not_of(' ');
  return last == std::string::npos ? std::string() : outfil.substr(0, last + 1);
}

void yralign(KorvaneArgs& a, EngineState& es) {
  SeriesData& sd = a.sd;
  for (int i = 1; i <= sd.nser; ++i) {
    int off = es.off[i - 1], n = es.n[i - 1];
    if (off <= 0) continue;
    float* rw = sd.rwmat.col(i);
    float* ix = sd.idxmat.col(i);
    for (int k = n; k >= 1; --k) {  // highest row first: nothing is overwritten before it moves
      rw[k + off - 1] = rw[k - 1];
      ix[k + off - 1] = ix[k - 1];
    }
  }
  reset_wts(es, sd.nser);
}

void korvane(SeriesData& sd, const KorvaneOpts& op, KorvaneInOut& io, KorvaneResults& res,
             KorvaneWork& wk, EngineState& es) {
  KorvaneArgs a{sd, op, io, res, wk};
  korvane_setup(a, es);
  es.lbase = lbasnm(op.datfil);
  if (io.nrestart == 0) std_open_files(a, es);
  if (op.ircs == 1 && rcs_start(a, es) == 1) return;  // redo return
  std_detrend(a, es);
  yralign(a, es);
  std_chronology(a, es);
  if (es.dorbar == 'y') std_rbar(a, es);
  if (sf_iterate(a, es) == 1) return;  // restart return
  final_stage(a, es);
  if (es.dorbar == 'y') {
    sf_rbar(a, es);
    if (io.iopt == -2 || io.iopt == 6) final_rcs_detrend(a, es);
    stab_scale(a, es);
  }
  history_plots(a, es);
}
