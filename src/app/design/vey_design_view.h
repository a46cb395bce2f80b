// Vey_designView: the 3D site view of one show, the upper part of its design
// window. This header holds the view object itself: its state, how it is
// built and destroyed, the textures and the position-marker mesh it draws
// with, how it learns its canvas's size and resolution, how it reacts to a
// reloaded tuning file, and how a frame is asked for. A frame is never drawn
// on demand: requestRedraw marks the view's canvas node dirty, the document
// renders, and the canvas calls the view back with updateCanvas.
//
// The frame is assembled in vey_design_view_frame.cpp; where the pointer
// lies over the canvas and the statistics box, and the control buttons'
// tips, in _pointer.cpp. The mouse events reach the view in _input.cpp and
// the developer's slider panel takes its presses in _sliders.cpp. The view
// owns the parts that stand apart, each reaching back to it through its
// accessors: the camera, its commands, walks and saved views
// (Vey_designCamera), what lies under the pointer (Vey_designPicking), the
// hover that follows it (Vey_designHover), the drags the presses start
// (Vey_designDrags), what it draws over the show with its labels
// (Vey_designOverlays), the button bars with the position groups behind
// their column (Vey_designButtons), the special interaction modes with the
// terrain tools (Vey_designModes) and the effects' flight paths with their
// pick records (Vey_designTrajectories). The view lives exactly as long as
// its design window and tolerates a missing document. UI thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/design/vey_design_buttons.h"
#include "app/design/vey_design_camera.h"
#include "app/design/vey_design_drags.h"
#include "app/design/vey_design_hover.h"
#include "app/design/vey_design_modes.h"
#include "app/design/vey_design_overlays.h"
#include "app/design/vey_design_picking.h"
#include "app/design/vey_design_trajectories.h"
#include "app/design/vey_design_view_drag_record.h"
#include "app/design/vey_overlay_button.h"
#include "app/design/vey_trajectory_pick_record.h"
#include "app/design/vey_view_picks.h"
#include "app/show/camera/vey_camera_controller.h"
#include "app/show/overlay/vey_scene_overlay.h"
#include "app/views/vey_shape_painter.h"
#include "app/views/vey_undo_replace_drag.h"
#include "k/api/k_capability_apis.h"
#include "k/pixmap/k_pixmap.h"
#include "k/pixmap/k_pixmap_loader.h"
#include "k/platform/k_callback_handler_api.h"
#include "k/platform/k_handle_dom_event_api.h"
#include "u/value/u_object_api.h"
#include "u/value/u_val.h"

class K_canvasApi;
class K_table;
class K_domApi;
class K_platformApi;
class K_renderContext3dApi;
class Vey_appApi;
class Vey_show;
class Vey_showRendererApi;
class Vey_appDesignWindow;
class Vey_textHud;
class Vey_textHudOwner;
class Vey_timelineApi;
struct Vey_representedEvent;
struct Vey_representedPosition;
struct RenderBufferProxy;
struct RenderTexture2dProxy;

// The position marker's mesh: a closed disc of 36 segments, radius 0.5 and
// height 0.125, in the renderer's 48-byte mesh vertex.
struct Vey_markerMesh {
  static constexpr int kSegments = 36;
  static constexpr int kVertexCount = 148;
  static constexpr int kIndexCount = 432;
  static constexpr int kFloatsPerVertex = 12;  // x y z, three zeros, u v, r g b a
  std::vector<float> vertices;                 // kVertexCount x kFloatsPerVertex
  std::vector<uint32_t> indices;
  static Vey_markerMesh build();
};

class Vey_designView : public K_callbackHandlerApi, public U_objectApi, public K_handleDomEventApi {
 public:
  // The marker mesh's buffers and its index count.
  struct MarkBufferGroup {
    std::shared_ptr<RenderBufferProxy> vertexBuffer_;
    std::shared_ptr<RenderBufferProxy> indexBuffer_;
    int32_t count_ = 0;
  };

