// Friedman's super smoother and its running-lines smoother.
#include "detrend/supsmu.h"

#include <algorithm>
#include <cmath>

#include "common/constants.h"
#include "common/parallel.h"

namespace {

// Residuals a smooth without cross-validation does not need.
struct SupsmuWork {
  float hscratch[maxyrs];
};

// Running window statistics: total weight, weighted means of x and y, and the
// weighted sums of squares of x and of cross-products, all in double.
struct Window {
  double fbw = 0, xm = 0, ym = 0, var = 0, cvar = 0;

  // The means move first and the sums then use the new ones. Adding x = 1 and x = 3 with weight 1
  // moves xm from 1 to 2 and makes var 2. A first point adds no spread.
  void add(double xt, double wt, double yt) {
    const double fbo = fbw;
    fbw += wt;
    if (fbw > 0) {
      xm = (fbo * xm + wt * xt) / fbw;
      ym = (fbo * ym + wt * yt) / fbw;
    }
    double t = 0;
    if (fbo > 0) t = fbw * wt * (xt - xm) / fbo;
    var += t * (xt - xm);
    cvar += t * (yt - ym);
  }
  // Undoes add, so the order is reversed: the sums are reduced with the old means, then the means
  // move. Taking 3 out again returns var to 0 and xm to 1.
  void remove(double xt, double wt, double yt) {
    const double fbo = fbw;
    fbw -= wt;
    if (fbw > 0) {
      const double t = fbo * wt * (xt - xm) / fbw;
      var -= t * (xt - xm);
      cvar -= t * (yt - ym);
      xm = (fbo * xm - wt * xt) / fbw;
      ym = (fbo * ym - wt * yt) / fbw;
    }
  }
};

}  // namespace

// Fits a weighted line in a window sliding over ascending x. The size of iper selects plain (1) or
// periodic (2) positions; only a positive iper fills acvr.
void smooth(int n, const float* x, const float* y, const float* w, float span, int iper,
            float vsmlsq, float* smo, float* acvr) {
  int jper = iper < 0 ? -iper : iper;
  // Half-width of the window: span 0.2 with n = 100 gives 10, hence 21 points.
  int ibw = static_cast<int>(0.5f * span * static_cast<float>(n) + 0.5f);
  if (ibw < 2) ibw = 2;
  // A series shorter than one window gets the one window of all its points.
  int it = 2 * ibw + 1;
  if (it > n) {
    it = n;
    jper = 1;
  }
  Window win;
  for (int i = 1; i <= it; ++i) {
    int j = i;
    double xti;
    if (jper == 2) {
      // The periodic window starts centred on position 0, because the first turn of the main loop
      // already moves it on by one. Positions before the start are taken from the end, one period
      // lower.
      j = i - ibw - 1;
      if (j >= 1) {
        xti = x[j - 1];
      } else {
        j = n + j;
        xti = static_cast<double>(x[j - 1]) - 1.0;
      }
    } else {
      xti = x[j - 1];
    }
    win.add(xti, w[j - 1], y[j - 1]);
  }

  for (int j = 1; j <= n; ++j) {
    const int out = j - ibw - 1;
    const int in = j + ibw;
    // Without wrapping the window halts at the ends and keeps its size, so the outer positions are
    // read off the line of the nearest full window.
    if (jper == 2 || (out >= 1 && in <= n)) {
      double xto, xti;
      int o = out, k = in;
      if (o < 1) {
        o = n + o;
        xto = static_cast<double>(x[o - 1]) - 1.0;
      } else {
        xto = x[o - 1];
      }
      if (k > n) {
        k = k - n;
        xti = static_cast<double>(x[k - 1]) + 1.0;
      } else {
        xti = x[k - 1];
      }
      win.remove(xto, w[o - 1], y[o - 1]);
      win.add(xti, w[k - 1], y[k - 1]);
    }
    double a = 0;
    // With too little spread in x the slope stays 0 and the smooth is the window's weighted mean.
    if (win.var > vsmlsq) a = win.cvar / win.var;
    const double xj = x[j - 1];
    smo[j - 1] = static_cast<float>(a * (xj - win.xm) + win.ym);
    if (iper > 0) {
      double h = 0;
      if (win.fbw > 0) h = 1.0 / win.fbw;
      if (win.var > vsmlsq) h += (xj - win.xm) * (xj - win.xm) / win.var;
      acvr[j - 1] = 0;
      // Dividing by 1 - w h gives the residual as if the point had been left out: at the centre of
      // 5 evenly spaced points of weight 1, h is 0.2 and a residual of 0.4 becomes 0.5.
      const double d = 1.0 - w[j - 1] * h;
      if (d > 0) {
        acvr[j - 1] = static_cast<float>(std::fabs(y[j - 1] - smo[j - 1]) / d);
      } else if (j > 1) {
        acvr[j - 1] = acvr[j - 2];
      }
    }
  }

  // Tied positions share the weighted mean of their smoothed values.
  int j = 1;
  while (j <= n) {
    const int j0 = j;
    double sy = static_cast<double>(smo[j - 1]) * w[j - 1];
    double fbw = w[j - 1];
    while (j < n && x[j] <= x[j - 1]) {
      ++j;
      sy += static_cast<double>(w[j - 1]) * smo[j - 1];
      fbw += w[j - 1];
    }
    if (j > j0) {
      const float a = fbw > 0 ? static_cast<float>(sy / fbw) : 0.0f;
      for (int i = j0; i <= j; ++i) smo[i - 1] = a;
    }
    ++j;
  }
}

