// Fixed-column records through Fortran-style edit-descriptor formats, and
// free-form (list-directed) reads. The program's own formats, formats typed by
// the user and formats carried in data files all go through this interpreter.
//
// Supported: I (Iw, Iw.m), F, E, ES, EN, D, G (w.d, Ew.dEe), A (A, Aw), L, X,
// nX, T, TL, TR, /, quoted literals ('..' or "..", a doubled quote inside) and
// nH Hollerith text, P scale, BN/BZ, S/SP/SS, ':', repeat counts on descriptors
// and on nested groups, and format reversion (items left at the end of the
// format: a new record, then again from the last top-level group with its
// repeat count, or from the start when there is none). Case and blanks do not
// matter; commas may be left out; the outer parentheses may be left out.
// Parsed formats are cached by their text, so a format per line costs little.
//
// Reads: a short record is padded with blanks (padding is never zeros, even
// under BZ). Blanks in a numeric field are ignored (BN, the default); under BZ
// the blanks after the first non-blank are zeros. An all-blank field reads 0.
// Real fields: [sign] digits [. digits] [exponent], the exponent "E3", "D3",
// "E+3", "+3" or "-3"; without a point the last d digits are decimals; P
// divides a value without an exponent by 10^k. A sign or a point alone reads 0
// (as gfortran); a value out of range is an error. An I field into a real item
// is allowed; a real field into an integer item, numbers into text items and
// text into numbers are errors. A (or A with w > length) gives the rightmost
// length characters of the field; w < length pads with blanks. A literal in a
// read format passes over its width. L reads T/F into an integer item (1/0).
//
// Writes follow gfortran: numbers right-aligned; rounding to nearest on the
// exact binary value, ties to even; "-0.00" for negative values that round to
// zero; the zero before the point of F and E dropped only when the field has no
// room (and for F0.d); a value that does not fit fills the field with
// asterisks; Iw.0 of zero is blank. Aw with w > length right-aligns, w < length
// takes the leftmost w. When the items run out, output stops at the next data
// descriptor (or ':'); the literals before it are written. An integer value
// under F/E/G is written as a real; a real value under I is a fault.
#pragma once
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/record.h"

// Status of a read.
enum { fmt_ok = 0, fmt_error = 1, fmt_end = -1 };

// An item to read into.
struct FRef {
  enum Kind { Int, Real, Double, Text } kind;
  void* p;
  int len;  // Text: the length of the text variable (the result is padded or cut to it)
  FRef(int& v) : kind(Int), p(&v), len(0) {}
  FRef(float& v) : kind(Real), p(&v), len(0) {}
  FRef(double& v) : kind(Double), p(&v), len(0) {}
  FRef(std::string& s, int n) : kind(Text), p(&s), len(n) {}
};

// A value to write.
struct FVal {
  enum Kind { Int, Real, Double, Text } kind;
  long long i = 0;
  double d = 0;  // Real values are stored as their float value
  std::string_view s;
  FVal(int v) : kind(Int), i(v) {}
  FVal(long v) : kind(Int), i(v) {}
  FVal(long long v) : kind(Int), i(v) {}
  FVal(float v) : kind(Real), d(v) {}
  FVal(double v) : kind(Double), d(v) {}
  FVal(std::string_view v) : kind(Text), s(v) {}
  FVal(const char* v) : kind(Text), s(v) {}
  FVal(const std::string& v) : kind(Text), s(v) {}
};

// Check that a format text parses; msg (when given) receives the reason.
bool fmt_valid(std::string_view fmt, std::string* msg = nullptr);

// Formatted read of items from records of src. A short record is padded with
// blanks. Returns fmt_ok, fmt_error (bad format text, a field that is not a
// number; msg says why) or fmt_end (src ended before all items were read).
int fmt_read(std::string_view fmt, RecordSource& src, std::span<const FRef> items,
             std::string* msg = nullptr);
int fmt_read(std::string_view fmt, RecordSource& src, std::initializer_list<FRef> items,
             std::string* msg = nullptr);
// Read from one text held in memory (a '/' or reversion past it is fmt_end).
int fmt_read(std::string_view fmt, std::string_view text, std::span<const FRef> items,
             std::string* msg = nullptr);
int fmt_read(std::string_view fmt, std::string_view text, std::initializer_list<FRef> items,
             std::string* msg = nullptr);

// Formatted write: the records produced (at least one). A value too wide for
// its field fills the field with asterisks. A malformed format is a fault of
// the program's own text: the run stops with a message and status 1.
std::vector<std::string> fmt_write(std::string_view fmt, std::span<const FVal> items);
std::vector<std::string> fmt_write(std::string_view fmt, std::initializer_list<FVal> items);
// The same records joined by '\n' into out, which is cleared first: a caller
// that writes many records keeps one buffer instead of a new vector each time.
void fmt_write(std::string& out, std::string_view fmt, std::span<const FVal> items);
void fmt_write(std::string& out, std::string_view fmt, std::initializer_list<FVal> items);
// The records joined into one text (for a format that makes a single record).
std::string fmt_str(std::string_view fmt, std::initializer_list<FVal> items);
std::string fmt_str(std::string_view fmt, std::span<const FVal> items);
// v edited as by Iw (w > 0) into the w characters at dst; returns dst + w.
// For writers of many fixed-layout lines that edit them without a format.
char* fmt_put_int(char* dst, long long v, int w);

// Free-form read: items separated by blanks, tabs, commas or line ends; goes on
// to the next record while items remain (blank lines are passed over); the rest
// of the last record is passed over; a text item is one token cut or padded to
// its length ('..' or ".." around a token are removed, and the quoted token may
// hold blanks and commas). Two commas in a row are one separator (no null
// values), repeat counts ("3*0") are not read, and a '/' outside quotes ends the
// read with fmt_ok, the items not yet read unchanged. Integers need a token of
// sign and digits ("12.5" is an error); reals may be "5", "5.", ".5", "1e-4",
// "1.5D3", "-3". Returns fmt_ok, fmt_error (a token that does not convert) or
// fmt_end (the records ended before all items were read).
int free_read(RecordSource& src, std::span<const FRef> items, std::string* msg = nullptr);
int free_read(RecordSource& src, std::initializer_list<FRef> items, std::string* msg = nullptr);
int free_read(std::string_view text, std::initializer_list<FRef> items, std::string* msg = nullptr);
// The number of items a free-form read finds in one record.
int free_count(std::string_view text);
