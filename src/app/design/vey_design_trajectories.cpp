// The effects' flight paths in the 3D view: while the show stands, each
// selected, hovered or flying effect gets a dotted straight line from its
// launch point to its burst point, white when selected and red otherwise,
// with a larger dot at the top. The same pass keeps one pick record per
// path whose launch point lies on the screen (the effect pick and the
// rectangle selection read them) and tells the automatic framing whether
// the tops of newly added effects are in the picture. The dots are
// rebuilt only when what they are made from changed.
#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/vec2.hpp>

#include "app/design/vey_design_trajectories.h"
#include "app/design/vey_design_view.h"
#include "app/show/vey_app_api.h"
#include "app/show/vey_design_window.h"
#include "app/show/vey_represented_rows.h"
#include "app/show/vey_show.h"
#include "k/platform/k_platform_api.h"
#include "render/definitions/vey_parse_cache.h"
#include "render/definitions/vey_particle_event.h"
#include "render/proxy/k_render_proxy.h"
#include "u/math/u_math.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// An unselected effect without a duration counts as flying this long.
constexpr int32_t kDefaultFlightMs = 3000;
// Pick records are kept in an array that never starts smaller.
constexpr size_t kLeastPickRecords = 100;
constexpr float kSelectedColour[4] = {1, 1, 1, 1};
constexpr float kEffectColour[4] = {1, 24 / 255.0f, 24 / 255.0f, 1};
// The circle an effect's angle is dragged around: a dot every 5 degrees.
constexpr float kGuideColour[4] = {96 / 255.0f, 160 / 255.0f, 1, 1};
constexpr int32_t kGuideDots = 72;
// The other selected effects while one is angle-dragged.
constexpr double kBesideAngleDragSize = 0.6;
// The automatic framing wants a new effect's burst point this part of the
// picture's height below its top edge: the burst's stars spread above the
// point, and a point right at the edge leaves them cut off.
constexpr double kFrameTopMargin = 0.15;

// The point in points of the canvas, when it lies on the screen.
bool onScreen(const Vey_designTrajectories::Camera& camera, const glm::dvec2& viewport, const U_dvec3& point,
              glm::dvec2* out) {
  if (U_math::viewportPosFromPoint(*out, camera.fieldOfView, viewport, camera.eye, camera.orientation, point) != Ok)
    return false;
  return out->x >= 0 && out->x <= viewport.x && out->y >= 0 && out->y <= viewport.y;
}

double distance(const U_dvec3& a, const U_dvec3& b) {
  const double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

void putVertex(std::vector<float>& vertices, const U_dvec3& p, float u, float v, const float* colour) {
  const float values[Vey_designTrajectories::kFloatsPerVertex] = {
      float(p.x), float(p.y), float(p.z), 0, 0, 0, u, v, colour[0], colour[1], colour[2], colour[3]};
  vertices.insert(vertices.end(), values, values + Vey_designTrajectories::kFloatsPerVertex);
}

}  // namespace

Vey_designTrajectories::Vey_designTrajectories(Vey_designView& view, Vey_appApi* app, Vey_show* show)
    : view_(view), app_(app), show_(show) {}

