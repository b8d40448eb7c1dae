/*
 * Builds the heading, then each matrix row, as one string with every cell closed by a TAB.
 */
#include "chronology/tabit.h"

#include "platform/format.h"

void tabit(const float* matrix, int rows, int columns, int first, int ld, TextFile& f) {
  std::string head = " ncnt\t     freq\t";
  // A partial last group still gets all four labels.
  for (int c = 2; c <= columns; c += 4) {
    // c = 2, 6, 10 give group numbers 1, 2, 3.
    const std::string g = fmt_str("(i2)", {c / 4 + 1});
    for (const char* label : {" power#", "  dens#", "  null#", "95% cl#"}) head += label + g + "\t";
  }
  file_write_line(f, head);
  for (int r = 1; r <= rows; ++r) {
    std::string line = fmt_str("(i5)", {first + r - 1}) + "\t";
    // Neighbouring cells of a row lie ld elements apart.
    for (int c = 1; c <= columns; ++c)
      line += fmt_str("(f9.5)", {matrix[static_cast<size_t>(c - 1) * ld + r - 1]}) + "\t";
    file_write_line(f, line);
  }
}
