/*
 * Turns the year-aligned indices into the standard chronology, then corrects it, and later the
 * signal-free one, for running correlation and uneven variance, bringing the results near a mean
 * of 1.0 without negative values. std_chronology has to run first: it sets nlead1, nlead6 and
 * stdmean in EngineState and fills crnadj column 1 for std_rbar. std_rbar and sf_rbar share one
 * path: rbar_eps leaves its result in crnadj column 3, which is re-centred, stored in crnstb and
 * passed to stab_loop. stab_scale then works on both crnstb columns. A zero nrestart marks the
 * first call, whose crnstd1 and stdmean later calls reuse.
 */
#include "engine/adjust.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "chronology/mnsd.h"
#include "chronology/robsum.h"
#include "chronology/runbar.h"
#include "chronology/stabit.h"
#include "platform/console.h"
#include "platform/format.h"
#include "plots/plot1.h"
#include "plots/spaghetti.h"
#include "series/intfrm.h"

namespace {

// Set a plot text: blanked to its length, then v from its first position.
void put(std::string& t, std::string_view v) {
  // The length is the one the string already has, so a text must be sized before its first use
  // here: an empty string stays empty, and a longer v is cut.
  const size_t len = t.size();
  t.assign(len, ' ');
  t.replace(0, std::min(v.size(), len), v.substr(0, len));
}

void fill(float* v, int n, float x) { std::fill_n(v, n, x); }

// A value that is not a number fails the comparison and passes through unchanged.
float clamp0(float x) { return x < 0.0f ? 0.0f : x; }

// Mean of v over years from+1..nspan (only the mean of mnsd is used).
float mean_from(const float* v, int from, int nspan) {
  // from is both the number of leading years skipped and the offset of the first year used. It
  // must be below nspan; std_chronology sees to that for nlead1 and nlead6.
  float m = 0, s = 0;
  mnsd(v + from, nspan - from, m, s);
  return m;
}

// Mean and standard deviation over years from+1..nspan.
void mnsd_from(const float* v, int from, int nspan, float& m, float& s) {
  mnsd(v + from, nspan - from, m, s);
}

void report(const KorvaneOpts& op, std::string_view fmt, std::initializer_list<FVal> items) {
  if (op.rpt) file_write(*op.rpt, fmt, items);
}

// Plot series y1, y2 against the set's years with the engine's current texts.
void show(EngineState& es, const float* y1, const float* y2, int w1, int w2, int w3) {
  plot1(0, y1, y2, es.nspan, es.f0, es.xlab, es.ylab, es.ptitle, es.refser.data(), es.leg1,
        es.leg2, w1, w2, w3);
}

// The running RBAR and EPS of the year-aligned indices into crnadj and rbser,
// with the table written to the file named by suffix; the RBAR and EPS plots
// when plots is true. isstd selects the standard chronology's titles.
void rbar_eps(KorvaneArgs& a, EngineState& es, std::string_view suffix, bool isstd, bool plots) {
  const int nspan = es.nspan;
  const std::string name = engine_fname(a, es, suffix);
  file_create(es.u33, name, " Cannot create file: " + name);
  int nw = a.op.nw, nover = a.op.nw - 1, nseg = 0;
  runbar(a.sd.idxmat, a.wk.crnadj, a.sd.iyrtab, a.sd.nser, a.wk.rbtab, a.wk.rbser, nseg, nw,
         nover, es.u33, a.io.nrestart);
  file_close(es.u33);

  const bool raw = es.iopt0 == 0;
  put(es.ptitle, !isstd  ? "Signal Free Indices Running Correlations"
                 : raw ? "Raw Data Indices Running Average Correlations"
                       : "Standard Indices Running Average Correlations");
  put(es.xlab, "Years");
  put(es.ylab, "RBAR");
  put(es.leg1, "Running RBAR (" + fmt_str(a.op.nw < 100 ? "(i2)" : "(i3)", {a.op.nw}) + " Yrs)");
  put(es.leg2, isstd ? " Constant Sample RBAR" : "Constant Sample RBAR");
  es.refser[0] = -999.9f;
  if (!plots) return;
  show(es, a.wk.rbser.col(2), a.wk.rbser.col(4), 1, 2, 2);
  // The EPS vectors borrow the stabilisation work vectors, not yet in use.
  float* eps1 = es.stbin.data();
  float* eps2 = es.stbwk.data();
  // With nn series and a mean correlation r, EPS is nn*r / (1 - r + nn*r): 10 series at 0.4 give 4
  // / 4.6, about 0.87 and just above the 0.85 reference line, while 5 series give 2 / 2.6, about
  // 0.77.
  for (int y = 1; y <= nspan; ++y) {
    const float nn = a.wk.rbser(y, 1), r1 = a.wk.rbser(y, 2), r2 = a.wk.rbser(y, 4);
    eps1[y - 1] = nn * r1 / (1.0f - r1 + nn * r1);
    eps2[y - 1] = nn * r2 / (1.0f - r2 + nn * r2);
    es.refser[y - 1] = 0.85f;
  }
  put(es.ylab, "EPS");
  // Both openings are 14 characters long, so the window length written behind them stays in place.
  es.leg1.replace(0, 14, " Running EPS (");
  put(es.leg2, "  Constant Sample EPS");
  show(es, eps1, eps2, 1, 2, 2);
}

// The spline stabilisation of crnstb column col with its plots and dialogue.
// isstd: the standard chronology (report lines; on restart calls no plots and
// no question, the candidate stored at once); otherwise the signal-free one.
void stab_loop(KorvaneArgs& a, EngineState& es, int col, bool isstd) {
  const int nspan = es.nspan;
  const bool raw = es.iopt0 == 0;
  const bool quiet = isstd && a.io.nrestart != 0;
  float* stb = a.res.crnstb.col(col);
  float* stbin = es.stbin.data();
  float* stbwk = es.stbwk.data();
  float* curv = a.wk.curv.data();
  const int* nc = a.res.nc.data();
  // A reference into a.io: a choice changed in the dialogue for one chronology is the starting
  // choice for the next.
  int& istab = a.io.istab;
  for (;;) {
    // Every pass starts again from the untouched stb, so a rejected spline leaves no trace in the
    // next attempt; stb is overwritten only on acceptance or in a quiet call.
    std::copy_n(stb, nspan, stbwk);
    std::copy_n(stb, nspan, stbin);
    fill(es.refser.data(), nspan, 0.0f);
    if (istab == 1) {
      stabit(stbin, curv, stbwk, nc, nspan);
      if (isstd) report(a.op, "(/1x,'DEFAULT AGE-DEPENDENT SPLINE VARIANCE STABILIZATION APPLIED')", {});
    } else if (istab != 0) {
      std::fill_n(a.wk.nsplv.data(), nspan, istab);
      stabit1(stbin, curv, stbwk, nc, nspan, a.wk.nsplv.data());
      if (isstd)
        report(a.op, "(/1x,'FIXED FILTER SPLINE VARIANCE STABILIZATION APPLIED: ',I4)",
               {a.wk.nsplv[0]});
    }
    put(es.ptitle, isstd ? "Spline Detrending of Running RBAR Stabilized Indices"
                       : "Spline Detrending of RBAR Stabilized Signal Free Indices");
    put(es.leg1, "  Absolute Differences");
    if (istab == 1)
      put(es.leg2, "Age-Dependent Spline");
    else if (std::abs(istab) >= 10)
      put(es.leg2, fmt_str("(a,t16,i5)", {FVal("Spline in Yrs:"), FVal(a.wk.nsplv[0])}));
    if (!quiet && istab != 0) show(es, stbin, curv, 1, 2, 1);

    // The plot above takes stbin as absolute differences, so the chronology itself has to be
    // loaded again for the comparison with the splined version.
    std::copy_n(stb, nspan, stbin);
    fill(es.refser.data(), nspan, 1.0f);
    if (isstd) {
      put(es.ptitle, raw ? "RBAR Only Vs. Detrended RBAR Stabilized Raw Data Indices"
                         : "RBAR Only Vs. Detrended RBAR Stabilized Standard Indices");
      put(es.leg1, raw ? "RBAR Stablized RAW Crn" : "RBAR Stablized STD Crn");
      put(es.leg2, raw ? "DETR Stablized RAW Crn" : "DETR Stablized STD Crn");
    } else {
      put(es.ptitle, "RBAR Only Vs. Detrended RBAR Stabilized Sig Free Indices");
      put(es.leg1, raw ? "RBAR Stablized RAW Crn" : "RBAR Stablized SSF Crn");
      put(es.leg2, raw ? "DETR Stablized RAW Crn" : "DETR Stablized SSF Crn");
    }
    // The mean leaves out the leading years of depth 1, but the shift applies to all years: with m
    // 0.98 a value of 1.10 becomes 1.12. The cut at 0 follows the shift and can therefore lift the
    // mean slightly above 1.0.
    const float m = mean_from(stbwk, es.nlead1, nspan);
    for (int y = 1; y <= nspan; ++y) stbwk[y - 1] = clamp0(stbwk[y - 1] - m + 1.0f);
    if (istab == 0) return;
    if (quiet) {
      std::copy_n(stbwk, nspan, stb);
      return;
    }
    show(es, stbin, stbwk, 1, 1, 2);
    for (;;) {
      const char c = ask_char("Happy with this spline stabilization? <Y>/N");
      if (c == ' ' || c == 'Y' || c == 'y') {
        std::copy_n(stbwk, nspan, stb);
        return;
      }
      // This leaves only the question loop. The menu then sets istab and the outer loop tries
      // again; a menu answer of 0 ends it on the next pass with stb unchanged.
      if (c == 'N' || c == 'n') break;
      con_line("");
      con_line(" Y or <RET> for Yes or N for no, okay?");
    }
    istab = stab_menu();
    if (isstd) {
      const std::string stars(55, '*');
      report(a.op, "(/1x,a)", {stars});
      report(a.op, "(/1x,'DEFAULT SPLINE VARIANCE STABILIZATION CHANGED TO: ',i5)", {istab});
      report(a.op, "(/1x,a)", {stars});
    }
  }
}

}  // namespace

