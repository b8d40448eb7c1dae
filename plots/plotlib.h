// The thin layer between the plot routines and the graphics library: every
// library call of the program goes through the active PlotLib, so that tests
// can swap in a recorder and check the calls a routine makes.
#pragma once
#include <functional>
#include <string>
#include <string_view>

// How a graph on the screen ended.
enum class PlotShown {
  dismissed,     // by the user: Return, a right click, or its window closed by any means
  no_display,    // no display opens: nothing was shown
  display_lost,  // the display went away while the graph was up
  failed,        // the library could not draw it
};

// One method per library routine used (the library's name without "pl"),
// with the library's arguments; texts arrive already cut, trimmed and
// escaped (plot_text). has_device and is_file_device tell whether a screen
// drawing can open: the library would otherwise ask for a device, or a file
// name, on standard input.
struct PlotLib {
  virtual ~PlotLib() = default;
  virtual bool has_device(std::string_view dev) = 0;  // the library knows this device
  virtual bool is_file_device(std::string_view dev) = 0;  // it writes a file (needs a name)
  // Run drawing (its sdev to its end) on a screen device, where the library
  // must not be able to end the program: the window is named title, up() is
  // called once it is on the screen, and the call returns when the graph is
  // dismissed or could not be shown.
  virtual PlotShown show(std::string_view title, const std::function<void()>& drawing,
                         const std::function<void()>& up) = 0;
  virtual void sdev(std::string_view dev) = 0;
  virtual void sfnam(std::string_view fnam) = 0;
  virtual void scol0(int icol, int r, int g, int b) = 0;
  virtual void scolbg(int r, int g, int b) = 0;
  virtual void init() = 0;
  virtual void ssub(int nx, int ny) = 0;
  virtual void env(double xmin, double xmax, double ymin, double ymax, int just, int axis) = 0;
  virtual void lab(std::string_view xlab, std::string_view ylab, std::string_view tlab) = 0;
  virtual void mtex(std::string_view side, double disp, double pos, double just,
                    std::string_view text) = 0;
  virtual void col0(int icol) = 0;
  virtual void width(double w) = 0;
  virtual void lsty(int lin) = 0;
  virtual void font(int ifont) = 0;
  virtual void line(int n, const float* x, const float* y) = 0;
  virtual void poin(int n, const float* x, const float* y, int code) = 0;
  // End the drawing. A drawing given a file name (sfnam) is written into that
  // file here: the reason it could not be written, or "" when it was.
  virtual std::string end() = 0;
};

// The active layer: PLplot itself unless a test swapped in another.
PlotLib& plotlib();
// Make lib the active layer (nullptr: PLplot again). The caller keeps lib alive.
void plotlib_use(PlotLib* lib);
