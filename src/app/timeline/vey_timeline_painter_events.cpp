// Vey_timelinePainter: the show's events in the image: the bars of single events,
// groups and chains with their dots, the numbered moment flags with their
// lines, the camera key frames, and the marks of script rows that are not
// drawn as events. Each layer is one pass over the time-sorted records; the
// counters the 3D view's statistics read are kept from the event pass.
#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <unordered_set>

#include "app/addressing/vey_caliber_colors.h"
#include "app/show/vey_app_api.h"
#include "app/show/vey_represented_views.h"
#include "app/show/vey_show.h"
#include "app/timeline/vey_timeline.h"
#include "app/timeline/vey_timeline_input.h"
#include "app/timeline/vey_timeline_painter.h"
#include "k/pixmap/k_argb.h"
#include "k/table/k_table.h"
#include "u/array/u_array.h"
#include "u/base/u_base.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

constexpr int64_t kOffset = Vey_timeline::kOffsetMs;

void fillRect(const K_pixmap& p, int64_t x, int64_t y, int64_t w, int64_t h, uint32_t colour, int mode) {
  if (w <= 0 || h <= 0) return;
  auto c = [](int64_t v) { return int32_t(std::clamp<int64_t>(v, -(int64_t(1) << 30), int64_t(1) << 30)); };
  K_pixmap::fillWithMode(K_pixmap::clippedView(p, c(x), c(y), c(w), c(h)), colour, mode);
}

void stripes(const K_pixmap& p, int64_t x, int64_t y, int64_t w, int64_t h, uint32_t colour, int width, int offset,
             int period) {
  if (w <= 0 || h <= 0) return;
  // The view's first column may be clipped away: the stripes keep their
  // phase from x.
  const int64_t from = std::max<int64_t>(x, 0);
  const int shift = int((from - x) % period);
  K_pixmap view = K_pixmap::clippedView(p, int32_t(std::clamp<int64_t>(x, -(int64_t(1) << 30), int64_t(1) << 30)),
                                        int32_t(y), int32_t(std::min<int64_t>(w, int64_t(1) << 30)), int32_t(h));
  K_pixmap::fillVerticalStripes(view, colour, 2, width, ((offset - shift) % period + period) % period, period);
}

// K_pixmap::fillTriangleWideTop(view, colour, 3, 2), the point of a flag,
// set only in the view's first cut columns.
void triangleWideTopCut(const K_pixmap& view, uint32_t colour, int64_t cut) {
  if (!view.pixels_ || view.width_ <= 0 || view.height_ <= 0) return;
  for (int32_t i = 0; i < view.height_; ++i) {
    const int64_t n = std::clamp<int64_t>(int64_t(view.height_ - i) * view.width_ / view.height_, 0, view.width_);
    const int64_t count = std::min(n, cut);
    if (count > 0) std::fill_n(view.pixels_ + size_t(i) * size_t(view.stride_), size_t(count), colour);
  }
}

}  // namespace

Vey_timelineHover Vey_timelinePainter::showHover() {
  Vey_timelineHover h;
  if (!show_) return h;
  int sid = -1, number = 0, time = -1, cursor = 1;
  U_symbol *reference = nullptr, *name = nullptr;
  char16_t text[2];
  if (show_->hoveredItem(&sid, &reference, &name, &number, &time, text, 2, &cursor) != Ok) return h;
  h.sid = sid;
  h.position = reference;
  h.group = name;
  h.chainRef = number;
  h.time = time;
  return h;
}

void Vey_timelinePainter::eventCounts(int* outEvents, int* outUnplacedRows, int* outSelectedEvents,
                                      double* outPriceSum) const {
  if (outEvents) *outEvents = counts_[0];
  if (outUnplacedRows) *outUnplacedRows = counts_[1];
  if (outSelectedEvents) *outSelectedEvents = counts_[2];
  if (outPriceSum) *outPriceSum = priceSum_;
}

void Vey_timelinePainter::storeCounts(int events, int selected, double priceSum) {
  const bool changed = counts_[0] != events || counts_[2] != selected || priceSum_ != priceSum;
  counts_[0] = events;
  counts_[2] = selected;
  priceSum_ = priceSum;
  if (changed && designWindow_) designWindow_->requestDesignViewRedraw();
}

// ---- Vey_timeline::Events -------------------------------------------------------------------------

