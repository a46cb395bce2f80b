// What the 3D view draws itself over the show, after the show renderer has
// put the show into the frame's scene: the camera planes and fog, the
// position markers, the rectangle of a rectangle selection, the label
// textures, the overlay buttons, the clock and the developer's slider
// panel. Rectangles are shares of the canvas measured from the top (the
// frame turns them into the renderer's pixels); triangle sets share the
// view's buffers and textures.
#include <algorithm>
#include <cmath>

#include <glm/vec2.hpp>

#include "app/design/vey_design_overlays.h"
#include "app/design/vey_design_view.h"
#include "app/show/vey_app_api.h"
#include "app/show/vey_represented_rows.h"
#include "app/show/vey_show.h"
#include "app/views/vey_text_hud.h"
#include "k/files/k_file_val_provider.h"
#include "k/platform/k_canvas_api.h"
#include "k/platform/k_platform_api.h"
#include "render/proxy/k_render_proxy.h"
#include "u/array/u_array.h"
#include "u/base/u_log.h"
#include "u/math/u_math.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// The view's draw flags of its rectangles and triangle sets.
constexpr int32_t kLabelDrawFlags = Vey_designView::kLabelDrawFlags;
constexpr int32_t kButtonDrawFlags = Vey_designView::kButtonDrawFlags;
constexpr int32_t kTrajectoryDrawFlags = Vey_designView::kTrajectoryDrawFlags;
constexpr int32_t kSelectedMarkerDrawFlags = Vey_designView::kSelectedMarkerDrawFlags;

// Builds a new array on each call, so lists handed to different scene entries are separate values.
// Callers fix the meaning by position: x, y for a place, w, x, y, z for an orientation, red,
// green, blue, alpha for a colour.
U_val numbers(std::initializer_list<double> values) {
  U_val array = U_val::newArray();
  for (double v : values) array.push(U_val(v));
  return array;
}

// One screen rectangle, keys in the renderer's order.
U_val screenRect(const std::shared_ptr<RenderTexture2dProxy>& texture, int32_t flags, double x, double y, double w,
                 double h) {
  // x, y, w and h must already be shares of the canvas, 0 to 1 from the top left, since nothing
  // here converts pixels. A caller that works in pixels divides by the canvas size first.
  return U_val::newMap({S::texture.get(), U_val(texture), S::drawFlags.get(), U_val(flags), S::pos.get(),
                        numbers({x, y}), S::rect.get(), numbers({w, h}), S::rotationDegrees.get(), U_val(0)});
}

// Anything that is not a number gives the fallback, including a value that was never filled in
// because a setting or key was absent.
double numberOr(const U_val& value, double fallback) { return value.isNumber() ? value.doublePermissiveZ() : fallback; }

}  // namespace

Vey_designOverlays::Vey_designOverlays(Vey_designView& view, Vey_appApi* app, Vey_show* show)
    : view_(view), app_(app), show_(show) {}

Vey_designOverlays::~Vey_designOverlays() { releaseLabels(); }

// Empties the seven label lists, then releases the canvas. The pointer is cleared after the
// release, so a second call, such as the destructor's after an explicit one, does not release the
// canvas twice.
void Vey_designOverlays::releaseLabels() {
  for (LabelList* list : {&positionLabels_, &overlayLabels_, &flashLabels_, &statisticsLabels_, &presetLabels_,
                          &groupLabels_, &hoverLabels_})
    list->clear();
  if (labelCanvas_) labelCanvas_->release();
  labelCanvas_ = nullptr;
}

