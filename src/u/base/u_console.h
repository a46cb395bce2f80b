// Console line input: one line of a stream as internal text. (The console
// program reads standard input through its one console, k/win32; console
// output is U::writeConsole, u_log.h.)
#pragma once

#include <cstdio>
#include <string>

namespace U {

// Reads one line of UTF-8 from the stream into the buffer without its line
// feed (nor a carriage return before it). Answers the buffer, or null when
// nothing could be read or the line does not fit the capacity (in characters,
// terminator included; the whole line is consumed then, so the next read
// starts on a fresh line). A failure is reported on standard output with the
// stream's error and end-of-file flags.
char16_t* readConsoleLineFrom(std::FILE* in, char16_t* buffer, int capacity);

}  // namespace U
