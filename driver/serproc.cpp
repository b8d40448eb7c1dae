/*
 * Changes the series set by one menu step and carries the result into the run's year range, the
 * report and a saved copy of the set. The menu loop is left by a break once a step has been
 * applied, and the code after it serves every such step; keeping all series returns before it. The
 * steps share iyrtab, whose row i holds first year, last year and length of series i and whose row
 * nser + 1 holds the same for the whole set.
 */
#include "driver/serproc.h"

#include <algorithm>

#include "common/constants.h"
#include "driver/dlgtext.h"
#include "platform/console.h"
#include "platform/format.h"
#include "series/censor.h"
#include "series/savcen.h"

namespace {

// A whole number read free-form from the console, asked again (question
// included) until the answer is one.
int ask_free_int(const std::string& question) {
  for (;;) {
    con_prompt(question);
    int v = 0;
    ConsoleSource con;
    if (free_read(con, {FRef(v)}) == fmt_ok) return v;
  }
}

std::string menu_prompt() {
  std::string s = "\n Series processing options (/ to exit):\n";
  s += at_col(" All series processed as read in", 45, "<1>") + "\n";
  s += at_col(" Keep series with MINIMUM SEGMENT length", 46, "2") + "\n";
  s += at_col(" Keep series BEFORE a MAXIMUM start year", 46, "3") + "\n";
  s += at_col(" Keep series AFTER a MINIMUM start year", 46, "4") + "\n";
  s += at_col(" Truncate BEFORE a MINIMUM start year", 46, "5") + "\n";
  s += at_col(" Truncate AFTER a MAXIMUM end year", 46, "6") + "\n";
  s += ask_at(at_col(" Keep series over a COMMON PERIOD only", 46, "7"));
  return s;
}

// One short series of a truncation: listed, the first after an empty line.
void list_short(const std::string& id, const char* where, int iy, int n, int nshort) {
  if (nshort == 1) con_line("");
  con_write("(' Series  ',a8,a,i4,' only leaves ',i4,'  values for analysis.')", {id, where, iy, n});
}

}  // namespace

// The table row of a series is changed before its length is tested, and a series left too short
// keeps its uncut column in rwmat. Table and matrix then disagree, so the caller must not go on
// with sd after a nonzero result.
int truncb(int iy, SeriesData& sd) {
  int nshort = 0;
  auto& t = sd.iyrtab;
  for (int i = 1; i <= sd.nser; ++i) {
    const int f = t(i, 1), l = t(i, 2);
    if (f >= iy) continue;
    // A series ending before iy gives zero or less and so lands in the short list: last year 1890
    // cut at 1900 gives -9.
    const int n = l - iy + 1;
    t(i, 1) = iy;
    t(i, 3) = n;
    // Every earlier start is moved to iy, so a single cut makes iy the first year of the set;
    // without one the old first year stands.
    t(sd.nser + 1, 1) = iy;
    if (n >= 20) {
      const int d = iy - f;
      float* c = sd.rwmat.col(i);
      // A column starts with the series' first year, so the kept part moves to the top: 1880 to
      // 1950 cut at 1900 gives n 51 and d 20, values 21 to 71 go to places 1 to 51, and the 20
      // places behind them become rmiss. The forward copy suits the overlap because the target
      // lies before the source.
      std::copy(c + d, c + d + n, c);
      std::fill(c + n, c + n + d, rmiss);
    } else {
      list_short(sd.serid[i - 1], "  truncation before ", iy, n, ++nshort);
    }
  }
  t(sd.nser + 1, 3) = t(sd.nser + 1, 2) - t(sd.nser + 1, 1) + 1;
  return nshort;
}

int trunca(int iy, SeriesData& sd) {
  int nshort = 0;
  auto& t = sd.iyrtab;
  for (int i = 1; i <= sd.nser; ++i) {
    const int f = t(i, 1), l = t(i, 2);
    if (l <= iy) continue;
    // The first year stays, so no values have to move. A series starting after iy gives zero or
    // less and is listed as short.
    const int n = iy - f + 1;
    t(i, 2) = iy;
    t(i, 3) = n;
    t(sd.nser + 1, 2) = iy;
    if (n < 20) {
      list_short(sd.serid[i - 1], "  truncation after ", iy, n, ++nshort);
    } else {
      // The cut-off values are no part of the series any more.
      float* c = sd.rwmat.col(i);
      std::fill(c + n, c + (l - f + 1), rmiss);
    }
  }
  t(sd.nser + 1, 3) = t(sd.nser + 1, 2) - t(sd.nser + 1, 1) + 1;
  return nshort;
}

