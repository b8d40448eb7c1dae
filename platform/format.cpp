// The format interpreter: Fortran-style edit-descriptor formats given as text,
// for formatted reads and writes of fixed-column records, and the free-form
// (list-directed) reads.
//
// A format text is parsed once into a linear program of instructions (group
// begin / end, data descriptors, control descriptors) and kept in a small
// per-thread cache keyed by the text, because the readers apply the same
// format to every line of large files. Editing follows gfortran where the
// standard leaves a choice: output rounding is to nearest on the exact binary
// value (ties to even, as glibc and gfortran print), a negative value that
// rounds to zero keeps its minus sign ("-0.00"), and the zero before the
// decimal point is dropped only when the field has no room for it.
#include "platform/format.h"

#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/console.h"

namespace {

// ---------------------------------------------------------------- parsing

enum Op : unsigned char {
  OpGroup,     // begin of a group: rep, jump = index of its OpEnd
  OpEnd,       // end of a group: jump = index of its OpGroup
  OpI, OpF, OpE, OpES, OpEN, OpD, OpG, OpA, OpL,  // data descriptors
  OpX,         // move right n (nX, TRn)
  OpTL,        // move left n
  OpT,         // move to column n
  OpSlash,     // rep records
  OpColon,
  OpLit,       // literal text: lit_off, lit_len into Format::lits
  OpP,         // scale factor n
  OpBN, OpBZ, OpS, OpSP, OpSS,
};

bool is_data(Op op) { return op >= OpI && op <= OpL; }

struct Instr {
  Op op;
  int rep = 1;
  int w = -1;  // -1: not given
  int d = -1;
  int e = -1;  // exponent digits (E, D, G) or minimum digits m (I)
  int n = 0;   // X, T, TL, P count
  int jump = -1;
  int lit_off = 0, lit_len = 0;
};

struct Format {
  std::vector<Instr> code;
  std::string lits;
  int rev_pc = 0;          // where reversion restarts
  bool has_data = false;   // some data descriptor in the whole format
  bool rev_has_data = false;  // some data descriptor from rev_pc on
  std::string err;         // non-empty: the text is malformed, and why
};

constexpr int kMaxDepth = 32;
constexpr int kMaxColumn = 1 << 24;     // columns a record may reach by X, T and TR
constexpr long kMaxSteps = 10'000'000;  // control steps between two data descriptors

struct Parser {
  std::string_view s;
  size_t i = 0;
  Format& f;
  std::string err;

  Parser(std::string_view text, Format& fmt) : s(text), f(fmt) {}

