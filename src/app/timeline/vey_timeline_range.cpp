// Vey_timeline: the current time, the visible range and the frame grid.
// The current time stays below the show's duration; the span within
// 500..86400000 ms; the start within the limits each setter allows. Every
// step is computed in signed 64-bit and clamped before it is stored. One
// change asks the document for one render: a setter that redraws at its end
// first checks that no nested call already did (renderRequests_).
#include <algorithm>
#include <cmath>

#include "app/show/vey_app_api.h"
#include "app/show/vey_show.h"
#include "app/timeline/vey_timeline.h"
#include "k/dom/k_dom_api.h"
#include "u/base/u_base.h"
#include "u/value/u_symbols.h"

namespace {

// Visible positions are coordinates, a time plus this offset: kOffset itself is time zero, and
// smaller coordinates are the space before the show.
constexpr int64_t kOffset = Vey_timeline::kOffsetMs;

uint32_t storedTime(int64_t t) { return uint32_t(std::clamp<int64_t>(t, 0, UINT32_MAX)); }

// The remainder is made non-negative, so negative times also go down to a multiple: -5 with m = 10
// gives r = 5 and the result -10. A mode that is neither nearest nor up rounds down.
int64_t multipleOf(int64_t t, int64_t m, int mode) {
  if (mode == Vey_timeline::SnapNearest) t += m / 2;
  if (mode == Vey_timeline::SnapUp) t += m - 1;
  int64_t r = t % m;
  if (r < 0) r += m;
  return t - r;
}

double rounded(double frames, int mode) {
  if (mode == Vey_timeline::SnapNearest) return std::floor(frames + 0.5);
  if (mode == Vey_timeline::SnapUp) return std::ceil(frames);
  return std::floor(frames);
}

// Whole frames at 30000/1001 per second, for a signed time.
int64_t ntscFrames(int64_t t, int mode) {
  // For example 100 ms is 2.997 frames: nearest gives frame 3, which starts at 100 ms; down gives
  // frame 2, at 67 ms.
  double frames = rounded(double(t) * 0.02997002997002997, mode);
  return int64_t(std::floor(frames * 33.36666666666667 + 0.5));
}

}  // namespace

uint32_t Vey_timeline::durationMs() { return show_ ? show_->settings().durationMs() : 120000; }

// The 1000 used without a show matches none of the rates snapTimeToFrame compares with, so times
// then stay unsnapped.
double Vey_timeline::snapRate() { return show_ ? show_->settings().timelineSnapToFps() : 1000; }

// The caller passes the value renderRequests_ had before its nested call; a different value now
// means that call already asked. The count goes up even without a document, so nested callers
// still see the request.
void Vey_timeline::redrawUnlessRequestedSince(int before) {
  if (renderRequests_ != before) return;
  if (document_) {
    // With a stale image and a known canvas node only that node is invalidated; otherwise the
    // whole document is.
    if (!imageValid_ && canvasNode_) document_->invalidateNode(canvasNode_);
    else document_->invalidate();
  }
  ++renderRequests_;
}

void Vey_timeline::notifyShow() {
  if (!show_) return;
  U_val ignored;
  show_->handleCallback(&ignored, 0, S::timeline.get(), U_val());
}

// ---- Snapping -------------------------------------------------------------------

uint32_t Vey_timeline::snapTimeToFrame(uint32_t time, int mode) {
  if (mode != SnapNearest && mode != SnapUp && mode != SnapDown) return time;
  const double r = snapRate();
  const int64_t t = time;
  int64_t out = t;
  // At 30 frames per second, 40 ms is 1.2 frames: nearest gives frame 1 at 33 ms, up gives frame 2
  // at 67 ms.
  auto wholeFrames = [&](double f) {
    double frames = rounded(double(t) * 0.001 * f, mode);
    return int64_t(std::floor(frames * 1000 / f + 0.5));
  };
  // Rates whose frame is a whole number of milliseconds (10, 100 and 40 ms) stay in integers; 30,
  // 24 and 29.97 go through frame counts. A rate not listed leaves the time as it is.
  if (r == 100) out = multipleOf(t, 10, mode);
  else if (r == 10) out = multipleOf(t, 100, mode);
  else if (r == 30) out = wholeFrames(30);
  else if (r == 25) out = multipleOf(t, 40, mode);
  else if (r == 24) out = wholeFrames(24);
  else if (r != 29.97) return time;
  else out = ntscFrames(t, mode);
  // Snapping up near the top of the range can pass 32 bits; the store then saturates instead of
  // wrapping.
  return storedTime(out);
}

