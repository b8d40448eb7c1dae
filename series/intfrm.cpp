#include "series/intfrm.h"

#include <algorithm>

#include "platform/format.h"

void intfrm(std::string& answer, std::string& format) {
  const size_t len = answer.size();
  const size_t p = answer.find_first_not_of(' ');
  const size_t lead = (p == std::string::npos) ? 0 : p;
  const size_t nb = len - std::count(answer.begin(), answer.end(), ' ');
  if (lead > 0) {
    // The copy takes nb characters from the first non-blank one, so an inner
    // blank shortens what is kept: "  1 2" becomes "1 " (read as 1).
    std::string moved = answer.substr(lead, nb);
    answer.replace(0, moved.size(), moved);
    std::fill(answer.begin() + nb, answer.end(), ' ');
  }
  format.assign(20, ' ');
  const std::string f = "(i" + std::to_string(nb) + ")";
  format.replace(0, f.size(), f);
}
