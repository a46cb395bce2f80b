// The desktop platform's clipboard on the X display. The clipboard holds
// line feeds, the convention of Linux programs; reading accepts CR LF, CR and
// LF. Failures log the step and the text's length, never its content, with
// the window that owns the clipboard. Without a display the platform base's
// answers stand (an empty clipboard that takes every write).
#include "k/win32/k_win32_platform.h"
#include "k/win32/linux/k_linux_clipboard.h"
#include "u/base/u_log.h"
#include "u/text/u_string.h"

namespace {

void logOwner(K_linuxDisplay* display) {
  std::string title;
  K_linuxWindowHandle owner = K_linuxClipboard::owner(display, &title);
  U_LOG(u"clipboard owner window = ~p", double(owner));
  if (owner && !title.empty()) U_LOG(u"clipboard owner window title = ~p", U_val::newTextFromUtf8(title.c_str()));
}

}  // namespace

char16_t* K_win32Platform::newClipboardWcs() {
  K_linuxDisplay* display = K_linuxDisplay::shared();
  if (!display) return K_platformApi::newClipboardWcs();
  std::string utf8;
  if (!K_linuxClipboard::read(display, &utf8)) {
    U_LOG(u"K_newClipboardWcs error 1: the clipboard's owner did not answer");
    logOwner(display);
    return new char16_t[1]{0};
  }
  // CR LF and CR become LF.
  U_val text = U_val::newTextFromUtf8(utf8.data(), int(utf8.size()));
  const char16_t* units = text.getWcsPermissive();
  return U_string::newWcsFromWchars(units, std::char_traits<char16_t>::length(units));
}

int K_win32Platform::writeClipboardWchars(const char16_t* text, uint32_t length) {
  if (!text) {
    U_LOG(u"writeClipboardWchars error 99 for s = NULL");
    return 1;
  }
  K_linuxDisplay* display = K_linuxDisplay::shared();
  if (!display) return K_platformApi::writeClipboardWchars(text, length);
  std::string utf8 = U_string::toUtf8String(text, length);
  if (!K_linuxClipboard::write(display, utf8)) {
    U_LOG(u"writeClipboardWchars error 1, the clipboard was not given, for a text of ~p characters", double(length));
    logOwner(display);
    return 1;
  }
  return Ok;
}
