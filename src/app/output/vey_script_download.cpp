// The serial download of a firing script: the user picks the downloadable
// file the export wrote, and its bytes go, unchanged and synchronously, to
// the controller on COM1 to COM9 (9600 baud, 8 data bits, one stop bit, no
// parity, the controller's clear-to-send line required).
#include <string>

#include "app/output/vey_file_outputs.h"
#include "k/files/k_file_dialogs.h"
#include "k/platform/desktop/k_serial_port_tools.h"
#include "k/platform/k_platform_api.h"
#include "k/text/k_translate.h"
#include "u/value/u_symbols.h"

namespace {

constexpr int kBaud = 9600;
constexpr int kDataBits = 8;
constexpr int kOneStopBit = 0;
constexpr int kNoParity = 0;
// Configured from the settings text with CTS flow control.
constexpr int kConfiguredMode = 1;

// The PDM file the user picks: 0 and a new text, or 1 when cancelled.
int chooseScriptFile(K_platformApi* platform, U_map* translation, K_windowApi* owner, char16_t** out) {
  const char16_t* title = u"||Select firing system script file (please 'Export' to create the downloadable file)";
  if (translation) title = K_translate::translate(title, translation);
  int chosen = 0;
  if (K_fileDialogs::newFilenameToOpen(*platform, out, u"PDM (downloadable file)\\*.PDM\\\\", nullptr, title, nullptr,
                                       0, &chosen, owner) != 0 ||
      !*out) {
    delete[] * out;
    *out = nullptr;
    return 1;
  }
  return 0;
}

}  // namespace

U_val Vey_fileOutputs::chooseFiringSystemScriptFile() {
  K_platformApi* platform = host_->platform();
  char16_t* path = nullptr;
  if (!platform || chooseScriptFile(platform, host_->translationTable(), host_->dialogOwner(), &path) != 0)
    return U_val(S::cancel.get());
  U_val out = U_val::newText(path);
  delete[] path;
  return out;
}

U_val Vey_fileOutputs::downloadScriptToFiringSystem(U_symbol* kind, int32_t port) {
  if (kind != S::pd.get()) return U_val::newText(u"Bad parameter");
  if (port < 1 || port > 9) return U_val::newText(u"Bad COM port");
  K_platformApi* platform = host_->platform();
  char16_t* path = nullptr;
  if (!platform || chooseScriptFile(platform, host_->translationTable(), host_->dialogOwner(), &path) != 0)
    return U_val(S::cancel.get());
  uint8_t* bytes = nullptr;
  uint32_t length = 0;
  const int read = platform->newReadBinaryFile(&bytes, &length, path);
  delete[] path;
  if (read != Ok || !bytes) {
    delete[] bytes;
    return U_val::newText(u"||Error loading file.");
  }
  const std::u16string portName = u"COM" + std::u16string(1, char16_t(u'0' + port));
  std::u16string error;
  const K_serialPortTools& tools = K_serialPortTools::installed();
  const int sent = tools.downloadFile ? tools.downloadFile(bytes, length, portName.c_str(), &error, kBaud, kDataBits,
                                                           kOneStopBit, kNoParity, kConfiguredMode)
                                      : 1;
  delete[] bytes;
  if (sent == 0) return U_val(S::ok.get());
  return U_val::newText(error.empty() ? u"||Download error." : error.c_str());
}