void Vey_timelinePainter::drawEvents(const K_pixmap& img, int hoveredPosition, const Vey_timelineHover& hover,
                                     Vey_eventLabel* label, bool dotsMode) {
  const int W = img.width_, H = img.height_;
  if (dotCacheHeight_ != H) {
    freeDots();
    dotCacheHeight_ = H;
  }
  // The hit tests find the events in the image they were last drawn in.
  timeline_->setImageSize(std::max(W, 0), std::max(H, 0));
  const Vey_timeline::Events* events = nullptr;
  int generation = -1;
  if (timeline_->ensureRows() != Ok) return;
  Vey_show::EventsView view(show_, &events, &generation);
  if (view.status() != Ok || !events) return;
  const DrawIndex* index = drawIndex(*events, generation);
  const bool car = timeline_->rowsChainAsRows();
  const int R = (H - 2 * timeline_->metrics().bandHeight) / 12 * 12;
  const double p = double(W) / timeline_->visibleSpan();
  // The events before first end left of the view and those from end on
  // start right of it: their geometry fails, so they draw nothing and
  // leave the bars' state as it is.
  size_t first = 0, end = 0;
  visibleEvents(&first, &end);
  std::map<U_symbol*, int32_t> groupFirst;
  std::map<int, int32_t> chainFirst;
  std::set<Vey_linkKey> barred;
  const Vey_representedEvent* hoveredBar = nullptr;
  Vey_eventGeometry hoveredGeometry;
  for (size_t i = first; i < end; ++i) {
    const Vey_representedEvent* e = (*events)[i];
    if (!e->partNumber || !index->rowsLaidOut) continue;
    Vey_eventGeometry g;
    if (indexedGeometry(*e, i, R, p, &g) != Ok) continue;
    const int cls = Vey_functions::caliberClassIndex(e->caliber);
    uint32_t c[4];
    paletteOf(cls, c);
    int32_t momentTime = e->actionTime;
    if (e->group) {
      auto it = groupFirst.find(e->group);
      if (it != groupFirst.end()) momentTime = it->second;
    } else if (e->chainRef != 0) {
      auto it = chainFirst.find(e->chainRef);
      if (it != chainFirst.end()) momentTime = it->second;
    }
    const bool highlighted = (hoveredPosition >= 0 && e->positionSid == hoveredPosition) || e->selected ||
                             (hover.time != -1 && hover.time == momentTime);
    bool hovered = false;
    if (hover.group) hovered = e->group == hover.group;
    else if (car) hovered = hover.sid >= 0 && e->sid == hover.sid;
    else if (hover.chainRef != 0) hovered = e->chainRef == hover.chainRef;
    else hovered = hover.sid >= 0 && e->sid == hover.sid;
    const int state = highlighted ? (hovered ? 3 : 1) : (hovered ? 2 : 0);
    const Vey_linkKey key = Vey_timeline::linkKey(*e, car);
    if (key.defined() && barred.count(key)) {
      stampEventDot(img, g.actionX, g.y, 0, cls);
      continue;
    }
    if (key.defined()) barred.insert(key);
    uint32_t band = c[0], line = c[0];
    if (highlighted) line = c[3], band = hovered ? c[1] : scaleArgbRgb(c[0], 0.3);
    else if (hovered) line = c[1];
    else band = scaleArgbRgb(c[0], 0.3);
    int o = g.launchX;
    if (hovered && label) {
      o = std::min(g.launchX + label->width, g.endX);
      hoveredBar = e;
      hoveredGeometry = g;
    }
    if (!dotsMode || hovered) {
      if (highlighted || hovered) fillRect(img, o + 1, g.y - 1, g.endX - o - 2, 3, band, 2);
      fillRect(img, o, g.y, g.endX - o, 1, line, 2);
      if (g.startX != g.launchX) {
        const int64_t w = g.launchX - g.startX;
        if (highlighted) {
          stripes(img, g.startX, g.y - 1, w, 3, band, 3, 0, 6);
          stripes(img, g.startX, g.y - 1, w, 3, band, 1, 1, 6);
        }
        stripes(img, g.startX, g.y, w, 1, line, 3, 0, 6);
      }
    }
    if (e->group && !groupFirst.count(e->group)) groupFirst[e->group] = e->actionTime;
    if (e->chainRef != 0 && !chainFirst.count(e->chainRef)) chainFirst[e->chainRef] = e->actionTime;
    stampEventDot(img, g.actionX, g.y, state, cls);
  }
  if (hoveredBar && label) {
    const Vey_eventGeometry& g = hoveredGeometry;
    label->present = true;
    label->memberCount = -1;
    auto count = [](const auto& members, const auto& key) {
      auto it = members.find(key);
      return it == members.end() ? 0 : it->second;
    };
    if (hoveredBar->group) label->memberCount = count(index->groupMembers, hoveredBar->group);
    else if (hoveredBar->chainRef != 0 && !car) label->memberCount = count(index->chainMembers, hoveredBar->chainRef);
    label->x = g.launchX;
    label->y = g.y - label->offset;
    label->w = g.endX - g.launchX;
    label->h = label->height;
    label->textX = label->x;
    label->textY = label->y;
    label->selected = hoveredBar->selected;
    if (!label->note.empty()) {
      const bool right = W - g.endX >= label->noteWidth;
      label->noteX = right ? g.endX : g.launchX - label->noteWidth;
      const uint32_t colour = label->angleSign < 0    ? makeArgb(144, 16, 16, 255)
                              : label->angleSign == 0 ? makeArgb(16, 16, 16, 255)
                                                      : makeArgb(16, 144, 16, 255);
      fillRect(img, label->noteX, label->y, label->noteWidth, label->h, colour, 3);
      if (label->selected)
        fillRect(img, right ? label->noteX : label->noteX + label->noteWidth - 2, label->y, 2, label->h,
                 makeArgb(255, 255, 255, 255), 3);
    }
  }
  storeCounts(int(events->size()), index->selectedCount, index->priceSum);
}

