// The log line and its sink, and the process clock. The entry points that log
// values (U::log, U::panic, U::triggerAssert: u_base.h), console output and
// the count of live values are declared here for every folder and defined
// with the text they print (u/text/u_log_text.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "u/base/u_base.h"

// A log sink takes the bytes of one piece of a line and their count.
using U_logSink = std::function<void(const char* bytes, int count)>;

struct U_logLine {
  const char* file_ = nullptr;
  int line_ = 0;
  int threadId_ = 0;
  int64_t milliseconds_;
  const char* text_ = nullptr;  // UTF-8, NUL-terminated; may hold line feeds

  U_logLine();
  // Writes the prefix, a space, the text and a line feed to the sink (when
  // set) and to standard error.
  void write() const;
  // "[%5d] %4d.%03d %*.*s[%5d]" into buf; returns its length.
  int formatPrefix(char* buf, size_t size) const;
};

namespace U {

void setLogSink(U_logSink sink);
void breakIfDebugger();
double nowMicroseconds();
double nowMilliseconds();
double nowSeconds();
int currentThreadId();
int numLiveValues();
// Writes the text to standard output and flushes.
void writeConsole(const char16_t* text);

}  // namespace U
