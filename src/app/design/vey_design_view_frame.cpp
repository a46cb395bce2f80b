// The 3D view's frame: when the canvas asks for one, the view brings its
// overlays up to date, publishes the camera, lets the show renderer build
// the show's scene, adds its own drawing and hands the canvas's host one
// set of draw parameters. The overlay steps still see the camera of the
// previous frame: the camera is published after them, before the scene is
// built.
#include <cmath>
#include <string>

#include "app/core/vey_app_factories.h"
#include "app/design/vey_design_view.h"
#include "app/design/vey_design_window.h"
#include "app/show/vey_app_api.h"
#include "app/show/vey_represented_rows.h"
#include "app/show/vey_represented_views.h"
#include "app/show/vey_show.h"
#include "app/views/vey_screen_rects.h"
#include "app/views/vey_text_hud.h"
#include "k/platform/k_platform_api.h"
#include "k/platform/k_render_context_3d_api.h"
#include "k/platform/k_renderer_api.h"
#include "k/window/k_window_api.h"
#include "render/models/k_render_scene_defaults.h"
#include "u/array/u_array.h"
#include "u/base/u_base.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// The divisor of the render size, as a shift: downscale2x, 4x and 8x; any
// other value renders at full size.
int downscaleShift(const U_val& setting) {
  if (!setting.isSymbol()) return 0;
  U_symbol* name = setting.getSymbolZ();
  if (name == S::downscale2x.get()) return 1;
  if (name == S::downscale4x.get()) return 2;
  if (name == S::downscale8x.get()) return 3;
  return 0;
}

}  // namespace

Vey_timelineApi* Vey_designView::timelineFace() {
  if (timelineOverride_) return timelineOverride_;
  return window_ ? window_->timeline() : nullptr;
}

double Vey_designView::nowSeconds() {
  double now = 0;
  K_platformApi* platform = app_ ? app_->platform() : nullptr;
  if (!platform || platform->nowSeconds(&now) != Ok) return 0;
  return now;
}

int32_t Vey_designView::timelineDragMode() {
  Vey_timelineApi* timeline = timelineFace();
  return timeline ? timeline->interactionMode() : 0;
}

bool Vey_designView::showSettingIsTrue(U_symbol* name) {
  U_val value;
  return show_ && show_->settings().perShowSettingValue(name, &value) == Ok && value.isBool() && value.getBoolZ();
}

U_symbol* Vey_designView::windowLanguage() {
  K_windowApi* window = app_ ? app_->appWindow() : nullptr;
  return window ? window->language() : nullptr;
}

int32_t Vey_designView::clockPass(bool playing, bool hideClock) {
  if (hideClock) return 0;
  if (playing) return kClockPassPlaying;
  return timelineDragMode() == 1 ? kClockPassCursorDrag : kClockPassIdle;
}

