#include "platform/console.h"

#include <termios.h>
#include <unistd.h>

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
}  // namespace

ConsoleAside::ConsoleAside(std::string& text) : prev_(captured) { captured = &text; }
ConsoleAside::~ConsoleAside() { captured = prev_; }

void con_text(std::string_view text) {
  need_console();
  out() << text;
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
}

void con_prompt(std::string_view text) {
  need_console();
  out() << text;
  out().flush();
}

void con_flush() {
  if (!captured) out().flush();
}

void con_discard_typed() {
  if (con_in || captured || !isatty(STDIN_FILENO)) return;
  tcflush(STDIN_FILENO, TCIFLUSH);
}

bool con_read_line(std::string& line) {
  need_console();
  out().flush();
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
  std::string said(text);
  // Output lost at the last close means the run did not end normally; a run
  // that already failed keeps its own reason.
  const std::string lost = file_close_all();
  if (!lost.empty() && status == 0) {
    said = lost;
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
