// The crash log file: "crashlog.<session id>.txt" in the per-user logs
// folder, opened (and emptied) on the first write and closed at the end of
// the report. Everything here may run in a signal handler of a process whose
// heap is damaged: texts are built in fixed buffers and written with plain
// writes, never through stdio or the allocator. Each text also goes to
// standard error.
#pragma once

#include <cstddef>
#include <cstdint>

// A line under construction; what does not fit is cut.
class K_crashText {
 public:
  static constexpr size_t kCapacity = 1024;

  K_crashText& text(const char* s);
  K_crashText& character(char c);
  // Lower-case digits, at least minimumDigits of them.
  K_crashText& hex(uint64_t value, int minimumDigits = 1);
  K_crashText& dec(int64_t value);
  // Right-aligned in width characters (longer texts whole).
  K_crashText& rightAligned(const char* s, int width);
  K_crashText& spaces(int count);
  const char* data() const { return buffer_; }
  size_t size() const { return size_; }

 private:
  char buffer_[kCapacity + 1] = {};
  size_t size_ = 0;
};

// The logs folder (UTF-8), fixed at installation; longer than 3 KiB is
// refused (false).
bool setCrashLogFolder(const char* folder);
// The crash log's pathname for the session id the crash handler holds now
// (UTF-8, at most capacity - 1 bytes): false when it does not fit or no
// folder is set.
bool crashLogPathname(char* out, size_t capacity);
// Writes to the crash log and standard error: the byte count, 0 (writing
// nothing) when the file cannot be opened.
size_t crashLogWrite(const char* bytes, size_t length);
size_t crashLogPrint(const char* text);
size_t crashLogPrint(const K_crashText& text);
// Closes the crash log; a later write opens it again, emptied.
void crashLogClose();
// "Wed Jun 30 21:49:08 1993\n" (as ctime writes it) for the seconds since
// 1970 plus the offset, in the proleptic Gregorian calendar.
void formatCrashTime(int64_t seconds, int64_t offsetSeconds, char out[32]);
