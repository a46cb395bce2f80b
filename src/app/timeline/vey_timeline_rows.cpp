// Vey_timeline: how events bind into bars (groups and chains), the row each
// event takes, the pixel geometry of an event, the numbered moments, the hit
// tests of events, moment flags and camera keys, and selecting an event with
// the events bound to it. Each walk is one pass over the time-sorted events.
#include <algorithm>
#include <cmath>
#include <set>

#include "app/show/vey_app_api.h"
#include "app/show/vey_represented_views.h"
#include "app/show/vey_show.h"
#include "app/timeline/vey_timeline.h"
#include "k/platform/k_platform_api.h"
#include "k/table/k_table.h"
#include "render/definitions/vey_parse_cache.h"
#include "render/definitions/vey_particle_event.h"
#include "u/base/u_base.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

constexpr int64_t kOffset = Vey_timeline::kOffsetMs;

// A negative duration stands for none given; zero is kept as a real length.
int32_t durationOrDefault(const Vey_representedEvent& e) {
  return e.duration < 0 ? Vey_timeline::kDefaultEventDurationMs : e.duration;
}

// A selection map {sid -> bool}, owned by the value.
U_val newSelection() { return U_val::newMap(); }

}  // namespace

K_table* Vey_timeline::scriptTable() {
  Vey_editSessionApi* s = show_ ? show_->tables().session(Vey_tables::KindScript) : nullptr;
  return s ? s->table() : nullptr;
}

// Looked up on first need and tried again on each call until the platform returns one.
Vey_parseCache* Vey_timeline::parseCache() {
  if (!parseCache_ && app_ && app_->platform()) parseCache_ = app_->platform()->parseCache();
  return parseCache_.get();
}

int Vey_timeline::applySelection(U_map* selection) {
  K_table* table = scriptTable();
  if (!table) return 1;
  return table->applySelectionMap(selection);
}

// ---- Links and rows -------------------------------------------------------------

Vey_linkKey Vey_timeline::linkKey(const Vey_representedEvent& e, bool chainsAsRows) {
  // A group takes precedence over a chain. With chains as rows, a chained event without a group
  // gets an undefined key, so it is laid out and measured like a single event.
  Vey_linkKey k;
  if (e.group) k.group = e.group;
  else if (e.chainRef != 0 && !chainsAsRows) k.chainRef = e.chainRef;
  return k;
}

bool Vey_timeline::chainsAsRows() {
  U_val v;
  if (!show_ || show_->settings().perShowSettingValue(S::drawChainsOnTimelineAsMultipleRows.get(), &v) != Ok)
    return false;
  // Only a real boolean true turns this on; a truthy value of another type does not.
  return v.isBool() && v.getBoolZ();
}

