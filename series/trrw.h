// The decadal series layouts: Tucson ring widths (ten values a line, a 999 or
// -9999 terminator; the year -1000 written "(a7,i5)" like -1001..-9999),
// Tucson chronology indices (ten value/sample-count pairs a line, 9990 fill)
// and the self-describing "#" block. trrw is the only routine that knows
// these line layouts; datar reads the "#" block for it.
#pragma once
#include <array>
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/files.h"

// What a read call met besides the series itself (the return value of trrw).
enum TrrwStatus {
  trrw_ok = 0,            // as documented: a series, the end of the file, or >25 unreadable lines
  trrw_block_unread = 1,  // a "#" block whose values could not be read (datar's messages shown)
  trrw_cut_off = 2,       // the end of the file came inside a series (no terminator): the
                          // series is dropped (count -999); identifier and first year name it
  // "mw": a value that does not fit the six columns in thousandths (1000 mm or
  // more, say) puts the whole series in hundredths with the 999 end marker.
  trrw_hundredths = 3,    // written in hundredths
  trrw_unfit = 4,         // nothing written: a value fits neither; iyr = its year
};

// Where a read call found its series, for the caller's own lines about it.
struct TrrwFound {
  long line = 0;             // file line of the series' first data line (or "#" line); 0: none
  bool plain_split = false;  // ring widths read with "(a8,i4)" although a "-" stands in
                             // column 7 or 8: the "-" belongs to the identifier
};

// First year's decade line: how many years the line starting at year y holds
// (the rest of y's decade, 1..10).
int decade_k1(int y);

// trrw: read or write one series in a decadal layout.
//   id      8-character identifier: out (reads); in (writes). In "ir", "******" in its
//           first six characters on entry means: store no sample counts.
//   iyr     first year: out (reads), in (writes; "mw" with trrw_unfit: out, the year
//           of the first value that fits neither scale).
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
//   report  reads: a data line after a series' first whose identifier or year does
//           not continue the series (a missing end marker), a line with blank
//           entries and a ring-width line with a 999 or -9999 before more values
//           (read as a value) are named on the console (the first three of a
//           series, then a count) and also written here when given.
//   found   reads, when given: out, where the series was found (TrrwFound).
// Ring widths ("mr"): a line's end marker is its last value when that is 999 or
// -9999 (on a series' first line also one right after its k1 values), the first
// of a run of it; other 999 and -9999 are values. A "-" in column 7 or 8 chooses
// the year's columns unless the series' first two data lines follow by decades
// only with the year in columns 9-12 (then the whole series is read that way).
// Returns a TrrwStatus (writes: trrw_ok, or for "mw" trrw_hundredths or trrw_unfit).
int trrw(std::string& id, int& iyr, int& n, float* vals, int* nsamp, int& ncall, TextFile& f,
         int echo, std::string_view mode, std::string& title, std::string_view tag, int capacity,
         std::array<std::string, 3>& hdrtxt, TextFile* report = nullptr,
         TrrwFound* found = nullptr);

// What the writers of "mw" files do with its two statuses. mw_note_hundredths:
// one console line naming the series written in hundredths. mw_stop_unfit:
// the run stops (status 1) with a text naming the series and the year of the
// value that fits neither scale; every file in cut (the file being written
// first, then any written alongside it) is closed and deleted before, so no
// cut file is left.
void mw_note_hundredths(std::string_view id);
[[noreturn]] void mw_stop_unfit(std::string_view id, int year,
                                std::initializer_list<TextFile*> cut);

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
