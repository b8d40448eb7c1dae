#include "chronology/comint.h"

#include <algorithm>
#include <utility>

#include "chronology/minimum.h"
#include "common/constants.h"
#include "platform/console.h"
#include "platform/format.h"

namespace {
constexpr int cap = 3000;  // series the report handles
std::string rec[cap];      // one 40-character record per series
int tfirst[cap], tlast[cap], elist[cap];
int frank[cap];            // rank of each record's first year among the distinct first years
int ufirst[cap];           // distinct first years, ascending
int cnt[cap + 1];          // series per first-year rank, then cumulated
}  // namespace

void comint(int /*maxser*/, const int* ifyr, const std::string* serid, const int* nyrs, int nser) {
  if (nser > cap) {
    con_line("");
    con_write("(t20,' >> file contains more than program limit of',i4,' series')", {cap});
    stop(" too many series for subroutine Commint", 1);
  }
  if (nser < 1) return;
  int minyr = 32000, maxyr = -32000;
  for (int i = 0; i < nser; ++i) {
    const int last = ifyr[i] + nyrs[i] - 1;
    minyr = std::min(minyr, ifyr[i]);
    maxyr = std::max(maxyr, last);
    rec[i] = fmt_str("(5i5,2x,a8,5x)", {last, 9001 - ifyr[i], nyrs[i], ifyr[i], nser, serid[i]});
  }
  // Descending order of the record texts, by selection (the first of equal
  // records is the one taken).
  for (int i = 0; i < nser; ++i) {
    int g = i;
    for (int k = i + 1; k < nser; ++k)
      if (rec[k] > rec[g]) g = k;
    if (g != i) std::swap(rec[i], rec[g]);
  }
  int ne = 0;
  for (int i = 0; i < nser; ++i) {
    int last2;
    if (fmt_read("(i5,t1,i5,t16,i5)", rec[i], {FRef(tlast[i]), FRef(last2), FRef(tfirst[i])}) !=
        fmt_ok) {
      con_write("(1x,'error reading sqc)')", {});
      return;
    }
    if (ne == 0 || tlast[i] != elist[ne - 1]) elist[ne++] = tlast[i];
  }

  // The search tries every distinct last year E against every first year S.
  // count(S, E), the series with first <= S and last >= E, comes from the
  // series with last >= E counted by the rank of their first year and
  // cumulated, so each E costs O(nser) instead of O(nser^2).
  std::copy(tfirst, tfirst + nser, ufirst);
  std::sort(ufirst, ufirst + nser);
  const int nu = static_cast<int>(std::unique(ufirst, ufirst + nser) - ufirst);
  for (int t = 0; t < nser; ++t)
    frank[t] = static_cast<int>(std::lower_bound(ufirst, ufirst + nu, tfirst[t]) - ufirst);
  long long best = 0;
  int bs = 0, be = 0, bcount = 0, blen = 0;
  for (int e = 0; e < ne; ++e) {
    const int ey = elist[e];
    std::fill(cnt, cnt + nu, 0);
    for (int t = 0; t < nser; ++t)
      if (tlast[t] >= ey) ++cnt[frank[t]];
    for (int u = 1; u < nu; ++u) cnt[u] += cnt[u - 1];
    for (int t = 0; t < nser; ++t) {
      const int len = ey - tfirst[t] + 1;
      const int count = cnt[frank[t]];
      const long long rings = static_cast<long long>(count) * len;
      if (rings > best) {
        best = rings;
        bs = tfirst[t];
        be = ey;
        bcount = count;
        blen = len;
      }
    }
  }

  con_write("(/t21,42('*'))", {});
  con_write("(t20,' **  Time span of chronology: ',i5,' to',i5)", {minyr, maxyr});
  con_write("(t20,' **  length =               : ',i13)", {maxyr - minyr + 1});
  con_write("(t20,' **  Number of series in chronology: ',i6)", {nser});
  con_write("(t20,' **  Optimum common interval: ',i5,' to',i5)", {bs, be});
  con_write("(t20,' **  Number of years included: ',i12)", {blen});
  con_write("(t20,' **  Number of Series included:     ',i7)", {bcount});
  con_write("(t20,' **  Number of rings:               ',i7)", {static_cast<long long>(best)});
  con_write("(t20,' **  Length of longest Series: ',i12)", {maximum(nyrs, nser)});
  con_write("(t20,' **  Length of shortest Series: ',i11)", {minimum(nyrs, nser)});
  con_write("(t21,42('*'))", {});
}
