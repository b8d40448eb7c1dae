/*
 * Lays out dialogue lines through a tab format built per call.
 */
#include "driver/dlgtext.h"

#include "platform/format.h"

std::string at_col(std::string_view text, int col, std::string_view code) {
  // Column 45 gives "(a,t45,a)".
  return fmt_str("(a,t" + std::to_string(col) + ",a)", {text, code});
}

std::string ask_at(std::string_view text, int col) { return at_col(text, col, "==> "); }
