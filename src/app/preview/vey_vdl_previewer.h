// Vey_vdlPreviewer: a small window that plays one effect description in a
// loop around its break, the effect time in its bottom-right corner. It owns
// the window's document (kml > body > canvas.vdlPreviewer of canvasType3d),
// the effect's render scene from the show renderer, a text overlay for the
// time, the 0.01 s platform timer that drives playback (it stops 5 s after
// the last activity) and the script object map (type vdlPreviewer) through
// which scripts reach its interfaces.
//
// Playback: made playing at the break minus 0.1 s; from 0 again once the
// time passes the effect's end plus 1.25 s. A click pauses or plays, a
// double click pauses at 0, the wheel pauses and scrubs 100 ms a notch (10
// with Shift), a click in the top-left corner toggles the window between
// its size and three times that, a right click queues [close <map>].
//
// Life: the object maps that carry the previewer count (objectAttached,
// releaseObject); the window list of the script context holds one while the
// window is open. Close and quit pause, stop the timer, detach the window
// and leave the list. UI thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "k/api/k_capability_apis.h"
#include "k/platform/k_callback_handler_api.h"
#include "k/platform/k_event_handler_api.h"
#include "k/platform/k_handle_dom_event_api.h"
#include "k/window/k_window_capability_api.h"
#include "u/value/u_object_api.h"
#include "u/value/u_val.h"

class K_domApi;
class K_platformApi;
class K_renderContext3dApi;
class K_timerApi;
class K_windowApi;
class U_array;
class U_evaluator;
class U_map;
class Vey_appApi;
class Vey_showRenderer;
class Vey_textHud;
class Vey_textHudOwner;

