// Reading a line of console input as internal text.
#pragma once

#include <cstdio>

namespace K_console {

// Reads one line of UTF-8 from the stream into the buffer without its line
// feed (nor a carriage return before it). 1 when nothing could be read or the
// line does not fit the capacity (in characters, terminator included); the
// failure is reported on standard output with the stream's error and
// end-of-file flags.
int readLine(std::FILE* in, char16_t* buffer, int capacity);

}  // namespace K_console
