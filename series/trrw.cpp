#include "series/trrw.h"

#include <cmath>
#include <vector>

#include "platform/console.h"
#include "platform/format.h"

namespace {

// A text cut or blank-padded to n characters.
std::string fit(std::string_view s, size_t n) {
  std::string t(s.substr(0, std::min(s.size(), n)));
  t.resize(n, ' ');
  return t;
}

// NINT of x times 1000, the product formed in single precision, halves away
// from zero. A product too large for an integer gets a value that overflows
// every field, so the writer shows asterisks instead of a wrapped number.
long long nint1000(float x) {
  const float p = x * 1000.0f;
  if (!(std::fabs(p) < 2.0e9f)) return p < 0 ? -2000000000LL : 2000000000LL;
  return std::llround(p);
}

// The three line layouts by the year on the line: 0 for years from -999 up,
// 1 for -9999..-1001, 2 for -1000 and for years at or below -10000.
int layout(int y) {
  if (y >= -999) return 0;
  if (y == -1000 || y <= -10000) return 2;
  return 1;
}

constexpr const char* mw_fmt[3] = {"(a8,i4,10i6)", "(a7,i5,10i6)", "(a6,i6,10i6)"};
constexpr const char* mw_tag_fmt[3] = {"(a8,i4,10i6,t75,a)", "(a7,i5,10i6,t75,a)",
                                       "(a6,i6,10i6,t75,a)"};
constexpr const char* iw_fmt[3] = {"(a6,i4,10(i4,i3),2x,a)", "(a5,i5,10(i4,i3),2x,a)",
                                   "(a4,i6,10(i4,i3),2x,a)"};

// Each line is edited into one reused buffer: the engine writes every series
// of every iteration, and a fresh vector of records per line cost more than
// the editing.
std::vector<FVal> items;
std::string rec_buf;

// Writes the record(s) of fmt and the items to f.
void add_line(TextFile& f, std::string_view fmt) {
  fmt_write(rec_buf, fmt, items);
  file_write_line(f, rec_buf);
}

void write_mw(const std::string& id, int iyr, int n, const float* vals, TextFile& f,
              std::string_view tag) {
  int y = iyr, k = decade_k1(iyr), i = 0;
  for (bool last = false; !last;) {
    items.clear();
    items.emplace_back(std::string_view(id));
    items.emplace_back(y);
    int entries = 0;
    for (int j = 1; j <= k; ++j) {
      ++entries;
      if (i >= n) {
        items.emplace_back(-9999);
        last = true;
        break;
      }
      long long v = nint1000(vals[i++]);
      if (v == 999) v = 1000;  // 999 would read back as the end of a series in hundredths
      items.emplace_back(v);
    }
    if (entries == 10) {
      items.emplace_back(tag);
      add_line(f, mw_tag_fmt[layout(y)]);
    } else {
      add_line(f, mw_fmt[layout(y)]);
    }
    y += entries;
    k = 10;
  }
}

void write_iw(const std::string& id, int iyr, int n, const float* vals, const int* nsamp,
              TextFile& f, std::string_view tag, bool cr) {
  const int ily = iyr + n - 1;
  if (cr)
    file_write(f, (iyr <= -1000 || ily <= -1000) ? "(a6,2i5)" : "(a6,2i4)",
               {std::string_view(id), iyr, ily});
  const bool own_counts = nsamp && nsamp[0] > 0;
  int s = 11 - decade_k1(iyr), y = iyr, i = 0;
  for (;;) {
    if (cr && i >= n) break;
    long long val[10], cnt[10];
    bool last = false;
    for (int p = 0; p < 10; ++p) val[p] = 9990, cnt[p] = 0;
    for (int p = s; p <= 10; ++p) {
      if (i >= n) {
        last = true;
        break;
      }
      val[p - 1] = nint1000(vals[i]);
      cnt[p - 1] = own_counts ? nsamp[i] : 1;
      ++i;
    }
    items.clear();
    items.emplace_back(std::string_view(id));
    items.emplace_back(y);
    for (int p = 0; p < 10; ++p) items.emplace_back(val[p]), items.emplace_back(cnt[p]);
    items.emplace_back(tag);
    add_line(f, iw_fmt[layout(y)]);
    if (last) break;
    y = y - s + 11;
    s = 1;
  }
}

}  // namespace

int decade_k1(int y) {
  const int r = y % 10;  // sign of y
  if (y >= 0) return 10 - r;
  return r == 0 ? 10 : -r;
}