class Vey_vdlPreviewer : public U_objectApi,
                         public K_callbackHandlerApi,
                         public K_handleDomEventApi,
                         public K_eventHandlerApi,
                         public K_pasteApi,
                         public K_quitApi,
                         public K_closeApi,
                         public K_closedApi {
 public:
  static constexpr int32_t kDefaultSize = 512;
  // Sizes a script may ask for; three times the largest stays within the
  // GL limit of 16384.
  static constexpr int32_t kMinSize = 16;
  static constexpr int32_t kMaxSize = 4096;
  static constexpr int32_t kFrameMs = 33;
  static constexpr int32_t kKeepAliveMs = 5000;
  static constexpr int32_t kLoopTailMs = 1250;
  static constexpr double kTimerSeconds = 0.01;
  // The corner that toggles the size: a share of the width and the height.
  static constexpr double kCornerShare = 0.15;

  // What the opener hands over; the window is borrowed (one reference is
  // taken), the rest are the script context's.
  struct Setup {
    K_platformApi* platform = nullptr;
    Vey_appApi* app = nullptr;
    U_val uiSoundPlayer;
    U_array* commandQueue = nullptr;
    U_array* appWindows = nullptr;
    U_array* translationTable = nullptr;
    K_windowApi* window = nullptr;
    U_val description;
    U_val params;
    // Used instead of the application's shared renderer (or, without an
    // application, a renderer of the previewer's own).
    std::shared_ptr<Vey_showRenderer> showRenderer;
  };

  explicit Vey_vdlPreviewer(const Setup& setup);
  Vey_vdlPreviewer(const Vey_vdlPreviewer&) = delete;
  Vey_vdlPreviewer& operator=(const Vey_vdlPreviewer&) = delete;

  // ---- U_objectApi ---------------------------------------------------------
  int copyObject(U_map* map, void* object, void** newObject, U_objectApi** newApi) override;
  int releaseObject(U_map* map, void* object) override;
  int objectAttached(U_map* map, void* object) override;
  void* queryInterface(U_symbol* interfaceName, U_map* map, void* object) override;

  // ---- Callbacks, events and capabilities -------------------------------------
  int handleCallback(U_val* out, int32_t id, U_symbol* subject, const U_val& argument) override;
  int handleEvent(const K_platformEvent& event, bool* handled) override;
  U_val handleDomEvent(U_map* event) override;
  U_val pasteForScript(K_platformApi* platform, U_array* rest) override;
  U_val quitForScript() override;
  U_val closeForScript() override;
  U_val closedForScript() override;

  // ---- Playback ----------------------------------------------------------------
  // 1 when already playing (or paused); Ok otherwise.
  int play();
  int pause();
  void restart();
  void tick();
  // Renders a frame for the 3D host (updateCanvas).
  void renderFrame(K_renderContext3dApi* host);

  // ---- State for the opener and the tests ------------------------------------
  U_map* objectMap() const { return objectMap_; }
  K_windowApi* window() const { return window_; }
  K_domApi* document() const { return document_; }
  U_map* canvasNode() const { return canvasNode_; }
  bool playing() const { return playing_ != 0; }
  int32_t effectTimeMs() const { return effectTimeMs_; }
  int32_t loopEndMs() const { return loopEndMs_; }
  uint32_t timerId() const { return timerId_; }
  int32_t sizePreset() const { return sizePreset_; }
  int32_t wantedSizePreset() const { return wantedSizePreset_; }
  double baseSize() const { return baseSize_; }
  int32_t refCount() const { return refCount_; }
  const U_val& renderScene() const { return renderScene_; }
  const std::shared_ptr<Vey_showRenderer>& showRenderer() const { return showRenderer_; }
  const U_val& pixelStore() const { return pixelStore_; }
  const U_val& description() const { return description_; }
  bool imageValid() const { return imageValid_ != 0; }
  Vey_textHud* textHud() const { return textHud_.get(); }
  int32_t timeBoxId() const { return timeBoxId_; }
  // The effect time as the corner shows it: "m:ss.mmm" with two-digit
  // minutes, hours in front from one hour on.
  static U_val timeText(int32_t ms);
  void retain() { ++refCount_; }
  void release();

 private:
  ~Vey_vdlPreviewer() override;
  int64_t clockMs();
  void startTimer();
  void killTimer();
  void detachWindow();
  void buildDocument();
  void requestRedraw();
  void setEffectTime(int32_t ms);

  K_platformApi* platform_ = nullptr;
  bool ownPlatform_ = false;
  bool destroying_ = false;
  U_array* translationTable_ = nullptr;
  U_array* commandQueue_ = nullptr;
  U_val uiSoundPlayer_;
  Vey_appApi* app_ = nullptr;
  U_array* appWindows_ = nullptr;
  U_map* objectMap_ = nullptr;
  K_windowApi* window_ = nullptr;
  K_domApi* document_ = nullptr;
  U_map* canvasNode_ = nullptr;
  U_map* kmlNode_ = nullptr;
  U_map* bodyNode_ = nullptr;
  double baseSize_ = 0;
  int32_t sizePreset_ = 0;
  int32_t wantedSizePreset_ = 0;
  U_val pixelStore_;
  int32_t refCount_ = 1;
  uint8_t imageValid_ = 0;
  int32_t effectTimeMs_ = 0;
  uint8_t playing_ = 0;
  U_val description_;
  U_val params_;
  U_val renderScene_;
  std::unique_ptr<Vey_textHudOwner> hudOwner_;
  std::shared_ptr<Vey_textHud> textHud_;
  int32_t timeBoxId_ = 0;
  int64_t playStartClockMs_ = 0;
  int32_t playStartEffectMs_ = 0;
  int32_t playStartEffectMsCopy_ = 0;
  int64_t nextFrameClockMs_ = 0;
  int32_t loopEndMs_ = 0;
  double playStamp_ = 0;
  K_timerApi* timer_ = nullptr;
  uint32_t timerId_ = 0;
  int64_t keepAliveUntilMs_ = 0;
  std::shared_ptr<Vey_showRenderer> showRenderer_;
};

namespace Vey_vdlPreviewers {

// vdlPreviewer: [description params ...keywords] with :appPointer (a
// pointer to the application's Vey_appApi), :parent (a map answering
// windowApi), :widthPixels and :heightPixels (512; outside 16 to 4096 they
// are logged and 512 is used), :xPixels and :yPixels (0) and
// :doNotSetVisible. The previewer's object map, or the symbol error.
U_val newVdlPreviewerWindow(K_platformApi* platform, U_evaluator* ev, U_array* args);
// The previewer a map of type vdlPreviewer carries, or null.
Vey_vdlPreviewer* ofMap(const U_val& value);
// Puts newVdlPreviewerWindow into the vdlPreviewer slot of the built-ins.
void install();

}  // namespace Vey_vdlPreviewers
