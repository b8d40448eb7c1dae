// The real library: one graph of each kind saved through PLplot's colour
// PostScript device, and PLplot's fatal errors ending through our handler.
#include "plots/plotlib.h"

#include <plplot.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "common/constants.h"
#include "platform/files.h"
#include "plots/linguine2.h"
#include "plots/plot1.h"
#include "plots/plt1.h"
#include "plots/plt2.h"
#include "plots/plt3.h"
#include "plots/plt4.h"
#include "plots/plt5.h"
#include "plots/plt6.h"
#include "plots/scatplt.h"
#include "plots/spaghetti.h"
#include "tests/plots/plottest.h"

namespace {

// The texts a PostScript file shows: every "(...)" string, escapes undone.
std::vector<std::string> ps_strings(const std::string& ps) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < ps.size(); ++i) {
    if (ps[i] != '(') continue;
    std::string s;
    int depth = 1;
    for (++i; i < ps.size(); ++i) {
      if (ps[i] == '\\' && i + 1 < ps.size()) {
        s += ps[++i];
      } else if (ps[i] == '(') {
        ++depth;
        s += '(';
      } else if (ps[i] == ')' && --depth == 0) {
        break;
      } else {
        s += ps[i];
      }
    }
    out.push_back(s);
  }
  return out;
}

struct RealPlotTest : PlotTest {
  void SetUp() override {
    PlotTest::SetUp();
    plotlib_use(nullptr);
    setenv("PLPLOT_LIB", TARVENHOLD_PLPLOT_LIB, 1);
    answers("s\n\n");
  }
  // The saved file is colour PostScript holding every expected text.
  void expect_ps(const std::string& name, const std::vector<std::string>& texts) {
    ASSERT_TRUE(scratch.exists(name)) << name;
    std::string ps = scratch.read(name);
    EXPECT_EQ(ps.rfind("%!PS-Adobe-", 0), 0u) << "PostScript header";
    EXPECT_NE(ps.find("%%EOF"), std::string::npos) << "PostScript trailer";
    EXPECT_NE(ps.find("showpage"), std::string::npos) << "a page is shown";
    EXPECT_NE(ps.find("setrgbcolor"), std::string::npos) << "colour";
    // The landscape page lies turned on the sheet: viewers are told to turn it.
    EXPECT_NE(ps.substr(0, ps.find("%%EndComments")).find("\n%%Orientation: Landscape\n"),
              std::string::npos);
    auto shown = ps_strings(ps);
    for (const auto& t : texts)
      EXPECT_NE(std::find(shown.begin(), shown.end(), t), shown.end()) << "missing text: " << t;
  }
};

// Forwards every call to PLplot but turns the screen device into a
// PostScript file, for linguine2, which draws on the screen only.
struct ScreenIntoFile final : PlotLib {
  PlotLib& pl = plotlib();  // the real library, taken before the swap
  std::string file;
  bool has_device(std::string_view d) override { return pl.has_device(d); }
  bool is_file_device(std::string_view d) override { return pl.is_file_device(d); }
  PlotShown show(std::string_view, const std::function<void()>& drawing,
                 const std::function<void()>& up) override {
    drawing();
    up();
    return PlotShown::dismissed;
  }
  void sdev(std::string_view) override {
    pl.sdev("psc");
    pl.sfnam(file);
  }
  void sfnam(std::string_view f) override { pl.sfnam(f); }
  void scol0(int i, int r, int g, int b) override { pl.scol0(i, r, g, b); }
  void scolbg(int r, int g, int b) override { pl.scolbg(r, g, b); }
  void init() override { pl.init(); }
  void ssub(int x, int y) override { pl.ssub(x, y); }
  void env(double a, double b, double c, double d, int j, int x) override {
    pl.env(a, b, c, d, j, x);
  }
  void lab(std::string_view x, std::string_view y, std::string_view t) override {
    pl.lab(x, y, t);
  }
  void mtex(std::string_view s, double d, double p, double j, std::string_view t) override {
    pl.mtex(s, d, p, j, t);
  }
  void col0(int c) override { pl.col0(c); }
  void width(double w) override { pl.width(w); }
  void lsty(int l) override { pl.lsty(l); }
  void font(int f) override { pl.font(f); }
  void line(int n, const float* x, const float* y) override { pl.line(n, x, y); }
  void poin(int n, const float* x, const float* y, int c) override { pl.poin(n, x, y, c); }
  std::string end() override { return pl.end(); }
};

TEST_F(RealPlotTest, Plot1) {
  float y1[] = {10, 12, 15, 14}, y2[] = {20, 22, 21, 25}, ref[] = {0, 0, 0, 0};
  plot1(0, y1, y2, 4, 1901, "Years", "Years", "Mean Segment Length And Mean Tree Age", ref,
        " Mean Segment Length", "Mean Approx Tree Age", 1, 1, 0);
  expect_ps("MeanSegmentLengthAndMeanTreeAge.ps",
            {"Years", "Mean Segment Length And Mean Tree Age", " Mean Segment Length",
             "Mean Approx Tree Age"});
}