int stab_menu() {
  for (;;) {
    con_line("");
    con_line(" Additional spline variance stabilization?");
    con_line(fmt_str("(1x,a,t39,a)", {FVal("No additional spline stabilization"), FVal("<0>")}));
    con_line(fmt_str("(1x,a,t39,a)", {FVal("Age-dependent spline stabilization"), FVal(" 1")}));
    con_line(fmt_str("(1x,a,t39,a)", {FVal("Smoothing spline (percent N cutoff)"), FVal("<-9")}));
    con_prompt(fmt_str("(1x,a,t39,a,t50,a)",
                       {FVal("Smoothing spline (fixed Yrs cutoff)"), FVal(">+9"), FVal("==> ")}));
    const std::string line = con_read();
    // Padding to ten places gives answer[0] a value even for an empty line; anything typed beyond
    // ten is cut off.
    std::string answer(10, ' ');
    answer.replace(0, std::min<size_t>(line.size(), 10), line.substr(0, 10));
    if (answer[0] == '/') stop("", 0);
    // As at every whole-number question of the run: only an all-blank answer
    // takes the default; " 30" is left to intfrm, which left-aligns it.
    if (answer.find_first_not_of(' ') == std::string::npos) answer[0] = '0';
    std::string format;
    intfrm(answer, format);
    int v = 0;
    if (fmt_read(format, answer, {FRef(v)}) != fmt_ok) continue;
    if (v == 0 || v == 1 || v >= 10 || v <= -10) return v;
  }
}

