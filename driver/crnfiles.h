// The end of a run: the year-by-year chronology table, the chronologies in
// the Tucson index layout, the power spectra of the two final chronologies
// with their plots and file, and the normal termination.
#pragma once
#include <string>

#include "common/rundata.h"
#include "driver/runopts.h"
#include "engine/korvane.h"

// crncol: crnstd := crnstd0 (the first call's unadjusted standard
// chronology), then base + "_crns_col.txt": heading and one line a year;
// packs the years of sample depth 5 or more into rwmat rows 1..nsp of
// columns 1 and 2 (the stabilised pair when nw > 0, else standard and
// signal-free), the spectra's input.
//   sd in/out (totals row of iyrtab in, rwmat columns 1-2 out), rs in,
//   op in (iopt, nw), res in/out (crnstd overwritten). Returns nsp.
// A year of sample depth 0 writes -99.000 (an undefined statistic) for its
// two "See" values, not a division by zero. A file that cannot be created stops the run (status 1).
int crncol(SeriesData& sd, const RunStart& rs, const RunOptions& op, KorvaneResults& res);

// crntuc: base + "_crns_tuc.txt": each chronology (standard, signal-free,
// and the two stabilised ones when nw > 0) headed by the three header lines,
// its code written into columns 83-88 of lines 2 and 3 (in place, so
// hdrtxt keeps the last code), then its values and depths by trrw "iw".
// The layout holds indices from -0.999 to 9.989 and depths up to 999: a
// chronology with a value outside is left out (one console line; the table
// holds it) and deeper years are written as 999 (one console line).
//   sd in/out (hdrtxt), rs in, op in, res in (not changed). Stops as crncol.
void crntuc(SeriesData& sd, const RunStart& rs, const RunOptions& op, KorvaneResults& res);

// crnspec: the power spectra of rwmat rows 1..nsp of columns 1 and 2 (nlag
// = nsp/3, or nsp/5 above 1000 years), the full and the >10-year plot, and
// the spectra file spcname(datfil) with its heading and one line a
// frequency. wkser is work (maxyrs values). When too few years give no
// spectrum, one console line says so, no plot is drawn and the file holds
// its heading only. Stops as crncol.
void crnspec(SeriesData& sd, const RunStart& rs, const RunOptions& op, int nsp, float* wkser);

// The spectra file's name: datfil, leading blanks passed over, up to its
// first blank or "." within positions 1-40 (all 40 when neither occurs),
// then "_spectra.txt".
std::string spcname(const std::string& datfil);

// crnfiles: the whole end of a run after the last engine call: crncol,
// crntuc, crnspec, then "Normal termination of Tarvenhold_Version ...",
// "Hit RETURN to Quit" and, after RETURN, the stop with status 0.
[[noreturn]] void crnfiles(SeriesData& sd, RunStart& rs, const RunOptions& op, KorvaneResults& res,
                           KorvaneWork& wk);