TEST_F(RealPlotTest, Spaghetti) {
  Matrix<float> m(maxyrs, 3);
  for (int j = 1; j <= 3; ++j)
    for (int i = 1; i <= 30; ++i) m(i, j) = 1.0f + 0.1f * j * ((i % 7) - 3);
  std::vector<float> ref(30, 1.0f);
  spaghetti(m, ref.data(), 30, 3, 1950, "Years", "Biweights",
            "Biweights For Standard Chronology", "Iteration:   0  hh,med,hl,min biwgts", "",
            maxyrs, 0);
  expect_ps("BiweightsForStandardChronology.ps",
            {"Years", "Biweights", "Biweights For Standard Chronology",
             "Iteration:   0  hh,med,hl,min biwgts"});
}

TEST_F(RealPlotTest, Linguine2) {
  ScreenIntoFile into;
  into.file = "linguine2.ps";
  plotlib_use(&into);
  Matrix<float> a(maxyrs, 2), b(maxyrs, 2);
  Matrix<int> iyrtab(maxser, 3);
  iyrtab(1, 1) = 1900, iyrtab(1, 2) = 1940, iyrtab(2, 1) = 1920, iyrtab(2, 2) = 1960;
  iyrtab(3, 1) = 1900, iyrtab(3, 2) = 1960;
  for (int k = 1; k <= 2; ++k)
    for (int i = 1; i <= 41; ++i) a(i, k) = 1.0f + 0.02f * i * k, b(i, k) = 1.2f + 0.01f * i;
  std::vector<float> ref(61, 1.0f);
  linguine2(a, b, ref.data(), 2, iyrtab, "Years", "Measurements", "Raw Measurements",
            "Iteration:   0", "Iteration:   5", maxyrs, 0, maxser);
  expect_ps("linguine2.ps",
            {"Years", "Measurements", "Raw Measurements", "Iteration:   0", "Iteration:   5"});
}

TEST_F(RealPlotTest, Plt1) {
  std::vector<float> c(maxyrs, rmiss), f(maxyrs, rmiss);
  for (int a = 1; a <= 80; ++a) c[a - 1] = 2.0f * std::exp(-a / 30.0f) + 0.1f * (a % 3), f[a - 1] = 2.0f * std::exp(-a / 30.0f);
  plt1(maxyrs, maxser, c.data(), f.data(), 1, 80, rmiss, "Initial RC and MVF fit", 0);
  expect_ps("fig11.ps", {"Biological Year", "Y", "Initial RC and MVF fit"});
}

TEST_F(RealPlotTest, Plt2) {
  Matrix<float> idx(maxyrs, 2);
  Matrix<int> iyrtab(maxser, 3);
  iyrtab(1, 1) = 1800, iyrtab(1, 2) = 1850, iyrtab(2, 1) = 1830, iyrtab(2, 2) = 1900;
  for (int i = 1; i <= 71; ++i) idx(i, 1) = 1.0f + 0.1f * (i % 5 - 2), idx(i, 2) = 1.0f - 0.05f * (i % 4);
  plt2(maxyrs, maxser, idx, 2, iyrtab, rmiss);
  expect_ps("fig11.ps", {"Calendar Year", "First Detrending", "Average Indices"});
}

TEST_F(RealPlotTest, Plt3) {
  Matrix<int> iyrtab(maxser, 3);
  iyrtab(1, 1) = 1850, iyrtab(1, 2) = 1899;
  std::vector<float> s(maxyrs, 0.0f), rc(maxyrs, rmiss);
  for (int i = 1; i <= 50; ++i) s[i - 1] = 2.0f - i / 40.0f + 0.2f * (i % 3);
  for (int a = 1; a <= 70; ++a) rc[a - 1] = 2.2f - a / 40.0f;
  std::array<std::string, maxser> serid;
  serid[0] = "CA533A  ";
  std::array<int, maxser> pith{};
  int lot = 1;
  plt3(0, maxser, s.data(), s.data(), rc.data(), iyrtab, rmiss, 70, 1, 50, serid.data(),
       "Iteration #    3", lot, pith.data(), 0);
  // The library shows "##" as one '#'.
  expect_ps("fig1", {"Biological Year", "Calendar Year", "Iteration #    3", "CA533A"});
}

