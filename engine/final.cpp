// The final stage of the engine: the final signal-free chronology and what is
// shown and written about it, the re-centring of both chronologies, the final
// regional-curve detrending and the plots of the convergence history.
#include "engine/final.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "chronology/mnsd.h"
#include "chronology/robsum.h"
#include "detrend/spline.h"
#include "engine/korvane.h"
#include "platform/console.h"
#include "platform/format.h"
#include "plots/linguine2.h"
#include "plots/plot1.h"
#include "plots/plt4.h"
#include "plots/plt5.h"
#include "plots/spaghetti.h"

void range_mnsd(const float* x, int lo, int n, float& mean, float& sd) {
  if (lo < 0 || lo >= n) lo = 0;
  mnsd(x + lo, n - lo, mean, sd);
}

std::string with_number(std::string_view text, size_t width, int col, std::string_view fmt,
                        int value) {
  std::string t(text);
  const std::string num = fmt_str(fmt, {value});
  if (t.size() < col - 1 + num.size()) t.resize(col - 1 + num.size(), ' ');
  t.replace(static_cast<size_t>(col - 1), num.size(), num);
  if (t.size() < width) t.resize(width, ' ');
  return t;
}

void rcs_table(TextFile& f, const Matrix<float>& rchist, int ncurv, int nage) {
  std::vector<FVal> items;
  items.reserve(static_cast<size_t>(2 * ncurv + 1));
  items.emplace_back("Bio Year ");
  for (int k = 1; k <= ncurv; ++k) items.emplace_back("   RC     fRC  ");
  file_write(f, "(a10,200(a15,1x))", items);
  for (int age = 1; age <= nage; ++age) {
    items.clear();
    items.emplace_back(static_cast<float>(age));
    for (int k = 1; k <= ncurv; ++k) {
      items.emplace_back(rchist(age, rchist_col(k, 1)));
      items.emplace_back(rchist(age, rchist_col(k, 2)));
    }
    file_write(f, "(400f8.2)", items);
  }
}

namespace {

// The same message on the console and, in its own wording, in the report.
void both(TextFile* rpt, std::string_view fcon, std::string_view frpt,
          std::initializer_list<FVal> items) {
  con_write(fcon, items);
  if (rpt) file_write(*rpt, frpt, items);
}

void both_line(TextFile* rpt, std::string_view con, std::string_view report) {
  con_line(con);
  if (rpt) file_write_line(*rpt, report);
}

}  // namespace

void sf_closing(TextFile* rpt, float convtst, int niter, bool critnan, bool converged) {
  if (critnan) {
    // A statistic that is not a number proves nothing: no convergence is claimed.
    both(rpt, "(/1x,'Iterations stopped: convergence statistic is not a number, iter: ',i3)",
         "(/1x,'ITERATIONS STOPPED: CONVERGENCE STATISTIC IS NOT A NUMBER, ITER: ',i3)",
         {niter});
    return;
  }
  if (converged) {  // also at the 100th iteration, whose count needs three columns
    both(rpt,
         niter < 100 ? "(/1x,'Final iteration with convergence (<',f6.4,' change): ',i2)"
                     : "(/1x,'Final iteration with convergence (<',f6.4,' change): ',i3)",
         niter < 100 ? "(/1x,'FINAL ITERATION WITH CONVERGENCE (<',f6.4,' CHANGE): ',i2)"
                     : "(/1x,'FINAL ITERATION WITH CONVERGENCE (<',f6.4,' CHANGE): ',i3)",
         {convtst, niter});
    return;
  }
  if (niter < 100) {  // the eleventh rise ended the iterations short of the threshold
    both(rpt, "(/1x,'Final iteration without convergence (<',f6.4,' change): ',i2)",
         "(/1x,'FINAL ITERATION WITHOUT CONVERGENCE (<',f6.4,' CHANGE): ',i2)",
         {convtst, niter});
    return;
  }
  both(rpt, "(/1x,'Maximum iterations used without converging (<',f6.4,' change): ',i3)",
       "(/1x,'MAXIMUM ITERATIONS USED WITHOUT CONVERGING (<',f6.4,' CHANGE): ',i3)",
       {convtst, niter});
  both_line(rpt, "", "");
  both_line(rpt,
            " If you are not satisfied, try a simpler (more monotonic) curve fit like a negative",
            " IF YOU ARE NOT SATISFIED, TRY A SIMPLER (MORE MONOTONIC) CURVE FIT LIKE A NEGATIVE");
  both_line(rpt,
            " exponential curve, or if you were computing ratios, try computing power transformed",
            " EXPONENTIAL CURVE, OR IF YOU WERE COMPUTING RATIOS, TRY COMPUTING POWER TRANSFORMED");
  both_line(
      rpt, " residuals instead with the same curvefit option that did not converge. Often works.",
      " RESIDUALS INSTEAD WITH THE SAME CURVEFIT OPTION THAT DID NOT CONVERGE. OFTEN WORKS.");
}

