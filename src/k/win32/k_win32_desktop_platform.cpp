// The desktop platform's entries of K_desktopPlatform, filled before main so
// that every program linking this library reaches its platform, console and
// dialogs without naming them.
#include "k/platform/desktop/k_desktop_platform.h"

#include "k/console/k_console.h"
#include "k/win32/k_win32_file_dialogs.h"
#include "k/win32/k_win32_message_boxes.h"
#include "k/win32/k_win32_platform.h"
#include "k/win32/linux/k_linux_display.h"

namespace {

const bool kDesktopPlatformInstalled = [] {
  K_desktopPlatform& desktop = K_desktopPlatform::installed();
  desktop.makePlatform = []() -> K_platformApi* { return newWin32Platform(); };
  desktop.conversation = [](K_platformApi* platform) -> K_conversationApi* {
    return &static_cast<K_win32Platform*>(platform)->conversation();
  };
  desktop.installDialogs = [](K_platformServices& services) {
    K_win32MessageBoxes::installService(services);
    K_zenityFileDialogs::installService(services);
  };
  desktop.pumpWindowMessagesFor = pumpWindowMessagesFor;
  desktop.hasDisplay = [] { return K_linuxDisplay::shared() != nullptr; };
  desktop.readConsoleLine = [](char16_t* buffer, int capacity) {
    return K_console::standard().readLine(buffer, capacity);
  };
  return true;
}();

}  // namespace
