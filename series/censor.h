// Censoring of the series set: keep only the series that pass one test and
// pack them to the front, in data-set order, with a fresh totals row.
#pragma once
#include <string>

#include "common/matrix.h"

// The four routines share one argument list (after their own test values):
//   rwmat   in/out  series matrix, column i = series i from its first year
//   nser    in/out  number of series; the number kept on return
//   iyrtab  in/out  first year, last year, number of values; row nser+1 the totals row
//   serid   in/out  serid[i-1] is the 8-character identifier of series i
//   maxyrs, maxser  in  leading dimensions (rows of rwmat, rows of iyrtab)
// Columns freed behind the kept series get rmiss and blank identifiers. Each
// routine shows its summary on the console (never in the report file) and
// returns the number of series kept; a kept count of 0 is the only "none
// qualifies" signal (a year of 0 is an ordinary year).

// cenbyseg: keeps the series with at least m values.
int cenbyseg(int m, Matrix<float>& rwmat, int& nser, Matrix<int>& iyrtab, std::string* serid,
             int maxyrs, int maxser);
// cenbyify: keeps the series whose first year is on or before iy. When none
// does, nothing is changed or shown and 0 is returned.
int cenbyify(int iy, Matrix<float>& rwmat, int& nser, Matrix<int>& iyrtab, std::string* serid,
             int maxyrs, int maxser);
// cenayify: keeps the series whose first year is on or after iy; the same
// protocol as cenbyify.
int cenayify(int iy, Matrix<float>& rwmat, int& nser, Matrix<int>& iyrtab, std::string* serid,
             int maxyrs, int maxser);
// cenbycom: keeps the series that cover the whole period is..ie and cuts each
// to it. An empty period (ie before is) keeps no series.
int cenbycom(int is, int ie, Matrix<float>& rwmat, int& nser, Matrix<int>& iyrtab,
             std::string* serid, int maxyrs, int maxser);
