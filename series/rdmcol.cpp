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

// The lines a record read from the current position takes: the items of the
// line it starts on, the items of every line it reaches into (blank lines
// passed over), that line's number and its first item. The file is left
// where it was.
struct Ahead {
  int first_items = 0;
  int items = 0;
  long line = 0;
  std::string head;
};
Ahead look_ahead(TextFile& f, int ncol) {
  Ahead a;
  std::string text;
  int read = 0;
  while (a.items < ncol && file_read_line(f, text) == 0) {
    ++read;
    const int k = free_count(text);
    if (k == 0) continue;
    if (a.items == 0) {
      a.first_items = k;
      a.line = f.line_no;
      std::string tok(8, ' ');
      free_read(text, {FRef(tok, 8)});
      a.head = tok;
    }
    a.items += k;
  }
  while (read-- > 0) file_backspace(f);  // at the end of the file it stays there
  return a;
}

// A title line (the first line holding an item) whose number of items is not
// the typed column count: the title record then takes data items, or leaves
// some of its own, and every series is named or placed wrongly. One line says
// so.
void check_title(TextFile& f, int ncol) {
  const Ahead a = look_ahead(f, ncol);
  if (a.first_items != 0 && a.first_items != ncol)
    con_line(" WARNING: the title line has " + std::to_string(a.first_items) +
             " items, the number of columns typed is " + std::to_string(ncol));
}

// Data records that do not fit the file's lines: a record that is not made
// of whole lines (an empty cell left blank: the record takes the next line's
// year and drops the rest of that line; a record cut by the end of the file,
// which is lost), or whose year is not the one after the record before (a
// record left out or repeated). The values close up and every later year of
// the series is wrong, so each such line is named (the first few, then a
// count), on the console and in the report file.
struct RecordCheck {
  static constexpr int shown = 3;
  int ncol = 0;
  TextFile* report = nullptr;
  int count = 0;
  bool have_year = false;
  int expect = 0;
  void say(const std::string& text) {
    if (++count <= shown) say_read_line(text, report);
  }
  void check(const Ahead& a) {
    if (a.first_items == 0) return;
    const std::string at = " Line " + std::to_string(a.line) + ": ";
    if (a.items != ncol)
      say(at + std::to_string(a.first_items) + " items, the number of columns typed is " +
          std::to_string(ncol) + ": check for an empty cell without the sentinel");
    int year = 0;
    if (free_read(a.head, {FRef(year)}) != fmt_ok) return;
    if (have_year && year != expect)
      say(at + "year " + std::to_string(year) + " (expected " + std::to_string(expect) +
          "): check for a missing or repeated record");
    have_year = true;
    expect = year + 1;
  }
  void close() const {
    if (count > shown) say_read_line(" " + std::to_string(count - shown) + " more such lines", report);
  }
};

}  // namespace

void rdmcol(int maxyrs, int maxser, TextFile& datfile, Matrix<float>& rwmat, std::string* serid,
            Matrix<int>& iyrtab, int& nser, int& success, TextFile* report) {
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
      RecordCheck records{.ncol = ncol, .report = report};
      for (;;) {
        records.check(look_ahead(datfile, ncol));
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
      records.close();
    }
    for (int j = 1; j < ncol; ++j) {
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
