// The recording plot layer.
#include "plots/plotrec.h"

// Every drawing call becomes one PlotCall appended to calls through add, which stamps it with the
// pen state held in col_, wid_ and sty_. The pen setters change that state before they record, and
// init clears it. show runs the drawing in place, so its calls follow the "show" entry in the same
// list, which of, count and names then scan in order.
std::vector<PlotCall> PlotRecorder::of(std::string_view fn) const {
  std::vector<PlotCall> out;
  for (const auto& c : calls)
    if (c.fn == fn) out.push_back(c);
  return out;
}

int PlotRecorder::count(std::string_view fn) const {
  int n = 0;
  for (const auto& c : calls) n += c.fn == fn;
  return n;
}

std::string PlotRecorder::names() const {
  std::string out;
  for (const auto& c : calls) out += (out.empty() ? "" : " ") + c.fn;
  return out;
}

// The reference returned points into calls, so it holds only until the next call is added; line
// and poin fill in their points at once.
PlotCall& PlotRecorder::add(std::string fn, std::vector<double> a, std::vector<std::string> s) {
  PlotCall c;
  c.fn = std::move(fn);
  c.a = std::move(a);
  c.s = std::move(s);
  c.col = col_;
  c.wid = wid_;
  c.sty = sty_;
  calls.push_back(std::move(c));
  return calls.back();
}

// The devices every build of the program uses.
bool PlotRecorder::has_device(std::string_view dev) {
  // The two device queries leave no entry in calls, so names lists drawing calls alone.
  return dev == "null" || dev == "psc" || dev == "xcairo" || dev == "xwin";
}
bool PlotRecorder::is_file_device(std::string_view dev) { return dev == "psc"; }
void PlotRecorder::sdev(std::string_view dev) { add("sdev", {}, {std::string(dev)}); }
void PlotRecorder::sfnam(std::string_view fnam) { add("sfnam", {}, {std::string(fnam)}); }
void PlotRecorder::scol0(int icol, int r, int g, int b) {
  add("scol0", {double(icol), double(r), double(g), double(b)});
}
void PlotRecorder::scolbg(int r, int g, int b) { add("scolbg", {double(r), double(g), double(b)}); }
void PlotRecorder::init() {
  // Reset before add, so the "init" entry itself already shows -1 and no pen carries over from an
  // earlier drawing.
  col_ = sty_ = -1;
  wid_ = -1;
  add("init");
}
void PlotRecorder::ssub(int nx, int ny) { add("ssub", {double(nx), double(ny)}); }
void PlotRecorder::env(double xmin, double xmax, double ymin, double ymax, int just, int axis) {
  add("env", {xmin, xmax, ymin, ymax, double(just), double(axis)});
}
void PlotRecorder::lab(std::string_view xlab, std::string_view ylab, std::string_view tlab) {
  add("lab", {}, {std::string(xlab), std::string(ylab), std::string(tlab)});
}
void PlotRecorder::mtex(std::string_view side, double disp, double pos, double just,
                        std::string_view text) {
  add("mtex", {disp, pos, just}, {std::string(side), std::string(text)});
}
void PlotRecorder::col0(int icol) {
  // Set before add: the entry for col0(15) itself has col 15.
  col_ = icol;
  add("col0", {double(icol)});
}
void PlotRecorder::width(double w) {
  wid_ = w;
  add("width", {w});
}
void PlotRecorder::lsty(int lin) {
  sty_ = lin;
  add("lsty", {double(lin)});
}
void PlotRecorder::font(int ifont) { add("font", {double(ifont)}); }
void PlotRecorder::line(int n, const float* x, const float* y) {
  PlotCall& c = add("line", {double(n)});
  // The points are copied because callers reuse their buffers: plt2 refills xk for each series.
  // With n zero or less, x and y stay empty while a still holds n.
  if (n > 0) c.x.assign(x, x + n), c.y.assign(y, y + n);
}
void PlotRecorder::poin(int n, const float* x, const float* y, int code) {
  PlotCall& c = add("poin", {double(n), double(code)});
  if (n > 0) c.x.assign(x, x + n), c.y.assign(y, y + n);
}
std::string PlotRecorder::end() {
  add("end");
  // An empty reason means the file was written, so plot_save reports success.
  return "";
}
PlotShown PlotRecorder::show(std::string_view title, const std::function<void()>& drawing,
                             const std::function<void()>& up) {
  add("show", {}, {std::string(title)});
  PlotShown how = PlotShown::dismissed;
  if (!shows.empty()) {
    how = shows.front();
    shows.pop_front();
  }
  // After no_display or failed only "show" is recorded. With shows holding just no_display, the
  // first graph is refused and a second call to show draws. up comes after the whole drawing, its
  // end included, and nothing waits for a user.
  if (how == PlotShown::dismissed || how == PlotShown::display_lost) {
    drawing();
    up();
  }
  return how;
}
