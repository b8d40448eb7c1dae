// Whole runs of the program from the data-file name to the normal
// termination: the default options with their restarts, no curve fitted,
// a different regional curve asked for after the first call and after a
// restart, a restart with no curve fitted, residuals of power-transformed
// series, the eleventh rise, and a single chronology too short in sample
// depth for a spectrum. The series that start after 1500 keep each run short
// (and still restart).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "tests/driver/screen.h"
#include "tests/testkit/testkit.h"

using namespace screen;

namespace {

const std::string data = TV_DATA;
const std::string constant = " CONSTANT ADDED TO ALL MEASUREMENTS TO AID CONVERGENCE(?): ";
const std::string rpt = "ca533_out_vTarvenhold_Single_QLDX.txt";
// RETURN at every later question and plot menu, and at "Hit RETURN to Quit".
const std::string returns(400, '\n');

// ca533.rwl as ring widths with ratios, the series starting after 1500,
// then the given answers (from the radial-growth question on).
testkit::RunResult run_long(const testkit::Scratch& s, const std::string& answers) {
  s.copy_in(data + "/ca533.rwl", "ca533.rwl");
  return testkit::run_tarvenhold(s.dir, "ca533.rwl\n1\nr\n4\n1500\n" + answers);
}

// The constant's line with the value v.
std::string constant_line(float v) {
  char field[16];
  std::snprintf(field, sizeof field, "%8.3f", v);
  return at(constant, 63, field);
}

std::vector<std::string> with_prefix(const std::vector<std::string>& v, const std::string& p) {
  std::vector<std::string> r;
  for (const auto& l : v)
    if (l.compare(0, p.size(), p) == 0) r.push_back(l);
  return r;
}

// The codes in columns 83-88 of the index lines of a Tucson chronology file,
// each once, in the order met.
std::vector<std::string> codes(const std::vector<std::string>& tuc, const std::string& hdr1) {
  std::vector<std::string> r;
  for (const auto& l : tuc)
    if (l != hdr1 && l.size() >= 88 && l.compare(0, 3, "2nd") != 0 && l.compare(0, 3, "3rd") != 0) {
      std::string c = l.substr(82, 6);
      if (r.empty() || r.back() != c) r.push_back(c);
    }
  return r;
}

// The table's lines and years: consecutive years, the heading first; the
// number of years of sample depth 5 or more.
int years_kept(const std::vector<std::string>& col) {
  int nsp = 0;
  for (size_t i = 1; i < col.size(); ++i) {
    if (i > 1) {
      EXPECT_EQ(std::stoi(col[i].substr(0, 6)), std::stoi(col[i - 1].substr(0, 6)) + 1);
    }
    if (std::stoi(col[i].substr(6, 6)) >= 5) ++nsp;
  }
  return nsp;
}

// The spectra file: heading, then nlag + 1 frequencies from 0 to 0.5.
void check_spectra(const std::vector<std::string>& spc, const std::string& heading, int nsp) {
  const int nlag = nsp <= 1000 ? nsp / 3 : nsp / 5;
  ASSERT_EQ(spc.size(), static_cast<size_t>(nlag) + 2);
  EXPECT_EQ(spc[0], heading);
  EXPECT_EQ(spc[1].substr(0, 9), "  0.00000");
  EXPECT_EQ(spc.back().substr(0, 9), "  0.50000");
}

void check_termination(const testkit::RunResult& r) {
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  // The empty line before it ends the line of the last plot menu's prompt.
  const std::string end =
      "\n Normal termination of Tarvenhold_Version Tarvenhold_Single_QLDX\n\n"
      " Hit RETURN to Quit";
  ASSERT_GE(r.out.size(), end.size());
  EXPECT_EQ(r.out.substr(r.out.size() - end.size()), end);
}

// No file of the run may hold a value that is not a number.
void check_finite(const testkit::Scratch& s, const std::vector<std::string>& files) {
  for (const auto& f : files) {
    const std::string t = s.read(f);
    EXPECT_EQ(t.find("NaN"), std::string::npos) << f;
    EXPECT_EQ(t.find("nan"), std::string::npos) << f;
    EXPECT_EQ(t.find("Inf"), std::string::npos) << f;
  }
}

}  // namespace

