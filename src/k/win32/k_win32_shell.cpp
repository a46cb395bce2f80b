// Handing files, folders and web addresses to the desktop: xdg-open started
// from an argument vector (K_desktopOpen), never through a shell. Only an
// existing regular file, an existing folder, or an http, https or file
// address is handed on; anything else answers error without starting a
// program.
#include "k/files/k_file.h"
#include "k/platform/desktop/k_desktop_open.h"
#include "k/platform/k_pathname.h"
#include "k/win32/k_win32_platform.h"
#include "os/os_files.h"
#include "u/base/u_log.h"
#include "u/text/u_string.h"
#include "u/value/u_symbols.h"

namespace {

constexpr const char* kHandler = "xdg-open";

// What the absolute pathname names: 1 a regular file, 2 a folder, 0 else.
int kindOf(const char16_t* absolute) {
  Os::FileInfo info;
  if (!absolute || Os::stat(U_string::toUtf8String(absolute), &info) != 0) return 0;
  return info.isRegular ? 1 : info.isFolder ? 2 : 0;
}

}  // namespace

void K_win32Platform::openFileWithDefaultApp(U_val* out, const char16_t* pathname) {
  bool opened = false;
  if (pathname) {
    char16_t* absolute = K_pathname::newAbsolutePathname(*this, pathname);
    U_LOG(u"openFileWithDefaultApp() ~p", U_val(absolute ? absolute : u""));
    if (kindOf(absolute) == 1) {
      opened = K_desktopOpen::openWith(kHandler, absolute) == Ok;
    } else {
      U_LOG(u"openFileWithDefaultApp() no such file");
    }
    delete[] absolute;
  }
  if (out) *out = U_val(opened ? S::ok.get() : S::error.get());
}

void K_win32Platform::openUrl(U_val* out, const char16_t* address) {
  bool opened = false;
  if (K_desktopOpen::isOpenableUrl(address)) {
    opened = K_desktopOpen::openWith(kHandler, address) == Ok;
  } else {
    U_LOG(u"openUrl() refused an address that is not http, https or file");
  }
  if (out) *out = U_val(opened ? S::ok.get() : S::error.get());
}

int K_win32Platform::openFolder(U_evaluator*, U_array* arguments) {
  if (!arguments || arguments->length() == 0) return 1;
  U_val first = arguments->elementAsValue(0);
  const char16_t* folder = K_file::fieldText(first);
  if (!folder) return 1;
  char16_t* absolute = K_pathname::newAbsolutePathname(*this, folder);
  U_LOG(u"openFolder() ~p", U_val(absolute ? absolute : u""));
  int status = kindOf(absolute) == 2 ? K_desktopOpen::openWith(kHandler, absolute) : 1;
  delete[] absolute;
  return status;
}
