#include "series/pithy.h"

#include <algorithm>

#include "common/constants.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/format.h"
#include "series/stringclean.h"

namespace {

// Text cut or blank-padded to exactly n characters (Fortran character variables).
std::string fixed(std::string_view s, size_t n) {
  std::string t(s.substr(0, std::min(s.size(), n)));
  t.resize(n, ' ');
  return t;
}

// A question of the dialogue: the text after one blank, "==> " at column 50.
void ask(std::string_view text) { con_prompt(fixed(" " + std::string(text), 49) + "==> "); }

// A free-form integer answer; an answer that is not a number asks again.
int ask_free_int(std::string_view text) {
  for (;;) {
    ask(text);
    ConsoleSource cs;
    int v = 0;
    if (free_read(cs, {FRef(v)}) == fmt_ok) return v;
  }
}

void reset(int maxser, int* pithoff, int& usepith) {
  std::fill(pithoff, pithoff + maxser, 0);
  usepith = 0;
}

// The read-error dialogue: "\" ends the run, anything else tries again.
void read_error(const std::string& name) {
  con_line("");
  con_line("          There was an error reading the pith offset ");
  con_line("          values in file  : " + name);
  con_line("          Do you want to try again? or quit?");
  con_prompt("          enter [\\] to quit  : ");
  ConsoleSource cs;
  std::string ans;
  free_read(cs, {FRef(ans, 1)});
  if (ans == "\\") {
    con_line("          Program Terminating ");
    stop("", 0);
  }
}

enum class Attempt { done, read_error, refused };

// One read of the offset file from its start: header lines, then offsets.
Attempt read_offsets(int maxser, int* pithoff, int& usepith, const std::string& name,
                     const std::string& fmt, int nskip, const Matrix<int>& iyrtab, int nser) {
  reset(maxser, pithoff, usepith);
  TextFile f;
  if (!file_open_read(f, trimmed(name))) return Attempt::read_error;
  con_line("");
  con_line(" Reading offset file: " + name);
  std::string line;
  for (int k = 1; k <= nskip; ++k) {
    if (file_read_line(f, line) != 0) {  // fewer lines than headers to skip
      file_close(f);
      return Attempt::read_error;
    }
    con_line(" " + fmt_str("(i2)", {k}) + "Title Line: " + fixed(line, 80));
  }
  usepith = 1;
  for (int i = 1;; ++i) {
    int v = 0;
    std::string msg;
    int st = fmt_read(fmt, f, {FRef(v)}, &msg);
    if (st == fmt_end) {
      file_close(f);
      return Attempt::done;
    }
    if (st != fmt_ok) {
      file_close(f);
      return Attempt::read_error;
    }
    // The regional curve places value j of series i at age offset + j: the
    // offset must keep every value within 1..maxyrs.
    const char* why = nullptr;
    if (v < 0)
      why = "an offset must be 0 or more";
    else if (i <= nser && static_cast<long long>(v) + iyrtab(i, 2) - iyrtab(i, 1) + 1 > maxyrs)
      why = "it puts the series' last ring beyond the oldest biological age";
    if (why) {
      file_close(f);
      con_line(" Pith offset record " + std::to_string(i) + " (" + std::to_string(v) +
               ") refused: " + why);
      return Attempt::refused;
    }
    pithoff[i - 1] = v;
    if (i == maxser) {
      con_line("");
      con_line("          The number of pith offset values read exceeds the");
      con_line("          the dimensions of the array in which they are stored");
      con_line("");
      con_line("          This is a fatal error, there is no recovery ");
      con_line("          Program Terminating ");
      stop("", 1);
    }
  }
}

}  // namespace

void pithy(int maxser, int unit, int* pithoff, int& usepith, const std::string& datfil,
           const Matrix<int>& iyrtab, int nser) {
  (void)unit;
  const std::string shown = fixed(datfil, 50);
  for (;;) {  // the offset question; a refused offset comes back here
    con_line("");
    ask("Use a pith offset file? [T]rue or <[F]>alse");
    std::string ans = con_read();
    char c = ans.empty() ? ' ' : ans[0];
    if (c == ' ' || c == 'F' || c == 'f') {
      reset(maxser, pithoff, usepith);
      return;
    }
    std::string name;
    for (;;) {
      con_line("");
      con_line(" NOTE: the order of pith offsets must follow the order");
      con_line(" of the file raw ring width records: " + shown);
      con_line("");
      ask("Okay? So enter pith offset file name here");
      const std::string typed = con_read();
      name = fixed(typed, 50);
      if (name[0] == '/') stop("", 0);
      // A file that exists but cannot be opened (no permission, not a plain
      // file) is asked for again with the system's reason, as a missing one
      // is: the read-error loop could never succeed with it. A name longer
      // than the 50 characters kept could open another file.
      std::string why;
      if (const size_t len = trimmed(typed).size(); len > 50)
        why = "refused: " + std::to_string(len) + " characters, at most 50 are allowed";
      else if ((why = file_open_problem(trimmed(name))).empty())
        break;
      con_line("");
      con_line("");
      con_line("          File > " + name.substr(0, 25) + " < " + why);
      con_pause("          Hit return to enter a new file name or / to quit program.");
    }
    Attempt got = Attempt::read_error;
    while (got == Attempt::read_error) {
      con_line("");
      con_line("");
      con_line(" Select method to read the offset information:");
      con_line(" Zerido column offset i.e.  <i4>   [1]");
      con_line(" User defined fortran format       [2]");
      int method = ask_free_int("Enter option number");
      con_line("");
      int nskip = ask_free_int("Enter number of header lines to skip [none=0]");
      std::string fmt;
      if (method == 1) {
        fmt = "(i4)";
      } else if (method == 2) {
        con_line("");
        con_line(" Enter format to read just the ");
        con_line(" offset values (within parentheses)");
        ask("[e.g.,(2x,i3)]");
        const std::string typed = con_read();
        fmt = trimmed(fixed(typed, 40));
        std::string msg;
        // Only 40 characters are kept: a longer format would be read cut.
        if (const size_t len = trimmed(typed).size(); len > 40) {
          con_line(" The format " + trimmed(typed) + " cannot be used: " + std::to_string(len) +
                   " characters, at most 40 are allowed");
          read_error(name);
          continue;
        }
        if (!fmt_valid(fmt, &msg)) {
          con_line(" The format " + fmt + " cannot be used: " + msg);
          read_error(name);
          continue;
        }
      } else {
        con_line("");
        con_line("          Please enter 1 or 2 ");
        con_pause("          Hit RETURN and try again.");
        continue;
      }
      got = read_offsets(maxser, pithoff, usepith, name, fmt, nskip, iyrtab, nser);
      if (got != Attempt::done) reset(maxser, pithoff, usepith);  // a failed attempt leaves nothing
      if (got == Attempt::read_error) read_error(name);
    }
    if (got == Attempt::done) return;
  }
}
