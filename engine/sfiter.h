// The signal-free iterations of the engine and their convergence statistics.
// The loop itself (sf_iterate) is declared with the other phases in
// engine/korvane.h; this header holds the storage the loop and the final
// stage keep beyond the engine's shared state, and the routines the tests
// reach directly.
#pragma once
#include <array>

#include "common/constants.h"
#include "common/matrix.h"

// Storage of the iterations and the final stage, one instance inside the
// engine's state (EngineState::sf), kept for the whole run.
// The arrays have no initializer, as in EngineState, which holds the one
// instance (static storage, or zero-filled by make_unique in the tests).
struct SfState {
  std::array<float, maxyrs> dwork;  // differences of the current iteration (after the spline)
  std::array<float, maxyrs> fit;  // spline of the differences; the final detrending spline
  std::array<float, maxyrs> absd;  // absolute differences handed to sftest
  std::array<float, maxyrs> sortwk;  // sftest's work vector
  std::array<float, maxyrs> vdet;  // the detrended chronology of the final detrending
  std::array<float, maxyrs> rawrec;  // one series' signal-free values less addcon (records)
  std::array<float, maxyrs> crvrec;  // one series' curve less addcon (records)
  std::array<char, 4> mark{};          // "*" when a statistic set a new minimum, else blank
  Matrix<float> smoo{maxyrs, 101};     // the smoothed chronology of each iteration (plot)
  int nyrsf = 0;                       // stiffness of the final regional-curve detrending
  bool critnan = false;                // the last criterion was not a number
  bool converged = false;              // the criterion reached the threshold
};

// sftest: convergence statistics of the absolute differences d(1..n) (in)
// of the years whose depth nc(1..n) (in) is above 0: their mean dmean and
// median dmed, and the same of each difference scaled by sqrt(nc / ncmax)
// (wmean, wmed). wk (work, n values) is left holding the sorted scaled
// values. With no year of positive depth all four are NaN (never a read
// outside the arrays). mxy, mxs (capacities) are not used.
void sftest(const float* d, float* wk, const int* nc, int n, float& dmean, float& dmed,
            float& wmean, float& wmed, int mxy, int mxs);

// What the engine does after an iteration, from the tests in their order.
enum SfStep {
  sf_converged = 0,  // criterion at or below the threshold
  sf_limit = 1,      // the 100th iteration without convergence
  sf_rise = 2,       // a rise after the sixth iteration: restart hand-back
  sf_next = 3,       // iterate again
  sf_nan = 4,        // the criterion is not a number: the iterations end
};

// sf_decide: the step after iteration niter with criterion critval, the
// previous iteration's critprev (read from the seventh iteration on) and the
// threshold convtst. All in; no failure.
SfStep sf_decide(int niter, float critval, float critprev, float convtst);

struct KorvaneArgs;
struct EngineState;

// sf_handback: a rise after the sixth iteration. Writes the warning (console
// and report) while nrestart is at most 10, restores the previous
// chronology (crnssf column 1 := crnprev), lowers niter and raises nrestart.
// Returns true while the main program is to call the engine again; at the
// eleventh rise it says so, pauses, records the exit count 11 and returns
// false (the final stage follows).
bool sf_handback(KorvaneArgs& a, EngineState& es);

// sf_critq: which statistic (1 dmean, 2 dmed, 3 wmean, 4 wmed) is the
// criterion of iteration niter, for the convergence-median answer cmedian
// and the option iopt0 the engine was called with. All in.
int sf_critq(int niter, char cmedian, int iopt0);
