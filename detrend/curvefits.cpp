// The per-series growth curve by option code, with the fall-backs to simpler
// curves and the code of the curve actually fitted written back.
#include "detrend/curvefits.h"

#include <cstdlib>
#include <string>

#include "common/constants.h"
#include "common/parallel.h"
#include "detrend/curve.h"
#include "detrend/spline.h"
#include "detrend/supsmu.h"
#include "detrend/trend.h"
#include "detrend/xmean.h"
#include "platform/console.h"

namespace {

// Private work storage, one per thread (series are fitted on several at once).
struct CurvefitsWork {
  float xpos[maxyrs];     // positions 1..nlong
  float wts[maxyrs];      // weights of 1.0
  float zext[maxyrs];     // the series extended for the super smoother
  int ls[maxyrs];         // age-dependent stiffness per row
  float scr[7 * maxyrs];  // the super smoother's scratch
};

// The horizontal line through the mean over every position, code 6, for a fit
// that failed where no simpler curve of its own is defined.
void to_mean(const float* y, float* curv, int nlong, int n, std::string_view serid, int& iopt,
             const char* why) {
  con_line(" >> curvefits: " + std::string(why) + " for series " + std::string(serid) +
           ": horizontal line through the mean used (option 6)");
  xmean(y, curv, nlong, n);
  iopt = 6;
}

// A straight line (any slope), or the horizontal line when there are fewer
// than 2 values to fit one through.
void line_or_mean(const float* y, float* curv, int nlong, int n, std::string_view serid,
                  int& iopt, int code, float& slope) {
  if (n < 2) {
    slope = 0;
    to_mean(y, curv, nlong, n, serid, iopt, "fewer than 2 values for a line");
    return;
  }
  float intercept;
  trend(nlong, n, y, curv, slope, intercept);
  iopt = code;
}

bool spline_failed(const float* curv) { return curv[0] == spline_few || curv[0] == spline_notpd; }

}  // namespace

void curvefits(const float* y, float* curv, int /*iyr1*/, int nlong, int n, std::string_view serid,
               int& iopt, float alpha, int /*mxy*/, int /*mxs*/, int istart, int inonincr) {
  if (n > maxyrs || nlong > maxyrs) {
    con_line("");
    con_line(" *** series too long for curvefits subroutine ***");
    con_line("");
    stop("", 1);
  }
  CurvefitsWork& w = thread_work<CurvefitsWork>();
  float coef[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  float slope = 0;

  if (iopt == 1 || iopt == 2) {
    curve(nlong, n, y, curv, coef);
    if (coef[1] > 1e-6f && coef[4] >= 1e-6f) return;
    if (iopt == 1) {
      line_or_mean(y, curv, nlong, n, serid, iopt, 3, slope);
    } else {
      line_or_mean(y, curv, nlong, n, serid, iopt, 4, slope);
      if (iopt == 4 && slope > 1e-6f) {
        xmean(y, curv, nlong, n);
        iopt = 6;
      }
    }
  } else if (iopt == 3 || iopt == 4) {
    line_or_mean(y, curv, nlong, n, serid, iopt, iopt, slope);
    if (iopt == 4 && slope > 0) {
      xmean(y, curv, nlong, n);
      iopt = 6;
    }
  } else if (iopt == 6) {
    xmean(y, curv, nlong, n);
  } else if (iopt == -5) {
    if (n < 5) {
      con_line(" >> curvefits: fewer than 5 values for the super smoother for series " +
               std::string(serid) + ": straight line used");
      line_or_mean(y, curv, nlong, n, serid, iopt, 3, slope);
      return;
    }
    for (int i = 0; i < (nlong > n ? nlong : n); ++i) {
      w.xpos[i] = static_cast<float>(i + 1);
      w.wts[i] = 1.0f;
    }
    const float span = n >= 40 ? 0.0f : 0.3f;
    supsmu(n, w.xpos, y, w.wts, 1, span, alpha, curv, w.scr);
    if (nlong > n) {
      for (int i = 0; i < n; ++i) w.zext[i] = y[i];
      for (int i = n; i < nlong; ++i) w.zext[i] = curv[n - 1];
      supsmu(nlong, w.xpos, w.zext, w.wts, 1, span, alpha, curv, w.scr);
    }
  } else if (iopt == 8) {
    lsmake(maxyrs, nlong, istart, w.ls);
    spline2(nlong, y, curv, w.ls);
    if (spline_failed(curv)) {
      to_mean(y, curv, nlong, n, serid, iopt, "age-dependent spline failed");
      return;
    }
    if (inonincr == 1) nonincr(curv, nlong, istart);
  } else if (iopt >= 10 || iopt <= -10) {
    int nyrs = iopt;
    if (iopt <= -10) {
      const float frac = static_cast<float>(std::abs(iopt)) / 100.0f;
      nyrs = static_cast<int>(frac * static_cast<float>(n));
    }
    spline1(n, y, curv, nyrs);
    if (spline_failed(curv)) to_mean(y, curv, nlong, n, serid, iopt, "spline failed");
  }
}