// Runs once the scene already holds its triangle3ds map, which the checks insist on. The new
// rect2ds map has to be in place before the adders run, because each of them looks it up and
// stores its own list there. During playback the selection rectangle, labels and buttons therefore
// have no key at all, and nothing of an earlier frame remains.
void Vey_designOverlays::addOverlaysToScene(K_canvasApi* canvas, const U_val& renderSettings) {
  U_VERIFY(view_.renderScene().isMap());
  U_val triangles = U_val::access(U_val(), view_.renderScene(), U_val(S::triangle3ds.get()));
  U_VERIFY(triangles.isMap());
  // 1. Playback and the clock.
  const bool playing = app_ && app_->isPlaying();
  const bool hide = view_.showSettingIsTrue(S::hideClock.get());
  // 2. The camera planes and a new set of rectangles.
  view_.renderScene().setAtKey(S::z_near.get(), U_val(2.0));
  view_.renderScene().setAtKey(S::z_far.get(), U_val(40000.0));
  view_.renderScene().setAtKey(S::rect2ds.get(), U_val::newMap());
  // 3. Fog far behind everything unless the show asks for it.
  U_val fog;
  if (show_) show_->settings().perShowSettingValue(S::drawFog.get(), &fog);
  const bool drawFog = fog.isTruthy();
  // The fog ends 1000 units behind the camera's distance: a distance of 2000 gives 3000. The lower
  // bound keeps the end at 1000 or more whatever the distance.
  const double fogFar = std::max(view_.camera()->distance() + 1000, 1000.0);
  // With fog off its start, 100000, lies beyond the far plane of 40000 set above, so nothing
  // within the camera's planes reaches it. The entry is written either way.
  view_.renderScene().setAtKey(S::fog.get(), U_val::newMap({S::z_near.get(), U_val(drawFog ? 1.0 : 100000.0),
                                                            S::z_far.get(), U_val(drawFog ? fogFar : 1000000.0)}));
  // 4. The developer's probe positions.
  view_.renderScene().setAtKey(S::debug_mouse.get(), numbers({view_.debugMouse()[0], view_.debugMouse()[1],
                                                              view_.debugMouseClick()[0], view_.debugMouseClick()[1]}));
  // 5. The trajectory dots of the last build, facing the camera already:
  // placed at the origin, unturned; the list is new every frame.
  U_val paths = U_val::newArray();
  triangles.setAtKey(S::trajectory.get(), paths);
  if (view_.trajectories().dots().renderTexture_) {
    U_val transform = U_val::newMap(
        {S::pos.get(), numbers({0, 0, 0}), S::ori.get(), numbers({1, 0, 0, 0}), S::scale.get(), U_val(1.0)});
    U_val entry = U_val::newMap({S::modelTransform.get(), transform, S::color.get(), numbers({1, 1, 1, 1}),
                                 S::vertexBuffer.get(), U_val(view_.trajectories().dots().renderTexture_)});
    // Without a loaded shape texture the entry goes out with no textureDiffuse key, rather than
    // with an empty texture.
    if (!view_.shapeTextureProxies().empty())
      entry.setAtKey(S::textureDiffuse.get(), U_val(view_.shapeTextureProxies()[0]));
    entry.setAtKey(S::drawFlags.get(), U_val(kTrajectoryDrawFlags));
    paths.push(entry);
  }
  // 6. and 7. The markers and the interface, only while the show stands.
  view_.renderScene().setAtKey(S::representedPositions.get(), U_val::newArray());
  if (!playing) {
    addPositionMarkers(renderSettings);
    addSelectionRectangle();
    addLabels(hide);
    // The lock gives way under exactly the condition that makes addLabels leave out the
    // statistics: the clock is not hidden and the timeline is in drag mode 1. Change the two tests
    // together.
    addButtons(!hide && view_.timelineDragMode() == 1);
  } else {
    // The renderer reads every list of triangle3ds as an array, and a map
    // keeps its keys: no markers is an empty list.
    triangles.setAtKey(S::position.get(), U_val::newArray());
  }
  // 8. The clock.
  if (view_.textHud()) view_.textHud()->emit(view_.renderScene(), canvas, view_.clockPass(playing, hide));
  // 9. The slider panel.
  if (view_.debugSlidersShown()) addDebugSliders();
}

