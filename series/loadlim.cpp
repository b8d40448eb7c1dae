#include "series/loadlim.h"

#include <algorithm>
#include <string>

#include "platform/console.h"
#include "series/stringclean.h"

void refuse_series_count(std::string_view id, int k, int limit) {
  con_line(" Series " + trimmed(id) + " would be series " + std::to_string(k) + ", more than " +
           std::to_string(limit) + " (the limit of series): load refused");
}

void refuse_series_length(std::string_view id, int limit) {
  con_line(" Series " + trimmed(id) + " has more than " + std::to_string(limit) +
           " values (the limit of years per series): load refused");
}

bool refuse_first_year(std::string_view id, int iyr) {
  if (iyr >= year_min && iyr <= year_max) return false;
  con_line(" Series " + trimmed(id) + " starts in year " + std::to_string(iyr) +
           ", outside the years the series files can hold (" + std::to_string(year_min) +
           " to " + std::to_string(year_max) + "): load refused");
  return true;
}

void put_totals(Matrix<int>& iyrtab, int nser, int ify, int ily) {
  // The readers' searches start from 9999 and -9999, which a set wholly
  // before -9999 never passes (its last year stayed -9999, its span wrong):
  // the series with values give the totals; without any the starting values
  // stay, the mark of a read that found no series.
  bool any = false;
  for (int i = 1; i <= nser; ++i) {
    if (iyrtab(i, 3) <= 0) continue;
    ify = any ? std::min(ify, iyrtab(i, 1)) : iyrtab(i, 1);
    ily = any ? std::max(ily, iyrtab(i, 2)) : iyrtab(i, 2);
    any = true;
  }
  iyrtab(nser + 1, 1) = ify;
  iyrtab(nser + 1, 2) = ily;
  iyrtab(nser + 1, 3) = ily - ify + 1;
}

void say_read_line(const std::string& text, TextFile* report) {
  con_line(text);
  if (report) file_write_line(*report, text);
}
