// The end of a run, in-process on result tables filled by hand: the
// chronology table and the Tucson chronologies byte for byte, the years the
// spectra keep, the spectra against an independent computation, the lag
// counts, too few years for a spectrum, the file names and the termination.
#include "driver/crnfiles.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <memory>
#include <sstream>

#include "platform/console.h"
#include "tests/driver/screen.h"
#include "tests/testkit/testkit.h"

using namespace screen;

namespace {

// A set of nyr years from 1901 and the result tables of the last engine
// call, the console on strings, files in a scratch folder.
struct End {
  testkit::Scratch dir;
  std::unique_ptr<SeriesData> sd = std::make_unique<SeriesData>();
  std::unique_ptr<KorvaneResults> res = std::make_unique<KorvaneResults>();
  std::unique_ptr<KorvaneWork> wk = std::make_unique<KorvaneWork>();
  RunStart rs;
  RunOptions op;
  std::istringstream in;
  std::ostringstream out;
  std::string cwd;

  explicit End(int nyr = 4, const std::string& datfil = "fixtab.rwl") {
    char buf[4096];
    cwd = getcwd(buf, sizeof buf) ? buf : ".";
    if (chdir(dir.dir.c_str()) != 0) ADD_FAILURE() << "chdir";
    sd->nser = 1;
    sd->iyrtab(2, 1) = 1901;
    sd->iyrtab(2, 2) = 1900 + nyr;
    rs.datfil = pad(datfil, 50);
    rs.lbase = static_cast<int>(std::min(datfil.find('.'), datfil.size()));
    op.iopt = 8;
    op.nw = 51;
  }
  ~End() {
    con_redirect(nullptr, nullptr);
    if (chdir(cwd.c_str()) != 0) ADD_FAILURE() << "chdir back";
  }
  void console(const std::string& answers) {
    in.str(answers);
    con_redirect(&in, &out);
  }
  // The four years of the hand-made tables: depths 3, 0, 5 and 9; crnstd
  // holds a value that must not be written (crnstd0 is).
  void tables() {
    const float c0[4][2] = {{1.0f, 0.5f}, {1.2344f, 0.4f}, {0.5f, 0.1f}, {2.0f, 0.9f}};
    const float sf[4][2] = {{1.1f, 0.25f}, {0.9876f, 0.3f}, {0.25f, 0.2f}, {1.5f, 0.6f}};
    const float st[4][2] = {{0.9f, 0.95f}, {1.05f, 1.15f}, {0.75f, 0.8f}, {-0.0004f, 1.23456f}};
    const int nc[4] = {3, 0, 5, 9};
    for (int i = 1; i <= 4; ++i)
      for (int c = 1; c <= 2; ++c) {
        res->crnstd(i, c) = 7.0f;
        res->crnstd0(i, c) = c0[i - 1][c - 1];
        res->crnssf(i, c) = sf[i - 1][c - 1];
        res->crnstb(i, c) = st[i - 1][c - 1];
        res->nc[i - 1] = nc[i - 1];
      }
  }
  // The tables with the options of a case.
  void tables(int iopt, int nw) {
    tables();
    op.iopt = iopt;
    op.nw = nw;
  }
  std::vector<std::string> lines(const std::string& name) const { return dir.lines(name); }
  bool shows(const std::string& text) const { return out.str().find(text) != std::string::npos; }
};

// Table lines of the hand-made years, written with gfortran from the same
// single-precision values, "(2i6,1x,12f8.3)" and "(2i6,1x,10f8.3)", the
// depth-0 year with -99.0 for both standard errors.
const std::vector<std::string> table_stb = {
    "  1901     3    1.000   1.100   0.500   0.250   0.289   0.144   0.900   0.950",
    "  1902     0    1.234   0.988   0.400   0.300 -99.000 -99.000   1.050   1.150",
    "  1903     5    0.500   0.250   0.100   0.200   0.045   0.089   0.750   0.800",
    "  1904     9    2.000   1.500   0.900   0.600   0.300   0.200  -0.000   1.235"};
const std::vector<std::string> table_plain = {
    "  1901     3    1.000   1.100   0.500   0.250   0.289   0.144",
    "  1902     0    1.234   0.988   0.400   0.300 -99.000 -99.000",
    "  1903     5    0.500   0.250   0.100   0.200   0.045   0.089",
    "  1904     9    2.000   1.500   0.900   0.600   0.300   0.200"};

}  // namespace

