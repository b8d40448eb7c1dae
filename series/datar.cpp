/*
 * Reads one series from a text file: it skips lines until one holds a count, a first year and a
 * parenthesised record format, then reads that many values in that format.
 */
#include "series/trrw.h"

#include <vector>

#include "platform/console.h"
#include "platform/format.h"

int datar(std::string& name, int& n, float* vals, int& iyr, TextFile& f, int capacity) {
  std::string line, recfmt;
  for (;;) {
    if (file_read_line(f, line) != 0) {
      n = -999;
      return 1;
    }
    line.resize(80, ' ');
    // A line starting "n  " leaves name alone, so name keeps the last other line read.
    if (line.compare(0, 3, "n  ") != 0) name = line + std::string(20, ' ');
    if (fmt_read("(2(2x,i8),t23,a)", line, {FRef(n), FRef(iyr), FRef(recfmt, 8)}) != fmt_ok)
      continue;
    if (recfmt.find('(') == std::string::npos || recfmt.find(')') == std::string::npos) continue;
    break;
  }
  if (n < 1) return 0;
  if (n > capacity) return 1;
  std::vector<FRef> items;
  items.reserve(n);
  for (int i = 0; i < n; ++i) items.emplace_back(vals[i]);
  const int st = fmt_read(recfmt, f, items);
  if (st == fmt_ok) return 0;
  con_line(st == fmt_end ? ">> sbr datar:  unexpected end reading data"
                         : ">> sbr datar:  error reading data");
  return 1;
}
