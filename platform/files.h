// Text files opened by name: lines in, lines out, one step back, rewind.
// Every open file is registered so that stop() can close it.
// Output is checked: the first write, flush or close of an output file that
// fails stops the run (status 1) with " Cannot write <name>: <reason>".
#pragma once
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/record.h"

struct TextFile final : RecordSource {
  std::FILE* fp = nullptr;
  std::string name;
  bool writing = false;
  bool at_end = false;    // last read met the end of the file
  long prev_pos = -1;     // start of the line last read, for file_backspace
  long line_no = 0;       // number of the line last read (1 = first line of the file)
  long pos = 0;           // offset of the next byte to read (ftell is a system call)
  bool next(std::string& rec) override;  // RecordSource: file_read_line == 0
  TextFile() = default;
  TextFile(const TextFile&) = delete;  // one owner of the open file
  TextFile& operator=(const TextFile&) = delete;
  ~TextFile() override;
};

// Open for reading; false when the file does not exist or cannot be read.
bool file_open_read(TextFile& f, std::string_view name);
// Open for writing, replacing an existing file; false when it cannot be created.
bool file_open_write(TextFile& f, std::string_view name);
// Open for writing like file_open_write; when the file cannot be created the
// run stops (status 1) with text followed by ": " and the system's reason.
void file_create(TextFile& f, std::string_view name, std::string_view text);
// Open for appending (created when missing).
bool file_open_append(TextFile& f, std::string_view name);
bool file_is_open(const TextFile& f);
bool file_exists(std::string_view name);
// Why a file cannot be read, for the prompts that ask for one again: "" when
// it opens for reading, "not found" when no file of that name exists (a
// folder included), else "cannot be opened: " and the system's reason.
std::string file_open_problem(std::string_view name);
bool file_delete(std::string_view name);
// Read one line. A line ends at LF, at CR LF, at a run of CRs followed by LF,
// and at a CR not followed by LF (old Mac files), so no line holds a CR.
// Returns 0, or -1 at the end of the file; a read that fails stops the run
// (status 1) with " Cannot read <name>: <reason>".
int file_read_line(TextFile& f, std::string& line);
// Write text followed by a line end; a failed write stops the run.
void file_write_line(TextFile& f, std::string_view text);
// Hand what is buffered for an output file to the system; a failure stops the run.
void file_flush(TextFile& f);
// Right after f is opened for writing: hand each line written to it to the
// system at its end, so that a run ended by a signal leaves in the file what
// the file was given (the report file).
void file_flush_lines(TextFile& f);
// Step back over the line last read (again: over the line before it), with
// the line ends file_read_line knows. After an end of file the file stays at
// its end, so the next read gives the end again.
void file_backspace(TextFile& f);
// A place in a file read line by line, to come back to after reading ahead
// any number of lines, the end of the file included: file_return_to puts f
// back as file_mark found it (the next line read, the line numbers, a step
// back over the line read before the mark).
struct FilePlace {
  long pos = 0, prev_pos = -1, line_no = 0;
  bool at_end = false;
};
FilePlace file_mark(const TextFile& f);
void file_return_to(TextFile& f, const FilePlace& place);
void file_rewind(TextFile& f);
// Close f; for an output file whose last buffer cannot be written the run
// stops like a failed write.
void file_close(TextFile& f);
// Close every file still open, never stopping (used by stop()). Returns the
// lost-write line of the first output file whose close failed, else "".
std::string file_close_all();

#include <initializer_list>
#include <span>
#include "platform/format.h"
// Formatted write of every record the format makes, one line each.
void file_write(TextFile& f, std::string_view fmt, std::initializer_list<FVal> items);
void file_write(TextFile& f, std::string_view fmt, std::span<const FVal> items);