TEST_F(RealPlotTest, Plt4AndPlt5) {
  Matrix<float> h(maxyrs, 2 * rchist_entries);
  for (int p = 1; p <= 3; ++p)
    for (int a = 1; a <= maxyrs; ++a) {
      bool in = a <= 60;
      h(a, rchist_col(p, 1)) = in ? 2.0f - a / (30.0f + p) : rmiss;
      h(a, rchist_col(p, 2)) = in ? 2.0f - a / 31.0f : rmiss;
    }
  plt4(maxyrs, 100, h, 60, 3, 0, rmiss);
  expect_ps("fig1", {"Initial RC and Fit", "Iteration #    1", "Iteration #    2"});
  answers("s\n\n");
  plt5(maxyrs, 100, h, 60, 3, 0, rmiss);
  expect_ps("fig1", {"Regional Curves", "Initial", "/Final"});
}

TEST_F(RealPlotTest, Plt6) {
  Matrix<float> spc(maxser, 3);
  for (int i = 1; i <= 51; ++i) {
    spc(i, 1) = (i - 1) / 100.0f;
    spc(i, 2) = 1.0f / (1.0f + 40.0f * spc(i, 1));
    spc(i, 3) = i == 10 ? 0.0f : 0.5f / (1.0f + 20.0f * spc(i, 1));  // a zero power left out
  }
  plt6(maxser, maxser, 3, 51, spc, "STD Power Spectrum", "SSF Power Spectrum");
  expect_ps("fig1b.ps", {"Frequency (cycles/yr.)", "log10 Power", "STD Power Spectrum",
                         "SSF Power Spectrum"});
}

TEST_F(RealPlotTest, Scatplt) {
  Matrix<float> lvl(maxyrs, 2), spr(maxyrs, 2);
  for (int k = 1; k <= 2; ++k)
    for (int i = 1; i <= 20; ++i) lvl(i, k) = 0.1f * i + k, spr(i, k) = 0.8f * lvl(i, k) - 1.0f + 0.1f * (i % 3);
  float slope[] = {0.8f, 0.8f}, aint[] = {-0.9f, -0.9f};
  int npts[] = {20, 20};
  scatplt(maxyrs, maxser, lvl, spr, slope, aint, npts, 2, 40, lvl.col(1), 0.95f, -0.9f, 0.8f);
  expect_ps("fig1b.ps", {"log(LEVEL)", "log(SPREAD)", "Y=-0.9000 + 0.8000(x)  Rho= 0.9500"});
}

// A curve of one point (the convergence graph after one iteration) is drawn
// as a dot: the blue pen draws something before the red one takes over.
TEST_F(RealPlotTest, OnePointCurveIsDrawnAsADot) {
  float y1[] = {0.5f}, y2[] = {0.7f}, ref[] = {-999.9f};
  plot1(0, y1, y2, 1, 1, "Iteration", "Mean ABS Diff", "One Iteration", ref, "", "", 1, 1, 1);
  expect_ps("OneIteration.ps", {"One Iteration"});
  std::string ps = scratch.read("OneIteration.ps");
  // Colour-map entries 9 (blue) and 1 (red) as the library sets them.
  std::size_t blue = ps.find("0.0000 0.0000 1.0000 C"), red = ps.find("1.0000 0.0000 0.0000 C", blue);
  ASSERT_NE(blue, std::string::npos) << ps.substr(0, 4000);
  ASSERT_NE(red, std::string::npos);
  EXPECT_NE(ps.substr(blue, red - blue).find(" D"), std::string::npos) << ps.substr(blue, red - blue);
}

// A save that cannot be completed (the disk full) says so and why, and the
// menu follows as for a file that cannot be created.
TEST_F(RealPlotTest, SaveIntoAFullDiskIsSaidAndTheMenuFollows) {
  ASSERT_EQ(symlink("/dev/full", scratch.path("fig11.ps").c_str()), 0);
  std::vector<float> c(maxyrs, rmiss), f(maxyrs, rmiss);
  for (int a = 1; a <= 20; ++a) c[a - 1] = f[a - 1] = 2.0f - a / 20.0f;
  plt1(maxyrs, maxser, c.data(), f.data(), 1, 20, rmiss, "Initial RC and MVF fit", 0);
  std::string con = console();
  std::size_t at = con.find(" Graph not saved: cannot write the file fig11.ps: No space left on device\n");
  ASSERT_NE(at, std::string::npos) << con;
  EXPECT_NE(con.find("plot options menu", at), std::string::npos);
  EXPECT_EQ(con.find("Graph saved"), std::string::npos);
}