// Fills two parallel lists: representedPositions, with a pointer to the point of each position,
// and the position list of triangle3ds, with the markers to draw. Both are stored in the scene
// before the early return, so without a show or positions they are empty lists and not absent.
void Vey_designOverlays::addPositionMarkers(const U_val& renderSettings) {
  // 1. The four colours at the models' intensity.
  const double k = numberOr(U_val::access(U_val(), renderSettings, U_val(S::modelIntensity.get())), 1.0);
  // Rows are picked by the colour index below: 0 selected, 1 selected and highlighted, 2 plain, 3
  // plain and highlighted. Rows 0 and 1 are equal, so highlighting a selected marker shows in its
  // size alone. An intensity of 0.5 makes the selected colour 0.75; alpha stays 1 whatever the
  // intensity.
  const double colours[4][3] = {{1.5 * k, 1.5 * k, 1.5 * k},
                                {1.5 * k, 1.5 * k, 1.5 * k},
                                {0.8157 * k, 0.6902 * k, 0.3137 * k},
                                {0.9412 * k, 0.8157 * k, 0.3765 * k}};
  // 2. The lists.
  U_val markers = U_val::newArray();
  U_val::access(U_val(), view_.renderScene(), U_val(S::triangle3ds.get())).setAtKey(S::position.get(), markers);
  U_val represented = U_val::newArray();
  view_.renderScene().setAtKey(S::representedPositions.get(), represented);
  const std::vector<Vey_representedPosition*>* positions = nullptr;
  int generation = 0;
  if (!show_ || show_->representedPositions(&positions, &generation) != Ok || !positions) return;
  // The renderer reads each position's point through a pointer: the view
  // keeps the points until the next frame replaces the draw parameters.
  markerPoints_.clear();
  // The pointers are taken in a second loop, after the last point is stored, because a vector that
  // grows moves its elements. Adding a point after that loop could leave the scene with dangling
  // pointers.
  markerPoints_.reserve(positions->size());
  for (const Vey_representedPosition* p : *positions) markerPoints_.push_back({p->point.x, p->point.y, p->point.z});
  for (std::array<double, 3>& point : markerPoints_) represented.push(U_val(static_cast<void*>(point.data())));
  // The marker texture is the fourth loaded one. Until that many are loaded the pointer is empty,
  // and the markers are drawn without a textureDiffuse key.
  const std::shared_ptr<RenderTexture2dProxy> mark = view_.loadedTextureProxies().size() > 3
                                                         ? view_.loadedTextureProxies()[3]
                                                         : std::shared_ptr<RenderTexture2dProxy>();
  U_fori halfTurn;
  U_math::quaternionAboutYDegrees(halfTurn, 180);
  // 3. One marker per position, the launch drag's own left out.
  for (const Vey_representedPosition* p : *positions) {
    // Only the marker is skipped: the position's point is already in representedPositions and
    // stays there.
    if (view_.dragState() == 4 && p->sid == view_.drags().positionSid()) continue;
    double size = std::clamp(p->size, 0.1, 100.0);
    // Tests the original size, not the clamped one, so an infinite size becomes 0.1 although the
    // clamp had made it 100. NaN ends at 0.1 too.
    if (!std::isfinite(p->size)) size = 0.1;
    const bool selected = p->selected;
    // Three cases highlight a marker: the pointer is over it, it is selected while a rectangle is
    // being dragged (state 7), or dropOnGround holds, which highlights all markers at once.
    const bool highlighted = p->sid == view_.hover().hoveredPosition() || (view_.dragState() == 7 && selected) ||
                             view_.hover().dropOnGround();
    const int colour = highlighted ? (selected ? 1 : 3) : (selected ? 0 : 2);
    // Applied after the clamp, so a highlighted marker of size 100 is drawn at 120.
    if (highlighted) size *= 1.2;
    U_fori ori;
    // Quaternion products depend on the order of their factors, so the half turn must stay on the
    // left. The result is written scalar first, like the unturned 1, 0, 0, 0 of the trajectory.
    U_math::multiplyQuaternions(halfTurn, p->rotation, ori);
    U_val transform = U_val::newMap({S::pos.get(), numbers({p->point.x, p->point.y, p->point.z}), S::ori.get(),
                                     numbers({double(ori.w), double(ori.x), double(ori.y), double(ori.z)}),
                                     S::scale.get(), U_val(size)});
    U_val entry = U_val::newMap({S::modelTransform.get(), transform, S::color.get(),
                                 numbers({colours[colour][0], colours[colour][1], colours[colour][2], 1.0}),
                                 S::indexBuffer.get(), U_val(view_.markBufferGroup().indexBuffer_),
                                 S::vertexBuffer.get(), U_val(view_.markBufferGroup().vertexBuffer_)});
    if (mark) entry.setAtKey(S::textureDiffuse.get(), U_val(mark));
    entry.setAtKey(S::drawFlags.get(), U_val(selected ? kSelectedMarkerDrawFlags : 0));
    markers.push(entry);
  }
}

