// The X clipboard (the CLIPBOARD selection), text only. A hidden window of
// ours owns the selection while the program holds the clipboard and answers
// other programs' requests (TARGETS, UTF8_STRING, TEXT, STRING) from the
// display's event reading; reading another owner's text converts the
// selection and waits for its answer (X events only, about a second at
// most). Large texts cross in increments (INCR) both ways. Texts are UTF-8
// with the line ends as they are.
#pragma once

#include <string>

#include "k/win32/linux/k_linux_display.h"

namespace K_linuxClipboard {

// Takes the clipboard with the text; false when the server did not give it.
bool write(K_linuxDisplay* display, const std::string& utf8);
// The clipboard's text: true with it (empty when the clipboard is empty),
// false when the owner did not answer.
bool read(K_linuxDisplay* display, std::string* utf8);
// The window that owns the clipboard (0 for none) and its title.
K_linuxWindowHandle owner(K_linuxDisplay* display, std::string* title);

}  // namespace K_linuxClipboard
