// The standard chronology and its mean adjustments; the running RBAR, EPS and
// spline stabilisation of the standard and the signal-free chronologies; the
// final scaling of the two stabilised chronologies.
#pragma once
#include "engine/korvane.h"

// std_chronology: the standard chronology (crnstd, nc) from the year-aligned
// indices, crnstd0 and stdmean on calls with nrestart 0, the biweight plot,
// nlead1/nlead6 and the first, second (nrestart 0) and third adjustments,
// leaving crnprev and crnssf column 1 as the start of the iterations.
void std_chronology(KorvaneArgs& a, EngineState& es);

// std_rbar: running RBAR and EPS of the standard indices (table file
// "_Std_RBAR.txt" or "_Raw_RBAR.txt"), plots, and the stabilisation dialogue
// into crnstb column 1. Only when es.dorbar is 'y'. "/" at the menu stops.
void std_rbar(KorvaneArgs& a, EngineState& es);

// sf_rbar: the same for the signal-free chronology (crnadj column 1 in,
// "_Ssf_RBAR.txt") into crnstb column 2, re-centring crnssf column 1.
void sf_rbar(KorvaneArgs& a, EngineState& es);

// stab_scale: brings both stabilised chronologies to mean 1.0 and the spread
// of their own chronology, or, with ratios and an exit count above 0, of the
// first call's standard chronology.
void stab_scale(KorvaneArgs& a, EngineState& es);

// stab_menu: shows the stabilisation menu until an admissible answer (0, 1,
// >= 10, <= -10) is typed and returns it. "/" stops the run (blank stop text).
int stab_menu();
