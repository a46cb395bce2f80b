// Vey_timeline: construction and destruction, the object and canvas
// interfaces, the pixel mapping, the layout metrics of an image height, the
// ruler table and the zoom arithmetic.
#include "app/timeline/vey_timeline.h"

#include "app/timeline/vey_timeline_input.h"

#include <algorithm>
#include <cmath>

#include "app/show/vey_app_api.h"
#include "app/show/vey_show.h"
#include "app/views/vey_view_images.h"
#include "k/dom/k_dom_api.h"
#include "k/platform/k_canvas_api.h"
#include "u/base/u_base.h"
#include "u/value/u_intern.h"
#include "u/value/u_live_objects.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// The ruler: from which span on a row applies, its major, medium and minor
// tick intervals and the label units' period. The odd thresholds are meant.
constexpr Vey_rulerRow kRuler[Vey_timeline::kRulerRows] = {
    {1500, 1000, 100, 5, 1},
    {3000, 1000, 100, 10, 1},
    {4000, 1000, 250, 25, 1},
    {6000, 1000, 250, 50, 1},
    {11998, 1000, 500, 100, 1},
    {18000, 1000, 500, 100, 5},
    {47992, 5000, 1000, 250, 3},
    {80000, 5000, 1000, 500, 3},
    {144000, 15000, 5000, 1000, 1},
    {191968, 15000, 5000, 1000, 4},
    {288000, 30000, 5000, 1000, 2},
    {480000, 60000, 15000, 5000, 1},
    {767872, 60000, 15000, 5000, 1},
    {1536000, 60000, 15000, 5000, 5},
    {3072000, 60000, 30000, 10000, 5},
    {6144000, 300000, 60000, 30000, 1},
    {12288000, 300000, 60000, 60000, 3},
    {24576000, 900000, 300000, 60000, 1},
    {86400000, 3600000, 900000, 300000, 1},
};

// The clamp is signed, so a negative span becomes 500 ms instead of wrapping to a huge one.
int64_t clampSpan(int64_t span) { return std::clamp<int64_t>(span, Vey_timeline::kMinSpan, Vey_timeline::kMaxSpan); }

}  // namespace

Vey_timeline::Vey_timeline(Vey_appApi* app, Vey_show* show, Vey_designWindow* designWindow)
    : show_(show),
      app_(app),
      designWindow_(designWindow),
      input_(std::make_unique<Vey_timelineInput>(*this, app, show, designWindow)),
      painter_(this, app, show, designWindow) {
  scriptObject_ = U_map::newObjectMap(S::timeline.get(), this, this);
  // The icons load on first use.
  iconLoader_.init();
  Vey_viewImages::setUpLoader(&iconLoader_, app_ ? app_->platform() : nullptr, Vey_viewImages::timelineIcons());
  // A button's place in buttons_ equals its ButtonIndex, which the setters and buttonIcon rely on.
  // Icons come in pairs, normal then down: ButtonMinus, index 2, takes 4 and 5.
  for (int i = ButtonClose; i <= ButtonTabRight; ++i) {
    Vey_timelineButton b;
    b.index = i;
    b.normalIcon = 2 * i;
    b.downIcon = 2 * i + 1;
    buttons_.push_back(b);
  }
}

Vey_timeline::~Vey_timeline() {
  iconLoader_.clear();
  // A script holding the map must not reach a timeline that is gone.
  if (scriptObject_) {
    // The pointer is cleared while this reference still keeps the map alive; releasing first could
    // leave scripts with a map that names a dead timeline.
    U_map::setObjectPointer(scriptObject_, nullptr);
    U::forgetLiveObject(this);  // copies of the map name nothing either
    U::releaseMap(&scriptObject_);
  }
}

// ---- Interfaces -------------------------------------------------------------

void* Vey_timeline::queryInterface(U_symbol* interfaceName, U_map*, void*) {
  // The class has several bases, so the void pointer must carry the address of the
  // K_handleDomEventApi part; a plain this could point to another base.
  if (interfaceName == S::handleDomEventApi.get()) return static_cast<K_handleDomEventApi*>(this);
  return nullptr;
}