// The list is stored even when no rectangle is being dragged, and is then empty.
void Vey_designOverlays::addSelectionRectangle() {
  U_val rects = U_val::newArray();
  if (view_.dragState() == 7 && view_.selectionRectRenderTexture() && view_.canvasWidth() > 0 &&
      view_.canvasHeight() > 0) {
    const double s = view_.pixelsPerInch() / 72;
    const double w = view_.canvasWidth(), h = view_.canvasHeight();
    const double* p = view_.drags().pressPoint();
    const double* q = view_.drags().currentPoint();
    // The drag points are in points, so s turns them into pixels before the division by the canvas
    // size. At 144 pixels per inch s is 2: a drag from (300, 100) to (100, 200) on a 1000 by 800
    // canvas gives x 0.2, y 0.25, width 0.4 and height 0.25. Taking the minimum and the absolute
    // difference makes the drag's direction irrelevant.
    rects.push(screenRect(view_.selectionRectRenderTexture(), kLabelDrawFlags, std::min(p[0], q[0]) * s / w,
                          std::min(p[1], q[1]) * s / h, std::fabs(q[0] - p[0]) * s / w,
                          std::fabs(q[1] - p[1]) * s / h));
  }
  U_val::access(U_val(), view_.renderScene(), U_val(S::rect2ds.get())).setAtKey(S::selectionRect.get(), rects);
}

void Vey_designOverlays::addLabels(bool hideClock) {
  U_val rects = U_val::newArray();
  U_val::access(U_val(), view_.renderScene(), U_val(S::rect2ds.get())).setAtKey(S::toolTip.get(), rects);
  for (const LabelList* list :
       {&overlayLabels_, &positionLabels_, &hoverLabels_, &flashLabels_, &presetLabels_, &groupLabels_})
    appendLabelRects(rects, *list);
  // The statistics make room for the timeline's cursor while it is dragged.
  if (hideClock || view_.timelineDragMode() != 1) appendLabelRects(rects, statisticsLabels_);
}

// Projects the label's world point and writes left, top, width and height in canvas pixels. If the
// point cannot be projected the result is not Ok and outRect is left unwritten, so callers must
// test the result before reading it.
int Vey_designOverlays::placeLabel(const ToolTip& label, double* outRect) {
  const glm::dvec2 viewport(view_.canvasWidth(), view_.canvasHeight());
  const U_dvec3 eye{view_.frameEye()[0], view_.frameEye()[1], view_.frameEye()[2]};
  const U_fori ori{view_.frameOrientation()[0], view_.frameOrientation()[1], view_.frameOrientation()[2],
                   view_.frameOrientation()[3]};
  const U_dvec3 anchor{label.world[0], label.world[1], label.world[2]};
  const double fov = view_.camera()->fieldOfView();
  glm::dvec2 at;
  if (U_math::viewportPosFromPoint(at, fov, viewport, eye, ori, anchor) != Ok) return 1;
  double f = 1;
  if (!label.fixedSize || (app_ && app_->showAllPositionTooltips())) {
    double pixelsPerUnit = 0;
    if (U_math::pixelsPerUnitAtPoint(pixelsPerUnit, anchor, viewport.y, eye, ori, fov) != Ok) return 1;
    // The label is as tall as 4 world units at its anchor, but at most 32 pixels, expressed as a
    // share of 32. At 4 pixels per unit f is 16 / 32 = 0.5; from 8 pixels per unit on it stays 1.
    f = std::min(4 * pixelsPerUnit, 32.0) / 32;
  }
  // The distance factor counts only for labels with scaleRelative; the others keep their own scale
  // at any distance.
  const double s = label.scaleRelative ? f * label.scale : label.scale;
  const double t = label.textureHeight * s;
  // offsetX and offsetY are multiples of the scaled height and shrink with the label, while the
  // pixel offsets multiply the unscaled height and do not. With no offsets the label's bottom edge
  // sits on the anchor point: a height of 32 at scale 0.5 puts the top 16 pixels above it.
  double x = at.x + t * label.offsetX + label.textureHeight * label.pixelOffsetX;
  double y = at.y - t + t * label.offsetY + label.textureHeight * label.pixelOffsetY;
  if (label.anchor == 2) x -= s * label.textureWidth / 2;
  // Centred like anchor 2, but never closer than 8 pixels to the left edge: a 100 pixel wide text
  // centred on x = 40 would start at -10 and starts at 8.
  if (label.anchor == 3) x = std::max(x - s * label.textureWidth / 2, 8.0);
  if (label.anchor == 4) x -= s * label.textureWidth;
  // The rectangle spans 256 by 32 at the label's scale, whereas the alignment above goes by
  // textureWidth, so the two widths need not agree.
  outRect[0] = x, outRect[1] = y, outRect[2] = 256 * s, outRect[3] = 32 * s;
  return Ok;
}