bool Vey_designTrajectories::refresh(double widthPoints, double heightPoints) {
  const std::vector<Vey_representedEvent*>* events = nullptr;
  int generation = -1;
  if (show_ && show_->representedEvents(&events, &generation) != Ok) events = nullptr;
  const bool playing = app_ && app_->isPlaying();
  const bool inBox = view_.pointerOverStatistics();
  Vey_timelineApi* timeline = view_.timelineFace();
  const int32_t now = timeline ? timeline->currentTimeMs() : 0;
  int hoveredSid = -1, hoveredTime = -1, cursor = 1, number = 0;
  U_symbol *reference = nullptr, *name = nullptr;
  char16_t text[1];
  if (!show_ || show_->hoveredItem(&hoveredSid, &reference, &name, &number, &hoveredTime, text, 1, &cursor) != Ok)
    hoveredSid = hoveredTime = -1;
  // Besides what the frame shows, a new selection (a new events
  // generation) and the settings that hide or replace the dots count too:
  // neither changes the number of events.
  std::vector<double> key = {1,
                             playing ? 1.0 : 0.0,
                             inBox ? 1.0 : 0.0,
                             widthPoints,
                             heightPoints,
                             double(events ? events->size() : 0),
                             double(generation),
                             view_.frameEye()[0],
                             view_.frameEye()[1],
                             view_.frameEye()[2],
                             view_.frameOrientation()[0],
                             view_.frameOrientation()[1],
                             view_.frameOrientation()[2],
                             view_.frameOrientation()[3],
                             double(now),
                             double(view_.dragState()),
                             double(hoveredSid),
                             double(hoveredTime),
                             double(view_.hover().hoveredEvent()),
                             double(view_.timelineDragMode()),
                             show_ && show_->settings().hideTrajectoryDots() ? 1.0 : 0.0,
                             app_ && app_->trajectoriesReplaceEffects() ? 1.0 : 0.0,
                             double(view_.canvasHeight()),
                             view_.pixelsPerInch(),
                             double(view_.dragState() == 5 ? view_.drags().record().effect.sid : -1),
                             double(view_.dragState() == 5 ? view_.drags().record().effect.ring.choice : -1)};
  // A timeline drag clears the time of the last build: built afresh then.
  if (key == dots_.key && timeMs_ == now) return false;
  build(events, widthPoints, heightPoints, playing, inBox);
  dots_.key = std::move(key);
  timeMs_ = now;
  return true;
}

