/*
 * Reads series after series free-form: an identifier, a first year, then values until a read
 * fails. Values go straight into column k of rwmat, but serid and iyrtab are filled only after the
 * last value, so a series refused midway leaves no row there. End of file in place of an
 * identifier is the normal way out.
 */
#include <algorithm>
#include <string>

#include "common/rundata.h"
#include "platform/console.h"
#include "platform/format.h"
#include "series/loaddat.h"
#include "series/loadlim.h"

namespace {

void read_error(const char* what, const std::string& id, int k) {
  con_line(std::string(" Rd1col: Error reading series ") + what);
  con_line("        Series: " + id + " Number: " + fmt_str("(i5)", {k}));
  con_pause(" Hit return to continue ");
}

}  // namespace

void rd1col(int maxyrs, int maxser, TextFile& datfile, Matrix<float>& rwmat, std::string* serid,
            Matrix<int>& iyrtab, int& nser, int& success) {
  int ify = 9999, ily = -9999;
  success = 0;
  for (int k = 1;; ++k) {
    nser = k - 1;  // the series before k are whole, whatever happens to series k
    std::string id(8, ' ');
    const int st = free_read(datfile, {FRef(id, 8)});
    if (st == fmt_end) break;
    if (st != fmt_ok) {
      read_error("ID", id, k);
      return;
    }
    // Tested only once an identifier is read, so a file of exactly maxser - 1 series still loads.
    if (k > maxser - 1) {
      refuse_series_count(id, k, maxser - 1);
      return;
    }
    int iyr = 0;
    if (free_read(datfile, {FRef(iyr)}) != fmt_ok) {
      read_error("IYR value", id, k);
      return;
    }
    if (refuse_first_year(id, iyr)) return;
    float* col = rwmat.col(k);
    int n = 0;
    for (float v = 0; free_read(datfile, {FRef(v)}) == fmt_ok;) {
      // Here v is already one value too many; exactly maxyrs values are accepted.
      if (n == maxyrs) {
        refuse_series_length(id, maxyrs);
        return;
      }
      col[n++] = v;
    }
    serid[k - 1] = id;
    iyrtab(k, 1) = iyr;
    // Without values the last year falls before the first: 1900 gives 1899, count 0, and
    // put_totals passes over the row.
    iyrtab(k, 2) = iyr + n - 1;
    iyrtab(k, 3) = n;
    ify = std::min(ify, iyr);
    ily = std::max(ily, iyr + n - 1);
    // The line that ended the values is the next series' identifier line.
    file_backspace(datfile);
  }
  put_totals(iyrtab, nser, ify, ily);
  success = 1;
}