TEST(FullRun, DefaultOptionsWithRestartsWriteEveryFile) {
  testkit::Scratch s;
  auto r = run_long(s, returns);
  check_termination(r);
  for (const char* f :
       {"ca533_crns_col.txt", "ca533_crns_tuc.txt", "ca533_spectra.txt", "ca533_mnsy=1500.txt",
        "ca533_STD_RAW_Data.txt", "ca533_STD_RAW_Curves.txt", "ca533_STD_RAW_Ratios.txt",
        "ca533_SSF_RAW_Data.txt", "ca533_SSF_RAW_Curves.txt", "ca533_SSF_RAW_Ratios.txt",
        "ca533_Std_RBAR.txt", "ca533_Ssf_RBAR.txt", rpt.c_str()})
    EXPECT_TRUE(s.exists(f)) << f;

  // One line per call: 0.000 on the first after an empty line, then 0.1 more
  // on each restart, without the empty line and without a new "OKAY".
  const auto con = r.out_lines();
  const auto calls = with_prefix(con, constant);
  ASSERT_GE(calls.size(), 2u) << "this set restarts";
  for (size_t k = 0; k < calls.size(); ++k)
    EXPECT_EQ(calls[k], constant_line(static_cast<float>(k) * 0.1f)) << k;
  for (size_t i = 1; i < con.size(); ++i)
    if (con[i].compare(0, constant.size(), constant) == 0 && con[i] != calls[0]) {
      EXPECT_NE(con[i - 1], "") << i;
    }
  EXPECT_EQ(after(con, calls[0], 2), (std::vector<std::string>{"", " OKAY, LET US BEGIN:"}));
  EXPECT_EQ(count(con, " OKAY, LET US BEGIN:"), 1u);
  EXPECT_EQ(with_prefix(s.lines(rpt), constant), calls);

  const auto col = s.lines("ca533_crns_col.txt");
  EXPECT_EQ(col[0],
            "  Year  SSize  StdCrn  SsfCrn  StdSig  SsfSig  StdSee  SsfSee  StdStb  SsfStb");
  const int nsp = years_kept(col);
  const auto tuc = s.lines("ca533_crns_tuc.txt");
  EXPECT_EQ(codes(tuc, tuc[0]), (std::vector<std::string>{"stdcrn", "ssfcrn", "stdstb", "ssfstb"}));
  EXPECT_EQ(count(tuc, tuc[0]), 4u);  // header line 1 before every chronology
  check_spectra(s.lines("ca533_spectra.txt"), " FREQUENCY   POWER_STD_CRN   POWER_SSF_CRN", nsp);
  check_finite(s, {"ca533_crns_col.txt", "ca533_crns_tuc.txt", "ca533_spectra.txt"});
}

TEST(FullRun, NoCurveFittedKeepsTheRawWording) {
  testkit::Scratch s;
  auto r = run_long(s, "\n0\n" + returns);  // radial growth, then option 0
  check_termination(r);
  const auto col = s.lines("ca533_crns_col.txt");
  ASSERT_FALSE(col.empty());
  EXPECT_EQ(col[0],
            "  Year  SSize  RawCrn  AdjCrn  RawSig  AdjSig  RawSee  AdjSee  RawStb  AdjStb");
  const auto tuc = s.lines("ca533_crns_tuc.txt");
  EXPECT_EQ(codes(tuc, tuc[0]), (std::vector<std::string>{"rawcrn", "adjcrn", "rawstb", "adjstb"}));
  check_spectra(s.lines("ca533_spectra.txt"), " FREQUENCY   POWER_RAW_CRN   POWER_ADJ_CRN",
                years_kept(col));
  EXPECT_TRUE(s.exists("ca533_Raw_RBAR.txt"));
}

