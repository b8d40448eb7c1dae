// The segment-length summary of the series set: five-number summary of the
// series lengths and the counts of series at or above each statistic.
#pragma once
#include <string_view>

#include "common/rundata.h"
#include "driver/runopts.h"
#include "platform/files.h"

// segstats: summarise iyrtab(1..nser, 3) on the console and in the report.
//   sd     in/out  iyrtab and nser in; seglen(1..nser) out, sorted ascending
//   rpt    in/out  the report file, appended
//   title  in      "ORIGINAL DATA SET" or "CENSORED DATA SET"
//   ss     out     MIN, 25%, MED, 75% and MAX, each truncated to an integer
// nser must be at least 1.
void segstats(SeriesData& sd, TextFile& rpt, std::string_view title, SegStats& ss);
