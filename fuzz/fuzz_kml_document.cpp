// libFuzzer target for KML documents: the input (UTF-8) is read with the
// value reader, as a document from outside is, built into a node tree and
// set as the document of a headless window, which lays it out and paints
// it on the recording back end. A text that builds no tree is refused;
// whatever builds must lay out and paint. The recording back end keeps
// every call it records, on its platform when the window goes, so the
// platform and window are made again every few hundred inputs.
#include <cstdint>

#include "k/dom/k_null_window.h"
#include "k/platform/k_null_platform.h"
#include "u/text/u_reader.h"
#include "u/text/u_string.h"
#include "u/value/u_val.h"

namespace {

struct Window {
  K_platformHolder<K_nullPlatform> platform{K_nullPlatform::create()};
  K_nullWindow* window = new K_nullWindow(platform.get(), false);
  Window() { window->setClientSize({400, 300}); }
  ~Window() { delete window; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  char16_t* text = U_string::newInternalWcsFromUtf8EncodedText(data, size);
  U_val kml;
  int status = U::readStatus(text ? text : u"", &kml);
  delete[] text;
  if (status != Ok) return 0;
  static Window* shared = nullptr;
  static int uses = 0;
  if (!shared || ++uses % 256 == 0) {
    delete shared;
    shared = new Window();
  }
  K_nullWindow* window = shared->window;
  U_map* root = window->newNodeFromKml(kml, true);
  if (!root) return 0;
  window->setDocument(root, false);
  K_domApi::releaseNode(&root);
  {
    K_nullWindow::RenderScope scope(window);
    window->render(nullptr, -1, -1, -1, false);
  }
  return 0;
}