  void skip_ws() {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  }
  char peek() {
    skip_ws();
    return i < s.size() ? static_cast<char>(std::toupper(static_cast<unsigned char>(s[i]))) : '\0';
  }
  bool fail(const std::string& why) {
    if (err.empty()) err = why + " at position " + std::to_string(i + 1);
    return false;
  }
  // Unsigned integer (blanks inside are allowed, as in Fortran formats).
  bool number(int& v) {
    skip_ws();
    if (i >= s.size() || !std::isdigit(static_cast<unsigned char>(s[i]))) return false;
    long long x = 0;
    while (true) {
      skip_ws();
      if (i >= s.size() || !std::isdigit(static_cast<unsigned char>(s[i]))) break;
      x = x * 10 + (s[i] - '0');
      if (x > 1000000) return fail("number too large");
      ++i;
    }
    v = static_cast<int>(x);
    return true;
  }
  bool parse_list(int depth, char close);
  bool parse_item(int depth);
  bool descriptor(int rep, bool has_rep);
  void emit(const Instr& in) { f.code.push_back(in); }
};

bool Parser::parse_list(int depth, char close) {
  // Items separated by commas; commas may be left out where the next item
  // begins unambiguously (after /, :, P, literals), as Fortran allows.
  while (true) {
    char c = peek();
    if (c == '\0') {
      if (close) return fail("missing ')'");
      return true;
    }
    if (c == ')') {
      if (!close) return fail("unmatched ')'");
      return true;
    }
    if (c == ',') {
      ++i;
      continue;
    }
    if (!parse_item(depth)) return false;
  }
}

bool Parser::parse_item(int depth) {
  char c = peek();
  if (c == '\'' || c == '"') {
    char q = s[i++];
    std::string lit;
    while (true) {
      if (i >= s.size()) return fail("unterminated quoted text");
      if (s[i] == q) {
        if (i + 1 < s.size() && s[i + 1] == q) {
          lit.push_back(q);
          i += 2;
          continue;
        }
        ++i;
        break;
      }
      lit.push_back(s[i++]);
    }
    Instr in{OpLit};
    in.lit_off = static_cast<int>(f.lits.size());
    in.lit_len = static_cast<int>(lit.size());
    f.lits += lit;
    emit(in);
    return true;
  }
  // A signed number can only be a scale factor.
  bool neg = false, has_sign = false;
  if (c == '-' || c == '+') {
    neg = c == '-';
    has_sign = true;
    ++i;
  }
  int rep = 1;
  bool has_rep = number(rep);
  if (!err.empty()) return false;
  if (has_sign && !has_rep) return fail("sign without a number");
  c = peek();
  if (c == 'P') {
    if (!has_rep) return fail("P needs a scale factor before it");
    ++i;
    Instr in{OpP};
    in.n = neg ? -rep : rep;
    emit(in);
    return true;
  }
  if (has_sign) return fail("a signed number must be followed by P");
  if (c == '(') {
    if (rep == 0) return fail("repeat count of zero");
    if (depth + 1 >= kMaxDepth) return fail("groups nested too deeply");
    ++i;
    int begin = static_cast<int>(f.code.size());
    Instr g{OpGroup};
    g.rep = rep;
    emit(g);
    if (depth == 0) f.rev_pc = begin;  // last top-level group so far
    if (!parse_list(depth + 1, ')')) return false;
    ++i;  // ')'
    Instr e{OpEnd};
    e.jump = begin;
    f.code[begin].jump = static_cast<int>(f.code.size());
    emit(e);
    return true;
  }
  if (c == 'H' && has_rep) {  // Hollerith nHtext
    ++i;
    if (rep == 0 || i + rep > s.size()) return fail("Hollerith text runs past the end");
    Instr in{OpLit};
    in.lit_off = static_cast<int>(f.lits.size());
    in.lit_len = rep;
    f.lits.append(s.substr(i, rep));
    i += rep;
    emit(in);
    return true;
  }
  return descriptor(rep, has_rep);
}

bool Parser::descriptor(int rep, bool has_rep) {
  char c = peek();
  if (c == '\0') return fail("repeat count without a descriptor");
  size_t at = i;
  ++i;
  auto next_is = [&](char ch) {
    skip_ws();
    if (i < s.size() && std::toupper(static_cast<unsigned char>(s[i])) == ch) {
      ++i;
      return true;
    }
    return false;
  };
  auto need_w = [&](Instr& in, const char* name, bool allow_zero) {
    if (!number(in.w)) return fail(std::string(name) + " needs a field width");
    if (in.w == 0 && !allow_zero) return fail(std::string(name) + " needs a width above zero");
    return true;
  };
  auto need_d = [&](Instr& in, const char* name) {
    if (!next_is('.')) return fail(std::string(name) + " needs w.d");
    if (!number(in.d)) return fail(std::string(name) + " needs digits after the point");
    return true;
  };
  if (rep == 0 && c != 'X') return fail("repeat count of zero");
  Instr in{OpX};
  in.rep = rep;
  switch (c) {
    case 'I':
      in.op = OpI;
      if (!need_w(in, "I", true)) return false;
      if (next_is('.') && !number(in.e)) return fail("I needs digits after the point");
      break;
    case 'F':
      in.op = OpF;
      if (!need_w(in, "F", true) || !need_d(in, "F")) return false;
      break;
    case 'E':
    case 'D':
    case 'G': {
      in.op = c == 'E' ? OpE : c == 'D' ? OpD : OpG;
      if (c == 'E') {
        if (next_is('S')) in.op = OpES;
        else if (next_is('N')) in.op = OpEN;
      }
      const char* name = c == 'D' ? "D" : c == 'G' ? "G" : "E";
      if (!need_w(in, name, c == 'G')) return false;
      if (c == 'G' && in.w == 0) break;
      if (!need_d(in, name)) return false;
      if (c != 'D' && next_is('E')) {
        if (!number(in.e) || in.e == 0) return fail("exponent digits missing");
      }
      break;
    }
    case 'A':
      in.op = OpA;
      if (number(in.w) && in.w == 0) return fail("A needs a width above zero");
      if (!err.empty()) return false;
      break;
    case 'L':
      in.op = OpL;
      if (!need_w(in, "L", false)) return false;
      break;
    case 'X':
      in.op = OpX;
      in.n = has_rep ? rep : 1;
      in.rep = 1;
      break;
    case 'T':
      if (has_rep) return fail("repeat count before T");
      if (next_is('L')) in.op = OpTL;
      else if (next_is('R')) in.op = OpX;
      else in.op = OpT;
      if (!number(in.n)) return fail("T, TL and TR need a column count");
      if (in.op == OpT && in.n == 0) return fail("T needs a column above zero");
      break;
    case '/':
      in.op = OpSlash;
      break;
    case ':':
      if (has_rep) return fail("repeat count before ':'");
      in.op = OpColon;
      break;
    case 'B':
      if (has_rep) return fail("repeat count before BN/BZ");
      if (next_is('N')) in.op = OpBN;
      else if (next_is('Z')) in.op = OpBZ;
      else return fail("B must be BN or BZ");
      break;
    case 'S':
      if (has_rep) return fail("repeat count before S");
      if (next_is('P')) in.op = OpSP;
      else if (next_is('S')) in.op = OpSS;
      else in.op = OpS;
      break;
    default:
      i = at;
      return fail(std::string("unknown edit descriptor '") + s[at] + "'");
  }
  if (is_data(in.op)) f.has_data = true;
  emit(in);
  return true;
}

std::shared_ptr<const Format> parse_format(std::string_view text) {
  auto f = std::make_shared<Format>();
  Parser p(text, *f);
  // The outer parentheses are expected; a text without them is taken as the
  // list itself (formats typed by users sometimes leave them out).
  p.skip_ws();
  bool ok;
  if (p.i < text.size() && text[p.i] == '(') {
    ++p.i;
    ok = p.parse_list(0, ')');
    if (ok) {
      ++p.i;
      p.skip_ws();
      if (p.i < text.size()) ok = p.fail("text after the closing ')'");
    }
  } else if (p.i >= text.size()) {
    ok = p.fail("empty format");
  } else {
    ok = p.parse_list(0, '\0');
  }
  if (!ok) {
    f->err = "bad format \"" + std::string(text) + "\": " + (p.err.empty() ? "malformed" : p.err);
    f->code.clear();
    return f;
  }
  for (size_t k = f->rev_pc; k < f->code.size(); ++k)
    if (is_data(f->code[k].op)) f->rev_has_data = true;
  return f;
}

// Small per-thread cache of parsed formats, keyed by the text.
std::shared_ptr<const Format> get_format(std::string_view text) {
  constexpr int kSlots = 32;
  struct Slot {
    std::string key;
    std::shared_ptr<const Format> f;
  };
  thread_local Slot slots[kSlots];
  thread_local int last = 0, victim = 0;
  if (slots[last].f && slots[last].key == text) return slots[last].f;
  for (int k = 0; k < kSlots; ++k)
    if (slots[k].f && slots[k].key == text) {
      last = k;
      return slots[k].f;
    }
  auto f = parse_format(text);
  Slot& s = slots[victim];
  s.key.assign(text);
  s.f = f;
  last = victim;
  victim = (victim + 1) % kSlots;
  return f;
}

// ---------------------------------------------------------------- execution

// Walks the program: control descriptors are handed to the IO, data
// descriptors are returned one repetition at a time.
struct Machine {
  const Format& f;
  int pc = 0;
  int data_left = 0;
  int stack[kMaxDepth];
  int sp = 0;
  int scale = 0;
  bool bz = false;
  bool plus = false;  // SP in force
  std::string err;

  explicit Machine(const Format& fm) : f(fm) {}