char serproc(SeriesData& sd, RunStart& rs) {
  char opt = ' ';
  int value1 = 0, value2 = 0;
  std::string rline;  // the report line of the step
  for (;;) {
    con_prompt(menu_prompt());
    const std::string ans = con_read();
    // Only the first character counts, and an empty line takes the default 1.
    opt = ans.empty() ? ' ' : ans[0];
    if (opt == '/') stop("", 0);
    if (opt == ' ' || opt == '1') return '1';
    if (opt == '2') {
      value1 = ask_free_int("\n" + ask_at(" Enter the MINIMUM segment length"));
      // A limit that keeps no series is not asked again here, unlike a start year; the test after
      // savcen ends the run.
      cenbyseg(value1, sd.rwmat, sd.nser, sd.iyrtab, sd.serid.data(), maxyrs, maxser);
      rline = fmt_str("(' DATA ARE CENSORED BY MINIMUM SEGMENT LENGTH: ',i5)", {value1});
      break;
    }
    if (opt == '3' || opt == '4') {
      const bool before = opt == '3';
      value1 = ask_free_int("\n" + ask_at(before ? " Enter the MAXIMUM starting year"
                                                : " Enter the MINIMUM start year"));
      const int kept = before
          ? cenbyify(value1, sd.rwmat, sd.nser, sd.iyrtab, sd.serid.data(), maxyrs, maxser)
          : cenayify(value1, sd.rwmat, sd.nser, sd.iyrtab, sd.serid.data(), maxyrs, maxser);
      if (kept == 0) {
        con_line("");
        con_write(before ? "(' *** Warning: No series were found that start ON or BEFORE ',i5)"
                         : "(' *** Warning: No series were found that start ON or AFTER ',i5)",
                  {value1});
        con_line("     Try again or quit the program.");
        con_line("");
        con_pause(" Hit Return to continue");
        continue;
      }
      rline = fmt_str(before ? "(' DATA ARE CENSORED BY MAXIMUM START YEAR: ',i5)"
                             : "(' DATA ARE CENSORED BY MINIMUM START YEAR: ',i5)",
                      {value1});
      break;
    }
    if (opt == '5' || opt == '6') {
      const bool before = opt == '5';
      value1 = ask_free_int("\n" + ask_at(before ? " Truncate series BEFORE a MINIMUM start year"
                                                : " Truncate series AFTER a MAXIMUM end year"));
      // The stop comes before the report line and savcen, so a rejected truncation leaves neither.
      if ((before ? truncb(value1, sd) : trunca(value1, sd)) > 0) {
        con_line("");
        con_line(" Please evaluate your truncation choice and see if it is");
        con_line(" appropriate for your data. You might want to consider deleting");
        con_line(" these series from further analysis if you want to truncate.");
        stop(" Review your truncation choice!", 1);
      }
      rline = fmt_str(before ? "(' DATA ARE TRUNCATED BEFORE MINIMUM START YEAR: ',i5)"
                             : "(' DATA ARE TRUNCATED AFTER MAXIMUM END YEAR: ',i5)",
                      {value1});
      break;
    }
    if (opt == '7') {
      // An end year before the start year is no period: asked again.
      for (;;) {
        value1 = ask_free_int("\n" + ask_at(" Enter the common start year"));
        con_prompt(ask_at(" Enter the common end year"));
        ConsoleSource con;
        if (free_read(con, {FRef(value2)}) != fmt_ok) continue;
        if (value2 >= value1) break;
        con_line("");
        con_line(" The common end year must not be before the start year");
      }
      cenbycom(value1, value2, sd.rwmat, sd.nser, sd.iyrtab, sd.serid.data(), maxyrs, maxser);
      rline = fmt_str("(' DATA ARE CENSORED BY COMMON START AND END YEARS: ',i5,i6)",
                      {value1, value2});
      break;
    }
  }
  file_write_line(rs.rpt, "");
  file_write_line(rs.rpt, rline);
  // nser is read after the step, which may have lowered it, so this is the current totals row.
  // Both end years count: 1900 to 1950 gives 51.
  rs.ify = sd.iyrtab(sd.nser + 1, 1);
  rs.ily = sd.iyrtab(sd.nser + 1, 2);
  rs.nyr = rs.ily - rs.ify + 1;
  static float wkser[maxyrs];
  static TextFile unit;
  savcen(opt, value1, opt == '7' ? value2 : 0, sd.rwmat, wkser, sd.nser, sd.iyrtab,
         sd.serid.data(), sd.hdrtxt, rs.datfil, unit, maxyrs, maxser);
  if (sd.nser == 0) stop(" No series are left after censoring: the run cannot go on", 1);
  return opt;
}
