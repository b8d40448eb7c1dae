#include "series/stringclean.h"

#include <algorithm>

// One pass that keeps the non-blank characters in order gives the same text as
// removing blanks one at a time until none stands before a non-blank character.
void stringclean(std::string& text, int n) {
  if (n < 1) return;
  const size_t len = std::min(static_cast<size_t>(n), text.size());
  auto end = std::remove(text.begin(), text.begin() + len, ' ');
  std::fill(end, text.begin() + len, ' ');
}

void blank(std::string& text) { std::fill(text.begin(), text.end(), ' '); }

std::string trimmed(std::string_view text) {
  const size_t end = text.find_last_not_of(' ');
  return std::string(text.substr(0, end == std::string_view::npos ? 0 : end + 1));
}
