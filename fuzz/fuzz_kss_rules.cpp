// libFuzzer target for style sheets filed on a small fixed document: the
// first byte picks the way in, the rest (UTF-8) is the sheet. Either its
// value is filed with addStyleRules, or the sheet is saved as a .kss file
// of a temporary application folder that the document's hot reload
// watches, and its change is delivered. Either way the document is then
// laid out and painted on the recording back end; a sheet that is no list
// of rules adds nothing. The recording back end keeps every call it
// records, on its platform when the window goes, so the platform and
// window are made again every few hundred inputs.
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>

#include "k/dom/k_null_window.h"
#include "k/files/k_file_val_provider.h"
#include "k/platform/k_null_platform.h"
#include "u/text/u_reader.h"
#include "u/text/u_string.h"
#include "u/value/u_val.h"

namespace {

constexpr const char16_t* kDocument =
    u"[kml [head {[styleRules [[td {[borderSize 2.0]}]]]}] [body [div \"A block of text \" [span \"and a span\"]]"
    u" [table [tr [th \"Name\"] [th \"Size\"]] [tr [td \"peony\"] [td \"75\"]]]]]";

class FolderPlatform : public K_nullPlatform {
 public:
  std::u16string folder;
  const char16_t* appDirectoryPath() override { return folder.c_str(); }
  int newReadBinaryFile(uint8_t** outBytes, uint32_t* outLength, const char16_t* pathname) override {
    return K_platformApi::newReadBinaryFile(outBytes, outLength, pathname);
  }
};

struct Window {
  std::string folder =
      (std::filesystem::temp_directory_path() / ("fuzz_kss_" + std::to_string(std::random_device()()))).string();
  K_platformHolder<FolderPlatform> platform{new FolderPlatform};
  K_nullWindow* window = nullptr;
  Window() {
    std::filesystem::create_directories(folder + "/kml");
    platform->folder = U_string::fromUtf8String(folder);
    write(std::string("[[div {[marginLeft 1.0]}]]"));
    window = new K_nullWindow(platform.get(), false);
    window->setClientSize({400, 300});
    U_map* root = window->newNodeFromKmlText(kDocument);
    if (!root) std::abort();
    window->setDocument(root, false);
    K_domApi::releaseNode(&root);
    K_domApi::applyHotReloadStyles(window, U::read(u"[\"kml/fuzz.kss\"]"));
  }
  ~Window() {
    delete window;
    std::filesystem::remove_all(folder);
  }
  void write(const std::string& text) {
    std::ofstream(folder + "/kml/fuzz.kss", std::ios::binary | std::ios::trunc) << text;
  }
  // Waits up to a fifth of a second for the watch to tell of the change.
  void deliver() {
    for (int tries = 0; tries < 200; ++tries) {
      if (K_fileProviders::processFileWatchNotifications(*platform) > 0) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static Window* shared = nullptr;
  static int uses = 0;
  if (!shared || ++uses % 256 == 0) {
    delete shared;
    shared = new Window();
  }
  K_nullWindow* window = shared->window;
  if (data[0] & 1) {
    shared->write(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
    shared->deliver();
  } else {
    char16_t* text = U_string::newInternalWcsFromUtf8EncodedText(data + 1, size - 1);
    U_val rules;
    int status = U::readStatus(text ? text : u"", &rules);
    delete[] text;
    window->clearStyleRules(false);
    if (status == Ok && rules.isArray()) window->addStyleRules(rules.getArrayZ(), false);
  }
  K_nullWindow::RenderScope scope(window);
  window->render(nullptr, -1, -1, -1, false);
  return 0;
}