  // Next data descriptor for an item, or nullptr when the format stops
  // (no items left and a data descriptor or ':' or the end is reached), or
  // on an error / end (err set or io reports end through *end).
  template <class IO>
  const Instr* next(IO& io, bool items_left, bool& end) {
    end = false;
    const int n = static_cast<int>(f.code.size());
    // A format like "(1000000(1000000x),i1)" would run for ever between two
    // data descriptors: give up after a bound no real format comes near.
    long steps = 0;
    while (true) {
      if (++steps > kMaxSteps) {
        err = "format runs too long without reaching a data edit descriptor";
        return nullptr;
      }
      if (pc >= n) {
        if (!items_left) return nullptr;
        if (!f.rev_has_data) {
          err = f.has_data ? "no data edit descriptor after the reversion point of the format"
                           : "format has no data edit descriptor for the items";
          return nullptr;
        }
        if (!io.slash()) {
          end = true;
          return nullptr;
        }
        pc = f.rev_pc;
        sp = 0;
        data_left = 0;
        continue;
      }
      const Instr& in = f.code[pc];
      switch (in.op) {
        case OpGroup:
          stack[sp++] = in.rep;
          ++pc;
          break;
        case OpEnd:
          if (sp > 0 && --stack[sp - 1] > 0) {
            pc = in.jump + 1;
          } else {
            if (sp > 0) --sp;
            ++pc;
          }
          break;
        case OpColon:
          if (!items_left) return nullptr;
          ++pc;
          break;
        case OpSlash:
          for (int k = 0; k < in.rep; ++k)
            if (!io.slash()) {
              end = true;
              return nullptr;
            }
          ++pc;
          break;
        case OpX:
          io.pos = io.pos + in.n > kMaxColumn ? kMaxColumn : io.pos + in.n;
          ++pc;
          break;
        case OpTL:
          io.pos = io.pos > in.n ? io.pos - in.n : 0;
          ++pc;
          break;
        case OpT:
          io.pos = in.n - 1;
          ++pc;
          break;
        case OpLit:
          io.literal(std::string_view(f.lits).substr(in.lit_off, in.lit_len));
          ++pc;
          break;
        case OpP:
          scale = in.n;
          ++pc;
          break;
        case OpBN: bz = false; ++pc; break;
        case OpBZ: bz = true; ++pc; break;
        case OpS:
        case OpSS: plus = false; ++pc; break;
        case OpSP: plus = true; ++pc; break;
        default:  // data descriptor
          if (!items_left) return nullptr;
          if (data_left == 0) data_left = in.rep;
          return &in;
      }
    }
  }
  // The data descriptor returned by next() has been used for one item.
  void consumed() {
    if (--data_left == 0) ++pc;
  }
};

// ---------------------------------------------------------------- input conversion

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Copy a field into buf, applying the blank mode: BN drops blanks, BZ turns
// the blanks after the first non-blank into zeros (leading blanks are passed
// over in both, as gfortran does). Returns the length, or -1 when the field is
// too long.
template <size_t N>
int squeeze(std::string_view field, bool bz, char (&buf)[N]) {
  size_t k = 0;
  for (char c : field) {
    if (is_blank(c)) {
      if (!bz || k == 0) continue;
      c = '0';
    }
    if (k + 1 >= N) return -1;
    buf[k++] = c;
  }
  buf[k] = '\0';
  return static_cast<int>(k);
}

// Integer text (sign and digits only). false when it is not an integer or
// does not fit.
bool conv_int(const char* p, int len, long long& out) {
  int k = 0;
  bool neg = false;
  if (k < len && (p[k] == '+' || p[k] == '-')) neg = p[k++] == '-';
  if (k >= len) {  // empty: 0; a sign alone is an error (as in gfortran)
    out = 0;
    return len == 0;
  }
  long long v = 0;
  for (; k < len; ++k) {
    if (p[k] < '0' || p[k] > '9') return false;
    v = v * 10 + (p[k] - '0');
    if (v > 4000000000LL) return false;
  }
  out = neg ? -v : v;
  return true;
}

// Real text: [sign] digits [. digits] [exponent], where the exponent is a
// letter E, D or Q with an optional sign, or a sign alone, then digits. Without
// a decimal point the last d digits are decimals; without an exponent the scale
// factor k divides by 10^k. Converted exactly (strtod / strtof on a canonical
// text) so that single precision items get the correctly rounded value.
bool conv_real(const char* p, int len, int d, int k, bool single, double& out) {
  if (len == 0) {
    out = 0;
    return true;
  }
  char canon[160];
  int c = 0, q = 0;
  if (p[q] == '+' || p[q] == '-') {
    if (p[q] == '-') canon[c++] = '-';
    ++q;
  }
  int ndig = 0, frac = 0;
  bool point = false, any = false;
  for (; q < len; ++q) {
    char ch = p[q];
    if (ch >= '0' && ch <= '9') {
      any = true;
      if (ndig == 0 && ch == '0') {  // leading zeros carry no digits
        if (point) ++frac;
        continue;
      }
      if (ndig < 120) {
        canon[c++] = ch;
        ++ndig;
        if (point) ++frac;
      } else if (!point) {
        --frac;  // digits beyond what is kept still scale the value
      }
    } else if (ch == '.') {
      if (point) return false;
      point = true;
    } else {
      break;
    }
  }
  // No digit at all: a sign and/or a point alone reads as zero (gfortran
  // does so); anything more (an exponent, a letter) is not a number.
  if (!any) {
    if (q < len) return false;
    out = (point && c > 0 && canon[0] == '-') ? -0.0 : 0.0;
    return true;
  }
  long exp = 0;
  bool has_exp = false;
  if (q < len) {
    char ch = static_cast<char>(std::toupper(static_cast<unsigned char>(p[q])));
    if (ch == 'E' || ch == 'D' || ch == 'Q') ++q;
    else if (ch != '+' && ch != '-') return false;
    bool eneg = false;
    if (q < len && (p[q] == '+' || p[q] == '-')) eneg = p[q++] == '-';
    if (q >= len) return false;
    for (; q < len; ++q) {
      if (p[q] < '0' || p[q] > '9') return false;
      if (exp < 100000) exp = exp * 10 + (p[q] - '0');
    }
    if (eneg) exp = -exp;
    has_exp = true;
  }
  if (ndig == 0) {
    out = (c > 0 && canon[0] == '-') ? -0.0 : 0.0;
    return true;
  }
  long e10 = exp - frac - (point ? 0 : d) - (has_exp ? 0 : k);
  // Fast path: few digits and a small power of ten are exact in binary, so
  // one multiplication or division gives the correctly rounded value.
  {
    static const double p10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    bool neg = c > 0 && canon[0] == '-';
    int maxdig = single ? 7 : 15, maxexp = single ? 10 : 22;
    if (ndig <= maxdig && e10 >= -maxexp && e10 <= maxexp) {
      long long m = 0;
      for (int z = neg ? 1 : 0; z < c; ++z) m = m * 10 + (canon[z] - '0');
      if (single) {
        float fm = static_cast<float>(m), pw = static_cast<float>(p10[e10 < 0 ? -e10 : e10]);
        float v = e10 < 0 ? fm / pw : fm * pw;
        out = neg ? -v : v;
      } else {
        double v = e10 < 0 ? static_cast<double>(m) / p10[-e10] : static_cast<double>(m) * p10[e10];
        out = neg ? -v : v;
      }
      return true;
    }
  }
  c += std::snprintf(canon + c, sizeof canon - c, "e%ld", e10);
  if (single) {
    float v = std::strtof(canon, nullptr);
    if (std::isinf(v)) return false;
    out = v;
  } else {
    double v = std::strtod(canon, nullptr);
    if (std::isinf(v)) return false;
    out = v;
  }
  return true;
}

void store_text(const FRef& r, std::string_view v) {
  auto& s = *static_cast<std::string*>(r.p);
  size_t len = static_cast<size_t>(r.len < 0 ? 0 : r.len);
  if (v.size() >= len) {
    s.assign(v.substr(0, len));
  } else {
    s.assign(v);
    s.append(len - v.size(), ' ');
  }
}

const char* kind_name(FRef::Kind k) {
  switch (k) {
    case FRef::Int: return "an integer";
    case FRef::Real:
    case FRef::Double: return "a real";
    default: return "a text";
  }
}

// ---------------------------------------------------------------- formatted read

// The records of a read: the current record, the column, the source.
struct ReadIO {
  RecordSource* src = nullptr;  // nullptr: a single text
  std::string* buf = nullptr;
  std::string_view rec;
  int pos = 0;
  bool slash() {
    pos = 0;
    if (!src || !src->next(*buf)) return false;
    rec = *buf;
    return true;
  }
  void literal(std::string_view t) { pos += static_cast<int>(t.size()); }
  // The field of w columns at the current column (blanks past the record end).
  std::string_view field(int w, char* pad) {
    size_t b = static_cast<size_t>(pos);
    pos += w;
    if (b + w <= rec.size()) return rec.substr(b, w);
    // Short record: the part that exists, padded with blanks.
    size_t have = b < rec.size() ? rec.size() - b : 0;
    if (pad) {
      std::memcpy(pad, rec.data() + b, have);
      std::memset(pad + have, ' ', w - have);
      return std::string_view(pad, w);
    }
    return have ? rec.substr(b, have) : std::string_view();
  }
};

std::string describe(std::string_view field, int col, int w) {
  std::string m = "\"";
  m.append(field);
  m += "\" (columns " + std::to_string(col + 1) + "-" + std::to_string(col + w) + ")";
  return m;
}

int read_items(const Format& f, ReadIO& io, std::span<const FRef> items, std::string* msg) {
  auto error = [&](std::string m) {
    if (msg) *msg = std::move(m);
    return fmt_error;
  };
  if (!f.err.empty()) return error(f.err);
  Machine m(f);
  bool end = false;
  size_t k = 0;
  for (; k < items.size(); ++k) {
    const Instr* in = m.next(io, true, end);
    if (end) return fmt_end;
    if (!in) return error(m.err);
    const FRef& r = items[k];
    int col = io.pos;
    Op op = in->op;
    if (op == OpG) op = r.kind == FRef::Int ? OpI : r.kind == FRef::Text ? OpA : OpF;
    if (op == OpA) {
      if (r.kind != FRef::Text)
        return error(std::string("A edit descriptor given ") + kind_name(r.kind) + " item");
      int len = r.len < 0 ? 0 : r.len;
      int w = in->w < 0 ? len : in->w;
      // A field wider than the variable gives its rightmost characters; a
      // narrower one is padded with blanks (store_text pads).
      std::string_view fld = io.field(w, nullptr);
      size_t full = static_cast<size_t>(w);
      if (full > static_cast<size_t>(len)) {
        // Rightmost len columns of the (blank-padded) field.
        size_t skip = full - len;
        fld = skip < fld.size() ? fld.substr(skip) : std::string_view();
      }
      store_text(r, fld);
    } else if (op == OpL) {
      if (r.kind != FRef::Int) return error(std::string("L edit descriptor given ") + kind_name(r.kind) + " item");
      std::string_view fld = io.field(in->w, nullptr);
      size_t q = 0;
      while (q < fld.size() && is_blank(fld[q])) ++q;
      if (q < fld.size() && fld[q] == '.') ++q;
      char ch = q < fld.size() ? static_cast<char>(std::toupper(static_cast<unsigned char>(fld[q]))) : ' ';
      if (ch != 'T' && ch != 'F') return error("cannot read " + describe(fld, col, in->w) + " as a logical");
      *static_cast<int*>(r.p) = ch == 'T';
    } else {
      if (r.kind == FRef::Text)
        return error("numeric edit descriptor given a text item");
      if (in->w <= 0) return error("a field width of zero cannot be read");
      char buf[200];
      std::string_view fld = io.field(in->w, nullptr);
      int len = squeeze(fld, m.bz, buf);
      // Columns past the end of a short record are padding, not zeros, even
      // under BZ (as gfortran reads them): fld holds only the real columns.
      if (len < 0) return error("field too wide at column " + std::to_string(col + 1));
      if (op == OpI) {
        long long v = 0;
        if (!conv_int(buf, len, v)) return error("cannot read " + describe(fld, col, in->w) + " as an integer");
        if (r.kind == FRef::Int) {
          if (v > INT_MAX || v < INT_MIN) return error("integer " + describe(fld, col, in->w) + " out of range");
          *static_cast<int*>(r.p) = static_cast<int>(v);
        } else if (r.kind == FRef::Real) {
          *static_cast<float*>(r.p) = static_cast<float>(v);
        } else {
          *static_cast<double*>(r.p) = static_cast<double>(v);
        }
      } else {
        if (r.kind == FRef::Int) return error("real edit descriptor given an integer item");
        double v = 0;
        if (!conv_real(buf, len, in->d, m.scale, r.kind == FRef::Real, v))
          return error("cannot read " + describe(fld, col, in->w) + " as a number");
        if (r.kind == FRef::Real) *static_cast<float*>(r.p) = static_cast<float>(v);
        else *static_cast<double*>(r.p) = v;
      }
    }
    m.consumed();
  }
  // The items are done: the rest of the format up to the next data descriptor
  // (or ':' or the end) is still carried out, so a trailing '/' passes over a
  // record.
  m.next(io, false, end);
  if (end) return fmt_end;
  return fmt_ok;
}

// ---------------------------------------------------------------- output conversion

// The records go into one text: the current record is its tail from start.
// With recs set each finished record is moved there; without, records are
// joined by '\n' in the text itself (the caller's reusable buffer).
struct WriteIO {
  std::string own;
  std::string* out = &own;
  size_t start = 0;
  std::vector<std::string>* recs = nullptr;
  int pos = 0;
  WriteIO() = default;
  WriteIO(const WriteIO&) = delete;
  WriteIO& operator=(const WriteIO&) = delete;
  bool slash() {
    if (recs) {
      recs->emplace_back(*out, start);
      out->resize(start);
    } else {
      out->push_back('\n');
      start = out->size();
    }
    pos = 0;
    return true;
  }
  std::string_view rec() const { return std::string_view(*out).substr(start); }
  // Make room for len columns at the current column and return them.
  char* room(size_t len) {
    size_t b = start + static_cast<size_t>(pos);
    if (out->size() < b + len) out->resize(b + len, ' ');
    pos += static_cast<int>(len);
    return out->data() + b;
  }
  void put(const char* p, size_t len) {
    char* r = room(len);
    if (len) std::memcpy(r, p, len);
  }
  void literal(std::string_view t) { put(t.data(), t.size()); }
  void stars(int w) {
    if (w > 0) std::memset(room(static_cast<size_t>(w)), '*', static_cast<size_t>(w));
  }
  // Right-align text in w columns (w == 0: as wide as the text); asterisks
  // when it does not fit.
  void right(const char* p, size_t len, int w) {
    if (w == 0) {
      put(p, len);
      return;
    }
    if (len > static_cast<size_t>(w)) {
      stars(w);
      return;
    }
    char* r = room(static_cast<size_t>(w));
    size_t pad = static_cast<size_t>(w) - len;
    std::memset(r, ' ', pad);
    if (len) std::memcpy(r + pad, p, len);
  }
};

// Exact decimal text of a with prec digits after the point (fixed) or after
// the first digit (scientific), rounded to nearest with ties to even, into buf
// (NUL-terminated). Returns the length; a length >= size means buf was too
// small (nothing usable in it), as snprintf reports. std::to_chars is used
// for speed, with snprintf (the same result) when it does not fit.
int fixed_chars(char* buf, size_t size, double a, int prec) {
  auto r = std::to_chars(buf, buf + size - 1, a, std::chars_format::fixed, prec);
  if (r.ec == std::errc()) {
    *r.ptr = '\0';
    return static_cast<int>(r.ptr - buf);
  }
  return std::snprintf(buf, size, "%.*f", prec, a);
}
int sci_chars(char* buf, size_t size, double a, int prec) {
  auto r = std::to_chars(buf, buf + size - 1, a, std::chars_format::scientific, prec);
  if (r.ec == std::errc()) {
    *r.ptr = '\0';
    return static_cast<int>(r.ptr - buf);
  }
  return std::snprintf(buf, size, "%.*e", prec, a);
}

// Iw.m
void out_int(WriteIO& io, long long v, int w, int m, bool plus) {
  char digits[32];
  unsigned long long a = v < 0 ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
  int n = static_cast<int>(std::to_chars(digits, digits + sizeof digits, a).ptr - digits);
  if (m == 0 && v == 0) {  // Iw.0 of zero: all blanks, even under SP
    if (w > 0) io.right("", 0, w);
    return;
  }
  char buf[64];
  int k = 0;
  if (v < 0) buf[k++] = '-';
  else if (plus) buf[k++] = '+';
  for (int z = n; z < m && k < 40; ++z) buf[k++] = '0';
  std::memcpy(buf + k, digits, n);
  k += n;
  io.right(buf, k, w);
}

bool out_special(WriteIO& io, double x, int w, bool plus) {
  if (!std::isnan(x) && !std::isinf(x)) return false;
  const char* t;
  if (std::isnan(x)) t = "NaN";
  else if (x < 0) t = w >= 9 || w == 0 ? "-Infinity" : "-Inf";
  else if (plus) t = w >= 9 || w == 0 ? "+Infinity" : "+Inf";
  else t = w >= 8 || w == 0 ? "Infinity" : "Inf";
  io.right(t, std::strlen(t), w);
  return true;
}

// Fw.d with scale factor k.
void out_fixed(WriteIO& io, double x, int w, int d, int k, bool plus) {
  if (out_special(io, x, w, plus)) return;
  bool neg = std::signbit(x);
  double a = std::fabs(x);
  std::string num;
  char sbuf[400];
  const char* digits;
  int len;
  int prec = d + k;
  std::unique_ptr<char[]> big;
  if (prec < 0) {
    // Rare (negative scale factor beyond d): the value rounds left of the
    // point. Round the integer part's exact digits, ties to even.
    char ibuf[400];
    int n = std::snprintf(ibuf, sizeof ibuf, "%.0f", std::trunc(a));
    std::string all(ibuf, n);
    double frac = a - std::trunc(a);
    int cut = n + prec;  // digits kept
    std::string kept;
    if (cut > 0) kept = all.substr(0, cut);
    // Compare the dropped part with one half of a unit of the last kept place.
    std::string dropped = cut >= 0 ? all.substr(cut) : std::string(-cut, '0') + all;
    bool up;
    char first = dropped.empty() ? '0' : dropped[0];
    bool rest_zero = dropped.find_first_not_of('0', 1) == std::string::npos && frac == 0;
    if (first > '5' || (first == '5' && !rest_zero)) up = true;
    else if (first == '5') up = !kept.empty() && ((kept.back() - '0') % 2 == 1);
    else up = false;
    if (up) {
      int q = static_cast<int>(kept.size()) - 1;
      while (q >= 0 && kept[q] == '9') kept[q--] = '0';
      if (q >= 0) ++kept[q];
      else kept.insert(0, 1, '1');
    }
    if (kept.empty()) kept = "0";
    a = std::strtod((kept + "e" + std::to_string(-prec)).c_str(), nullptr);  // exact integer
    prec = 0;
  }
  int need = fixed_chars(sbuf, sizeof sbuf, a, prec);
  if (need >= static_cast<int>(sizeof sbuf)) {
    big.reset(new char[need + 1]);
    std::snprintf(big.get(), need + 1, "%.*f", prec, a);
    digits = big.get();
  } else {
    digits = sbuf;
  }
  len = need;
  // Split at the point, shifting it k places right (the scale factor).
  std::string ip, fp;
  const char* dot = std::strchr(digits, '.');
  if (dot) {
    ip.assign(digits, dot);
    fp.assign(dot + 1, digits + len);
  } else {
    ip.assign(digits, len);
  }
  if (k != 0) {  // move the point k places: the value times 10^k
    std::string all = ip + fp;
    long point = static_cast<long>(ip.size()) + k;
    if (point < 0) {
      all.insert(0, static_cast<size_t>(-point), '0');
      point = 0;
    }
    ip = all.substr(0, static_cast<size_t>(point));
    fp = all.substr(static_cast<size_t>(point));
    size_t nz = ip.find_first_not_of('0');
    ip = nz == std::string::npos ? "0" : ip.substr(nz);
    if (fp.size() > static_cast<size_t>(d)) fp.resize(static_cast<size_t>(d));  // zeros left by the rare path
  }
  std::string sign = neg ? "-" : plus ? "+" : "";
  std::string full = sign + ip + "." + fp;
  if (w > 0 && full.size() <= static_cast<size_t>(w)) {
    io.right(full.data(), full.size(), w);
    return;
  }
  // No room (or F0, as narrow as possible): the zero before the point is
  // optional when digits follow it.
  if (ip == "0" && d > 0 && (w == 0 || full.size() - 1 <= static_cast<size_t>(w))) {
    std::string t = sign + "." + fp;
    io.right(t.data(), t.size(), w);
    return;
  }
  if (w == 0) io.right(full.data(), full.size(), 0);
  else io.stars(w);
}

// Exponent part: letter (when it fits) and digits.
bool exponent_text(int ex, int e, char letter, std::string& out) {
  int a = ex < 0 ? -ex : ex;
  char buf[32];
  if (e < 0) {
    if (a <= 99) std::snprintf(buf, sizeof buf, "%c%c%02d", letter, ex < 0 ? '-' : '+', a);
    else if (a <= 999) std::snprintf(buf, sizeof buf, "%c%03d", ex < 0 ? '-' : '+', a);
    else return false;
  } else {
    if (e > 20) return false;  // no field holds such an exponent sensibly
    std::snprintf(buf, sizeof buf, "%c%c%0*d", letter, ex < 0 ? '-' : '+', e, a);
    if (static_cast<int>(std::strlen(buf)) > e + 2) return false;
  }
  out = buf;
  return true;
}

// Significant digits of a (> 0) rounded to n digits, and its decimal exponent
// (a = 0.d1d2... * 10^ex). n >= 1.
void sig_digits(double a, int n, std::string& dig, int& ex) {
  char sbuf[400];
  std::unique_ptr<char[]> big;
  char* buf = sbuf;
  int need = sci_chars(sbuf, sizeof sbuf, a, n - 1);
  if (need >= static_cast<int>(sizeof sbuf)) {  // a very large d
    big.reset(new char[need + 1]);
    buf = big.get();
    std::snprintf(buf, need + 1, "%.*e", n - 1, a);
  }
  // buf: d.ddddde[+-]xx
  dig.clear();
  const char* p = buf;
  for (; *p && *p != 'e'; ++p)
    if (*p != '.') dig.push_back(*p);
  ex = std::atoi(p + 1) + 1;
  if (a == 0) ex = 0;
}

// Ew.dEe, Dw.d, ESw.d, ENw.d with scale factor k.
void out_exp(WriteIO& io, Op op, double x, int w, int d, int e, int k, bool plus) {
  if (out_special(io, x, w, plus)) return;
  bool neg = std::signbit(x);
  double a = std::fabs(x);
  std::string dig, ip, fp;
  int ex = 0;
  char letter = op == OpD ? 'D' : 'E';
  int shown_exp = 0;
  if (op == OpES) {
    sig_digits(a, d + 1, dig, ex);
    ip = dig.substr(0, 1);
    fp = dig.substr(1);
    shown_exp = a == 0 ? 0 : ex - 1;
  } else if (op == OpEN) {
    // Exponent a multiple of 3, one to three digits before the point. The
    // true exponent (from many digits) picks the count before the point; a
    // rounding that carries into the next power of ten picks again.
    sig_digits(a, 17, dig, ex);
    int e3 = a == 0 ? 0 : ex - 1;
    int before = ((e3 % 3) + 3) % 3 + 1;
    sig_digits(a, d + before, dig, ex);
    if (a != 0 && ex - 1 != e3) {
      e3 = ex - 1;
      before = ((e3 % 3) + 3) % 3 + 1;
      sig_digits(a, d + before, dig, ex);
    }
    ip = dig.substr(0, before);
    fp = dig.substr(before);
    shown_exp = e3 - (before - 1);
  } else {
    if (k > d + 1 || k <= -d) {
      io.stars(w);
      return;
    }
    int n = k > 0 ? d + 1 : d + k;
    sig_digits(a, n, dig, ex);
    if (k > 0) {
      ip = dig.substr(0, k);
      fp = dig.substr(k);
    } else {
      ip = "0";
      fp = std::string(-k, '0') + dig;
    }
    shown_exp = a == 0 ? 0 : ex - k;
  }
  std::string et;
  if (!exponent_text(shown_exp, e, letter, et)) {
    io.stars(w);
    return;
  }
  std::string sign = neg ? "-" : plus ? "+" : "";
  std::string full = sign + ip + "." + fp + et;
  if (full.size() <= static_cast<size_t>(w)) {
    io.right(full.data(), full.size(), w);
    return;
  }
  // The zero of the 0.ddd form may go when there is no room; the digit
  // before the point of ES, EN or a positive scale factor is significant.
  bool zero_optional = (op == OpE || op == OpD) && k <= 0;
  if (zero_optional && full.size() - 1 <= static_cast<size_t>(w)) {
    std::string t = sign + "." + fp + et;
    io.right(t.data(), t.size(), w);
    return;
  }
  io.stars(w);
}

// Gw.dEe of a real value.
void out_general(WriteIO& io, double x, int w, int d, int e, int k, bool plus) {
  if (out_special(io, x, w, plus)) return;
  double a = std::fabs(x);
  int s;
  if (a == 0) {
    s = 1;
  } else {
    std::string dig;
    int ex;
    sig_digits(a, d > 0 ? d : 1, dig, ex);
    s = ex;
  }
  if (d > 0 && s >= 0 && s <= d) {
    int n = e < 0 ? 4 : e + 2;
    if (w - n < 1) {
      io.stars(w);
      return;
    }
    // F form in w - n columns then n blanks; a value that does not fit
    // fills all w columns with asterisks.
    WriteIO t;
    out_fixed(t, x, w - n, d - s, 0, plus);
    if (t.own.find('*') != std::string::npos) {
      io.stars(w);
      return;
    }
    t.own.append(static_cast<size_t>(n), ' ');
    io.put(t.own.data(), t.own.size());
    return;
  }
  out_exp(io, OpE, x, w, d, e, k, plus);
}

[[noreturn]] void write_fault(const std::string& why, std::string_view fmt) {
  stop(" Format error: " + why + (why.find(std::string(fmt)) == std::string::npos && !fmt.empty() ? " in \"" + std::string(fmt) + "\"" : ""), 1);
}

}  // namespace

