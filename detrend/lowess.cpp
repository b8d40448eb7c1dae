/*
 * Smooths a series by fitting a weighted straight line around each position, then repeating with
 * outliers damped. lowess slides a window of ns points along the series and lowest turns each
 * window into one value. Between passes the residuals yield the weights rw for the next one. The
 * array res is lowest's weight scratch during a pass and holds residuals only after it.
 */
#include "detrend/lowess.h"

#include <array>
#include <cmath>

#include "common/constants.h"
#include "common/parallel.h"
#include "detrend/sort.h"

void lowest(const float* x, const float* y, int n, float xs, float& ys, int nleft, int nright,
            float* w, int userw, const float* rw, int& ok) {
  const float range = x[n - 1] - x[0];
  const float h = std::fmax(xs - x[nleft - 1], x[nright - 1] - xs);
  const float h9 = 0.999f * h, h1 = 0.001f * h;
  float a = 0.0f;
  int j = nleft;
  // Runs past nright to take in points tied at the bandwidth; stopping at the first point too far
  // right needs x ascending.
  for (; j <= n; ++j) {
    w[j - 1] = 0.0f;
    const float r = std::fabs(x[j - 1] - xs);
    if (r <= h9) {
      if (r <= h1) {
        w[j - 1] = 1.0f;
      } else {
        const float q = r / h;
        const float t = 1.0f - q * q * q;
        // Halfway to the bandwidth, q = 0.5 gives t = 0.875 and a weight of about 0.67.
        w[j - 1] = t * t * t;
      }
      if (userw != 0) w[j - 1] *= rw[j - 1];
      a += w[j - 1];
    } else if (x[j - 1] > xs) {
      break;
    }
  }
  const int nrt = j - 1;  // last point scanned
  if (a <= 0.0f) {
    ok = 0;
    return;
  }
  ok = 1;
  for (j = nleft; j <= nrt; ++j) w[j - 1] /= a;
  if (h > 0.0f) {
    a = 0.0f;
    for (j = nleft; j <= nrt; ++j) a += w[j - 1] * x[j - 1];
    float b = xs - a;
    float c = 0.0f;
    for (j = nleft; j <= nrt; ++j) c += w[j - 1] * (x[j - 1] - a) * (x[j - 1] - a);
    // A local straight line where the points spread enough, else the mean.
    if (std::sqrt(c) > 0.001f * range) {
      // Tilting the weights about their centre a keeps their sum at 1 and makes the plain weighted
      // sum of y equal the line's value at xs.
      b /= c;
      for (j = nleft; j <= nrt; ++j) w[j - 1] = w[j - 1] * (b * (x[j - 1] - a) + 1.0f);
    }
  }
  float s = 0.0f;
  for (j = nleft; j <= nrt; ++j) s += w[j - 1] * y[j - 1];
  ys = s;
}

// Three passes at every position (no skipping): a plain local fit, then two
// refits whose weights come from the previous pass's residuals.
void lowess(int /*nmax*/, const float* y, float* ys, int n, float f) {
  struct LowessWork {
    std::array<float, maxyrs> x, res, rw, srt;
  };
  LowessWork& w = thread_work<LowessWork>();
  auto& x = w.x;
  auto& res = w.res;
  auto& rw = w.rw;
  auto& srt = w.srt;
  if (n < 2) {
    ys[0] = y[0];
    return;
  }
  int ns = static_cast<int>(f * static_cast<float>(n));
  if (ns > n) ns = n;
  if (ns < 2) ns = 2;
  for (int i = 0; i < n; ++i) x[i] = static_cast<float>(i + 1);

  for (int iter = 1; iter <= 3; ++iter) {
    int nleft = 1, nright = ns;
    for (int i = 1; i <= n; ++i) {
      // Shifts while the next point on the right is nearer than the leftmost: at i = 4, window
      // 1..4 becomes 2..5.
      while (nright < n && (i - nleft) > (nright + 1 - i)) {
        ++nleft;
        ++nright;
      }
      int ok = 0;
      lowest(x.data(), y, n, x[i - 1], ys[i - 1], nleft, nright, res.data(), iter > 1 ? 1 : 0,
             rw.data(), ok);
      if (ok == 0) ys[i - 1] = y[i - 1];
    }
    if (iter == 3) break;
    for (int i = 0; i < n; ++i) {
      res[i] = y[i] - ys[i];
      srt[i] = std::fabs(res[i]);
    }
    sort(n, srt.data());
    // The two middle ranks, 3 and 3 for n = 5, 4 and 3 for n = 6, so h6 is six times the median
    // absolute residual.
    const int m1 = n / 2 + 1, m2 = n - n / 2;
    const float h6 = 3.0f * (srt[m2 - 1] + srt[m1 - 1]);
    const float c9 = 0.999f * h6, c1 = 0.001f * h6;
    for (int i = 0; i < n; ++i) {
      const float u = std::fabs(res[i]);
      // With h6 = 0 an exact point still gets weight 1 and the others 0, without dividing by h6.
      if (u <= c1) {
        rw[i] = 1.0f;
      } else if (u <= c9) {
        const float q = u / h6;
        const float t = 1.0f - q * q;
        rw[i] = t * t;
      } else {
        rw[i] = 0.0f;
      }
    }
  }
}