  // The labels over the picture (Vey_designOverlays holds them).
  using ToolTip = Vey_designOverlays::ToolTip;
  using LabelList = Vey_designOverlays::LabelList;
  // One round icon button over the picture, in canvas pixels; placement 2
  // of the control bar is the positions lock.
  using OverlayButton = Vey_overlayButton;
  using ButtonBar = Vey_buttonBar;
  using ButtonCommands = Vey_designButtons::ButtonCommands;
  // The draw flags of the view's rectangles and triangle sets.
  static constexpr int32_t kLabelDrawFlags = 2057;
  static constexpr int32_t kButtonDrawFlags = 2073;
  static constexpr int32_t kTrajectoryDrawFlags = 2113;
  static constexpr int32_t kSelectedMarkerDrawFlags = 256;
  // The clock box's text passes: playing, timeline cursor dragged, idle.
  static constexpr int32_t kClockPassPlaying = 1;
  static constexpr int32_t kClockPassCursorDrag = 2;
  static constexpr int32_t kClockPassIdle = 4;

  Vey_designView(Vey_appApi* app, Vey_show* show, Vey_appDesignWindow* window);
  ~Vey_designView() override;
  Vey_designView(const Vey_designView&) = delete;
  Vey_designView& operator=(const Vey_designView&) = delete;

  // ---- Interfaces -------------------------------------------------------
  // updateCanvas with the canvas's host renders a frame (renderFrame) and
  // answers ok, as it does without one;
  // notifyEventBusSubject with the canvas renderer's subject logs it and
  // listens for its canvasChanged; anything else answers error.
  int handleCallback(U_val* out, int32_t id, U_symbol* subject, const U_val& argument) override;
  int copyObject(U_map*, void*, void**, U_objectApi**) override { return 1; }
  // handleDomEventApi, and modifyTerrainApi (the modes' terrain command);
  // null for every other name.
  void* queryInterface(U_symbol* interfaceName, U_map* map, void* object) override;
  // Every mouse event on the canvas: presses, right clicks, releases,
  // pointer moves and the wheel (vey_design_view_input.cpp). Always true.
  U_val handleDomEvent(U_map* event) override;

  // ---- The document ---------------------------------------------------------
  void setDocument(K_domApi* document) { document_ = document; }
  K_domApi* document() const { return document_; }
  // A new div.letterboxContainer holding canvas.topLevel.designView (a 3D
  // canvas whose paints reach this view and whose input reaches
  // handleDomEvent). Null without a document.
  U_map* buildCanvasNode();
  // Marks the canvas node dirty and asks the document to render; nothing
  // without a document.
  void requestRedraw();
  // requestRedraw when the timeline's time differs from the time of the
  // last trajectory build.
  void redrawIfTimeChanged();
  int requestRedrawCount() const { return redrawRequests_; }
  // The per-tick update (nothing to advance yet).
  void tick(bool* outKeepTicking);
  // The value goes under satdata of the render scene; one redraw.
  void setSatelliteData(const U_val& value);
  void clearUserCameraOverride() { userCameraOverride_ = 0; }
  // A timeline drag moved what the time overlays show: the trajectories are
  // built afresh at the next frame, which is requested now.
  void invalidateTimeOverlays() {
    trajectories_.invalidate();
    requestRedraw();
  }
  uint8_t userCameraOverride() const { return userCameraOverride_; }
  void setUserCameraOverride(bool on) { userCameraOverride_ = on ? 1 : 0; }
  int dragState() const { return drags_.state(); }
  // The drags the presses start; they own their state and record.
  Vey_designDrags& drags() { return drags_; }
  const Vey_designDrags& drags() const { return drags_; }
  using DragRecord = Vey_viewDragRecord;

  // ---- Frames (vey_design_view_frame.cpp) ------------------------------------
  // One frame for the canvas's host: overlays brought up to date, the
  // camera published, the show's scene built with the view's additions,
  // and the draw parameters handed to the host. Nothing is handed before
  // the canvas's size is known.
  void renderFrame(K_renderContext3dApi* canvas);
  // The camera's eye and orientation become the frame's, and the scene's
  // cameraPos, cameraOri and camera_fovy.
  void publishCamera();
  // Takes the application's current show renderer, which builds the show's
  // scenes from then on; the one held before is let go (a render job may
  // still hold it).
  void reacquireShowRenderer();
  // The show renderer the frames are built with: the one taken, else the
  // application's current one (null when there is none).
  Vey_showRendererApi* showRenderer() const;
  // The inputs of the position rulers and the rotation widget compared
  // with the last build's: what to build (bit 1 rulers, bit 2 the widget)
  // when they changed, else -1.
  int refreshOverlayGeometry(double widthPoints, double heightPoints);
  // The clock's texts, the overlay's draw mask and its drawing, and the
  // show's model resources for the canvas.
  void updateHud(K_canvasApi* canvas, bool playing, bool hideClock);
  // The overlay's pass for the frame: 0 with hideClock, else by playback
  // and the timeline's drag mode.
  int32_t clockPass(bool playing, bool hideClock);

