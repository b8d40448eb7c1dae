/*
 * Passes the series lengths through mfs for five order statistics, counts the series against each
 * of them, and prints both rows alike on the console and in the report.
 */
#include "driver/segstats.h"

#include "chronology/mfs.h"
#include "platform/console.h"
#include "platform/format.h"

void segstats(SeriesData& sd, TextFile& rpt, std::string_view title, SegStats& ss) {
  const int nser = sd.nser;
  for (int i = 1; i <= nser; ++i) sd.seglen[i - 1] = static_cast<float>(sd.iyrtab(i, 3));
  float xmed, xuf, xlf, spread, xmin, xmax;
  mfs(sd.seglen.data(), nser, xmed, xuf, xlf, spread, xmin, xmax);
  ss.lmin = static_cast<int>(xmin);
  ss.l25 = static_cast<int>(xlf);
  ss.lmed = static_cast<int>(xmed);
  ss.l75 = static_cast<int>(xuf);
  ss.lmax = static_cast<int>(xmax);
  int neq_min = 0, nge25 = 0, ngemed = 0, nge75 = 0, neq_max = 0;
  // The lengths are read from iyrtab again and compared as integers with the truncated statistics.
  // If the 25% point comes out as 87.5, ss.l25 is 87, so a series of 87 values is counted there
  // although it lies below 87.5.
  for (int i = 1; i <= nser; ++i) {
    const int n = sd.iyrtab(i, 3);
    neq_min += n == ss.lmin;
    nge25 += n >= ss.l25;
    ngemed += n >= ss.lmed;
    nge75 += n >= ss.l75;
    neq_max += n == ss.lmax;
  }
  const std::string head = fmt_str("(1x,a,t30,a)", {title, "   MIN   25%   MED   75%   MAX"});
  const char* row = "(1x,a,t30,5i6)";
  con_line("");
  con_line(head);
  con_write(row, {"Segment length statistics:", ss.lmin, ss.l25, ss.lmed, ss.l75, ss.lmax});
  con_write(row, {"Series .ge. segment length:", neq_min, nge25, ngemed, nge75, neq_max});
  file_write_line(rpt, head);
  file_write(rpt, row, {"SEGMENT LENGTH STATISTICS:", ss.lmin, ss.l25, ss.lmed, ss.l75, ss.lmax});
  file_write(rpt, row, {"SERIES .GE. SEGMENT LENGTH:", neq_min, nge25, ngemed, nge75, neq_max});
}