// With no curve fitted the engine replaces the option 0 by 6, and a restart
// call is made with the 6 it left: the first call names its running-RBAR
// table "Raw", the restart call "Std"; the table keeps the chosen wording.
TEST(FullRun, ARestartAfterNoCurveFittedIsMadeWithOptionSix) {
  testkit::Scratch s;
  s.copy_in(data + "/ca535.rwl", "ca535.rwl");
  // Residuals without power transformation, the series starting after 1500,
  // radial growth left in, option 0.
  auto r = testkit::run_tarvenhold(s.dir, "ca535.rwl\n1\ns\n1\n4\n1500\n\n0\n" + returns);
  check_termination(r);
  ASSERT_EQ(with_prefix(r.out_lines(), constant).size(), 2u) << "this set restarts once";
  EXPECT_TRUE(s.exists("ca535_Raw_RBAR.txt"));
  EXPECT_TRUE(s.exists("ca535_Std_RBAR.txt"));
  const auto col = s.lines("ca535_crns_col.txt");
  ASSERT_FALSE(col.empty());
  EXPECT_EQ(col[0],
            "  Year  SSize  RawCrn  AdjCrn  RawSig  AdjSig  RawSee  AdjSee  RawStb  AdjStb");
}

TEST(FullRun, ADifferentRegionalCurveCallsTheEngineAgainFromTheStart) {
  testkit::Scratch s;
  // Option -2; RETURN at its stiffness, the pith question, mean, window,
  // stabilisation, threshold, tweaks and the two plots before the regional
  // curve question; "t" there, then the horizontal line (6) from the menu.
  auto r = run_long(s, "\n-2\n" + std::string(9, '\n') + "t\n6\n" + returns);
  check_termination(r);
  const auto con = r.out_lines();
  const std::string q = ask(" Different RCS detrending? [T]rue or <[F]>alse");
  ASSERT_GE(count(con, q), 2u);
  EXPECT_EQ(after(con, q, 1), (std::vector<std::string>{" Select RCS curve fit options:"}));
  // The redo call announces itself like the first: constant 0.000 after an
  // empty line, then "OKAY".
  EXPECT_EQ(after(con, " enter  option  (x to start over)  ==> ", 3),
            (std::vector<std::string>{constant_line(0.0f), "", " OKAY, LET US BEGIN:"}));
  EXPECT_EQ(count(con, " OKAY, LET US BEGIN:"), 2u);
  const auto rep = with_prefix(s.lines(rpt), constant);
  ASSERT_GE(rep.size(), 2u);
  EXPECT_EQ(rep[0], constant_line(0.0f));
  EXPECT_EQ(rep[1], constant_line(0.0f));
  EXPECT_TRUE(s.exists("ca533_RCScurves.txt"));
  EXPECT_TRUE(s.exists("ca533_spectra.txt"));
}

TEST(FullRun, OneChronologyHasNoYearsForASpectrum) {
  // Tucson2.crn read as indices is one series: every year has depth 1.
  testkit::Scratch s;
  s.copy_in(data + "/Tucson2.crn", "Tucson2.crn");
  auto r = testkit::run_tarvenhold(s.dir, "Tucson2.crn\n2\nr\n" + returns);
  check_termination(r);
  EXPECT_TRUE(has(r.out_lines(),
                  " Power spectra not computed:     0 years of sample depth 5 or more, 9 needed"));
  EXPECT_EQ(s.lines("Tucson2_spectra.txt"),
            (std::vector<std::string>{" FREQUENCY   POWER_STD_CRN   POWER_SSF_CRN"}));
  const auto col = s.lines("Tucson2_crns_col.txt");
  ASSERT_EQ(col.size(), 183u);  // 1814-1995
  EXPECT_EQ(col[1].substr(0, 12), "  1814     1");
  EXPECT_EQ(years_kept(col), 0);
  EXPECT_EQ(s.lines("Tucson2_crns_tuc.txt").size(), 4u * (3 + 19));  // 19 decade lines each
}

