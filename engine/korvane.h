// The signal-free regional-curve engine: from the prepared series and the
// options of the dialogue to the standard, signal-free and variance-
// stabilised chronologies, with the per-series files, the running-RBAR tables
// and the diagnostic plots. The main program calls korvane once a run, and
// again after a regional-curve redo or a convergence restart.
#pragma once
#include <array>
#include <string>
#include <string_view>

#include "common/constants.h"
#include "common/matrix.h"
#include "common/rundata.h"
#include "engine/sfiter.h"
#include "platform/files.h"

// The options chosen in the dialogue (all in).
struct KorvaneOpts {
  float alpha = 0;       // super-smoother bass control (curvefits, rcurve)
  int imean = 1;         // 1 arithmetic mean, 2 Tukey biweight
  char crefit = 'n';     // iteration switches: refit rule on "n"
  char crescl = 'y';     // rescale the signal-free series to their own level
  char cdspl = 'y';      // remove a spline from the chronology differences
  float convtst = 0.0001f;  // convergence threshold
  int maxyrs = ::maxyrs;
  int maxser = ::maxser;
  int nw = 0;            // running-RBAR window in years; 0: no running RBAR, no stabilisation
  std::string datfil = std::string(50, ' ');  // data-file name as typed
  int ircs = 0;          // 1 regional curve standardization, 0 individual curves
  int iparm = 0;         // parameter of the regional-curve smoothers
  char cmean1 = 'y';     // "y": bring each chronology's mean to exactly 1.0
  char cmedian = 'y';    // convergence criterion: medians on "y"
  const float* crvmin = nullptr;  // lower limit of each series' curve (nser values)
  char ctweak = 'y';     // convergence tweaks
  int iresid = 0;        // 0 ratios, 1 residuals
  int iptran = 0;        // 1: the series were power-transformed ("_PTR_" names)
  float addcon = 0;      // constant the caller added to every measurement
  int istart = 50;       // initial stiffness of the age-dependent spline
  int inonincr = 0;      // end option of the individual age-dependent spline
  TextFile* rpt = nullptr;  // the run's report file (open); nullptr writes no report lines
};

// The run-state the engine reads and writes back (in/out).
struct KorvaneInOut {
  int iopt = 0;      // curve-fit option; 0 becomes 6 before the iterations; fall-backs rewrite it
  int istab = 0;     // spline stabilisation option; the stabilisation dialogue may change it
  int iredo = 0;     // 1 on a call after a redo request; set to 1 by the redo return
  int nrestart = 0;  // restart counter: raised by the restart return, 11 at the eleventh rise
  int niter = 0;     // iteration number of the last iteration
};

// The result tables (out), maxyrs rows, row 1 = the data set's first year.
// Here and in the engine's other structs the per-year and per-series vectors
// have no initializer: the one instance lives in static storage (the tests
// make theirs with make_unique, T()), where they start at 0 anyway, and a
// constructor writing those zeros would touch every page of them.
struct KorvaneResults {
  Matrix<float> crnstd{maxyrs, 2};   // standard chronology and its per-year scale
  Matrix<float> crnstd0{maxyrs, 2};  // copy taken right after the mean on calls with nrestart 0
  Matrix<float> crnssf{maxyrs, 2};   // signal-free chronology and its per-year scale
  Matrix<float> crnstb{maxyrs, 2};   // stabilised standard (1) and signal-free (2) chronologies
  std::array<int, maxyrs> nc;        // sample depth per year (nc.data() is element 1)
};

// Storage lent by the caller; its content on return has no meaning. The
// engine's own vector for curves has maxyrs values (a curve by biological age
// can be that long), so it is not borrowed from a shorter per-series table.
struct KorvaneWork {
  std::array<float, maxyrs> wkser;    // one series' measurements, then its signal-free values
  std::array<float, maxyrs> curv;     // fitted curve, regional-curve fit, stabilisation curve
  std::array<int, maxyrs> nsplv;      // per-position stiffness of the stabilisation spline
  Matrix<float> crnadj{maxyrs, 3};    // chronology given to and returned by runbar
  Matrix<float> rbtab{maxyrs, 7};     // running-RBAR table per window
  Matrix<float> rbser{maxyrs, 5};     // running-RBAR table per year
  std::string outfil = std::string(80, ' ');  // every output file name is built here
  Matrix<float> crnit{maxyrs, 101};   // chronology of each iteration (column 1: iteration 0)
};