void Vey_designView::renderFrame(K_renderContext3dApi* canvas) {
  // Until the host has told the canvas's size, every share of it and the
  // aspect would divide by zero: no frame.
  if (!canvas || canvasWidth_ <= 0 || canvasHeight_ <= 0) return;
  const int32_t w = canvasWidth_, h = canvasHeight_;
  Vey_timelineApi* timeline = timelineFace();
  const int32_t nowMs = timeline ? timeline->currentTimeMs() : 0;

  // 1. The render size: the overlays keep laying out on the full canvas.
  U_val downscale;
  if (show_) show_->settings().perShowSettingValue(S::downscaleRender.get(), &downscale);
  const int shift = downscaleShift(downscale);
  const uint32_t rw = std::max(1u, uint32_t(w) >> shift), rh = std::max(1u, uint32_t(h) >> shift);
  DrawParams params((uint64_t(rh) << 32) | rw);
  params.aspect = double(w) / double(h);
  params.time = nowMs * 0.001;

  // 2. The canvas in points.
  const double ppi = pixelsPerInch_ > 0 ? pixelsPerInch_ : 96;
  canvasSizePoints_[0] = w * 72 / ppi;
  canvasSizePoints_[1] = h * 72 / ppi;
  canvasSizePointsValid_ = 1;

  // 3. Playback and the clock.
  const bool playing = app_ && app_->isPlaying();
  const bool hide = showSettingIsTrue(S::hideClock.get());

  // 4. The scene of the frame: the one kept between frames, shared.
  if (!renderScene_.isMap()) renderScene_ = newDefaultRenderScene();
  U_val scene = renderScene_;

  // 5. The buttons: the lock's icon, then the bars laid out for the canvas.
  buttons_.refreshPresetButtons();
  buttons_.refreshGroupButtons();
  buttons_.syncSelectedGroup();
  buttons_.updateButtonHighlights();
  buttons_.updateLockIcon();
  for (ButtonBar* bar : {&buttons_.controlButtons(), &buttons_.presetButtons(), &buttons_.groupButtons()})
    buttons_.layoutButtons(playing, *bar);
  // 6. The labels.
  overlays_.refreshPositionLabels();
  overlays_.refreshHoverLabel();
  overlays_.refreshStatistics();
  overlays_.refreshPresetCaptions(w, h);
  overlays_.refreshGroupCaptions(w, h);
  // 7. The rulers and the rotation widget.
  refreshOverlayGeometry(canvasSizePoints_[0], canvasSizePoints_[1]);
  // 8. The clock and the label textures.
  Vey_hostCanvas hostCanvas(canvas);
  updateHud(&hostCanvas, playing, hide);
  // 9. The positions lock sits left of the statistics box.
  for (const std::unique_ptr<OverlayButton>& button : buttons_.controlButtons())
    if (button->placement == 2) {
      button->offsetX = -overlays_.widestStatisticsWidth();
      button->offsetY = 0;
    }
  // 10. The camera of this frame.
  publishCamera();
  // 11. The flight paths for this frame's camera and time.
  trajectories_.refresh(canvasSizePoints_[0], canvasSizePoints_[1]);
  // 12. The render settings of the playing state.
  U_val settings = show_ ? show_->settings().renderSettings(playing) : U_val::newMap();
  U_VERIFY(settings.isMap());
  settings.setAtKey(S::modelHoverSid.get(), U_val(hover_.hoveredModel()));
  settings.setAtKey(S::originManHoveredOver.get(), U_val(hover_.originFigureHovered() != 0));
  // 13. The show itself.
  Vey_showRendererApi* renderer = showRenderer();
  if (renderer && show_) renderer->buildRenderSceneForShow(scene, settings, show_);
  // Without a show renderer the view still draws its own triangle sets.
  if (!U_val::access(U_val(), scene, U_val(S::triangle3ds.get())).isMap())
    scene.setAtKey(S::triangle3ds.get(), U_val::newMap());
  // 14. The view's own drawing.
  overlays_.addOverlaysToScene(&hostCanvas, settings);
  // 15. Trajectories in place of effects.
  if (app_ && app_->trajectoriesReplaceEffects()) scene.setAtKey(S::particle_definition.get(), U_val());
  // 16. To the host, the rectangles in its pixels.
  Vey_screenRects::placeAllInPixels(U_val::access(U_val(), scene, U_val(S::rect2ds.get())), w, h);
  params.render_scene = scene;
  canvas->setDrawParams(params);
}

void Vey_designView::reacquireShowRenderer() {
  showRenderer_ = app_ ? app_->heldShowRenderer() : nullptr;
  requestRedraw();
}

Vey_showRendererApi* Vey_designView::showRenderer() const {
  if (showRenderer_) return showRenderer_.get();
  return app_ ? app_->showRenderer() : nullptr;
}

void Vey_designView::publishCamera() {
  U_VERIFY(renderScene_.isMap());
  const U_dvec3 eye = camera()->eyePosition();
  const U_fori ori = camera()->orientation();
  frameEye_[0] = eye.x, frameEye_[1] = eye.y, frameEye_[2] = eye.z;
  frameOrientation_[0] = ori.w, frameOrientation_[1] = ori.x, frameOrientation_[2] = ori.y,
  frameOrientation_[3] = ori.z;
  renderScene_.setAtKey(S::cameraPos.get(), U_val::newArray({U_val(eye.x), U_val(eye.y), U_val(eye.z)}));
  renderScene_.setAtKey(S::cameraOri.get(), U_val::newArray({U_val(double(ori.w)), U_val(double(ori.x)),
                                                             U_val(double(ori.y)), U_val(double(ori.z))}));
  renderScene_.setAtKey(S::camera_fovy.get(), U_val(camera()->fieldOfView()));
}

