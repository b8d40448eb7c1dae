// The processing-option dialogue: working copy, censored-set summary, radial
// growth, curve fit, regional curve, mean, RBAR window, stabilisation,
// convergence threshold and tweaks, each echoed to the report file.
#pragma once
#include "common/rundata.h"
#include "driver/runopts.h"

// optdlg: the whole dialogue, once per run, after series processing.
//   sd      in/out  the series; rwsave is taken here (and scaled with rwmat
//                   when radial-growth differences are removed)
//   rs      in/out  report file (appended), data-file name, span of the set
//   op      out     every option
//   ss      in/out  segment-length summary (rewritten for a censored set)
//   procopt in      series-processing answer '1'..'7'
// Ends the run through stop() on "/" and on a set the dialogue cannot serve.
void optdlg(SeriesData& sd, RunStart& rs, RunOptions& op, SegStats& ss, char procopt);

// optredo: the way back in after the engine asked for a different regional
// curve (op.iredo not 0): the regional-curve options menu; "x" there goes
// back to the curve-fit menu and every later question. Returns when the
// options for the next engine call are set.
void optredo(SeriesData& sd, RunStart& rs, RunOptions& op, SegStats& ss);