// Places each label by its kind: 1 at a world point, 3 as a line of the statistics block at the
// bottom right, any other at its own screen position. A canvas without area ends the call before
// any division by its size.
void Vey_designOverlays::appendLabelRects(const U_val& out, const LabelList& labels) {
  const double w = view_.canvasWidth(), h = view_.canvasHeight();
  if (w <= 0 || h <= 0) return;
  // Counts lines that have no texture as well, so a line that is skipped below leaves its row
  // blank and the others keep their places.
  const uint32_t lines =
      uint32_t(std::count_if(labels.begin(), labels.end(), [](const auto& l) { return l->kind == 3; }));
  bool firstStatistics = true;
  for (const std::unique_ptr<ToolTip>& label : labels) {
    if (!label->renderTexture_) continue;
    const double v = label->scale;
    double left = 0, top = 0, width = 256 * v / w, height = 32 * v / h;
    if (label->kind == 1) {
      double rect[4];
      if (placeLabel(*label, rect) != Ok) continue;
      left = rect[0], top = rect[1], width = rect[2] / w, height = rect[3] / h;
    } else if (label->kind == 3) {
      const uint32_t line = uint32_t(std::max(label->line, 0));
      left = w - widestStatisticsWidth_ - 6;
      top = h - (lines - std::min(line, lines - 1)) * 27.6;
      if (firstStatistics) {
        // Where the pointer meets the statistics box, in points.
        const double toPoints = 72 / (view_.pixelsPerInch() > 0 ? view_.pixelsPerInch() : 96);
        view_.setStatisticsBoxPosition(left * toPoints, top * toPoints);
        firstStatistics = false;
      }
    } else {
      const double textWidth = label->textureWidth * v;
      left = label->screenX;
      if (label->anchor == 2) left = label->screenX - 0.5 * textWidth;
      if (label->anchor == 3) left = std::max(label->screenX - 0.5 * textWidth, 8.0);
      if (label->anchor == 4) left = label->screenX - textWidth;
      top = label->screenY;
    }
    // left and top are still pixels here, while width and height are already shares; a new kind of
    // label must keep to that.
    out.push(screenRect(label->renderTexture_, kLabelDrawFlags, left / w, top / h, width, height));
  }
}

