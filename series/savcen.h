// The censored data set: the series as they stand after a censoring or
// truncation step, written as a decadal ring-width file.
#pragma once
#include <array>
#include <string>
#include <string_view>

#include "common/matrix.h"
#include "platform/files.h"

// lbasnm: length of the base name of a data-file name: the name up to its
// last non-blank character, cut before its first "." (0 when it starts with
// "." or is blank). The base name is datfil.substr(0, lbasnm(datfil)).
int lbasnm(std::string_view datfil);

// savcen: writes the censored data set named base name + "_mnsl=" ... + ".txt".
//   option   in    menu answer '2'..'7' (the step that ran)
//   value1, value2  in  the step's value(s); value2 is used by '7' only
//   rwmat    in    the series, rows 1..iyrtab(i,3) of column i
//   wkser    work  maxyrs single-precision values
//   nser, iyrtab, serid  in  the series set as it now stands
//   hdrtxt   in/out  the three 100-character header lines; columns 85-88 of
//                  each receive the step's code (kept for every later file)
//   datfil   in    the data-file name as typed (50 characters)
//   unit     work  the file the set is written through (closed on return)
// Returns nothing; the file name is shown on the console, and a console line
// names each series written in hundredths (values too large for thousandths).
// A file that cannot be created stops the run (status 1), and so does a value
// that fits neither scale, after deleting the cut file.
void savcen(char option, int value1, int value2, const Matrix<float>& rwmat, float* wkser,
            int nser, const Matrix<int>& iyrtab, const std::string* serid,
            std::array<std::string, 3>& hdrtxt, const std::string& datfil, TextFile& unit,
            int maxyrs, int maxser);
