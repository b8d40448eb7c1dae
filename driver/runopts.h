// The options of a run, chosen in the dialogue and handed to the engine-call
// loop; and the run-start state the later dialogue and output files read.
#pragma once
#include <string>

#include "platform/files.h"

// Every processing option, under the names the engine takes them by.
struct RunOptions {
  int iresid = 0;     // index kind: 0 ratios, 1 residuals
  int iptran = 0;     // 1: power-transform the series (residuals only)
  int iopt = 0;       // curve-fit option; -2 regional curve standardization
  float alpha = 0;    // super-smoother bass control (0..9), 0 when not asked
  int istart = 0;     // initial stiffness of the age-dependent spline
  int inonincr = 0;   // 1: individual age-dependent spline forced non-increasing
  int iparm = 0;      // parameter of regional-curve options -5, -4, -3
  int ircs = 0;       // 1 once regional curve standardization was chosen
  int imean = 0;      // 1 arithmetic, 2 Tukey biweight mean
  int nw = 0;         // running-RBAR window, odd, >= 25
  int istab = 0;      // additional stabilisation: 0, 1, >= 10, <= -10
  float convtst = 0;  // convergence threshold
  char ctweak = ' ';  // convergence tweaks 'y' / 'n'
  char cmean1 = ' ', cmedian = ' ';             // both = ctweak
  char crefit = ' ', crescl = ' ', cdspl = ' ';  // engine switches 'n', 'y', 'y'
  int iredo = 0;      // redo request of the engine (regional curve again)
  int nrestart = 0;   // engine restart counter
};

// The run start's files and the data set's span.
struct RunStart {
  std::string datfil = std::string(50, ' ');  // data-file name as typed, 50 characters
  int lbase = 0;                              // base name = datfil.substr(0, lbase)
  std::string outfil;                         // report-file name (blanks removed)
  TextFile rpt;                               // the report file, open for the whole run
  int ify = 0, ily = 0, nyr = 0;              // first year, last year, years of the set
};

// The latest segment-length summary, each truncated to an integer; option 9
// reads its median.
struct SegStats {
  int lmin = 0, l25 = 0, lmed = 0, l75 = 0, lmax = 0;
};
