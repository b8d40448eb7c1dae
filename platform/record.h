// A source of text records (lines) for the formatted and free-form reads:
// a file, the console, or text held in memory.
#pragma once
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

struct RecordSource {
  // Next record; false at the end (the caller reports an end result).
  virtual bool next(std::string& rec) = 0;
  virtual ~RecordSource() = default;
};

// Records held in memory (one record for a text read, several for tests).
struct MemorySource final : RecordSource {
  std::vector<std::string> recs;
  size_t pos = 0;
  explicit MemorySource(std::string_view one) : recs{std::string(one)} {}
  explicit MemorySource(std::vector<std::string> many) : recs(std::move(many)) {}
  // MemorySource src({"line 1", "line 2"}): several records (without this a
  // braced list of two texts would be ambiguous with a string_view range).
  MemorySource(std::initializer_list<const char*> many) : recs(many.begin(), many.end()) {}
  bool next(std::string& rec) override {
    if (pos >= recs.size()) return false;
    rec = recs[pos++];
    return true;
  }
};

// The console as a record source: each typed line is a record; end of console
// input stops the run (see con_read).
struct ConsoleSource final : RecordSource {
  bool next(std::string& rec) override;
};