// ---- Moment flags ----------------------------------------------------------------------

int Vey_timelinePainter::drawMomentFlags(const K_pixmap& img, std::map<int32_t, Vey_drawnMoment>* drawnTimes,
                                         int hoveredPosition, const Vey_timelineHover& hover) {
  const int W = img.width_, H = img.height_;
  if (timeline_->ensureRows() != Ok || timeline_->rowOfSid().empty()) return 1;
  const Vey_timeline::Events* events = nullptr;
  int generation = -1;
  Vey_show::EventsView view(show_, &events, &generation);
  if (view.status() != Ok || !events) return 1;
  const DrawIndex* index = drawIndex(*events, generation);
  // The walk starts at the first event of its time, so that each moment's
  // flag goes to the event the whole walk would give it, and with the
  // moment number reached before it.
  size_t first = 0, end = 0;
  visibleEvents(&first, &end);
  while (first > 0 && first < end && (*events)[first - 1]->actionTime == (*events)[first]->actionTime) --first;
  std::map<int32_t, Vey_drawnMoment> own;
  if (!drawnTimes) drawnTimes = &own;
  const bool ordered = drawnTimes->empty();
  const Vey_timelineMetrics& m = timeline_->metrics();
  const double p = double(W) / timeline_->visibleSpan();
  const uint32_t bright = makeRgb(226, 239, 196);
  int number = first > 0 && first < end ? index->momentNumber[first - 1] : 0;
  // First what each flag draws, in order; then the drawing, where a flag
  // leaves out what a later flag paints over (all of it is set, not
  // blended): at a busy span most flags lie under the next one.
  std::vector<FlagMark>& marks = flagMarks_;
  marks.clear();
  bool stopped = false;
  for (size_t i = first; i < end; ++i) {
    const Vey_representedEvent* e = (*events)[i];
    const bool follower = index->follower[i];
    int x = 0;
    if (follower) {
      if (hover.sid >= 0 && e->sid == hover.sid && flagColumn(*e, i, p, &x) == Ok) {
        FlagMark f;
        f.x = x;
        f.follower = true;
        marks.push_back(f);
      }
      continue;
    }
    const bool atHoveredTime = hover.time != -1 && e->actionTime == hover.time;
    const bool flagged = (hover.sid >= 0 && e->sid == hover.sid) ||
                         (hoveredPosition >= 0 && e->positionSid == hoveredPosition) ||
                         (hover.group && e->group == hover.group) ||
                         (timeline_->input().momentDragSid() >= 0 && e->sid == timeline_->input().momentDragSid()) ||
                         e->selected || atHoveredTime;
    // The walk is in time order: into a map that started empty, a time
    // already there is the last one.
    auto it = !ordered                                                               ? drawnTimes->find(e->actionTime)
              : !drawnTimes->empty() && drawnTimes->rbegin()->first == e->actionTime ? std::prev(drawnTimes->end())
                                                                                     : drawnTimes->end();
    if (it != drawnTimes->end()) {
      if (!(flagged && !it->second.flagged)) continue;
      it->second = {e->sid, flagged};
    } else {
      drawnTimes->emplace_hint(ordered ? drawnTimes->end() : it, e->actionTime, Vey_drawnMoment{e->sid, flagged});
      ++number;
    }
    if (stopped) continue;
    // Moments out of reach, or whose flag lies wholly left of the image,
    // draw nothing.
    if (flagColumn(*e, i, p, &x) != Ok || x + m.flagWidth < 0) continue;
    // A flag that starts at the right edge is the last: its line may still
    // show, the later moments cannot.
    if (x + 1 >= W) stopped = true;
    FlagMark f;
    f.x = x;
    if (atHoveredTime) {
      f.line = flagged ? makeRgb(255, 255, 255) : bright;
      f.flag = flagged ? makeRgb(255, 255, 255) : makeRgb(242, 255, 212);
    } else {
      f.line = flagged ? makeRgb(169, 179, 147) : makeRgb(81, 87, 66);
      f.flag = flagged ? makeRgb(181, 191, 159) : makeRgb(85, 91, 70);
    }
    f.columnHeight = atHoveredTime ? H : H - m.bandHeight;
    f.partless = !e->partNumber && f.columnHeight < H;
    f.number = number;
    f.digits = flagged || atHoveredTime ? makeArgb(84, 64, 12, 255) : makeArgb(223, 223, 223, 255);
    marks.push_back(f);
  }
  const int side = m.flagWidth - 1;
  const int flagHeight = m.bandHeight - side;
  const FlagMark* next = nullptr;  // the next flag drawn (followers' marks aside)
  for (size_t k = marks.size(); k-- > 0;) {
    FlagMark& f = marks[k];
    if (f.follower) continue;
    f.clipRight = INT32_MAX;
    if (next) {
      // The next flag's line covers its column down through the band, its
      // flag and point everything of this one's from there on; at the same
      // column its line covers this one's if as long, its mark this one's
      // if the same.
      if (next->columnHeight >= m.bandHeight) f.clipRight = next->x;
      if (next->x == f.x) {
        f.lineCovered = next->columnHeight >= f.columnHeight;
        f.markCovered = next->partless && next->columnHeight == f.columnHeight;
      }
    }
    next = &f;
  }
  for (const FlagMark& f : marks) {
    if (f.follower) {
      fillRect(img, f.x, H - m.bandHeight, 1, m.bandHeight, bright, 3);
      continue;
    }
    if (!f.lineCovered) fillRect(img, f.x, 0, 1, f.columnHeight, f.line, 3);
    if (f.partless && !f.markCovered) fillRect(img, f.x, f.columnHeight + 2, 2, 2, bright, 3);
    // Digits go into the flag's own rectangle (those that do not fit are
    // cut), when it is whole.
    const bool digits = K_pixmap::clippedView(img, f.x + 1, 0, side, flagHeight).width_ == side && f.x + 1 >= 0;
    const int64_t shown = std::min<int64_t>(side, int64_t(f.clipRight) - (int64_t(f.x) + 1));
    if (shown <= 0) continue;
    const K_pixmap flag = K_pixmap::clippedView(img, f.x + 1, 0, int32_t(shown), flagHeight);
    K_pixmap::fillWithMode(flag, f.flag, 3);
    // The point has the whole flag's shape, cut where the flag is.
    const K_pixmap point = K_pixmap::clippedView(img, f.x + 1, flagHeight, side, side);
    if (shown < side) triangleWideTopCut(point, f.flag, int64_t(f.clipRight) - std::max(f.x + 1, 0));
    else K_pixmap::fillTriangleWideTop(point, f.flag, 3, 2);
    if (digits) K_pixmap::drawIntegerRotated(flag, (m.flagWidth - 8) / 2, m.bandHeight / 8, f.number, f.digits);
  }
  return Ok;
}

