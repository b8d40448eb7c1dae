// Layout helpers of the dialogue's texts: a text with a code or the "==> "
// prompt mark at a fixed column (through the format interpreter, so a text
// longer than the column is overwritten there, as a tab does).
#pragma once
#include <string>
#include <string_view>

// text, then code starting at column col.
std::string at_col(std::string_view text, int col, std::string_view code);
// text with "==> " at column col (50 for the questions of the dialogue).
std::string ask_at(std::string_view text, int col = 50);