void Vey_timeline::layoutRows(std::map<int, int>* outRowOfSid, std::map<Vey_linkKey, Vey_timeSpan>* outSpanOfKey,
                              bool* outChainsAsRows, const Events& events) {
  // The first pass collects the spans of the bars and counts the rows that start at each time; the
  // second hands out the rows. A null outRowOfSid stops after the first pass, which is how spans
  // are renewed under frozen rows.
  const bool car = chainsAsRows();
  if (outChainsAsRows) *outChainsAsRows = car;
  std::map<Vey_linkKey, Vey_timeSpan> spans;
  std::map<int32_t, int> rowsAtTime;  // events are sorted: the order is the time order
  for (const Vey_representedEvent* e : events) {
    if (!e->partNumber) continue;
    const Vey_linkKey k = linkKey(*e, car);
    auto it = k.defined() ? spans.find(k) : spans.end();
    if (it != spans.end()) {
      // Each later event of a bar sets the length anew, so the last one in time order decides it:
      // a bar from 1000 whose last event acts at 4000 for 2000 ms has length 5000.
      it->second.length = int32_t(int64_t(durationOrDefault(*e)) + e->actionTime - it->second.start);
      continue;
    }
    // Only the first event of a bar reaches this line, so a bar takes one row, at the time of that
    // event.
    if (outRowOfSid) ++rowsAtTime[e->actionTime];
    if (k.defined()) {
      // A fireTime of uint32_t(-1) means there is none; the bar then starts at the action time.
      const int32_t start = e->fireTime == uint32_t(-1) ? e->actionTime : int32_t(e->fireTime);
      spans[k] = {start, int32_t(int64_t(durationOrDefault(*e)) + e->actionTime - start)};
    }
  }
  if (outSpanOfKey) *outSpanOfKey = spans;
  if (!outRowOfSid) return;

  // The rows opened at one time are base, base + step, base + 2 * step and so on; next counts
  // those handed out.
  struct Slot {
    int base, step, next;
  };
  std::map<int32_t, Slot> slots;
  int m = 0;
  for (const auto& [time, n] : rowsAtTime) {
    // Successive times continue downwards until the next one would not fit, then start again at
    // the top. If kRowSlots were 10, times with 4, 4 and 3 rows would start at slots 0, 4 and 0,
    // because 3 + 8 reaches 11.
    if (n + m >= kRowSlots + 1) m = 0;
    // More rows than slots are squeezed: the smaller step keeps the last of the n rows at or above
    // the last slot. The division is reached only with n above kRowSlots.
    slots[time] = {m * kRowSlot, n < kRowSlots + 1 ? kRowSlot : (kRowSlot * (kRowSlots - 1)) / (n - 1), 0};
    m += n;
  }
  outRowOfSid->clear();
  std::map<Vey_linkKey, int> rowOfKey;
  // This pass has to skip and key events exactly as the first did; otherwise a time could hand out
  // more rows than were counted, or have no slot.
  for (const Vey_representedEvent* e : events) {
    if (!e->partNumber) continue;
    const Vey_linkKey k = linkKey(*e, car);
    if (k.defined()) {
      auto found = rowOfKey.find(k);
      if (found != rowOfKey.end()) {
        (*outRowOfSid)[e->sid] = found->second;
        continue;
      }
    }
    // Events that joined an earlier bar have already continued, so they use up no row at their own
    // time.
    Slot& s = slots[e->actionTime];
    const int row = s.base + s.step * s.next++;
    (*outRowOfSid)[e->sid] = row;
    if (k.defined()) rowOfKey[k] = row;
  }
}

int Vey_timeline::ensureRows() {
  const Events* events = nullptr;
  int generation = -1;
  Vey_show::EventsView view(show_, &events, &generation);
  if (view.status() != Ok || !events) return 1;
  const bool car = chainsAsRows();
  // While rows are frozen only the spans follow the events. rowsGeneration_ is left alone, so once
  // the freeze ends the next call lays out the rows again if the events have changed.
  if (rowsFrozen_) {
    if (spansGeneration_ != generation) {
      layoutRows(nullptr, &spanOfKey_, nullptr, *events);
      spansGeneration_ = generation;
    }
    return Ok;
  }
  // The chain setting changes the keys without changing the events' generation, so it is compared
  // separately.
  if (rowsGeneration_ != generation || car != rowsChainsAsRows_) {
    layoutRows(&rowOfSid_, &spanOfKey_, &rowsChainsAsRows_, *events);
    rowsGeneration_ = spansGeneration_ = generation;
    ++rowsLayouts_;
  }
  return Ok;
}

// Integer division rounds the height between the bands down to a multiple of 12: 250 pixels with
// bands of 20 leave 210, which gives 204.
int Vey_timeline::lanesPixels() const { return (imageHeight_ - 2 * metrics_.bandHeight) / 12 * 12; }

// Rows are positions on a scale of kRowRange, not pixels, so the same layout serves any image
// height.
int Vey_timeline::rowY(int row, int lanes) const {
  return int(std::floor(double(row) * lanes / kRowRange + metrics_.bandHeight + 0.5));
}

