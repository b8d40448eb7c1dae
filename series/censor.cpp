#include "series/censor.h"

#include <algorithm>

#include "common/constants.h"
#include "platform/console.h"
#include "platform/format.h"

namespace {

// Which series a censoring step keeps.
enum class Test { MinLength, StartBy, StartAfter, Covers };

bool passes(Test t, int a, int b, const Matrix<int>& iyrtab, int i) {
  switch (t) {
    case Test::MinLength: return iyrtab(i, 3) >= a;
    case Test::StartBy: return iyrtab(i, 1) <= a;
    case Test::StartAfter: return iyrtab(i, 1) >= a;
    case Test::Covers: return b >= a && iyrtab(i, 1) <= a && iyrtab(i, 2) >= b;
  }
  return false;
}

// The scheme all four routines share: pack the passing series to the front,
// write the new totals row, clear the freed columns, show the summary.
//   t, a, b  the test and its values (b: end year of the common period)
//   label    the summary line's label
// Returns the number kept.
int censor(Test t, int a, int b, const char* label, Matrix<float>& rwmat, int& nser,
           Matrix<int>& iyrtab, std::string* serid, int maxyrs) {
  // Rows of a column worth moving: the set's span before the step, which no
  // series exceeds; never more rows than the matrix has.
  int s0 = iyrtab(nser + 1, 2) - iyrtab(nser + 1, 1) + 1;
  int rows = std::clamp(s0, 0, maxyrs);
  int k = 0, ifirst = 9999, ilast = -9999;
  for (int i = 1; i <= nser; ++i) {
    if (!passes(t, a, b, iyrtab, i)) continue;
    ++k;
    if (k != i) {
      for (int c = 1; c <= 3; ++c) iyrtab(k, c) = iyrtab(i, c);
      serid[k - 1] = serid[i - 1];
      std::copy(rwmat.col(i), rwmat.col(i) + rows, rwmat.col(k));
    }
    if (t == Test::Covers) iyrtab(k, 3) = iyrtab(k, 2) - iyrtab(k, 1) + 1;
    // From the first kept series on: the starting values 9999 and -9999 stay
    // only for a step that keeps none (a set wholly before -9999 never
    // passes -9999).
    ifirst = k == 1 ? iyrtab(k, 1) : std::min(ifirst, iyrtab(k, 1));
    ilast = k == 1 ? iyrtab(k, 2) : std::max(ilast, iyrtab(k, 2));
  }
  if (t == Test::StartAfter) con_write("(3i12)", {ilast, ifirst, ilast - ifirst + 1});
  if (t == Test::Covers) {
    iyrtab(k + 1, 1) = a;
    iyrtab(k + 1, 2) = b;
    iyrtab(k + 1, 3) = b - a + 1;
    int n = b - a + 1;
    for (int j = 1; j <= k; ++j) {
      int d = a - iyrtab(j, 1);
      int lold = iyrtab(j, 2) - iyrtab(j, 1) + 1;
      float* c = rwmat.col(j);
      if (d > 0) std::copy(c + d, c + d + n, c);
      // Every row after the cut series is missing again, so no value of the
      // old series can be met past its new last year.
      if (lold > n) std::fill(c + n, c + lold, rmiss);
      iyrtab(j, 1) = a;
      iyrtab(j, 2) = b;
      iyrtab(j, 3) = n;
    }
  } else {
    iyrtab(k + 1, 1) = ifirst;
    iyrtab(k + 1, 2) = ilast;
    iyrtab(k + 1, 3) = ilast - ifirst + 1;
  }
  int span = iyrtab(k + 1, 3);
  if (span < s0 || t == Test::Covers) {
    con_line("");
    con_write("(' Total chronology length shortened: ',i6,'  years')", {s0 - span});
  }
  for (int j = k + 1; j <= nser; ++j) {
    std::fill(rwmat.col(j), rwmat.col(j) + rows, rmiss);
    serid[j - 1].assign(8, ' ');
  }
  con_line("");
  con_write("(t30,a)", {"    NS   IFY   ILY   NYR"});
  con_write("(1x,a,t30,4i6,'  Years total time span')",
            {label, k, iyrtab(k + 1, 1), iyrtab(k + 1, 2), iyrtab(k + 1, 3)});
  nser = k;
  return k;
}

// Number of series passing a test, for the routines that change nothing
// when none does.
int count(Test t, int a, const Matrix<int>& iyrtab, int nser) {
  int n = 0;
  for (int i = 1; i <= nser; ++i) n += passes(t, a, 0, iyrtab, i);
  return n;
}

}  // namespace

int cenbyseg(int m, Matrix<float>& rwmat, int& nser, Matrix<int>& iyrtab, std::string* serid,
             int maxyrs, int /*maxser*/) {
  return censor(Test::MinLength, m, 0, "Min segment length series:", rwmat, nser, iyrtab, serid,
                maxyrs);
}

int cenbyify(int iy, Matrix<float>& rwmat, int& nser, Matrix<int>& iyrtab, std::string* serid,
             int maxyrs, int /*maxser*/) {
  if (count(Test::StartBy, iy, iyrtab, nser) == 0) return 0;
  return censor(Test::StartBy, iy, 0, "Max starting year series:", rwmat, nser, iyrtab, serid,
                maxyrs);
}

int cenayify(int iy, Matrix<float>& rwmat, int& nser, Matrix<int>& iyrtab, std::string* serid,
             int maxyrs, int /*maxser*/) {
  if (count(Test::StartAfter, iy, iyrtab, nser) == 0) return 0;
  return censor(Test::StartAfter, iy, 0, "Min starting year series:", rwmat, nser, iyrtab,
                serid, maxyrs);
}

int cenbycom(int is, int ie, Matrix<float>& rwmat, int& nser, Matrix<int>& iyrtab,
             std::string* serid, int maxyrs, int /*maxser*/) {
  return censor(Test::Covers, is, ie, "Max starting year series:", rwmat, nser, iyrtab, serid,
                maxyrs);
}
