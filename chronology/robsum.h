// Per-year mean chronology of a year-aligned series matrix: arithmetic mean,
// Tukey biweight robust mean (double precision, constant 7.5, four passes) or
// a percentile, with scale, variance ratio, sample depth and weight summary.
#pragma once
#include "common/matrix.h"

// robsum: x (in) year-aligned matrix, row j = year j of the set, column i =
// series i, a cell exactly rmiss is absent; for years 1..nspan over columns
// 1..nser it writes crn (location), crnsd (scale), varrat (classical variance /
// squared scale), nc (sample depth) and wtstats(j, 1..4) (minimum, lower fourth,
// median, upper fourth of the year's biweight weights; 1.0 when fewer than 6
// values). imean: 1 arithmetic mean, negative a percentile |imean|, any other
// value the biweight. maxser is not consulted. Failure: nser above 3001 writes
// the capacity message and stops the run (status 1); a year with no value
// pauses with "fatal error in biwgt: n is zero or negative" and stops (status 1).
void robsum(const Matrix<float>& x, Matrix<float>& wtstats, int nspan, int nser, float* crn,
            float* crnsd, float* varrat, int* nc, int imean, int maxser = 3001);
// The same from known rows: column i holds its values for years off[i-1] + 1
// .. off[i-1] + len[i-1] (cut to 1..nspan), in those rows or, justified, in
// rows 1..len[i-1]; nothing else of it is read, so the cells outside need no
// missing mark.
void robsum(const Matrix<float>& x, Matrix<float>& wtstats, int nspan, int nser, float* crn,
            float* crnsd, float* varrat, int* nc, int imean, const int* off, const int* len,
            bool justified = false);

// biwgt: one year's n values x(1..n) (in; sorted ascending on return unless
// imean is 1), work(1..n) (work: the sorted absolute deviations from the
// median); xloc, xscale, varrat out, w(1..n) out (the biweight weight of each
// sorted value; 1.0 outside the biweight passes). n <= 0 sets xloc to -999.0,
// pauses with "fatal error in biwgt: n is zero or negative" and stops the run
// with status 1.
void biwgt(float* x, float* work, int n, int imean, float& xloc, float& xscale, float* w,
           float& varrat);
