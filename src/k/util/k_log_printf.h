// Printf-style log lines with their source position, and the fatal-error
// path that logs and aborts: the lowest reporting of the platform library,
// which the crash handler writes through too. Narrow texts are bytes (UTF-8
// in practice); numbers are formatted in the "C" locale whatever the
// process's locale is.
#pragma once

#include <cstdarg>
#include <cstddef>

// The longest text logPrintf keeps, in bytes; longer texts are cut.
constexpr size_t kLogPrintfLimit = 0x500000 - 1;

// Formats the text and writes each of its lines as one log line, all stamped
// with the same source position, thread and time. Any thread.
void logPrintf(const char* file, int line, const char* format, ...) __attribute__((format(printf, 3, 4)));
void vlogPrintf(const char* file, int line, const char* format, va_list args);
#define K_LOG_PRINTF(...) logPrintf(__FILE__, __LINE__, __VA_ARGS__)

// Logs "DIE: " and the text (cut at 4095 bytes), stops in an attached
// debugger, then aborts.
[[noreturn]] void die(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void vdie(const char* format, va_list args);

// vsnprintf in the "C" locale: the decimal point is a point for every user.
int vsnprintfC(char* buffer, size_t size, const char* format, va_list args);