// Gives the coordinates where the event's bar begins and ends. A linked event takes them from
// spanOfKey_, so ensureRows has to run first; a single event needs the parsed effect for its
// length.
int Vey_timeline::eventTimeReach(const Vey_representedEvent& e, bool car, int64_t* outLeft, int64_t* outRight) {
  const Vey_linkKey k = linkKey(e, car);
  if (!k.defined()) {
    Vey_parseCache* cache = parseCache();
    if (!cache) return 1;
    Vey_particleEvent pe;
    pe.height = e.height;
    pe.caliber = e.caliber;
    // The field is unsigned: a negative action time would wrap to a huge one.
    pe.actionTime = uint32_t(std::max(e.actionTime, 0));
    pe.internalDelay = e.delay;
    pe.duration = e.duration;
    pe.numDevices = e.numDevices;
    pe.randomSeed = e.randomSeed;
    pe.description = e.effectDescription;
    U_val parse = cache->parse(&pe);
    U_map* info = parse.isMap() ? parse.getMapZ()->mapAtKey(S::piece_info.get()) : nullptr;
    double seconds = 0;
    // Without a finite duration the event has no right end, hence no geometry, and callers skip
    // it.
    if (!info || info->doubleAtKeyPermissive(S::timelineDuration.get(), &seconds) != Ok || !std::isfinite(seconds))
      return 1;
    // g is the launch, or the action where no fire time is given. A chain fire time, where
    // present, starts the bar instead. The bounds of 1e15 keep the conversion to an integer in
    // range.
    const int64_t g = (e.fireTime == uint32_t(-1) ? int64_t(e.actionTime) : int64_t(e.fireTime)) + kOffset;
    *outLeft = e.chainFireTime >= 0 ? int64_t(e.chainFireTime) + kOffset : g;
    *outRight = int64_t(std::clamp(seconds * 1000, -1e15, 1e15)) + e.actionTime + kOffset;
    return Ok;
  }
  auto it = spanOfKey_.find(k);
  if (it == spanOfKey_.end()) return 1;
  *outLeft = int64_t(it->second.start) + kOffset;
  *outRight = int64_t(it->second.start) + it->second.length + kOffset;
  return Ok;
}

// The geometry is built in three stages, reach, row and pixels, so a caller that already knows the
// reach or the row can enter at a later one.
int Vey_timeline::eventGeometry(const Vey_representedEvent& e, int lanes, double p, bool car, Vey_eventGeometry* out) {
  int64_t left = 0, right = 0;
  if (eventTimeReach(e, car, &left, &right) != Ok) return 1;
  return geometryInReach(e, left, right, lanes, p, car, out);
}

int Vey_timeline::geometryInReach(const Vey_representedEvent& e, int64_t left, int64_t right, int lanes, double p,
                                  bool car, Vey_eventGeometry* out) {
  // An event without an assigned row is placed at row 0.
  auto row = rowOfSid_.find(e.sid);
  return geometryInReachAtRow(e, left, right, row == rowOfSid_.end() ? 0 : row->second, lanes, p, car, out);
}

int Vey_timeline::geometryInReachAtRow(const Vey_representedEvent& e, int64_t left, int64_t right, int row, int lanes,
                                       double p, bool car, Vey_eventGeometry* out) {
  // Positions are rounded on the whole time axis and only then shifted by L, so distances between
  // events do not change by a pixel as the view scrolls. At 0.05 pixels per ms, a start of 1010
  // gives L = 50 and coordinate 3000 lands at x = 100.
  const int64_t L = int64_t(std::floor(double(visibleStart_) * p));
  auto x = [&](int64_t c) { return int(int64_t(std::floor(double(c) * p + 0.5)) - L); };
  const int64_t start = visibleStart_, end = int64_t(visibleStart_) + visibleSpan_;
  // Both comparisons are strict, so a bar that only touches an edge of the view has no geometry.
  if (!(start < right && left < end)) return 1;
  // A single event keeps its launch apart from its start, which may be the earlier chain fire
  // time; a linked bar has one start for both. Starts left of the view are held at 0.
  if (!linkKey(e, car).defined()) {
    const int64_t g = (e.fireTime == uint32_t(-1) ? int64_t(e.actionTime) : int64_t(e.fireTime)) + kOffset;
    out->startX = left <= start ? 0 : x(left);
    out->launchX = g <= start ? 0 : x(g);
  } else {
    out->startX = out->launchX = left <= start ? 0 : x(left);
  }
  // The end and the action point are not held to the image: actionX can be negative and endX can
  // exceed the width.
  out->endX = x(right);
  out->actionX = x(int64_t(e.actionTime) + kOffset);
  out->y = rowY(row, lanes);
  return Ok;
}

// ---- Hit tests ----------------------------------------------------------------------

