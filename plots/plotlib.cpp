// The PLplot side of the plot layer: the only code that includes plplot.h.
#include "plots/plotlib.h"

#include <fcntl.h>
#include <plplot.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "common/constants.h"
#include "platform/console.h"
#include "platform/files.h"
#include "plots/plotwin.h"

namespace {

bool in_child = false;  // this process is the drawing child of one screen graph

// PLplot ends the process on a fatal error: close the program's files and say
// why first, as a stop would; PLplot then exits with the status returned. A
// drawing child leaves the files to the main process and ends at once.
int plot_exit(PLCHAR_VECTOR msg) {
  if (in_child) {
    std::cerr << " Graphics library error: " << (msg ? msg : "") << '\n';
    _exit(plotwin_failed);
  }
  con_flush();
  file_close_all();
  std::cerr << " Graphics library error: " << (msg ? msg : "") << '\n';
  std::cerr.flush();
  return 1;
}

// A file drawing is made in memory and written out by us, so that a write
// that fails (a full disk) is seen and said instead of lost inside the
// library. The library rewinds to complete the header, so the stream seeks.
struct MemFile {
  std::string data;
  std::size_t pos = 0;
  bool closed = false;
  static ssize_t write(void* c, const char* buf, std::size_t n) {
    auto* m = static_cast<MemFile*>(c);
    if (m->data.size() < m->pos + n) m->data.resize(m->pos + n);
    m->data.replace(m->pos, n, buf, n);
    m->pos += n;
    return static_cast<ssize_t>(n);
  }
  static int seek(void* c, off64_t* off, int whence) {
    auto* m = static_cast<MemFile*>(c);
    off64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? off64_t(m->pos) : off64_t(m->data.size());
    if (base + *off < 0) return -1;
    m->pos = static_cast<std::size_t>(base + *off);
    *off = static_cast<off64_t>(m->pos);
    return 0;
  }
  static int close(void* c) {
    static_cast<MemFile*>(c)->closed = true;
    return 0;
  }
};

// PLplot's PostScript draws its landscape page turned on a portrait sheet;
// the comment lets viewers show it upright, and changes nothing drawn.
void mark_landscape(std::string& ps) {
  if (ps.rfind("%!PS", 0) != 0) return;
  std::size_t head_end = ps.find("%%EndComments");
  if (ps.substr(0, head_end).find("%%Orientation:") != std::string::npos) return;
  std::size_t eol = ps.find('\n');
  if (eol != std::string::npos) ps.insert(eol + 1, "%%Orientation: Landscape\n");
}

// Write data into the file fnam: the reason when it cannot be done. A file
// cut short is removed, so that no broken PostScript is left under the name.
std::string write_file(const std::string& fnam, const std::string& data) {
  int fd = open(fnam.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return "cannot create the file " + fnam;
  std::size_t done = 0;
  int err = 0;
  while (done < data.size()) {
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      err = n < 0 ? errno : EIO;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0 && !err) err = errno;
  if (!err) return "";
  // Only a plain file of that name: a link (say to /dev/full) stays.
  struct stat st;
  if (lstat(fnam.c_str(), &st) == 0 && S_ISREG(st.st_mode)) unlink(fnam.c_str());
  return "cannot write the file " + fnam + ": " + std::strerror(err);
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

  PlotShown show(std::string_view title, const std::function<void()>& drawing,
                 const std::function<void()>& up) override;

  void sdev(std::string_view dev) override {
    device = dev;
    plsdev(device.c_str());
  }
  // The file is written at the end, from memory.
  void sfnam(std::string_view fnam) override { save_to = fnam; }
  void scol0(int icol, int r, int g, int b) override { plscol0(icol, r, g, b); }
  void scolbg(int r, int g, int b) override { plscolbg(r, g, b); }
  void init() override {
    plsexit(plot_exit);
    if (!save_to.empty()) {
      mem = MemFile{};
      out = fopencookie(&mem, "w", {nullptr, MemFile::write, MemFile::seek, MemFile::close});
      if (out) plsfile(out);
      else plsfnam(save_to.c_str());
    }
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
    // One point makes no line; it is drawn as a dot so that the graph is not
    // empty (the convergence graph after one iteration).
    if (n == 1) return poin(1, x, y, 17);
    points(n, x, y, 1, [&](int m) { plline(m, bx.data(), by.data()); });
  }
  void poin(int n, const float* x, const float* y, int code) override {
    points(n, x, y, 0, [&](int m) { plpoin(m, bx.data(), by.data(), code); });
  }
  std::string end() override {
    // The graph is drawn: the main process may say how to go on, and the
    // window is taken over just before the library waits for its dismissal.
    if (in_child && up_fd >= 0) {
      (void)!::write(up_fd, "u", 1);
      ::close(up_fd);
      up_fd = -1;
      plotwin_adopt(window_tag, window_title);
    }
    // The null device draws nothing: ending only its stream keeps the
    // library's device table and fonts for the next drawing, which would
    // otherwise read them all again.
    if (device == "null") plend1();
    else plend();
    std::string fnam;
    fnam.swap(save_to);
    if (!out) return "";
    if (!mem.closed) fclose(out);
    out = nullptr;
    mark_landscape(mem.data);
    std::string why = write_file(fnam, mem.data);
    mem = MemFile{};
    return why;
  }

  std::string device;           // of the drawing being made
  std::string save_to;          // file of the drawing being made ("" on the screen)
  FILE* out = nullptr;          // the library's stream into mem
  MemFile mem;
  std::string window_tag, window_title;  // in a drawing child
  int up_fd = -1;                        // its end of the pipe to the main process
};

// A screen drawing in a child process: whatever the X connection does there
// (a window killed, a display gone, the library's own exit) ends the child
// only. The child says 'u' on the pipe once its window is up, then waits in
// the library for the dismissal; its exit status tells how it ended.
// Any exit of the drawing child, by a library calling exit as well: no exit
// handler or static destructor of the program may run there (they would
// close the main process's files and stop its threads twice).
[[noreturn]] void child_exit() { _exit(plotwin_failed); }

PlotShown Plplot::show(std::string_view title, const std::function<void()>& drawing,
                       const std::function<void()>& up) {
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return PlotShown::failed;
  const pid_t parent = getpid();
  pid_t pid = fork();
  if (pid < 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    return PlotShown::failed;
  }
  if (pid == 0) {
    in_child = true;
    std::atexit(child_exit);  // registered last, so it runs first
    // The window goes with the run: a main process killed takes it along.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(plotwin_failed);
    // A display gone while the library writes to it is an I/O error of the
    // connection (plotwin_lost), not a death by signal.
    std::signal(SIGPIPE, SIG_IGN);
    ::close(fds[0]);
    up_fd = fds[1];
    // The child never reads the console: the answers are the main run's.
    int null = open("/dev/null", O_RDONLY);
    if (null >= 0) dup2(null, 0);
    if (!plotwin_connect()) _exit(plotwin_no_display);
    window_tag = "tarvenhold graph " + std::to_string(getpid());
    window_title = title.empty() ? "Tarvenhold" : std::string(title);
    plsetopt("plwindow", window_tag.c_str());
    plsetopt("geometry", plotwin_geometry().c_str());
    // Nothing of the drawing may unwind into the main program's code here.
    try {
      drawing();  // its end says 'u' and adopts the window
    } catch (...) {
      _exit(plotwin_failed);
    }
    _exit(plotwin_dismissed);
  }
  ::close(fds[1]);
  char c = 0;
  ssize_t n;
  while ((n = read(fds[0], &c, 1)) < 0 && errno == EINTR) {
  }
  bool was_up = n == 1 && c == 'u';
  if (was_up) up();
  ::close(fds[0]);
  int st = 0;
  while (waitpid(pid, &st, 0) < 0 && errno == EINTR) {
  }
  int code = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  if (code == plotwin_dismissed) return was_up ? PlotShown::dismissed : PlotShown::failed;
  if (code == plotwin_no_display) return PlotShown::no_display;
  if (code == plotwin_lost) {
    // A killed window breaks the child's connection as a lost display does:
    // only a display that still opens tells them apart.
    if (!plotwin_reachable()) return was_up ? PlotShown::display_lost : PlotShown::no_display;
    return was_up ? PlotShown::dismissed : PlotShown::failed;
  }
  return PlotShown::failed;
}

Plplot real;
PlotLib* active = nullptr;

}  // namespace

PlotLib& plotlib() { return active ? *active : real; }
void plotlib_use(PlotLib* lib) { active = lib; }
