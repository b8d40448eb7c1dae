#include "engine/stdpass.h"

#include <array>
#include <string>

#include "chronology/calind.h"
#include "chronology/comint.h"
#include "chronology/mnsd.h"
#include "common/parallel.h"
#include "detrend/curvefits.h"
#include "detrend/rcurve.h"
#include "platform/console.h"
#include "platform/format.h"
#include "plots/plt1.h"
#include "plots/plt2.h"
#include "plots/plt4.h"
#include "series/trrw.h"

std::string series_file_suffix(const KorvaneOpts& op, std::string_view stage, int kind) {
  const bool ptr = op.iresid == 1 && op.iptran == 1;
  std::string s = "_" + std::string(stage) + (ptr ? "_PTR_" : "_RAW_");
  if (kind == 0) return s + "Data.txt";
  if (kind == 1) return s + "Curves.txt";
  return s + (op.iresid == 0 ? "Ratios.txt" : "Resids.txt");
}

void open_series_files(KorvaneArgs& a, EngineState& es, std::string_view stage, bool indices) {
  TextFile* units[3] = {&es.u30, &es.u31, &es.u32};
  for (int kind = 0; kind < (indices ? 3 : 2); ++kind) {
    // Opening for writing replaces an older file of the name with an empty one.
    const std::string name = engine_fname(a, es, series_file_suffix(a.op, stage, kind));
    file_create(*units[kind], name, " Cannot create file: " + name);
    file_write_line(*units[kind], a.sd.hdrtxt[0]);
  }
}

void write_series(KorvaneArgs& a, EngineState& es, int i, TextFile& f, float* vals,
                  std::string_view tag) {
  std::string id = a.sd.serid[i - 1];
  int iyr = a.sd.iyrtab(i, 1);
  int n = a.sd.iyrtab(i, 2) - iyr + 1;
  int ncall = 0;
  std::string title(100, ' ');
  const int st = trrw(id, iyr, n, vals, nullptr, ncall, f, 0, "mw", title, tag, maxyrs,
                      a.sd.hdrtxt);
  if (st == trrw_unfit) mw_stop_unfit(id, iyr, {&f, &es.u30, &es.u31, &es.u32});
  if (st == trrw_hundredths && !es.hundredths_named[i - 1]) {
    es.hundredths_named[i - 1] = true;
    mw_note_hundredths(id);
  }
}

std::string engine_ask(std::string_view text) {
  return fmt_str("(1x,a,t50,a)", {FVal(text), FVal("==> ")});
}

char ask_char(std::string_view text) {
  con_line("");
  con_prompt(engine_ask(text));
  const std::string line = con_read();
  return line.empty() ? ' ' : line[0];
}

void std_open_files(KorvaneArgs& a, EngineState& es) {
  open_series_files(a, es, "STD", es.iopt0 != 0);
}

namespace {

bool is_false(char c) { return c == 'F' || c == 'f' || c == ' '; }

// The warning for a regional curve that reaches 0 or below after age imin.
void warn_negative(const EngineState& es, const float* fit) {
  for (int k = es.imin + 1; k <= es.nage; ++k) {
    if (fit[k - 1] <= 0.0f && fit[k - 1] != -999.0f) {
      const std::string stars = "**************** WARNING ****************";
      con_line("");
      con_line("   " + stars);
      con_line("       Regional Curve goes south (negative)");
      con_line("    Suggest choosing another RCS configuration.");
      con_line("");
      con_line("   " + stars);
      con_pause(std::string(19, ' ') + "Hit RETURN to Continue");
      return;
    }
  }
}

// The biological year beyond which the regional model is not fitted: 0 (no
// truncation) to nages, the number of ages of the curve. A line that is not
// a whole number asks again; a number out of that range says so first, since
// the fit would quietly use every age.
int ask_nfit(int nages) {
  for (;;) {
    con_line("");
    con_line("");
    con_line("   Enter Biological Year beyond which not to use");
    con_prompt(fmt_str("(3x,a,t50,a)", {FVal("in the estimation of the Regional model"),
                                        FVal("==> ")}));
    int v = 0;
    ConsoleSource src;
    if (free_read(src, {FRef(v)}) != fmt_ok) continue;
    if (v >= 0 && v <= nages) return v;
    con_line("");
    con_line("   Biological year " + std::to_string(v) + " cannot be used: enter 0 (every age) to " +
             std::to_string(nages));
  }
}

// Which LOWESS fraction regional option -4 used, and what it came from.
void say_lowess(int iparm, int nused, float fraction) {
  const std::string from = iparm > 0 ? std::to_string(iparm) + " points of the "
                                     : std::to_string(-iparm) + " percent of the ";
  con_line("");
  con_line(" Lowess window: " + from + std::to_string(nused) +
           " ages fitted, smoothing fraction" + fmt_str("(f7.4)", {fraction}));
}

}  // namespace

