// Graph windows on a real X server: a private Xvfb display, the program
// built with a real screen device (xcairo, xwin), and whole runs in which the
// windows are dismissed, closed, destroyed and killed with xdotool, or the X
// server itself is killed in the middle. Every run must end normally with all
// its chronology files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/plots/xvfb.h"
#include "tests/testkit/testkit.h"
// Last: Xlib's macros (None, Bool, ...) would clash with the test library's names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using namespace std::chrono_literals;

const std::string how_to = " To go on, press Return or right-click in the graph window, or close it";

// What the test saw of one graph window.
struct Seen {
  std::string title;
  int width = 0, height = 0;
  bool takes_close = false;  // WM_PROTOCOLS holds WM_DELETE_WINDOW
};

// How the test ends each graph, in order; graphs past the plan get Return.
enum class Act { enter, right_click, close, destroy, kill, lose_display, kill_run };

int ignore_error(Display*, XErrorEvent*) { return 0; }

struct OnScreen : ::testing::TestWithParam<const char*> {
  testkit::Scratch s;
  std::vector<Seen> seen;
  int status = -1;
  pid_t prog = -1;  // the program's main process

  // The mapped top-level window the program has named (the library's own
  // name is replaced at once), or 0.
  static Window graph(Display* d, Seen& at) {
    Window root, parent, *kids = nullptr, found = 0;
    unsigned n = 0;
    if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &kids, &n)) return 0;
    for (unsigned i = 0; i < n && !found; ++i) {
      XWindowAttributes wa;
      char* name = nullptr;
      if (!XGetWindowAttributes(d, kids[i], &wa) || wa.map_state != IsViewable) continue;
      if (!XFetchName(d, kids[i], &name) || !name) continue;
      std::string t = name;
      XFree(name);
      if (t.rfind("tarvenhold graph ", 0) == 0) continue;
      found = kids[i];
      at.title = t;
      at.width = wa.width;
      at.height = wa.height;
      Atom* protos = nullptr;
      int np = 0;
      at.takes_close = false;
      if (XGetWMProtocols(d, found, &protos, &np)) {
        Atom del = XInternAtom(d, "WM_DELETE_WINDOW", False);
        for (int k = 0; k < np; ++k) at.takes_close |= protos[k] == del;
        XFree(protos);
      }
    }
    if (kids) XFree(kids);
    return found;
  }

  // What a window manager sends when the user closes a window that takes it.
  static void close_request(Display* d, Window w) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, w, False, NoEventMask, &e);
    XSync(d, False);
  }

  static void xdotool(const std::string& args, Window w) {
    std::string cmd = "xdotool " + args;
    cmd.replace(cmd.find("%w"), 2, std::to_string(w));
    (void)!std::system((cmd + " >/dev/null 2>&1").c_str());
  }

  void do_act(Display*& d, Window w, Act act, Xvfb& xvfb) {
    switch (act) {
      case Act::enter: xdotool("key --window %w Return", w); break;
      case Act::right_click: xdotool("mousemove --window %w 300 300 click 3", w); break;
      case Act::close: close_request(d, w); break;
      case Act::destroy: xdotool("windowclose %w", w); break;
      case Act::kill: xdotool("windowkill %w", w); break;
      case Act::lose_display:
        XCloseDisplay(d);
        d = nullptr;
        xvfb.kill();
        break;
      case Act::kill_run: ::kill(prog, SIGKILL); break;
    }
  }

  int how_to_lines() const {
    int n = 0;
    for (const auto& l : s.lines("out.txt")) n += l.find(how_to) != std::string::npos;
    return n;
  }

  // A whole run of ca533.rwl (the series after 1500, RETURN at every later
  // question and menu) on the screen of xvfb, each graph ended as plan says.
  // Start that run in the background with DISPLAY as given (nullptr: none).
  void start(const char* display) {
    s.copy_in(std::string(TV_DATA) + "/ca533.rwl", "ca533.rwl");
    s.write("in.txt", "ca533.rwl\n1\nr\n4\n1500\n" + std::string(400, '\n'));
    if (display) setenv("DISPLAY", display, 1);
    else unsetenv("DISPLAY");
    prog = fork();
    if (prog == 0) {
      if (chdir(s.dir.c_str()) != 0) _exit(126);
      dup2(open("in.txt", O_RDONLY), 0);
      dup2(open("out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644), 1);
      dup2(open("err.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
      execl(TARVENHOLD_ONSCREEN_BIN, TARVENHOLD_ONSCREEN_BIN, GetParam(),
            static_cast<char*>(nullptr));
      _exit(127);
    }
  }

  void run(Xvfb& xvfb, const std::vector<Act>& plan) {
    ASSERT_FALSE(xvfb.display.empty()) << "Xvfb did not start";
    start(xvfb.display.c_str());
    const pid_t pid = prog;
    XSetErrorHandler(ignore_error);
    Display* d = XOpenDisplay(xvfb.display.c_str());
    ASSERT_NE(d, nullptr);
    auto give_up = std::chrono::steady_clock::now() + 90s;
    auto acted = give_up;
    std::size_t said = 0;  // the console's length just before the test last acted
    Act act = Act::enter;
    int st = 0;
    while (waitpid(pid, &st, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > give_up) {
        kill(pid, SIGKILL);
        waitpid(pid, &st, 0);
        ADD_FAILURE() << "the run did not end; windows seen: " << seen.size();
        break;
      }
      // A window counts once the program has said how to go on for it.
      Seen at;
      Window w = d ? graph(d, at) : 0;
      auto now = std::chrono::steady_clock::now();
      if (w && how_to_lines() > static_cast<int>(seen.size())) {
        seen.push_back(at);
        act = seen.size() <= plan.size() ? plan[seen.size() - 1] : Act::enter;
        // Taken before acting: a dismissal the program has answered at once
        // must stop the repeats below, even before the next graph's how-to.
        said = s.read("out.txt").size();
        do_act(d, w, act, xvfb);
        acted = now;
      } else if (w && (act == Act::enter || act == Act::right_click || act == Act::close) &&
                 now - acted > 300ms && s.read("out.txt").size() == said) {
        // The library may not listen yet when its window first shows: the
        // user's key or click is given again while the same graph is up
        // (the console stays silent until it is dismissed; the next graph's
        // window may show before its how-to line).
        do_act(d, w, act, xvfb);
        acted = now;
      }
      std::this_thread::sleep_for(10ms);
    }
    if (d) XCloseDisplay(d);
    status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  }

  // Status 0 and every file of the run written, as with no display at all.
  void expect_complete_run() {
    EXPECT_EQ(status, 0) << s.read("err.txt");
    EXPECT_EQ(s.read("err.txt"), "");
    for (const char* f :
         {"ca533_crns_col.txt", "ca533_crns_tuc.txt", "ca533_spectra.txt", "ca533_mnsy=1500.txt",
          "ca533_STD_RAW_Data.txt", "ca533_STD_RAW_Curves.txt", "ca533_STD_RAW_Ratios.txt",
          "ca533_SSF_RAW_Data.txt", "ca533_SSF_RAW_Curves.txt", "ca533_SSF_RAW_Ratios.txt",
          "ca533_Std_RBAR.txt", "ca533_Ssf_RBAR.txt", "ca533_out_vTarvenhold_Single_QLDX.txt"})
      EXPECT_TRUE(s.exists(f)) << f;
    const std::string out = s.read("out.txt");
    EXPECT_NE(out.find(" Normal termination of Tarvenhold_Version"), std::string::npos);
  }
};

// Return, a right click, the window manager's close request, a window
// destroyed and a client killed each dismiss their graph; the menu follows
// and later graphs are shown as usual.
TEST_P(OnScreen, EveryWayOfEndingAWindowDismissesItsGraph) {
  Xvfb xvfb("1600x1200x24");
  run(xvfb, {Act::enter, Act::right_click, Act::close, Act::destroy, Act::kill});
  expect_complete_run();
  ASSERT_GT(seen.size(), 6u) << "every graph of the run is shown";
  EXPECT_EQ(how_to_lines(), static_cast<int>(seen.size()));
  EXPECT_EQ(seen[0].title, "Mean Segment Length And Mean Tree Age");
  for (const auto& w : seen) {
    SCOPED_TRACE(w.title);
    EXPECT_NE(w.title, "PLplot");
    EXPECT_EQ(w.width, 1200);
    EXPECT_EQ(w.height, 900);
    EXPECT_TRUE(w.takes_close);
  }
  EXPECT_EQ(s.read("out.txt").find("Graph not shown"), std::string::npos);
}

// The X server killed while the third graph is up: that graph and every
// later one are not shown, and the run goes on to its normal end. The
// small screen also keeps the window inside it (9/10 of 768 is 691, and 4:3
// within 921 x 691 is 921 x 690).
TEST_P(OnScreen, ADisplayLostMidRunEndsTheRunNormally) {
  Xvfb xvfb("1024x768x24");
  run(xvfb, {Act::enter, Act::enter, Act::lose_display});
  expect_complete_run();
  ASSERT_EQ(seen.size(), 3u);
  for (const auto& w : seen) {
    EXPECT_EQ(w.width, 921);
    EXPECT_EQ(w.height, 690);
  }
  const auto out = s.lines("out.txt");
  int lost = 0, not_shown = 0;
  for (const auto& l : out) {
    lost += l.find(" Graph not shown: the display was lost") != std::string::npos;
    not_shown += l.find(std::string(" Graph not shown: the screen device ") + GetParam() +
                        " cannot open") != std::string::npos;
  }
  EXPECT_EQ(lost, 1);
  EXPECT_GT(not_shown, 3);
  EXPECT_EQ(how_to_lines(), 3);
}

// No display at all (DISPLAY unset, or naming a server that is not there):
// each graph says it is not shown (and that DISPLAY is not set, when it is
// not), the menus follow, the run ends normally.
TEST_P(OnScreen, NoDisplayRunsWithoutWindows) {
  for (const char* display : {static_cast<const char*>(nullptr), "/nonexistent/x11-socket:0"}) {
    SCOPED_TRACE(display ? display : "DISPLAY unset");
    for (const auto& e : std::filesystem::directory_iterator(s.dir)) std::filesystem::remove_all(e);
    start(display);
    int st = 0;
    waitpid(prog, &st, 0);
    status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    expect_complete_run();
    const std::string out = s.read("out.txt");
    EXPECT_EQ(out.find(how_to), std::string::npos);
    EXPECT_NE(out.find(std::string(" Graph not shown: the screen device ") + GetParam() +
                       " cannot open" + (display ? "" : " (DISPLAY is not set)") + "\n"),
              std::string::npos);
    EXPECT_EQ(out.find("the display was lost"), std::string::npos);
  }
}

// A run killed while its graph is up takes the graph's window along: no
// drawing process is left behind waiting for a dismissal.
TEST_P(OnScreen, AWindowGoesWithItsRun) {
  Xvfb xvfb("1600x1200x24");
  run(xvfb, {Act::kill_run});
  ASSERT_EQ(seen.size(), 1u);
  Display* d = XOpenDisplay(xvfb.display.c_str());
  ASSERT_NE(d, nullptr);
  Seen at;
  // Generous: a loaded machine may be slow to run the X server's clean-up.
  auto give_up = std::chrono::steady_clock::now() + 20s;
  while (graph(d, at) && std::chrono::steady_clock::now() < give_up)
    std::this_thread::sleep_for(10ms);
  EXPECT_EQ(graph(d, at), 0u) << "the window of a killed run is still up";
  XCloseDisplay(d);
}

INSTANTIATE_TEST_SUITE_P(Devices, OnScreen, ::testing::Values("xcairo", "xwin"));

}  // namespace