TEST(FullRun, ResidualsWithPowerTransformationOnEveryCall) {
  testkit::Scratch s;
  s.copy_in(data + "/ca533.rwl", "ca533.rwl");
  auto r = testkit::run_tarvenhold(s.dir, "ca533.rwl\n1\ns\nt\n4\n1500\n" + returns);
  check_termination(r);
  // The transformation is announced once; every call (restarts too) reports
  // its mean power right after its constant.
  const auto rep = s.lines(rpt);
  const std::string applied = " THE SERIES HAVE HAD ADAPTIVE POWER TRANSFORMATIONS APPLIED";
  const std::string power = " THE MEAN ADAPTIVE POWER TRANSFORM POWER APPLIED IS: ";
  EXPECT_EQ(count(rep, applied), 1u);
  EXPECT_EQ(after(rep, applied, 2), (std::vector<std::string>{"", constant_line(0.0f)}));
  const auto calls = with_prefix(rep, constant);
  ASSERT_GE(calls.size(), 2u) << "this set restarts";
  for (size_t i = 0; i + 1 < rep.size(); ++i)
    if (rep[i].compare(0, constant.size(), constant) == 0) {
      EXPECT_EQ(rep[i + 1].substr(0, 62), pad(power, 62)) << i;
    }
  EXPECT_EQ(with_prefix(rep, power).size(), calls.size());
  for (const char* f : {"ca533_STD_PTR_Data.txt", "ca533_STD_PTR_Resids.txt",
                        "ca533_SSF_PTR_Resids.txt", "ca533_spectra.txt"})
    EXPECT_TRUE(s.exists(f)) << f;
}

namespace {
// ca533.rwl over the common period 1400-1983 with the regional curve rises
// at every call: ten restarts, then the eleventh rise ends the calls.
testkit::RunResult run_rcs_common(const testkit::Scratch& s, const std::string& answers) {
  s.copy_in(data + "/ca533.rwl", "ca533.rwl");
  return testkit::run_tarvenhold(s.dir, "ca533.rwl\n1\nr\n7\n1400\n1983\n\n-2\n" + answers);
}
}  // namespace

TEST(FullRun, TheEleventhRiseEndsTheCalls) {
  testkit::Scratch s;
  auto r = run_rcs_common(s, returns);
  check_termination(r);
  std::vector<std::string> want;
  for (int k = 0; k <= 10; ++k) want.push_back(constant_line(static_cast<float>(k) * 0.1f));
  EXPECT_EQ(with_prefix(r.out_lines(), constant), want);
  EXPECT_EQ(with_prefix(s.lines(rpt), constant), want);
  for (const char* f : {"ca533_crns_col.txt", "ca533_crns_tuc.txt", "ca533_spectra.txt"})
    EXPECT_TRUE(s.exists(f)) << f;
}

TEST(FullRun, ARedoAfterARestartCountsAgainFromZero) {
  testkit::Scratch s;
  // RETURN up to the regional-curve question of the first restart call
  // (after the first call's questions and plots), "t" there, then option 6.
  auto r = run_rcs_common(s, std::string(22, '\n') + "t\n6\n" + returns);
  check_termination(r);
  const auto con = r.out_lines();
  ASSERT_TRUE(has(con, " Select RCS curve fit options:"));
  EXPECT_EQ(
      with_prefix(con, constant),
      (std::vector<std::string>{constant_line(0.0f), constant_line(0.1f), constant_line(0.0f)}));
  EXPECT_EQ(count(con, " OKAY, LET US BEGIN:"), 2u);
}