// ---- The draw index --------------------------------------------------------------------

const Vey_timelinePainter::DrawIndex* Vey_timelinePainter::drawIndex(const Vey_timeline::Events& events,
                                                                     int generation) {
  const bool car = timeline_->rowsChainAsRows();
  const bool laidOut = !timeline_->rowOfSid().empty();
  DrawIndex& x = index_;
  if (x.generation == generation && x.chainsAsRows == car && x.rowsLaidOut == laidOut &&
      x.rowsLayout == timeline_->rowsLayoutCount() && x.follower.size() == events.size())
    return &x;
  x = DrawIndex();
  x.generation = generation;
  x.chainsAsRows = car;
  x.rowsLaidOut = laidOut;
  const size_t n = events.size();
  x.left.resize(n);
  x.right.resize(n);
  x.rightMax.resize(n);
  x.leftMin.resize(n);
  x.follower.resize(n);
  x.momentNumber.resize(n);
  x.row.resize(n);
  x.rowsLayout = timeline_->rowsLayoutCount();
  const std::map<int, int>& rowOfSid = timeline_->rowOfSid();
  std::set<U_symbol*> groups;
  std::set<int> chains;
  int number = 0;
  bool anyMoment = false;
  int32_t lastMoment = 0;
  int64_t rightMax = INT64_MIN;
  for (size_t i = 0; i < n; ++i) {
    const Vey_representedEvent* e = events[i];
    int64_t left = INT64_MAX, right = INT64_MIN;
    if (timeline_->eventTimeReach(*e, car, &left, &right) != Ok) left = INT64_MAX, right = INT64_MIN;
    rightMax = std::max(rightMax, right);
    x.left[i] = left;
    x.right[i] = right;
    x.rightMax[i] = rightMax;
    x.leftMin[i] = left;
    // The events are in time order: a moment is new when its time is.
    const bool follower = (e->group && groups.count(e->group)) || (e->chainRef != 0 && chains.count(e->chainRef));
    if (e->group) groups.insert(e->group);
    if (e->chainRef != 0) chains.insert(e->chainRef);
    x.follower[i] = follower;
    if (!follower && (!anyMoment || e->actionTime != lastMoment)) {
      ++number;
      anyMoment = true;
      lastMoment = e->actionTime;
    }
    x.momentNumber[i] = number;
    auto laid = rowOfSid.find(e->sid);
    x.row[i] = laid == rowOfSid.end() ? 0 : laid->second;
    if (const U_map* row = e->row.isMap() ? e->row.getMapZ() : nullptr) x.eventRows.insert(row);
    if (e->selected) ++x.selectedCount;
    if (!e->partNumber || !laidOut) continue;
    x.priceSum += e->price;
    if (e->group) ++x.groupMembers[e->group];
    if (e->chainRef != 0 && !car) ++x.chainMembers[e->chainRef];
  }
  for (size_t i = n; i-- > 1;) x.leftMin[i - 1] = std::min(x.leftMin[i - 1], x.leftMin[i]);
  return &x;
}