int Vey_timeline::imagePixelOf(const glm::dvec2& pointer, const glm::dvec2& origin, const glm::dvec2& size,
                               int64_t* outX, int64_t* outY) const {
  if (imageWidth_ == 0 || imageHeight_ == 0) return 1;
  const double dx = pointer.x - origin.x, dy = pointer.y - origin.y;
  // -1 means the pointer is outside the area, 1 above that there is no image. Rounding can give a
  // pixel equal to the image size: x = 499.8 of 500 in a 1000-pixel image gives 1000. The result
  // is for comparing, not for indexing.
  if (size.x < 1e-6 || size.y < 1e-6 || dx < 0 || dx >= size.x || dy < 0 || dy >= size.y) return -1;
  *outX = int64_t(std::floor(imageWidth_ * dx / size.x + 0.5));
  *outY = int64_t(std::floor(imageHeight_ * dy / size.y + 0.5));
  return Ok;
}

// Returns Ok with *outSid at -1 when nothing is hit; other results mean that the test could not be
// made or the pointer is outside.
int Vey_timeline::hitTestEvents(int* outSid, U_symbol** outPosition, int* outTime, U_val* outDescription,
                                U_symbol** outGroup, int* outChainRef, const glm::dvec2& pointer,
                                const glm::dvec2& origin, const glm::dvec2& size) {
  *outSid = -1;
  *outTime = 0;
  if (outPosition) *outPosition = nullptr;
  if (outDescription) *outDescription = U_val();
  if (outGroup) *outGroup = nullptr;
  if (outChainRef) *outChainRef = 0;
  int64_t px = 0, py = 0;
  int at = imagePixelOf(pointer, origin, size, &px, &py);
  if (at != Ok) return at;
  U_val dots;
  bool asDots =
      show_->settings().perShowSettingValue(S::drawEventsOnTimelineAsDots.get(), &dots) == Ok && dots.isTruthy();
  // Rows and linked spans have to be current before any geometry is read below.
  if (ensureRows() != Ok || rowOfSid_.empty()) return 1;
  const Events* events = nullptr;
  int generation = -1;
  Vey_show::EventsView view(show_, &events, &generation);
  if (view.status() != Ok || !events) return 1;
  // Only the events whose bars can meet the view have a geometry: the draw
  // index finds them.
  size_t first = 0, end = 0;
  if (painter_.eventsInView(*events, generation, &first, &end) != Ok) return 1;
  const int R = lanesPixels();
  // V0 is the vertical reach in image pixels: lanes of 240 pixels give A = 10 and V0 = 12.
  const int A = int(std::floor(R / 24.0 + 0.5)), V0 = A + 2;
  const double p = double(imageWidth_) / visibleSpan_;
  // With these start values an event exactly V0 away cannot win. On a full tie the earlier event
  // stays.
  int64_t bestDv = V0, bestDh = 0;
  const Vey_representedEvent* best = nullptr;
  for (size_t i = first; i < end; ++i) {
    const Vey_representedEvent* e = (*events)[i];
    if (!e->partNumber) continue;
    // An event V0 or more rows away can never be the best: skip its
    // geometry.
    auto row = rowOfSid_.find(e->sid);
    if (std::llabs(py - rowY(row == rowOfSid_.end() ? 0 : row->second, R)) >= V0) continue;
    Vey_eventGeometry g;
    if (painter_.indexedGeometry(*e, i, R, p, &g) != Ok) continue;
    // Vertical distances up to V0 / 2 count as equal, so the horizontal distance to the action
    // point decides between them: with V0 = 12, bars 2 and 5 pixels away both count as 6.
    const int64_t dv = std::max<int64_t>(V0 / 2, std::llabs(py - g.y));
    const int64_t dh = std::llabs(px - g.actionX);
    // As dots, only the surroundings of the action point can be hit; as bars, the stretch from
    // launch to end with 2 pixels to spare on either side.
    const bool on = asDots ? dh < 2 * V0 : (g.launchX - 2 <= px && px < g.endX + 2);
    if (on && (dv < bestDv || (dv == bestDv && dh < bestDh))) {
      best = e;
      bestDv = dv;
      bestDh = dh;
    }
  }
  if (!best) return Ok;
  *outSid = best->sid;
  *outTime = best->actionTime;
  U_map* row = best->row.isMap() ? best->row.getMapZ() : nullptr;
  if (outPosition && row) *outPosition = row->symbolAtKey(S::position.get());
  if (outGroup) *outGroup = best->group;
  if (outChainRef) *outChainRef = best->chainRef;
  if (outDescription) {
    // The description comes from the part's own record, so it stays undefined when the part is not
    // in the map.
    U_map* parts = show_->tables().partNumbersMap();
    U_map* part = parts ? parts->mapAtKey(best->partNumber) : nullptr;
    if (part) *outDescription = part->valAtKey(S::description.get());
  }
  return Ok;
}