// The storage the engine owns for the whole run (one instance, allocated once
// by the caller and handed to every call). Big matrices are calloc'd lazily
// by Matrix, so only the cells a data set uses are ever touched; korvane_setup
// gives the per-series ones the rows of the data set (span or longest series).
struct EngineState {
  // Signal-free series and indices, both left-justified (row k: value k of the series).
  Matrix<float> sfmat{maxyrs, maxser};
  Matrix<float> sfidx{maxyrs, maxser};
  // Regional-curve history: entry k, column c at column rchist_col(k, c) (plots/plt4.h).
  Matrix<float> rchist{maxyrs, 200};
  int ncurv = 0;
  int rchist_rows = 0;                   // rows of rchist any call of the run may have written
  // Weights table of the mean routine: robsum writes columns 1..4 and nothing
  // reads further, so it has no column per series.
  Matrix<float> wts{maxyrs, 4};
  std::array<float, maxyrs> avgseg;      // per-year mean segment length
  std::array<float, maxyrs> mtreeage;    // per-year mean approximate tree age
  std::array<float, maxyrs> varrat;      // robsum's variance ratio (not used further)
  // Values only the first call of a run computes; restart calls reuse them.
  float stdmean = 0;
  int nadj = 0;
  std::array<float, maxyrs> crnstd1;     // the first call's adjusted standard chronology
  std::array<float, maxser> sdstd;       // spread of each series' first-call indices
  int lotplt = 0;                        // "Plot lots of tree rings?" (kept between calls)
  // Per-series tables of the standard pass.
  std::array<float, maxser> sermean;     // mean of each series' measurements
  Matrix<int> ioptit{maxser, 101};       // curve option per series, column k+1 for iteration k
  std::array<float, maxyrs> rawser, crvser, idxser;        // one series' work vectors
  Matrix<float> rawmat0{maxyrs, maxser}, crvmat0{maxyrs, maxser}, idxmat0{maxyrs, maxser};
  Matrix<float> rawmatf{maxyrs, maxser}, crvmatf{maxyrs, maxser}, idxmatf{maxyrs, maxser};
  std::array<float, maxyrs> crnprev;     // chronology of the previous iteration
  int nlead1 = 0, nlead6 = 0;            // leading years of depth 1, below 6
  int lead1ser = 0, lead1cnt = 0;        // last series starting in year 1 when nlead1 > 0,
                                         // and its count of values after row nlead1
  // Derived at every call.
  int f0 = 0, lastyr = 0, nspan = 0;     // first and last year of the set, years in use
  std::array<int, maxser> n;             // values of series i (element i at [i-1])
  std::array<int, maxser> off;           // first year of series i minus f0
  int iopt0 = 0;                         // the option at entry
  char dorbar = 'n';                     // "y" when nw was not 0 at entry
  int lbase = 0;                         // length of the base name datfil(1:lbase)
  // Regional curve of the current call.
  std::array<float, maxyrs> rmean;       // mean of the aligned series by biological age
  int nage = 0, imin = 0, nfit = 0;
  int iparm = 0;                         // rcurve's parameter as the last fit left it
  std::array<float, 8> coef{};
  // Convergence (iterations).
  Matrix<float> stathist{100, 4};        // dmean, dmed, wmean, wmed of iteration k
  std::array<float, 4> statmin{};
  float critval = 0, critprev = 0;
  Matrix<float> diffs{maxyrs, 100};      // differences of iteration k, before their spline
  int nexit = 0;                         // nrestart as recorded when the iterations ended
  // Plot texts and reference line, kept from one plot to the next.
  std::string ptitle = std::string(60, ' ');
  std::string xlab = std::string(20, ' '), ylab = std::string(20, ' ');
  std::string leg1 = std::string(36, ' '), leg2 = std::string(36, ' ');
  std::array<float, maxyrs> refser, y2ser;
  int iwid1 = 1, iwid2 = 1, iwid3 = 1;
  // Stabilisation work vectors.
  std::array<float, maxyrs> stbin, stbwk;
  // Open units: per-series files (30 data, 31 curves, 32 indices), RBAR table, curve table.
  TextFile u30, u31, u32, u33, u70;
  // Series already named as written in hundredths (element i-1 for series i):
  // the line is shown once a run, not for every file and iteration.
  std::array<bool, maxser> hundredths_named;

  // Storage of the iterations and the final stage.
  SfState sf;

  // K2: members the iteration and final stage need beyond these go here.
};

// The arguments of one engine call, bundled so that each phase takes them
// whole. Members under the roles above.
struct KorvaneArgs {
  SeriesData& sd;           // rwmat, idxmat, nser, iyrtab, serid, hdrtxt, pithoff, usepith
  const KorvaneOpts& op;
  KorvaneInOut& io;
  KorvaneResults& res;
  KorvaneWork& wk;
};

