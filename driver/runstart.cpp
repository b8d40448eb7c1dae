#include "driver/runstart.h"

#include <algorithm>
#include <string>
#include <vector>

#include "common/constants.h"
#include "driver/dlgtext.h"
#include "driver/segstats.h"
#include "platform/console.h"
#include "platform/format.h"
#include "series/loaddat.h"
#include "series/savcen.h"
#include "series/stringclean.h"

namespace {

// The capacity box, on the console and at the head of the report file (an
// empty line first).
std::vector<std::string> banner() {
  const std::string pad(16, ' ');
  const char* box[] = {"***********************************", "***                             ***",
                       "***    Tarvenhold_Single_QLDX   ***", "***                             ***",
                       "***        Creation Date:       ***", "***          08/19/2019         ***",
                       "***                             ***"};
  std::vector<std::string> b = {""};
  for (const char* l : box) b.push_back(pad + l);
  b.push_back(pad + fmt_str("('***     Max Series:  ',i4,'       ***')", {maxser}));
  b.push_back(pad + fmt_str("('***     Max Years :  ',i4,'       ***')", {maxyrs}));
  b.push_back(pad + box[1]);
  b.push_back(pad + box[0]);
  return b;
}

void gap_warning() {
  const char* w[] = {"*******************************************************************",
                     "*** WARNING: THERE IS NO GAP FILLING CAPACITY IN THIS PROGRAM.  ***",
                     "*** SO IF YOU HAVE GAPS INDICATED BY NEGATIVE VALUES (NO -9999) ***",
                     "*** RUN THE DATA THROUGH KELDOR FIRST AND USE THE SAVE SERIES   ***",
                     "*** OPTION 18 AND THE TUCSON RWL FORMAT SAVE OPTION TO PROVIDE  ***",
                     "*** THE GAP-FILLED DATA FOR USING IN THIS PROGRAM. CLEVER, HUH? ***",
                     "*******************************************************************"};
  con_line("");
  for (const char* l : w) con_line(std::string(" ") + l);
}


// Ask for the data-file name until one names an existing file; fills datfil.
void ask_datfil(RunStart& rs) {
  for (;;) {
    blank(rs.datfil);
    con_line("");
    con_prompt(ask_at(" Enter data file name to process (/ to exit)"));
    std::string line = con_read();
    // "./" names the same file and would leave the output files without a
    // base name (the part before the first ".").
    while (line.compare(0, 2, "./") == 0) line.erase(0, line.find_first_not_of('/', 1));
    rs.datfil.replace(0, std::min<size_t>(line.size(), 50), line.substr(0, 50));
    if (rs.datfil[0] == '/') stop("", 0);
    // Only 50 characters are kept: a longer name would silently load the file
    // its first 50 characters name.
    if (const size_t len = trimmed(line).size(); len > 50) {
      con_line("");
      con_line(" File name of " + std::to_string(len) + " characters refused: at most 50 are allowed");
      con_line("");
      con_pause(" Hit return to enter a new file name or / exit program.");
      continue;
    }
    if (rs.datfil[0] == ' ' && rs.datfil[1] == ' ') {
      con_line("");
      con_line(" There was an error reading your entry.");
      con_pause(" Hit return to enter a new file name or / to exit program.");
      continue;
    }
    // A file that exists but cannot be opened is asked again like a missing
    // one, with the system's reason, rather than ending the run at the load.
    if (const std::string why = file_open_problem(trimmed(rs.datfil)); !why.empty()) {
      con_line("");
      con_line(" File > " + rs.datfil.substr(0, 25) + " < " + why);
      con_line("");
      con_pause(" Hit return to enter a new file name or / exit program.");
      continue;
    }
    // Every output file would be named by its suffix alone (in the folder
    // the base ends with, for "sub/.rwl" or "sub/../x.rwl"), and the next
    // such run would replace them.
    std::string base = rs.datfil.substr(0, lbasnm(rs.datfil));
    std::erase(base, ' ');
    if (base.empty() || base.back() == '/') {
      con_line(" File name " + trimmed(rs.datfil) +
               " gives no base name for the output files (the part before its first \".\"):"
               " type a name that starts with a letter or a digit");
      continue;
    }
    return;
  }
}

// Create the report file and write its first lines. A report of an earlier
// try is closed first (it keeps what it holds), so a retry under the same
// name starts that file afresh.
void open_report(RunStart& rs) {
  rs.lbase = lbasnm(rs.datfil);
  rs.outfil = rptname(rs.datfil);
  if (file_is_open(rs.rpt)) file_close(rs.rpt);
  file_create(rs.rpt, rs.outfil, " Cannot create the report file " + rs.outfil);
  // The report says what the run did so far, also when a signal ends it.
  file_flush_lines(rs.rpt);
  for (const auto& l : banner()) file_write_line(rs.rpt, l);
  file_write_line(rs.rpt, "");
  file_write_line(rs.rpt, " THE OFFICIAL SIGNAL FREE PROGRAM OUTPUT FILE");
  file_write_line(rs.rpt, "");
  file_write_line(rs.rpt, " DATA FILE TO PROCESS: " + rs.datfil);
}

// Gap check over the values each series holds: any negative value ends the
// run (status 1) after naming every series that has one.
void missing_test(const SeriesData& sd) {
  con_line("");
  con_line(" Regardless of the warning, test for missing data flags:");
  int total = 0;
  for (int i = 1; i <= sd.nser; ++i) {
    const int n = std::clamp(sd.iyrtab(i, 2) - sd.iyrtab(i, 1) + 1, 0, maxyrs);
    const float* c = sd.rwmat.col(i);
    const int bad = static_cast<int>(std::count_if(c, c + n, [](float v) { return v < 0; }));
    if (bad > 0)
      con_write("(' Series ',a8,' has',i4,' missing (negative) values')", {sd.serid[i - 1], bad});
    total += bad;
  }
  if (total > 0) {
    con_line("");
    con_write("(' Missing (negative) values encountered: ',i9)", {total});
    con_line(" Run the data set through KELDOR to fill the gaps and save the data.");
    con_line("");
    con_line(std::string(" Abnormal termination of Tarvenhold_Version ") + version_label);
    con_line("");
    con_prompt(" Hit RETURN to Quit");
    con_read();
    stop("", 1);
  }
  con_line("");
  con_line(" No missing data flags (negative numbers) encountered. Proceed!");
}

// Load the named file through the input-format menu; true when it loaded.
bool load(SeriesData& sd, RunStart& rs) {
  static TextFile data;
  if (!file_open_read(data, trimmed(rs.datfil)))
    stop(" Cannot read the data file " + trimmed(rs.datfil), 1);
  int ldflag = 0;
  sd.rwmat.set_rows(maxyrs, 0);  // a series may have up to maxyrs values
  loaddat(maxyrs, maxser, sd.rwmat, sd.iyrtab, sd.serid.data(), data, sd.nser, sd.hdrtxt, ldflag,
          &rs.rpt);
  missing_test(sd);
  file_close(data);
  if (ldflag == 0) {
    // No later step reaches below the data set's span, so the series and index
    // matrices get that many rows: a column then takes the memory of its span,
    // not of the capacity. Only each series' own values move.
    const int span = sd.iyrtab(sd.nser + 1, 3);
    Matrix<float> fit(span, maxser);
    for (int i = 1; i <= sd.nser; ++i)
      std::copy_n(sd.rwmat.col(i), sd.iyrtab(i, 2) - sd.iyrtab(i, 1) + 1, fit.col(i));
    sd.rwmat = std::move(fit);
    sd.idxmat.set_rows(span, 0);  // its readers keep to each series' own rows
    return true;
  }
  con_line("");
  con_prompt(ask_at(" [T]ry again or [Q]uit the program now?"));
  const std::string ans = con_read();
  if (!ans.empty() && (ans[0] == 'T' || ans[0] == 't')) return false;
  con_line("");
  con_line(" Program Terminating");
  stop("", 0);
}

void summary(const SeriesData& sd, RunStart& rs) {
  rs.ify = sd.iyrtab(sd.nser + 1, 1);
  rs.ily = sd.iyrtab(sd.nser + 1, 2);
  rs.nyr = rs.ily - rs.ify + 1;
  const std::string head = fmt_str("(t30,a)", {"    NS   IFY   ILY   NYR"});
  con_line("");
  con_line(head);
  con_write("(' Total series read in:',t30,4i6)", {sd.nser, rs.ify, rs.ily, rs.nyr});
  file_write_line(rs.rpt, head);
  file_write(rs.rpt, "(' TOTAL SERIES READ IN:',t30,4i6,'  SERIES, FIRST YEAR, LAST YEAR, TOTAL YEARS')",
             {sd.nser, rs.ify, rs.ily, rs.nyr});
}

// Ratios or residuals, and for residuals the power transformation.
void index_kind(RunStart& rs, RunOptions& op) {
  for (;;) {
    op.iresid = 0;
    op.iptran = 0;
    con_line("");
    con_prompt(ask_at(" Compute Indices by [R]atios or residual[S]"));
    const std::string ans = con_read();
    const char c = ans.empty() ? ' ' : ans[0];
    if (c == 'R' || c == 'r') {
      file_write_line(rs.rpt, "");
      file_write_line(rs.rpt, " TREE-RING INDICES ARE CALCULATED AS RATIOS OF EXPECTED GROWTH");
      return;
    }
    if (c == 'S' || c == 's') {
      file_write_line(rs.rpt, "");
      file_write_line(rs.rpt, " TREE-RING INDICES ARE CALCULATED AS RESIDUALS FROM EXPECTED GROWTH");
      op.iresid = 1;
      con_line("");
      con_prompt(ask_at(" Power transform data? [T]rue or [F]alse"));
      const std::string t = con_read();
      if (!t.empty() && (t[0] == 'T' || t[0] == 't')) op.iptran = 1;
      return;
    }
    if (c == '/') {
      con_line("");
      con_line(" Program Terminating");
      stop("", 0);
    }
    con_line("");
    con_line(" Error reading input [R] or [S]. Try again or enter / to exit");
  }
}

}  // namespace

std::string rptname(const std::string& datfil) {
  std::string name = datfil.substr(0, lbasnm(datfil)) + "_out_v" + version_label + ".txt";
  stringclean(name, static_cast<int>(name.size()));
  return name.substr(0, name.find_last_not_of(' ') + 1);
}

void runstart(SeriesData& sd, RunStart& rs, RunOptions& op, SegStats& ss) {
  op.ircs = 0;
  sd.usepith = 0;
  op.iredo = 0;
  for (const auto& l : banner()) con_line(l);
  gap_warning();
  do {
    ask_datfil(rs);
    open_report(rs);
    op.nrestart = 0;
  } while (!load(sd, rs));
  summary(sd, rs);
  index_kind(rs, op);
  segstats(sd, rs.rpt, "ORIGINAL DATA SET", ss);
}