int Vey_timeline::handleCallback(U_val* out, int32_t, U_symbol* subject, const U_val& argument) {
  if (subject != S::updateCanvas.get()) {
    if (out) *out = U_val(S::error.get());
    return 1;
  }
  K_canvasApi* canvas = argument.isPointer() ? static_cast<K_canvasApi*>(argument.getPointerZ()) : nullptr;
  if (canvas) {
    int32_t w = 0, h = 0;
    bool sized = canvas->canvasSize(&w, &h) == Ok;
    // An unreadable size counts as changed, because w and h then say nothing about the canvas. The
    // flag that spares the next paint is set in markDrawn, not here.
    if (!imageValid_ || !sized || w != drawnCanvasSize_[0] || h != drawnCanvasSize_[1])
      painter_.render(canvas, metrics_.dpi);
  }
  if (out) *out = U_val(S::ok.get());
  return Ok;
}

void Vey_timeline::markDrawn(int width, int height) {
  imageValid_ = true;
  drawnCurrentTime_ = int(currentTime_);
  drawnCanvasSize_[0] = width;
  drawnCanvasSize_[1] = height;
  drawnVisibleSpan_ = int(visibleSpan_);
}

void Vey_timeline::eventCounts(int* outEvents, int* outUnplacedRows, int* outSelectedEvents,
                               double* outPriceSum) const {
  painter_.eventCounts(outEvents, outUnplacedRows, outSelectedEvents, outPriceSum);
}

U_val Vey_timeline::handleDomEvent(U_map* event) { return input_->handleDomEvent(event); }

void Vey_timeline::hover(Vey_hoverResult* result) { input_->hover(result); }

int Vey_timeline::interactionMode() { return input_->dragMode(); }

void Vey_timeline::setHost(Vey_timelineHost* host) { input_->setHost(host); }

void Vey_timeline::setButtonHovered(int index, bool hovered) {
  // The range is tested before the cast, since a negative index would become a huge size_t. An
  // index without a button is ignored.
  if (index >= 0 && index < int(buttons_.size())) buttons_[size_t(index)].hovered = hovered;
}

void Vey_timeline::setButtonHidden(int index, bool hidden) {
  if (index >= 0 && index < int(buttons_.size())) buttons_[size_t(index)].hidden = hidden;
}

// ---- Coordinates, metrics and the ruler ---------------------------------------

int64_t Vey_timeline::pixelOfTime(int64_t showTime, double width) const {
  // Flooring after adding a half rounds the same way on both sides of the left edge, where a plain
  // cast would round negative pixels toward zero. With the view starting at 3600000, a span of
  // 30000 and a width of 600, time 5000 falls on pixel 100.
  return int64_t(std::floor(double(showTime + kOffsetMs - int64_t(visibleStart_)) * width / visibleSpan_ + 0.5));
}

int64_t Vey_timeline::timeOfPixel(double x, double width) const {
  // Written as a negated test so that a NaN width also ends here, before the division, and answers
  // with the time at the left edge.
  if (!(width > 0)) return std::max<int64_t>(int64_t(visibleStart_) - kOffsetMs, 0);
  int64_t t = int64_t(visibleStart_) - kOffsetMs + int64_t(std::floor(x / (width / visibleSpan_) + 0.5));
  // Pixels left of the show start all give 0, so there this is no exact inverse of pixelOfTime.
  return std::max<int64_t>(t, 0);
}

const Vey_rulerRow* Vey_timeline::rulerTable() { return kRuler; }

// A threshold is the span at which its row is left for the next one. A span of 30000 passes 18000
// but not 47992, so it gets row 6. The last row's threshold is not tested, so longer spans stay in
// the table.
uint32_t Vey_timeline::rulerRowOfSpan(uint64_t span) {
  uint32_t row = 0;
  while (row < kRulerRows - 1 && span >= kRuler[row].threshold) ++row;
  return row;
}

