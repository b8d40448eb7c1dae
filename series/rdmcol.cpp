#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "common/rundata.h"
#include "platform/console.h"
#include "platform/format.h"
#include "series/loaddat.h"
#include "series/loadlim.h"

namespace {

using Cell = std::array<char, 8>;

Cell to_cell(const std::string& s) {
  Cell c;
  c.fill(' ');
  std::memcpy(c.data(), s.data(), std::min<size_t>(s.size(), 8));
  return c;
}

// A cell equal to the sentinel as 8-character text. The sentinel "*" also
// matches a cell made only of asterisks, as the prompt promises ("if *******
// enter *").
bool is_sentinel(const Cell& cell, const Cell& sentinel) {
  if (cell == sentinel) return true;
  static const Cell star = to_cell("*");
  if (sentinel != star || cell[0] != '*') return false;
  const auto last = std::find(cell.begin(), cell.end(), ' ');
  return std::all_of(cell.begin(), last, [](char c) { return c == '*'; }) &&
         std::all_of(last, cell.end(), [](char c) { return c == ' '; });
}

int ask_ncol() {
  for (;;) {
    con_line("");
    con_line("Enter the total number of columns in your file");
    con_prompt("[Program assumes Col_1 contains the X values] : ");
    int ncol = 0;
    if (fmt_read("(i4)", con_read(), {FRef(ncol)}) == fmt_ok) return ncol;
  }
}

// Read one record of ncol free-form text items into rec.
int read_record(TextFile& f, std::vector<std::string>& rec) {
  std::vector<FRef> refs;
  refs.reserve(rec.size());
  for (auto& s : rec) refs.emplace_back(s, 8);
  return free_read(f, refs);
}

// A title line (the first line holding an item) whose number of items is not
// the typed column count: the title record then takes data items, or leaves
// some of its own, and every series is named or placed wrongly. One line says
// so; the file is left where the title record starts.
void check_title(TextFile& f, int ncol) {
  std::string line;
  int items = 0;
  while (items == 0 && file_read_line(f, line) == 0) items = free_count(line);
  if (items == 0) return;
  file_backspace(f);
  if (items != ncol)
    con_line(" WARNING: the title line has " + std::to_string(items) +
             " items, the number of columns typed is " + std::to_string(ncol));
}

}  // namespace

void rdmcol(int maxyrs, int maxser, TextFile& datfile, Matrix<float>& rwmat, std::string* serid,
            Matrix<int>& iyrtab, int& nser, int& success) {
  const int ncol = ask_ncol();
  con_line("");
  con_line("Enter the sentinal value or character used to ");
  con_prompt("pad the records [can not be spaces, if ******* enter *] : ");
  const Cell sentinel = to_cell(con_read().substr(0, 8));

  nser = 0;
  success = 0;
  int ify = 9999, ily = -9999;
  if (ncol - 1 > maxser - 1) {
    con_line(" " + std::to_string(ncol - 1) + " series columns are more than " +
             std::to_string(maxser - 1) + " (the limit of series): load refused");
    return;
  }
  if (ncol >= 2) {
    std::vector<std::string> rec(ncol, std::string(8, ' '));
    std::vector<Cell> table;  // nrec records of ncol cells, record after record
    int nrec = 0;
    check_title(datfile, ncol);
    if (read_record(datfile, rec) == fmt_ok) {
      for (int j = 1; j < ncol; ++j) serid[j - 1] = rec[j];
      for (;;) {
        const int st = read_record(datfile, rec);
        if (st == fmt_end) break;
        if (nrec == maxyrs) {
          con_line(" More than " + std::to_string(maxyrs) +
                   " data records (the limit of years): load refused");
          return;
        }
        ++nrec;
        for (const auto& s : rec) table.push_back(to_cell(s));
      }
    }
    for (int j = 1; j < ncol; ++j) {
      reset_column(rwmat, j);
      int n = 0;
      for (int r = 0; r < nrec; ++r) {
        const Cell& cell = table[static_cast<size_t>(r) * ncol + j];
        if (is_sentinel(cell, sentinel)) continue;
        float v = 0;
        if (free_read(std::string_view(cell.data(), 8), {FRef(v)}) != fmt_ok) {
          con_line("");
          con_line("Error reading y values check sentinel if ******* enter *");
          return;
        }
        rwmat(++n, j) = v;
        if (n == 1) {
          const Cell& year = table[static_cast<size_t>(r) * ncol];
          if (free_read(std::string_view(year.data(), 8), {FRef(iyrtab(j, 1))}) != fmt_ok) {
            con_line("");
            con_line("Error reading time steps");
            return;
          }
        }
      }
      if (n == 0) iyrtab(j, 1) = 0;  // a column of sentinels has no year of its own
      iyrtab(j, 3) = n;
      iyrtab(j, 2) = iyrtab(j, 1) + n - 1;
      if (n > 0) {
        ify = std::min(ify, iyrtab(j, 1));
        ily = std::max(ily, iyrtab(j, 2));
      }
      nser = j;
    }
  }
  put_totals(iyrtab, nser, ify, ily);
  success = 1;
}
