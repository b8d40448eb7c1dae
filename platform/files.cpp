#include "platform/files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <vector>

#include "platform/console.h"

namespace {
// Files currently open, so that a stop can close them all. Never destroyed:
// files owned by static storage may be closed after it would have gone.
std::vector<TextFile*>& open_files() {
  static auto* v = new std::vector<TextFile*>;
  return *v;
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

// The line that names a lost write: the file and the system's reason.
std::string lost_text(const TextFile& f, int err) {
  return " Cannot write " + f.name + ": " + std::strerror(err != 0 ? err : EIO);
}

// Close f. For an output file, stdio may only now hand its last buffer to the
// system, so a failure here is a lost write like any other: its line is
// returned ("" when everything reached the file).
std::string close_quietly(TextFile& f) {
  if (!f.fp) return "";
  errno = 0;
  const bool ok = std::fclose(f.fp) == 0;
  const int err = errno;
  f.fp = nullptr;
  unregister(&f);
  return ok || !f.writing ? "" : lost_text(f, err);
}

// Output was lost: the run stops (status 1) with the lost-write line; stop()
// closes the other files. Output lost while a stop is being handled (records
// saved on the way out) leaves that stop to stand: it is the run's first
// failure and has already been said.
[[noreturn]] void stop_lost(const std::string& text) {
  if (std::exception_ptr under_way = std::current_exception()) {
    file_close_all();  // what was opened on the way out is closed as by the stop
    std::rethrow_exception(under_way);
  }
  stop(text, 1);
}

[[noreturn]] void lost_write(TextFile& f, int err) {
  const std::string text = lost_text(f, err);
  close_quietly(f);
  stop_lost(text);
}
}  // namespace

// Quiet: a destructor must not throw. Output files are closed by file_close
// or by stop() before their owners go, so no lost write goes unsaid.
TextFile::~TextFile() { close_quietly(*this); }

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
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), f.fp) != text.size() ||
      std::fputc('\n', f.fp) == EOF)
    lost_write(f, errno);
}

void file_flush(TextFile& f) {
  if (!f.fp || !f.writing) return;
  errno = 0;
  if (std::fflush(f.fp) != 0) lost_write(f, errno);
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
  const std::string lost = close_quietly(f);
  if (!lost.empty()) stop_lost(lost);
}

std::string file_close_all() {
  std::string first;
  auto v = open_files();
  for (TextFile* f : v) {
    const std::string lost = close_quietly(*f);
    if (first.empty()) first = lost;
  }
  return first;
}

void file_write(TextFile& f, std::string_view fmt, std::initializer_list<FVal> items) {
  for (const auto& rec : fmt_write(fmt, items)) file_write_line(f, rec);
}

void file_write(TextFile& f, std::string_view fmt, std::span<const FVal> items) {
  for (const auto& rec : fmt_write(fmt, items)) file_write_line(f, rec);
}
