// The graph window's X side, in the drawing child.
#include "plots/plotwin.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <chrono>
#include <thread>

namespace {
Display* dpy = nullptr;  // the child's own connection, apart from the library's

// A broken connection, ours or the library's, ends the child; Xlib would
// otherwise write its own message and exit through the program's exit path.
int on_io_error(Display*) { _exit(plotwin_lost); }
// Requests on a window destroyed meanwhile fail harmlessly: that case is
// seen by its DestroyNotify.
int on_error(Display*, XErrorEvent*) { return 0; }

// The window named tag under w, looked for a few levels down: a window
// manager puts each top-level window inside a frame of its own.
Window find_named(Window w, std::string_view tag, int depth) {
  char* name = nullptr;
  if (XFetchName(dpy, w, &name) && name) {
    bool hit = tag == name;
    XFree(name);
    if (hit) return w;
  }
  if (depth == 0) return 0;
  Window root, parent, *kids = nullptr;
  unsigned n = 0;
  Window found = 0;
  if (XQueryTree(dpy, w, &root, &parent, &kids, &n)) {
    for (unsigned i = n; i-- > 0 && !found;) found = find_named(kids[i], tag, depth - 1);
    if (kids) XFree(kids);
  }
  return found;
}

void set_title(Window w, std::string_view title) {
  std::string t(title);
  XStoreName(dpy, w, t.c_str());
  XSetIconName(dpy, w, t.c_str());
  Atom utf8 = XInternAtom(dpy, "UTF8_STRING", False);
  for (const char* prop : {"_NET_WM_NAME", "_NET_WM_ICON_NAME"})
    XChangeProperty(dpy, w, XInternAtom(dpy, prop, False), utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(t.data()), static_cast<int>(t.size()));
}
// Let a task bar group the graph windows under the program's name and tell
// which process draws each: the class, the drawing process's id and, since
// an id means something only on its own machine, the machine's name.
void set_owner(Window w) {
  char res_name[] = "tarvenhold", res_class[] = "Tarvenhold";
  XClassHint hint{res_name, res_class};
  XSetClassHint(dpy, w, &hint);
  const unsigned long pid = static_cast<unsigned long>(getpid());
  XChangeProperty(dpy, w, XInternAtom(dpy, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&pid), 1);
  XTextProperty machine;
  if (!XGetWMClientMachine(dpy, w, &machine)) {
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) == 0) {
      char* list[] = {host};
      if (XStringListToTextProperty(list, 1, &machine)) {
        XSetWMClientMachine(dpy, w, &machine);
        XFree(machine.value);
      }
    }
  } else if (machine.value) {
    XFree(machine.value);
  }
}
}  // namespace

bool plotwin_connect() {
  XInitThreads();
  XSetIOErrorHandler(on_io_error);
  XSetErrorHandler(on_error);
  dpy = XOpenDisplay(nullptr);
  return dpy != nullptr;
}

void plotwin_fit(int screen_w, int screen_h, int& w, int& h) {
  w = 1200;
  h = 900;
  if (screen_w > 0 && screen_h > 0) {
    w = std::min(w, screen_w * 9 / 10);
    h = std::min(h, screen_h * 9 / 10);
    // Keep the library's 4:3 page, so nothing drawn changes its shape.
    w = std::min(w, h * 4 / 3);
    h = std::min(h, w * 3 / 4);
  }
  w = std::max(w, 40);
  h = std::max(h, 30);
}

std::string plotwin_geometry() {
  int sw = 0, sh = 0;
  if (dpy) {
    sw = DisplayWidth(dpy, DefaultScreen(dpy));
    sh = DisplayHeight(dpy, DefaultScreen(dpy));
  }
  int w, h;
  plotwin_fit(sw, sh, w, h);
  return std::to_string(w) + "x" + std::to_string(h);
}

void plotwin_adopt(std::string_view tag, std::string_view title) {
  if (!dpy) return;
  XSetIOErrorHandler(on_io_error);  // the library may have set its own meanwhile
  XSetErrorHandler(on_error);
  Window w = 0;
  auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (!(w = find_named(DefaultRootWindow(dpy), tag, 3)) &&
         std::chrono::steady_clock::now() < give_up)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (!w) return;
  set_owner(w);
  // The title comes last: a window under its graph's title already takes the
  // close request, for a window manager or anyone else that looks for it.
  Atom close = XInternAtom(dpy, "WM_DELETE_WINDOW", False);
  XSetWMProtocols(dpy, w, &close, 1);
  XSelectInput(dpy, w, StructureNotifyMask);
  set_title(w, title);
  XSync(dpy, False);
  // Destroyed before the watch began: no DestroyNotify will come.
  XWindowAttributes wa;
  if (!XGetWindowAttributes(dpy, w, &wa)) _exit(plotwin_dismissed);
  std::thread([w] {
    for (;;) {
      XEvent ev;
      XNextEvent(dpy, &ev);
      if (ev.type == DestroyNotify && ev.xdestroywindow.window == w) _exit(plotwin_dismissed);
    }
  }).detach();
}

bool plotwin_reachable() {
  pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    // As in a drawing child, Xlib's own exit must not run the program's
    // exit handlers here.
    std::atexit([] { _exit(1); });
    XSetIOErrorHandler(on_io_error);
    XSetErrorHandler(on_error);
    Display* d = XOpenDisplay(nullptr);
    _exit(d ? 0 : 1);
  }
  int st = 0;
  while (waitpid(pid, &st, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(st) && WEXITSTATUS(st) == 0;
}
