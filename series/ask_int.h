// The one way the dialogue reads a whole-number answer with a default.
#pragma once
#include <string_view>

// ask_int: show the question (con_prompt; the caller gives it whole, "==> "
// included), read one line and return the whole number it holds.
//   question        in: the prompt text, written as it stands.
//   default_digits  in: the digits taken when the answer is all blank ("0", "51").
// "/" as the first character stops the run (blank stop text, status 0). An answer
// that begins with blanks but holds digits is the number it holds (" 5" is 5). An
// answer that is not a whole number shows the question again, without a message.
// The range test and its message are the caller's.
//   took_default    out (optional): whether the default was taken.
int ask_int(std::string_view question, std::string_view default_digits,
            bool* took_default = nullptr);