  // ---- Presses, releases and the pointer tool (vey_design_view_input.cpp) ----
  // What one mouse event on the canvas carries, in points of the canvas.
  struct PointerEvent {
    double at[2] = {0, 0};      // document point of the event
    double origin[2] = {0, 0};  // the canvas's border-box origin
    double local[2] = {0, 0};   // at minus origin
    double canvas[2] = {0, 0};  // the canvas's border-box size
    uint32_t modifiers = 0;     // bit 0 Shift, bit 1 Control
    bool doubleClick = false;
    U_map* event = nullptr;  // the DOM event itself (borrowed)
    bool shift() const { return (modifiers & 1) != 0; }
    bool control() const { return (modifiers & 2) != 0; }
  };
  void rightButtonDown(const PointerEvent& e);
  void buttonDown(const PointerEvent& e);
  void buttonStateUp(const PointerEvent& e);
  void cursorPosition(const PointerEvent& e);
  // The pointer tool by name (pointer, selectionRectPointer, translate,
  // rotate): 0 when it is the tool now, 1 for any other name or while a
  // control button is held down. hoverOn unless silent.
  int setPointerMode(U_symbol* tool, bool silent);
  // The play button's light follows the application's playback.
  void refreshPlayButton();
  bool isEffectPositionDragActive() const { return drags_.state() == 4; }
  // The context menu of a pick at the local point of the event: none for
  // anything without a context.
  void openPickContextMenu(const Vey_viewPick& pick, const PointerEvent& e);
  // What a press does on each kind of pick (kind and leave as the press
  // worked them out: the view drag's kind, 0 for a selection rectangle, and
  // whether the press leaves a special interaction mode).
  void pressEffect(const Vey_viewPick& pick, const PointerEvent& e);
  void pressModel(const Vey_viewPick& pick, const PointerEvent& e, int32_t kind, bool leave);
  void pressPosition(const Vey_viewPick& pick, const PointerEvent& e);
  // A release with no drag while a part from a parts list hovers the view.
  void dropDraggedPart();
  // The cursor chosen again for the pointer where it is now.
  void refreshPointerCursor();
  // The click-order record of a position: the show's running counter.
  void recordPositionClick(int32_t sid);
  // The table of the show's session of the kind (null without one).
  K_table* tableOf(int kind);
  // The per-show positionsLockedInPlace; a missing setting counts as locked.
  bool positionsLocked();
  int32_t selectedPositionCount();
  // The event and the other members of its group selected or unselected in
  // the script table.
  int selectEventWithGroup(int32_t sid, bool select);
  int32_t rotationWidgetSid() const { return rotationWidgetSid_; }
  const double* debugMouse() const { return debugMouse_; }
  const double* debugMouseClick() const { return debugMouseClick_; }
  bool debugSlidersShown() const { return debugSlidersShown_ != 0; }

  // The selections of the tables as the presses change them.
  bool positionSelected(int32_t sid);
  bool eventSelected(int32_t sid);
  bool modelSelected(int32_t sid);
  int32_t selectedEventCount();
  // The row of the sid selected or not in the table of the kind, in one
  // change of the table; alone: every other row unselected first.
  void setRowSelected(int kind, int32_t sid, bool selected, bool alone = false);

  // ---- The developer's slider panel (vey_design_view_sliders.cpp) -------------
  // A press inside the canvas while the panel shows: a row's setting, or
  // one of the two corner boxes (random values, back to the file).
  void debugSliderPress(const double* localPoint, const double* canvasSize);

  // The last pointer position (points of the canvas) lies in the
  // statistics box of the last frame.
  bool pointerOverStatistics() const;
  // A redraw when the pointer entered or left the statistics box since the
  // state was last recorded.
  void redrawIfStatisticsHoverChanged();
  // Where the pointer was at the last input event, in points of the canvas.
  void setLastPointerPosition(double x, double y) {
    lastEventPosition_[0] = x;
    lastEventPosition_[1] = y;
  }
  bool cursorOverStatistics() const { return cursorOverStatistics_ != 0; }
  void setStatisticsBoxPosition(double x, double y) {
    statisticsBoxPosition_[0] = x;
    statisticsBoxPosition_[1] = y;
    statisticsBoxValid_ = 1;
  }

