// The console program's menu reads its commands from the process's one
// console on the standard streams, which the read-eval-print loop's
// platform shares: no line either leaves buffered is lost to the other.
#pragma once

namespace K_win32Console {

// One line of standard input as internal text, without its line feed (nor a
// carriage return before it), waiting for it as long as it takes. 1 with
// the line in the buffer; 0 for a line refused whole (it does not fit the
// capacity, in characters with the terminator, or the console's limit); -1
// at the end of the input. A refusal and the end are reported on standard
// output as the menu always reported them.
int readStandardLine(char16_t* buffer, int capacity);

}  // namespace K_win32Console