void recentre(float* crnstd, float* crnssf, const float* crnstd1, int nspan, int nlead6,
              int nexit) {
  float m1, s1, ms, ss;
  range_mnsd(crnstd1, nlead6, nspan, m1, s1);
  if (nexit == 0) {
    range_mnsd(crnssf, nlead6, nspan, ms, ss);
    for (int j = 0; j < nspan; ++j) {
      crnstd[j] = crnstd1[j] - m1 + 1.0f;
      crnssf[j] = crnssf[j] - ms + 1.0f;
    }
    return;
  }
  // Without a spread to scale by (a flat chronology) only the mean is set.
  auto scale = [&](float* x, bool clamp) {
    float m, s;
    range_mnsd(x, nlead6, nspan, m, s);
    const bool spread = s > 0.0f && std::isfinite(s) && std::isfinite(s1);
    for (int j = 0; j < nspan; ++j) {
      x[j] = spread ? (x[j] - m) / s * s1 + 1.0f : x[j] - m + 1.0f;
      if (clamp && x[j] < 0.0f) x[j] = 0.0f;
    }
  };
  scale(crnstd, false);
  scale(crnssf, true);
}

int ask_nyrsf(int nspan) {
  for (;;) {
    con_line("");
    con_line(" Okay, enter spline detrending in years");
    con_line(fmt_str("(1x,a,t39,a)", {"Smoothing spline (percent N cutoff)", "<-9"}));
    con_prompt(fmt_str("(1x,a,t39,a,t50,a)", {"Smoothing spline (fixed Yrs cutoff)", ">+9", "==> "}));
    int v = 0;
    ConsoleSource src;
    if (free_read(src, {FRef(v)}) != fmt_ok) continue;
    if (v >= 10) return v;
    if (v <= -10) {
      const float yrs = std::fabs(static_cast<float>(v) / 100.0f * static_cast<float>(nspan));
      // A percentage whose years no integer holds is asked again rather than
      // converted into an undefined stiffness.
      if (yrs < 2147483648.0f) return static_cast<int>(yrs);
    }
  }
}

namespace {

// Plot texts are blanked before each assignment and keep their length.
void set_text(std::string& t, std::string_view v) {
  const size_t len = t.size();
  t.assign(len, ' ');
  t.replace(0, std::min(len, v.size()), v.substr(0, std::min(len, v.size())));
}

void fill_ref(EngineState& es, int n, float v) { std::fill_n(es.refser.data(), n, v); }

// The regional-curve table and the two views of the stored regional curves.
void rcs_outputs(KorvaneArgs& a, EngineState& es) {
  const std::string name = engine_fname(a, es, "_RCScurves.txt");
  file_create(es.u70, name, " Cannot create file: " + name);
  rcs_table(es.u70, es.rchist, es.ncurv, es.nage);
  file_close(es.u70);
  plt4(maxyrs, 100, es.rchist, es.nage, es.ncurv, es.imin, rmiss);
  plt5(maxyrs, 100, es.rchist, es.nage, es.ncurv, es.imin, rmiss);
}

// The biweight summary and the first detrending beside the last iteration.
void individual_views(KorvaneArgs& a, EngineState& es) {
  const int nspan = es.nspan, niter = a.io.niter;
  es.refser[0] = -999.9f;
  if (a.op.imean == 2) {
    fill_ref(es, nspan, 1.0f);
    set_text(es.xlab, "Years");
    set_text(es.ylab, "Biweights");
    set_text(es.ptitle, "Biweights For Signal Free Chronology");
    std::string l1 = with_number("Iteration: ", 36, 12, "(i3)", niter);
    l1.replace(16, 20, "hh,med,hl,min biwgts");
    set_text(es.leg1, l1);
    set_text(es.leg2, "");
    spaghetti(es.wts, es.refser.data(), nspan, 4, es.f0, es.xlab, es.ylab, es.ptitle, es.leg1,
              es.leg2, maxyrs, 0);
  }
  set_text(es.xlab, "Years");
  set_text(es.ylab, "Measurements");
  set_text(es.leg1, "Iteration:   0");
  set_text(es.leg2, with_number("Iteration: ", 36, 12, "(i3)", niter));
  struct View {
    const char* title;
    const Matrix<float>& first;
    const Matrix<float>& last;
  };
  const View views[3] = {
      {"Original and Final Signal Free Raw Data", es.rawmat0, es.rawmatf},
      {"Original and Final Signal Free Curvefits", es.crvmat0, es.crvmatf},
      {"Original and Final Signal Free Indices", es.idxmat0, es.idxmatf}};
  for (const View& v : views) {
    set_text(es.ptitle, v.title);
    linguine2(v.first, v.last, es.refser.data(), a.sd.nser, a.sd.iyrtab, es.xlab, es.ylab,
              es.ptitle, es.leg1, es.leg2, maxyrs, 0, maxser);
  }
}

}  // namespace

