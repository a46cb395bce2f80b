// libFuzzer target for style sheets: the input is the text of a sheet (rules
// in the text form of values, as in kml/*.kss or a script's rule), filed on a
// headless window over a small document of blocks, inline text, an inline
// block and a table, which is then laid out and painted. Numbers of any size
// (2147483647, 1e300, -inf) in any property must lay out and paint without
// an overflow, and a text that is no sheet is simply not filed.
#include <cstdint>
#include <string>

#include "k/dom/k_null_window.h"
#include "k/platform/k_null_platform.h"
#include "u/text/u_reader.h"
#include "u/text/u_string.h"
#include "u/value/u_val.h"

namespace {

constexpr const char16_t* kDocument =
    u"[kml [body [div \"A block of text that wraps over lines \" [span \"and a span\"]]"
    u" [div [div [style {[display inlineBlock]}] \"inline block\"] [p \"a paragraph\"]]"
    u" [table [tr [th \"Name\"] [th \"Size\"]] [tr [td \"peony\"] [td \"75\"]]"
    u" [tr [td \"a cell with a long text in it\"] [td \"\"]]]]]";

struct Window {
  K_platformHolder<K_nullPlatform> platform{K_nullPlatform::create()};
  K_nullWindow* window = new K_nullWindow(platform.get(), false);
  Window() { window->setClientSize({400, 300}); }
  ~Window() { delete window; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  char16_t* text = U_string::newInternalWcsFromUtf8EncodedText(data, size);
  U_val rules;
  int status = U::readStatus(text, &rules);
  delete[] text;
  if (status != Ok || !rules.isArray()) return 0;
  static Window* shared = new Window();
  K_nullWindow* window = shared->window;
  U_map* root = window->newNodeFromKmlText(kDocument);
  if (!root) return 0;
  window->setDocument(root, false);
  K_domApi::releaseNode(&root);
  window->clearStyleRules(false);
  window->addStyleRules(rules.getArrayZ(), false);
  {
    K_nullWindow::RenderScope scope(window);
    window->render(nullptr, -1, -1, -1, false);
  }
  window->clearStyleRules(false);
  return 0;
}
