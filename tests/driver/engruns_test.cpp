// The preparation of an engine call in-process: the measurements rebuilt
// from the working copy plus the constant, the curve limits, the year
// table's last-year column, the constant and power lines on the first call
// and on a restart call; and the decision after a call.
#include "driver/engruns.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <sstream>

#include "platform/console.h"
#include "tests/driver/screen.h"
#include "tests/testkit/testkit.h"

using namespace screen;

namespace {

const std::string constant = " CONSTANT ADDED TO ALL MEASUREMENTS TO AID CONVERGENCE(?): ";
const std::string power = " THE MEAN ADAPTIVE POWER TRANSFORM POWER APPLIED IS: ";
const std::string menu = " |************* plot options menu ***************|";

// Two series, 1901-1905 and 1903-1910, with working-copy values and a
// matrix holding an earlier call's values; the console on strings.
struct Prep {
  testkit::Scratch dir;
  std::unique_ptr<SeriesData> sd = std::make_unique<SeriesData>();
  RunStart rs;
  RunOptions op;
  std::array<float, maxser> crvmin{};
  std::istringstream in;
  std::ostringstream out;
  std::string cwd;

  // constant: every working-copy value 2.0 (no spread to transform).
  explicit Prep(bool flat = false) {
    char buf[4096];
    cwd = getcwd(buf, sizeof buf) ? buf : ".";
    if (chdir(dir.dir.c_str()) != 0) ADD_FAILURE() << "chdir";
    auto& d = *sd;
    const int first[2] = {1901, 1903}, n[2] = {5, 8};
    for (int i = 1; i <= 2; ++i) {
      reset_column(d.rwmat, i);
      reset_column(d.rwsave, i);
      for (int j = 1; j <= n[i - 1] + 3; ++j) d.rwmat(j, i) = 55.0f;  // an earlier call's rows
      for (int j = 1; j <= n[i - 1]; ++j)
        d.rwsave(j, i) = flat ? 2.0f : static_cast<float>(i) + 0.25f * static_cast<float>(j);
      d.iyrtab(i, 1) = first[i - 1];
      d.iyrtab(i, 2) = first[i - 1] + n[i - 1] - 1;
      d.iyrtab(i, 3) = n[i - 1];
    }
    d.iyrtab(3, 1) = 1901;
    d.iyrtab(3, 2) = 1910;
    d.iyrtab(3, 3) = 10;
    d.nser = 2;
    file_open_write(rs.rpt, "report.txt");
  }
  ~Prep() {
    con_redirect(nullptr, nullptr);
    file_close(rs.rpt);
    if (chdir(cwd.c_str()) != 0) ADD_FAILURE() << "chdir back";
  }
  float run(const std::string& answers = "") {
    in.str(answers);
    con_redirect(&in, &out);
    float addcon = engprep(*sd, rs, op, crvmin.data());
    file_close(rs.rpt);
    return addcon;
  }
  std::vector<std::string> console() const { return testkit::split_lines(out.str()); }
  std::vector<std::string> report() const { return dir.lines("report.txt"); }
};

}  // namespace

TEST(EnginePrep, FirstCallRebuildsFromTheWorkingCopyAndAnnounces) {
  Prep p;
  EXPECT_EQ(p.run(), 0.0f);
  const SeriesData& d = *p.sd;
  for (int i = 1; i <= 2; ++i) {
    const int n = i == 1 ? 5 : 8;
    for (int j = 1; j <= n; ++j) EXPECT_EQ(d.rwmat(j, i), d.rwsave(j, i)) << i << "," << j;
    for (int j = n + 1; j <= n + 3; ++j) EXPECT_EQ(d.rwmat(j, i), 55.0f);  // not touched
    EXPECT_EQ(p.crvmin[i - 1], 0.02f);
  }
  EXPECT_EQ(d.iyrtab(1, 3), 1905);
  EXPECT_EQ(d.iyrtab(2, 3), 1910);
  EXPECT_EQ(d.iyrtab(3, 3), 10);  // the totals row keeps its span
  EXPECT_EQ(p.console(), (std::vector<std::string>{"", at(constant, 63, "   0.000"), "",
                                                   " OKAY, LET US BEGIN:"}));
  EXPECT_EQ(p.report(), (std::vector<std::string>{"", at(constant, 63, "   0.000")}));
}

TEST(EnginePrep, RestartCallsAddTheLargerConstantQuietly) {
  struct Case {
    int nrestart;
    float addcon;  // single(nrestart) * 0.1 in single precision
    const char* field;
  } cases[] = {{3, 3.0f * 0.1f, "   0.300"}, {10, 10.0f * 0.1f, "   1.000"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nrestart);
    Prep p;
    p.op.nrestart = c.nrestart;
    EXPECT_EQ(p.run(), c.addcon);
    for (int j = 1; j <= 8; ++j) EXPECT_EQ(p.sd->rwmat(j, 2), p.sd->rwsave(j, 2) + c.addcon);
    EXPECT_EQ(p.console(), (std::vector<std::string>{at(constant, 63, c.field)}));
    EXPECT_EQ(p.report(), (std::vector<std::string>{at(constant, 63, c.field)}));
  }
}

TEST(EnginePrep, PowerTransformationLinesAndItsScatterOnlyOnTheFirstCall) {
  // Series without spread keep the power 1, so the mean power is 1.000.
  Prep first(true);
  first.op.iptran = 1;
  first.run("\n");  // the scatter plot's menu
  EXPECT_EQ(first.report(), (std::vector<std::string>{
                                "", " THE SERIES HAVE HAD ADAPTIVE POWER TRANSFORMATIONS APPLIED",
                                "", at(constant, 63, "   0.000"), at(power, 63, "   1.000")}));
  EXPECT_EQ(count(first.console(), menu), 1u);
  EXPECT_TRUE(has(first.console(), " OKAY, LET US BEGIN:"));

  Prep restart(true);
  restart.op.iptran = 1;
  restart.op.nrestart = 2;
  restart.run();
  EXPECT_EQ(restart.report(),
            (std::vector<std::string>{at(constant, 63, "   0.200"), at(power, 63, "   1.000")}));
  EXPECT_EQ(restart.console(), (std::vector<std::string>{at(constant, 63, "   0.200")}));
  EXPECT_EQ(restart.sd->rwmat(3, 1), 2.2f);
}

TEST(EngineNext, RedoFirstThenRestartsUpToTenThenDone) {
  struct Case {
    int iredo, nrestart;
    EngNext want;
  } cases[] = {
      {0, 0, eng_done},      // converged or 100 iterations
      {0, 1, eng_restart},   // the first restart
      {0, 10, eng_restart},  // the tenth
      {0, 11, eng_done},     // the eleventh rise ends the calls
      {1, 0, eng_redo},      // a different regional curve
      {1, 4, eng_redo},      // a redo wins over a restart count
  };
  for (const Case& c : cases) {
    RunOptions op;
    op.iredo = c.iredo;
    op.nrestart = c.nrestart;
    EXPECT_EQ(engnext(op), c.want) << c.iredo << "," << c.nrestart;
  }
}