int64_t Vey_timeline::snapCoordinateToFrame(int64_t coordinate, int mode) {
  if (snapRate() != 29.97) {
    if (coordinate < 0) return 0;
    return snapTimeToFrame(storedTime(coordinate), mode);
  }
  // ntscFrames rounds down for a mode it does not know, so such modes have to leave here. Below,
  // the offset comes off before snapping because frames count from time zero.
  if (mode != SnapNearest && mode != SnapUp && mode != SnapDown) return coordinate;
  return std::max<int64_t>(ntscFrames(coordinate - kOffset, mode) + kOffset, 0);
}

// ---- The current time ---------------------------------------------------------------

int Vey_timeline::setCurrentTime(int64_t time, bool snap, int mode) {
  return setCurrentTimeAnchored(time, snap, mode, 0, 0);
}

int Vey_timeline::setCurrentTimeAnchored(int64_t time, bool snap, int mode, double leftFraction, double rightFraction) {
  time = std::max<int64_t>(time, 0);
  // Snapping comes before the clamp to the duration, so the stored time can be off the frame grid:
  // at 30 per second in a 1000 ms show, 990 snaps to 1000 and is stored as 999.
  if (snap) time = snapTimeToFrame(storedTime(time), mode);
  moveCurrentTime(time, true, leftFraction, rightFraction);
  notifyShow();
  return Ok;
}

int Vey_timeline::moveCurrentTime(int64_t t, bool keepVisible, double lf, double rf) {
  const int64_t d = durationMs();
  // The inner max keeps the upper bound from falling below the lower one when the duration is 0;
  // the time is then 0.
  t = std::clamp<int64_t>(t, 0, std::max<int64_t>(d - 1, 0));
  bool changed = false;
  if (uint32_t(t) != currentTime_) {
    currentTime_ = uint32_t(t);
    changed = true;
    imageValid_ = false;
    if (show_ && app_ && app_->perUserSettingValue(S::cameraTracking.get()).isTruthy())
      show_->cameraPath().moveViewCameraToPlaybackTime();
  }
  // Taken before the nested setVisibleStart, so that a request made there replaces the one at the
  // end.
  const int before = renderRequests_;
  if (keepVisible) {
    const int64_t span = visibleSpan_;
    const int64_t m = int64_t(std::floor(span * lf + 0.5)), n = int64_t(std::floor(span * rf + 0.5));
    // The margins stop at time zero and at the last millisecond, so a time near either end does
    // not scroll the view beyond the show.
    const int64_t low = std::max<int64_t>(t - m, 0) + kOffset;
    const int64_t high = std::min<int64_t>(t + n, d - 1) + kOffset;
    // The nested call passes keep as false; otherwise the two setters could go on calling each
    // other.
    if (low < int64_t(visibleStart_)) setVisibleStart(low, false, 0, 0, true, true);
    else if (high >= int64_t(visibleStart_) + span)
      // One below high - span; never below the lowest start.
      setVisibleStart(std::max<int64_t>(high - span - 1, 0), false, 0, 0, true, true);
  }
  if (changed) redrawUnlessRequestedSince(before);
  return Ok;
}

// The last millisecond counts as the end, and so does any time in the same frame: at 25 per second
// with 1000 ms, both 970 and 999 snap down to 960.
bool Vey_timeline::isAtEnd() {
  const uint32_t d = durationMs();
  if (d == 0 || d == currentTime_ + 1) return true;
  return snapTimeToFrame(d - 1, SnapDown) == snapTimeToFrame(currentTime_, SnapDown);
}

// A time left of the view gives 0; a time right of it gives more than 1, as nothing caps the
// result.
double Vey_timeline::playheadFraction() {
  const int64_t offset = int64_t(currentTime_) + kOffset - int64_t(visibleStart_);
  return offset <= 0 || visibleSpan_ == 0 ? 0.0 : double(offset) / double(visibleSpan_);
}

void Vey_timeline::rightMarginFraction(double* outFraction) const {
  // e is the time at the right edge of the view; a view that begins before time zero is measured
  // as if it began there.
  const int64_t e = visibleStart_ <= kOffset ? int64_t(visibleSpan_) : int64_t(visibleSpan_) + visibleStart_ - kOffset;
  double f = e < int64_t(currentTime_) ? 0.0 : double(e - int64_t(currentTime_)) / visibleSpan_;
  if (outFraction) *outFraction = f;
}

// ---- The visible range ----------------------------------------------------------------

