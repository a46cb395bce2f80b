// Vey_appDesignWindow: the real design window of a show, the show's 3D work
// area behind the Vey_designWindow face. One platform window whose document
// stacks the 3D design view (Vey_designView) above the timeline
// (Vey_timeline) with the timeline's horizontal scroll bar underneath. It
// owns the platform window, the document's nodes, both views and the
// scroll bar's drag state; it lays the views out (the 3D view letterboxed to
// 16:9 when the show's drawLetterbox setting asks for it), routes keys,
// scroll-bar input and hover moves, and shows or hides its platform window
// as shows and window arrangements change. To scripts it is an object of
// type designWindow.
//
// The document is built by the first layout after the platform window has
// a renderer, never by the constructor: both views exist before it and
// draw nothing until then. Keys and routing are in
// vey_design_window_input.cpp, the document and layout in
// vey_design_window_layout.cpp. UI thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "app/show/vey_design_window.h"
#include "k/dom/k_scroll_bar.h"
#include "k/platform/k_callback_handler_api.h"
#include "k/platform/k_handle_dom_event_api.h"
#include "u/value/u_object_api.h"
#include "u/value/u_val.h"

class K_domApi;
class K_domRendererApi;
class K_platformApi;
class K_windowApi;
class U_evaluator;
class Vey_appApi;
class Vey_designButtonCommands;
class Vey_designTimelineHost;
class Vey_designView;
class Vey_show;
class Vey_timeline;
struct Vey_appFactories;

// The padding of the letterbox around the 3D view, in points, for a page of
// width x height points at a resolution: [top right bottom left] when the
// view is wider or taller than 16:9, none (defined false) at exactly 16:9 or
// when no room is left for the view.
struct Vey_letterbox {
  bool defined = false;
  std::array<int32_t, 4> padding = {0, 0, 0, 0};
  static Vey_letterbox of(double width, double height, double dpi);
};