// The stage after the iterations, up to the comparison plot (declared with
// the other phases in engine/korvane.h).
void final_stage(KorvaneArgs& a, EngineState& es) {
  const int nspan = es.nspan, niter = a.io.niter;
  float* ssf = a.res.crnssf.col(1);
  robsum(es.sfidx, es.wts, nspan, a.sd.nser, ssf, a.res.crnssf.col(2), es.varrat.data(),
         a.res.nc.data(), a.op.imean, es.off.data(), es.n.data(), true);
  if (a.op.ircs == 1)
    rcs_outputs(a, es);
  else
    individual_views(a, es);

  sf_closing(a.op.rpt, a.op.convtst, niter, es.sf.critnan, es.sf.converged);

  float* std1 = a.res.crnstd.col(1);
  recentre(std1, ssf, es.crnstd1.data(), nspan, es.nlead6, es.nexit);
  for (int j = 1; j <= nspan; ++j) a.wk.crnadj(j, 1) = ssf[j - 1];

  fill_ref(es, nspan, 1.0f);
  set_text(es.xlab, "Years");
  set_text(es.ylab, "Indices");
  if (a.op.imean == 2)
    set_text(es.ptitle, with_number("Robust Original & Signal Free Chronology, Iter =", 60, 49,
                                    "(i3)", niter));
  else
    set_text(es.ptitle,
             with_number("Original & Signal Free Chronology, Iter =", 60, 42, "(i3)", niter));
  set_text(es.leg1, es.iopt0 == 0 ? "Original RAW Chronology" : "Original STD Chronology");
  set_text(es.leg2, es.iopt0 == 0 ? "Mean Adjust RAW Chron" : "Signal Free STD Chron");
  es.iwid1 = 1, es.iwid2 = 1, es.iwid3 = 2;
  plot1(0, std1, ssf, nspan, es.f0, es.xlab, es.ylab, es.ptitle, es.refser.data(), es.leg1,
        es.leg2, es.iwid1, es.iwid2, es.iwid3);
}

// The offered spline detrending of the stabilised signal-free chronology
// (crnstb column 2, replaced when accepted); a spline that cannot be fitted
// leaves it as it is, with a console line.
void final_rcs_detrend(KorvaneArgs& a, EngineState& es) {
  const char c = ask_char("Final RCS chronology detrending? Y/<N>");
  if (c != 'Y' && c != 'y') return;
  const int nspan = es.nspan;
  float* w = es.sf.dwork.data();
  float* fit = es.sf.fit.data();
  float* v = es.sf.vdet.data();
  for (;;) {
    es.sf.nyrsf = ask_nyrsf(nspan);
    std::copy_n(a.res.crnstb.col(2), nspan, w);
    float p;
    spline(nspan, w, fit, p, es.sf.nyrsf);
    if (fit[0] == spline_few || fit[0] == spline_notpd) {
      // A curve that could not be fitted must not be taken for one.
      con_line(" No spline could be fitted: the chronology is left as it is");
      return;
    }
    set_text(es.ptitle, "Final Detrending of the RCS Signal Free Indices");
    set_text(es.leg1, " RCS tree-ring indices");
    set_text(es.leg2, with_number("Spline in Yrs:", 36, 15, "(i5)", es.sf.nyrsf));
    es.iwid1 = 1, es.iwid2 = 2, es.iwid3 = 1;
    plot1(0, w, fit, nspan, es.f0, es.xlab, es.ylab, es.ptitle, es.refser.data(), es.leg1,
          es.leg2, es.iwid1, es.iwid2, es.iwid3);
    float m, sd;
    range_mnsd(a.res.crnstb.col(2), es.nlead1, nspan, m, sd);
    for (int j = 0; j < nspan; ++j) v[j] = w[j] - fit[j] + m;
    set_text(es.ptitle, "Final Detrending of the RCS Signal Free Chronology");
    set_text(es.leg1, "Original RCS Crn");
    set_text(es.leg2, "Detrended RCS Crn");
    es.iwid1 = 1, es.iwid2 = 1, es.iwid3 = 2;
    plot1(0, w, v, nspan, es.f0, es.xlab, es.ylab, es.ptitle, es.refser.data(), es.leg1,
          es.leg2, es.iwid1, es.iwid2, es.iwid3);
    const char ok = ask_char("Happy with the final RCS detrending? <Y>/N");
    if (ok == 'N' || ok == 'n') continue;
    std::copy_n(v, nspan, a.res.crnstb.col(2));
    return;
  }
}