void Vey_designOverlays::addButtons(bool hideLock) {
  U_val rects = U_val::newArray();
  const double w = view_.canvasWidth(), h = view_.canvasHeight();
  auto appendBar = [&](const Vey_buttonBar& bar, bool leaveOutLock) {
    for (const std::unique_ptr<Vey_overlayButton>& button : bar) {
      // Skips a button that has no place yet, has no icon, or whose icon index lies past the
      // textures loaded so far. The sign is tested first because the cast would turn a negative
      // index into a huge one.
      if (!button->laidOut || button->iconInUse < 0 || size_t(button->iconInUse) >= view_.loadedTextureProxies().size())
        continue;
      if (leaveOutLock && button->placement == 2) continue;
      rects.push(screenRect(view_.loadedTextureProxies()[size_t(button->iconInUse)], kButtonDrawFlags,
                            (button->x + button->offsetX) / w, (button->y + button->offsetY) / h, button->width / w,
                            button->height / h));
    }
  };
  if (w > 0 && h > 0) {
    appendBar(view_.buttons().controlButtons(), hideLock);
    appendBar(view_.buttons().presetButtons(), false);
    appendBar(view_.buttons().groupButtons(), false);
  }
  // Stored even for a canvas without area, as an empty list.
  U_val::access(U_val(), view_.renderScene(), U_val(S::rect2ds.get())).setAtKey(S::overlayButton.get(), rects);
}

// Draws one row per entry of the debug_mouse_sliders setting, a map from a setting's symbol to its
// [low high] range, with a marker at the setting's current value. Without a platform or such a map
// it returns before mouseSlider is set.
void Vey_designOverlays::addDebugSliders() {
  K_platformApi* platform = app_ ? app_->platform() : nullptr;
  if (!platform) return;
  U_val sliders;
  K_fileProviders::renderConfigSetting(*platform, &sliders, S::base.get(), S::debug_mouse_sliders.get(), U_val());
  if (!sliders.isMap()) return;
  U_val rects = U_val::newArray();
  const double w = view_.canvasWidth();
  const uint32_t n = sliders.getMapZ()->length();
  // Rows share the height evenly but take at most 0.05 each: 5 entries give 0.05, 40 give 0.025.
  // The test of n avoids dividing by zero for an empty map.
  const double d = n ? std::min(1.0 / n, 0.05) : 0.05;
  uint32_t row = 0;
  // row advances in the loop header, so an entry skipped by a continue leaves its row empty and
  // the later ones stay aligned with their place in the map.
  for (U_mapIterator it = sliders.getMapZ()->begin(); !it.atEnd(); it.next(), ++row) {
    const U_val key = it.getKey();
    const U_val range = it.getValue();
    // The developer's file names settings by symbol; anything else is no
    // setting to show.
    if (!key.isSymbol()) continue;
    // Only logs. A value that is not an array then yields 0 for both ends and is dropped by the
    // range check below.
    if (!range.isArray() || range.length() != 2) U_LOG(u"bad debug slider ~p: ~p", key, range);
    const double low = range.isArray() && range.length() > 0 ? numberOr(range[0], 0) : 0;
    const double high = range.isArray() && range.length() > 1 ? numberOr(range[1], 0) : 0;
    // An empty range, or a canvas with no room between its margins, has
    // nowhere to put the marker.
    if (!(high > low) || w <= 20 || !std::isfinite(high - low)) continue;
    U_symbol* name = key.getSymbolZ();
    U_val current;
    // These two exposure settings are read from the show, the others from the render configuration
    // with the low end as default. Without a show current stays unset and the marker falls to the
    // low end.
    if (name == S::cameraExposureStops_edit.get() || name == S::cameraExposureStops_playback.get()) {
      if (show_) show_->settingValueOf(&current, name);
    } else {
      K_fileProviders::renderConfigSetting(*platform, &current, S::base.get(), name, U_val(low));
    }
    const double c = numberOr(current, low);
    // The marker is one pixel wide and travels between margins of 10 pixels. On a canvas 1020
    // wide, a value of 2.5 in the range 0 to 10 stands at pixel 10 + 1000 * 0.25 = 260.
    rects.push(screenRect(view_.selectionRectRenderTexture(), kLabelDrawFlags,
                          (10 + (w - 20) * (c - low) / (high - low)) / w, row * d, 1 / w, d));
  }
  // These two squares at the left edge do not depend on the entries: an empty slider map still
  // gets them.
  for (double y : {0.925, 0.975})
    rects.push(screenRect(view_.selectionRectRenderTexture(), kLabelDrawFlags, 0, y, 0.025, 0.025));
  U_val::access(U_val(), view_.renderScene(), U_val(S::rect2ds.get())).setAtKey(S::mouseSlider.get(), rects);
}