// korvane: one engine call.
//   sd   in/shifted: rwmat (measurements plus addcon, left-justified on entry,
//        year-aligned on return), idxmat (the indices, year-aligned, on
//        return; only each series' own rows are read or written), iyrtab (column 3 = last
//        year, row nser+1 = totals), serid, hdrtxt, pithoff, usepith, nser.
//   op   in: the options; io in/out: iopt, istab, iredo, nrestart, niter;
//   res  out: the result tables; wk work; es the engine's own storage.
// Ends by the redo return (io.iredo 1), the restart return (io.nrestart 1..10)
// or normally (io.nrestart 0 or 11). "/" at the stabilisation menu stops the run.
void korvane(SeriesData& sd, const KorvaneOpts& op, KorvaneInOut& io, KorvaneResults& res,
             KorvaneWork& wk, EngineState& es);

// ---- Phase contract: the phases korvane runs, in this order. ----
// Standard pass (engine/stdpass.h): std_open_files, rcs_start, std_detrend.
// Year alignment (below), standard chronology and its running RBAR
// (engine/adjust.h): std_chronology, std_rbar. The phases below are
// implemented in engine/sfiter.cpp and engine/final.cpp.

// sf_iterate: iopt 0 -> 6, the convergence header in the report file, niter
// := 0, the signal-free iterations until convergence, the limit or the
// eleventh rise (es.nexit recorded). Returns 1 on the restart return (korvane
// then returns at once), 0 to go on to the final stage.
int sf_iterate(KorvaneArgs& a, EngineState& es);

// final_stage: the final signal-free chronology from es.sfidx, the
// regional-curve table and plots or the comparison views, the closing lines
// of the convergence table, the re-centring of both chronologies (crnadj
// column 1 := the new crnssf column 1) and the plot comparing them.
void final_stage(KorvaneArgs& a, EngineState& es);

// final_rcs_detrend: the "Final RCS chronology detrending?" dialogue on
// crnstb column 2; korvane calls it after sf_rbar when es.dorbar is 'y' and
// io.iopt is -2 or 6, before stab_scale.
void final_rcs_detrend(KorvaneArgs& a, EngineState& es);

// history_plots: convergence statistics, differences by iteration and the
// smoothed chronologies by iteration; the last phase of a call.
void history_plots(KorvaneArgs& a, EngineState& es);

// korvane_setup: the set-up of every call: on regional-curve calls (no other
// call reads it) rchist to -999.0 with the rows of the ages reached; dorbar,
// the option at entry, f0, lastyr, nspan, n(i), off(i); the rows of sfmat,
// sfidx and the six comparison matrices (the longest series); the
// per-year mean segment length (avgseg) and mean approximate tree age
// (mtreeage) through idxmat, which is left holding each series' tree ages
// year-aligned; curv(1..nspan) := 0; their plot when iredo and nrestart are 0.
// A year table whose series lie outside the set's span (or more than 3000
// series) stops the run (status 1).
void korvane_setup(KorvaneArgs& a, EngineState& es);

// Year alignment: moves column i of rwmat and idxmat down by off(i) rows for
// every series starting after the set's first year (the rows above a series,
// which nothing reads, are left as they are), then resets the weights table. es.n and es.off in.
void yralign(KorvaneArgs& a, EngineState& es);

// Set every cell of the weights table in rows 1..nspan, columns 1..nser (of
// its 4) to rmiss.
void reset_wts(EngineState& es, int nser);

// A regional curve read at one series' ages: where it is at or below 0 the
// series takes its floor, so its indices stay finite and positive. Used by
// the standard pass and by every signal-free iteration alike.
void floor_regional(float* curve, int n, float floor);

// The per-series file suffix of stage "STD" or "SSF": kind 0 measurements
// ("_Data.txt"), 1 curves, 2 indices ("_Ratios.txt" or "_Resids.txt"); "_PTR_"
// for power-transformed residuals, else "_RAW_".
std::string series_file_suffix(const KorvaneOpts& op, std::string_view stage, int kind);

// Create (emptied) the per-series files of a stage on units 30, 31 and (when
// indices) 32, each headed by the first header line; a file that cannot be
// created stops the run (status 1).
void open_series_files(KorvaneArgs& a, EngineState& es, std::string_view stage, bool indices);

// Write series i (identifier, first year, count from iyrtab) from vals(1..n)
// to f, one of the per-series files of es, in the decadal ring-width layout
// with the 6-character tag. A series too large for thousandths is written in
// hundredths (one console line per series and run); one that fits neither
// stops the run (status 1) after deleting the stage's per-series files.
void write_series(KorvaneArgs& a, EngineState& es, int i, TextFile& f, float* vals,
                  std::string_view tag);

// A question of the engine: text after one blank, "==> " at column 50.
std::string engine_ask(std::string_view text);
// An empty line, the question, one typed line: its first character (a blank
// for RETURN alone).
char ask_char(std::string_view text);

// Build the name base + suffix in outfil (80 characters, blanked first) and
// return it without trailing blanks, ready to open.
std::string engine_fname(KorvaneArgs& a, const EngineState& es, std::string_view suffix);
