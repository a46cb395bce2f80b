// The desktop's message boxes: the request in the display layer's terms, and
// the events of the program's other windows while the box waits.
#include "k/win32/k_win32_message_boxes.h"

#include <memory>

#include "k/platform/k_platform_services.h"
#include "k/win32/k_win32_platform.h"
#include "k/win32/k_win32_window.h"
#include "k/win32/linux/k_linux_message_box.h"
#include "u/base/u_log.h"
#include "u/text/u_string.h"

namespace {

K_linuxMessageBoxSpec::Icon iconOf(K_messageBoxIcon icon) {
  switch (icon) {
    case K_messageBoxIcon::ErrorIcon: return K_linuxMessageBoxSpec::ErrorIcon;
    case K_messageBoxIcon::WarningIcon: return K_linuxMessageBoxSpec::WarningIcon;
    case K_messageBoxIcon::InformationIcon: break;
  }
  return K_linuxMessageBoxSpec::InformationIcon;
}

}  // namespace

K_messageBoxAnswer K_win32MessageBoxes::showMessageBox(const K_messageBoxRequest& request) {
  K_linuxDisplay* display = K_linuxDisplay::shared();
  if (display) {
    K_linuxMessageBoxSpec spec;
    if (auto* owner = dynamic_cast<K_win32WindowApi*>(request.owner)) spec.owner = owner->handle();
    spec.title = U_string::toUtf8String(request.title.c_str());
    spec.text = U_string::toUtf8String(request.text.c_str());
    spec.icon = iconOf(request.icon);
    spec.cancelButton = request.buttons == K_messageBoxButtons::OkCancelButtons;
    U_LOG(u"message box ~p shown", request.title.c_str());
    // Other windows are painted, but their input is dropped while the box
    // waits, and no platform timer runs.
    int answer = K_linuxMessageBox::run(display, spec, &K_win32Platform::dispatchDisplayEvent,
                                        [] { K_win32WindowApi::paintPendingWindows(); });
    if (answer >= 0) {
      U_LOG(u"message box ~p answered ~p", request.title.c_str(), answer == 1 ? u"OK" : u"Cancel");
      return answer == 1 ? K_messageBoxAnswer::OkAnswer : K_messageBoxAnswer::CancelAnswer;
    }
  }
  K_streamMessageBoxes fallback;
  return fallback.showMessageBox(request);
}

void K_win32MessageBoxes::installService(K_platformServices& services) {
  services.messageBoxes = std::make_shared<K_win32MessageBoxes>();
}