// An event leads if no earlier one shares its group or chain. Followers add their links too, so
// links carry on: if B follows A by group and has chain 5, a later C with only chain 5 is also a
// follower.
std::vector<Vey_representedEvent*> Vey_timeline::leadingEvents(const Events& events) {
  std::set<U_symbol*> groups;
  std::set<int> chains;
  std::vector<Vey_representedEvent*> out;
  for (Vey_representedEvent* e : events) {
    const bool follower = (e->group && groups.count(e->group)) || (e->chainRef != 0 && chains.count(e->chainRef));
    if (!follower) out.push_back(e);
    if (e->group) groups.insert(e->group);
    if (e->chainRef != 0) chains.insert(e->chainRef);
  }
  return out;
}

int Vey_timeline::hitTestMomentFlags(int* outTime, int* outSid, const glm::dvec2& pointer, const glm::dvec2& origin,
                                     const glm::dvec2& size) {
  *outTime = -1;
  *outSid = -1;
  int64_t px = 0, py = 0;
  int at = imagePixelOf(pointer, origin, size, &px, &py);
  if (at != Ok) return at;
  if (py >= metrics_.bandHeight) return Ok;
  if (ensureRows() != Ok) return 1;
  const Events* events = nullptr;
  int generation = -1;
  Vey_show::EventsView view(show_, &events, &generation);
  if (view.status() != Ok || !events) return 1;
  // The flags of the leading events in view, in time order.
  size_t first = 0, end = 0;
  if (painter_.eventsInView(*events, generation, &first, &end) != Ok) return 1;
  const int R = lanesPixels();
  const double p = double(imageWidth_) / visibleSpan_;
  int64_t bestOffset = INT64_MAX;
  for (size_t i = first; i < end; ++i) {
    // Followers are passed over, so a bar answers only through its first event.
    if (painter_.followsLink(i)) continue;
    const Vey_representedEvent* e = (*events)[i];
    Vey_eventGeometry g;
    if (painter_.indexedGeometry(*e, i, R, p, &g) != Ok) continue;
    const int64_t offset = px - g.actionX;
    // A flag reaches to the right from its action point. Where flags overlap, the one starting
    // closest to the left of the pointer wins: offset 3 beats offset 9. At equal offsets the
    // earlier event stays.
    if (offset >= 0 && offset < metrics_.flagWidth && offset < bestOffset) {
      bestOffset = offset;
      *outTime = e->actionTime;
      *outSid = e->sid;
    }
  }
  return Ok;
}

int Vey_timeline::hitTestCameraKeys(int* outSid, int* outTime, U_dvec3* outCamera, U_dvec3* outLookAt,
                                    const glm::dvec2& pointer, const glm::dvec2& origin, const glm::dvec2& size) {
  *outSid = -1;
  *outTime = 0;
  if (outCamera) *outCamera = U_dvec3{0, 0, 0};
  if (outLookAt) *outLookAt = U_dvec3{0, 0, 0};
  int64_t px = 0, py = 0;
  int at = imagePixelOf(pointer, origin, size, &px, &py);
  if (at != Ok) return at;
  const std::vector<Vey_representedCameraKeyFrame*>* keys = nullptr;
  if (show_->representedCameraKeyFrames(&keys, nullptr) != Ok || !keys) return 1;
  const double s = size.x / imageWidth_;
  // 3.5 units of the displayed size, turned into image pixels: an image twice as wide as its
  // display has s = 0.5 and a tolerance of 7.
  const int64_t tolerance = int64_t(std::floor(3.5 / s + 0.5));
  const int64_t start = visibleStart_, end = start + visibleSpan_;
  const Vey_representedCameraKeyFrame* best = nullptr;
  int64_t bestDistance = tolerance;
  for (const Vey_representedCameraKeyFrame* k : *keys) {
    const int64_t c = int64_t(k->keyFrameTime) + kOffset;
    // Keys up to 4 ms left of the view still count, so one at the very edge can be hit.
    if (!(start < c + 5 && c < end)) continue;
    const int64_t x = int64_t(std::floor(double(imageWidth_) / visibleSpan_ * double(c - start) + 0.5));
    const int64_t d = std::llabs(x - px);
    if (d < bestDistance) {
      bestDistance = d;
      best = k;
    }
  }
  if (!best) return Ok;
  *outSid = best->sid;
  *outTime = best->keyFrameTime;
  if (outCamera) *outCamera = best->cameraPoint;
  if (outLookAt) *outLookAt = best->lookAtPoint;
  return Ok;
}

