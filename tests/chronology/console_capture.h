// Redirects the console for one test: typed lines from `in`, output kept.
#pragma once
#include <sstream>
#include <string>

#include "platform/console.h"

struct ConsoleCapture {
  std::istringstream in;
  std::ostringstream out;
  explicit ConsoleCapture(const std::string& typed = "") : in(typed) { con_redirect(&in, &out); }
  ~ConsoleCapture() { con_redirect(nullptr, nullptr); }
};
