// What every series reader shares: the lines that refuse a load for a
// capacity, and the totals row after the last series.
#pragma once
#include <string_view>

#include "common/matrix.h"

// One console line naming the identifier and the limit: series k of the file
// is beyond the limit of series (limit = maxser - 1, the last row of iyrtab
// being kept for the totals).
void refuse_series_count(std::string_view id, int k, int limit);
// One console line: the series holds more values than the limit of years.
void refuse_series_length(std::string_view id, int limit);
// A first year that leaves no room for the years of a data set: beyond
// +-(largest 32-bit integer - maxyrs) / 2 a series' last year, or the span
// from the first year of one series to the last of another, would overflow.
// Returns true (after one console line naming the value) when iyr is refused.
bool refuse_first_year(std::string_view id, int iyr, int maxyrs);
// Row nser+1 of iyrtab = (smallest first year, largest last year, span).
void put_totals(Matrix<int>& iyrtab, int nser, int ify, int ily);