  void setRotationWidgetSid(int32_t sid) { rotationWidgetSid_ = sid; }

  // ---- The pointer (vey_design_view_pointer.cpp) --------------------------------
  // The tip of the pressed control button released at the point: Ok when
  // one was flashed.
  int showControlTip(const double* point, const double* canvasSize);
  // A short-lived screen label (pixels), with marimbaNote; the same text
  // again only restarts its time. Anchor 0 keeps the label's default.
  ToolTip* flashLabel(const double* screenPoint, const char16_t* text, double scale, int32_t anchor, int32_t style);
  // The platform's pointer over the statistics box of the last frame.
  bool isPointerOverStatistics();
  // The platform's pointer in the canvas (points) and the canvas size: Ok,
  // or 1 without a laid-out canvas.
  int pointerInCanvas(double* outPoint, double* outSize);

  // ---- Resources --------------------------------------------------------------
  // Makes what is missing of the selection texture, the 53 loaded textures
  // (an image that cannot be read gets a placeholder and one log line) and
  // the dot texture.
  int ensureTextures();
  int buildMarkerMesh();
  // ---- Event-bus listeners ----------------------------------------------------
  // A new size or resolution of the canvas; a frame is asked for when
  // either changed.
  void onCanvasChanged(const U_val& event);
  void onTuningFileChanged(const U_val& event);

  // ---- State ----------------------------------------------------------------------
  const MarkBufferGroup& markBufferGroup() const { return markBufferGroup_; }
  const std::shared_ptr<RenderTexture2dProxy>& selectionRectRenderTexture() const {
    return selectionRectRenderTexture_;
  }
  const std::vector<std::shared_ptr<RenderTexture2dProxy>>& loadedTextureProxies() const {
    return loadedTextureProxies_;
  }
  const std::vector<std::shared_ptr<RenderTexture2dProxy>>& shapeTextureProxies() const { return shapeTextureProxies_; }
  K_pixmapLoader& textureLoader() { return textureLoader_; }
  const U_val& renderScene() const { return renderScene_; }
  void setRenderScene(const U_val& scene) { renderScene_ = scene; }
  Vey_cameraController* camera() { return designCamera_.controller(); }
  int32_t canvasWidth() const { return canvasWidth_; }
  int32_t canvasHeight() const { return canvasHeight_; }
  double pixelsPerInch() const { return pixelsPerInch_; }
  // The timeline whose current time and drag mode the frames show: the
  // design window's unless another is set.
  void setTimeline(Vey_timelineApi* timeline) { timelineOverride_ = timeline; }
  Vey_textHud* textHud() const { return textHud_.get(); }
  int32_t clockBoxId() const { return clockBoxId_; }
  int32_t clockMask() const { return clockMask_; }
  const double* frameEye() const { return frameEye_; }
  const float* frameOrientation() const { return frameOrientation_; }
  const double* canvasSizePoints() const { return canvasSizePoints_; }
  bool canvasSizePointsValid() const { return canvasSizePointsValid_ != 0; }
  const double* statisticsBoxPosition() const { return statisticsBoxPosition_; }
  bool statisticsBoxValid() const { return statisticsBoxValid_ != 0; }
  // The camera, its commands, walks and saved views.
  Vey_designCamera& designCamera() { return designCamera_; }
  // What lies under the pointer.
  Vey_designPicking& picking() { return picking_; }
  // What the view draws over the show, with its label lists.
  Vey_designOverlays& overlays() { return overlays_; }
  // The button bars over the picture and the selections they stand for.
  Vey_designButtons& buttons() { return buttons_; }
  // The special interaction modes and the terrain tools.
  Vey_designModes& modes() { return modes_; }
  // The effects' flight paths and their pick records.
  Vey_designTrajectories& trajectories() { return trajectories_; }
  // What is hovered, and the status the show reads of it.
  Vey_designHover& hover() { return hover_; }
  // The texts and styles of the overlay labels, in the order of
  // overlays().overlayLabels().
  const std::vector<Vey_overlayLabel>& overlayLabelRecords() const { return overlayLabelRecords_; }
  // The developer's slider panel shown or hidden.
  void setDebugSlidersShown(bool on) { debugSlidersShown_ = on ? 1 : 0; }
  U_map* scriptObjectMap() const { return objectMap_; }
  // Another source of the loaded textures: the platform that reads them
  // (the application's when null) and their folder (the application's
  // textures/ when empty); the next ensureTextures reads them again.
  void setTextureSource(K_platformApi* platform, const std::u16string& folder);

