// Helpers of the driver tests for lines of the console and the report file:
// padding to a column, the question mark at column 50, finding a stretch of
// lines, and the banner as the report file starts with it.
#pragma once
#include <algorithm>
#include <string>
#include <vector>

namespace screen {

// s padded with blanks to n characters (longer texts stay as they are).
inline std::string pad(std::string s, size_t n) {
  s.resize(std::max(s.size(), n), ' ');
  return s;
}
// A question: text with "==> " at column 50.
inline std::string ask(const std::string& text) { return pad(text, 49) + "==> "; }
// text with code starting at column col.
inline std::string at(const std::string& text, size_t col, const std::string& code) {
  return pad(text, col - 1) + code;
}
inline bool has(const std::vector<std::string>& v, const std::string& l) {
  return std::find(v.begin(), v.end(), l) != v.end();
}
inline size_t count(const std::vector<std::string>& v, const std::string& l) {
  return std::count(v.begin(), v.end(), l);
}
// The n lines after the first one equal to first (a single "not found" line
// when there is none).
inline std::vector<std::string> after(const std::vector<std::string>& v, const std::string& first,
                                      size_t n) {
  auto it = std::find(v.begin(), v.end(), first);
  if (it == v.end()) return {"<" + first + "> not found"};
  ++it;
  return std::vector<std::string>(it, it + std::min<size_t>(n, v.end() - it));
}
// The lines from the first one equal to first to the end.
inline std::vector<std::string> from(const std::vector<std::string>& v, const std::string& first) {
  return std::vector<std::string>(std::find(v.begin(), v.end(), first), v.end());
}
// The banner as the report file starts with it: an empty line, then the box.
inline std::vector<std::string> banner() {
  std::vector<std::string> b = {""};
  for (const char* l :
       {"***********************************", "***                             ***",
        "***    Tarvenhold_Single_QLDX   ***", "***                             ***",
        "***        Creation Date:       ***", "***          08/19/2019         ***",
        "***                             ***", "***     Max Series:  3001       ***",
        "***     Max Years :  9001       ***", "***                             ***",
        "***********************************"})
    b.push_back(std::string(16, ' ') + l);
  return b;
}

}  // namespace screen
