// Console line input of the console program: one line of standard input as
// internal text. (Console output is U::writeConsole, u_log.h.)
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
// The same from standard input, after the bytes handed back below.
char16_t* readConsoleLine(char16_t* buffer, int capacity);

// Standard input that a reader took in a block but did not use (the lines
// after the console loop's end): handed back, readConsoleLine reads them
// before the stream, and the next block reader takes them back first.
void unreadStandardInput(const std::string& bytes);
std::string takeUnreadStandardInput();

}  // namespace U