// The three plots of the convergence history; es.diffs is centred and
// stacked in place for the second.
void history_plots(KorvaneArgs& a, EngineState& es) {
  const int nspan = es.nspan, niter = a.io.niter;
  // The statistics are drawn against the iteration number: the reference
  // line needs as many values as there are iterations.
  fill_ref(es, std::max(nspan, niter), 0.0f);
  set_text(es.xlab, "Iterations");
  set_text(es.ylab, "Absolute Differences");
  set_text(es.ptitle,
           with_number("Iteration Convergence Statistics, Iter =", 60, 41, "(i3)", niter));
  set_text(es.leg1, "   Mean ABS Diff Test");
  set_text(es.leg2, "Median ABS Diff Test");
  es.iwid1 = 2, es.iwid2 = 2, es.iwid3 = 2;
  plot1(0, es.stathist.col(3), es.stathist.col(4), niter, 1, es.xlab, es.ylab, es.ptitle,
        es.refser.data(), es.leg1, es.leg2, es.iwid1, es.iwid2, es.iwid3);

  // The differences of each iteration, centred and stacked, the last on top.
  for (int k = 1; k <= niter; ++k) {
    float* d = es.diffs.col(niter - k + 1);
    float m, sd;
    mnsd(d, nspan, m, sd);
    const float shift = 0.1f * static_cast<float>(k - 1);
    for (int j = 0; j < nspan; ++j) d[j] = d[j] - m - shift;
  }
  es.refser[0] = -999.9f;
  set_text(es.xlab, "Years");
  set_text(es.ptitle, "Signal Free Chronology Iteration Differences");
  set_text(es.leg1, "First Iteration");
  set_text(es.leg2, "   Final Iteration");
  spaghetti(es.diffs, es.refser.data(), nspan, niter, es.f0, es.xlab, es.ylab, es.ptitle,
            es.leg1, es.leg2, maxyrs, 0);

  // Each iteration's chronology smoothed, on a spread of its own or, after
  // restarts, on that of the first call's standard chronology.
  int nyrs;
  const char* title;
  if (nspan <= 100) {
    nyrs = 10, title = "Signal Free Chronology Iterations: 10-Yr Splines";
  } else if (nspan <= 500) {
    nyrs = 30, title = "Signal Free Chronology Iterations: 30-Yr Splines";
  } else if (nspan <= 2000) {
    nyrs = 50, title = "Signal Free Chronology Iterations: 50-Yr Splines";
  } else {
    nyrs = 100, title = "Signal Free Chronology Iterations: 100-Yr Splines";
  }
  float m1, s1;
  range_mnsd(a.wk.crnit.col(1), es.nlead6, nspan, m1, s1);
  float* w = es.sf.dwork.data();
  for (int kk = 1; kk <= niter + 1; ++kk) {
    std::copy_n(a.wk.crnit.col(kk), nspan, w);
    if (kk > 1 && es.nexit > 0) {
      float mk, sk;
      range_mnsd(w, es.nlead6, nspan, mk, sk);
      if (sk > 0.0f && std::isfinite(sk))
        for (int j = 0; j < nspan; ++j) {
          w[j] = (w[j] - mk) / sk * s1 + m1;
          if (w[j] < 0.0f) w[j] = 0.0f;
        }
    }
    float* sm = es.sf.smoo.col(kk);
    spline1(nspan, w, sm, nyrs);
    if (sm[0] == spline_few || sm[0] == spline_notpd) std::copy_n(w, nspan, sm);
  }
  fill_ref(es, nspan, 1.0f);
  set_text(es.ylab, "Indices");
  set_text(es.ptitle, title);
  set_text(es.leg1, " Iteration:   0");
  set_text(es.leg2, with_number("  Iteration:    ", 16, 14, "(i3)", niter));
  spaghetti(es.sf.smoo, es.refser.data(), nspan, niter + 1, es.f0, es.xlab, es.ylab, es.ptitle,
            es.leg1, es.leg2, maxyrs, 0);
}
