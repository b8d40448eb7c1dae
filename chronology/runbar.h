// Running mean inter-series correlation (RBAR), EPS, effective number of
// series and the two variance-adjusted chronologies, with the RBAR table.
#pragma once
#include "common/matrix.h"
#include "platform/files.h"

// The marker of a window without RBAR (fewer than three positive correlations)
// and, in the table, of a chronology on which no window yielded one.
inline constexpr float rbar_none = -99.9f;

// runbar: x (in) year-aligned index matrix (row 1 = the set's first year fy0),
// of which only each series' own years (from iyrtab) are read;
// iyrtab (in) first and last years of series 1..nser and the totals row nser+1
// (fy0, ly0); crnadj (in/out) column 1 the chronology in, columns 2 and 3 out;
// rbtab (out) one row per window that yielded an RBAR: centre, nr, rbar, sd,
// se, EPS, mean depth; rbser (in/out) column 1 the sample depth in, columns 2-5
// out (RBAR1, NEFF1, RBAR2, NEFF2); nseg (out) rows of rbtab; nw, nover
// (in/out) window width and overlap, an even nw is raised by one with nover =
// the width passed; unit (in) an open file that receives the RBAR table;
// iquiet 0 prints the progress lines. Cost: O(years x pairs): one pass over
// the years, each series' window sums and each pair's sum of products sliding
// with the window (double precision). When no window yields an RBAR the console is
// warned, the table carries -99.900 in its RBAR, EPS and NEFF columns and the
// chronology is left unadjusted. nw below 1 or nw - nover below 1, or nser
// below 0 or with no room for the totals row in iyrtab (or above maxser),
// stops the run (status 1).
void runbar(const Matrix<float>& x, Matrix<float>& crnadj, const Matrix<int>& iyrtab, int nser,
            Matrix<float>& rbtab, Matrix<float>& rbser, int& nseg, int& nw, int& nover,
            TextFile& unit, int iquiet);

// rrbar: the direct statistics of one window of nw years starting at year ws:
// Pearson correlations (pearsn) of every pair of series whose common period
// covers the window, the positive ones appended to rlist (at most capacity
// kept) with nr their count; rbar = their mean, sd, se = sd / sqrt(nr), or all
// three rbar_none when nr < 3 (or the window lies outside the set). A series
// constant over the window has no correlation there. we is not consulted.
// runbar's sliding sums agree with this routine to single precision. The
// same series count as runbar's stops the run.
void rrbar(const Matrix<float>& x, float* rlist, const Matrix<int>& iyrtab, int nser, int ws,
           int we, int& nr, float& rbar, float& sd, float& se, int nw, int capacity);
