// The standard detrending pass of the engine: the standard per-series files,
// the initial regional curve with its dialogue, and the first detrending of
// every series into left-justified indices.
#pragma once
#include "engine/korvane.h"

// std_open_files: on calls with nrestart 0, create (emptied) the measurements
// file (unit 30), the curves file (31) and, when the option at entry is not 0,
// the indices file (32), each headed by the first header line. A file that
// cannot be created stops the run (status 1).
void std_open_files(KorvaneArgs& a, EngineState& es);

// rcs_start: under regional curve standardization, the initial regional curve
// (rchist entry 1, ncurv 1), its plot, the negative-curve warning and the
// redo, truncation and "Plot lots of tree rings?" questions (es.nfit,
// es.lotplt). Returns 1 on the redo return (io.iredo set to 1), else 0.
int rcs_start(KorvaneArgs& a, EngineState& es);

// std_detrend: fits, floors and indexes every series (under RCS the floor
// only where the regional curve is at or below 0; left-justified indices into
// idxmat; sermean, ioptit, rawmat0, crvmat0, idxmat0, and sdstd on calls
// with nrestart 0), writes the standard files when they are open, shows the
// regional-curve index plot under RCS and closes the files.
void std_detrend(KorvaneArgs& a, EngineState& es);
