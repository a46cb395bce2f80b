// The message-box service: the scripted provider, the stream fallback and
// the call that picks the provider.
#include "k/platform/k_message_box.h"

#include "k/platform/k_platform_api.h"
#include "u/base/u_log.h"
#include "u/text/u_string.h"

const char16_t* K_messageBoxIconName(K_messageBoxIcon icon) {
  switch (icon) {
    case K_messageBoxIcon::ErrorIcon: return u"Error";
    case K_messageBoxIcon::WarningIcon: return u"Warning";
    // Leaves the switch for the return below it, which also covers a value outside the
    // enumeration, so the name is never null.
    case K_messageBoxIcon::InformationIcon: break;
  }
  return u"Information";
}

K_messageBoxAnswer K_scriptedMessageBoxes::showMessageBox(const K_messageBoxRequest& request) {
  requests_.push_back(request);
  // With Cancel queued, an OK-only box answers OK and Cancel stays; the next OK and Cancel box
  // takes it, and one after that gets OK.
  if (request.buttons == K_messageBoxButtons::OkButton || answers_.empty()) return K_messageBoxAnswer::OkAnswer;
  K_messageBoxAnswer answer = answers_.front();
  answers_.pop_front();
  return answer;
}

K_messageBoxAnswer K_streamMessageBoxes::showMessageBox(const K_messageBoxRequest& request) {
  // A null stream skips only the writing; the box is still logged and answered.
  if (stream_) {
    std::string kind = U_string::toUtf8String(K_messageBoxIconName(request.icon));
    std::string block = kind + ": " + U_string::toUtf8String(request.title.c_str()) + "\n" +
                        U_string::toUtf8String(request.text.c_str()) + "\n";
    std::fwrite(block.data(), 1, block.size(), stream_);
    std::fflush(stream_);
  }
  U_LOG(u"message box ~p answered OK without a display", request.title.c_str());
  return K_messageBoxAnswer::OkAnswer;
}

K_messageBoxAnswer K_showMessageBox(K_platformApi* platform, const K_messageBoxRequest& request) {
  // The provider is looked up on each call, so one installed later serves the next box.
  if (platform && platform->services().messageBoxes) return platform->services().messageBoxes->showMessageBox(request);
  K_streamMessageBoxes fallback;
  return fallback.showMessageBox(request);
}
