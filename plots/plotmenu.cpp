// Drawing cycle, plot options menu and the shared text and range helpers.
#include "plots/plotmenu.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>

#include "platform/console.h"
#include "platform/files.h"
#include "plots/plotlib.h"
#include "series/stringclean.h"
#include "tarvenhold_config.h"

namespace {
std::string screen_device = TARVENHOLD_SCREEN_DEVICE;
// The display was lost or refused: the rest of the run shows no graph on the
// screen, as when there was no display from the start.
bool screen_gone = false;
// The files saved in this run, to tell the user when a save replaces one.
std::set<std::string> saved;

// The file device of every save.
constexpr std::string_view save_device = "psc";

// Show the menu and read the answer (first character, blank for RETURN).
char plot_menu(bool nomore) {
  con_line("");
  con_line(" |************* plot options menu ***************|");
  con_line(" |-----------------------------------------------|");
  if (nomore)
    con_line(" | [s]ave  [c]ontinue  [r]eplot  [n]o more plots |");
  else
    con_line(" |       [s]ave   <[c]ontinue>   [r]eplot        |");
  con_line(" |_______________________________________________|");
  con_line("");
  // One blank, then the prompt's own text, which starts with a blank too.
  con_prompt(std::string(" ") + " enter option number > ");
  std::string ans = con_read();
  return ans.empty() ? ' ' : ans[0];
}

// A save into a file that cannot be created is said before anything is drawn.
bool can_create(std::string_view fnam) {
  TextFile f;
  if (!file_open_write(f, fnam)) return false;
  file_close(f);
  return true;
}
}  // namespace

const std::string& plot_screen_device() { return screen_device; }
void plot_set_screen_device(std::string_view dev) {
  screen_device = dev;
  screen_gone = false;
}

namespace {
// Device, file name and colours, then init: what every drawing starts with.
void plot_begin(std::string_view dev, std::string_view fnam) {
  PlotLib& pl = plotlib();
  pl.sdev(dev);
  if (!fnam.empty()) pl.sfnam(fnam);
  pl.scol0(0, 255, 255, 255);
  pl.scol0(15, 0, 0, 0);
  pl.scolbg(255, 255, 255);
  con_flush();
  pl.init();
}

bool plot_on_screen(std::string_view title, const std::function<void()>& draw) {
  PlotLib& pl = plotlib();
  const char* display = std::getenv("DISPLAY");
  const bool no_display = !display || !*display;
  const std::string cannot = " Graph not shown: the screen device " + screen_device + " cannot open";
  // Without DISPLAY no screen device can open: the user is told why.
  const std::string cannot_why = cannot + (no_display ? " (DISPLAY is not set)" : "");
  auto drawing = [&] {
    plot_begin(screen_device, "");
    draw();
    pl.end();
  };
  // The null device draws nothing and needs no display.
  if (screen_device == "null") {
    drawing();
    return true;
  }
  if (screen_gone) {
    con_line(cannot_why);
    return false;
  }
  // A file device would ask for a file name on standard input, an unknown one
  // for a device.
  if (!pl.has_device(screen_device) || pl.is_file_device(screen_device)) {
    con_line(cannot);
    return false;
  }
  con_flush();
  PlotShown how = pl.show(title, drawing, [] {
    con_line(" To go on, press Return or right-click in the graph window, or close it");
    con_flush();
  });
  // Keys pressed in the console while the graph was up (a Return meant for
  // the window) must not answer the menu that follows.
  con_discard_typed();
  switch (how) {
    case PlotShown::dismissed:
      return true;
    case PlotShown::no_display:
      screen_gone = true;
      con_line(cannot_why);
      return false;
    case PlotShown::display_lost:
      screen_gone = true;
      con_line(" Graph not shown: the display was lost; no more graphs are shown on screen");
      return false;
    case PlotShown::failed:
      break;
  }
  con_line(" Graph not shown: the screen device " + screen_device + " failed");
  return false;
}

bool plot_save(std::string_view fnam, const std::function<void()>& draw) {
  PlotLib& pl = plotlib();
  if (!pl.has_device(save_device)) {
    con_line(" Graph not saved: no colour PostScript device");
    return false;
  }
  plot_begin(save_device, fnam);
  draw();
  std::string why = pl.end();
  if (!why.empty()) {
    con_line(" Graph not saved: " + why);
    return false;
  }
  const std::string name(fnam);
  con_line(" Graph saved as " + name);
  if (!saved.insert(name).second) con_line(" It replaces the " + name + " saved earlier in this run");
  return true;
}
}  // namespace

bool plot_drawing(bool screen, std::string_view fnam, std::string_view title,
                  const std::function<void()>& draw) {
  return screen ? plot_on_screen(title, draw) : plot_save(fnam, draw);
}

char plot_cycle(std::string_view savename, std::string_view title, bool nomore,
                const std::function<void()>& draw) {
  auto drawing = [&](bool screen) { plot_drawing(screen, savename, title, draw); };
  drawing(true);
  for (;;) {
    char ans = plot_menu(nomore);
    if (ans == 's' || ans == 'S') {
      if (!can_create(savename)) {
        con_line(" Graph not saved: cannot create the file " + std::string(savename));
        continue;
      }
      drawing(false);
    } else if (ans == 'r' || ans == 'R') {
      drawing(true);
    } else {
      return ans;
    }
  }
}

std::string plot_trim(std::string_view text, std::size_t len) {
  text = text.substr(0, std::min(len, text.size()));
  std::size_t last = text.find_last_not_of(' ');
  return std::string(last == std::string_view::npos ? std::string_view{} : text.substr(0, last + 1));
}

std::string plot_text(std::string_view text, std::size_t len) {
  std::string out;
  for (char c : plot_trim(text, len)) {
    out += c;
    if (c == '#') out += '#';
  }
  return out;
}

std::string plot_title_file(std::string_view ptitle) {
  constexpr int len = 60;
  std::string name(ptitle.substr(0, std::min<std::size_t>(len, ptitle.size())));
  name.resize(len, ' ');
  stringclean(name, len);
  // ".ps" at the first blank; a title of more than 57 non-blank characters
  // is cut so that the name stays within 60 characters.
  std::size_t at = std::min<std::size_t>(name.find(' '), len - 3);
  name.replace(at, 3, ".ps");
  return name.substr(0, name.find_last_not_of(' ') + 1);
}

void plot_series_frame(double xmin, double xmax, double ymin, double ymax,
                       const std::string& xlab, const std::string& ylab,
                       const std::string& ptitle) {
  PlotLib& pl = plotlib();
  pl.col0(15);
  pl.width(1);
  pl.ssub(1, 1);
  pl.env(xmin, xmax, ymin, ymax, 0, 0);
  pl.font(1);
  pl.lab(xlab, ylab, " ");
  pl.mtex("b", -35.5, 0.5, 0.5, ptitle);
  pl.lsty(1);
}

void plot_bounds(double& lo, double& hi, bool any) {
  if (!any || !std::isfinite(lo) || !std::isfinite(hi)) {
    lo = 0.0;
    hi = 1.0;
  } else if (lo == hi) {
    double w = std::max(1.0, 1e-4 * std::fabs(lo));
    lo -= w;
    hi += w;
  }
}