// ---- Moments --------------------------------------------------------------------------

std::vector<int32_t> Vey_timeline::momentTimes() {
  // Leading events come in time order, so comparing with the last entry is enough to list each
  // time once. The position in this list is the index findMoment returns.
  std::vector<int32_t> out;
  const Events* events = nullptr;
  Vey_show::EventsView view(show_, &events, nullptr);
  if (view.status() != Ok || !events) return out;
  for (const Vey_representedEvent* e : leadingEvents(*events))
    if (out.empty() || out.back() != e->actionTime) out.push_back(e->actionTime);
  return out;
}

// Mode 0 finds the first moment at or after t, mode 1 the last at or before it. With moments at
// 1000, 3000 and 5000, t = 3500 gives 5000 or 3000, and t = 3000 gives 3000 both ways.
int Vey_timeline::findMoment(int mode, int64_t t, int* outIndex, int32_t* outTime) {
  const std::vector<int32_t> moments = momentTimes();
  int found = -1;
  for (size_t i = 0; i < moments.size(); ++i) {
    if (mode == 0 && moments[i] >= t) {
      found = int(i);
      break;
    }
    if (mode == 1 && moments[i] <= t) found = int(i);
  }
  if (found < 0) return 1;
  if (outIndex) *outIndex = found;
  if (outTime) *outTime = moments[size_t(found)];
  return Ok;
}

int Vey_timeline::stepToMoment(bool forward) {
  int32_t time = 0;
  if (findMoment(forward ? 0 : 1, currentTime_, nullptr, &time) != Ok) return 1;
  std::vector<Vey_representedEvent*> leading;
  // Fills leading with the leading events at t and tells whether all are selected; the second call
  // below is made only to fill it.
  auto leadingAt = [&](int32_t t) {
    leading.clear();
    const Events* events = nullptr;
    Vey_show::EventsView view(show_, &events, nullptr);
    if (view.status() != Ok || !events) return false;
    bool allSelected = true;
    for (Vey_representedEvent* e : leadingEvents(*events))
      if (e->actionTime == t) {
        leading.push_back(e);
        allSelected = allSelected && e->selected;
      }
    return allSelected;
  };
  // The search includes the current time, so the first step on a moment with unselected events
  // selects them and stays there. Only when they are all selected does the step move on, searching
  // from 1 ms further.
  if (time == int32_t(currentTime_) && leadingAt(time)) {
    if (!forward && currentTime_ == 0) return 1;
    const int64_t from = forward ? int64_t(currentTime_) + 1 : int64_t(currentTime_) - 1;
    if (findMoment(forward ? 0 : 1, from, nullptr, &time) != Ok) return 1;
  }
  std::vector<int> sids;
  leadingAt(time);
  // Sids are kept instead of the records, because the table changes below and the events are then
  // viewed again.
  for (Vey_representedEvent* e : leading) sids.push_back(e->sid);
  {
    K_table* table = scriptTable();
    if (table) {
      K_tableChangeScope scope(table);
      show_->tables().unselectAllScriptRows();
      const Events* events = nullptr;
      Vey_show::EventsView view(show_, &events, nullptr);
      if (view.status() == Ok && events)
        for (int sid : sids) setEventSelectionWithLinks(*events, sid, true, true);
    }
  }
  // The fractions of the view as they are, before the edge limits.
  const int64_t cursor = int64_t(currentTime_) + kOffset;
  const int64_t start = visibleStart_, end = start + visibleSpan_;
  const double left = cursor < start ? 0.0 : double(cursor - start) / visibleSpan_;
  const double right = cursor > end ? 0.0 : double(end - cursor) / visibleSpan_;
  // The time keeps its distance to an edge, but at most a fifth of the view is asked for: 0.1 from
  // the left stays 0.1, while 0.5 becomes 0.2.
  moveCurrentTime(time, true, std::min(left, 0.2), std::min(right, 0.2));
  notifyShow();
  return Ok;
}