int Vey_timeline::setVisibleStart(int64_t c, bool keep, double lf, double rf, bool allowBeforeZero, bool allowPastEnd) {
  const int64_t d = durationMs();
  const int64_t span = visibleSpan_;
  const int64_t lowest = allowBeforeZero ? 0 : kOffset;
  // With 120000 ms and a span of 20000, the start may reach time 100000, which fills the view to
  // the end. With allowPastEnd it may reach 119999, leaving the last millisecond at the left edge.
  const int64_t highest = allowPastEnd ? d + kOffset - 1 : std::max<int64_t>(d - span + kOffset, 0);
  // The lowest wins when the two cross.
  c = std::max(std::min(c, highest), lowest);
  bool changed = false;
  if (uint32_t(c) != visibleStart_) {
    visibleStart_ = uint32_t(c);
    imageValid_ = false;
    changed = true;
  }
  const int before = renderRequests_;
  // With keep, the current time follows the view. The margins are fractions of the span: 0.065 of
  // 20000 ms is 1300 ms.
  if (keep) {
    const int64_t m = int64_t(std::floor(span * lf + 0.5)), n = int64_t(std::floor(span * rf + 0.5));
    const int64_t start = visibleStart_;
    const int64_t s = start > kOffset ? start - kOffset : 0;
    const int64_t t = currentTime_;
    // On the left the time snaps up and on the right down, so that snapping does not carry it back
    // over the edge it was moved from. keepVisible is false in both calls, which ends the
    // recursion.
    if (start > kOffset && std::max<int64_t>(t - m, 0) < s)
      moveCurrentTime(snapTimeToFrame(storedTime(s + m), SnapUp), false, 0, 0);
    else if (std::min<int64_t>(t + n, d - 1) >= s + span)
      moveCurrentTime(snapTimeToFrame(storedTime(std::max<int64_t>(s + span - n - 1, 0)), SnapDown), false, 0, 0);
  }
  if (changed) redrawUnlessRequestedSince(before);
  return Ok;
}

int Vey_timeline::setVisibleSpan(int64_t span, int64_t c, bool a, bool b) {
  span = std::clamp<int64_t>(span, kMinSpan, kMaxSpan);
  bool changed = false;
  if (uint32_t(span) != visibleSpan_) {
    visibleSpan_ = uint32_t(span);
    imageValid_ = false;
    changed = true;
  }
  const int before = renderRequests_;
  // Called even when the span is unchanged, because the reapply methods depend on the limits being
  // checked again. The span is stored first, since setVisibleStart reads it.
  setVisibleStart(c, true, 0, 0, a, b);
  if (changed) redrawUnlessRequestedSince(before);
  return Ok;
}

int Vey_timeline::setVisibleRange(int32_t spanMs, int32_t startTimeMs, bool allow) {
  return setVisibleSpan(spanMs, int64_t(startTimeMs) + kOffset, allow, allow);
}

// Sending the stored values through the setters again applies limits that follow a changed
// duration.
void Vey_timeline::reapplyVisibleRange() { setVisibleSpan(visibleSpan_, visibleStart_, false, false); }

void Vey_timeline::reapplyVisibleRangeAllowingOverscroll() { setVisibleSpan(visibleSpan_, visibleStart_, true, true); }

void Vey_timeline::requestRedraw() {
  setVisibleSpan(visibleSpan_, visibleStart_, true, true);
  // The image is marked stale even if nothing moved, and the request below is made regardless of
  // renderRequests_.
  imageValid_ = false;
  if (!document_) return;
  if (canvasNode_) document_->invalidateNode(canvasNode_);
  else document_->invalidate();
}

// The current time keeps its fraction of the view. If it is 4000 ms into a span of 10000 and the
// new span is 5000, it ends 2000 ms in, so the start moves 2000 ms later. The span is clamped
// first so that the ratio uses the value that will be stored.
int Vey_timeline::zoomAroundCurrentTime(int64_t span, bool* outChanged) {
  const uint32_t oldSpan = visibleSpan_, oldTime = currentTime_;
  const double s = double(std::clamp<int64_t>(span, kMinSpan, kMaxSpan));
  const double old = visibleSpan_ == 0 ? 1.0 : double(visibleSpan_);
  const int64_t t = currentTime_;
  double start = double(t + kOffset) - double(t - int64_t(visibleStart_) + kOffset) * s / old;
  if (start < 0) start = 0;
  setVisibleSpan(int64_t(s), int64_t(std::floor(start + 0.5)), true, true);
  if (outChanged) *outChanged = visibleSpan_ != oldSpan || currentTime_ != oldTime;
  return Ok;
}

