#include "series/ask_int.h"

#include <string>

#include "platform/console.h"
#include "platform/format.h"
#include "series/intfrm.h"

int ask_int(std::string_view question, std::string_view default_digits, bool* took_default) {
  for (;;) {
    std::string answer(10, ' ');
    con_prompt(question);
    const std::string line = con_read();
    answer.replace(0, std::min<size_t>(line.size(), 10), line.substr(0, 10));
    if (answer[0] == '/') stop("", 0);
    // Only an all-blank answer takes the default; " 5" is left to intfrm, which
    // left-aligns it, so it reads as 5.
    const bool blank = answer.find_first_not_of(' ') == std::string::npos;
    if (took_default) *took_default = blank;
    if (blank)
      answer.replace(0, std::min<size_t>(default_digits.size(), 10), default_digits.substr(0, 10));
    std::string format;
    intfrm(answer, format);
    int value = 0;
    if (fmt_read(format, answer, {FRef(value)}) == fmt_ok) return value;
  }
}