int Vey_designView::refreshOverlayGeometry(double widthPoints, double heightPoints) {
  // 1. What the rulers and the widget are built from.
  const std::vector<Vey_representedPosition*>* positions = nullptr;
  const std::vector<Vey_representedModel*>* models = nullptr;
  int positionsGeneration = -1, modelsGeneration = -1;
  if (show_) {
    show_->representedPositions(&positions, &positionsGeneration);
    show_->representedModels(&models, &modelsGeneration);
  }
  const bool playing = app_ && app_->isPlaying();
  const bool locked = show_ && show_->settings().positionsLockedInPlace();
  // Mode 8 turns positions with the pointer.
  const bool rotateMode = modes_.specialInteractionMode() == 8;
  // A show that never chose hides its rulers.
  U_val hideSetting;
  const bool hideRulers = show_ && !rotateMode &&
                          (show_->settings().perShowSettingValue(S::hideAllPositionRulers.get(), &hideSetting) != Ok ||
                           hideSetting.isUndefined() || hideSetting.isTruthy());
  U_val reference;
  if (show_) show_->settingValueOf(&reference, S::referencePosition.get());
  const double referenceKey = reference.isSymbol() ? double(reinterpret_cast<uintptr_t>(reference.getSymbolZ())) : 0;
  double heading = 0, pitch = 0, roll = 0;
  const U_fori frameOri{frameOrientation_[0], frameOrientation_[1], frameOrientation_[2], frameOrientation_[3]};
  U_math::hprDegreesFromQuaternion(frameOri, heading, pitch, roll);
  const double positionDrag = dragState() == 2 ? drags_.positionSid() : -1;
  std::vector<double> key = {double(positionsGeneration),
                             double(positions ? positions->size() : 0),
                             double(modelsGeneration),
                             double(dragState()),
                             positionDrag,
                             playing ? 1.0 : 0.0,
                             locked ? 1.0 : 0.0,
                             hideRulers ? 1.0 : 0.0,
                             referenceKey,
                             rotateMode ? 1.0 : 0.0,
                             heading,
                             pitch,
                             roll,
                             frameEye_[0],
                             frameEye_[1],
                             frameEye_[2],
                             widthPoints,
                             heightPoints};
  for (float c : frameOrientation_) key.push_back(c);
  key.push_back(rotationWidgetSid_);
  // A turning drag shows its own heading and the ring it holds.
  const bool turning = dragState() == 2 && drags_.record().position.rotate;
  key.push_back(turning ? 1.0 : 0.0);
  key.push_back(turning ? drags_.dragProgress().turnApplied : 0.0);
  key.push_back(turning ? double(drags_.dragProgress().turnZone) : 0.0);
  key.push_back(turning ? double(drags_.record().position.rotateAxis) : 0.0);
  key.push_back(turning && drags_.dragProgress().turnPointerSet ? drags_.dragProgress().turnPointer[0] : -1.0);
  key.push_back(turning && drags_.dragProgress().turnPointerSet ? drags_.dragProgress().turnPointer[1] : -1.0);
  key.push_back(hover_.handleHighlighted());
  // A rectangle being drawn changes the selection under the widget.
  const bool rectangleDrawn = dragState() == 7 && drags_.record().rectangle.drawn;
  key.push_back(rectangleDrawn ? 1.0 : 0.0);
  // A new selection keeps the positions' generation: the rulers follow the
  // selected sids themselves.
  if (positions)
    for (const Vey_representedPosition* p : *positions)
      if (p->selected) key.push_back(p->sid);
  // 2. Nothing changed: nothing to build.
  if (key == overlayGeometryKey_) return -1;
  overlayGeometryKey_ = std::move(key);
  // 3. What to build.
  int build = 0;
  if (!playing && !locked) {
    switch (dragState()) {
      case 0:
      case 1:
      case 7:
        build = 1;
        if ((pitch < 0 || rotateMode) && !rectangleDrawn) build |= 2;
        break;
      case 2: build = turning ? 3 : 1; break;
      case 3: build = 1; break;
      default: break;
    }
  }
  // 4. The widget's target must still be selected.
  if ((build & 2) && rotationWidgetSid_ >= 0) {
    bool selected = false;
    if (positions)
      for (const Vey_representedPosition* p : *positions)
        if (p->sid == rotationWidgetSid_ && p->selected) selected = true;
    if (!selected) rotationWidgetSid_ = -1;
  }
  // 5. The show's overlay builds the geometry and its labels, from an empty
  // overlay label list.
  // The texts that stay keep their textures: an orbiting camera rebuilds
  // the rulers every frame, mostly with the same distances.
  LabelList previous = std::move(overlays_.overlayLabels());
  overlays_.overlayLabels().clear();
  overlayLabelRecords_.clear();
  Vey_sceneOverlay* overlay = show_ ? show_->sceneOverlay() : nullptr;
  if (!overlay) return build;
  Vey_overlayRequest request;
  request.positions = positions;
  request.models = models;
  request.eye = {frameEye_[0], frameEye_[1], frameEye_[2]};
  request.orientation = frameOri;
  request.fieldOfView = camera()->fieldOfView();
  request.canvasPoints[0] = widthPoints, request.canvasPoints[1] = heightPoints;
  request.rotateMode = rotateMode;
  request.draggedSid = dragState() == 2 ? drags_.positionSid() : -1;
  request.widgetTargetSid = rotationWidgetSid_;
  request.widgetHighlighted = hover_.handleHighlighted() != 0;
  if (turning) {
    // The drag's turn on the angles of the press, as the rows will have it.
    request.rotatingDrag = true;
    request.axisKind = drags_.record().position.rotateAxis;
    request.draggedRing = drags_.dragProgress().turnZone;
    request.dragHeading = drags_.record().position.angles[0];
    request.dragRotation = drags_.record().position.positionOrientation;
    request.hasPointer = drags_.dragProgress().turnPointerSet;
    request.pointer[0] = drags_.dragProgress().turnPointer[0],
    request.pointer[1] = drags_.dragProgress().turnPointer[1];
    if (request.axisKind <= 1) {
      U_fori turn;
      U_math::quaternionFromHprDegrees(turn, drags_.dragProgress().turnApplied, 0, 0);
      request.dragHeading = U_math::wrapDegrees180(request.dragHeading + drags_.dragProgress().turnApplied);
      U_math::multiplyQuaternions(drags_.record().position.positionOrientation, turn, request.dragRotation);
    }
  }
  request.referenceName = reference.isSymbol() ? reference.getSymbolZ() : nullptr;
  request.hide = hideRulers;
  request.what = build;
  request.imperial = app_ && app_->perUserSettingValue(S::useImperialDistancesByDefault.get()).isTruthy();
  overlay->build(request, &overlayLabelRecords_);
  for (const Vey_overlayLabel& record : overlayLabelRecords_) {
    auto label = std::make_unique<ToolTip>();
    label->kind = 1;
    label->anchor = record.anchor;
    label->world[0] = record.world.x, label->world[1] = record.world.y, label->world[2] = record.world.z;
    label->scale = record.scale;
    label->scaleRelative = record.scaleRelative;
    label->offsetX = record.offsetX;
    label->offsetY = record.offsetY;
    label->style = record.style;
    label->setText(record.text.c_str());
    for (std::unique_ptr<ToolTip>& old : previous)
      if (old && old->renderTexture_ && old->style == label->style && old->text == label->text) {
        label->renderTexture_ = std::move(old->renderTexture_);
        label->textureWidth = old->textureWidth;
        label->textureHeight = old->textureHeight;
        old.reset();
        break;
      }
    overlays_.overlayLabels().push_back(std::move(label));
  }
  return build;
}

