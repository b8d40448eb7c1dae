// Pith offsets for regional curve standardization: one integer per series,
// the years of growth before the series' first measured value.
#pragma once
#include <string>

#include "common/matrix.h"

// pithy: asks whether a pith-offset file is used and, if so, reads it.
//   maxser   in   capacity of pithoff (3001); storing the maxser-th offset stops the run
//   unit     in   file unit of the offset file (kept for the dialogue's call; files are
//                 opened through platform/files.h, so the number only names the role)
//   pithoff  out  pithoff[i-1] is the offset of series i; all maxser entries are set to 0
//                 at the start of every read attempt and on "no file"
//   usepith  out  1 when an offset file was read, 0 when none is used
//   datfil   in   the data-file name, shown (50 characters) in the order note
//   iyrtab   in   the year table of the series read (columns 1 and 2: first and last
//                 year), and nser its series count: pass SeriesData::iyrtab and
//                 SeriesData::nser. An offset o for series i <= nser is refused when o < 0
//                 or o + (last - first + 1) > maxyrs (its last ring beyond the oldest
//                 biological age); offsets after the nser-th are only checked for o < 0.
// Failure: a refused offset, a bad or unreadable record, an end of file among the
// header lines or a format that does not parse are reported on the console and the
// user is asked again; "/" at the file-name question, "\" after a read error and
// too many offsets end the run through stop() (the last with status 1).
void pithy(int maxser, int unit, int* pithoff, int& usepith, const std::string& datfil,
           const Matrix<int>& iyrtab, int nser);