// ---------------------------------------------------------------- API

bool fmt_valid(std::string_view fmt, std::string* msg) {
  auto f = get_format(fmt);
  if (msg) *msg = f->err;
  return f->err.empty();
}

int fmt_read(std::string_view fmt, RecordSource& src, std::span<const FRef> items, std::string* msg) {
  auto f = get_format(fmt);
  if (!f->err.empty()) {
    if (msg) *msg = f->err;
    return fmt_error;
  }
  thread_local std::string shared_buf;
  thread_local int depth = 0;
  std::string local;
  std::string* buf = depth == 0 ? &shared_buf : &local;
  ++depth;
  ReadIO io;
  io.src = &src;
  io.buf = buf;
  int r;
  if (!src.next(*buf)) {
    r = fmt_end;
  } else {
    io.rec = *buf;
    r = read_items(*f, io, items, msg);
  }
  --depth;
  return r;
}

int fmt_read(std::string_view fmt, RecordSource& src, std::initializer_list<FRef> items, std::string* msg) {
  return fmt_read(fmt, src, std::span<const FRef>(items.begin(), items.size()), msg);
}

int fmt_read(std::string_view fmt, std::string_view text, std::span<const FRef> items, std::string* msg) {
  auto f = get_format(fmt);
  ReadIO io;
  io.rec = text;
  return read_items(*f, io, items, msg);
}