void std_chronology(KorvaneArgs& a, EngineState& es) {
  SeriesData& sd = a.sd;
  const int nspan = es.nspan;
  const bool first = a.io.nrestart == 0;
  const bool raw = es.iopt0 == 0;
  float* crn = a.res.crnstd.col(1);
  const int* nc = a.res.nc.data();

  // Stage 1: the standard chronology.
  robsum(sd.idxmat, es.wts, nspan, sd.nser, crn, a.res.crnstd.col(2), es.varrat.data(),
         a.res.nc.data(), a.op.imean, es.off.data(), es.n.data());
  if (first)
    for (int c = 1; c <= 2; ++c) std::copy_n(a.res.crnstd.col(c), nspan, a.res.crnstd0.col(c));
  if (a.op.imean == 2) {
    a.io.niter = 0;
    if (first) {
      fill(es.refser.data(), nspan, 1.0f);
      put(es.xlab, "Years");
      put(es.ylab, "Biweights");
      put(es.ptitle, raw ? "Biweights For Raw Data Chronology" : "Biweights For Standard Chronology");
      put(es.leg1, fmt_str("(a11,i3,t17,a)", {FVal("Iteration: "), FVal(a.io.niter),
                                              FVal("hh,med,hl,min biwgts")}));
      put(es.leg2, "");
      spaghetti(es.wts, es.refser.data(), nspan, 4, es.f0, es.xlab, es.ylab, es.ptitle, es.leg1,
                es.leg2, maxyrs, 0);
    }
  }
  // Taken once, over all years, so that the first adjustment of every call shifts by the same
  // amount. sf_rbar centres on it as well.
  if (first) es.stdmean = mean_from(crn, 0, nspan);

  // Stage 2: the mean adjustments.
  for (int y = 1; y <= nspan; ++y) {
    const float x = clamp0(crn[y - 1] - es.stdmean + 1.0f);
    crn[y - 1] = x;
    // std_rbar hands this column to runbar, so it carries the chronology after the first
    // adjustment only; the later ones change crn but not this copy.
    a.wk.crnadj(y, 1) = x;
    a.wk.rbser(y, 1) = static_cast<float>(nc[y - 1]);
  }
  // Each count stops at the first year that fails its test: depths 1, 1, 3, 5, 6, 7 give nlead1 2
  // and nlead6 4.
  es.nlead1 = 0;
  while (es.nlead1 < nspan && nc[es.nlead1] == 1) ++es.nlead1;
  es.nlead6 = 0;
  while (es.nlead6 < nspan && nc[es.nlead6] < 6) ++es.nlead6;
  // With no year of depth 6, or fewer than 20 years behind nlead6, the longer range behind nlead1
  // serves for means and spreads.
  if (es.nlead6 == nspan || nspan - es.nlead6 < 20) es.nlead6 = es.nlead1;
  // A set whose every year has depth 1 (one series) has no later years to
  // average over: the means are taken over all years instead.
  if (es.nlead1 == nspan) es.nlead1 = es.nlead6 = 0;

  if (first) {
    es.nadj = nspan - es.nlead1;
    const float m = mean_from(crn, es.nlead1, nspan);
    // These values are not cut at 0. crnstd1 is the reference spread for stab_scale and recentre
    // on later calls too, and crnit column 1 opens the iteration history.
    for (int y = 1; y <= nspan; ++y) {
      const float x = crn[y - 1] - m + 1.0f;
      crn[y - 1] = x;
      a.wk.crnit(y, 1) = x;
      es.crnstd1[y - 1] = x;
    }
  }

  es.lead1ser = es.lead1cnt = 0;
  if (es.nlead1 > 0) {
    // Depth 1 at the start means that one series alone covers the first year, the one with offset
    // 0. Its column index is then the year index, so skipping nlead1 values skips the lead: 120
    // values with nlead1 30 give the mean of the last 90. A series that ends within the lead is
    // averaged whole and gets lead1cnt 0.
    for (int i = 1; i <= sd.nser; ++i) {
      if (es.off[i - 1] != 0) continue;
      const int n = es.n[i - 1];
      const int after = n - es.nlead1;
      const float* col = sd.rwmat.col(i);
      float s = 0;
      if (after > 0)
        mnsd(col + es.nlead1, after, es.sermean[i - 1], s);
      else
        mnsd(col, n, es.sermean[i - 1], s);
      es.lead1ser = i;
      es.lead1cnt = std::max(0, after);
    }
  }

  const float m = mean_from(crn, es.nlead1, nspan);
  for (int y = 1; y <= nspan; ++y) {
    float x = crn[y - 1];
    // The shift is optional, but the cut at 0 below it is made either way.
    if (a.op.cmean1 == 'y') x = x - m + 1.0f;
    x = clamp0(x);
    crn[y - 1] = x;
    es.crnprev[y - 1] = x;
    a.res.crnssf(y, 1) = x;
  }

  if (first) {
    fill(es.y2ser.data(), nspan, 1.0f);
    fill(es.refser.data(), nspan, 1.0f);
    put(es.ptitle, raw ? "Original Non-Variance Stabilized Raw Data Indices"
                       : "Original Non-Variance Stabilized Standard Indices");
    put(es.xlab, "Years");
    put(es.ylab, "Indices");
    put(es.leg1, "");
    put(es.leg2, "");
    show(es, crn, es.y2ser.data(), 1, 1, 2);
  }
}

