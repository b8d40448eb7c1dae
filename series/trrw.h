// The decadal series layouts: Tucson ring widths (ten values a line, a 999 or
// -9999 terminator), Tucson chronology indices (ten value/sample-count pairs a
// line, 9990 fill) and the self-describing "#" block. trrw is the only routine
// that knows these line layouts; datar reads the "#" block for it.
#pragma once
#include <array>
#include <string>
#include <string_view>

#include "platform/files.h"

// What a read call met besides the series itself (the return value of trrw).
enum TrrwStatus {
  trrw_ok = 0,            // as documented: a series, the end of the file, or >25 unreadable lines
  trrw_block_unread = 1,  // a "#" block whose values could not be read (datar's messages shown)
  trrw_cut_off = 2,       // the end of the file came inside a series (no terminator): the
                          // series is dropped (count -999); identifier and first year name it
};

// First year's decade line: how many years the line starting at year y holds
// (the rest of y's decade, 1..10).
int decade_k1(int y);

// trrw: read or write one series in a decadal layout.
//   id      8-character identifier: out (reads); in (writes). In "ir", "******" in its
//           first six characters on entry means: store no sample counts.
//   iyr     first year: out (reads), in (writes).
//   n       count: out, -999 at the end of the file (reads; may exceed capacity, then
//           only the first capacity values are stored); in (writes, nothing when < 1).
//   vals    values, element 1 at vals[0]: out (reads, capacity elements), in (writes).
//   nsamp   sample counts: out ("ir", capacity elements); in ("iw", "cr": written
//           unchanged when nsamp[0] > 0, else every count is 1; may be nullptr = all 1).
//   ncall   call counter (reads): <= 0 marks a file's first call; raised on every
//           call, -999 at the end of the file. Not used by writes.
//   f       the open file, read or written line by line.
//   echo    echo file: every caller passes 0 (none).
//   mode    "mr"/"ir" read ring widths/indices; "mw"/"iw" write them; "cr" indices
//           with a leading identifier line and no trailing fill line.
//   title   100 characters: blanked, then (reads) the first non-data line of the call.
//   tag     6 characters written in columns 75-80 ("mw") or 83-88 ("iw", "cr").
//   capacity  number of elements of vals and nsamp (the caller passes maxyrs); reads.
//   hdrtxt  three 100-character header lines (reads): blanked at the first call,
//           replaced by the non-data lines met.
// Returns a TrrwStatus (writes always trrw_ok).
int trrw(std::string& id, int& iyr, int& n, float* vals, int* nsamp, int& ncall, TextFile& f,
         int echo, std::string_view mode, std::string& title, std::string_view tag, int capacity,
         std::array<std::string, 3>& hdrtxt);

// datar: read one "#" block starting at its announcing line.
//   name     out: 100 characters, the first 80 of the announcing line (or of a later
//            line before the control line, unless it begins "n" and two blanks).
//   n        out: the count of the control line; -999 when the file ended before one.
//   vals     out: values 1..n as read, in final units; capacity elements.
//   iyr      out: the first year of the control line.
//   f        the open file, at the announcing line.
//   capacity elements of vals: a larger count reads no values (the caller refuses it).
// Returns 0 when the values were read, 1 otherwise (read error or early end of the
// file, each with its console line; a count above capacity; no control line).
int datar(std::string& name, int& n, float* vals, int& iyr, TextFile& f, int capacity);
