#include "chronology/qcksrt.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "common/parallel.h"
#include "platform/console.h"

namespace {
constexpr int nstack = 10000;
constexpr int mlen = 7;  // segments with ir - l below this are insertion-sorted
struct SortStack {
  int v[nstack];  // pairs of segment bounds, private to each thread
};

// Short vectors (the values of one year) are placed by their rank, the count
// of smaller values: no data-dependent branches, where a comparison sort
// mispredicts about every other step. Only for NaN-free values without -0.
constexpr int rank_max = 256;
thread_local float rank_in[rank_max + 4], rank_out[rank_max];

void rank_sort(int n, float* x) {
  const int np = (n + 3) / 4 * 4;
  for (int i = 0; i < n; ++i) rank_in[i] = x[i];
  for (int i = n; i < np; ++i) rank_in[i] = HUGE_VALF;  // never smaller than a value
  for (int i = 0; i < n; ++i) rank_out[i] = NAN;          // slots not yet filled
  for (int i = 0; i < n; ++i) {
    const float v = rank_in[i];
    int c0 = 0, c1 = 0, c2 = 0, c3 = 0;
    for (int j = 0; j < np; j += 4) {
      c0 += rank_in[j] < v;
      c1 += rank_in[j + 1] < v;
      c2 += rank_in[j + 2] < v;
      c3 += rank_in[j + 3] < v;
    }
    rank_out[c0 + c1 + c2 + c3] = v;
  }
  // Equal values share a rank: the slots after it that stayed empty take
  // the same value (the next larger value's rank lies beyond them).
  for (int i = 0; i < n; ++i) x[i] = rank_out[i] == rank_out[i] ? rank_out[i] : x[i - 1];
}
// Longer vectors go by their bits: for values without NaN and -0, the bits
// with the sign bit set on positives and every bit flipped on negatives order
// as the values do, so three stable passes over 11-bit digits sort them.
struct RadixWork {
  std::vector<unsigned> a, b;
  unsigned cnt[3][2048];
};

void radix_sort(int n, float* x) {
  RadixWork& w = thread_work<RadixWork>();
  if (w.a.size() < static_cast<size_t>(n)) {
    w.a.resize(n);
    w.b.resize(n);
  }
  unsigned* a = w.a.data();
  unsigned* b = w.b.data();
  std::fill(&w.cnt[0][0], &w.cnt[0][0] + 3 * 2048, 0u);
  for (int i = 0; i < n; ++i) {
    unsigned u;
    std::memcpy(&u, &x[i], sizeof u);
    u = (u & 0x80000000u) ? ~u : (u | 0x80000000u);
    a[i] = u;
    ++w.cnt[0][u & 0x7ff];
    ++w.cnt[1][(u >> 11) & 0x7ff];
    ++w.cnt[2][u >> 22];
  }
  for (int p = 0; p < 3; ++p) {
    const int shift = 11 * p;
    unsigned* c = w.cnt[p];
    if (c[(a[0] >> shift) & 0x7ff] == static_cast<unsigned>(n)) continue;  // one digit: no move
    unsigned sum = 0;
    for (int d = 0; d < 2048; ++d) {
      const unsigned k = c[d];
      c[d] = sum;
      sum += k;
    }
    for (int i = 0; i < n; ++i) b[c[(a[i] >> shift) & 0x7ff]++] = a[i];
    std::swap(a, b);
  }
  for (int i = 0; i < n; ++i) {
    unsigned u = a[i];
    u = (u & 0x80000000u) ? (u & 0x7fffffffu) : ~u;
    std::memcpy(&x[i], &u, sizeof u);
  }
}
}  // namespace

void qcksrt(int n, float* x) {
  float* a1 = x - 1;  // a1[i] is x(i)
  int* istack = thread_work<SortStack>().v;
  int jstack = 0;
  int l = 1, ir = n;
  int fx = 0;  // whole numbers 0..7874, so integer arithmetic gives the same values
  for (;;) {
    if (ir - l < mlen) {
      for (int j = l + 1; j <= ir; ++j) {
        const float a = a1[j];
        int i = j - 1;
        for (; i >= 1; --i) {
          if (a1[i] <= a) break;
          a1[i + 1] = a1[i];
        }
        a1[i + 1] = a;
      }
      if (jstack == 0) return;
      ir = istack[jstack - 1];
      l = istack[jstack - 2];
      jstack -= 2;
    } else {
      int i = l, j = ir;
      fx = (fx * 211 + 1663) % 7875;
      int iq = l + static_cast<int>(static_cast<float>(ir - l + 1) *
                                    (static_cast<float>(fx) * 0.00012698413f));
      if (iq > ir) iq = ir;  // guards a rounding of the product up to the segment length
      const float a = a1[iq];
      a1[iq] = a1[l];
      for (;;) {
        while (j > 0 && a < a1[j]) --j;
        if (j <= i) {
          a1[i] = a;
          break;
        }
        a1[i] = a1[j];
        ++i;
        while (i <= n && a > a1[i]) ++i;
        if (j <= i) {
          a1[j] = a;
          i = j;
          break;
        }
        a1[j] = a1[i];
        --j;
      }
      jstack += 2;
      if (jstack > nstack) {
        con_pause("nstack must be made larger.");
        stop(" nstack must be made larger.", 1);
      }
      if (ir - i >= i - l) {
        istack[jstack - 1] = ir;
        istack[jstack - 2] = i + 1;
        ir = i - 1;
      } else {
        istack[jstack - 1] = i - 1;
        istack[jstack - 2] = l;
        l = i + 1;
      }
    }
  }
}

void sort_values(int n, float* x) {
  bool sorted = true;
  for (int i = 0; i < n; ++i) {
    const float v = x[i];
    // NaN (v != v) has no place in an order; -0 and +0 compare equal but
    // differ in their bytes, so their order would depend on the algorithm.
    if (v != v || (v == 0.0f && std::signbit(v))) {
      qcksrt(n, x);
      return;
    }
    if (i > 0 && x[i - 1] > v) sorted = false;
  }
  if (sorted) return;
  if (n <= rank_max) {
    rank_sort(n, x);
    return;
  }
  radix_sort(n, x);
}