int Vey_timelinePainter::flagColumn(const Vey_representedEvent& e, size_t i, double p, int* outX) const {
  // As the geometry's action x, without the row.
  const int64_t start = timeline_->visibleStart(), end = start + int64_t(timeline_->visibleSpan());
  if (!(start < index_.right[i] && index_.left[i] < end)) return 1;
  const int64_t L = int64_t(std::floor(double(start) * p));
  *outX = int(int64_t(std::floor(double(int64_t(e.actionTime) + kOffset) * p + 0.5)) - L);
  return Ok;
}

int Vey_timelinePainter::indexedGeometry(const Vey_representedEvent& e, size_t i, int lanes, double p,
                                         Vey_eventGeometry* out) {
  return timeline_->geometryInReachAtRow(e, index_.left[i], index_.right[i], index_.row[i], lanes, p,
                                         index_.chainsAsRows, out);
}

int Vey_timelinePainter::eventsInView(const Vey_timeline::Events& events, int generation, size_t* outFirst,
                                      size_t* outEnd) {
  const DrawIndex* index = drawIndex(events, generation);
  if (!index || index->follower.size() != events.size()) return 1;
  visibleEvents(outFirst, outEnd);
  return Ok;
}

void Vey_timelinePainter::visibleEvents(size_t* outFirst, size_t* outEnd) const {
  const int64_t start = timeline_->visibleStart(), end = start + int64_t(timeline_->visibleSpan());
  const std::vector<int64_t>& right = index_.rightMax;
  const std::vector<int64_t>& left = index_.leftMin;
  *outFirst =
      size_t(std::partition_point(right.begin(), right.end(), [&](int64_t r) { return r <= start; }) - right.begin());
  *outEnd = size_t(std::partition_point(left.begin(), left.end(), [&](int64_t l) { return l < end; }) - left.begin());
  *outEnd = std::max(*outEnd, *outFirst);
}

// ---- Camera keys --------------------------------------------------------------------------

bool Vey_timelinePainter::cameraKeysShown() { return !app_ || app_->cameraKeyFramesVisible(); }