// ---- Selection with links ----------------------------------------------------------------

namespace {

// The sids the selection of the event reaches: the event, its group and,
// with chains, every event of the chains among those.
int linkedSelection(const Vey_timeline::Events& events, int sid, bool includeChains, std::vector<int>* out) {
  const Vey_representedEvent* target = nullptr;
  for (const Vey_representedEvent* e : events)
    if (e->sid == sid) target = e;
  if (!target) return 1;
  // The chains have to be complete before the second walk, since a chain found late may hold
  // events earlier in the list. The reach ends there: groups of events added through a chain are
  // not followed.
  std::set<int> chains;
  std::set<int> taken;
  for (const Vey_representedEvent* e : events) {
    if (e->sid == sid || (target->group && e->group == target->group)) {
      taken.insert(e->sid);
      if (includeChains && e->chainRef != 0) chains.insert(e->chainRef);
    }
  }
  for (const Vey_representedEvent* e : events)
    if (taken.count(e->sid) || (e->chainRef != 0 && chains.count(e->chainRef))) out->push_back(e->sid);
  return Ok;
}

}  // namespace

int Vey_timeline::setEventSelectionWithLinks(const Events& events, int sid, bool select, bool includeChains) {
  std::vector<int> sids;
  if (linkedSelection(events, sid, includeChains, &sids) != Ok) return 1;
  U_val selection = newSelection();
  // Set even where the record already agrees: a change scope may have
  // changed the rows since the records were made.
  for (int s : sids) selection.getMapZ()->setAtKey(int32_t(s), U_val(select));
  applySelection(selection.getMapZ());
  return Ok;
}

int Vey_timeline::setEventSelectionWithGroup(const Events& events, int sid, bool select) {
  return setEventSelectionWithLinks(events, sid, select, false);
}

int Vey_timeline::selectEventWithLinks(int sid, bool select) {
  const Events* events = nullptr;
  Vey_show::EventsView view(show_, &events, nullptr);
  if (view.status() != Ok || !events) return 1;
  return setEventSelectionWithLinks(*events, sid, select, true);
}

int Vey_timeline::selectEventWithGroup(int sid, bool select) {
  const Events* events = nullptr;
  Vey_show::EventsView view(show_, &events, nullptr);
  if (view.status() != Ok || !events) return 1;
  return setEventSelectionWithGroup(*events, sid, select);
}

void Vey_timeline::appendLinkedSids(const Events& events, const Vey_representedEvent& e, std::vector<int>* out) {
  if (!e.group && e.chainRef == 0) {
    out->push_back(e.sid);
    return;
  }
  // Chained events wait for the second walk, so that each sid is added once per call. With 1 and 2
  // in one group, and 2 and 3 in one chain, the result is 1, then 2 and 3.
  std::set<int> chains;
  for (const Vey_representedEvent* x : events) {
    if (x->sid != e.sid && !(e.group && x->group == e.group)) continue;
    if (x->chainRef != 0) chains.insert(x->chainRef);
    else out->push_back(x->sid);
  }
  for (const Vey_representedEvent* x : events)
    if (x->chainRef != 0 && chains.count(x->chainRef)) out->push_back(x->sid);
}

U_val Vey_timeline::linkedSidsOfMomentAt(int32_t time) {
  U_val out = U_val::newArray({});
  const Events* events = nullptr;
  Vey_show::EventsView view(show_, &events, nullptr);
  if (view.status() != Ok || !events) return out;
  std::vector<int> sids;
  for (const Vey_representedEvent* e : leadingEvents(*events))
    if (e->actionTime == time) appendLinkedSids(*events, *e, &sids);
  for (int s : sids) out.getArrayZ()->push(U_val(int32_t(s)));
  return out;
}