TEST(ChronologyTable, HeadingsLinesAndTheYearsKeptForTheSpectra) {
  struct Case {
    int iopt, nw;
    const char* heading;
    const std::vector<std::string>* body;
    float kept[2][2];  // rwmat rows 1-2 of columns 1 and 2 (years of depth >= 5)
  } cases[] = {
      {8, 51, "  Year  SSize  StdCrn  SsfCrn  StdSig  SsfSig  StdSee  SsfSee  StdStb  SsfStb",
       &table_stb, {{0.75f, 0.8f}, {-0.0004f, 1.23456f}}},
      {8, 0, "  Year  SSize  StdCrn  SsfCrn  StdSig  SsfSig  StdSee  SsfSee", &table_plain,
       {{0.5f, 0.25f}, {2.0f, 1.5f}}},
      {0, 51, "  Year  SSize  RawCrn  AdjCrn  RawSig  AdjSig  RawSee  AdjSee  RawStb  AdjStb",
       &table_stb, {{0.75f, 0.8f}, {-0.0004f, 1.23456f}}},
      {0, -1, "  Year  SSize  RawCrn  AdjCrn  RawSig  AdjSig  RawSee  AdjSee", &table_plain,
       {{0.5f, 0.25f}, {2.0f, 1.5f}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "iopt " << c.iopt << " nw " << c.nw);
    End e;
    e.tables(c.iopt, c.nw);
    EXPECT_EQ(crncol(*e.sd, e.rs, e.op, *e.res), 2);
    std::vector<std::string> want = {c.heading};
    want.insert(want.end(), c.body->begin(), c.body->end());
    EXPECT_EQ(e.lines("fixtab_crns_col.txt"), want);
    EXPECT_EQ(e.res->crnstd(2, 1), 1.2344f);  // the first call's chronology replaced crnstd
    for (int r = 1; r <= 2; ++r)
      for (int k = 1; k <= 2; ++k) EXPECT_EQ(e.sd->rwmat(r, k), c.kept[r - 1][k - 1]);
  }
}

TEST(TucsonChronologies, EachChronologyHeadedByTheLinesWithItsCode) {
  // Index lines written with gfortran, "(a6,i4,10(i4,i3),2x,a)": 1901 in slot
  // 2, NINT(1000 x) with the year's depth, fill 9990 with count 0.
  const char* data[4] = {
      "fixtab19019990  01000  31234  0 500  52000  99990  09990  09990  09990  09990  0  stdcrn",
      "fixtab19019990  01100  3 988  0 250  51500  99990  09990  09990  09990  09990  0  ssfcrn",
      "fixtab19019990  0 900  31050  0 750  5   0  99990  09990  09990  09990  09990  0  stdstb",
      "fixtab19019990  0 950  31150  0 800  51235  99990  09990  09990  09990  09990  0  ssfstb"};
  struct Case {
    int iopt, nw;
    std::vector<std::string> codes;
    std::vector<int> rows;  // which data line each chronology writes
  } cases[] = {
      {8, 51, {"stdcrn", "ssfcrn", "stdstb", "ssfstb"}, {0, 1, 2, 3}},
      {0, 51, {"rawcrn", "adjcrn", "rawstb", "adjstb"}, {0, 1, 2, 3}},
      {8, 0, {"stdcrn", "ssfcrn"}, {0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "iopt " << c.iopt << " nw " << c.nw);
    End e;
    e.tables(c.iopt, c.nw);
    const std::string h1 = pad("FIRST HEADER", 82) + "keepme" + std::string(12, ' ');
    e.sd->hdrtxt = {h1, pad("SECOND", 82) + "ZZZZZZ" + pad("tail2", 12),
                    pad("THIRD", 82) + "ZZZZZZ" + pad("tail3", 12)};
    crncol(*e.sd, e.rs, e.op, *e.res);  // crnstd := crnstd0 first, as in a run
    crntuc(*e.sd, e.rs, e.op, *e.res);
    std::vector<std::string> want;
    for (size_t k = 0; k < c.codes.size(); ++k) {
      want.push_back(h1);
      want.push_back(pad("SECOND", 82) + c.codes[k] + pad("tail2", 12));
      want.push_back(pad("THIRD", 82) + c.codes[k] + pad("tail3", 12));
      std::string line = data[c.rows[k]];
      line.replace(line.size() - 6, 6, c.codes[k]);
      want.push_back(line);
    }
    EXPECT_EQ(e.lines("fixtab_crns_tuc.txt"), want);
    EXPECT_EQ(e.sd->hdrtxt[0], h1);
    EXPECT_EQ(e.sd->hdrtxt[2].substr(82, 6), c.codes.back());  // the last code stays
  }
}

TEST(TucsonChronologies, AChronologyOutsideTheIndexFieldIsLeftOut) {
  // NINT(1000 x) must lie in -999..9989: 9990 and above end a series when
  // read back, wider values would be asterisks. Only the standard
  // chronology (its 1903 value) varies here.
  struct Case {
    float v;
    bool written;
  } cases[] = {{9.989f, true}, {9.99f, false}, {25.0f, false},
               {-0.999f, true}, {-1.0f, false}, {std::nanf(""), false}};
  const std::string left =
      " Chronology stdcrn left out of the Tucson file: an index outside -0.999 to 9.989 "
      "does not fit";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.v);
    End e;
    e.tables(8, 51);
    e.res->crnstd0(3, 1) = c.v;
    e.console("");
    crncol(*e.sd, e.rs, e.op, *e.res);
    crntuc(*e.sd, e.rs, e.op, *e.res);
    const auto tuc = e.lines("fixtab_crns_tuc.txt");
    ASSERT_EQ(tuc.size(), c.written ? 16u : 12u);
    EXPECT_EQ(tuc[3].substr(82), c.written ? "stdcrn" : "ssfcrn");
    EXPECT_EQ(has(testkit::split_lines(e.out.str()), left), !c.written);
    EXPECT_EQ(e.dir.read("fixtab_crns_tuc.txt").find("***"), std::string::npos);
  }
}

