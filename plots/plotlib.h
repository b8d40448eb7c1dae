// The thin layer between the plot routines and the graphics library: every
// library call of the program goes through the active PlotLib, so that tests
// can swap in a recorder and check the calls a routine makes.
#pragma once
#include <string_view>

// One method per library routine used (the library's name without "pl"),
// with the library's arguments; texts arrive already cut, trimmed and
// escaped (plot_text). has_device and has_display tell whether a drawing can
// open: the library would otherwise ask for a device on standard input, or
// end the process when no display opens.
struct PlotLib {
  virtual ~PlotLib() = default;
  virtual bool has_device(std::string_view dev) = 0;  // the library knows this device
  virtual bool is_file_device(std::string_view dev) = 0;  // it writes a file (needs a name)
  virtual bool has_display() = 0;                      // an X display can be opened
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
  virtual void end() = 0;
};

// The active layer: PLplot itself unless a test swapped in another.
PlotLib& plotlib();
// Make lib the active layer (nullptr: PLplot again). The caller keeps lib alive.
void plotlib_use(PlotLib* lib);
