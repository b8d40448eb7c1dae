// The censored data set: its name per step, the header codes, the series in
// the decadal ring-width layout byte for byte, and a read back through trrw.
#include "series/savcen.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <memory>
#include <sstream>

#include "common/rundata.h"
#include "platform/console.h"
#include "series/trrw.h"
#include "tests/testkit/testkit.h"

namespace {

std::string pad(std::string s, size_t n) {
  s.resize(n, ' ');
  return s;
}

// Runs savcen in a scratch folder (the name is relative) and keeps what it showed.
struct Writer {
  testkit::Scratch dir;
  std::unique_ptr<SeriesData> sd = std::make_unique<SeriesData>();
  std::ostringstream out;
  std::istringstream in;
  float wkser[maxyrs];
  std::string cwd;

  Writer() {
    char buf[4096];
    cwd = getcwd(buf, sizeof buf) ? buf : ".";
    if (chdir(dir.dir.c_str()) != 0) ADD_FAILURE() << "chdir";
    con_redirect(&in, &out);
    // ABC1 from 1961: 1.23 and 0.5; XY2 from 1960: ten values 0.1 .. 1.0.
    auto& d = *sd;
    d.nser = 2;
    d.serid[0] = "ABC1    ";
    d.serid[1] = "XY2     ";
    reset_column(d.rwmat, 1);
    reset_column(d.rwmat, 2);
    d.rwmat(1, 1) = 1.23f;
    d.rwmat(2, 1) = 0.5f;
    for (int j = 1; j <= 10; ++j) d.rwmat(j, 2) = static_cast<float>(j) / 10.0f;
    int rows[3][3] = {{1961, 1962, 2}, {1960, 1969, 10}, {1960, 1969, 10}};
    for (int i = 0; i < 3; ++i)
      for (int c = 0; c < 3; ++c) d.iyrtab(i + 1, c + 1) = rows[i][c];
    d.hdrtxt = {pad("SITE name line", 100), pad("2nd line", 100), pad("3rd line", 100)};
  }
  ~Writer() {
    con_redirect(nullptr, nullptr);
    if (chdir(cwd.c_str()) != 0) ADD_FAILURE() << "chdir back";
  }
  void save(char option, int v1, int v2, const std::string& datfil = "site.rwl") {
    TextFile unit;
    auto& d = *sd;
    savcen(option, v1, v2, d.rwmat, wkser, d.nser, d.iyrtab, d.serid.data(), d.hdrtxt,
           pad(datfil, 50), unit, maxyrs, maxser);
  }
};

}  // namespace

TEST(Savcen, BaseNameLength) {
  struct Case {
    const char* name;
    int lbase;
    const char* why;
  } cases[] = {
      {"site.rwl", 4, "cut before the dot"},
      {"site.rwl.backup.old", 4, "cut before the first dot"},
      {".rwl", 0, "a leading dot leaves an empty base"},
      {" my data.rwl      ", 8, "leading and inner blanks stay"},
      {"nodot     ", 5, "trailing blanks are not part of the name"},
      {"          ", 0, "blank name"},
  };
  for (const Case& c : cases) EXPECT_EQ(lbasnm(c.name), c.lbase) << c.why;
}

TEST(Savcen, FileNamePerStepAndValue) {
  struct Case {
    char option;
    int v1, v2;
    const char* file;
  } cases[] = {
      {'2', 5, 0, "site_mnsl= 5.txt"},  // two columns: the name holds a blank
      {'2', 50, 0, "site_mnsl=50.txt"},
      {'2', 500, 0, "site_mnsl=500.txt"},
      {'2', 5000, 0, "site_mnsl=5000.txt"},
      {'3', 1850, 0, "site_mxsy=1850.txt"},
      {'4', 850, 0, "site_mnsy= 850.txt"},
      {'5', 1850, 0, "site_trunb=1850.txt"},
      {'6', 1950, 0, "site_truna=1950.txt"},
      {'7', 1900, 1950, "site_comm=1900-1950.txt"},
      {'6', -500, 0, "site_truna=**.txt"},  // below 100: two columns, too narrow
  };
  for (const Case& c : cases) {
    Writer w;
    w.save(c.option, c.v1, c.v2);
    EXPECT_TRUE(w.dir.exists(c.file)) << c.file;
    EXPECT_EQ(testkit::split_lines(w.out.str()),
              (std::vector<std::string>{"", " File for censored data created: " + pad(c.file, 80)}));
  }
  Writer w;
  w.save('2', 50, 0, "site.rwl.backup.old");
  EXPECT_TRUE(w.dir.exists("site_mnsl=50.txt"));
}

TEST(Savcen, WritesHeaderCodesAndSeriesByteForByte) {
  Writer w;
  w.save('2', 50, 0);
  // Header lines whole, the code in columns 85-88; ABC1: one short line with
  // the terminator; XY2: a full decade line with the tag in columns 75-80,
  // then the terminator alone on the next decade's line.
  const std::string expected =
      pad("SITE name line", 84) + "MNSL" + std::string(12, ' ') + "\n" +
      pad("2nd line", 84) + "MNSL" + std::string(12, ' ') + "\n" +
      pad("3rd line", 84) + "MNSL" + std::string(12, ' ') + "\n" +
      "ABC1    1961  1230   500 -9999\n"
      "XY2     1960   100   200   300   400   500   600   700   800   900  1000  mnsl  \n"
      "XY2     1970 -9999\n";
  EXPECT_EQ(w.dir.read("site_mnsl=50.txt"), expected);
  EXPECT_EQ(w.sd->hdrtxt[1].substr(84, 4), "MNSL");  // kept for every later file
}

TEST(Savcen, EmptySetWritesTheHeaderLinesOnly) {
  Writer w;
  w.sd->nser = 0;
  w.save('7', 1800, 2100);
  auto lines = w.dir.lines("site_comm=1800-2100.txt");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[2].substr(84, 4), "COMM");
}

TEST(Savcen, CensoredFileReadsBackAsTheSameSeries) {
  Writer w;
  w.save('5', 1960, 0);
  TextFile f;
  ASSERT_TRUE(file_open_read(f, "site_trunb=1960.txt"));
  std::array<std::string, 3> hdr;
  std::string id(8, ' '), title(100, ' ');
  static float vals[maxyrs];
  int ncall = 0;
  for (int i = 1; i <= 2; ++i) {
    int iyr = 0, n = 0;
    trrw(id, iyr, n, vals, nullptr, ncall, f, 0, "mr", title, "", maxyrs, hdr);
    ASSERT_EQ(id, w.sd->serid[i - 1]);
    ASSERT_EQ(iyr, w.sd->iyrtab(i, 1));
    ASSERT_EQ(n, w.sd->iyrtab(i, 3));
    for (int j = 1; j <= n; ++j) EXPECT_NEAR(vals[j - 1], w.sd->rwmat(j, i), 5e-7) << i << " " << j;
  }
  int iyr = 0, n = 0;
  trrw(id, iyr, n, vals, nullptr, ncall, f, 0, "mr", title, "", maxyrs, hdr);
  EXPECT_EQ(ncall, -999);
  EXPECT_EQ(hdr[0].substr(84, 4), "TRNB");
}
