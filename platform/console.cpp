#include "platform/console.h"

#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <iostream>

#include "platform/files.h"

namespace {
std::istream* con_in = nullptr;
std::ostream* con_out = nullptr;
std::istream& in() { return con_in ? *con_in : std::cin; }
std::ostream& out() { return con_out ? *con_out : std::cout; }
thread_local std::string* captured = nullptr;  // the capture of this thread, if any
// Work under a capture cannot take the console.
void need_console() {
  if (captured) throw ConsoleNeeded{};
}
// Console output that could not be written (its file on a full disk or past
// a file-size limit): the reason, taken right after the failed write, or ""
// while every write has gone through.
std::string console_lost;
bool console_fails() {
  if (!console_lost.empty() || out().good()) return false;
  const int e = errno;
  console_lost = std::string(" Cannot write the console output: ") +
                 (e ? std::strerror(e) : "Input/output error");
  return true;
}
// A run whose questions and results can no longer be shown stops like one
// whose output file cannot be written.
void check_console() {
  if (console_fails()) stop("", 1);
}
}  // namespace

ConsoleAside::ConsoleAside(std::string& text) : prev_(captured) { captured = &text; }
ConsoleAside::~ConsoleAside() { captured = prev_; }

void con_text(std::string_view text) {
  need_console();
  out() << text;
  check_console();
}

void con_redirect(std::istream* i, std::ostream* o) {
  con_in = i;
  con_out = o;
}

void con_line(std::string_view text) {
  if (captured) {
    captured->append(text);
    captured->push_back('\n');
    return;
  }
  out() << text << '\n';
  check_console();
}

void con_prompt(std::string_view text) {
  need_console();
  out() << text;
  out().flush();
  check_console();
}

void con_flush() {
  if (captured) return;
  out().flush();
  check_console();
}

void con_discard_typed() {
  if (con_in || captured || !isatty(STDIN_FILENO)) return;
  tcflush(STDIN_FILENO, TCIFLUSH);
}

bool con_read_line(std::string& line) {
  need_console();
  out().flush();
  check_console();
  line.clear();
  if (!std::getline(in(), line)) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

std::string con_read() {
  std::string line;
  if (!con_read_line(line)) stop(" End of console input", 1);
  return line;
}

void con_pause(std::string_view text) {
  con_line(text);
  con_read();
}

void con_write(std::string_view fmt, std::initializer_list<FVal> items) {
  for (const auto& rec : fmt_write(fmt, items)) con_line(rec);
}

void stop(std::string_view text, int status) {
  need_console();
  // A stop raised while another is handled (records saved on the way out)
  // leaves that one to stand: it is the run's first failure and has been
  // said. What was opened on the way out is closed as by any stop.
  if (std::exception_ptr under_way = std::current_exception()) {
    file_close_all();
    std::rethrow_exception(under_way);
  }
  out().flush();
  console_fails();
  std::string said(text);
  // Output lost at the last close, or console output lost at any time, means
  // the run did not end normally; a run that already failed for another
  // reason keeps its own.
  const std::string lost = file_close_all();
  if (!lost.empty() && status == 0) {
    said = lost;
    status = 1;
  }
  if (!console_lost.empty() && (status == 0 || said.find_first_not_of(' ') == std::string::npos)) {
    said = console_lost;
    status = 1;
  }
  if (said.find_first_not_of(' ') != std::string::npos) std::cerr << said << '\n';
  std::cerr.flush();
  throw RunStop{status, said};
}

bool ConsoleSource::next(std::string& rec) {
  rec = con_read();
  return true;
}