// Only leading events decide, so a selected follower does not mark its moment. Times are added to
// the maps as true; earlier entries are not cleared.
void Vey_timeline::selectedMomentTimes(std::map<int32_t, bool>* outAll, std::map<int32_t, bool>* outWithPart) {
  const Events* events = nullptr;
  Vey_show::EventsView view(show_, &events, nullptr);
  if (view.status() != Ok || !events) return;
  for (const Vey_representedEvent* e : leadingEvents(*events)) {
    if (!e->selected) continue;
    if (outAll) (*outAll)[e->actionTime] = true;
    U_map* row = e->row.isMap() ? e->row.getMapZ() : nullptr;
    U_val part = row ? row->valAtKey(S::partNumber.get()) : U_val();
    // A symbol with an empty name counts as no part.
    bool nonEmpty = part.isSymbol() ? part.getSymbolZ() && part.getSymbolZ()->name_[0] != 0 : part.isTruthy();
    if (outWithPart && part.isDefined() && nonEmpty) (*outWithPart)[e->actionTime] = true;
  }
}

U_val Vey_timeline::eventSidsAtTime(int32_t time) { return cachedGroupSidsAt(time); }

U_val Vey_timeline::lastTriggeredEventSids(int32_t time) { return cachedLatestEventSids(time); }

// ---- Duplicating with rows kept -------------------------------------------------------

int Vey_timeline::duplicateSelectedEventsKeepingRows() {
  // The selected events are noted, the rows frozen and the selection duplicated; each copy is then
  // matched to a source by time, part and group and takes over its row, so that no existing bar
  // moves.
  Vey_editSessionApi* session = show_ ? show_->tables().session(Vey_tables::KindScript) : nullptr;
  if (!session) return 1;
  struct Source {
    int sid;
    U_symbol* partNumber;
    U_symbol* group;
    // A source gives its row to one copy only; without this, two equal parts at the same time
    // would put both copies on one row.
    bool used;
  };
  std::map<int32_t, std::vector<Source>> sourcesAt;
  std::set<int> sourceSids;
  {
    const Events* events = nullptr;
    Vey_show::EventsView view(show_, &events, nullptr);
    if (view.status() != Ok || !events) return 1;
    for (const Vey_representedEvent* e : *events) {
      if (!e->selected) continue;
      sourcesAt[e->actionTime].push_back({e->sid, e->partNumber, e->group, false});
      sourceSids.insert(e->sid);
    }
  }
  if (sourceSids.empty()) return 1;
  // The rows have to be brought up to date before the freeze, because a frozen ensureRows renews
  // only spans. If an earlier call already froze them, they stay as they are.
  if (!rowsFrozen_) {
    if (ensureRows() != Ok) return 1;
    rowsFrozen_ = true;
  } else {
    const Events* events = nullptr;
    int generation = -1;
    Vey_show::EventsView view(show_, &events, &generation);
    if (view.status() != Ok || !events) return 1;
    layoutRows(nullptr, &spanOfKey_, nullptr, *events);
    spansGeneration_ = generation;
  }
  // Filled by the duplication: the group of a source leads to the new group of its copy.
  U_val groups = U_val::newMap();
  if (session->duplicateSelectedRows(true, nullptr, groups.getMapZ(), false, false, false) != Ok) return 1;
  {
    const Events* events = nullptr;
    Vey_show::EventsView view(show_, &events, nullptr);
    if (view.status() != Ok || !events) return 1;
    for (const Vey_representedEvent* copy : *events) {
      if (!copy->selected || sourceSids.count(copy->sid)) continue;
      // A copy for which no source is found gets no row entry, and its geometry falls back to row
      // 0.
      auto at = sourcesAt.find(copy->actionTime);
      if (at == sourcesAt.end()) continue;
      for (Source& source : at->second) {
        if (source.used || source.partNumber != copy->partNumber) continue;
        U_val renamed = source.group ? groups.getMapZ()->valAtKey(source.group) : U_val();
        // The copy of a grouped source has to carry the renamed group; the copy of an ungrouped
        // one has to have none.
        const bool sameGroup = source.group ? renamed.isSymbol() && renamed.getSymbolZ() == copy->group : !copy->group;
        if (!sameGroup) continue;
        auto row = rowOfSid_.find(source.sid);
        if (row != rowOfSid_.end()) rowOfSid_[copy->sid] = row->second;
        source.used = true;
        break;
      }
    }
  }
  // The copies' groups and chains are new bars: their spans.
  return ensureRows() == Ok ? Ok : 1;
}
