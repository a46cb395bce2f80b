// Starting the desktop's handler program without a shell.
#include "k/platform/desktop/k_desktop_open.h"

#include "os/os_process.h"
#include "u/text/u_char.h"
#include "u/text/u_string.h"

namespace {

// The scheme must be given in lower case, as only the text is lowered. A text that ends early
// differs at its terminator, so nothing is read beyond it. "https:" does not match "http", because
// its fifth character is not a colon.
bool startsWithSchemeIgnoringCase(const char16_t* text, const char* scheme) {
  size_t i = 0;
  for (; scheme[i]; ++i)
    if (U_char::toLowerAscii(text[i]) != scheme[i]) return false;
  return text[i] == u':';
}

std::string utf8Of(const char16_t* text) {
  uint8_t* bytes = nullptr;
  size_t size = 0;
  // A failed conversion gives an empty string, which openWith() refuses.
  if (U_string::newUtf8EncodedTextFromInternalWcs(&bytes, &size, text, false, U_char::LineEndingsLf) != Ok)
    return std::string();
  std::string out(reinterpret_cast<const char*>(bytes), size);
  delete[] bytes;
  return out;
}

}  // namespace

bool K_desktopOpen::isOpenableUrl(const char16_t* address) {
  if (!address) return false;
  for (const char16_t* p = address; *p; ++p)
    if (*p < 0x20 || *p == 0x7F) return false;
  if (startsWithSchemeIgnoringCase(address, "file")) return address[5] != 0;
  size_t colon = startsWithSchemeIgnoringCase(address, "http")    ? 4
                 : startsWithSchemeIgnoringCase(address, "https") ? 5
                                                                  : 0;
  return colon && address[colon + 1] == u'/' && address[colon + 2] == u'/' && address[colon + 3] != 0;
}

int K_desktopOpen::spawnProgram(const std::vector<std::string>& argv, int* outPid) {
  if (argv.empty() || argv[0].empty()) return 1;
  int pid = 0;
  if (Os::spawn(argv[0], argv, true, &pid) != 0) return 1;
  if (outPid) *outPid = pid;
  return Ok;
}

int K_desktopOpen::spawnDetached(const std::vector<std::string>& argv) {
  int pid = 0;
  if (spawnProgram(argv, &pid) != Ok) return 1;
  // Nobody receives the child's id here, so its exit has to be collected in the background.
  Os::reapInBackground(pid);
  return Ok;
}

int K_desktopOpen::openWith(const char* handler, const char16_t* target) {
  // A leading '-' would reach the handler as an option.
  if (!handler || !target || !target[0] || target[0] == u'-') return 1;
  std::string bytes = utf8Of(target);
  if (bytes.empty()) return 1;
  return spawnDetached({handler, bytes});
}
