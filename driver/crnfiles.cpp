#include "driver/crnfiles.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "chronology/ftfreq.h"
#include "platform/console.h"
#include "platform/files.h"
#include "plots/plt6.h"
#include "series/trrw.h"

namespace {

// Open name for writing (replacing a file of that name); the run cannot go
// on without its result files.
void open_out(TextFile& f, const std::string& name) {
  file_create(f, name, " Cannot create file: " + name);
}

// The base name datfil(1:lbase) followed by the suffix.
std::string based(const RunStart& rs, std::string_view suffix) {
  return rs.datfil.substr(0, rs.lbase) + std::string(suffix);
}

// The standard error of a year of sample depth 0.
constexpr float see_undef = -99.0f;

// The Tucson code of chronology k (0 standard, 1 signal-free, 2 and 3 their
// stabilised forms); the "raw" wording when no curve was fitted.
std::string_view crncode(int iopt, int k) {
  static constexpr std::array<std::string_view, 4> fitted = {"stdcrn", "ssfcrn", "stdstb",
                                                             "ssfstb"};
  static constexpr std::array<std::string_view, 4> raw = {"rawcrn", "adjcrn", "rawstb", "adjstb"};
  return iopt != 0 ? fitted[k] : raw[k];
}

// Whether every value of a chronology fits the index field: NINT(1000 x)
// from -999 to 9989 (9990 and above end a series when read back, a wider
// value fills the field with asterisks; NaN fits nothing).
bool fits_index(const float* v, int n) {
  for (int i = 0; i < n; ++i) {
    const float p = 1000.0f * v[i];
    if (!(p > -999.5f && p < 9989.5f)) return false;
  }
  return true;
}

}  // namespace

int crncol(SeriesData& sd, const RunStart& rs, const RunOptions& op, KorvaneResults& res) {
  const int ify = sd.iyrtab(sd.nser + 1, 1);
  const int nyr = sd.iyrtab(sd.nser + 1, 2) - ify + 1;
  for (int i = 1; i <= nyr; ++i) {
    res.crnstd(i, 1) = res.crnstd0(i, 1);
    res.crnstd(i, 2) = res.crnstd0(i, 2);
  }

  TextFile f;
  open_out(f, based(rs, "_crns_col.txt"));
  const bool stb = op.nw > 0;
  // Headings by [no curve fitted][a running-RBAR window].
  static constexpr const char* heads[2][2] = {
      {"  Year  SSize  StdCrn  SsfCrn  StdSig  SsfSig  StdSee  SsfSee",
       "  Year  SSize  StdCrn  SsfCrn  StdSig  SsfSig  StdSee  SsfSee  StdStb  SsfStb"},
      {"  Year  SSize  RawCrn  AdjCrn  RawSig  AdjSig  RawSee  AdjSee",
       "  Year  SSize  RawCrn  AdjCrn  RawSig  AdjSig  RawSee  AdjSee  RawStb  AdjStb"}};
  file_write_line(f, heads[op.iopt == 0][stb]);

  int nsp = 0;
  for (int i = 1; i <= nyr; ++i) {
    const float s = std::sqrt(static_cast<float>(res.nc[i - 1]));
    // A year no series covers has no standard error: the marker of an
    // undefined statistic (a blank-separated field), not a division by zero.
    const float see1 = s > 0.0f ? res.crnstd(i, 2) / s : see_undef;
    const float see2 = s > 0.0f ? res.crnssf(i, 2) / s : see_undef;
    if (stb)
      file_write(f, "(2i6,1x,12f8.3)",
                 {ify + i - 1, res.nc[i - 1], res.crnstd(i, 1), res.crnssf(i, 1), res.crnstd(i, 2),
                  res.crnssf(i, 2), see1, see2, res.crnstb(i, 1), res.crnstb(i, 2)});
    else
      file_write(f, "(2i6,1x,10f8.3)",
                 {ify + i - 1, res.nc[i - 1], res.crnstd(i, 1), res.crnssf(i, 1), res.crnstd(i, 2),
                  res.crnssf(i, 2), see1, see2});
    if (static_cast<float>(res.nc[i - 1]) >= 5.0f) {
      ++nsp;
      sd.rwmat(nsp, 1) = stb ? res.crnstb(i, 1) : res.crnstd(i, 1);
      sd.rwmat(nsp, 2) = stb ? res.crnstb(i, 2) : res.crnssf(i, 1);
    }
  }
  file_close(f);
  return nsp;
}