void Vey_timeline::computeLayoutMetrics(int, int height, double dpi) {
  Vey_timelineMetrics& m = metrics_;
  const int H = std::max(height, 0);
  // Pixel measures are whole numbers rounded down. For a height of 100 the bands are 18 high, the
  // lanes 64, the major ticks 33 and the labels 12.
  m.bandHeight = int(std::floor(0.18 * H));
  m.gripHeight = int(std::floor(0.09 * H));
  m.zoomBarWidth = m.bandHeight * 3 / 2;
  m.buttonGap = std::min(m.bandHeight / 10, 5);
  m.bandEdge = m.buttonGap;
  m.flagWidth = int(std::floor(0.054 * H));
  m.lanesHeight = H - 2 * m.bandHeight;
  m.midline = H / 2;
  m.majorTickHeight = H / 3;
  // Multiplying before dividing matters in integers: 33 * 5 / 8 is 20, while 5 / 8 alone would be
  // 0.
  m.mediumTickHeight = m.majorTickHeight * 5 / 8;
  m.minorTickHeight = m.majorTickHeight * 5 / 16;
  m.labelHeight = 2 * m.bandHeight / 3;
  m.labelBaseline = H - (m.bandHeight - m.labelHeight) / 2 - m.labelHeight;
  m.songStripTop = m.bandHeight / 3;
  m.songStripBottom = m.songStripTop + 8;
  m.tallerThan49 = H > 49;
  m.smallIcons = H < 200;
  m.tallerThan119 = H > 119;
  // A dpi of zero or less keeps the previous value, which handleCallback passes to the painter on
  // the next render.
  if (dpi > 0) m.dpi = dpi;

  const uint32_t row = rulerRowOfSpan(visibleSpan_);
  const Vey_rulerRow& r = kRuler[row];
  m.rulerRow = int(row);
  m.tickUnitMs = int(r.minor);
  // Each interval in the table is a whole multiple of its row's minor one, so these divisions lose
  // nothing; row 6 gives 4 and 20. A new row must keep this.
  m.ticksPerMedium = int(r.medium / r.minor);
  m.ticksPerMajor = int(r.major / r.minor);
  m.labelUnitsEvery = int(r.unitsEvery);
  m.frameMsNum = m.frameMsDen = -1;
  // Rows 0 to 3 mean a span below 6000 ms; longer spans keep both frame values at -1.
  if (row <= 3 && show_) {
    const Vey_perShowSettingsRecord* settings = nullptr;
    show_->settings().perShowSettings(&settings, nullptr);
    // Without settings the value 5 reaches the default case, so no frame length is set. The length
    // is kept as a fraction because 1001 / 30 ms is not a whole number.
    switch (settings ? settings->timeFormat : 5) {
      case 12: m.frameMsNum = 1000, m.frameMsDen = 30; break;
      case 13: m.frameMsNum = 1001, m.frameMsDen = 30; break;
      case 14: m.frameMsNum = 1000, m.frameMsDen = 25; break;
      case 15: m.frameMsNum = 1000, m.frameMsDen = 24; break;
      default: break;
    }
  }
  layoutValid_ = true;
}

void Vey_timeline::prepareImage(int width, int height, double dpi) {
  computeLayoutMetrics(width, height, dpi);
  imageWidth_ = std::max(width, 0);
  imageHeight_ = std::max(height, 0);
}

int Vey_timeline::buttonIcon(int button, bool down) const {
  if (button < 0 || button >= int(buttons_.size())) return -1;
  const Vey_timelineButton& b = buttons_[size_t(button)];
  // The small icons follow the twelve large ones in the same order, so a small, pressed
  // ButtonMinus is 5 + 12 = 17.
  return (down ? b.downIcon : b.normalIcon) + (metrics_.smallIcons ? 12 : 0);
}

// ---- Zoom ---------------------------------------------------------------------

