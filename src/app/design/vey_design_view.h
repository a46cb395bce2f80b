// Vey_designView: the 3D site view of one show, the upper part of its design
// window. This header holds the view object itself: its state, how it is
// built and destroyed, the textures and the position-marker mesh it draws
// with, how it learns its canvas's size and resolution, how it reacts to a
// reloaded tuning file, and how a frame is asked for. A frame is never drawn
// on demand: requestRedraw marks the view's canvas node dirty, the document
// renders, and the canvas calls the view back with updateCanvas.
//
// The frame itself, the view's input, picking, drags, overlays, labels and
// buttons are not part of it yet: updateCanvas answers ok and draws
// nothing, and every DOM event is left to others. The view lives exactly as
// long as its design window and tolerates a missing document. UI thread
// only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "app/show/vey_camera_controller.h"
#include "app/views/vey_shape_painter.h"
#include "k/pixmap/k_pixmap.h"
#include "k/pixmap/k_pixmap_loader.h"
#include "k/platform/k_callback_handler_api.h"
#include "k/platform/k_handle_dom_event_api.h"
#include "u/value/u_object_api.h"
#include "u/value/u_val.h"

class K_domApi;
class K_platformApi;
class K_renderContext3dApi;
class Vey_appApi;
class Vey_show;
class Vey_appDesignWindow;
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

  Vey_designView(Vey_appApi* app, Vey_show* show, Vey_appDesignWindow* window);
  ~Vey_designView() override;
  Vey_designView(const Vey_designView&) = delete;
  Vey_designView& operator=(const Vey_designView&) = delete;

  // ---- Interfaces -------------------------------------------------------
  // updateCanvas answers ok (whatever its data: no frame is built yet);
  // notifyEventBusSubject with the canvas renderer's subject logs it and
  // listens for its canvasChanged; anything else answers error.
  int handleCallback(U_val* out, int32_t id, U_symbol* subject, const U_val& argument) override;
  int copyObject(U_map*, void*, void**, U_objectApi**) override { return 1; }
  // handleDomEventApi; null for every other name.
  void* queryInterface(U_symbol* interfaceName, U_map* map, void* object) override;
  // The view takes no input yet: false, every event left to others.
  U_val handleDomEvent(U_map* event) override;

  // ---- The document ---------------------------------------------------------
  void setDocument(K_domApi* document) { document_ = document; }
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
  // The special interaction mode (0 none).
  void setSpecialInteractionMode(int mode) { specialInteractionMode_ = mode; }
  int specialInteractionMode() const { return specialInteractionMode_; }
  // The current mode's mode-quit panel is open.
  bool modeQuitPanelShown() const { return modeQuitPanel_.isDefined(); }
  void clearUserCameraOverride() { userCameraOverride_ = 0; }
  // A timeline drag moved what the time overlays show: the trajectories are
  // built afresh at the next frame, which is requested now.
  void invalidateTimeOverlays() {
    trajectoriesTimeMs_ = -1;
    requestRedraw();
  }
  uint8_t userCameraOverride() const { return userCameraOverride_; }
  void setUserCameraOverride(bool on) { userCameraOverride_ = on ? 1 : 0; }
  int dragState() const { return dragState_; }

  // ---- Resources --------------------------------------------------------------
  // Makes what is missing of the selection texture, the 53 loaded textures
  // (an image that cannot be read gets a placeholder and one log line) and
  // the dot texture.
  int ensureTextures();
  int buildMarkerMesh();
  // ---- Event-bus listeners ----------------------------------------------------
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
  Vey_cameraController* camera() { return camera_.get(); }
  int32_t canvasWidth() const { return canvasWidth_; }
  int32_t canvasHeight() const { return canvasHeight_; }
  double pixelsPerInch() const { return pixelsPerInch_; }
  // The show time (ms) of the last trajectory build.
  int32_t trajectoriesTimeMs() const { return trajectoriesTimeMs_; }
  U_map* scriptObjectMap() const { return objectMap_; }
  // Another source of the loaded textures: the platform that reads them
  // (the application's when null) and their folder (the application's
  // textures/ when empty); the next ensureTextures reads them again.
  void setTextureSource(K_platformApi* platform, const std::u16string& folder);

 private:
  U_map* canvasNode();
  // The frame's draw parameters for the host: the scene kept between
  // frames at the time of the frame.
  void handOverScene(K_renderContext3dApi* host);

  MarkBufferGroup markBufferGroup_;
  int32_t trajectoriesTimeMs_ = -1;
  U_val renderScene_;
  int32_t hoveredEvent_ = -1;
  int32_t hoveredEventPart_ = 0;
  int32_t hoveredPosition_ = -1;
  uint8_t dropOnGround_ = 0;
  int32_t hoveredModel_ = -1;
  uint8_t originFigureHovered_ = 0;
  uint8_t hoverShift_ = 0;
  K_pixmapLoader textureLoader_;
  Vey_shapePainter shapePainter_;
  Vey_show* show_;
  Vey_appApi* app_;
  K_domApi* document_ = nullptr;
  int32_t canvasWidth_ = 0;
  int32_t canvasHeight_ = 0;
  double pixelsPerInch_ = 96;
  double frameEye_[3] = {0, 0, 0};
  float frameOrientation_[4] = {1, 0, 0, 0};
  Vey_appDesignWindow* window_;
  U_map* objectMap_ = nullptr;
  int32_t dragState_ = 0;
  int32_t specialInteractionMode_ = 0;
  std::shared_ptr<RenderTexture2dProxy> selectionRectRenderTexture_;
  U_val modeQuitPanel_;
  std::unique_ptr<Vey_cameraController> camera_;
  std::vector<std::shared_ptr<RenderTexture2dProxy>> loadedTextureProxies_;
  std::vector<std::shared_ptr<RenderTexture2dProxy>> shapeTextureProxies_;
  int32_t statusEvent_ = -1;
  int32_t cursorKind_ = 1;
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
  K_platformApi* texturePlatform_ = nullptr;
  std::u16string textureFolder_;
};