TEST(TucsonChronologies, DepthsAbove999AreWrittenAs999) {
  End e;
  e.tables(8, 0);
  e.res->nc[1] = 1500;
  e.console("");
  crncol(*e.sd, e.rs, e.op, *e.res);
  crntuc(*e.sd, e.rs, e.op, *e.res);
  // gfortran, "(a6,i4,10(i4,i3),2x,a)" with the counts 3, 999, 5, 9.
  EXPECT_EQ(e.lines("fixtab_crns_tuc.txt")[3],
            "fixtab19019990  01000  31234999 500  52000  99990  09990  09990  09990  09990  0"
            "  stdcrn");
  EXPECT_EQ(testkit::split_lines(e.out.str()),
            (std::vector<std::string>{
                "", " Sample depths above 999 are written as 999 in the Tucson chronology file"}));
  EXPECT_EQ(e.res->nc[1], 1500);  // the table keeps the depth
  EXPECT_EQ(e.lines("fixtab_crns_col.txt")[2].substr(6, 6), "  1500");
}

TEST(Spectra, BothChronologiesAgainstAnIndependentComputation) {
  // 12 years: nlag 4, 5 frequencies. Reference: the lag-window estimate
  // (mean removed, autocovariances over n - j pairs, cosine transform,
  // Hamming 0.23/0.54/0.23) computed with numpy in double precision and
  // printed with "%9.5f%14.5f%16.5f".
  const float x1[12] = {1.0f, 1.2f, 0.9f, 1.1f, 0.8f, 1.3f, 1.0f, 0.7f, 1.2f, 1.05f, 0.95f, 1.1f};
  const float x2[12] = {0.5f, 0.7f, 0.9f, 1.1f, 1.3f, 1.5f, 1.3f, 1.1f, 0.9f, 0.7f, 0.5f, 0.6f};
  for (int iopt : {8, 0}) {
    End e(12, "abcdefgh.rwl");
    e.op.iopt = iopt;
    for (int j = 1; j <= 12; ++j) {
      e.sd->rwmat(j, 1) = x1[j - 1];
      e.sd->rwmat(j, 2) = x2[j - 1];
    }
    e.console("\n\n");  // the menus of the two plots
    crnspec(*e.sd, e.rs, e.op, 12, e.wk->wkser.data());
    EXPECT_EQ(e.lines("abcdefgh_spectra.txt"),
              (std::vector<std::string>{iopt ? " FREQUENCY   POWER_STD_CRN   POWER_SSF_CRN"
                                             : " FREQUENCY   POWER_RAW_CRN   POWER_ADJ_CRN",
                                        "  0.00000      -0.00029         0.08427",
                                        "  0.12500       0.00176         0.06883",
                                        "  0.25000       0.01008         0.01933",
                                        "  0.37500       0.01576         0.00105",
                                        "  0.50000       0.01460         0.00098"}));
    EXPECT_EQ(count(testkit::split_lines(e.out.str()),
                    " |************* plot options menu ***************|"),
              2u);
  }
}

