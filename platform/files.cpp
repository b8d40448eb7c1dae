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
  if (!f.fp) return false;
  open_files().push_back(&f);
  return true;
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
  while (c != EOF && c != '\n') {
    line.push_back(static_cast<char>(c));
    c = getc_unlocked(f.fp);
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  // Files saved by some editors begin with a UTF-8 byte-order mark; it is
  // not part of the first record's columns.
  if (pos == 0 && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
  f.prev_pos = pos;
  f.at_end = false;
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
    return;
  }
  // A second step back: find the start of the line before the position by
  // scanning backwards (past the line end of the previous line first).
  long pos = std::ftell(f.fp);
  if (pos <= 0) return;
  long p = pos - 1;  // the '\n' that ends the previous line (or its last byte)
  char buf[512];
  long start = 0;
  bool found = false;
  while (p > 0 && !found) {
    long from = p - static_cast<long>(sizeof buf) < 0 ? 0 : p - static_cast<long>(sizeof buf);
    long n = p - from;
    std::fseek(f.fp, from, SEEK_SET);
    if (std::fread(buf, 1, static_cast<size_t>(n), f.fp) != static_cast<size_t>(n)) break;
    for (long q = n - 1; q >= 0; --q)
      if (buf[q] == '\n') {
        start = from + q + 1;
        found = true;
        break;
      }
    p = from;
  }
  std::fseek(f.fp, start, SEEK_SET);
}

void file_rewind(TextFile& f) {
  if (!f.fp) return;
  std::rewind(f.fp);
  f.at_end = false;
  f.prev_pos = -1;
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
