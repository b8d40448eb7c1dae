#include "series/savcen.h"

#include <algorithm>

#include "platform/console.h"
#include "platform/format.h"
#include "series/trrw.h"

int lbasnm(std::string_view datfil) {
  size_t last = datfil.find_last_not_of(' ');
  if (last == std::string_view::npos) return 0;
  size_t dot = datfil.substr(0, last + 1).find('.');
  return static_cast<int>(dot == std::string_view::npos ? last + 1 : dot);
}

namespace {

// The step's file-name suffix and the 4-letter code of the header lines (in
// capitals) and of the series tag (lower case).
struct StepNames {
  const char* suffix;
  const char* code;
  const char* tag;
};

StepNames step_names(char option) {
  switch (option) {
    case '2': return {"_mnsl=", "MNSL", "mnsl  "};
    case '3': return {"_mxsy=", "MXSY", "mxsy  "};
    case '4': return {"_mnsy=", "MNSY", "mnsy  "};
    case '5': return {"_trunb=", "TRNB", "trnb  "};
    case '6': return {"_truna=", "TRNA", "trna  "};
    default: return {"_comm=", "COMM", "comm  "};
  }
}

// The value field of the file name: minimum lengths and truncation years in
// as few columns as they need (2 to 4), start years in 4, a period as two.
std::string value_field(char option, int value1, int value2) {
  if (option == '3' || option == '4') return fmt_str("(i4)", {value1});
  if (option == '7') return fmt_str("(i4,'-',i4)", {value1, value2});
  if (value1 < 100) return fmt_str("(i2)", {value1});
  if (value1 < 1000) return fmt_str("(i3)", {value1});
  return fmt_str("(i4)", {value1});
}

}  // namespace

void savcen(char option, int value1, int value2, const Matrix<float>& rwmat, float* wkser,
            int nser, const Matrix<int>& iyrtab, const std::string* serid,
            std::array<std::string, 3>& hdrtxt, const std::string& datfil, TextFile& unit,
            int maxyrs, int /*maxser*/) {
  const StepNames names = step_names(option);
  std::string name = datfil.substr(0, lbasnm(datfil)) + names.suffix +
                     value_field(option, value1, value2) + ".txt";
  std::string field = name;
  if (field.size() < 80) field.resize(80, ' ');
  file_create(unit, name, " Cannot create the censored data file " + name);
  con_line("");
  con_line(" File for censored data created: " + field);
  for (auto& h : hdrtxt) {
    h.resize(100, ' ');
    h.replace(84, 4, names.code);
    file_write_line(unit, h);
  }
  std::string title(100, ' ');
  int ncall = 0;
  for (int i = 1; i <= nser; ++i) {
    std::string id = serid[i - 1];
    int iyr = iyrtab(i, 1), n = std::clamp(iyrtab(i, 3), 0, maxyrs);
    std::copy(rwmat.col(i), rwmat.col(i) + n, wkser);
    const int st =
        trrw(id, iyr, n, wkser, nullptr, ncall, unit, 0, "mw", title, names.tag, maxyrs, hdrtxt);
    if (st == trrw_unfit) mw_stop_unfit(id, iyr, {&unit});
    if (st == trrw_hundredths) mw_note_hundredths(id);
  }
  file_close(unit);
}
