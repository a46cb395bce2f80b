// The process's desktop platform, filled by the platform library that has one.
#include "k/platform/desktop/k_desktop_platform.h"

K_desktopPlatform& K_desktopPlatform::installed() {
  // Constructed on the first call, so an entry can be filled during program load whatever the
  // order in which static objects are initialised.
  static K_desktopPlatform table;
  return table;
}

K_platformApi* K_desktopPlatform::newPlatform() {
  return installed().makePlatform ? installed().makePlatform() : nullptr;
}

K_conversationApi* K_desktopPlatform::conversationOf(K_platformApi* platform) {
  // The platform is tested first, so an installed entry is never called with null.
  return platform && installed().conversation ? installed().conversation(platform) : nullptr;
}

void K_desktopPlatform::installDialogsInto(K_platformServices& services) {
  if (installed().installDialogs) installed().installDialogs(services);
}

void K_desktopPlatform::pumpWindowMessages(int milliseconds) {
  if (installed().pumpWindowMessagesFor) installed().pumpWindowMessagesFor(milliseconds);
}

bool K_desktopPlatform::displayPresent() { return installed().hasDisplay && installed().hasDisplay(); }

int K_desktopPlatform::readLine(char16_t* buffer, int capacity) {
  // Without an entry the answer is -1, the end of the input, and not 0, which would mean a refused
  // line.
  return installed().readConsoleLine ? installed().readConsoleLine(buffer, capacity) : -1;
}
