#include "series/loadlim.h"

#include <limits>
#include <string>

#include "platform/console.h"

namespace {
std::string trimmed(std::string_view id) {
  const size_t end = id.find_last_not_of(' ');
  return std::string(id.substr(0, end == std::string_view::npos ? 0 : end + 1));
}
}  // namespace

void refuse_series_count(std::string_view id, int k, int limit) {
  con_line(" Series " + trimmed(id) + " would be series " + std::to_string(k) + ", more than " +
           std::to_string(limit) + " (the limit of series): load refused");
}

void refuse_series_length(std::string_view id, int limit) {
  con_line(" Series " + trimmed(id) + " has more than " + std::to_string(limit) +
           " values (the limit of years per series): load refused");
}

bool refuse_first_year(std::string_view id, int iyr, int maxyrs) {
  const int limit = (std::numeric_limits<int>::max() - maxyrs) / 2;
  if (iyr >= -limit && iyr <= limit) return false;
  con_line(" Series " + trimmed(id) + " starts in year " + std::to_string(iyr) +
           ", outside the years a data set can span (" + std::to_string(-limit) + " to " +
           std::to_string(limit) + "): load refused");
  return true;
}

void put_totals(Matrix<int>& iyrtab, int nser, int ify, int ily) {
  iyrtab(nser + 1, 1) = ify;
  iyrtab(nser + 1, 2) = ily;
  iyrtab(nser + 1, 3) = ily - ify + 1;
}
