// A redirected console for the series tests: typed answers in, console text out.
#pragma once
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/console.h"
#include "tests/testkit/testkit.h"

struct ConsoleCapture {
  std::istringstream in;
  std::ostringstream out;
  explicit ConsoleCapture(const std::string& answers) : in(answers) { con_redirect(&in, &out); }
  ~ConsoleCapture() { con_redirect(nullptr, nullptr); }
  std::vector<std::string> lines() const { return testkit::split_lines(out.str()); }
  std::string text() const { return out.str(); }
};