int fmt_read(std::string_view fmt, std::string_view text, std::initializer_list<FRef> items, std::string* msg) {
  return fmt_read(fmt, text, std::span<const FRef>(items.begin(), items.size()), msg);
}

namespace {

// Edits the items through fmt into io; the last record is left open.
void write_items(std::string_view fmt, WriteIO& io, std::span<const FVal> items) {
  auto fp = get_format(fmt);
  const Format& f = *fp;
  if (!f.err.empty()) write_fault(f.err, fmt);
  Machine m(f);
  bool end = false;
  const Instr* in = nullptr;
  for (size_t k = 0; k < items.size(); ++k) {
    // Inside a repeated descriptor (10i6) the next item takes the same one,
    // as next() would return it at once.
    if (!in || m.data_left == 0) in = m.next(io, true, end);
    if (!in) write_fault(m.err, fmt);
    const FVal& v = items[k];
    Op op = in->op;
    int w = in->w;
    if (op == OpG) {
      if (v.kind == FVal::Int) op = OpI;
      else if (v.kind == FVal::Text) op = OpA;
    }
    if (op == OpA) {
      if (v.kind != FVal::Text) write_fault("A edit descriptor given a number", fmt);
      std::string_view s = v.s;
      if (w < 0) w = static_cast<int>(s.size());
      if (s.size() >= static_cast<size_t>(w)) {
        io.put(s.data(), static_cast<size_t>(w));
      } else {
        io.right(s.data(), s.size(), w);
      }
    } else if (v.kind == FVal::Text) {
      write_fault("numeric edit descriptor given a text", fmt);
    } else if (op == OpL) {
      bool t = v.kind == FVal::Int ? v.i != 0 : v.d != 0;
      io.right(t ? "T" : "F", 1, w);
    } else if (op == OpI) {
      if (v.kind != FVal::Int) write_fault("I edit descriptor given a real value", fmt);
      out_int(io, v.i, w, in->e, m.plus);
    } else {
      double x = v.kind == FVal::Int ? static_cast<double>(v.i) : v.d;
      if (op == OpF) {
        out_fixed(io, x, w, in->d, m.scale, m.plus);
      } else if (op == OpG) {
        if (w == 0) {
          char b[64];
          int n = std::snprintf(b, sizeof b, "%.*g", v.kind == FVal::Real ? 9 : 17, x);
          io.put(b, n);
        } else {
          out_general(io, x, w, in->d, in->e, m.scale, m.plus);
        }
      } else {
        out_exp(io, op, x, w, in->d, in->e, m.scale, m.plus);
      }
    }
    m.consumed();
  }
  m.next(io, false, end);
}

}  // namespace

