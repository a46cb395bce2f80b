// The vdlPreviewer built-in: its arguments, the window it makes, the
// previewer on it, and the slot it fills.
#include <cmath>

#include <glm/vec2.hpp>

#include "app/preview/vey_vdl_previewer.h"
#include "k/dialog/k_ui_context.h"
#include "k/dom/k_dom_api.h"
#include "k/edit/k_edit_windows.h"
#include "k/edit/k_pixel_store.h"
#include "k/pixmap/k_pixmap.h"
#include "k/platform/k_platform_api.h"
#include "k/script/k_operation_slots.h"
#include "k/window/k_window_api.h"
#include "u/array/u_array.h"
#include "u/base/u_log.h"
#include "u/script/u_evaluator.h"
#include "u/value/u_map.h"
#include "u/value/u_object_api.h"
#include "u/value/u_symbols.h"

namespace {

// Window style of a popup of a parent: no title bar, a thin border, not
// activated by a click.
constexpr uint32_t kPopupStyle = 21;

// The value after the keyword from index 2 on; undefined when absent.
U_val keywordValue(const U_array* args, U_symbol* keyword) {
  for (uint32_t i = 2; args && i + 1 < args->length(); ++i) {
    const U_val v = args->valAtIndex(i);
    if (v.isSymbol() && v.getSymbolZ() == keyword) return args->valAtIndex(i + 1);
  }
  return U_val();
}

bool hasKeyword(const U_array* args, U_symbol* keyword) {
  for (uint32_t i = 2; args && i < args->length(); ++i) {
    const U_val v = args->valAtIndex(i);
    if (v.isSymbol() && v.getSymbolZ() == keyword) return true;
  }
  return false;
}

// A side from a script: outside the sizes the window can be made three
// times larger at, the default stands in (logged).
int32_t sideOf(const U_val& v, const char16_t* name) {
  if (v.isUndefined()) return Vey_vdlPreviewer::kDefaultSize;
  double side = 0;
  if (!v.isNumber() || v.doublePermissive(&side) != Ok || !(side >= Vey_vdlPreviewer::kMinSize) ||
      !(side <= Vey_vdlPreviewer::kMaxSize)) {
    U_LOG(u"vdlPreviewer: ~p ~p is outside 16 to 4096 pixels; 512 is used", U_val(name), v);
    return Vey_vdlPreviewer::kDefaultSize;
  }
  return int32_t(side);
}

double positionOf(const U_val& v) {
  double p = 0;
  if (!v.isNumber() || v.doublePermissive(&p) != Ok || !std::isfinite(p)) return 0;
  return p;
}

}  // namespace

U_val Vey_vdlPreviewers::newVdlPreviewerWindow(K_platformApi* platform, U_evaluator* ev, U_array* args) {
  if (!platform) return U_val(S::error.get());
  const U_val description = args && args->length() > 0 ? args->valAtIndex(0) : U_val();
  const U_val params = args && args->length() > 1 ? args->valAtIndex(1) : U_val();
  const U_val appPointer = keywordValue(args, S::kw_appPointer.get());
  // Only the application's own code passes a pointer: the reader refuses
  // pointer literals from scripts.
  Vey_appApi* app = appPointer.isPointer() ? static_cast<Vey_appApi*>(appPointer.getPointerZ()) : nullptr;
  const U_val parentValue = keywordValue(args, S::kw_parent.get());
  K_windowApi* parent = parentValue.isMap()
                            ? static_cast<K_windowApi*>(U::apiFromObjectMap(parentValue.getMapZ(), S::windowApi.get()))
                            : nullptr;
  const int32_t width = sideOf(keywordValue(args, S::kw_widthPixels.get()), u"widthPixels");
  const int32_t height = sideOf(keywordValue(args, S::kw_heightPixels.get()), u"heightPixels");
  const glm::dvec2 position(positionOf(keywordValue(args, S::kw_xPixels.get())),
                            positionOf(keywordValue(args, S::kw_yPixels.get())));

  // 1. The window.
  K_windowApi* window = platform->createWindow(false, parent ? kPopupStyle : 0, parent);
  if (!window) return U_val(S::error.get());
  window->setTitle(u"vdlPreviewer");
  window->setClientRect(glm::dvec2(width, height));
  window->setFramePos(position);
  if (K_domApi* dom = window->dom()) dom->clearStyleRules(true);

  // 2. What the script context holds.
  Vey_vdlPreviewer::Setup setup;
  setup.platform = platform;
  setup.app = app;
  setup.window = window;
  setup.description = description;
  setup.params = params;
  if (ev) {
    setup.commandQueue = ev->lookupArray(S::commandQueue_.get());
    if (!app) setup.appWindows = ev->lookupArray(S::appWindows_.get());
    setup.translationTable = K_dialog::translationTableHandle(ev);
    if (setup.translationTable) window->setLanguage(setup.translationTable->symbolAtIndexZ(1));
    ev->lookup(&setup.uiSoundPlayer, S::uiSoundPlayer_.get());
  }

  // 3. The previewer; the result takes the map's first reference.
  auto* previewer = new Vey_vdlPreviewer(setup);
  U_val result(false, previewer->objectMap());
  if (K_pixelStore* store = K_pixelStore::ofMap(previewer->pixelStore())) {
    K_pixmap placeholder = K_pixmap::newPixmap(256, 256);
    if (placeholder.pixels_) {
      K_pixmap::fillPlaceholderPattern(placeholder);
      store->setPixmap(placeholder);
    }
    K_pixmap::freePixmap(&placeholder);
  }
  window->invalidateWindow();

  // 4. Shown, playing; the opener's references go.
  if (!hasKeyword(args, S::kw_doNotSetVisible.get())) window->setVisible(true);
  previewer->play();
  window->release();
  previewer->release();
  return result;
}

Vey_vdlPreviewer* Vey_vdlPreviewers::ofMap(const U_val& value) {
  if (!value.isMap()) return nullptr;
  void* object = nullptr;
  if (U_map::getObjectPointerOfType(value.getMapZ(), S::vdlPreviewer.get(), &object) != Ok) return nullptr;
  return static_cast<Vey_vdlPreviewer*>(object);
}

void Vey_vdlPreviewers::install() {
  K_operationSlots::fill(K_operationSlots::Slot::vdlPreviewer,
                         [](K_platformApi* platform, U_evaluator* ev, U_array* args) {
                           ev->setValue(newVdlPreviewerWindow(platform, ev, args));
                         });
}
