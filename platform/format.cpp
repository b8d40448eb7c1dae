// Placeholder: the format interpreter is being written.
#include "platform/format.h"
#include "platform/console.h"

bool fmt_valid(std::string_view, std::string*) { return false; }
int fmt_read(std::string_view, RecordSource&, std::span<const FRef>, std::string*) { return fmt_error; }
int fmt_read(std::string_view f, RecordSource& s, std::initializer_list<FRef> i, std::string* m) { return fmt_read(f, s, std::span<const FRef>(i.begin(), i.size()), m); }
int fmt_read(std::string_view f, std::string_view t, std::span<const FRef> i, std::string* m) { MemorySource s(t); return fmt_read(f, s, i, m); }
int fmt_read(std::string_view f, std::string_view t, std::initializer_list<FRef> i, std::string* m) { return fmt_read(f, t, std::span<const FRef>(i.begin(), i.size()), m); }
std::vector<std::string> fmt_write(std::string_view, std::span<const FVal>) { return {""}; }
std::vector<std::string> fmt_write(std::string_view f, std::initializer_list<FVal> i) { return fmt_write(f, std::span<const FVal>(i.begin(), i.size())); }
std::string fmt_str(std::string_view f, std::initializer_list<FVal> i) { return fmt_write(f, i).front(); }
std::string fmt_str(std::string_view f, std::span<const FVal> i) { return fmt_write(f, i).front(); }
int free_read(RecordSource&, std::span<const FRef>, std::string*) { return fmt_error; }
int free_read(RecordSource& s, std::initializer_list<FRef> i, std::string* m) { return free_read(s, std::span<const FRef>(i.begin(), i.size()), m); }
int free_read(std::string_view t, std::initializer_list<FRef> i, std::string* m) { MemorySource s(t); return free_read(s, i, m); }
