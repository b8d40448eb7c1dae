// The drawing cycle and plot options menu shared by every plot routine, and
// the small helpers they all use for texts, ranges and save names.
#pragma once
#include <cmath>
#include <functional>
#include <string>
#include <string_view>

// One whole drawing, from the device to the end, with draw making the
// routine's own calls between init and end: on the screen device (screen
// true), in a window named title, returning once the user has dismissed it;
// or into the colour PostScript file fnam. The device, file name and colours
// are given again before every init, since the library's end forgets them.
// A screen drawing that cannot be shown (unknown device, no display, a display
// lost, from then on for the rest of the run) and a save that cannot be
// written each say so in one console line and draw nothing further; the
// caller goes on as after a drawing. Returns whether the drawing was made.
bool plot_drawing(bool screen, std::string_view fnam, std::string_view title,
                  const std::function<void()>& draw);

// The drawing cycle: draw on the screen, then the plot options menu until an
// answer other than s, S, r, R (and n, N when nomore: the per-series view's
// menu) is given. s saves into savename as colour PostScript (after checking
// the file can be created: if not, one line and the menu again), r draws on
// the screen again. title names the window. Returns the answer that ended
// the menu (a blank for RETURN alone).
char plot_cycle(std::string_view savename, std::string_view title, bool nomore,
                const std::function<void()>& draw);

// The screen device: the build setting, unless replaced (tests, by-eye checks);
// replacing it lets a display lost earlier be tried again.
const std::string& plot_screen_device();
void plot_set_screen_device(std::string_view dev);

// A text seen through its first len characters, trailing blanks dropped,
// leading blanks kept: as a window's title shows it.
std::string plot_trim(std::string_view text, std::size_t len);

// A text as the library receives it: plot_trim, then '#' (the library's
// escape character) doubled so that it shows as '#'.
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
