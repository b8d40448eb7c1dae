// The final stage of the engine: the final signal-free chronology, the
// regional-curve table, the closing lines of the convergence table, the
// re-centring of the chronologies, the final regional-curve detrending and the
// plots of the convergence history. The phases themselves (final_stage,
// final_rcs_detrend, history_plots) are declared in engine/korvane.h; this
// header holds the pieces the tests reach directly.
#pragma once
#include <string>
#include <string_view>

#include "common/matrix.h"
#include "platform/files.h"

// rcs_table: writes the regional-curve table into f (open, written from its
// start): the "Bio Year" heading with one "   RC     fRC " pair head per
// stored curve, then one line per biological age 1..nage with the mean and
// the fit of entries 1..ncurv of rchist (layout of plots/plt4.h). In only.
void rcs_table(TextFile& f, const Matrix<float>& rchist, int ncurv, int nage);

// sf_closing: the closing lines of the convergence table on the console and,
// when rpt is not nullptr, in the report file: convergence at iteration
// niter (converged: the criterion reached convtst), the maximum iterations
// with the advice (niter 100 without convergence), the last iteration
// without convergence (the eleventh rise), or, when the last criterion was
// not a number (critnan), that the iterations stopped without a usable
// statistic. In only.
void sf_closing(TextFile* rpt, float convtst, int niter, bool critnan, bool converged);

// recentre: brings crnstd and crnssf (in/out, nspan years) to a mean of 1.0
// over the years nlead6+1..nspan (all years when none remain after nlead6);
// nexit 0: crnstd := crnstd1 - its mean + 1 and crnssf - its mean + 1;
// nexit above 0: both also take the spread of crnstd1 (a negative signal-
// free value becomes 0). A chronology without spread is only re-centred.
void recentre(float* crnstd, float* crnssf, const float* crnstd1, int nspan, int nlead6,
              int nexit);

// ask_nyrsf: the stiffness prompt of the final detrending, asked until a
// number of 10 or more (years) or -10 or less (that percentage of nspan
// years, in whole years, when an integer holds them) is typed; returns the
// stiffness in years.
int ask_nyrsf(int nspan);

// range_mnsd: mean and standard deviation (mnsd) of x over elements
// lo+1..n, or over all n when lo leaves none; both out.
void range_mnsd(const float* x, int lo, int n, float& mean, float& sd);

// with_number: text (in) widened to width with blanks and value written
// through the integer format fmt (such as "(i3)") into its columns col...
std::string with_number(std::string_view text, size_t width, int col, std::string_view fmt,
                        int value);