void std_rbar(KorvaneArgs& a, EngineState& es) {
  const int nspan = es.nspan;
  const bool first = a.io.nrestart == 0;
  const bool raw = es.iopt0 == 0;
  if (first) {
    con_line("");
    con_line(raw ? " Perform raw data indices running rbar calculations"
                 : " Perform standard indices running rbar calculations");
  }
  rbar_eps(a, es, raw ? "_Raw_RBAR.txt" : "_Std_RBAR.txt", true, first);
  float* crn = a.res.crnstd.col(1);
  float* stb = a.res.crnstb.col(1);
  std::copy_n(a.wk.crnadj.col(3), nspan, stb);
  put(es.ylab, "Indices");
  put(es.ptitle, raw ? "Original Vs. Running RBAR Stabilized Raw Data Indices"
                     : "Original Vs. Running RBAR Stabilized Standard Indices");
  put(es.leg1, raw ? "Original RAW Chronology" : "Original STD Chronology");
  put(es.leg2, raw ? "Stable RAW Chronology" : "Stable STD Chronology");
  // Both means are taken before the loop changes either chronology.
  const float ma = mean_from(crn, es.nlead1, nspan);
  const float mb = mean_from(stb, es.nlead1, nspan);
  for (int y = 1; y <= nspan; ++y) {
    crn[y - 1] = clamp0(crn[y - 1] - ma + 1.0f);
    stb[y - 1] = clamp0(stb[y - 1] - mb + 1.0f);
    es.refser[y - 1] = 1.0f;
  }
  if (first) show(es, crn, stb, 1, 1, 2);
  stab_loop(a, es, 1, true);
}