  // ---- What the view's parts (drags, camera, picking, overlays) use of it ------
  // The window language, for the canvas and the statistics (null without
  // a main window).
  U_symbol* windowLanguage();
  // The camera of the last frame, as U_math takes it.
  U_fori frameOri() const {
    return {frameOrientation_[0], frameOrientation_[1], frameOrientation_[2], frameOrientation_[3]};
  }
  U_dvec3 frameEyePoint() const { return {frameEye_[0], frameEye_[1], frameEye_[2]}; }
  // The timeline the frame reads its time and drag mode from.
  Vey_timelineApi* timelineFace();
  // The application clock in seconds (0 when it cannot be read).
  double nowSeconds();
  // The timeline's drag mode (0 without a timeline).
  int32_t timelineDragMode();
  // The per-show setting holds the boolean true.
  bool showSettingIsTrue(U_symbol* name);
  void playSound(U_symbol* sound);
  // The phrase in the application's language, interned (the phrase itself
  // without an application).
  U_symbol* translatedSymbol(const char16_t* phrase);

 private:
  U_map* canvasNode();

  MarkBufferGroup markBufferGroup_;
  std::unique_ptr<Vey_textHudOwner> hudOwner_;
  std::shared_ptr<Vey_textHud> textHud_;
  U_val renderScene_;
  K_pixmapLoader textureLoader_;
  Vey_shapePainter shapePainter_;
  Vey_show* show_;
  // The application's show renderer as taken at construction or at the
  // last reacquireShowRenderer.
  std::shared_ptr<Vey_showRendererApi> showRenderer_;
  Vey_appApi* app_;
  K_domApi* document_ = nullptr;
  int32_t canvasWidth_ = 0;
  int32_t canvasHeight_ = 0;
  double pixelsPerInch_ = 96;
  double frameEye_[3] = {0, 0, 0};
  float frameOrientation_[4] = {1, 0, 0, 0};
  Vey_appDesignWindow* window_;
  U_map* objectMap_ = nullptr;
  std::shared_ptr<RenderTexture2dProxy> selectionRectRenderTexture_;
  std::vector<std::shared_ptr<RenderTexture2dProxy>> loadedTextureProxies_;
  std::vector<std::shared_ptr<RenderTexture2dProxy>> shapeTextureProxies_;
  uint8_t userCameraOverride_ = 0;
  U_val eventBusListeners_;
  uint8_t cursorOverStatistics_ = 0;
  double lastEventPosition_[2] = {0, 0};
  K_pixmap shapePixmap_;
  int32_t rotationWidgetSid_ = -1;
  double debugMouse_[2] = {0.5, 0.5};
  double debugMouseClick_[2] = {0.5, 0.5};
  uint8_t debugSlidersShown_ = 0;
  int redrawRequests_ = 0;
  Vey_timelineApi* timelineOverride_ = nullptr;
  double canvasSizePoints_[2] = {0, 0};
  uint8_t canvasSizePointsValid_ = 0;
  double statisticsBoxPosition_[2] = {0, 0};
  uint8_t statisticsBoxValid_ = 0;
  int32_t clockBoxId_ = 0;
  int32_t clockMask_ = 0;
  std::vector<Vey_overlayLabel> overlayLabelRecords_;
  // The inputs of the last overlay-geometry build.
  std::vector<double> overlayGeometryKey_;
  K_platformApi* texturePlatform_ = nullptr;
  std::u16string textureFolder_;
  // The canvas box (document points: left, top, width, height) of the last
  // idle pointer move.
  double hoverBox_[4] = {0, 0, 0, 0};
  uint8_t hoverBoxValid_ = 0;
  // Declared last: they hold the view by reference.
  Vey_designCamera designCamera_;
  Vey_designDrags drags_;
  Vey_designOverlays overlays_;
  Vey_designPicking picking_;
  Vey_designButtons buttons_;
  Vey_designModes modes_;
  Vey_designTrajectories trajectories_;
  Vey_designHover hover_;
};
