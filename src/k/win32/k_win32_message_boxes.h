// The message boxes people answer: a modal window of our own on the X display
// (linux/k_linux_message_box.h) while the program's other windows still
// paint; without a display, or when no window can be made, the box goes to
// standard error and OK answers. Start-up installs it in the platform
// services (installService).
#pragma once

#include "k/platform/k_message_box.h"

struct K_platformServices;

class K_win32MessageBoxes : public K_messageBoxProvider {
 public:
  K_messageBoxAnswer showMessageBox(const K_messageBoxRequest& request) override;
  static void installService(K_platformServices& services);
};