void sf_rbar(KorvaneArgs& a, EngineState& es) {
  const int nspan = es.nspan;
  const bool raw = es.iopt0 == 0;
  con_line("");
  con_line(" Perform signal free indices running rbar calculations");
  // The signal-free chronology must already be in crnadj column 1, where final_stage puts it; what
  // std_rbar left in column 3 has been copied to crnstb by then.
  rbar_eps(a, es, "_Ssf_RBAR.txt", false, true);
  float* ssf = a.res.crnssf.col(1);
  float* stb1 = a.res.crnstb.col(1);
  float* stb = a.res.crnstb.col(2);
  for (int y = 1; y <= nspan; ++y) {
    stb[y - 1] = clamp0(a.wk.crnadj(y, 3));
    stb1[y - 1] = clamp0(stb1[y - 1]);
  }
  // Centred on stdmean over all years first, then on 1.0 over the years behind nlead1. The printed
  // Means1 show the level between the two steps and Means2 the result, which lies above 1.0 where
  // values were cut at 0.
  const float m = mean_from(stb, 0, nspan);
  for (int y = 1; y <= nspan; ++y) stb[y - 1] = clamp0(stb[y - 1] - m + es.stdmean);
  put(es.ylab, "Indices");
  float m1 = mean_from(ssf, es.nlead1, nspan), m2 = mean_from(stb, es.nlead1, nspan);
  con_write("(/1x,'Orig/Stab Means1: ',2f8.4)", {m1, m2});
  for (int y = 1; y <= nspan; ++y) {
    ssf[y - 1] = clamp0(ssf[y - 1] - m1 + 1.0f);
    stb[y - 1] = clamp0(stb[y - 1] - m2 + 1.0f);
    es.refser[y - 1] = 1.0f;
  }
  m1 = mean_from(ssf, es.nlead1, nspan);
  m2 = mean_from(stb, es.nlead1, nspan);
  con_write("(/1x,'Orig/Stab Means2: ',2f8.4)", {m1, m2});
  put(es.ptitle, "Original vs. Running RBAR Stabilized Signal Free Indices");
  put(es.leg1, raw ? "Orig Mean-Adjust RAW" : "Orig Signal Free STD");
  put(es.leg2, raw ? "Stab Mean-Adjust RAW" : "Stab Signal Free STD");
  show(es, ssf, stb, 1, 1, 2);
  stab_loop(a, es, 2, false);
}

void stab_scale(KorvaneArgs& a, EngineState& es) {
  const int nspan = es.nspan, from = es.nlead6;
  float m = 0, s0 = 0, s1 = 0, s2 = 0, m3 = 0, s3 = 0, m4 = 0, s4 = 0;
  // Only the spreads are wanted from these three calls, so each may overwrite m. Starting at
  // nlead6 keeps the thinly covered early years from influencing them.
  mnsd_from(es.crnstd1.data(), from, nspan, m, s0);
  mnsd_from(a.res.crnstd.col(1), from, nspan, m, s1);
  mnsd_from(a.res.crnssf.col(1), from, nspan, m, s2);
  float* stb1 = a.res.crnstb.col(1);
  float* stb2 = a.res.crnstb.col(2);
  mnsd_from(stb1, from, nspan, m3, s3);
  mnsd_from(stb2, from, nspan, m4, s4);
  if (a.op.iresid == 0 && es.nexit > 0) s1 = s2 = s0;
  // A stabilised chronology without spread (flat, or a single year) cannot be
  // scaled to another spread: it is only brought to the mean 1.0.
  auto scale = [&](float* v, float mv, float sv, float target) {
    // The statistics come from the years behind nlead6, but every year is scaled. With mean 1.02,
    // spread 0.20 and target 0.25 a value of 1.22 becomes 0.20 / 0.20 * 0.25 + 1.0 = 1.25. A
    // spread that is not a number fails the first test.
    const bool ok = sv > 0.0f && std::isfinite(sv) && std::isfinite(target);
    for (int y = 1; y <= nspan; ++y)
      v[y - 1] = clamp0(ok ? (v[y - 1] - mv) / sv * target + 1.0f : v[y - 1] - mv + 1.0f);
  };
  scale(stb1, m3, s3, s1);
  scale(stb2, m4, s4, s2);
}