void Vey_timelinePainter::drawCameraKeys(const K_pixmap& img) {
  if (!cameraKeysShown() || !show_) return;
  const std::vector<Vey_representedCameraKeyFrame*>* keys = nullptr;
  if (show_->representedCameraKeyFrames(&keys, nullptr) != Ok || !keys) return;
  const int W = img.width_, H = img.height_;
  const int64_t start = timeline_->visibleStart(), end = start + timeline_->visibleSpan();
  auto column = [&](int64_t x, int w, uint32_t colour) { fillRect(img, x, 0, w, H, colour, 2); };
  for (const Vey_representedCameraKeyFrame* k : *keys) {
    const int64_t c = int64_t(k->keyFrameTime) + kOffset;
    if (!(start < c + 5 && c < end)) continue;
    const int64_t x = int64_t(std::floor(double(W) / timeline_->visibleSpan() * double(c - start) + 0.5));
    const bool hovered = timeline_->input().hoveredCameraKey() >= 0 && k->sid == timeline_->input().hoveredCameraKey();
    uint32_t band = makeRgb(17, 20, 9), line = makeRgb(33, 40, 18);
    if (k->selected && hovered) {
      column(x - 2, 5, makeRgb(33, 40, 18));
      band = line = makeRgb(98, 111, 68);
    } else if (k->selected || hovered) {
      band = line = makeRgb(66, 79, 36);
    }
    column(x - 1, 3, band);
    column(x, 1, line);
  }
}

// ---- Unplaced rows ---------------------------------------------------------------------

void Vey_timelinePainter::drawUnplacedRows(const K_pixmap& img) {
  // The rows of the events, as the events' index holds them (none when the
  // events cannot be read: every row is then unplaced).
  const std::unordered_set<const U_map*>* eventRows = nullptr;
  int generation = -1;
  {
    const Vey_timeline::Events* events = nullptr;
    Vey_show::EventsView view(show_, &events, &generation);
    if (view.status() == Ok && events) eventRows = &drawIndex(*events, generation)->eventRows;
  }
  // The table's copies of the stored rows: the events hold those.
  K_table* table = timeline_->scriptTable();
  U_array* rows = table ? table->storeRows() : nullptr;
  if (!rows) return;
  // Which rows are not events changes only with the rows or the events:
  // a redraw walks the few it keeps.
  UnplacedIndex& u = unplaced_;
  const int dataChanges = table->rowsDataChangeCount();
  if (!eventRows || !u.valid || !u.rows.isArray() || u.rows.getArrayZ() != rows || u.length != rows->length() ||
      u.dataChanges != dataChanges || u.generation != generation) {
    u = UnplacedIndex();
    for (uint32_t i = 0; i < rows->length(); ++i) {
      U_map* row = rows->mapAtIndexZ(i);
      if (row && !(eventRows && eventRows->count(row))) u.at.push_back(i);
    }
    if (eventRows) {
      u.valid = true;
      u.rows = U_val(rows);
      u.length = rows->length();
      u.dataChanges = dataChanges;
      u.generation = generation;
    }
  }
  makeMarkImages();
  const int W = img.width_, H = img.height_;
  const Vey_timelineMetrics& m = timeline_->metrics();
  const int b = m.bandHeight / 3;
  const int mark = marks_[1].width_;
  int unplaced = 0;
  for (uint32_t i : u.at) {
    U_map* row = rows->mapAtIndexZ(i);
    int32_t time = 0;
    if (!row || row->intAtKeyPermissive(U_val(S::actionTime.get()), &time) != Ok) continue;
    ++unplaced;
    const bool selected = K_rowStoreApi::isRowSelected(row);
    const int64_t x = timeline_->pixelOfTime(time, W);
    fillRect(img, x - 1, H - b, 3, b - m.bandEdge, selected ? makeRgb(105, 111, 90) : makeRgb(69, 59, 49), 3);
    fillRect(img, x, H - b, 1, b - m.bandEdge, selected ? makeRgb(204, 204, 204) : makeRgb(121, 103, 74), 3);
    const K_pixmap& image = marks_[selected ? 2 : 1];
    if (image.pixels_ && std::llabs(x) < (int64_t(1) << 30))
      K_pixmap::drawTo(image, img, int32_t(x - mark / 2), H - b - 4 * mark / 5, 1);
  }
  const bool changed = counts_[1] != unplaced;
  counts_[1] = unplaced;
  if (changed && designWindow_) designWindow_->requestDesignViewRedraw();
}
