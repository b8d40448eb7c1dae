#include <algorithm>
#include <array>
#include <string>

#include "platform/console.h"
#include "platform/format.h"
#include "series/dathlp.h"

namespace {

const char* const ruler_first =
    "     .........1.........2.........3.........4........."
    "5.........6.........7.........8.........9.........10";
const char* const ruler_again =
    "     .........1.........2.........3.........4........"
    "5.........6.........7.........8.........9.........10";

// A line as the viewer shows it: cut or padded to 100 characters, TABs as
// blanks. (Blanking every TAB is what the flag set at the first TAB line gives:
// no line before that one holds a TAB.)
std::string view_text(const std::string& line) {
  std::string t = line.substr(0, std::min<size_t>(line.size(), 100));
  t.resize(100, ' ');
  std::replace(t.begin(), t.end(), '\t', ' ');
  return t;
}

void show_line(int count, const std::string& text) {
  con_line(fmt_str("(1x,i3,1x,a)", {count, std::string_view(text)}));
}

void show_count(int count) {
  con_line("");
  con_line("end-of-snoop: " + fmt_str("(i5)", {count}) + " lines read");
}

}  // namespace

void snoop(TextFile& unit) {
  file_rewind(unit);
  con_line("");
  con_line("snooping in the data file (first 100 characters/line):");
  con_line(ruler_first);
  for (;;) {
    int count = 0;
    bool to_end = false;
    std::array<std::string, 5> last5;  // the last five lines read, by count mod 5
    std::string line;
    while (file_read_line(unit, line) == 0) {
      ++count;
      last5[count % 5] = view_text(line);
      if (to_end) continue;
      show_line(count, last5[count % 5]);
      if (count % 5 != 0) continue;
      con_line("");
      con_prompt("more <ret>, read to end <e>, return to main program <m> ");
      const std::string a = con_read();
      const char c = a.empty() ? ' ' : a[0];
      if (c == 'e' || c == 'E') {
        to_end = true;
      } else if (c == 'm' || c == 'M') {
        file_rewind(unit);
        show_count(count);
        return;
      } else {
        con_line(ruler_again);
      }
    }
    if (to_end) {
      con_line("");
      con_line("last 5 lines in file (first 80 characters):");
      con_line(ruler_again);
      for (int i = count - 4; i <= count; ++i) show_line(i, last5[i % 5]);
    }
    file_rewind(unit);
    show_count(count);
    con_line("");
    con_prompt("more <ret> or return to main program <m> ");
    const std::string a = con_read();
    if (!a.empty() && (a[0] == 'm' || a[0] == 'M')) return;
  }
}
