// What every series reader shares: the lines that refuse a load for a
// capacity, and the totals row after the last series.
#pragma once
#include <string>
#include <string_view>

#include "common/matrix.h"
#include "platform/files.h"

// One console line naming the identifier and the limit: series k of the file
// is beyond the limit of series (limit = maxser - 1, the last row of iyrtab
// being kept for the totals).
void refuse_series_count(std::string_view id, int k, int limit);
// One console line: the series holds more values than the limit of years.
void refuse_series_length(std::string_view id, int limit);
// The years the decadal files (censored set, per-series files, Tucson
// chronologies) can hold: the year fields take -99999 to 9999. A data set
// beyond them could be read but its files would carry asterisks for years.
constexpr int year_min = -99999, year_max = 9999;
// A first year outside year_min..year_max (near the 32-bit limits it would
// also overflow the series' last year): true, after one console line naming
// the value, when iyr is refused.
bool refuse_first_year(std::string_view id, int iyr);
// Row nser+1 of iyrtab = (smallest first year, largest last year, span).
void put_totals(Matrix<int>& iyrtab, int nser, int ify, int ily);
// A line about what a reader found in the file (a line it read one of two
// ways, a series it could not take whole): on the console and, when given,
// in the report file.
void say_read_line(const std::string& text, TextFile* report);
