// A graph window on a private Xvfb display with the program's console input
// a terminal (a pseudo-terminal the test types into), as a user at a desktop
// has it: a Return typed in the console while the graph is up must not
// answer the plot options menu that follows. The window itself carries the
// class and the process id a task bar groups and names windows by.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include "tests/plots/xvfb.h"
#include "tests/testkit/testkit.h"
// Last: Xlib's macros (None, Bool, ...) would clash with the test library's names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using namespace std::chrono_literals;

const std::string how_to = " To go on, press Return or right-click in the graph window, or close it";
const std::string menu_prompt = "  enter option number > ";

// Count of text in s.
std::size_t count_of(const std::string& s, const std::string& text) {
  std::size_t n = 0;
  for (std::size_t at = s.find(text); at != std::string::npos; at = s.find(text, at + 1)) ++n;
  return n;
}

struct OnScreenPty : ::testing::TestWithParam<const char*> {
  testkit::Scratch s;
  pid_t prog = -1;
  int master = -1;

  // The program on display, its standard input the terminal side of a new
  // pseudo-terminal (and its controlling terminal), its output in out.txt.
  void start(const std::string& display) {
    s.copy_in(std::string(TV_DATA) + "/ca533.rwl", "ca533.rwl");
    master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const std::string slave = ptsname(master);
    setenv("DISPLAY", display.c_str(), 1);
    prog = fork();
    ASSERT_GE(prog, 0);
    if (prog == 0) {
      setsid();
      int tty = open(slave.c_str(), O_RDWR);
      if (tty < 0 || chdir(s.dir.c_str()) != 0) _exit(126);
      ioctl(tty, TIOCSCTTY, 0);
      dup2(tty, 0);
      dup2(open("out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644), 1);
      dup2(open("err.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
      execl(TARVENHOLD_ONSCREEN_BIN, TARVENHOLD_ONSCREEN_BIN, GetParam(),
            static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  void type(const std::string& keys) {
    ASSERT_EQ(write(master, keys.data(), keys.size()), ssize_t(keys.size()));
  }
  std::string console() const { return s.read("out.txt"); }
  // Wait up to a minute for the console to show text n times; false if not.
  bool wait_for(const std::string& text, std::size_t n = 1) {
    auto give_up = std::chrono::steady_clock::now() + 60s;
    while (count_of(console(), text) < n) {
      if (std::chrono::steady_clock::now() > give_up) return false;
      std::this_thread::sleep_for(10ms);
    }
    return true;
  }
  void TearDown() override {
    if (prog > 0) {
      kill(prog, SIGKILL);
      waitpid(prog, nullptr, 0);
    }
    if (master >= 0) close(master);
  }
};

// The window of the run's graph, found by its class as a task bar finds it
// (xdotool matches the instance name), or 0.
Window by_class(const std::string& display) {
  std::string cmd = "DISPLAY=" + display +
                    " xdotool search --onlyvisible --classname '^tarvenhold$' 2>/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return 0;
  unsigned long w = 0;
  if (std::fscanf(p, "%lu", &w) != 1) w = 0;
  pclose(p);
  return w;
}

// The parent process of pid, from /proc.
pid_t parent_of(long pid) {
  std::ifstream st("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(st, line);
  auto close_paren = line.rfind(')');
  if (close_paren == std::string::npos) return -1;
  char state;
  int ppid = -1;
  std::sscanf(line.c_str() + close_paren + 1, " %c %d", &state, &ppid);
  return ppid;
}

// A Return typed in the console while the first graph is up, then the graph
// dismissed in its window: the menu waits for its own answer, and the s then
// typed saves that graph. The window is classed tarvenhold / Tarvenhold and
// names its drawing process, a child of the run, on this machine.
TEST_P(OnScreenPty, KeysTypedWhileAGraphIsUpDoNotAnswerItsMenu) {
  Xvfb xvfb("1600x1200x24");
  ASSERT_FALSE(xvfb.display.empty()) << "Xvfb did not start";
  start(xvfb.display);
  // Name, Tucson ring widths, ratios, all series as read, then RETURN at each
  // of the nine option questions: the first graph follows.
  type("ca533.rwl\n1\nr\n1\n" + std::string(9, '\n'));
  ASSERT_TRUE(wait_for(how_to)) << console();
  Window w = 0;
  auto give_up = std::chrono::steady_clock::now() + 20s;
  while (!(w = by_class(xvfb.display)) && std::chrono::steady_clock::now() < give_up)
    std::this_thread::sleep_for(10ms);
  ASSERT_NE(w, 0u) << "no window of class tarvenhold";

  Display* d = XOpenDisplay(xvfb.display.c_str());
  ASSERT_NE(d, nullptr);
  XClassHint hint{};
  ASSERT_TRUE(XGetClassHint(d, w, &hint));
  EXPECT_STREQ(hint.res_name, "tarvenhold");
  EXPECT_STREQ(hint.res_class, "Tarvenhold");
  XFree(hint.res_name);
  XFree(hint.res_class);
  Atom actual;
  int format = 0;
  unsigned long n = 0, left = 0;
  unsigned char* data = nullptr;
  ASSERT_EQ(XGetWindowProperty(d, w, XInternAtom(d, "_NET_WM_PID", False), 0, 1, False,
                               XA_CARDINAL, &actual, &format, &n, &left, &data),
            Success);
  ASSERT_EQ(n, 1u);
  const long drawer = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
  XFree(data);
  EXPECT_NE(drawer, prog);
  EXPECT_EQ(parent_of(drawer), prog) << "the drawing process is a child of the run";
  XTextProperty machine{};
  ASSERT_TRUE(XGetWMClientMachine(d, w, &machine));
  char host[256] = {};
  gethostname(host, sizeof host - 1);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(machine.value), machine.nitems), host);
  XFree(machine.value);
  XCloseDisplay(d);

  // The Return meant for the window, typed in the console.
  type("\n");
  std::this_thread::sleep_for(200ms);
  // Dismiss the graph; the library may not listen yet when its window first
  // shows, so the key is given again until the menu is up.
  const std::string key = "DISPLAY=" + xvfb.display + " xdotool key --window " +
                          std::to_string(w) + " Return >/dev/null 2>&1";
  give_up = std::chrono::steady_clock::now() + 30s;
  while (count_of(console(), menu_prompt) < 1 && std::chrono::steady_clock::now() < give_up) {
    (void)!std::system(key.c_str());
    std::this_thread::sleep_for(300ms);
  }
  ASSERT_TRUE(wait_for(menu_prompt)) << console();
  // The menu waits: nothing further is said.
  const std::string at_menu = console();
  std::this_thread::sleep_for(1s);
  EXPECT_EQ(console(), at_menu) << "the menu passed without its answer";
  EXPECT_EQ(count_of(at_menu, how_to), 1u);

  type("s\n");
  ASSERT_TRUE(wait_for(" Graph saved as ")) << console();
  const std::string out = console();
  EXPECT_EQ(count_of(out, how_to), 1u) << "the save is of the first graph";
  EXPECT_EQ(count_of(out, menu_prompt), 2u) << "the menu again after the save";
  EXPECT_EQ(s.read("err.txt"), "");
}

INSTANTIATE_TEST_SUITE_P(Devices, OnScreenPty, ::testing::Values("xcairo", "xwin"));

}  // namespace
