// Console redirection for the detrending tests: typed answers come from a
// string (RETURN for every pause by default), the output is collected.
#pragma once
#include <sstream>
#include <string>

#include "platform/console.h"

struct ConsoleCapture {
  std::istringstream in;
  std::ostringstream out;
  explicit ConsoleCapture(const std::string& answers = std::string(50, '\n')) : in(answers) {
    con_redirect(&in, &out);
  }
  ~ConsoleCapture() { con_redirect(nullptr, nullptr); }
  std::string text() const { return out.str(); }
  bool has(const std::string& s) const { return out.str().find(s) != std::string::npos; }
};