uint64_t Vey_timeline::zoomedSpan(uint32_t span, int steps) {
  // Negative steps multiply by a factor below 1, raised to the positive count: 30000 becomes 33000
  // for one step and 27272 for minus one.
  double factor = steps >= 0 ? std::pow(1.1, steps) : std::pow(0.9090909090909091, -double(steps));
  double s = std::floor(double(span) * factor);
  // Many steps can exceed 64 bits or reach infinity, and converting such a double to an integer is
  // undefined, hence the cap just below the uint64_t limit.
  return s >= 1.8e19 ? uint64_t(1.8e19) : uint64_t(s);
}

int Vey_timeline::zoomBy(int steps, bool* outChanged) {
  if (outChanged) *outChanged = false;
  if (steps == 0) return Ok;
  // The cap from zoomedSpan does not fit a signed 64-bit integer, so the span is cut to 16 times
  // kMaxSpan before the cast.
  int64_t span = int64_t(std::min<uint64_t>(zoomedSpan(visibleSpan_, steps), uint64_t(kMaxSpan) * 16));
  // Only zooming out can show more room beyond the show's ends. The limit needs the left edge the
  // wider window would have, so that is computed first.
  if (span > int64_t(visibleSpan_)) {
    int64_t s = anchoredVisibleStart(visibleSpan_, span, currentTime_, visibleStart_);
    span = limitZoomOutSpan(span, s, currentTime_);
  }
  return zoomAroundCurrentTime(span, outChanged);
}

// Keeps the current time at the same fraction of the window. Going from span 30000 to 60000 with
// time 5000 and left edge 3600000, the distance to the cursor doubles to 10000 and the edge moves
// to 3595000. An old span of 0 counts as 1 to avoid dividing by zero.
int64_t Vey_timeline::anchoredVisibleStart(int64_t a, int64_t b, int64_t c, int64_t d) {
  double newSpan = double(clampSpan(b));
  double oldSpan = a == 0 ? 1.0 : double(a);
  double s = double(c + kOffsetMs) - double(c - d + kOffsetMs) * newSpan / oldSpan;
  return int64_t(std::floor(std::max(s, 0.0) + 0.5));
}

int64_t Vey_timeline::limitZoomOutSpan(int64_t a, int64_t b, int64_t c) {
  const int64_t D = durationMs();
  // A current time outside the window gives no point to zoom around, so the span is simply held to
  // the show's duration.
  if (c + kOffsetMs < b || c + kOffsetMs > b + a || c > D) a = std::min(D, clampSpan(a));
  if (c > D) return clampSpan(a);
  int64_t e = std::max<int64_t>(b + a - (D + kOffsetMs), 0);
  // A window that overshoots at most one end of the show keeps its span; the limit below is for
  // one that passes both.
  if (b >= kOffsetMs || e == 0) return a;
  // f is the span at which the show's end meets the right edge, h the one at which its start meets
  // the left. The larger wins, so both ends are in view. For a show of 20000, time 5000, span
  // 60000 and left edge 3595000, f is 18000 and h 30000, so the span becomes 30000.
  int64_t f = int64_t(std::floor(double(D - c) * double(a) / double(D + e - c) + 0.5));
  int64_t h = int64_t(std::floor(double(c) * double(a) / double(c - b + kOffsetMs) + 0.5));
  return clampSpan(std::min(std::max(h, f), a));
}

void Vey_timeline::cursorEdgeFractions(double* outLeft, double* outRight) const {
  const int64_t cursor = int64_t(currentTime_) + kOffsetMs;
  const int64_t start = visibleStart_, end = int64_t(visibleStart_) + visibleSpan_;
  // A cursor outside the window has a distance of 0 to the edge it lies beyond.
  double left = cursor < start ? 0.0 : double(cursor - start) / visibleSpan_;
  double right = cursor > end ? 0.0 : double(end - cursor) / visibleSpan_;
  auto limit = [](double v) {
    v = std::min(v, 0.065);
    // Values above 0.0585 snap to the full margin of 0.065, so 0.06 becomes 0.065 while 0.05
    // stays.
    return v > 0.065 - 0.0065 ? 0.065 : v;
  };
  if (outLeft) *outLeft = limit(left);
  if (outRight) *outRight = limit(right);
}