int trrw(std::string& id, int& iyr, int& n, float* vals, int* nsamp, int& ncall, TextFile& f,
         int /*echo*/, std::string_view mode, std::string& title, std::string_view tag,
         int capacity, std::array<std::string, 3>& hdrtxt) {
  title.assign(100, ' ');
  if (mode == "mw") {
    if (n >= 1) write_mw(fit(id, 8), iyr, n, vals, f, fit(tag, 6));
    return trrw_ok;
  }
  if (mode == "iw" || mode == "cr") {
    if (n >= 1) write_iw(fit(id, 8), iyr, n, vals, nsamp, f, fit(tag, 6), mode == "cr");
    return trrw_ok;
  }

  const bool ring = (mode == "mr");
  const bool keep_counts = id.compare(0, 6, "******") != 0;
  n = 0;
  if (ncall <= 0) {
    ncall = 0;
    for (auto& h : hdrtxt) h.assign(100, ' ');
  }
  ++ncall;

  int nondata = 0, ndata = 0;
  std::string line;
  for (;;) {
    if (file_read_line(f, line) != 0) {
      const bool inside = n > 0;
      n = -999;
      ncall = -999;
      return inside ? trrw_cut_off : trrw_ok;
    }
    line = fit(line, 100);
    if (n == 0 && line[79] == '#') {
      file_backspace(f);
      std::string name;
      const int st = datar(name, n, vals, iyr, f, capacity);
      id = fit(name, 8);
      return st == 0 ? trrw_ok : trrw_block_unread;
    }
    if (line.compare(ring ? 8 : 6, 4, "    ") == 0) continue;

    const char* fmt;
    if (ring)
      fmt = line[7] == '-' ? mw_fmt[1] : line[6] == '-' ? mw_fmt[2] : mw_fmt[0];
    else
      fmt = line[5] == '-' ? "(a5,t6,i5,10(i4,i3))"
          : line[4] == '-' ? "(a4,t5,i6,10(i4,i3))"
                           : "(a6,t7,i4,10(i4,i3))";
    std::string lid;
    int ly = 0, e[20] = {};
    int st;
    if (ring)
      st = fmt_read(fmt, line, {FRef(lid, 8), FRef(ly), FRef(e[0]), FRef(e[1]), FRef(e[2]),
                                FRef(e[3]), FRef(e[4]), FRef(e[5]), FRef(e[6]), FRef(e[7]),
                                FRef(e[8]), FRef(e[9])});
    else
      st = fmt_read(fmt, line,
                    {FRef(lid, 8), FRef(ly), FRef(e[0]), FRef(e[1]), FRef(e[2]), FRef(e[3]),
                     FRef(e[4]), FRef(e[5]), FRef(e[6]), FRef(e[7]), FRef(e[8]), FRef(e[9]),
                     FRef(e[10]), FRef(e[11]), FRef(e[12]), FRef(e[13]), FRef(e[14]),
                     FRef(e[15]), FRef(e[16]), FRef(e[17]), FRef(e[18]), FRef(e[19])});
    if (st != fmt_ok) {
      if (++nondata > 25) return trrw_ok;
      const std::string shown(line.data(), line.find_last_not_of(' ') + 1);
      if (nondata == 1) {
        con_line("");
        con_line("title of data:");
        title = line;
      }
      con_line(" " + shown);
      if (nondata <= 3) hdrtxt[nondata - 1] = line;
      continue;
    }

    int k = 10;
    if (++ndata == 1) {
      id = fit(lid, 8);
      iyr = ly;
      k = decade_k1(ly);
    }
    if (ring) {
      for (int j = 0; j < k; ++j) {
        const int v = e[j];
        if (v == -9999) {
          for (int i = 0; i < std::min(n, capacity); ++i) vals[i] = vals[i] * 0.1f;
          return trrw_ok;
        }
        if (v == 999) return trrw_ok;
        if (n < capacity) vals[n] = static_cast<float>(v) * 0.01f;
        ++n;
      }
    } else {
      for (int p = 11 - k; p <= 10; ++p) {
        const int v = e[2 * (p - 1)];
        if (v >= 9990) return trrw_ok;
        if (n < capacity) {
          vals[n] = static_cast<float>(v) * 0.001f;
          if (keep_counts && nsamp) nsamp[n] = e[2 * (p - 1) + 1];
        }
        ++n;
      }
    }
  }
}