// ---- Scrolling ---------------------------------------------------------------------------

namespace {

// Margins above 0.0585 become the full 0.065, so one that lost a little to rounding is restored:
// 0.06 and 0.3 give 0.065, while 0.03 stays.
double scrollMargin(double v) {
  v = std::min(v, 0.065);
  return v > 0.0585 ? 0.065 : v;
}

}  // namespace

// The margins come from the view before the move. A current time nearer an edge than the cap keeps
// its smaller distance, and one outside the view gets margin 0 on that side.
int Vey_timeline::scrollBy(int64_t deltaMs, bool allow) {
  const int64_t cursor = int64_t(currentTime_) + kOffset;
  const int64_t start = visibleStart_, end = start + visibleSpan_;
  const double left = cursor < start ? 0.0 : scrollMargin(double(cursor - start) / visibleSpan_);
  const double right = cursor > end ? 0.0 : scrollMargin(double(end - cursor) / visibleSpan_);
  int64_t next = start + deltaMs;
  // A relative scroll stops at time zero even with allow, which here frees only the far end.
  // scrollTo has no such stop.
  if (next < kOffset) next = kOffset;
  return setVisibleStart(next, true, left, right, allow, allow);
}

int Vey_timeline::scrollTo(int64_t time, bool allow) {
  const int64_t cursor = int64_t(currentTime_) + kOffset;
  const int64_t start = visibleStart_, end = start + visibleSpan_;
  const double left = cursor < start ? 0.0 : scrollMargin(double(cursor - start) / visibleSpan_);
  const double right = cursor > end ? 0.0 : scrollMargin(double(end - cursor) / visibleSpan_);
  return setVisibleStart(time + kOffset, true, left, right, allow, allow);
}

int Vey_timeline::pullShowEndUnderPointer(const glm::dvec2& pointer, const glm::dvec2& origin, const glm::dvec2& size) {
  // Written as a negation so that a NaN width is refused too.
  if (!(size.x > 1e-6)) return 1;
  const int64_t d = durationMs();
  const double x = pointer.x - origin.x;
  int64_t g = int64_t(visibleStart_) + int64_t(std::floor(x * visibleSpan_ / size.x + 0.5));
  g = snapCoordinateToFrame(std::max<int64_t>(g, 0), SnapNearest);
  const int64_t highest = d + kOffset - 1;
  // The start moves by the distance between the pointer and the show's edge, which puts that edge
  // under the pointer: 300 ms before time zero moves the start 300 ms later. The far end is pulled
  // only while the pointer's coordinate lies inside the view.
  int64_t start = visibleStart_;
  if (g < kOffset) start = std::min<int64_t>(start + (kOffset - g), highest);
  else if (g > d + kOffset && g < int64_t(visibleStart_) + visibleSpan_)
    start = std::min<int64_t>(std::max<int64_t>(start - (g - d - kOffset), 0), highest);
  if (uint32_t(start) == visibleStart_) return Ok;
  // Stored without setVisibleStart, so the current time stays where it is even if it leaves the
  // view.
  visibleStart_ = uint32_t(start);
  imageValid_ = false;
  if (document_) {
    if (canvasNode_) document_->invalidateNode(canvasNode_);
    document_->invalidate();
  }
  return Ok;
}

// The total is the show plus whatever the view covers outside it. With 100000 ms, a span of 20000
// and a start at time 90000, the total is 110000 and the offset 90000. A view wider than the show
// on both sides gives a total equal to the span and offset 0.
void Vey_timeline::scrollBarMeasures(int64_t* outOffset, int64_t* outTotal) {
  const int64_t d = durationMs();
  const int64_t start = visibleStart_, span = visibleSpan_;
  int64_t total = d;
  if (start < kOffset) total += kOffset - start;
  int64_t offset = 0;
  if (d + kOffset < start + span) {
    total += start + span - (d + kOffset);
    offset = total - span;
  } else {
    offset = std::max<int64_t>(start - kOffset, 0);
  }
  *outOffset = offset;
  *outTotal = total;
}

int Vey_timeline::updateScrollBar(U_map* bar, double minThumb) {
  if (!document_ || !bar) return 1;
  int64_t offset = 0, total = 0;
  scrollBarMeasures(&offset, &total);
  return document_->setHorizontalScrollBarPosition(bar, minThumb, double(offset), double(visibleSpan_), double(total));
}