void crntuc(SeriesData& sd, const RunStart& rs, const RunOptions& op, KorvaneResults& res) {
  int ify = sd.iyrtab(sd.nser + 1, 1);
  int nyr = sd.iyrtab(sd.nser + 1, 2) - ify + 1;
  TextFile f;
  open_out(f, based(rs, "_crns_tuc.txt"));
  std::string id = rs.datfil.substr(0, 6) + "  ";
  std::string title(100, ' ');
  float* vals[4] = {res.crnstd.col(1), res.crnssf.col(1), res.crnstb.col(1), res.crnstb.col(2)};
  // A count field holds 3 digits: deeper years are written as 999 rather
  // than as asterisks the index reader cannot take.
  static std::array<int, maxyrs> depth;
  bool capped = false;
  for (int i = 0; i < nyr; ++i) {
    depth[i] = std::min(res.nc[i], 999);
    capped = capped || res.nc[i] > 999;
  }
  if (capped) {
    con_line("");
    con_line(" Sample depths above 999 are written as 999 in the Tucson chronology file");
  }
  const int ncrn = op.nw > 0 ? 4 : 2;
  for (int k = 0; k < ncrn; ++k) {
    const std::string_view code = crncode(op.iopt, k);
    if (!fits_index(vals[k], nyr)) {
      con_line("");
      con_line(" Chronology " + std::string(code) +
               " left out of the Tucson file: an index outside -0.999 to 9.989 does not fit");
      continue;
    }
    sd.hdrtxt[1].replace(82, 6, code);
    sd.hdrtxt[2].replace(82, 6, code);
    for (const std::string& h : sd.hdrtxt) file_write_line(f, h);
    int ncall = 0;
    trrw(id, ify, nyr, vals[k], depth.data(), ncall, f, 0, "iw", title, code, maxyrs, sd.hdrtxt);
  }
  file_close(f);
}

std::string spcname(const std::string& datfil) {
  std::string_view head = std::string_view(datfil).substr(0, 40);
  // A name typed with a leading blank would otherwise end its base at once,
  // and every such run would write (and replace) the same "_spectra.txt".
  head.remove_prefix(std::min(head.find_first_not_of(' '), head.size()));
  const size_t end = head.find_first_of(" .");
  return std::string(head.substr(0, end)) + "_spectra.txt";
}

void crnspec(SeriesData& sd, const RunStart& rs, const RunOptions& op, int nsp, float* wkser) {
  static Matrix<float> spcmat(maxser, 3);
  static std::array<float, maxyrs> acov, freq, spec;
  const int nlag = nsp <= 1000 ? nsp / 3 : nsp / 5;
  const int nfreq = nlag + 1;
  const int ispec[6] = {0, nsp, 1, nlag, 0, 0};
  const float rspec[2] = {1.0f, 0.0f};
  float stats[2];
  int nlow = 0;
  bool ok = true;
  for (int k = 1; k <= 2; ++k) {
    for (int j = 1; j <= nsp; ++j) wkser[j - 1] = sd.rwmat(j, k);
    int ierr = ftfreq_ok;
    ftfreq(wkser, ispec, rspec, stats, acov.data(), freq.data(), spec.data(), ierr);
    if (ierr != ftfreq_ok) {
      // Nothing was computed: say so rather than plot and write stale values.
      con_line("");
      con_write(
          "(1x,'Power spectra not computed: ',i5,' years of sample depth 5 or more, 9 needed')",
          {nsp});
      ok = false;
      break;
    }
    for (int j = 1; j <= nfreq; ++j) {
      spcmat(j, 1) = freq[j - 1];
      spcmat(j, k + 1) = spec[j - 1];
    }
    nlow = nlowfreq(freq.data(), nfreq);
  }

  const bool fitted = op.iopt != 0;
  if (ok) {
    plt6(maxser, maxser, 3, nfreq, spcmat, fitted ? "STD Power Spectrum" : "RAW Power Spectrum",
         fitted ? "SSF Power Spectrum" : "ADJ Power Spectrum");
    plt6(maxser, maxser, 3, nlow, spcmat, "RAW >10Yr Spectrum",
         fitted ? "SSF >10Yr Spectrum" : "ADJ >10Yr Spectrum");
  }

  TextFile f;
  open_out(f, spcname(rs.datfil));
  file_write_line(f, fitted ? " FREQUENCY   POWER_STD_CRN   POWER_SSF_CRN"
                            : " FREQUENCY   POWER_RAW_CRN   POWER_ADJ_CRN");
  if (ok)
    for (int j = 1; j <= nfreq; ++j)
      file_write(f, "(f9.5,f14.5,F16.5)", {spcmat(j, 1), spcmat(j, 2), spcmat(j, 3)});
  file_close(f);
}

void crnfiles(SeriesData& sd, RunStart& rs, const RunOptions& op, KorvaneResults& res,
              KorvaneWork& wk) {
  const int nsp = crncol(sd, rs, op, res);
  crntuc(sd, rs, op, res);
  crnspec(sd, rs, op, nsp, wk.wkser.data());
  // The report stays open until the stop; what it still holds in its buffer
  // must reach the disk before the run is called normal.
  file_flush(rs.rpt);
  con_line("");
  con_line(std::string(" Normal termination of Tarvenhold_Version ") + version_label);
  con_line("");
  con_prompt(" Hit RETURN to Quit");
  // Every file is written by now: the end of console input here still ends
  // the run normally.
  std::string ans;
  con_read_line(ans);
  stop("", 0);
}
