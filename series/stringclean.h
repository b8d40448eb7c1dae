// Small text routines of the dialogue and the plots.
#pragma once
#include <string>
#include <string_view>

// stringclean: remove every blank from text(1:n), closing up to the left and
// blanking the freed positions at the end; characters after position n are not
// touched. text in/out; n in: at least 1, at most the text's length (a larger n
// is taken as the length).
void stringclean(std::string& text, int n);

// trimmed: text without its trailing blanks (names and identifiers as the
// system and the messages see them).
std::string trimmed(std::string_view text);

// blank: set every character of text to a blank (a text of length 0 stays empty).
void blank(std::string& text);
