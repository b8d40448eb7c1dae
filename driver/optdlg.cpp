#include "driver/optdlg.h"

#include <algorithm>
#include <array>
#include <string>

#include "common/constants.h"
#include "detrend/moment.h"
#include "driver/dlgtext.h"
#include "driver/segstats.h"
#include "platform/console.h"
#include "platform/format.h"
#include "series/ask_int.h"
#include "series/pithy.h"

namespace {

// The typed line's first character, a blank for RETURN alone.
char ask_char(const std::string& question) {
  con_prompt(question);
  const std::string ans = con_read();
  return ans.empty() ? ' ' : ans[0];
}

// A number read free-form from the console (empty lines passed over); false
// when the answer is not a number.
template <typename T>
bool read_free(T& v) {
  ConsoleSource con;
  return free_read(con, {FRef(v)}) == fmt_ok;
}

std::string lines(std::initializer_list<const char*> ls) {
  std::string s = "\n";
  for (const char* l : ls) s += std::string(" ") + l + "\n";
  return s;
}

// Radial growth: every series divided by its own mean, in rwmat and rwsave,
// unless a series has no positive mean; then nothing is scaled.
void radial(SeriesData& sd, RunStart& rs) {
  const std::string q =
      lines({"Remove radial growth differences between trees?",
             "This might be needed if there is a relationship",
             "between average tree growth and tree longevity",
             "that is not due to the expected climate signal.",
             "Old trees can live longer simply because they",
             "grow more slowly and are smaller for a given",
             "age class or cohort. The risk of size-related",
             "mortality is thus reduced compared to that of",
             "larger faster growing trees. See Kestol and",
             "Dravik (2011) for more. Signal free detrending",
             "can be sensitive to this bias if mean growth",
             "systematically declines back in time as the",
             "older trees become an increasing fraction of",
             "the chronology sample size. It is a common",
             "signal that SF loves to preserve, but it may",
             "also be worth keeping if this signal is due to",
             "longer term changes in climate. Truth or dare!"}) +
      "\n So what now? If in doubt try both and compare!\n"
      "    Leave in radial growth differences  <0>\n" +
      ask_at("    Take out radial growth differences   1 ");
  const int ans = ask_int(q, "0");
  bool removed = false;
  if (ans == 1) {
    static std::array<float, maxser> mean;
    bool ok = true;
    for (int i = 1; i <= sd.nser; ++i) {
      const int n = std::clamp(sd.iyrtab(i, 2) - sd.iyrtab(i, 1) + 1, 0, maxyrs);
      std::copy(sd.rwsave.col(i), sd.rwsave.col(i) + n, sd.rwmat.col(i));
      mean[i - 1] = 0;
      if (n > 0) xmean2(sd.rwmat.col(i), n, mean[i - 1]);
      if (!(mean[i - 1] > 0)) {
        if (ok) con_line("");
        con_write("(' Series ',a8,' has a mean of 0 or below: it cannot be scaled')",
                  {sd.serid[i - 1]});
        ok = false;
      }
    }
    if (ok) {
      for (int i = 1; i <= sd.nser; ++i) {
        const int n = std::clamp(sd.iyrtab(i, 2) - sd.iyrtab(i, 1) + 1, 0, maxyrs);
        float* w = sd.rwmat.col(i);
        float* s = sd.rwsave.col(i);
        for (int j = 0; j < n; ++j) s[j] = w[j] = w[j] / mean[i - 1];
      }
      removed = true;
    }
  } else if (ans != 0) {
    con_line("");
    con_line(" Zero or One, FOOL!");
  }
  con_line("");
  file_write_line(rs.rpt, "");
  if (removed) {
    con_line(" Radial grwoth differences have been removed from the data.");
    file_write_line(rs.rpt, " RADIAL GRWOTH DIFFERENCES HAVE BEEN REMOVED FROM THE DATA.");
  } else {
    con_line(" Radial grwoth differences have been left in the data.");
    file_write_line(rs.rpt, " RADIAL GRWOTH DIFFERENCES HAVE BEEN LEFT IN THE DATA.");
  }
}

// The bass control of the super smoother, 0..9.
int ask_alpha() {
  const std::string q = lines({"Enter the Friedman tweeter (alpha) 0-9",
                               "An alpha=7 is suggested to begin with.",
                               "It imparts moderate flexibility to the",
                               "super smoother. Alpha=9 is the stiffest",
                               "and alpha=0 is the most flexible curve."}) +
                        ask_at(" Enter your value, hit <RET> for 7");
  for (;;) {
    const int v = ask_int(q, "7");
    if (v >= 0 && v <= 9) return v;
    con_line("");
    con_line(" Friedman tweeter not in admissible range");
  }
}

// The initial stiffness of the regional age-dependent spline.
int ask_rcs_stiffness() {
  return ask_int(lines({"For using the age-dependent spline with RCS",
                        "enter an initial spline stiffness to smooth",
                        "the mean biologically aged-aligned tree rings.",
                        "A suggested initial value to try is 10 yrs."}) +
                     ask_at(" Enter your value, hit <RET> for 10"),
                 "10");
}

// Codes the curve-fit menu offers and some routine fits.
bool fit_admissible(int iopt) {
  return iopt <= -10 || iopt == -5 || iopt == -2 || (iopt >= 0 && iopt <= 4) || iopt == 6 ||
         iopt == 8 || iopt >= 9;
}

// The general curve-fit menu with its follow-up questions.
void curve_menu(RunOptions& op, const SegStats& ss) {
  const std::string q =
      "\n General Curve fit options:\n\n"
      " Spline percent N filter (variable)  .le.  -10\n" +
      at_col(" Friedman variable span smoother", 45, "-5") + "\n" +
      at_col(" Regional Curve Standardization (RCS)", 45, "-2") + "\n" +
      at_col(" Raw data average, followed by Opt 6", 46, "0") + "\n" +
      at_col(" Neg Expon/linear any slope", 46, "1") + "\n" +
      at_col(" Neg Expon/linear neg slope", 46, "2") + "\n" +
      at_col(" Linear regression any slope", 46, "3") + "\n" +
      at_col(" Linear regression neg slope", 46, "4") + "\n" +
      at_col(" Horizontal line through mean", 46, "6") + "\n" +
      at_col(" Age-dependent spline smoothing", 45, "<8>") + "\n" +
      at_col(" Median segment length spline", 46, "9") + "\n" +
      at_col(" Spline filter in years (fixed .ge. 10)", 45, "10") + "\n" +
      ask_at(" Opt <8> is default, hit <RET> for it");
  for (;;) {
    op.iopt = ask_int(q, "8");
    if (!fit_admissible(op.iopt)) {
      con_line("");
      con_line(" Curve fit option not admissible");
      continue;
    }
    if (op.iopt == 9 && ss.lmed < 10) {
      con_line("");
      con_line(" Median segment length below 10 years: option 9 not admissible");
      continue;
    }
    break;
  }
  if (op.iopt == -5) op.alpha = static_cast<float>(ask_alpha());
  if (op.iopt == 8) {
    op.istart = ask_int(lines({"For the age-dependent spline you must",
                               "enter a starting spline stiffness. For",
                               "detrending individual series, an initial",
                               "value that appears work well is 50 yrs."}) +
                            ask_at(" Enter your value, hit <RET> for 50"),
                        "50");
    const std::string q2 = lines({"The end of the age-dependent spline will",
                                  "increase to follow the ring widths. This",
                                  "may reduce the potential for end-effect",
                                  "bias in the final chronology, but it may",
                                  "also result in the loss of signal due to",
                                  "e.g. climate warming. You can force the",
                                  "spline to not increase at the end if you",
                                  "think you know best. Choose your poison."}) +
                           at_col(" Allow the spline to incease at the end", 45, "<0>") + "\n" +
                           ask_at(at_col(" Force the spline to be non-increasing", 46, "1"));
    do op.inonincr = ask_int(q2, "0");
    while (op.inonincr != 0 && op.inonincr != 1);
  }
  if (op.iopt == 9) op.iopt = ss.lmed;
}

// One option echo in the report: after an empty line the heading, then the
// option's line with "OPT", the code and its parameter (when it has one).
void write_echo(TextFile& rpt, const char* heading, const char* text, int o, const int* parm) {
  file_write_line(rpt, "");
  file_write_line(rpt, heading);
  if (!text) return;
  if (parm)
    file_write(rpt, "(1x,a,2x,'OPT',2i5)", {text, o, *parm});
  else
    file_write(rpt, "(1x,a,2x,'OPT',i5)", {text, o});
}

// The report echo of the curve-fit option.
void echo_option(const RunOptions& op, TextFile& rpt) {
  const int o = op.iopt;
  const char* text = nullptr;
  if (o <= -10) text = "SPLINE PCT N FILTER (VARIABLE) .LE. -10:";
  else if (o == -5) text = "FRIEDMAN VARIABLE SPAN SMOOTHER AND ALPHA:";
  else if (o == -2) text = "REGIONAL CURVE STANDARDIZATION (RCS):";
  else if (o == 0) text = "NO DETRENDING (MEAN OF RAW DATA):";
  else if (o == 1) text = "NEG EXPON/LINEAR ANY SLOPE:";
  else if (o == 2) text = "NEG EXPON/LINEAR NEG SLOPE:";
  else if (o == 3) text = "LINEAR REGRESSION ANY SLOPE:";
  else if (o == 4) text = "LINEAR REGRESSION NEG SLOPE:";
  else if (o == 6) text = "HORIZONTAL LINE THROUGH MEAN:";
  else if (o == 8) text = "AGE-DEPENDENT SPLINE SMOOTHING AND START:";
  else if (o == 9) text = "MEDIAN SEGMENT LENGTH SPLINE:";
  else if (o >= 10) text = "SPLINE FILTER IN YEARS (FIXED) .GE. 10:";
  const int alpha = static_cast<int>(op.alpha);
  write_echo(rpt, " CURVE FIT OPTION:", text, o,
             o == -5 ? &alpha : o == 8 ? &op.istart : nullptr);
}

// The report echo of a regional-curve option accepted after a redo, so that
// the report names the curve the next call fits, not the first pass's -2.
void echo_rcs_option(const RunOptions& op, TextFile& rpt) {
  const int o = op.iopt;
  const char* text = nullptr;
  const int* parm = nullptr;
  if (o == -5) text = "FRIEDMAN SUPER SMOOTHER AND ALPHA:", parm = &op.iparm;
  else if (o == -4) text = "ROBUST LOWESS SMOOTHER AND WIDTH (POINTS, -PERCENT):", parm = &op.iparm;
  else if (o == -3) text = "MEDIAN SMOOTHING AND WINDOW (YEARS, -PERCENT):", parm = &op.iparm;
  else if (o == -2) text = "AGE-DEPENDENT SPLINE SMOOTHING AND START:", parm = &op.istart;
  else if (o == 1) text = "NEG EXPON CURVE, NO = OPT 4:";
  else if (o == 2) text = "NEG EXPON CURVE, NO = OPT 5:";
  else if (o == 3) text = "NEG EXPON CURVE (GENERAL):";
  else if (o == 4) text = "LINEAR REGRESSION (ANY SLOPE):";
  else if (o == 5) text = "LINEAR REGRESSION (NEG SLOPE):";
  else if (o == 6) text = "HORIZONTAL LINE THROUGH MEAN:";
  else if (o == 7) text = "HUGERSHOFF GROWTH FUNCTION:";
  else if (o == 8) text = "GENERAL EXPONENTIAL (B = 1):";
  else if (o >= 10) text = "CUBIC SMOOTHING SPLINE (FIXED YEARS) .GE. 10:";
  else if (o <= -10) text = "CUBIC SMOOTHING SPLINE (PCT N) .LE. -10:";
  write_echo(rpt, " RCS CURVE FIT OPTION AFTER A REDO:", text, o, parm);
}

// A regional window width (lowess, median) read free-form; false when the
// answer is not a number.
bool ask_width(const char* what, const char* fixed, int& iparm) {
  con_prompt(lines({what, fixed, "and less then the shortest series length, or",
                    "percent of series length: a negative integer"}) +
             ask_at(" between -1 and -100, inclusive", 45));
  return read_free(iparm);
}

// The choice of the regional-curve options menu: true when an option was
// accepted with its parameter, false for an answer that is not a number.
bool rcs_choice(RunOptions& op) {
  static const char* menu[] = {
      "  -5:  friedman super smoother        lower alpha (0-9) gives more local fit",
      "  -4:  robust lowess smoother         integer percent of series length <Not Yet>",
      "  -3:  median smoothing               must have odd window length <full length only>",
      "  -2:  Age-dependent spline smoothing",
      "   1:  neg expon curve, no = opt 4    f(i) = a*exp(-b*t(i)) + d    (d>0)",
      "   2:  neg expon curve, no = opt 5    f(i) = a*exp(-b*t(i)) + d    (d>0)",
      "   3:  neg expon curve  (general)     f(i) = a*exp(-b*t(i+p)) + d (any d)",
      "   4:  linear regression (any slope)  f(i) = +/-c*t(i) + d",
      "   5:  linear regression (neg slope)  f(i) = -c*t(i) + d   ",
      "   6:  horizontal line through mean   f(i) = mean(y(i)) = d",
      "   7:  hugershoff growth function     f(i) = a*t(i+p)**b * exp(-c*t(i+p)) + d",
      "   8:  general exponential (b = 1)    f(i) = a*t(i+p)**b * exp(-c*t(i+p)) + d",
      "  >9: cubic smoothing spline         fixed 50 pct variance cutoff",
      " <-9: cubic smoothing spline         pct n 50 pct variance cutoff"};
  for (;;) {
    con_line("");
    con_line(" Select RCS curve fit options:");
    con_line("");
    con_line("");
    for (const char* l : menu) con_line(std::string("  ") + l);
    con_line("");
    con_prompt(" enter  option  (x to start over)  ==> ");
    int v = 0;
    if (!read_free(v)) return false;
    op.iopt = v;
    if (v == -5) {
      op.iparm = ask_alpha();
      op.alpha = static_cast<float>(op.iparm);
      return true;
    }
    if (v == -4) {
      op.iparm = 0;
      if (!ask_width("enter the lowess window width", "fixed for all series: a positive integer >2",
                     op.iparm))
        continue;
      if (op.iparm >= 3 || (op.iparm >= -100 && op.iparm <= -1)) return true;
      // Said, as a refused option code is: the menu alone gives no reason.
      con_line("");
      con_line(" Lowess window width not admissible: a positive integer >2 or -1 to -100 percent");
      continue;
    }
    if (v == -3) {
      op.iparm = 0;
      if (!ask_width("enter the median window width",
                     "fixed for all series: a positive odd integer >2", op.iparm))
        continue;
      if ((op.iparm >= 3 && op.iparm % 2 == 1) || (op.iparm >= -100 && op.iparm <= -1))
        return true;
      con_line("");
      con_line(" Median window width not admissible: a positive odd integer >2 or -1 to -100 percent");
      continue;
    }
    if (v == -2) {
      op.istart = ask_rcs_stiffness();
      return true;
    }
    if ((v >= 1 && v <= 8) || v >= 10 || v <= -10) return true;
    con_line("");
    con_line(" Curve fit option not admissible");
  }
}

// The regional-curve options menu of a redo. Returns true when an option was
// accepted (its parameter asked, the choice echoed to the report), false for
// an answer that is not a number.
bool rcs_menu(RunOptions& op, TextFile& rpt) {
  if (!rcs_choice(op)) return false;
  echo_rcs_option(op, rpt);
  return true;
}

// The user's own convergence threshold. The statistic is a mean or median of
// absolute differences of indices: a threshold of 0 or below can never be
// reached, and one of 1 or more passes anything (and overflows the report's
// field). Out of range: one line and the question again; false for an
// answer that is not a number (the threshold menu comes back).
bool ask_own_threshold(float& convtst) {
  for (;;) {
    con_line("");
    con_prompt(ask_at(" Okay, enter YOUR convergence test"));
    float v = 0;
    if (!read_free(v)) return false;
    if (v > 0.0f && v < 1.0f) {
      convtst = v;
      return true;
    }
    con_line("");
    con_line(" Convergence test must be above 0 and below 1");
  }
}

// Mean method, RBAR window, stabilisation, threshold and tweaks.
void later_questions(RunStart& rs, RunOptions& op) {
  const std::string qmean = "\n How to calculate the mean chronology (/ to stop):\n" +
                            at_col(" Non-robust arithmetic mean", 39, " 1 ") + "\n" +
                            at_col(" Robust Tukey biweight mean", 39, "<2>") + "\n" +
                            ask_at(" Robust is default, hit <RET> if you want it");
  for (;;) {
    char c = ask_char(qmean);
    if (c == '/') stop("", 0);
    if (c == ' ') c = '2';
    if (c == '1' || c == '2') {
      op.imean = c - '0';
      file_write_line(rs.rpt, "");
      file_write(rs.rpt, "(1x,a,2x,i5)",
                 {c == '1' ? "NON-ROBUST ARITHMETIC MEAN CHRONOLOGY CALCULATED:"
                           : "TUKEY ROBUST BIWEIGHT MEAN CHRONOLOGY CALCULATED:",
                  op.imean});
      break;
    }
    con_line("");
    con_line(" Mean index choice not admissible");
  }

  // A window needs at least 25 years; a window longer than the set has no
  // year to stand on.
  if (rs.nyr < 25) stop(" The data set spans fewer than 25 years: no running RBAR window fits", 1);
  const std::string qnw = lines({"Enter running RBAR window width for variance",
                                 "stabilization. Must be .ge. 25 years and odd."}) +
                          ask_at(" The default window width is 51 years.");
  // RETURN on a set shorter than the default window takes the widest odd
  // window the set holds, since the default itself would be refused.
  const int fit = std::min(51, rs.nyr % 2 == 0 ? rs.nyr - 1 : rs.nyr);
  for (;;) {
    bool took_default = false;
    int v = ask_int(qnw, std::to_string(fit), &took_default);
    if (took_default && fit < 51)
      con_line(" Default window width lowered to fit the data set: " + std::to_string(fit));
    if (v < 25) {
      con_line("");
      con_line(" Running RBAR window width must be .ge. 25");
      continue;
    }
    const bool raised = v % 2 == 0;
    if (raised) ++v;
    if (v > rs.nyr) {
      con_line("");
      con_write("(' Running RBAR window width must not exceed the years of the data set:',i6)",
                {rs.nyr});
      continue;
    }
    op.nw = v;
    if (raised) con_write("(' Running RBAR window width increased to make it odd: ',i5)", {op.nw});
    break;
  }
  file_write_line(rs.rpt, "");
  file_write(rs.rpt, "(' RUNNING RBAR WINDOW WIDTH FOR VARIANCE STABILIZATION: ',i5)", {op.nw});

  const std::string qstab = "\n Additional spline variance stabilization?\n" +
                            at_col(" No additional spline stabilization", 39, " 0 ") + "\n" +
                            at_col(" Age-dependent spline stabilization", 39, "<1>") + "\n" +
                            at_col(" Smoothing spline (percent N cutoff)", 39, "<-9") + "\n" +
                            ask_at(at_col(" Smoothing spline (fixed Yrs cutoff)", 39, ">+9"));
  do op.istab = ask_int(qstab, "1");
  while (!(op.istab == 0 || op.istab == 1 || op.istab >= 10 || op.istab <= -10));

  op.crefit = 'n';
  op.crescl = 'y';
  op.cdspl = 'y';
  op.convtst = 0.0001f;
  const std::string qconv = lines({"Enter the signal free convergence test",
                                   "based on minimizing the mean absolute",
                                   "differences between the current and",
                                   "preceeding chronologies:   ",
                                   "  Original Dravik setting   1  0.0005",
                                   "  Current default setting  <2> 0.0001"}) +
                            ask_at("   **** Roll Your Own ****   3  X.XXXX");
  for (;;) {
    const char c = ask_char(qconv);
    if (c == '/') stop("", 0);
    if (c == '1') {
      op.convtst = 0.0005f;
      break;
    }
    if (c == ' ' || c == '2') {
      op.convtst = 0.0001f;
      break;
    }
    if (c == '3' && ask_own_threshold(op.convtst)) break;
  }

  const std::string qtw = lines({"Use VARN signal free convergence tweaks?",
                                 "Set each chronology mean to exactly 1.0",
                                 "and use the more robust median absolute",
                                 "differences instead of mean absolute",
                                 "differences for signal free convergence."}) +
                          ask_at(" Enter <y>/n (default is y for YES, / to exit)");
  for (;;) {
    op.ctweak = ask_char(qtw);
    if (op.ctweak == '/') stop("", 0);
    if (op.ctweak == ' ' || op.ctweak == 'Y') op.ctweak = 'y';
    if (op.ctweak == 'N') op.ctweak = 'n';
    if (op.ctweak == 'y' || op.ctweak == 'n') break;
    con_line("");
    con_line(" Answer not entered as y or n");
  }
  op.cmean1 = op.cmedian = op.ctweak;
  file_write_line(rs.rpt, "");
  file_write_line(rs.rpt, op.ctweak == 'y'
                              ? " VARN CONVERGENCE CRITERIA USED - SHOULD BE FASTER TO CONVERGE"
                              : " ORIGINAL CONVERGENCE CRITERIA USED - MAY BE SLOWER TO CONVERGE");
  file_write_line(rs.rpt, "");
  file_write_line(rs.rpt,
                  " FOR SPLINE AND FRIEDMAN FLEXIBLE CURVE FITS A COUNT-WEIGHTED "
                  "CONVERGENCE CRITERION IS USED.");
  file_write_line(rs.rpt, op.ctweak == 'y'
                              ? " THIS SPEEDS CONVERGENCE AND REDUCES THE CHANCES OF EXCESSIVE "
                                "SIGNAL FREE ITERATIONS."
                              : "  REDUCES THE CHANCES OF EXCESSIVE SIGNAL FREE ITERATIONS.");
}

// From the curve-fit menu to the last question. Under regional curve
// standardization after a redo, an accepted regional option ends the
// dialogue at once; "x" in that menu brings the curve-fit menu back.
void curve_and_later(SeriesData& sd, RunStart& rs, RunOptions& op, const SegStats& ss) {
  for (;;) {
    curve_menu(op, ss);
    echo_option(op, rs.rpt);
    if (op.iopt != -2) {
      // An individual-series option, also after a redo left with "x": the
      // next call fits each series' own curve, as asked, instead of reading
      // the code in the regional-curve numbering. No redo is pending then,
      // so a later restart request is taken as a restart, not as a redo.
      op.ircs = 0;
      op.iredo = 0;
      break;
    }
    op.ircs = 1;
    if (op.iredo == 0) {
      op.istart = ask_rcs_stiffness();
      pithy(maxser, 70, sd.pithoff.data(), sd.usepith, rs.datfil, sd.iyrtab, sd.nser);
      break;
    }
    if (rcs_menu(op, rs.rpt)) return;
  }
  later_questions(rs, op);
}

}  // namespace

void optdlg(SeriesData& sd, RunStart& rs, RunOptions& op, SegStats& ss, char procopt) {
  // The prepared copy is left-justified: its columns need the rows of the
  // longest series only.
  int nlong = 1;
  for (int i = 1; i <= sd.nser; ++i)
    nlong = std::max(nlong, std::clamp(sd.iyrtab(i, 2) - sd.iyrtab(i, 1) + 1, 0, maxyrs));
  sd.rwsave.set_rows(nlong, 0);
  for (int i = 1; i <= sd.nser; ++i) {
    const int n = std::clamp(sd.iyrtab(i, 2) - sd.iyrtab(i, 1) + 1, 0, maxyrs);
    std::copy(sd.rwmat.col(i), sd.rwmat.col(i) + n, sd.rwsave.col(i));
  }
  if (procopt != '1') segstats(sd, rs.rpt, "CENSORED DATA SET", ss);
  radial(sd, rs);
  curve_and_later(sd, rs, op, ss);
}

void optredo(SeriesData& sd, RunStart& rs, RunOptions& op, SegStats& ss) {
  op.iopt = -2;
  op.ircs = 1;
  if (rcs_menu(op, rs.rpt)) return;
  curve_and_later(sd, rs, op, ss);
}
