#include "platform/files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace {
// Files currently open, so that a stop can close them all.
std::vector<TextFile*>& open_files() {
  static std::vector<TextFile*> v;
  return v;
}
void unregister(TextFile* f) {
  auto& v = open_files();
  v.erase(std::remove(v.begin(), v.end(), f), v.end());
}
bool open_mode(TextFile& f, std::string_view name, const char* mode, bool writing) {
  if (f.fp) file_close(f);
  f.name = std::string(name);
  f.fp = std::fopen(f.name.c_str(), mode);
  f.writing = writing;
  f.at_end = false;
  f.prev_pos = -1;
  f.line_no = 0;
  if (!f.fp) return false;
  open_files().push_back(&f);
  return true;
}

// Line ends, read side. Files from the tree-ring archive end their lines
// with LF, CR LF, CR CR LF (a CR LF file passed through another CR LF
// conversion) or a lone CR (old Mac files), sometimes mixed in one file; a
// CR left in a line would shift or hide its fixed columns.

// Past the line end that began with the CR just read: a run of CRs and the
// LF after it, or this CR alone when no LF follows the run.
void pass_cr_end(std::FILE* fp) {
  int c = getc_unlocked(fp);
  if (c == '\n') return;
  if (c != '\r') {
    if (c != EOF) std::ungetc(c, fp);
    return;
  }
  const long after_first = std::ftell(fp) - 1;  // rare: two CRs in a row
  while (c == '\r') c = getc_unlocked(fp);
  if (c != '\n') std::fseek(fp, after_first, SEEK_SET);
}

// Start of the line whose line end lies just before pos (a line start).
long start_of_line_before(std::FILE* fp, long pos) {
  char buf[512];
  long from = pos, have = 0;  // buf holds the bytes [from, from + have)
  auto at = [&](long p) -> int {
    if (p < from || p >= from + have) {
      from = std::max(0L, p - static_cast<long>(sizeof buf) + 1);
      have = p - from + 1;
      std::fseek(fp, from, SEEK_SET);
      if (std::fread(buf, 1, static_cast<size_t>(have), fp) != static_cast<size_t>(have)) {
        have = 0;
        return -1;
      }
    }
    return static_cast<unsigned char>(buf[p - from]);
  };
  long p = pos - 1;
  if (at(p) == '\n') {  // LF, CR LF or CRs and LF: one line end
    --p;
    while (p >= 0 && at(p) == '\r') --p;
  } else if (at(p) == '\r') {  // a lone CR
    --p;
  }
  while (p >= 0) {
    const int b = at(p);
    if (b == '\n' || b == '\r' || b < 0) break;
    --p;
  }
  return p + 1;
}
}  // namespace

TextFile::~TextFile() {
  if (fp) file_close(*this);
}

bool TextFile::next(std::string& rec) { return file_read_line(*this, rec) == 0; }

bool file_open_read(TextFile& f, std::string_view name) {
  struct stat st;
  std::string n(name);
  if (stat(n.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
  return open_mode(f, name, "rb", false);
}

bool file_open_write(TextFile& f, std::string_view name) { return open_mode(f, name, "wb", true); }

bool file_open_append(TextFile& f, std::string_view name) { return open_mode(f, name, "ab", true); }

bool file_is_open(const TextFile& f) { return f.fp != nullptr; }

bool file_exists(std::string_view name) {
  struct stat st;
  return stat(std::string(name).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool file_delete(std::string_view name) { return ::unlink(std::string(name).c_str()) == 0; }

int file_read_line(TextFile& f, std::string& line) {
  line.clear();
  if (!f.fp) return -1;
  long pos = std::ftell(f.fp);
  int c = getc_unlocked(f.fp);
  if (c == EOF) {
    f.at_end = true;
    return -1;
  }
  while (c != EOF && c != '\n' && c != '\r') {
    line.push_back(static_cast<char>(c));
    c = getc_unlocked(f.fp);
  }
  if (c == '\r') pass_cr_end(f.fp);
  // Files saved by some editors begin with a UTF-8 byte-order mark; it is
  // not part of the first record's columns.
  if (pos == 0 && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
  f.prev_pos = pos;
  f.at_end = false;
  ++f.line_no;
  return 0;
}

void file_write_line(TextFile& f, std::string_view text) {
  if (!f.fp) return;
  std::fwrite(text.data(), 1, text.size(), f.fp);
  std::fputc('\n', f.fp);
}

void file_backspace(TextFile& f) {
  if (!f.fp || f.at_end) return;
  if (f.prev_pos >= 0) {  // the usual case: back over the line just read
    std::fseek(f.fp, f.prev_pos, SEEK_SET);
    f.prev_pos = -1;
    --f.line_no;
    return;
  }
  // A second step back: from the start of the line stepped over, back to the
  // start of the line before it.
  const long pos = std::ftell(f.fp);
  if (pos <= 0) return;
  std::fseek(f.fp, start_of_line_before(f.fp, pos), SEEK_SET);
  --f.line_no;
}

void file_rewind(TextFile& f) {
  if (!f.fp) return;
  std::rewind(f.fp);
  f.at_end = false;
  f.prev_pos = -1;
  f.line_no = 0;
}

void file_close(TextFile& f) {
  if (!f.fp) return;
  std::fclose(f.fp);
  f.fp = nullptr;
  unregister(&f);
}

void file_close_all() {
  auto v = open_files();
  for (TextFile* f : v) file_close(*f);
}

void file_write(TextFile& f, std::string_view fmt, std::initializer_list<FVal> items) {
  for (const auto& rec : fmt_write(fmt, items)) file_write_line(f, rec);
}

void file_write(TextFile& f, std::string_view fmt, std::span<const FVal> items) {
  for (const auto& rec : fmt_write(fmt, items)) file_write_line(f, rec);
}
