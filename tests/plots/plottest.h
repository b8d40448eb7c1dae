// Fixture of the plot tests: the recording layer swapped in, the console fed
// with typed answers and captured, the screen device "null", and a scratch
// folder as the current directory so that saves land there.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "platform/console.h"
#include "plots/plotlib.h"
#include "plots/plotmenu.h"
#include "plots/plotrec.h"
#include "tarvenhold_config.h"
#include "tests/testkit/testkit.h"

struct PlotTest : ::testing::Test {
  PlotRecorder rec;
  testkit::Scratch scratch;
  std::istringstream in;
  std::ostringstream out;
  std::string home;
  std::string display;  // DISPLAY as the test found it ("" when unset)
  bool had_display = false;

  void SetUp() override {
    char buf[4096];
    home = getcwd(buf, sizeof buf) ? buf : "/";
    // The lines of a graph not shown depend on whether DISPLAY is set: set
    // to a name that opens nothing, whatever the machine running the tests.
    if (const char* d = std::getenv("DISPLAY")) {
      had_display = true;
      display = d;
    }
    setenv("DISPLAY", "/nonexistent/x11-socket:0", 1);
    ASSERT_EQ(chdir(scratch.dir.c_str()), 0);
    plotlib_use(&rec);
    plot_set_screen_device("null");
    answers("\n");
  }
  void TearDown() override {
    plotlib_use(nullptr);
    plot_set_screen_device(TARVENHOLD_SCREEN_DEVICE);
    con_redirect(nullptr, nullptr);
    (void)!chdir(home.c_str());
    if (had_display) setenv("DISPLAY", display.c_str(), 1);
    else unsetenv("DISPLAY");
  }
  // The typed lines the next plot reads (one answer a line).
  void answers(const std::string& text) {
    in.str(text);
    in.clear();
    con_redirect(&in, &out);
  }
  // The calls of drawing number d (0: the first), from its sdev to its end.
  std::vector<PlotCall> drawing(int d = 0) const {
    std::vector<PlotCall> out;
    int seen = -1;
    for (const auto& c : rec.calls) {
      if (c.fn == "sdev") ++seen;
      if (seen == d) out.push_back(c);
    }
    return out;
  }
  static std::vector<PlotCall> only(const std::vector<PlotCall>& calls, const std::string& fn) {
    std::vector<PlotCall> out;
    for (const auto& c : calls)
      if (c.fn == fn) out.push_back(c);
    return out;
  }
  // The pen colour of every line of drawing d, in order.
  std::vector<int> line_colours(int d = 0) const {
    std::vector<int> out;
    for (const auto& c : only(drawing(d), "line")) out.push_back(c.col);
    return out;
  }
  std::vector<std::string> devices() const {
    std::vector<std::string> out;
    for (const auto& c : rec.of("sdev")) out.push_back(c.s[0]);
    return out;
  }
  std::string console() const { return out.str(); }
};

// The range arguments (xmin, xmax, ymin, ymax) of an env call.
inline std::vector<double> range_of(const PlotCall& env) {
  return {env.a[0], env.a[1], env.a[2], env.a[3]};
}