std::vector<std::string> fmt_write(std::string_view fmt, std::span<const FVal> items) {
  std::vector<std::string> recs;
  WriteIO io;
  io.recs = &recs;
  write_items(fmt, io, items);
  recs.push_back(std::move(io.own));
  return recs;
}

void fmt_write(std::string& out, std::string_view fmt, std::span<const FVal> items) {
  out.clear();
  WriteIO io;
  io.out = &out;
  write_items(fmt, io, items);
}

void fmt_write(std::string& out, std::string_view fmt, std::initializer_list<FVal> items) {
  fmt_write(out, fmt, std::span<const FVal>(items.begin(), items.size()));
}

std::vector<std::string> fmt_write(std::string_view fmt, std::initializer_list<FVal> items) {
  return fmt_write(fmt, std::span<const FVal>(items.begin(), items.size()));
}

std::string fmt_str(std::string_view fmt, std::span<const FVal> items) {
  std::string out;
  fmt_write(out, fmt, items);
  return out;
}

std::string fmt_str(std::string_view fmt, std::initializer_list<FVal> items) {
  return fmt_str(fmt, std::span<const FVal>(items.begin(), items.size()));
}

char* fmt_put_int(char* dst, long long v, int w) {
  static constexpr char pairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  char buf[24];  // the digits from the right, two at a time, then the sign
  char* p = buf + sizeof buf;
  unsigned long long a = v < 0 ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
  while (a >= 100) {
    const unsigned r = static_cast<unsigned>(a % 100);
    a /= 100;
    p -= 2;
    p[0] = pairs[2 * r];
    p[1] = pairs[2 * r + 1];
  }
  if (a >= 10) {
    p -= 2;
    p[0] = pairs[2 * a];
    p[1] = pairs[2 * a + 1];
  } else {
    *--p = static_cast<char>('0' + a);
  }
  if (v < 0) *--p = '-';
  const int k = static_cast<int>(buf + sizeof buf - p);
  if (k > w) {  // too wide for the field
    for (int i = 0; i < w; ++i) dst[i] = '*';
    return dst + w;
  }
  for (int i = 0; i < w - k; ++i) dst[i] = ' ';
  for (int i = 0; i < k; ++i) dst[w - k + i] = p[i];
  return dst + w;
}