int rcs_start(KorvaneArgs& a, EngineState& es) {
  SeriesData& sd = a.sd;
  float* fit = a.wk.curv.data();
  es.nfit = 0;
  es.iparm = a.op.iparm;
  for (;;) {
    RcurveParms parm{a.io.iopt, a.op.alpha, es.iparm, es.nfit, a.op.istart};
    rcurve(sd, sd.rwmat, es.rmean.data(), fit, -999.0f, es.nage, es.coef.data(), parm, es.imin);
    a.io.iopt = parm.iopt;
    es.iparm = parm.iparm;
    if (parm.iopt == -4) say_lowess(es.iparm, parm.nused, parm.alpha);
    plt1(maxyrs, maxser, es.rmean.data(), fit, 1, es.nage, -999.0f, "Initial RC and MVF fit",
         es.imin);
    for (int k = 1; k <= es.nage; ++k) {
      es.rchist(k, rchist_col(1, 1)) = es.rmean[k - 1];
      es.rchist(k, rchist_col(1, 2)) = fit[k - 1];
    }
    es.ncurv = 1;
    warn_negative(es, fit);

    if (!is_false(ask_char("Different RCS detrending? [T]rue or <[F]>alse"))) {
      a.io.iredo = 1;
      return 1;
    }
    a.io.iredo = 0;
    if (is_false(ask_char("Truncate Regional Curve?  [T]rue or <[F]>alse"))) {
      es.lotplt = is_false(ask_char("Plot lots of tree rings?  [T]rue or <[F]>alse")) ? 0 : 1;
      return 0;
    }
    comint(maxser, sd.iyrtab.col(1), sd.serid.data(), es.n.data(), sd.nser);
    es.nfit = ask_nfit(es.nage - es.imin);
  }
}

namespace {

// Each thread's work vectors for one series of the standard pass.
struct StdWork {
  std::array<float, maxyrs> wkser, curv, crvser, rawser, idxser;
};

// One series of the standard pass: its mean, its curve (its own fit, or the
// regional curve in curv at its ages), its indices and its columns of the
// first tables; wkser, own (its fit when no regional curve), crvser, rawser,
// idxser are work vectors of maxyrs values.
void std_series(KorvaneArgs& a, EngineState& es, int i, float* wkser, float* own, float* crvser,
                float* rawser, float* idxser) {
  SeriesData& sd = a.sd;
  const KorvaneOpts& op = a.op;
  const int iopt = a.io.iopt;
  const float* curv = own;
  const int n = es.n[i - 1];
  for (int j = 1; j <= n; ++j) wkser[j - 1] = sd.rwmat(j, i);
  float sd_unused = 0;
  mnsd(wkser, n, es.sermean[i - 1], sd_unused);
  es.ioptit(i, 1) = es.ioptit(i, 2) = iopt == 0 ? 6 : iopt;
  int s = 0;
  if (op.ircs == 0) {
    curvefits(wkser, own, sd.iyrtab(i, 1), n, n, sd.serid[i - 1], es.ioptit(i, 2), op.alpha,
              maxyrs, maxser, op.istart, op.inonincr);
    const float floor = op.crvmin[i - 1];
    for (int j = 1; j <= n; ++j)
      if (floor > own[j - 1]) own[j - 1] = floor;
  } else {
    s = sd.pithoff[i - 1];
    curv = a.wk.curv.data();  // the regional curve, only read here
  }
  for (int j = 1; j <= n; ++j) {
    crvser[j - 1] = curv[s + j - 1];
    rawser[j - 1] = wkser[j - 1];
  }
  // A regional curve at or below 0 at this series' ages (the case the
  // negative-curve warning names) would make infinite or negative indices:
  // there the series takes its floor. The regional curve itself stays as fitted.
  if (op.ircs == 1) floor_regional(crvser, n, op.crvmin[i - 1]);
  if (iopt != 0)
    calind(rawser, crvser, idxser, n, op.iresid == 0 ? 1 : 2);
  else
    for (int j = 1; j <= n; ++j) idxser[j - 1] = wkser[j - 1];
  for (int j = 1; j <= n; ++j) {
    rawser[j - 1] = wkser[j - 1] - op.addcon;
    crvser[j - 1] -= op.addcon;
    es.rawmat0(j, i) = rawser[j - 1];
    es.crvmat0(j, i) = crvser[j - 1];
    es.idxmat0(j, i) = idxser[j - 1];
    sd.idxmat(j, i) = idxser[j - 1];
  }
  if (a.io.nrestart == 0) {
    float mean_unused = 0;
    mnsd(idxser, n, mean_unused, es.sdstd[i - 1]);
  }
}

}  // namespace

// The series are detrended apart, on several threads, their console lines
// kept; then, in series order, each series' lines are shown and its records
// written. A series whose fit needs the console is fitted again there.
void std_detrend(KorvaneArgs& a, EngineState& es) {
  SeriesData& sd = a.sd;
  const KorvaneOpts& op = a.op;
  const int iopt = a.io.iopt;
  const bool files = a.io.nrestart == 0;
  parallel_apart(
      sd.nser,
      [&](int i) {
        StdWork& w = thread_work<StdWork>();
        std_series(a, es, i, w.wkser.data(), w.curv.data(), w.crvser.data(), w.rawser.data(),
                   w.idxser.data());
      },
      [&](int i) {
        std_series(a, es, i, a.wk.wkser.data(), a.wk.curv.data(), es.crvser.data(),
                   es.rawser.data(), es.idxser.data());
      },
      [&](int i) {
        if (!files) return;
        if (file_is_open(es.u30)) write_series(a, es, i, es.u30, es.rawmat0.col(i), "stdraw");
        if (file_is_open(es.u31)) write_series(a, es, i, es.u31, es.crvmat0.col(i), "stdcrv");
        if (iopt != 0 && file_is_open(es.u32))
          write_series(a, es, i, es.u32, es.idxmat0.col(i), "stdind");
      });
  if (op.ircs == 1) plt2(maxyrs, maxser, sd.idxmat, sd.nser, sd.iyrtab, -999.0f);
  file_close(es.u30);
  file_close(es.u31);
  file_close(es.u32);
}