void Vey_designTrajectories::build(const std::vector<Vey_representedEvent*>* events, double widthPoints,
                                   double heightPoints, bool playing, bool pointerInBox) {
  ++builds_;
  // 1. The settings, the camera of this frame, no pick records yet.
  const bool hideDots = show_ && show_->settings().hideTrajectoryDots();
  Camera camera;
  camera.eye = view_.frameEyePoint();
  camera.orientation = view_.frameOri();
  U_dvec3 back;
  U_math::axesFromQuaternion(camera.orientation, camera.right, camera.up, back);
  camera.fieldOfView = view_.designCamera().controller()->fieldOfView();
  camera.viewportHeight = view_.canvasHeight();
  camera.pixelsPerInch = view_.pixelsPerInch() > 0 ? view_.pixelsPerInch() : 96;
  const glm::dvec2 viewport(widthPoints, heightPoints);
  picks_.clear();
  if (picks_.capacity() < kLeastPickRecords) picks_.reserve(kLeastPickRecords);
  // 2. The show's hovered event and time, and the time shown.
  int hoveredSid = -1, hoveredTime = -1, cursor = 1, number = 0;
  U_symbol *reference = nullptr, *name = nullptr;
  char16_t text[1];
  if (!show_ || show_->hoveredItem(&hoveredSid, &reference, &name, &number, &hoveredTime, text, 1, &cursor) != Ok)
    hoveredSid = hoveredTime = -1;
  Vey_timelineApi* timeline = view_.timelineFace();
  const int64_t now = timeline ? timeline->currentTimeMs() : 0;
  std::vector<float>& vertices = dots_.vertices;
  vertices.clear();
  // 3. While the show plays the effects themselves fly, unless the paths
  // replace them; over the statistics box, or while the time cursor is
  // dragged, the paths would be in the way.
  const bool replace = app_ && app_->trajectoriesReplaceEffects();
  const bool none = (!replace && playing) || pointerInBox || view_.timelineDragMode() == 1;
  const size_t count = none || !events ? 0 : events->size();
  int generation = -1;
  if (count && show_->representedEvents(nullptr, &generation) != Ok) generation = -1;
  if (count && (generation != burstHeightsGeneration_ || burstHeights_.size() != count)) {
    burstHeights_.assign(count, std::numeric_limits<double>::quiet_NaN());
    burstHeightsGeneration_ = generation;
  }
  // An effect turned on its angle ring: its guide circle, the others
  // drawn smaller, and no pick records while the pointer holds it.
  const bool angleDrag = view_.dragState() == 5;
  const int32_t angleDragSid = angleDrag ? view_.drags().record().effect.sid : -1;
  for (size_t index = 0; index < count; ++index) {
    const Vey_representedEvent& e = *(*events)[index];
    // An event at no launch position has nowhere to fly from.
    if (e.positionSid < 0) continue;
    const bool hot = int32_t(index) == view_.hover().hoveredEvent() || (hoveredSid >= 0 && e.sid == hoveredSid) ||
                     (hoveredTime >= 0 && e.actionTime == hoveredTime);
    const int64_t launch = e.fireTime != uint32_t(-1) ? int64_t(e.fireTime) : int64_t(e.actionTime);
    const int64_t end = int64_t(e.actionTime) + (e.duration >= 0 ? e.duration : kDefaultFlightMs);
    const bool inFlight = now >= launch && now <= end;
    if (!e.selected && !hot && !inFlight) continue;
    // 4. The burst vector along the event's aim; the height is read once
    // per event while the events stay as they are.
    double& height = burstHeights_[index];
    if (std::isnan(height)) height = burstHeight(e);
    U_dvec3 burst;
    U_math::rotateByQuaternion(U_dvec3{0, height, 0}, e.rotation, burst);
    // 5. The guide circle: the ring the pointer turns the effect on.
    if (angleDrag && e.sid == angleDragSid) {
      const Vey_dragGeometry::EffectRing ring = view_.drags().effectDragRing(e);
      for (int32_t i = 0; i < kGuideDots; ++i) {
        U_dvec3 point;
        double pitch = 0;
        if (Vey_dragGeometry::effectRingPoint(point, pitch, i, kGuideDots, height, ring) == Ok)
          addDot(vertices, camera, point, kGuideColour, 1, kPathDot, false, false);
      }
    }
    // 6. Colour and size.
    const float* colour = e.selected ? kSelectedColour : kEffectColour;
    const double size = e.selected && angleDrag && e.sid != angleDragSid ? kBesideAngleDragSize : 1;
    const bool drawDots = e.selected || hot || (inFlight && !hideDots);
    // 7. The samples, the one just below the top left out so that the
    // burst dot stands apart.
    for (int i = 0; i <= kSamples; ++i) {
      if (i == kSamples - 1) continue;
      const double t = double(i) / kSamples;
      U_dvec3 along;
      U_math::rotateByQuaternion(U_dvec3{burst.x * t, burst.y * t, burst.z * t}, e.positionRotation, along);
      const U_dvec3 point{e.positionPoint.x + along.x, e.positionPoint.y + along.y, e.positionPoint.z + along.z};
      glm::dvec2 screen;
      if (i == kSamples && view_.designCamera().autoFramePendingSids().isMap() &&
          view_.designCamera().autoFramePendingSids().getMapZ()->valAtKey(U_val(e.sid)).isTruthy()) {
        // Behind the camera, above the picture or too near its top edge:
        // the framing goes on.
        const bool inFront = U_math::viewportPosFromPoint(screen, camera.fieldOfView, viewport, camera.eye,
                                                          camera.orientation, point) == Ok;
        const bool cutOff = !inFront || screen.y < kFrameTopMargin * viewport.y;
        if (cutOff && app_) app_->setTickTimerActive(true);
        view_.designCamera().markAutoFrameEffect(e.sid, cutOff);
      }
      if (!angleDrag && i == 0 && onScreen(camera, viewport, point, &screen)) {
        Vey_trajectoryPickRecord record;
        record.topPoint[0] = record.launchPoint[0] = point.x;
        record.topPoint[1] = record.launchPoint[1] = point.y;
        record.topPoint[2] = record.launchPoint[2] = point.z;
        record.topScreen[0] = record.launchScreen[0] = screen.x;
        record.topScreen[1] = record.launchScreen[1] = screen.y;
        record.topDistance = record.launchDistance = distance(camera.eye, point);
        record.sid = e.sid;
        record.selected = e.selected;
        record.valid = 1;
        picks_.push_back(record);
      } else if (!angleDrag && i == kSamples && !picks_.empty() && picks_.back().sid == e.sid &&
                 onScreen(camera, viewport, point, &screen)) {
        Vey_trajectoryPickRecord& record = picks_.back();
        record.topPoint[0] = point.x, record.topPoint[1] = point.y, record.topPoint[2] = point.z;
        record.topScreen[0] = screen.x, record.topScreen[1] = screen.y;
        record.topDistance = distance(camera.eye, point);
        record.burstShown = true;
      }
      if (drawDots)
        addDot(vertices, camera, point, colour, size, i == kSamples ? kBurstDot : kPathDot, hot, e.selected);
    }
  }
  // 8. One buffer for every dot, none without dots.
  dots_.renderTexture_.reset();
  if (!vertices.empty()) {
    dots_.renderTexture_ = newRenderBufferProxy(u"Vey_designView::Trajectories::renderTexture_");
    dots_.renderTexture_->setData(uint32_t(vertices.size() * sizeof(float)), vertices.data());
  }
}