// With span 0, smooths at three spans go to columns 1, 3 and 5 of sc and their smoothed residuals
// to 2, 4 and 6. Column 7 holds raw residuals, then the best span per position. sc therefore needs
// 7 n values.
void supsmu(int n, const float* x, const float* y, const float* w, int iper, float span,
            float alpha, float* smo, float* sc) {
  if (n < 1) return;
  if (!(x[n - 1] > x[0])) {
    float sy = 0, sw = 0;
    for (int j = 0; j < n; ++j) {
      sy += w[j] * y[j];
      sw += w[j];
    }
    const float a = sw > 0 ? sy / sw : 0.0f;
    for (int j = 0; j < n; ++j) smo[j] = a;
    return;
  }

  // Spread of the central half of the positions, kept inside the series.
  int i = std::max(n / 4, 1);
  int j = std::min(std::max(3 * (n / 4), 1), n);
  // Widens the range past ties until it has a spread; the check above ensures that one exists.
  while (x[j - 1] - x[i - 1] <= 0 && (j < n || i > 1)) {
    if (j < n) ++j;
    if (i > 1) --i;
  }
  const float sp = consts[2] * (x[j - 1] - x[i - 1]);
  const float vsmlsq = sp * sp;

  int jper = iper;
  if (iper == 2 && (x[0] < 0 || x[n - 1] > 1)) jper = 1;
  if (jper < 1 || jper > 2) jper = 1;

  if (span > 0) {
    smooth(n, x, y, w, span, jper, vsmlsq, smo, sc);
    return;
  }

  auto col = [&](int k) { return sc + static_cast<long>(k - 1) * n; };
  for (int k = 1; k <= 3; ++k) {
    smooth(n, x, y, w, spans[k - 1], jper, vsmlsq, col(2 * k - 1), col(7));
    // The negative iper skips residuals here, so column 7 is not overwritten while it is being
    // read.
    smooth(n, x, col(7), w, spans[1], -jper, vsmlsq, col(2 * k), thread_work<SupsmuWork>().hscratch);
  }

  for (int jj = 0; jj < n; ++jj) {
    float resmin = consts[0];
    col(7)[jj] = spans[0];  // only residuals of 1e20 and above leave it
    for (int k = 1; k <= 3; ++k) {
      // The strict comparison leaves a tie with the earlier span.
      if (col(2 * k)[jj] < resmin) {
        resmin = col(2 * k)[jj];
        col(7)[jj] = spans[k - 1];
      }
    }
    const float r6 = col(6)[jj];
    if (alpha > 0 && alpha <= 10 && resmin < r6 && resmin > 0) {
      // Pulls the span towards spans[2]. A larger alpha lowers the exponent and strengthens the
      // pull; at 10 the power is 1 and spans[2] is taken outright.
      col(7)[jj] += (spans[2] - col(7)[jj]) * std::pow(std::max(consts[1], resmin / r6), 10.0f - alpha);
    }
  }

  smooth(n, x, col(7), w, spans[1], -jper, vsmlsq, col(2), thread_work<SupsmuWork>().hscratch);
  for (int jj = 0; jj < n; ++jj) {
    float* c2 = col(2);
    // Keeps f within 0 and 1 below, so the step interpolates between two smooths and never
    // extrapolates.
    if (c2[jj] <= spans[0]) c2[jj] = spans[0];
    if (c2[jj] >= spans[2]) c2[jj] = spans[2];
    float f = c2[jj] - spans[1];
    if (f >= 0) {
      f = f / (spans[2] - spans[1]);
      // A span halfway between spans[1] and spans[2] gives f = 0.5, the average of columns 3 and
      // 5.
      col(4)[jj] = (1.0f - f) * col(3)[jj] + f * col(5)[jj];
    } else {
      f = -f / (spans[1] - spans[0]);
      col(4)[jj] = (1.0f - f) * col(3)[jj] + f * col(1)[jj];
    }
  }
  smooth(n, x, col(4), w, spans[0], -jper, vsmlsq, smo, thread_work<SupsmuWork>().hscratch);
}
