// The series-processing menu: keep every series, censor the set (minimum
// length, start years, common period) or truncate the series (before or
// after a year), echo the step to the report file and write the censored set.
#pragma once
#include "common/rundata.h"
#include "driver/runopts.h"

// serproc: shows the menu once (again only after a start-year step that kept
// nothing, or an unknown answer) and applies the one step chosen.
//   sd  in/out  the series, changed in place by the step
//   rs  in/out  report file (appended), data-file name; ify, ily, nyr set
//               from the new totals row after a step
// Returns the menu answer '1'..'7'. Ends the run through stop() on "/", on a
// truncation that leaves a series with fewer than 20 values, and on a step
// that leaves no series (after its report line and censored set, status 1).
char serproc(SeriesData& sd, RunStart& rs);

// truncb / trunca: cut every series before year iy / after year iy, in place
// (sd in/out). Returns the number of series left with fewer than 20 values;
// each is listed on the console. Totals row first (last) year and span set.
int truncb(int iy, SeriesData& sd);
int trunca(int iy, SeriesData& sd);
