#include "series/loaddat.h"

#include <algorithm>
#include <array>
#include <unordered_set>

#include "common/constants.h"
#include "common/rundata.h"
#include "platform/console.h"
#include "platform/format.h"
#include "series/dathlp.h"
#include "series/loadlim.h"
#include "series/stringclean.h"
#include "series/trrw.h"

namespace {

// A whole number read free-form from the console (blank lines passed over);
// false when the answer is not a number. A "/" is not a number either: the
// free-form reader would end the read there and leave v as it was, so "/" at
// the menu would repeat the previous choice.
bool read_console_int(int& v) {
  for (;;) {
    const std::string line = con_read();
    const size_t p = line.find_first_not_of(" \t,\r");
    if (p == std::string::npos) continue;
    if (line[p] == '/') return false;
    return free_read(line, {FRef(v)}) == fmt_ok;
  }
}

void put_placeholders(std::array<std::string, 3>& hdrtxt) {
  static const char* const text[3] = {"1st itrdb line missing", "2nd itrdb line missing",
                                      "3rd itrdb line missing"};
  for (int i = 0; i < 3; ++i) {
    if (hdrtxt[i].compare(0, 6, "      ") != 0) continue;
    hdrtxt[i].replace(0, 22, text[i]);
    hdrtxt[i].replace(58, 22, text[i]);
  }
}

void fatal_read_error() {
  con_line("");
  con_line("WARNING: Fatal error reading data from input file.");
  con_line("         Suggest checking file format and/or file type");
  con_line("         Unix/Dos/Mac?");
  con_pause(" Hit Return to Continue");
}

// "1 series has" or "3 series have", and what follows.
std::string series_count(int count, const char* has_text) {
  return " " + std::to_string(count) + (count == 1 ? " series has " : " series have ") + has_text;
}

// After a ring-width load, once per file: the series read with a "-" of column
// 7 or 8 in their identifier, and those whose identifier an earlier series
// of the file already has (each end-marked part is a series of its own),
// each with the first of them and the file line where it starts. Files with
// neither get no line.
void say_identifiers(const std::string* serid, const long* first_line, const bool* minus,
                     int nser, TextFile* report) {
  int nminus = 0, nreused = 0, fminus = 0, freused = 0;
  std::unordered_set<std::string> seen;
  for (int i = 1; i <= nser; ++i) {
    if (minus[i - 1] && nminus++ == 0) fminus = i;
    if (!seen.insert(serid[i - 1]).second && nreused++ == 0) freused = i;
  }
  auto first = [&](int i) {
    return " (first: " + trimmed(serid[i - 1]) + " at line " + std::to_string(first_line[i - 1]) +
           ")";
  };
  if (nminus > 0)
    say_read_line(series_count(nminus, "a \"-\" in column 7 or 8 that is part of the identifier, not "
                             "of the year") +
            first(fminus),
        report);
  if (nreused > 0)
    say_read_line(series_count(nreused, "the identifier of an earlier series") + first(freused), report);
}

// Layouts 1 and 2: series after series through trrw until the end of the file.
// Returns the load status; nser counts the series copied whole.
int read_decadal(bool ring, int maxyrs, int maxser, Matrix<float>& rwmat, Matrix<int>& iyrtab,
                 std::string* serid, TextFile& datfile, int& nser,
                 std::array<std::string, 3>& hdrtxt, TextFile* report) {
  static std::array<float, ::maxyrs> vals;
  static std::array<int, ::maxyrs> nsamp;
  static std::array<long, ::maxser> first_line;
  static std::array<bool, ::maxser> minus;
  const int cap = std::min(maxyrs, ::maxyrs);
  std::string id(8, ' '), title(100, ' ');
  int iyr = 0, n = 0, ncall = 0, ify = 9999, ily = -9999;
  nser = 0;
  for (;;) {
    TrrwFound found;
    const int st = trrw(id, iyr, n, vals.data(), nsamp.data(), ncall, datfile, 0,
                        ring ? "mr" : "ir", title, "", cap, hdrtxt, report, &found);
    if (ring) put_placeholders(hdrtxt);
    if (ncall == -999) {
      if (st == trrw_cut_off)
        con_line(" WARNING: series " + id.substr(0, id.find_last_not_of(' ') + 1) +
                 " ends without its end marker at the end of the file and was dropped");
      break;
    }
    if (n > cap) {
      refuse_series_length(id, cap);
      return 1;
    }
    if (n <= 0 || st == trrw_block_unread) {
      // The fatal error names neither line nor series: a stray end-marker
      // line, or a line of 999s standing for missing rings, is found here.
      if (n == 0 && st == trrw_ok && found.line > 0)
        con_line(" Line " + std::to_string(found.line) + ": series " + trimmed(id) +
                 " ends before its first value");
      fatal_read_error();
      return 1;
    }
    if (nser + 1 > maxser - 1) {
      refuse_series_count(id, nser + 1, maxser - 1);
      return 1;
    }
    ++nser;
    std::copy(vals.begin(), vals.begin() + n, rwmat.col(nser));
    iyrtab(nser, 1) = iyr;
    iyrtab(nser, 2) = iyr + n - 1;
    iyrtab(nser, 3) = n;
    serid[nser - 1] = id;
    first_line[nser - 1] = found.line;
    minus[nser - 1] = found.plain_split;
    ify = std::min(ify, iyr);
    ily = std::max(ily, iyr + n - 1);
  }
  // An index file may hold several chronologies of one site under one
  // identifier (standard, residual, ...) and reads as it did: only ring
  // widths are said.
  if (ring) say_identifiers(serid, first_line.data(), minus.data(), nser, report);
  put_totals(iyrtab, nser, ify, ily);
  return 0;
}

void show_menu() {
  con_line("");
  con_line("                  __ Input Data Format Menu __");
  con_line("                  _____________________________");
  con_line("");
  con_line("                  Raw ring-widths (Decade)  [1]");
  con_line("                  Chronologies (Index)      [2]");
  con_line("                  Zerido Column             [3]");
  con_line("                  Multiple Columns          [4]");
  con_line("                  Enter zer0 for HELP       [0]");
  con_line("                  _____________________________");
  con_line("");
  con_prompt("Enter a value between [0-4] or [Q]uit            ==> ");
}

}  // namespace