class Vey_appDesignWindow : public Vey_designWindow,
                            public K_callbackHandlerApi,
                            public U_objectApi,
                            public K_handleDomEventApi {
 public:
  // Virtual-key codes of the keys the window takes.
  enum Key : int32_t {
    KeyBackspace = 8,
    KeyTab = 9,
    KeyEnter = 13,
    KeyEscape = 27,
    KeyPageUp = 33,
    KeyPageDown = 34,
    KeyEnd = 35,
    KeyHome = 36,
    KeyLeft = 37,
    KeyUp = 38,
    KeyRight = 39,
    KeyDown = 40,
    KeyDelete = 46,
    KeyF2 = 113
  };
  static constexpr double kTimelineHeight = 130;  // points
  static constexpr double kScrollBarHeight = 10;  // points, before rounding to pixels

  explicit Vey_appDesignWindow(const Vey_designWindowParams& params);
  ~Vey_appDesignWindow() override;
  Vey_appDesignWindow(const Vey_appDesignWindow&) = delete;
  Vey_appDesignWindow& operator=(const Vey_appDesignWindow&) = delete;

  // Fills the application's factory entry with this class.
  static void install(Vey_appFactories& factories);

  // ---- The show's face ------------------------------------------------------
  Vey_timelineApi* timeline() override;
  void invalidate() override;
  void requestDesignViewRedraw() override;
  int lastDrawnTimeMs() override;
  void invalidateLayoutDocument() override;
  Vey_cameraController* cameraController() override;
  // What the 3D view reports under the pointer (its hoveredItemForShow).
  void hover(Vey_hoverResult* result) override;
  int designViewInteractionMode() override;
  // The 3D view frames the new effects (Vey_designView::scheduleAutoFrame).
  void setNewEventSids(U_map* sids) override;
  void tick() override;
  // The 3D view's preset operations (refreshPresetButtons,
  // selectPresetByName, removeKeyFrameAtCurrentTime, deletePreset of the
  // selected or last preset, removeCameraRow, renameCameraRow); 1 without
  // a view.
  void refreshCameraPresets() override;
  void selectCameraPreset(U_symbol* name) override;
  int removeCameraKeyFrame() override;
  int removeCameraPreset() override;
  void reacquireShowRenderer() override;
  int deleteCameraRow(U_map* row) override;
  int renameCameraPreset(int32_t sid, const char16_t* text) override;
  U_map* documentNode() override;
  // Lays the views out in the window's own document, measured by the
  // renderer of the document given (the host's) when nothing renders it
  // now; 1 without a document.
  int layoutViews(K_domApi* document) override;
  K_windowApi* designViewWindow() override { return platformWindow_; }
  // The 3D view's hover gives the cursor over the window.
  bool hasHoverTarget() override { return view_ != nullptr; }
  bool designViewMouseHeld() override { return false; }
  bool viewDragging() override;
  // The 3D view's special interaction mode (with mode 8's axis); 1 without
  // a view.
  void setSpecialInteractionMode(int mode) override;
  int setSpecialInteractionMode(int mode, int subMode) override;
  bool showsModeHint() override;
  // The 3D view's terrain command (null without a view).
  K_modifyTerrainApi* modifyTerrainApi() override;
  void setCurrentPosition(int32_t sid) override { rotationWidgetSid_ = sid; }
  // The 3D view's (1 without one).
  int cameraCommand(U_symbol* command, const double* point) override;
  // The 3D view's pointer tool (Vey_designView::setPointerMode, with its
  // sound; 1 without a view).
  int setNavigationMode(U_symbol* mode) override;
  void ensureCameraDistance(double extentMetres) override;
  // Vey_designModes::terrainModeOf.
  int terrainModeOf(int drawMode) override;

  // ---- Interfaces -----------------------------------------------------------
  // Only window: testAndUpdateWindowContent lays the views out; setCursorImage
  // is the application's. Answers undefined.
  int handleCallback(U_val* out, int32_t id, U_symbol* subject, const U_val& argument) override;
  int copyObject(U_map*, void*, void**, U_objectApi**) override { return 1; }
  void* queryInterface(U_symbol* interfaceName, U_map* map, void* object) override;
  // Input routing; answers true.
  U_val handleDomEvent(U_map* event) override;
  // The window's part of a pointer move (a cursorPosition event): the last
  // cursor and the tick timer, and, for an event carrying modifiers, the
  // timeline's hover for a move in the body's lower half. A move the 3D view
  // did not see (overView false) ends the view's hover when the pointer is
  // off it; the view passes on its own idle moves with overView true.
  void followPointer(U_map* event, bool overView);
  const double* lastCursor() const { return lastCursor_; }

  // ---- Operations -----------------------------------------------------------
  void invalidateDocument();
  // The show tells the window its timeline moved: the 3D view redraws when
  // the time differs from its last frame's.
  void onTimelineChanged();
  void forwardDomEventToTimeline(U_map* event);
  bool isCursorOverView();
  bool isCursorOverTimeline();
  void updateWindowPlacement();
  void tick(bool* outKeepTicking);
  K_windowApi* topLevelWindow();
  bool isShowing();
  // Layout with a renderer (the page's size and resolution): status 1
  // without a document.
  int layoutViewsWithRenderer(K_domRendererApi* renderer);
  int buildDocument(K_domRendererApi* renderer);
  void releaseDocument();
  // The keys (virtual-key codes) and the left and right steps; each key
  // of the table pauses playback first.
  void handleSpecialKey(int32_t key, bool shift, bool ctrl);
  void handleLeftRightKey(int direction, bool ctrl, bool shift);
  // What the scroll bar's handler answered, applied to the timeline: an
  // arrow n scrolls by floor(span x n x 0.05) ms, the wheel n zooms by -n
  // steps, a grabbed thumb re-applies the range, a dragged thumb at v
  // scrolls to floor(v + 0.5).
  void applyScrollResult(const K_scrollResult& result);
  // An event on the timeline's scroll bar, through the document's handler.
  void scrollBarEvent(U_map* event, U_map* bar);

  // ---- State ----------------------------------------------------------------
  Vey_timeline* timelineObject() { return timeline_.get(); }
  Vey_designView* view() { return view_.get(); }
  K_domApi* document() const { return document_; }
  K_windowApi* platformWindow() const { return platformWindow_; }
  U_map* kmlNode() const { return mapOf(kmlNode_); }
  U_map* bodyNode() const { return mapOf(bodyNode_); }
  U_map* viewNode() const { return mapOf(viewNode_); }
  U_map* timelineNode() const { return mapOf(timelineNode_); }
  U_map* scrollBarNode() const { return mapOf(scrollBarNode_); }
  U_map* scrollPanelNode() const { return mapOf(scrollPanelNode_); }
  U_map* scriptObjectMap() const { return objectMap_; }
  bool visible() const { return visible_ != 0; }
  // For tests: the document the window lays out when it has no platform
  // window of its own.
  void setDocumentForTest(K_domApi* document);

 private:
  static U_map* mapOf(const U_val& v) { return v.isMap() ? v.getMapZ() : nullptr; }
  void fitScrollBarToPixels(double dpi);
  bool cursorInNode(U_map* node);
  void playSound(U_symbol* sound);
  void pausePlayback();

  double drawnCanvasWidth_ = 0;
  int32_t activePartsCollectionId_ = 0;
  Vey_appApi* app_ = nullptr;
  Vey_show* show_ = nullptr;
  uint8_t detached_ = 0;
  uint8_t visible_ = 0;
  uint8_t showIsActive_ = 0;
  U_symbol* appWindowType_ = nullptr;
  K_domApi* document_ = nullptr;
  U_val kmlNode_;
  U_val bodyNode_;
  U_val timelineNode_;
  U_val viewNode_;
  U_val scrollBarNode_;
  U_val scrollPanelNode_;
  U_val styleSheets_;
  // Declared before the views: it outlives the timeline that calls it.
  std::unique_ptr<Vey_designTimelineHost> timelineHost_;
  // What the 3D view's control buttons ask of the application.
  std::unique_ptr<Vey_designButtonCommands> buttonCommands_;
  std::unique_ptr<Vey_timeline> timeline_;
  std::unique_ptr<Vey_designView> view_;
  K_scrollDragState scrollBarState_;
  U_map* objectMap_ = nullptr;
  U_evaluator* evaluator_ = nullptr;
  K_platformApi* platform_ = nullptr;
  U_symbol* layoutLanguage_ = nullptr;
  K_windowApi* platformWindow_ = nullptr;
  double lastCursor_[2] = {0, 0};
  U_val uiSoundPlayer_;
  // The view's hover text, kept for the show while it reads it.
  char16_t hoverText_[128] = {};
  int32_t rotationWidgetSid_ = -1;
};
