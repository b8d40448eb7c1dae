#include "series/trrw.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/console.h"
#include "platform/format.h"
#include "series/loadlim.h"
#include "series/stringclean.h"

namespace {

// A text cut or blank-padded to n characters.
std::string fit(std::string_view s, size_t n) {
  std::string t(s.substr(0, std::min(s.size(), n)));
  t.resize(n, ' ');
  return t;
}

// NINT of x times the scale (1000 or 100), the product formed in single
// precision, halves away from zero. A product too large for an integer (or
// not a number) gets a value that fits no field.
long long nint_scaled(float x, float scale) {
  const float p = x * scale;
  if (!(std::fabs(p) < 2.0e9f)) return p < 0 ? -2000000000LL : 2000000000LL;
  // llround without the library call: below 2e9 a float plus or minus 0.5 is
  // exact in double (or, for a tiny value, stays between 0.5 and 1), so the
  // truncation rounds halves away from zero as llround does.
  const double d = static_cast<double>(p);
  return static_cast<long long>(d < 0 ? d - 0.5 : d + 0.5);
}
long long nint1000(float x) { return nint_scaled(x, 1000.0f); }

// A ring-width entry as written: 999 would read back as the end of a series
// in hundredths, so it is written 1000 in either scale.
long long mw_entry(float x, float scale) {
  const long long v = nint_scaled(x, scale);
  return v == 999 ? 1000 : v;
}

// An entry reads back as itself: it fits the 6-column field and is not the
// -9999 end marker (999 never is written, see mw_entry).
bool mw_fits(long long v) { return v >= -99999 && v <= 999999 && v != -9999; }

// The entries of the n values in a scale, into e; the first that does not
// fit, or -1.
int mw_first_unfit(const float* vals, int n, float scale, std::vector<long long>& e) {
  e.resize(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    e[i] = mw_entry(vals[i], scale);
    if (!mw_fits(e[i])) return i;
  }
  return -1;
}

// The three line layouts by the year on the line: 0 for years from -999 up,
// 1 for -9999..-1001, 2 for -1000 and for years at or below -10000.
int layout(int y) {
  if (y >= -999) return 0;
  if (y == -1000 || y <= -10000) return 2;
  return 1;
}

// Ring-width lines put -1000 in the layout of -1001..-9999: in "(a6,i6)" a
// 7-character identifier would lose its last character, and other readers of
// the layout, which compare identifiers, would stop on the file. The "-" then
// stands in column 8, which every reader takes as a 5-column year.
int mw_layout(int y) { return y == -1000 ? 1 : layout(y); }

// Identifier columns a line of year y gives the series' identifier, compared
// between its lines: a year read by the "-" of a wider layout leaves a blank
// of the year field among them. A ring-width line of -1000 gives 6 (files
// written with "(a6,i6)") or 7: 6 are compared.
int id_width(bool ring, int y) {
  static constexpr int w[2][3] = {{6, 5, 4}, {8, 7, 6}};
  return w[ring ? 1 : 0][layout(y)];
}

// Ring-width lines: identifier, year, ten entries; a full line has the tag
// from column 75 ("(a8,i4,10i6,t75,a)" and so on). The reader takes the
// same fields.
constexpr const char* mw_fmt[3] = {"(a8,i4,10i6)", "(a7,i5,10i6)", "(a6,i6,10i6)"};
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

// The series in thousandths ending with -9999, or (scale 100) in hundredths
// ending with 999, from its entries (mw_entry). The lines are edited
// directly, without the format interpreter: the engine writes every series of
// every iteration this way.
void write_mw(const std::string& id, int iyr, int n, const long long* entries, TextFile& f,
              std::string_view tag, float scale) {
  static constexpr int id_cols[3] = {8, 7, 6};
  const int marker = scale == 100.0f ? 999 : -9999;
  char line[96];
  int y = iyr, k = decade_k1(iyr), i = 0;
  for (bool last = false; !last;) {
    const int lay = mw_layout(y);
    std::memcpy(line, id.data(), static_cast<size_t>(id_cols[lay]));
    char* p = fmt_put_int(line + id_cols[lay], y, 12 - id_cols[lay]);
    int used = 0;
    for (int j = 1; j <= k; ++j) {
      ++used;
      if (i >= n) {
        p = fmt_put_int(p, marker, 6);
        last = true;
        break;
      }
      p = fmt_put_int(p, entries[i++], 6);
    }
    if (used == 10) {
      *p++ = ' ';
      *p++ = ' ';
      std::memcpy(p, tag.data(), tag.size());
      p += tag.size();
    }
    file_write_line(f, std::string_view(line, static_cast<size_t>(p - line)));
    y += used;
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

namespace {

// A series whose end marker is missing or unreadable runs on into the next
// one: the reader appends the next series' values and dates them on. Its
// later lines then carry another identifier, or a year that is not the next
// decade; each such line is named (the first few of a series, then a count),
// on the console and in the report file. Lines the reader had to read one of
// two ways are named in the same style and counted with them.
struct RunOn {
  static constexpr int shown = 3;
  TextFile* report = nullptr;
  std::string id0;   // identifier columns of the series' first line
  int idw0 = 8;      // their width
  int expect = 0;    // year the next line should carry
  int count = 0;     // lines named (or counted) for this series
  void name(long line_no, const std::string& id, const std::string& what) {
    if (++count <= shown)
      say_read_line(" Line " + std::to_string(line_no) + ": series " + trimmed(id) + what, report);
  }
  void first(const std::string& lid, int idw, int next) {
    id0 = lid;
    idw0 = idw;
    expect = next;
  }
  // A later data line, numbered line_no in the file, with its identifier
  // columns lid (idw of them). Identifiers are compared over the columns both
  // lines give them (years below -999 take some).
  void check(long line_no, const std::string& id, const std::string& lid, int idw, int year) {
    const size_t w = static_cast<size_t>(std::min(idw, idw0));
    if (lid.compare(0, w, id0, 0, w) != 0 || year != expect)
      name(line_no, id, " continues with id " + trimmed(lid) + " year " + std::to_string(year) +
                            " (expected " + std::to_string(expect) +
                            "): check for a missing end marker");
    expect += 10;
  }
  // A data line, numbered line_no, with blank entries among those it is read
  // for (before any end marker): each reads as 0, a ring of width 0, where
  // the line was cut short or its columns moved.
  void blanks(long line_no, const std::string& id, int count_blank) {
    if (count_blank > 0)
      name(line_no, id, " has " + std::to_string(count_blank) +
                            " blank entries read as 0: check for a line cut short");
  }
  // A first line holding values in entries past its first decade's years
  // (and past an end marker right after them): the reader never takes them,
  // since they would be dated as the next line's years.
  void past_decade(long line_no, const std::string& id, int count_past, int iyr, int k1) {
    if (count_past > 0)
      name(line_no, id, " has " + std::to_string(count_past) + " values past its first line's years " +
                            std::to_string(iyr) + " to " + std::to_string(iyr + k1 - 1) +
                            ": not read, check the year of the line");
  }
  // A ring-width line with marker (999 or -9999) among its values, before
  // more values: read as a value, since a series ends only at a line's last.
  void marker_value(long line_no, const std::string& id, int marker) {
    name(line_no, id, " has " + std::to_string(marker) + " before more values on its line: " +
                          (marker == 999 ? "read as a ring" : "read as a negative value") +
                          ", not as its end marker");
  }
};

// Index-layout entries (slots 11 - k to 10) that are blank in the line, up
// to the series' end.
int blank_index_entries(const std::string& line, const int* e, int k) {
  int count = 0;
  for (int p = 11 - k; p <= 10 && e[2 * (p - 1)] < 9990; ++p)
    if (line.compare(static_cast<size_t>(10 + 7 * (p - 1)), 4, "    ") == 0) ++count;
  return count;
}

// Ring-width entry j (0-based) of a line is blank: it reads 0, and it is no value.
bool blank_entry(const std::string& line, int j) {
  return line.compare(static_cast<size_t>(12 + 6 * j), 6, "      ") == 0;
}

bool is_marker(int v) { return v == 999 || v == -9999; }

// Where a ring-width line ends its series: the number of entries before its
// end marker, or -1 when it holds none. e holds the line's ten entries, k the
// number of them that belong to the series (k1 on its first line, first).
// The marker is the line's last value when that is 999 or -9999 (blank
// entries hold no value), on a first line also one in the entry right after
// the k1 values; when the values just before it repeat that marker, the
// first of the run (the rest is padding). A 999 or -9999 with other values
// after it is a value: a ring of 0.999 mm in thousandths is written 999.
int end_entry(const std::string& line, const int* e, int k, bool first) {
  int last = k - 1;
  if (first && k < 10 && is_marker(e[k])) last = k;
  while (last >= 0 && blank_entry(line, last)) --last;
  if (last < 0 || !is_marker(e[last])) return -1;
  int end = last;
  for (int j = last - 1; j >= 0 && (e[j] == e[last] || blank_entry(line, j)); --j)
    if (e[j] == e[last]) end = j;
  return end;
}

// A numeric field of the usual form, blanks, an optional minus and digits
// (or blanks only, which read 0), into v; false for anything else, which the
// format interpreter then reads (or refuses) by the full rules.
bool plain_field(const char* p, int w, int& v) {
  int i = 0;
  while (i < w && p[i] == ' ') ++i;
  if (i == w) {
    v = 0;
    return true;
  }
  const bool minus = p[i] == '-';
  if (minus && ++i == w) return false;
  int a = 0;
  for (; i < w; ++i) {
    if (p[i] < '0' || p[i] > '9') return false;
    a = a * 10 + (p[i] - '0');
  }
  v = minus ? -a : a;
  return true;
}

// A ring-width line of idw identifier columns read as its format mw_fmt
// reads it, when every field has the usual form; false otherwise.
bool plain_ring_line(const std::string& line, int idw, std::string& lid, int& ly, int* e) {
  const char* p = line.data();
  if (!plain_field(p + idw, 12 - idw, ly)) return false;
  for (int j = 0; j < 10; ++j)
    if (!plain_field(p + 12 + 6 * j, 6, e[j])) return false;
  lid.assign(p, static_cast<size_t>(idw));
  lid.resize(8, ' ');
  return true;
}

// A ring-width line (100 characters) read with idw identifier columns (8, 7
// or 6, the formats mw_fmt): identifier lid, year ly, entries e[0..9]; false
// when it is no data line in that split.
bool read_ring_line(const std::string& line, int idw, std::string& lid, int& ly, int* e) {
  if (plain_ring_line(line, idw, lid, ly, e)) return true;
  const char* fmt = idw == 7 ? mw_fmt[1] : idw == 6 ? mw_fmt[2] : mw_fmt[0];
  return fmt_read(fmt, line, {FRef(lid, 8), FRef(ly), FRef(e[0]), FRef(e[1]), FRef(e[2]),
                              FRef(e[3]), FRef(e[4]), FRef(e[5]), FRef(e[6]), FRef(e[7]),
                              FRef(e[8]), FRef(e[9])}) == fmt_ok;
}

// The identifier columns of a ring-width line by the "-" of its year:
// column 8 gives "(a7,i5)", else column 7 "(a6,i6)", else "(a8,i4)".
int dash_width(const std::string& line) {
  return line[7] == '-' ? 7 : line[6] == '-' ? 6 : 8;
}

// A series' first line l1 has a "-" in column 7 or 8: whether to read the
// whole series with the plain "(a8,i4)" split, its "-" then being part of
// the identifier (WNCH01-11713 is WNCH01-1 of 1713). Yes when the "-" split
// gives no year, or a second line that is not the next decade of the first,
// while the plain split makes the two follow (or ends the series on l1);
// otherwise the "-" split, so that real years before -999 read as written.
// The second line is the next data line in either split, past the lines the
// reader passes over (a blank year, a note), up to 25 of them; the lines are
// read ahead from f, which is then put back where it was.
bool plain_split(const std::string& l1, TextFile& f) {
  std::string lid;
  int yp = 0, yd = 0, ep[10], ed[10];
  if (!read_ring_line(l1, 8, lid, yp, ep)) return false;
  const bool dash_year = read_ring_line(l1, dash_width(l1), lid, yd, ed);
  if (dash_year && end_entry(l1, ed, decade_k1(yd), true) >= 0) return false;
  const bool plain_ends = end_entry(l1, ep, decade_k1(yp), true) >= 0;
  if (!dash_year && plain_ends) return true;
  const FilePlace here = file_mark(f);
  std::string l2;
  int y2d = 0, y2p = 0, e2[10];
  bool dash2 = false, plain2 = false;
  for (int passed = 0; passed <= 25 && file_read_line(f, l2) == 0; ++passed) {
    l2 = fit(l2, 100);
    if (l2.compare(8, 4, "    ") == 0) continue;
    dash2 = read_ring_line(l2, dash_width(l2), lid, y2d, e2);
    plain2 = read_ring_line(l2, 8, lid, y2p, e2);
    if (dash2 || plain2) break;
  }
  file_return_to(f, here);
  if (dash_year && dash2 && y2d == yd + decade_k1(yd)) return false;
  return plain_ends || (plain2 && y2p == yp + decade_k1(yp));
}

// Reading "mr" (ring) or "ir": one series, as trrw documents; run_on sees
// every data line after the first.
int read_series(std::string& id, int& iyr, int& n, float* vals, int* nsamp, int& ncall,
                TextFile& f, bool ring, std::string& title, int capacity,
                std::array<std::string, 3>& hdrtxt, RunOn& run_on, TrrwFound& found) {
  const bool keep_counts = id.compare(0, 6, "******") != 0;
  n = 0;
  if (ncall <= 0) {
    ncall = 0;
    for (auto& h : hdrtxt) h.assign(100, ' ');
  }
  ++ncall;

  int nondata = 0, ndata = 0;
  bool plain = false;  // ring widths: the series is read with the "(a8,i4)" split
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
      found.line = f.line_no;
      file_backspace(f);
      std::string name;
      const int st = datar(name, n, vals, iyr, f, capacity);
      id = fit(name, 8);
      return st == 0 ? trrw_ok : trrw_block_unread;
    }
    if (line.compare(ring ? 8 : 6, 4, "    ") == 0) continue;

    std::string lid;
    int ly = 0, e[20] = {};
    int idw, st;
    if (ring) {
      // The identifier's width, and with it the line format, by the "-" of
      // the year, unless the series' own lines show the "-" belongs to it.
      idw = plain ? 8 : dash_width(line);
      if (ndata == 0 && idw != 8 && plain_split(line, f)) {
        plain = true;
        idw = 8;
      }
      st = read_ring_line(line, idw, lid, ly, e) ? fmt_ok : fmt_error;
    } else {
      idw = line[5] == '-' ? 5 : line[4] == '-' ? 4 : 6;
      const char* fmt = idw == 5 ? "(a5,t6,i5,10(i4,i3))"
                      : idw == 4 ? "(a4,t5,i6,10(i4,i3))"
                                 : "(a6,t7,i4,10(i4,i3))";
      st = fmt_read(fmt, line,
                    {FRef(lid, 8), FRef(ly), FRef(e[0]), FRef(e[1]), FRef(e[2]), FRef(e[3]),
                     FRef(e[4]), FRef(e[5]), FRef(e[6]), FRef(e[7]), FRef(e[8]), FRef(e[9]),
                     FRef(e[10]), FRef(e[11]), FRef(e[12]), FRef(e[13]), FRef(e[14]),
                     FRef(e[15]), FRef(e[16]), FRef(e[17]), FRef(e[18]), FRef(e[19])});
    }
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
      found.line = f.line_no;
      found.plain_split = plain;
      run_on.first(lid, std::min(idw, id_width(ring, ly)), ly + k);
    } else {
      run_on.check(f.line_no, id, lid, std::min(idw, id_width(ring, ly)), ly);
    }
    if (ring) {
      const int end = end_entry(line, e, k, ndata == 1);
      const int take = end >= 0 ? end : k;
      int blank = 0, marker = 0;
      for (int j = 0; j < take; ++j) {
        blank += blank_entry(line, j);
        if (marker == 0 && is_marker(e[j])) marker = e[j];
        if (n < capacity) vals[n] = static_cast<float>(e[j]) * 0.01f;
        ++n;
      }
      run_on.blanks(f.line_no, id, blank);
      if (marker != 0) run_on.marker_value(f.line_no, id, marker);
      if (ndata == 1 && k < 10) {
        int past = 0;
        // A run of the marker after it is padding, as at a line's end.
        for (int j = is_marker(e[k]) ? k + 1 : k; j < 10; ++j)
          past += !blank_entry(line, j) && !(is_marker(e[k]) && e[j] == e[k]);
        run_on.past_decade(f.line_no, id, past, iyr, k);
      }
      if (end < 0) continue;
      if (e[end] == -9999)
        for (int i = 0; i < std::min(n, capacity); ++i) vals[i] = vals[i] * 0.1f;
      return trrw_ok;
    }
    run_on.blanks(f.line_no, id, blank_index_entries(line, e, k));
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

}  // namespace

void mw_note_hundredths(std::string_view id) {
  con_line(" Series " + trimmed(id) +
           " does not fit thousandths: written in hundredths with the 999 end marker");
}

void mw_stop_unfit(std::string_view id, int year, std::initializer_list<TextFile*> cut) {
  const std::string name = cut.size() > 0 ? (*cut.begin())->name : std::string();
  for (TextFile* f : cut) {
    if (!file_is_open(*f)) continue;
    file_close(*f);
    file_delete(f->name);
  }
  stop(" Series " + trimmed(id) + ", year " + std::to_string(year) +
           ": a value fits neither thousandths nor hundredths; " + name + " not written",
       1);
}

int decade_k1(int y) {
  const int r = y % 10;  // sign of y
  if (y >= 0) return 10 - r;
  return r == 0 ? 10 : -r;
}

int trrw(std::string& id, int& iyr, int& n, float* vals, int* nsamp, int& ncall, TextFile& f,
         int /*echo*/, std::string_view mode, std::string& title, std::string_view tag,
         int capacity, std::array<std::string, 3>& hdrtxt, TextFile* report, TrrwFound* found) {
  title.assign(100, ' ');
  if (mode == "mw") {
    if (n < 1) return trrw_ok;
    static std::vector<long long> entries;  // as items: the writer runs on one thread
    if (mw_first_unfit(vals, n, 1000.0f, entries) < 0) {
      write_mw(fit(id, 8), iyr, n, entries.data(), f, fit(tag, 6), 1000.0f);
      return trrw_ok;
    }
    const int bad = mw_first_unfit(vals, n, 100.0f, entries);
    if (bad >= 0) {
      iyr += bad;
      return trrw_unfit;
    }
    write_mw(fit(id, 8), iyr, n, entries.data(), f, fit(tag, 6), 100.0f);
    return trrw_hundredths;
  }
  if (mode == "iw" || mode == "cr") {
    if (n >= 1) write_iw(fit(id, 8), iyr, n, vals, nsamp, f, fit(tag, 6), mode == "cr");
    return trrw_ok;
  }

  RunOn run_on;
  run_on.report = report;
  TrrwFound here;
  const int st = read_series(id, iyr, n, vals, nsamp, ncall, f, mode == "mr", title, capacity,
                             hdrtxt, run_on, here);
  if (found) *found = here;
  if (run_on.count > RunOn::shown)
    say_read_line(" Series " + trimmed(id) + ": " + std::to_string(run_on.count - RunOn::shown) +
                      " more such lines",
                  run_on.report);
  return st;
}