void Vey_designView::updateHud(K_canvasApi* canvas, bool playing, bool hideClock) {
  if (!textHud_) return;
  // 1. The clock's texts.
  if (!hideClock && show_) {
    Vey_timelineApi* timeline = timelineFace();
    const int32_t ms = timeline ? timeline->currentTimeMs() : 0;
    char16_t shortForm[64] = {};
    show_->settings().formatTimeInShowFormat(shortForm, 64, ms, 0);
    std::u16string text = shortForm;
    if (!playing) {
      char16_t fullForm[64] = {};
      show_->settings().formatTimeInShowFormat(fullForm, 64, ms, 2);
      // The new text is ours: the value takes its one reference.
      U_val cut(false, show_->settings().newTimeTextWithoutZeroRemainder(fullForm));
      text = cut.getWcsPermissive() ? cut.getWcsPermissive() : fullForm;
      if (show_->settings().timeFormatUsesFrames() && text == fullForm)
        text += std::u16string(u"\n") + shortForm + u"m33";
    }
    textHud_->setText(clockBoxId_, text.c_str(), nullptr);
  }
  clockMask_ = clockPass(playing, hideClock);
  // 2. The overlay's boxes of this pass.
  textHud_->update(canvas, clockMask_);
  // 3. The label textures.
  overlays_.renderLabelTextures();
  // 4. The models' graphics resources for this canvas.
  if (show_) show_->prepareModelRenderData(canvas);
}
