// K_pixelEditSession: a window that shows one pixel store on a canvas at one
// of twelve zoom steps, from 1/16 to 16/1, with the table editor's menu bar,
// shortcuts, close, quit and life. The store is shown centred on white, or
// from its left or top edge when it is larger than the canvas. Saving,
// opening image files, pasting and drawing are not offered: they answer
// error (after their file dialogs), and nothing is written.
//
// Life: the maps of type pixelEdit and pixelEditSession that carry the
// session count; its own map (ownObject, the `this` of menu actions) does
// not. Files: k_pixel_edit_session.cpp (life, opening, the document,
// callbacks, events, close and quit), k_pixel_edit_canvas.cpp (painting and
// zoom steps), k_pixel_edit_files.cpp (save and open). UI thread only.
#pragma once

#include "k/edit/k_edit_windows.h"

#include <cstdint>

#include "k/api/k_capability_apis.h"
#include "k/platform/k_callback_handler_api.h"
#include "k/platform/k_event_handler_api.h"
#include "u/value/u_object_api.h"
#include "u/value/u_val.h"

class K_canvasApi;
class K_domApi;
class K_pixmap;
class K_platformApi;
class K_windowApi;
class U_array;
class U_evaluator;
class U_map;

class K_pixelEditSession : public U_objectApi,
                           public K_callbackHandlerApi,
                           public K_eventHandlerApi,
                           public K_pasteApi,
                           public K_quitApi,
                           public K_closeApi,
                           public K_saveApi,
                           public K_incrementScaleIndexApi {
 public:
  static constexpr int32_t kScaleSteps = 12;
  static constexpr int32_t kOneToOne = 4;
  // The client size of a window made for a session: 512 wide, its height
  // 512 / 1.61803398875 cut to a whole number.
  static constexpr int32_t kClientWidth = 512;
  static constexpr int32_t kClientHeight = 316;

  // What the opener gathered; the window and store are borrowed.
  struct Setup : K_editWindows::WindowSetup {
    U_val pixelStore;
  };

  explicit K_pixelEditSession(const Setup& setup);
  K_pixelEditSession(const K_pixelEditSession&) = delete;
  K_pixelEditSession& operator=(const K_pixelEditSession&) = delete;
  void retain() { ++refCount_; }
  // One reference less; deleted at zero.
  void release();

  // ---- U_objectApi -----------------------------------------------------------
  int releaseObject(U_map* map, void* object) override;
  int objectAttached(U_map* map, void* object) override;
  void* queryInterface(U_symbol* interfaceName, U_map* map, void* object) override;

  // ---- Callbacks and events ------------------------------------------------------
  int handleCallback(U_val* out, int32_t id, U_symbol* subject, const U_val& data) override;
  int handleEvent(const K_platformEvent& event, bool* handled) override;

  // ---- Capability interfaces -----------------------------------------------------
  U_val pasteForScript(K_platformApi* platform, U_array* rest) override;
  U_val quitForScript() override;
  U_val closeForScript() override;
  U_val saveForScript(K_platformApi* platform, U_evaluator* ev, U_array* rest) override;
  U_val incrementScaleIndexForScript(U_array* rest) override;

  // ---- The canvas (k_pixel_edit_canvas.cpp) --------------------------------------------
  // The scale of a step of the table: num / den.
  static void scaleOfIndex(int32_t index, int32_t* num, int32_t* den);
  // The store's size at the scale, in 64 bits (the largest store at 16/1
  // does not fit 32).
  static void scaledSize(int64_t width, int64_t height, int32_t index, int64_t* outWidth, int64_t* outHeight);
  // Moves the scale by d steps, held to the table's ends; 1 when it does not
  // move.
  int stepScaleIndex(int32_t d);
  // Paints the canvas through its pixels; nothing (and still unpainted) when
  // it lends none.
  void paintCanvas(K_canvasApi* canvas);
  // White, then the store at the current scale, centred or from its edge.
  void drawPixels(const K_pixmap& target) const;

  // ---- Window ------------------------------------------------------------------------
  void updateTitle();
  void addMenus();
  // 1 without a window.
  int detachWindow();
  void testAndUpdateWindowContent();

  // ---- State for the opener and the tests -------------------------------------------
  int32_t scaleIndex() const { return scaleIndex_; }
  bool canvasPainted() const { return canvasPainted_; }
  K_windowApi* window() const { return window_; }
  K_domApi* dom() const { return dom_; }
  U_map* ownObject() const { return ownObject_; }
  U_map* canvasElement() const { return canvasElement_; }
  const U_val& pixelStore() const { return pixelStore_; }
  bool menusAdded() const { return menusAdded_; }
  U_array* menus() const { return menus_; }
  U_map* shortcuts() const { return shortcuts_; }
  int32_t refCount() const { return refCount_; }

 private:
  ~K_pixelEditSession() override;
  void buildWindowDocument();
  U_map* newCanvasElement();
  void queueAction(U_symbol* itemId);
  void playUiSound(U_symbol* sound);

  U_array* menus_ = nullptr;
  U_map* shortcuts_ = nullptr;
  bool menusAdded_ = false;
  U_array* translationTableHandle_ = nullptr;
  K_platformApi* platform_ = nullptr;
  U_array* commandQueue_ = nullptr;
  U_val uiSoundPlayer_;
  U_map* ownObject_ = nullptr;
  K_windowApi* window_ = nullptr;
  bool windowSuppliedByCaller_ = false;
  K_domApi* dom_ = nullptr;
  U_map* canvasElement_ = nullptr;
  U_map* kmlElement_ = nullptr;
  U_map* bodyElement_ = nullptr;
  U_map* scrollPanelElement_ = nullptr;
  U_map* scrollBarElement_ = nullptr;
  U_val styleList_;
  int32_t refCount_ = 1;
  double lastLayoutHeight_ = 0;
  bool noScrollBars_ = false;
  U_array* appWindows_ = nullptr;
  int32_t modified_ = 0;
  bool doNotChainQuit_ = false;
  U_val pathname_;
  U_symbol* fileType_ = nullptr;
  int32_t chordKey_ = 0;
  uint32_t chordModifiers_ = 0;
  U_val pixelStore_;
  int32_t canvasSize_[2] = {0, 0};
  bool canvasPainted_ = false;
  int32_t scaleIndex_ = kOneToOne;
  int32_t panX_ = 0, panY_ = 0;
};

namespace K_pixelEdit {

// pixelEdit: a value holding a new map of type pixelEdit, or error.
U_val openPixelEditSession(K_platformApi* platform, U_evaluator* ev, U_array* args);
// pixelEditOpen: asks for an image file; answers error, as reading one into
// a store is not offered.
U_val openPixelEditSessionFromFile(K_platformApi* platform, U_evaluator* ev, U_array* args);
// The session a map carries (pixelEdit or pixelEditSession), or null.
K_pixelEditSession* sessionOfMap(const U_val& value);

}  // namespace K_pixelEdit
