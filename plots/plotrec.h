// A plot layer that draws nothing and records every call, with the pen
// (colour, width, line style) in force at each, for the tests of the plot
// routines and of their callers.
#pragma once
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "plots/plotlib.h"

struct PlotCall {
  std::string fn;                 // library routine without "pl": "env", "line", ...
  std::vector<double> a;          // numeric arguments in order
  std::vector<std::string> s;     // text arguments in order
  std::vector<float> x, y;        // points of line and poin
  int col = -1;                   // pen colour in force (-1: none set since init)
  double wid = -1;                // pen width in force (-1: none set since init)
  int sty = -1;                   // line style in force (-1: none set since init)
};

struct PlotRecorder final : PlotLib {
  // How the next screen drawings end, in order (then dismissed); a graph
  // that is dismissed or whose display is lost is drawn and shown first.
  std::deque<PlotShown> shows;
  std::vector<PlotCall> calls;

  // The calls of one routine, in order.
  std::vector<PlotCall> of(std::string_view fn) const;
  // How often fn was called.
  int count(std::string_view fn) const;
  // The routine names of all calls, blank-separated ("sdev scol0 ... end").
  std::string names() const;

  bool has_device(std::string_view dev) override;
  bool is_file_device(std::string_view dev) override;
  // Recorded as "show" with the window's title.
  PlotShown show(std::string_view title, const std::function<void()>& drawing,
                 const std::function<void()>& up) override;
  void sdev(std::string_view dev) override;
  void sfnam(std::string_view fnam) override;
  void scol0(int icol, int r, int g, int b) override;
  void scolbg(int r, int g, int b) override;
  void init() override;
  void ssub(int nx, int ny) override;
  void env(double xmin, double xmax, double ymin, double ymax, int just, int axis) override;
  void lab(std::string_view xlab, std::string_view ylab, std::string_view tlab) override;
  void mtex(std::string_view side, double disp, double pos, double just,
            std::string_view text) override;
  void col0(int icol) override;
  void width(double w) override;
  void lsty(int lin) override;
  void font(int ifont) override;
  void line(int n, const float* x, const float* y) override;
  void poin(int n, const float* x, const float* y, int code) override;
  std::string end() override;

 private:
  int col_ = -1, sty_ = -1;
  double wid_ = -1;
  PlotCall& add(std::string fn, std::vector<double> a = {}, std::vector<std::string> s = {});
};
