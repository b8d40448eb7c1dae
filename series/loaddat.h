// The input-format menu and the load of a whole data file into the shared
// series data, in one of four layouts: decadal ring widths, decadal indices,
// the single ("Zerido") column and multiple columns.
#pragma once
#include <array>
#include <string>

#include "common/matrix.h"
#include "platform/files.h"

// loaddat: show the input-format menu (with its help screens, answer 0), read the
// whole data file in the chosen layout and return the load status.
//   maxyrs, maxser  in: rows and columns of rwmat (maxser also rows of iyrtab).
//   rwmat   out: column i = series i from its first year, in rows 1..count; the
//           rows after them and the columns beyond nser are left as they were.
//   iyrtab  out: row i = (first year, last year, count) of series i; on status 0 row
//           nser+1 = totals (smallest first year, largest last year, span).
//   serid   out: identifiers, 8 characters each, element 1 at serid[0].
//   datfile in/out: open for reading at its start; read as far as the layout goes.
//   nser    out: the series loaded whole. On a failed load too, only series that
//           were read completely are counted, so a check of rows 1..count of
//           columns 1..nser never sees a cell the load did not fill.
//   hdrtxt  out: decadal layouts set the three header lines (ring widths with the
//           "itrdb line missing" placeholders); the column layouts blank them.
//   ldflag  out: 0 loaded, at least one series; 1 failed: a reader error, a capacity
//           exceeded (one line naming the limit), or no series at all (a menu answer
//           that is not a number, such as Q, or a file without series, or multiple
//           columns of sentinels only; one line says so).
//   report  the run's report file, or nullptr: the decadal layouts' lines about a
//           series that runs on into the next (see trrw) are written there too.
void loaddat(int maxyrs, int maxser, Matrix<float>& rwmat, Matrix<int>& iyrtab,
             std::string* serid, TextFile& datfile, int& nser,
             std::array<std::string, 3>& hdrtxt, int& ldflag, TextFile* report = nullptr);

// rd1col: the single-column layout (identifier line, first-year line, one value a
// line), read free-form from the current position to the end of the file.
//   Arguments as loaddat; success out: 1 read, 0 a reader error or a capacity
//   exceeded (message shown). nser counts the series read whole either way; the
//   totals row is written on success.
void rd1col(int maxyrs, int maxser, TextFile& datfile, Matrix<float>& rwmat, std::string* serid,
            Matrix<int>& iyrtab, int& nser, int& success);

// rdmcol: the multiple-column layout (a title record, then one record a year with
// the year and one cell per series, a sentinel in the empty cells); asks the column
// count and the sentinel on the console. Arguments and success as rd1col. A data
// record that is not made of whole lines, or whose year does not follow the record
// before, is named on the console and, when given, in report.
void rdmcol(int maxyrs, int maxser, TextFile& datfile, Matrix<float>& rwmat, std::string* serid,
            Matrix<int>& iyrtab, int& nser, int& success, TextFile* report = nullptr);