void Vey_designTrajectories::addDot(std::vector<float>& vertices, const Camera& camera, const U_dvec3& point,
                                    const float colour[4], double size, int kind, bool hot, bool selected) {
  // 1. How many points of the canvas four world units cover at the point.
  double pixelsPerUnit = 0;
  double d = 1000000;
  if (U_math::pixelsPerUnitAtPoint(pixelsPerUnit, point, camera.viewportHeight, camera.eye, camera.orientation,
                                   camera.fieldOfView) == Ok &&
      std::isfinite(pixelsPerUnit) && pixelsPerUnit > 0)
    d = 4 * pixelsPerUnit * 72 / camera.pixelsPerInch;
  // 2. Between 3 and 12 points across.
  double e = 4 * size;
  if (d > 12) e = e * 12 / d;
  if (d < 3) e = e * 3 / d;
  // 3. and 4. Hot dots stand out; the burst dot is larger, the way there
  // lighter for effects not selected.
  float c[4] = {colour[0], colour[1], colour[2], colour[3]};
  if (hot) {
    c[3] = 1;
    e *= selected || kind != kPathDot ? 1.25 : 1.5;
  }
  if (kind == kBurstDot) e *= 2.5;
  if (kind == kPathDot && !selected) e *= 0.6;
  // 5. The corners, along the camera's own axes.
  const U_dvec3& r = camera.right;
  const U_dvec3& u = camera.up;
  const U_dvec3 p0{point.x - 0.3 * e * (r.x + u.x), point.y - 0.3 * e * (r.y + u.y), point.z - 0.3 * e * (r.z + u.z)};
  const U_dvec3 p1{p0.x + e * r.x, p0.y + e * r.y, p0.z + e * r.z};
  const U_dvec3 p2{p0.x + e * u.x, p0.y + e * u.y, p0.z + e * u.z};
  // 6. The dot parameters choose the disc (the burst) or the ring.
  if (kind == kPathDot) putVertex(vertices, p0, 0, 1, c);
  else putVertex(vertices, p0, 1, 0, c);
  putVertex(vertices, p1, 1, 1, c);
  putVertex(vertices, p2, 0, 0, c);
}

double Vey_designTrajectories::burstHeight(const Vey_representedEvent& event) {
  K_platformApi* platform = app_ ? app_->platform() : nullptr;
  std::shared_ptr<Vey_parseCache> cache = platform ? platform->parseCache() : nullptr;
  U_val parse;
  if (cache) {
    Vey_particleEvent pe;
    pe.position = event.positionPoint;
    pe.height = event.height;
    pe.caliber = event.caliber;
    pe.orientation = event.worldRotation();
    pe.actionTime = uint32_t(std::max(event.actionTime, 0));
    pe.internalDelay = event.delay;
    pe.duration = event.duration;
    pe.numDevices = event.numDevices;
    pe.randomSeed = event.randomSeed;
    pe.description = event.effectDescription;
    parse = cache->parse(&pe);
  }
  U_val info = U_val::access(U_val(), parse, U_val(S::piece_info.get()));
  U_val category = U_val::access(U_val(), info, U_val(S::piece_category.get()));
  if (category.isSymbol() && category.getSymbolZ() == S::other.get()) return 0;
  U_val height = U_val::access(U_val(), info, U_val(S::height.get()));
  double h = 100;
  if (height.isNumber() && height.doublePermissive(&h) == Ok && std::isfinite(h)) return std::max(h, 3.0);
  return 100;
}
