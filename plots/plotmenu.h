// The drawing cycle and plot options menu shared by every plot routine, and
// the small helpers they all use for texts, ranges and save names.
#pragma once
#include <cmath>
#include <functional>
#include <string>
#include <string_view>

// Open one drawing: on the screen device (screen true) or into the colour
// PostScript file fnam; the device, file name and colours are given again
// before every init, since the library's end forgets them. False, after one
// console line, when the screen device cannot open (no display, unknown
// device): the caller then skips the drawing.
bool plot_open(bool screen, std::string_view fnam);

// The drawing cycle: draw (the routine's own calls between init and end) on
// the screen, then the plot options menu until an answer other than s, S, r,
// R (and n, N when nomore: the per-series view's menu) is given. s saves into
// savename as colour PostScript (after checking the file can be created: if
// not, one line and the menu again), r draws on the screen again. Returns the
// answer that ended the menu (a blank for RETURN alone).
char plot_cycle(std::string_view savename, bool nomore, const std::function<void()>& draw);

// The screen device: the build setting, unless replaced (tests, by-eye checks).
const std::string& plot_screen_device();
void plot_set_screen_device(std::string_view dev);

// A text as the library receives it: seen through its first len characters,
// trailing blanks dropped, leading blanks kept, '#' (the library's escape
// character) doubled so that it shows as '#'.
std::string plot_text(std::string_view text, std::size_t len);

// The save-file name of a plot named after its 60-character title: blanks
// removed, ".ps" after the rest (within 60 characters), trailing blanks dropped.
std::string plot_title_file(std::string_view ptitle);

// A range widened by values; non-finite values never count (the library
// must not see them), missing values are left out by the caller where it says.
struct PlotSpan {
  float lo, hi;      // the routine's starting values (lo above hi)
  bool any = false;  // some value was taken
  void take(float v) {
    if (!std::isfinite(v)) return;
    if (v < lo) lo = v;
    if (v > hi) hi = v;
    any = true;
  }
};

// The frame of the series plots spaghetti and linguine2: black box over the
// range with ticks and numeric labels, font 1, the axis labels, the title
// inside the box, solid lines from here on. Texts as plot_text gives them.
void plot_series_frame(double xmin, double xmax, double ymin, double ymax,
                       const std::string& xlab, const std::string& ylab,
                       const std::string& ptitle);

// Make [lo, hi] a range the library can draw: no values (any false) or a
// non-finite bound gives the fixed range 0 to 1; a range of zero width is
// widened on each side by 1, or by a ten-thousandth of its value when larger.
void plot_bounds(double& lo, double& hi, bool any);
