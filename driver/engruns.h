// The engine-call loop of a run: before every call of korvane the
// measurements are rebuilt from the working copy plus the convergence
// constant (and power-transformed when chosen); the engine's two ways back,
// a different regional curve (redo) and a restart after the convergence
// statistic rose, lead to further calls.
#pragma once
#include <array>

#include "common/constants.h"
#include "common/rundata.h"
#include "driver/runopts.h"
#include "engine/korvane.h"

// The engine's result tables, the storage lent to it and its own storage:
// one instance for the whole run (far too large for the stack).
struct EngineRun {
  KorvaneResults res;                  // read by the chronology files after the last call
  KorvaneWork wk;                      // wkser also serves the spectra
  EngineState es;                      // first-call values kept for the restart calls
  std::array<float, maxser> crvmin;    // lower limit of each series' curve (0 as static storage)
};

// engprep: the preparation of one call. addcon := 0.1 x nrestart; rwmat rows
// 1..n(i) := rwsave + addcon and crvmin(i) := 0.02 for every series; the
// power transformation (iptran 1, its scatter plot only when nrestart is 0);
// the constant and power lines on the console and in the report file;
// iyrtab column 3 := each series' last year.
//   sd in/out, rs in/out (report file appended), op in, crvmin out (nser values).
// Returns addcon. Nothing is refused.
float engprep(SeriesData& sd, RunStart& rs, const RunOptions& op, float* crvmin);

// What follows an engine call, from op.iredo and op.nrestart as it left them.
enum EngNext {
  eng_redo,     // a different regional curve: the regional-curve menu, then a new call
  eng_restart,  // the statistic rose (restart 1..10): a new call on raised data
  eng_done      // converged, 100 iterations, or the eleventh rise
};
EngNext engnext(const RunOptions& op);

// engruns: engine calls until no further one is wanted; a restart call gets
// op.iopt as the previous call left it (the engine rewrites it: 0 becomes 6,
// fall-backs); on return op.iopt is the option as chosen in the dialogue and
// er.res holds the results of the last call.
//   sd in/out (rwmat rebuilt, left year-aligned), rs in/out, op in/out
//   (iredo, nrestart, istab and, through a redo, every option), ss in (redo).
// The run may stop inside the engine or the dialogue of a redo.
void engruns(SeriesData& sd, RunStart& rs, RunOptions& op, SegStats& ss, EngineRun& er);