void loaddat(int maxyrs, int maxser, Matrix<float>& rwmat, Matrix<int>& iyrtab,
             std::string* serid, TextFile& datfile, int& nser,
             std::array<std::string, 3>& hdrtxt, int& ldflag, TextFile* report) {
  ldflag = 0;
  int choice = 0;
  for (;;) {
    show_menu();
    if (!read_console_int(choice)) {
      nser = 0;
      con_line(" No series were read.");
      ldflag = 1;
      return;
    }
    if (choice == 0) {
      dathlp(datfile);
      continue;
    }
    if (choice > 2) {
      int nskip = 0;
      for (;;) {
        con_line("");
        con_line("Enter number of file header lines to skip");
        con_line("before reading data or columns. If none then");
        con_prompt("enter a zer[0] for none                          ==> ");
        if (read_console_int(nskip)) break;
      }
      std::string line;
      for (int i = 0; i < nskip && file_read_line(datfile, line) == 0; ++i) {
      }
    }
    if (choice >= 1 && choice <= 4) break;
    con_pause("             Hit RETURN to Continue");
  }

  if (choice <= 2) {
    ldflag = read_decadal(choice == 1, maxyrs, maxser, rwmat, iyrtab, serid, datfile, nser,
                          hdrtxt, report);
    if (ldflag != 0) return;
  } else {
    for (auto& h : hdrtxt) h.assign(100, ' ');
    int success = 0;
    if (choice == 3)
      rd1col(maxyrs, maxser, datfile, rwmat, serid, iyrtab, nser, success);
    else
      rdmcol(maxyrs, maxser, datfile, rwmat, serid, iyrtab, nser, success, report);
    if (success != 1) {
      con_line("");
      con_line("Input data not read in successfully");
      con_pause("             Hit RETURN to Continue");
      ldflag = 1;
      return;
    }
  }
  // A totals row still at its starting values means no series brought a year:
  // a multiple-column file without data records, or with sentinels only.
  if (nser == 0 || (iyrtab(nser + 1, 1) == 9999 && iyrtab(nser + 1, 2) == -9999)) {
    con_line(" No series were read.");
    ldflag = 1;
    return;
  }
  // A series with no values (a single-column identifier and year without
  // value lines, a multiple-column column of sentinels only) can be neither
  // averaged nor detrended: refuse the load now, as the decadal layouts do,
  // rather than after the whole option dialogue.
  for (int i = 1; i <= nser; ++i)
    if (iyrtab(i, 3) <= 0) {
      const std::string& id = serid[i - 1];
      con_line(" Series " + id.substr(0, id.find_last_not_of(' ') + 1) +
               " has no values: load refused");
      ldflag = 1;
      return;
    }
  // The column layouts carry years the decadal files cannot hold.
  if (iyrtab(nser + 1, 1) < year_min || iyrtab(nser + 1, 2) > year_max) {
    con_line(" The series years " + std::to_string(iyrtab(nser + 1, 1)) + " to " +
             std::to_string(iyrtab(nser + 1, 2)) + " lie outside the years the series files " +
             "can hold (" + std::to_string(year_min) + " to " + std::to_string(year_max) +
             "): load refused");
    ldflag = 1;
    return;
  }
  const int span = iyrtab(nser + 1, 3);
  if (span > maxyrs) {
    con_line(" The series span " + std::to_string(span) + " years, more than " +
             std::to_string(maxyrs) + " (the limit of years): load refused");
    ldflag = 1;
    return;
  }
  con_line("");
  con_line("Input data read successfully");
}
