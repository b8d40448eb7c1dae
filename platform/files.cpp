#include "platform/files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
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
  f.line_no = 0;
  f.pos = 0;
  if (!f.fp) return false;
  open_files().push_back(&f);
  return true;
}

// Line ends, read side. Files from the tree-ring archive end their lines
// with LF, CR LF, CR CR LF (a CR LF file passed through another CR LF
// conversion) or a lone CR (old Mac files), sometimes mixed in one file; a
// CR left in a line would shift or hide its fixed columns.

// Past the line end that began with the CR just read at offset cr: a run of
// CRs and the LF after it, or this CR alone when no LF follows the run.
// Returns the offset after the line end.
long pass_cr_end(std::FILE* fp, long cr) {
  int c = getc_unlocked(fp);
  if (c == '\n') return cr + 2;
  if (c != '\r') {
    if (c != EOF) std::ungetc(c, fp);
    return cr + 1;
  }
  long at = cr + 2;  // rare: two CRs in a row
  while ((c = getc_unlocked(fp)) == '\r') ++at;
  if (c == '\n') return at + 1;
  std::fseek(fp, cr + 1, SEEK_SET);
  return cr + 1;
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

// A read that failed (not the end of the file): what was read so far would
// pass for the whole file, so the run stops naming the file and the reason.
[[noreturn]] void read_failed(const TextFile& f) {
  const int err = errno;
  stop(" Cannot read " + f.name + ": " + std::strerror(err != 0 ? err : EIO), 1);
}

// Output was lost: the run stops (status 1) with the lost-write line; stop()
// closes the other files (and leaves a stop already under way to stand).
[[noreturn]] void lost_write(TextFile& f, int err) {
  const std::string text = lost_text(f, err);
  close_quietly(f);
  stop(text, 1);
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

void file_create(TextFile& f, std::string_view name, std::string_view text) {
  if (file_open_write(f, name)) return;
  const int err = errno;
  stop(std::string(text) + ": " + std::strerror(err != 0 ? err : EIO), 1);
}

std::string file_open_problem(std::string_view name) {
  if (!file_exists(name)) return "not found";
  TextFile probe;
  if (file_open_read(probe, name)) return "";
  return std::string("cannot be opened: ") + std::strerror(errno);
}

bool file_delete(std::string_view name) { return ::unlink(std::string(name).c_str()) == 0; }

int file_read_line(TextFile& f, std::string& line) {
  line.clear();
  if (!f.fp) return -1;
  const long pos = f.pos;
  int c = getc_unlocked(f.fp);
  if (c == EOF) {
    if (std::ferror(f.fp)) read_failed(f);
    f.at_end = true;
    return -1;
  }
  while (c != EOF && c != '\n' && c != '\r') {
    line.push_back(static_cast<char>(c));
    c = getc_unlocked(f.fp);
  }
  if (c == EOF && std::ferror(f.fp)) read_failed(f);
  const long end = pos + static_cast<long>(line.size());
  f.pos = c == '\r' ? pass_cr_end(f.fp, end) : c == '\n' ? end + 1 : end;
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

void file_flush_lines(TextFile& f) {
  if (f.fp && f.writing) std::setvbuf(f.fp, nullptr, _IOLBF, BUFSIZ);
}

void file_backspace(TextFile& f) {
  if (!f.fp || f.at_end) return;
  if (f.prev_pos >= 0) {  // the usual case: back over the line just read
    std::fseek(f.fp, f.prev_pos, SEEK_SET);
    f.pos = f.prev_pos;
    f.prev_pos = -1;
    --f.line_no;
    return;
  }
  // A second step back: from the start of the line stepped over, back to the
  // start of the line before it.
  if (f.pos <= 0) return;
  f.pos = start_of_line_before(f.fp, f.pos);
  std::fseek(f.fp, f.pos, SEEK_SET);
  --f.line_no;
}

FilePlace file_mark(const TextFile& f) { return {f.pos, f.prev_pos, f.line_no, f.at_end}; }

void file_return_to(TextFile& f, const FilePlace& place) {
  if (!f.fp) return;
  std::fseek(f.fp, place.pos, SEEK_SET);  // also clears the end-of-file state
  f.pos = place.pos;
  f.prev_pos = place.prev_pos;
  f.line_no = place.line_no;
  f.at_end = place.at_end;
}

void file_rewind(TextFile& f) {
  if (!f.fp) return;
  std::rewind(f.fp);
  f.pos = 0;
  f.at_end = false;
  f.prev_pos = -1;
  f.line_no = 0;
}

void file_close(TextFile& f) {
  const std::string lost = close_quietly(f);
  if (!lost.empty()) stop(lost, 1);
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
