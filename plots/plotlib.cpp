// The PLplot side of the plot layer: the only code that includes plplot.h.
#include "plots/plotlib.h"

#include <dlfcn.h>
#include <plplot.h>

#include <algorithm>
#include <array>
#include <iostream>
#include <string>
#include <vector>

#include "common/constants.h"
#include "platform/console.h"
#include "platform/files.h"

namespace {

// PLplot ends the process on a fatal error (a display that closes, a file it
// cannot write): close the program's files and say why first, as a stop
// would; PLplot then exits with the status returned.
int plot_exit(PLCHAR_VECTOR msg) {
  con_flush();
  file_close_all();
  std::cerr << " Graphics library error: " << (msg ? msg : "") << '\n';
  std::cerr.flush();
  return 1;
}

struct Plplot final : PlotLib {
  // Point buffers in the library's precision; every line has at most maxyrs
  // points (longer ones are drawn in pieces).
  std::array<PLFLT, maxyrs> bx{}, by{};

  // The device names, all or those of file devices, copied: the library
  // frees its own lists at every end.
  static bool listed(std::string_view dev, bool files) {
    static std::vector<std::string> known[2];
    static bool done[2] = {false, false};
    if (!done[files]) {
      std::array<PLCHAR_VECTOR, 128> menus{}, names{};
      PLCHAR_VECTOR* m = menus.data();
      PLCHAR_VECTOR* d = names.data();
      int ndev = static_cast<int>(names.size());
      if (files) plgFileDevs(&m, &d, &ndev);
      else plgDevs(&m, &d, &ndev);
      for (int i = 0; i < ndev; ++i)
        if (names[i]) known[files].emplace_back(names[i]);
      done[files] = true;
    }
    return std::find(known[files].begin(), known[files].end(), dev) != known[files].end();
  }
  bool has_device(std::string_view dev) override { return listed(dev, false); }
  bool is_file_device(std::string_view dev) override { return listed(dev, true); }

  // Open and close a display through Xlib, loaded at run time so the build
  // needs no X development files; no Xlib means no display.
  bool has_display() override {
    void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!x11) return false;
    using Open = void* (*)(const char*);
    using Close = int (*)(void*);
    auto open = reinterpret_cast<Open>(dlsym(x11, "XOpenDisplay"));
    auto close = reinterpret_cast<Close>(dlsym(x11, "XCloseDisplay"));
    bool ok = false;
    if (open && close) {
      if (void* d = open(nullptr)) {
        close(d);
        ok = true;
      }
    }
    // Xlib stays loaded: unloading it after use is known to crash at exit.
    return ok;
  }

  void sdev(std::string_view dev) override { plsdev(std::string(dev).c_str()); }
  void sfnam(std::string_view fnam) override { plsfnam(std::string(fnam).c_str()); }
  void scol0(int icol, int r, int g, int b) override { plscol0(icol, r, g, b); }
  void scolbg(int r, int g, int b) override { plscolbg(r, g, b); }
  void init() override {
    plsexit(plot_exit);
    plinit();
  }
  void ssub(int nx, int ny) override { plssub(nx, ny); }
  void env(double xmin, double xmax, double ymin, double ymax, int just, int axis) override {
    plenv(xmin, xmax, ymin, ymax, just, axis);
  }
  void lab(std::string_view x, std::string_view y, std::string_view t) override {
    pllab(std::string(x).c_str(), std::string(y).c_str(), std::string(t).c_str());
  }
  void mtex(std::string_view side, double disp, double pos, double just,
            std::string_view text) override {
    plmtex(std::string(side).c_str(), disp, pos, just, std::string(text).c_str());
  }
  void col0(int icol) override { plcol0(icol); }
  void width(double w) override { plwidth(w); }
  void lsty(int lin) override { pllsty(lin); }
  void font(int ifont) override { plfont(ifont); }
  // Copy into the library's precision; a count beyond the buffers is drawn in
  // pieces that share their end points, so no point is lost or read twice.
  template <typename Draw>
  void points(int n, const float* x, const float* y, int overlap, Draw draw) {
    int i = 0;
    while (i < n) {
      int m = std::min(n - i, maxyrs);
      for (int j = 0; j < m; ++j) {
        bx[j] = x[i + j];
        by[j] = y[i + j];
      }
      draw(m);
      i += m;
      if (i < n) i -= overlap;
    }
  }
  void line(int n, const float* x, const float* y) override {
    points(n, x, y, 1, [&](int m) { plline(m, bx.data(), by.data()); });
  }
  void poin(int n, const float* x, const float* y, int code) override {
    points(n, x, y, 0, [&](int m) { plpoin(m, bx.data(), by.data(), code); });
  }
  void end() override { plend(); }
};

Plplot real;
PlotLib* active = nullptr;

}  // namespace

PlotLib& plotlib() { return active ? *active : real; }
void plotlib_use(PlotLib* lib) { active = lib; }