// A save is drawn in memory and written by us: the file holds what the
// library writes into a file of its own, byte for byte (a drawing larger
// than any stream buffer, so the header it fills in at the end is rewritten
// in place), with only the orientation line added after the first line.
TEST_F(RealPlotTest, SaveHoldsWhatTheLibraryWritesItselfAndTheOrientation) {
  constexpr int n = 6000;
  std::vector<float> x(n), y(n);
  std::vector<PLFLT> dx(n), dy(n);
  for (int i = 0; i < n; ++i) {
    x[i] = dx[i] = i;
    y[i] = dy[i] = 1.0f + 0.5f * float((i * 7919) % 97) / 97.0f;
  }
  PlotLib& pl = plotlib();
  pl.sdev("psc");
  pl.sfnam("ours.ps");
  pl.scol0(0, 255, 255, 255);
  pl.scol0(15, 0, 0, 0);
  pl.scolbg(255, 255, 255);
  pl.init();
  pl.env(0, n, 0, 2, 0, 0);
  pl.col0(9);
  pl.line(n, x.data(), y.data());
  pl.lab("Year", "Index", "Title");
  ASSERT_EQ(pl.end(), "");

  plsdev("psc");
  plsfnam("own.ps");
  plscol0(0, 255, 255, 255);
  plscol0(15, 0, 0, 0);
  plscolbg(255, 255, 255);
  plinit();
  plenv(0, n, 0, 2, 0, 0);
  plcol0(9);
  plline(n, dx.data(), dy.data());
  pllab("Year", "Index", "Title");
  plend();

  // The two were made in different seconds, perhaps.
  auto undated = [](std::string ps) {
    std::size_t at = ps.find("%%CreationDate:");
    if (at != std::string::npos) ps.erase(at, ps.find('\n', at) - at);
    return ps;
  };
  std::string own = undated(scratch.read("own.ps"));
  ASSERT_GT(own.size(), 60000u);
  own.insert(own.find('\n') + 1, "%%Orientation: Landscape\n");
  EXPECT_TRUE(undated(scratch.read("ours.ps")) == own);
}

// A save cut short by the file-size limit says why, and leaves no broken
// PostScript under the name; the menu follows.
TEST_F(RealPlotTest, SaveCutShortLeavesNoPartOfTheFile) {
  std::vector<float> c(maxyrs, rmiss), f(maxyrs, rmiss);
  for (int a = 1; a <= 20; ++a) c[a - 1] = f[a - 1] = 2.0f - a / 20.0f;
  rlimit was{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &was), 0);
  rlimit small = was;
  small.rlim_cur = 2048;  // the graph's file is some 6 kB
  auto sig = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  plt1(maxyrs, maxser, c.data(), f.data(), 1, 20, rmiss, "Initial RC and MVF fit", 0);
  setrlimit(RLIMIT_FSIZE, &was);
  std::signal(SIGXFSZ, sig);
  std::string con = console();
  std::size_t at = con.find(" Graph not saved: cannot write the file fig11.ps: File too large\n");
  ASSERT_NE(at, std::string::npos) << con;
  EXPECT_NE(con.find("plot options menu", at), std::string::npos);
  EXPECT_FALSE(scratch.exists("fig11.ps"));
}

// The library's own device lists, read again after an end.
TEST_F(RealPlotTest, DeviceLists) {
  PlotLib& pl = plotlib();
  for (int round = 0; round < 2; ++round) {
    EXPECT_TRUE(pl.has_device("psc"));
    EXPECT_TRUE(pl.has_device("xcairo"));
    EXPECT_TRUE(pl.has_device("null"));
    EXPECT_FALSE(pl.has_device("nosuchdevice"));
    EXPECT_TRUE(pl.is_file_device("psc"));
    EXPECT_FALSE(pl.is_file_device("xcairo"));
    pl.sdev("null");
    pl.init();
    pl.end();
  }
}

// Without a display the real layer says so before PLplot could end the run:
// one line, the menu as usual, and the save still works.
TEST_F(RealPlotTest, NoDisplayStillSaves) {
  unsetenv("DISPLAY");
  plot_set_screen_device("xcairo");
  float y1[] = {1, 2}, y2[] = {2, 1}, ref[] = {-999.9f, 0};
  plot1(0, y1, y2, 2, 2000, "Years", "Indices", "No Display", ref, "", "", 1, 1, 1);
  EXPECT_EQ(console().rfind(
                " Graph not shown: the screen device xcairo cannot open (DISPLAY is not set)\n", 0),
            0u);
  expect_ps("NoDisplay.ps", {"Years", "Indices", "No Display"});
}

// A fatal error inside the library ends the process through our handler:
// the program's files are closed, the reason is said, the status is 1.
TEST(PlotExit, FatalLibraryErrorClosesOurFilesFirst) {
  testkit::Scratch s;
  std::string report = s.path("report.txt");
  EXPECT_EXIT(
      {
        TextFile f;
        file_open_write(f, report);
        file_write_line(f, "written before the library failed");
        setenv("DISPLAY", ":9999", 1);  // no such display
        PlotLib& pl = plotlib();
        pl.sdev("xcairo");
        pl.init();
      },
      ::testing::ExitedWithCode(1), "Graphics library error: .*display");
  EXPECT_EQ(testkit::slurp(report), "written before the library failed\n");
}

}  // namespace