// ---------------------------------------------------------------- free-form reads

namespace {

bool is_sep(char c) { return c == ' ' || c == '\t' || c == ',' || c == '\r'; }

// The next token of rec from pos (see free_read), pos moved past it; false
// when the record holds no more.
bool next_token(std::string_view rec, size_t& pos, std::string& tok, bool& quoted) {
  while (pos < rec.size() && is_sep(rec[pos])) ++pos;
  if (pos >= rec.size()) return false;
  const char c = rec[pos];
  tok.clear();
  quoted = false;
  if (c == '\'' || c == '"') {
    quoted = true;
    ++pos;
    while (pos < rec.size()) {
      if (rec[pos] == c) {
        if (pos + 1 < rec.size() && rec[pos + 1] == c) {
          tok.push_back(c);
          pos += 2;
          continue;
        }
        ++pos;
        break;
      }
      tok.push_back(rec[pos++]);
    }
  } else {
    while (pos < rec.size() && !is_sep(rec[pos])) tok.push_back(rec[pos++]);
  }
  return true;
}

}  // namespace

int free_count(std::string_view text) {
  std::string tok;
  size_t pos = 0;
  bool quoted = false;
  int n = 0;
  while (next_token(text, pos, tok, quoted)) ++n;
  return n;
}

// Free-form (list-directed) read, kept simple: a token is a run of characters
// other than blanks, tabs and commas, or a quoted text ('...' or "...", a
// doubled quote inside standing for one), whose quotes are removed. Commas are
// separators like blanks, and so are tabs and a CR (two commas in a row do not make a null value). A '/'
// is an ordinary character: data files and answers have no end-of-read mark,
// so "Year/Age" is one text token and a lone "/" where a number is due is a
// read error, never a silent keep of the old value. Repeat counts ("3*0") are
// not read.
int free_read(RecordSource& src, std::span<const FRef> items, std::string* msg) {
  if (items.empty()) return fmt_ok;
  thread_local std::string shared_buf;
  thread_local int depth = 0;
  std::string local;
  std::string& rec = depth == 0 ? shared_buf : local;
  ++depth;
  struct Guard {
    int& d;
    ~Guard() { --d; }
  } guard{depth};
  std::string tok;
  size_t k = 0;
  bool have = false;
  size_t pos = 0;
  while (k < items.size()) {
    if (!have || pos >= rec.size()) {
      if (!src.next(rec)) return fmt_end;
      have = true;
      pos = 0;
    }
    bool quoted = false;
    if (!next_token(rec, pos, tok, quoted)) {
      have = false;
      continue;
    }
    const FRef& r = items[k];
    if (r.kind == FRef::Text) {
      store_text(r, tok);
    } else {
      long long iv = 0;
      double dv = 0;
      bool ok;
      if (quoted || tok.find_first_of("0123456789") == std::string::npos) {
        ok = false;  // a token without a digit is not a number here
      } else if (r.kind == FRef::Int) {
        ok = !tok.empty() && conv_int(tok.data(), static_cast<int>(tok.size()), iv) && iv <= INT_MAX && iv >= INT_MIN;
        if (ok) *static_cast<int*>(r.p) = static_cast<int>(iv);
      } else {
        ok = conv_real(tok.data(), static_cast<int>(tok.size()), 0, 0, r.kind == FRef::Real, dv);
        if (ok) {
          if (r.kind == FRef::Real) *static_cast<float*>(r.p) = static_cast<float>(dv);
          else *static_cast<double*>(r.p) = dv;
        }
      }
      if (!ok) {
        if (msg) *msg = "cannot read \"" + tok + "\" as " + kind_name(r.kind);
        return fmt_error;
      }
    }
    ++k;
  }
  return fmt_ok;
}

int free_read(RecordSource& src, std::initializer_list<FRef> items, std::string* msg) {
  return free_read(src, std::span<const FRef>(items.begin(), items.size()), msg);
}

int free_read(std::string_view text, std::initializer_list<FRef> items, std::string* msg) {
  // One record, copied into the reader's reused buffer (no allocation per call).
  struct ViewSource final : RecordSource {
    std::string_view t;
    bool done = false;
    bool next(std::string& rec) override {
      if (done) return false;
      rec.assign(t);
      done = true;
      return true;
    }
  } s;
  s.t = text;
  return free_read(s, std::span<const FRef>(items.begin(), items.size()), msg);
}
