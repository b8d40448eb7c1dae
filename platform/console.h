// Console of a run: lines out, prompts, one typed line per answer, pauses and
// the stop that ends every run.
#pragma once
#include <iosfwd>
#include <string>
#include <string_view>

// Thrown by stop() after the open files are closed and the stop text written;
// main() turns it into the process exit status. Never catch it except there
// (and in tests, which check the status and text).
struct RunStop {
  int status;        // 0 normal end or the user quit, 1 the run could not complete
  std::string text;  // stop text as given (may be blank)
};

// Write one line (a line end is added).
void con_line(std::string_view text);
// Write a prompt, no line end, flushed so the user sees it before typing.
void con_prompt(std::string_view text);
// Read one typed line, trailing CR and LF removed. At end of console input the
// run stops with " End of console input" and status 1: a dialogue that asks
// again on a bad answer would otherwise loop for ever.
std::string con_read();
// Read one typed line like con_read, but report the end of console input
// (false) instead of stopping: for the last pause of a finished run, where
// the end of input changes nothing.
bool con_read_line(std::string& line);
// Show text as a line, then wait for RETURN.
void con_pause(std::string_view text);
// Flush console output (before every drawing and every prompt).
void con_flush();
// Throw away what was typed but not yet read, when the console's input is a
// terminal (keys pressed while a graph was up); input from a pipe or a file
// is never discarded.
void con_discard_typed();
// End the run: close every open file, write a non-blank stop text to the error
// stream, then throw RunStop{status, text}. When a close loses output of a
// run that was ending with status 0, the lost-write line and status 1 stand
// in place of text and status. A stop raised while a RunStop is being handled
// closes the open files and throws that RunStop again: the first stands.
[[noreturn]] void stop(std::string_view text = "", int status = 0);

// Console text of work done apart from the console (a part of a parallel
// loop): while a ConsoleAside lives, the lines written on its thread are
// kept in its text, and a prompt, a read, a pause or a stop throws
// ConsoleNeeded instead, so that the caller redoes that work on the
// console's own thread, in order.
struct ConsoleNeeded {};
class ConsoleAside {
 public:
  explicit ConsoleAside(std::string& text);
  ~ConsoleAside();
  ConsoleAside(const ConsoleAside&) = delete;
  ConsoleAside& operator=(const ConsoleAside&) = delete;

 private:
  std::string* prev_;
};
// Write text a capture kept to the console, as it stands.
void con_text(std::string_view text);

// Tests and the whole-run harness may redirect the console; nullptr restores
// standard input / output.
void con_redirect(std::istream* in, std::ostream* out);

#include <initializer_list>
#include "platform/format.h"
// Formatted write to the console, every record the format makes as a line.
void con_write(std::string_view fmt, std::initializer_list<FVal> items);
