// Printf-style log lines and the fatal-error path.
#include "k/util/k_log_printf.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "u/base/u_log.h"
#include "u/text/u_c_locale.h"

namespace {

constexpr size_t kStackBuffer = 1024;
constexpr size_t kDieBuffer = 4096;

// Each piece between line feeds is one line; a final line feed ends the last
// line and starts none.
void writeLines(U_logLine& record, char* text, size_t length) {
  // Ends each line in place, so text needs a writable byte at text[length]. "a\n\nb" gives three
  // records, the middle one empty; a length of 0 gives none.
  size_t start = 0;
  while (start < length) {
    char* end = static_cast<char*>(std::memchr(text + start, '\n', length - start));
    size_t stop = end ? size_t(end - text) : length;
    text[stop] = 0;
    record.text_ = text + start;
    record.write();
    start = stop + 1;
  }
}

}  // namespace

int vsnprintfC(char* buffer, size_t size, const char* format, va_list args) {
  // uselocale changes the calling thread alone, so other threads keep their locale. The saved one
  // is put back before returning.
  locale_t saved = uselocale(U::cLocale());
  int n = std::vsnprintf(buffer, size, format, args);
  uselocale(saved);
  return n;
}

void vlogPrintf(const char* file, int line, const char* format, va_list args) {
  char stackBuffer[kStackBuffer];
  va_list again;
  // The first formatting uses up args; a second pass over the same arguments needs its own copy.
  va_copy(again, args);
  int needed = format ? vsnprintfC(stackBuffer, sizeof stackBuffer, format, args) : -1;
  char* text = stackBuffer;
  size_t length = needed > 0 ? size_t(needed) : 0;
  std::vector<char> heap;
  if (needed >= int(kStackBuffer) - 1) {
    // Sized for the text and its terminator, up to the limit: 5000 bytes take 5001. Past the limit
    // the second pass cuts the text, and length follows from the buffer's size.
    heap.resize(length + 1 < kLogPrintfLimit + 1 ? length + 1 : kLogPrintfLimit + 1);
    vsnprintfC(heap.data(), heap.size(), format, again);
    text = heap.data();
    length = heap.size() - 1;
  }
  va_end(again);
  U_logLine record;
  record.file_ = file;
  record.line_ = line;
  record.threadId_ = U::currentThreadId();
  writeLines(record, text, length);
}

void logPrintf(const char* file, int line, const char* format, ...) {
  va_list args;
  va_start(args, format);
  vlogPrintf(file, line, format, args);
  va_end(args);
}

void vdie(const char* format, va_list args) {
  char message[kDieBuffer];
  // With no format or a failed one the message is empty, but the "DIE: " line is still logged.
  if (!format || vsnprintfC(message, sizeof message, format, args) < 0) message[0] = 0;
  // The message goes in as an argument, so percent signs in it are not read as a format.
  logPrintf(__FILE__, __LINE__, "DIE: %s", message);
  U::breakIfDebugger();
  std::abort();
}

void die(const char* format, ...) {
  va_list args;
  va_start(args, format);
  vdie(format, args);
}
