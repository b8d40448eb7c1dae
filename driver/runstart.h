// The start of a run: banner, data-file name, report file, the load through
// the input-format menu, the gap check, the set's counts and span, ratios or
// residuals, and the segment-length summary of the data as read.
#pragma once
#include "common/rundata.h"
#include "driver/runopts.h"

// runstart: from the banner to the segment-length statistics.
//   sd  out  the series as loaded (idxmat given the span as its rows)
//   rs  out  data-file name, base-name length, report file (open), span
//   op  out  iresid, iptran; nrestart, ircs, iredo 0 (sd.usepith 0)
//   ss  out  segment-length summary of the data as read
// Ends the run through stop(): "/" at the name, quit after a failed load,
// "/" at the index question, or gaps in the data (status 1).
void runstart(SeriesData& sd, RunStart& rs, RunOptions& op, SegStats& ss);

// The report-file name of a data-file name: base name, "_out_v", the version
// label and ".txt", every blank removed (never cut, whatever the length).
std::string rptname(const std::string& datfil);