TEST(Spectra, LagsFromTheYearsKept) {
  // nlag = nsp/3 up to 1000 years, nsp/5 above; 9 years is the fewest that
  // give 3 lags.
  struct Case {
    int nsp, nfreq;
  } cases[] = {{700, 234}, {1000, 334}, {1001, 201}, {9, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nsp);
    End e(c.nsp);
    for (int j = 1; j <= c.nsp; ++j) {
      e.sd->rwmat(j, 1) = 1.0f + 0.3f * std::sin(0.7f * j);
      e.sd->rwmat(j, 2) = 1.0f + 0.2f * std::cos(0.3f * j);
    }
    e.console("\n\n");
    crnspec(*e.sd, e.rs, e.op, c.nsp, e.wk->wkser.data());
    auto l = e.lines("fixtab_spectra.txt");
    ASSERT_EQ(l.size(), static_cast<size_t>(c.nfreq) + 1);
    EXPECT_EQ(l[1].substr(0, 9), "  0.00000");
    EXPECT_EQ(l.back().substr(0, 9), "  0.50000");
  }
}

TEST(Spectra, TooFewYearsSaySoAndWriteNoValues) {
  // Fewer than 9 years give fewer than 3 lags: no spectrum, no plot, and the
  // file holds its heading only (an older file of that name is replaced).
  for (int nsp : {0, 8}) {
    SCOPED_TRACE(nsp);
    End e(std::max(nsp, 1));
    e.dir.write("fixtab_spectra.txt", "stale\n");
    for (int j = 1; j <= nsp; ++j) e.sd->rwmat(j, 1) = e.sd->rwmat(j, 2) = static_cast<float>(j);
    e.console("");
    crnspec(*e.sd, e.rs, e.op, nsp, e.wk->wkser.data());
    auto con = testkit::split_lines(e.out.str());
    EXPECT_EQ(con, (std::vector<std::string>{
                       "", fmt_str("(1x,'Power spectra not computed: ',i5,' years of sample depth "
                                   "5 or more, 9 needed')",
                                   {nsp})}));
    EXPECT_EQ(e.lines("fixtab_spectra.txt"),
              (std::vector<std::string>{" FREQUENCY   POWER_STD_CRN   POWER_SSF_CRN"}));
  }
}

TEST(Spectra, FileNameTakesItsOwnBase) {
  struct Case {
    const char* datfil;
    const char* name;
  } cases[] = {
      {"abcdefgh.rwl", "abcdefgh_spectra.txt"},
      {"my site.rwl", "my_spectra.txt"},
      {"site.rwl.backup.copy", "site_spectra.txt"},
      {"noextension", "noextension_spectra.txt"},
      {" lead.rwl", "lead_spectra.txt"},  // a leading blank would leave the base empty
      {"abcdefghijabcdefghijabcdefghijabcdefghijXYZ.rwl",
       "abcdefghijabcdefghijabcdefghijabcdefghij_spectra.txt"},  // 40 characters at most
  };
  for (const Case& c : cases) EXPECT_EQ(spcname(pad(c.datfil, 50)), c.name) << c.datfil;
}

// RETURN at the last pause, or the end of input there: a finished run ends
// normally either way.
TEST(RunEnd, FilesThenNormalTerminationAndStatusZero) {
  for (const char* typed : {"\n", ""}) {
    SCOPED_TRACE(*typed ? "RETURN" : "end of input");
    End e(4, "my site.rwl");
    e.tables();
    e.console(typed);
    int status = -1;
    try {
      crnfiles(*e.sd, e.rs, e.op, *e.res, *e.wk);
    } catch (const RunStop& s) {
      status = s.status;
      EXPECT_EQ(s.text, "");
    }
    EXPECT_EQ(status, 0);
    EXPECT_EQ(e.lines("my site_crns_col.txt").size(), 5u);
    EXPECT_EQ(e.lines("my site_crns_tuc.txt").size(), 16u);
    EXPECT_TRUE(e.dir.exists("my_spectra.txt"));
    // Depths 5 and 9 only: two years are too few for a spectrum.
    EXPECT_TRUE(e.shows(" Power spectra not computed:     2 years"));
    const std::string end = "\n\n Normal termination of Tarvenhold_Version Tarvenhold_Single_QLDX\n\n"
                            " Hit RETURN to Quit";
    EXPECT_EQ(e.out.str().substr(e.out.str().size() - end.size()), end);
  }
}

TEST(RunEnd, AFileThatCannotBeCreatedStopsTheRun) {
  End e(4, "nosuchdir/x.rwl");
  e.tables();
  e.console("");
  int status = -1;
  try {
    crncol(*e.sd, e.rs, e.op, *e.res);
  } catch (const RunStop& s) {
    status = s.status;
    EXPECT_EQ(s.text, " Cannot create file: nosuchdir/x_crns_col.txt: No such file or directory");
  }
  EXPECT_EQ(status, 1);
}
