// The integer format of a typed answer.
#pragma once
#include <string>

// intfrm: left-align a typed answer and build the format it is read with.
//   answer  in/out: any length (10 at every use); leading blanks removed, the
//           characters after them moved to the front, the freed end blank.
//   format  out: 20 characters, "(iN)" left-aligned with N the number of non-blank
//           characters of the answer (inner ones included), the rest blank.
// No failure: an all-blank answer gives "(i0)" and stays as it was.
void intfrm(std::string& answer, std::string& format);
