// Vey_timelinePainter: the fixed furniture of the timeline image: the shaded
// background with the selected range, the ruler's ticks, frame ticks and
// labels, the current-time cursor, the six toolbar buttons with the zoom
// indicator, and the texts drawn through the canvas (ruler labels, the edit
// group, the hovered event's label). Pixel work goes through clipped views of
// the one image pixmap, so nothing drawn can leave it.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/show/vey_app_api.h"
#include "app/show/vey_show.h"
#include "app/show/vey_show_text.h"
#include "app/timeline/vey_timeline.h"
#include "app/timeline/vey_timeline_input.h"
#include "app/timeline/vey_timeline_painter.h"
#include "k/pixmap/k_argb.h"
#include "k/platform/k_canvas_api.h"
#include "k/platform/k_platform_api.h"
#include "k/table/k_table.h"
#include "u/array/u_array.h"
#include "u/base/u_base.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

namespace {

// Axis times run ahead of show times by this much: axis time kOffset is show time 0, so it is
// subtracted from visibleStart and from tick times below.
constexpr int64_t kOffset = Vey_timeline::kOffsetMs;
constexpr uint32_t kTickColour = 0x00363A2Cu;  // rgb(54, 58, 44)
// rgb(178, 191, 148). The canvas reads the top byte of text colours as
// opacity: the timeline's texts are drawn opaque.
constexpr uint32_t kTextColour = 0xFFB2BF94u;

void fillRect(const K_pixmap& p, int64_t x, int64_t y, int64_t w, int64_t h, uint32_t colour, int mode) {
  // Callers rely on this: widths computed as differences may come out zero or negative and then
  // draw nothing.
  if (w <= 0 || h <= 0) return;
  // Clamped before the view takes 32-bit values: far-off shapes stay off.
  auto c = [](int64_t v) { return int32_t(std::clamp<int64_t>(v, -(int64_t(1) << 30), int64_t(1) << 30)); };
  K_pixmap::fillWithMode(K_pixmap::clippedView(p, c(x), c(y), c(w), c(h)), colour, mode);
}

// One region's six bands in a pair of colours.
void paintRegion(const K_pixmap& p, const Vey_timelineMetrics& m, int64_t x0, int64_t w, uint32_t P, uint32_t Q) {
  if (w <= 0) return;
  const int H = p.height_;
  // The lambda captures x0 and w by reference, so the bands use the values as trimmed below, not
  // those passed in.
  auto band = [&](int top, int bottom) {
    return K_pixmap::clippedView(p, int32_t(std::clamp<int64_t>(x0, -1, p.width_)), top,
                                 int32_t(std::min<int64_t>(w + std::min<int64_t>(x0, 0), p.width_ + 1)), bottom - top);
  };
  // Cuts off what lies left of the image: x0 -30 with width 100 becomes 0 with width 70. A region
  // wholly to the left ends up without width and is dropped.
  if (x0 < 0) w += x0, x0 = 0;
  if (w <= 0) return;
  // The lower half repeats the upper with its two fade values swapped and the last argument
  // negated, so the shading mirrors about the midline.
  K_pixmap::fillFadeGradient(band(m.bandHeight, m.midline), P, 0, 0.15, 2);
  K_pixmap::fillFadeGradient(band(m.midline, H - m.bandHeight), P, 0.15, 0, -2);
  K_pixmap::fillFadeGradient(band(m.bandEdge, m.bandHeight), Q, 1, 0, 0.15);
  K_pixmap::fillFadeGradient(band(H - m.bandHeight, H - m.bandEdge), Q, 0, 1, -0.15);
  // The edge strips have fixed colours, so a selected range does not tint them.
  K_pixmap::fillVerticalGradient(band(0, m.bandEdge), makeArgb(47, 21, 18, 255), makeArgb(59, 45, 49, 255));
  K_pixmap::fillVerticalGradient(band(H - m.bandEdge, H), makeArgb(59, 45, 49, 255), makeArgb(47, 21, 18, 255));
}

// Capacity counts the terminator and must be at least 1: with 4, "12345" becomes "123". The cast
// through uint8_t keeps a char above 127 from turning negative on the way.
void copyAscii(char16_t* out, size_t capacity, const char* text) {
  size_t n = 0;
  for (; text[n] && n + 1 < capacity; ++n) out[n] = char16_t(uint8_t(text[n]));
  out[n] = 0;
}

}  // namespace

Vey_timelinePainter::Vey_timelinePainter(Vey_timeline* timeline, Vey_appApi* app, Vey_show* show,
                                         Vey_designWindow* designWindow)
    : timeline_(timeline), app_(app), show_(show), designWindow_(designWindow) {
  // The canvas makes the font of this family at each size the labels ask.
  font_ = U::internSymbol(u"Helvetica");
}

Vey_timelinePainter::~Vey_timelinePainter() {
  // Dots and marks are freed here; the timeline, app, show and design window are merely pointed to
  // and are not deleted.
  freeDots();
  freeMarks();
}

// ---- Background -------------------------------------------------------------------

void Vey_timelinePainter::drawBackground(const K_pixmap& p) {
  const int W = p.width_, H = p.height_;
  if (W <= 0 || H <= 0) return;
  const Vey_timelineMetrics& m = timeline_->metrics();
  const uint32_t P = makeRgb(22, 31, 18), Q = makeRgb(17, 24, 12);
  // The selected range is the plain colour plus a fixed lift: (22, 31, 18) + (32, 28, 20) = (54,
  // 59, 38), and likewise (49, 52, 32) for Q.
  const uint32_t RP = addArgbSaturated(makeRgb(32, 28, 20), P), RQ = addArgbSaturated(makeRgb(32, 28, 20), Q);
  int64_t u = timeline_->pixelOfTime(0, W);
  // When the show starts at or left of the image's edge there is no stretch before time 0, and
  // painting begins at pixel 0.
  if (u < 1) u = 0;
  const int64_t end = timeline_->pixelOfTime(timeline_->durationMs(), W);
  int64_t l = std::max<int64_t>(timeline_->pixelOfTime(timeline_->rangeStart(), W), 0),
          r = std::max<int64_t>(timeline_->pixelOfTime(timeline_->rangeEnd(), W), 0);
  // The range may have been dragged backwards.
  if (l > r) std::swap(l, r);
  if (u >= 1) paintRegion(p, m, 0, std::min<int64_t>(u, W), P, Q);
  // Both ends were clamped to 0 above, so a range wholly left of the image collapses to l == r and
  // counts as none. One that starts at or beyond the right edge is also left out.
  const bool range = l != r && l < W;
  // The pixel where plain painting starts; with a range it moves to the range's right end.
  int64_t from = u;
  if (range) {
    paintRegion(p, m, u, l - u, P, Q);
    paintRegion(p, m, l, std::min<int64_t>(r, W) - l, RP, RQ);
    from = r;
  }
  if (end >= W) {
    paintRegion(p, m, from, W - from, P, Q);
  } else {
    paintRegion(p, m, from, end - from, P, Q);
    // If the range reaches past the show's end, end - from is negative and the region before draws
    // nothing; the maximum then starts this one at the range's end, so the range is not painted
    // over.
    paintRegion(p, m, std::max(end, from), W - std::max(end, from), P, Q);
  }
  if (!range) {
    // The colour is the range's Q colour from above, darkened to 0.6, and the strip stops where
    // the show or the image ends.
    const int64_t to = std::min<int64_t>(end, W);
    fillRect(p, u, H - m.minorTickHeight, to - u, m.minorTickHeight - m.bandEdge,
             scaleArgbRgb(makeRgb(49, 52, 32), 0.6), 3);
  }
}

// ---- Ruler --------------------------------------------------------------------------

void Vey_timelinePainter::rulerLabelText(char16_t out[Vey_rulerLabel::kCapacity + 1], int64_t ms, bool units,
                                         int64_t majorMs) {
  // Examples with units: 45000 gives "45 sec", 300000 "5 min", 7200000 "2 h". 65000 gives "1:05"
  // with or without units. Past an hour the seconds appear only if major ticks are not whole
  // minutes apart: 3660000 is "1:01:00" with majors of 15000 but "1:01" with majors of 60000.
  // Parts of a second are dropped.
  const int64_t s = ms / 1000, minutes = s / 60, hours = s / 3600, sec = s % 60, min = minutes % 60;
  char text[64];
  // The copies give the arguments the exact type %lld expects, which int64_t need not be on every
  // platform.
  const long long S = s, M = minutes, Hr = hours, sc = sec, mn = min;
  if (s < 60) std::snprintf(text, sizeof text, units ? "%lld sec" : "%lld", S);
  else if (s % 3600 == 0) std::snprintf(text, sizeof text, units ? "%lld h" : "%lld", Hr);
  else if (sec == 0 && hours == 0) std::snprintf(text, sizeof text, units ? "%lld min" : "%lld", M);
  else if (hours == 0) std::snprintf(text, sizeof text, sec < 10 ? "%lld:0%lld" : "%lld:%lld", M, sc);
  else if (majorMs % 60000 != 0)
    std::snprintf(text, sizeof text, "%lld:%s%lld:%s%lld", Hr, mn < 10 ? "0" : "", mn, sc < 10 ? "0" : "", sc);
  else std::snprintf(text, sizeof text, mn < 10 ? "%lld:0%lld" : "%lld:%lld", Hr, mn);
  // A text too long for the label leaves it empty rather than cut, and drawRulerLabels skips empty
  // labels.
  out[0] = 0;
  if (std::char_traits<char>::length(text) <= size_t(Vey_rulerLabel::kCapacity))
    copyAscii(out, Vey_rulerLabel::kCapacity + 1, text);
}

int Vey_timelinePainter::drawFrameTicks(const K_pixmap& img) {
  const Vey_timelineMetrics& m = timeline_->metrics();
  // The frame length is a fraction in milliseconds; without a valid one the result is 1 and the
  // ruler draws its ordinary ticks.
  if (m.frameMsNum <= 0 || m.frameMsDen <= 0) return 1;
  const int W = img.width_, H = img.height_;
  const double p = double(W) / timeline_->visibleSpan();
  const int64_t num = m.frameMsNum, den = m.frameMsDen;
  const int64_t d = std::max<int64_t>(int64_t(timeline_->visibleStart()) - kOffset, 0);
  // The pixel of the view's left edge counted from show time 0. It is negative when the view
  // begins before the show, which moves frame 0 to the right.
  const int64_t X0 = int64_t(std::floor(double(int64_t(timeline_->visibleStart()) - kOffset) * p));
  // Pixels per frame: 1000 / 25 is 40 ms, which at 0.1 pixel per millisecond gives 4. Below 3 the
  // frame ticks are not drawn.
  const double f = double(num) * p / double(den);
  if (f < 3) return 0;
  const int64_t D = timeline_->durationMs();
  // Starts with the frame at or before the left edge: at 1010 ms with 40 ms frames that is frame
  // 25.
  for (int64_t n = d * den / num; n * num / den <= D; ++n) {
    // Each position is computed from n itself, so rounding does not add up along the ruler.
    const int64_t x = int64_t(std::floor(double(n) * f + 0.5)) - X0;
    if (x >= W) break;
    // A frame on a whole second gets no frame tick: with 1000 / 25, frame 25 gives 25000 % 25000 =
    // 0. The first frame may also lie just left of the image.
    if ((n * num) % (den * 1000) == 0 || x < 0) continue;
    fillRect(img, x, H - m.minorTickHeight - 1, 1, m.minorTickHeight, kTickColour, 3);
  }
  return 0;
}

int Vey_timelinePainter::drawRulerTicks(const K_pixmap& img, Vey_rulerLabel* labels, int capacity, int* outCount) {
  const Vey_timelineMetrics& m = timeline_->metrics();
  int count = 0;
  if (outCount) *outCount = 0;
  const int W = img.width_, H = img.height_;
  // Zero tick counts would divide by zero further down, and a zero unit as well. The count has
  // already been set to 0, so the caller then finds no labels.
  if (W <= 0 || H <= 0 || m.tickUnitMs <= 0 || m.ticksPerMedium <= 0 || m.ticksPerMajor <= 0) return Ok;
  const bool frames = drawFrameTicks(img) == 0;
  const double p = double(W) / timeline_->visibleSpan();
  const int64_t unit = m.tickUnitMs;
  const int64_t L = int64_t(std::floor(double(timeline_->visibleStart()) * p));
  const int64_t showEnd = int64_t(timeline_->durationMs()) + kOffset;
  const bool minorShown = double(unit) * p >= 3 && !frames;
  const bool mediumShown = double(unit * m.ticksPerMedium) * p >= 3 && !frames;
  const int64_t majorMs = unit * m.ticksPerMajor;
  // i counts tick units on the axis, offset included, from the unit at or before the left edge.
  for (int64_t i = int64_t(timeline_->visibleStart()) / unit;; ++i) {
    const int64_t c = i * unit;
    if (c > showEnd) break;
    const int64_t x = int64_t(std::floor(double(c) * p + 0.5)) - L;
    if (x >= W) break;
    // Ticks before show time 0 or left of the image are passed over, while the loop goes on to the
    // visible ones.
    if (c < kOffset || x < 0) continue;
    int height = 0;
    // A major tick keeps its height at any zoom; medium and minor ones vanish when closer than 3
    // pixels or when frame ticks stand in for them.
    if (i % m.ticksPerMajor == 0) height = m.majorTickHeight;
    else if (i % m.ticksPerMedium == 0) height = mediumShown ? m.mediumTickHeight : 0;
    else height = minorShown ? m.minorTickHeight : 0;
    if (height > 0) fillRect(img, x, H - height - 1, 1, height, kTickColour, 3);
    // A full label array ends the labels but not the ticks.
    if (i % m.ticksPerMajor != 0 || m.labelHeight == 0 || !labels || count >= capacity) continue;
    // Labels count from the show's start, so the offset is taken off. With labelUnitsEvery 5, the
    // majors numbered 0, 5 and 10 carry their unit and those between show the bare number.
    const int64_t n = (c - kOffset) / unit;
    const int64_t major = n / m.ticksPerMajor;
    const bool units = m.labelUnitsEvery <= 1 || major % m.labelUnitsEvery == 0;
    labels[count].x = int(x);
    rulerLabelText(labels[count].text, n * unit, units, majorMs);
    ++count;
  }
  if (outCount) *outCount = count;
  return Ok;
}

void Vey_timelinePainter::drawRulerLabels(K_canvasApi* canvas, const Vey_rulerLabel* labels, int count, int height) {
  if (!canvas || !labels || count <= 0) return;
  // Five percent of the height: 200 gives a size of 10, and each text then starts 6 pixels right
  // of its tick.
  const double size = height * 0.05;
  canvas->setTextColor(kTextColour);
  if (canvas->selectFont(font_, S::normal.get(), size) != Ok) return;
  for (int i = 0; i < count; ++i)
    if (labels[i].text[0])
      canvas->drawText(labels[i].x + std::floor(size * 0.6), height - timeline_->metrics().bandHeight, labels[i].text);
}

// ---- Cursor -------------------------------------------------------------------------

void Vey_timelinePainter::drawCurrentTimeCursor(const K_pixmap& img) {
  const int W = img.width_, H = img.height_;
  if (W <= 0 || H <= 0) return;
  // Must come first, since marks_[0] is the cap drawn on both grips.
  makeMarkImages();
  const Vey_timelineMetrics& m = timeline_->metrics();
  const int64_t x = timeline_->pixelOfTime(timeline_->currentTime(), W);
  const uint32_t amount = timeline_->input().gripHovered() ? 255 : 180;
  const uint32_t outer = timeline_->input().gripHovered() ? makeArgb(255, 255, 255, 255) : makeArgb(180, 180, 180, 255);
  const uint32_t grip = timeline_->input().gripHovered() ? makeRgb(186, 199, 156) : makeArgb(131, 140, 110, 255);
  const K_pixmap& cap = marks_[0];
  const int capWidth = cap.width_;
  auto gripAt = [&](int top) {
    // The order matters: the 5 pixel bar goes down first, then the cap, then the 3 pixel bar and
    // the 1 pixel core over it, all centred on x.
    fillRect(img, x - 2, top, 5, m.gripHeight, grip, 3);
    // Most of the cap hangs outside the image. With a width of 20 it starts at row -13 at the top
    // and at H - 7 at the bottom.
    const int capY = top == 0 ? int(-0.65 * capWidth) : int(H - 0.35 * capWidth);
    // x can be far off when zoomed in, so its size is checked before it is narrowed to 32 bits.
    if (cap.pixels_ && std::llabs(x) < (int64_t(1) << 30))
      K_pixmap::drawFilteredTo(cap, img, int32_t(x - capWidth / 2), capY, amount, 7);
    fillRect(img, x - 1, top, 3, m.gripHeight, outer, 3);
    fillRect(img, x, top, 1, m.gripHeight, grip, 3);
  };
  gripAt(0);
  // The line joining the grips appears only while the grip is hovered. At height 100 with grips of
  // 12 it is 76 pixels long.
  if (timeline_->input().gripHovered()) fillRect(img, x, m.gripHeight, 1, H - 2 * m.gripHeight, grip, 3);
  gripAt(H - m.gripHeight);
}

// ---- Buttons and zoom indicator ---------------------------------------------------

void Vey_timelinePainter::drawButtons(const K_pixmap& img) {
  const int W = img.width_, H = img.height_;
  const Vey_timelineMetrics& m = timeline_->metrics();
  const bool playing = app_ && app_->isPlaying();
  K_platformApi* platform = app_ ? app_->platform() : nullptr;
  const bool mouseHeld = platform && platform->mouseButtons() != 0;
  for (Vey_timelineButton& b : timeline_->buttons()) {
    // Cleared before anything can skip the button, so one that is hidden, lacks an icon or is not
    // shown during playback cannot be hit by updateHover.
    b.placed = false;
    if (playing || b.hidden) continue;
    // Hovering lights a button only while no mouse button is held, so dragging across the toolbar
    // does not light it up.
    const bool down = b.pressed || (b.hovered && !mouseHeld);
    K_pixmap icon;
    if (timeline_->iconLoader().getPixmap(uint32_t(timeline_->buttonIcon(b.index, down)), &icon) != Ok || !icon.pixels_)
      continue;
    const int e = icon.width_, h = icon.height_;
    // Centres the icon between the edge strip and the end of the band: with band 40, edge 4 and
    // icon 20 it starts at row 12. bottomY leaves the same 8 pixels on either side in the lower
    // band.
    const int topY = m.bandEdge + (m.bandHeight - m.bandEdge - h) / 2;
    const int bottomY = (m.bandHeight - m.bandEdge - h) / 2 + H - m.bandHeight;
    int x = 0, y = topY;
    // Positions are counted from the right edge except for the close button. With W 400, icons of
    // 24, gap 4 and bar 60, the default is at 370, tab left at 346 and insert at 322. Plus lands
    // at 278 and minus at 370, which leaves room for the zoom bar between them.
    switch (b.index) {
      case Vey_timeline::ButtonClose: x = e / 4; break;
      case Vey_timeline::ButtonPlus: x = W - 2 * (e + m.buttonGap) - m.zoomBarWidth - e / 4, y = bottomY; break;
      case Vey_timeline::ButtonMinus: x = W - e - e / 4, y = bottomY; break;
      case Vey_timeline::ButtonInsert: x = W - 3 * e - e / 4; break;
      case Vey_timeline::ButtonTabLeft: x = W - 2 * e - e / 4; break;
      default: x = W - e - e / 4; break;
    }
    // A pressed icon is drawn one pixel down and right, but the rectangle stored for hit tests
    // does not move with it.
    K_pixmap::drawTo(icon, img, x + (b.pressed ? 1 : 0), y + (b.pressed ? 1 : 0), 1);
    b.x = x, b.y = y, b.width = e, b.height = h;
    b.placed = true;
  }
  drawZoomIndicator(img);
}

void Vey_timelinePainter::drawZoomIndicator(const K_pixmap& img) {
  const int W = img.width_, H = img.height_;
  const Vey_timelineMetrics& m = timeline_->metrics();
  K_pixmap icon;
  if ((app_ && app_->isPlaying()) || timeline_->buttons()[Vey_timeline::ButtonPlus].hidden) return;
  // The icon is loaded only for its size, from which the bar between the plus and minus buttons is
  // laid out.
  if (timeline_->iconLoader().getPixmap(uint32_t(timeline_->buttonIcon(Vey_timeline::ButtonPlus, false)), &icon) !=
          Ok ||
      !icon.pixels_)
    return;
  const int e = icon.width_, h = icon.height_;
  // With the numbers used for the buttons (W 400, icon 24, gap 4, bar 60) this is 306: the plus
  // icon ends at 302 and minus starts at 370, so there are 4 pixels on either side.
  const int d = W - e / 4 - m.buttonGap - m.zoomBarWidth - e;
  const int c = (m.bandHeight - m.bandEdge - h) / 2 + h / 2 + H - m.bandHeight;
  // A third of the icon, made odd so that the knob has a middle pixel: 24 gives 8, then 9.
  const int k = (e / 3) | 1;
  if (timeline_->interactionMode() != Vey_timeline::DragRange)
    fillRect(img, d, c - k / 2 - 4, m.zoomBarWidth, k / 2 + 3, makeArgb(0, 0, 0, 255), 3);
  const uint32_t dark = makeArgb(48, 41, 29, 255), light = makeArgb(181, 155, 111, 255);
  fillRect(img, d, c - 1, m.zoomBarWidth, 3, dark, 3);
  fillRect(img, d + 1, c, m.zoomBarWidth - 2, 1, light, 3);
  // The visible part of the show, at most 1. The duration counts as at least 1, so an empty show
  // does not divide by zero. 15000 of 60000 ms is 0.25, which puts the knob's middle 15 pixels
  // along a bar of 60.
  const double share = std::min(double(timeline_->visibleSpan()) / std::max<uint32_t>(timeline_->durationMs(), 1), 1.0);
  const int knob = d + int(std::floor(share * m.zoomBarWidth + 0.5)) - k / 2;
  const int top = c - k / 2 - 3;
  // The light triangle sits one pixel inside the dark one and is 2 smaller. A knob under 5 is too
  // small for a border and is drawn in light alone.
  if (k >= 5) {
    K_pixmap::fillCenteredTriangle(K_pixmap::clippedView(img, knob, top, k, k), dark, 3, 0);
    K_pixmap::fillCenteredTriangle(K_pixmap::clippedView(img, knob + 1, top + 1, k - 2, k - 2), light, 3, 0);
  } else {
    K_pixmap::fillCenteredTriangle(K_pixmap::clippedView(img, knob, top, k, k), light, 3, 0);
  }
}

// ---- Texts ----------------------------------------------------------------------------

void Vey_timelinePainter::drawEditGroupLabel(K_canvasApi* canvas, int height) {
  K_table* table = timeline_->scriptTable();
  U_array* group = nullptr;
  // The label appears only when the table is filtered to a group with at least one name in its
  // path.
  if (!canvas || !table || table->filterEditGroup(&group) != Ok || !group || group->length() == 0) return;
  std::u16string text;
  U_array* word = app_ ? app_->newLocalizedSymbolName(U::internSymbol(u"||Group:")) : nullptr;
  text = word ? std::u16string(word->stringBuffer()) : std::u16string(u"Group:");
  // The word was made for this call and is released once the text has copied it.
  if (word) U_array::release(word);
  text += u' ';
  // The path is joined from the outside in, as in "Group: A > B". Entries may be symbols or
  // strings.
  for (uint32_t i = 0; i < group->length(); ++i) {
    U_val v = group->valAtIndex(i);
    if (i) text += u" > ";
    const char16_t* name = v.isSymbol() ? v.getSymbolZ()->name_ : v.getWcsPermissive();
    if (name) text += name;
  }
  K_pixmap close;
  const bool haveIcon = timeline_->iconLoader().getPixmap(
                            uint32_t(timeline_->buttonIcon(Vey_timeline::ButtonClose, false)), &close) == Ok &&
                        close.pixels_ != nullptr;
  canvas->setTextColor(kTextColour);
  if (canvas->selectFont(font_, S::normal.get(), 0.2 * height) != Ok) return;
  // The text starts at a quarter of the close icon's width, the same x at which drawButtons puts
  // that button, or at 5 when the icon cannot be loaded.
  canvas->drawText(haveIcon ? close.width_ / 4 : 5, timeline_->metrics().bandHeight, text.c_str());
}

void Vey_timelinePainter::drawHoverLabel(K_canvasApi* canvas, const Vey_eventLabel& label) {
  if (!canvas || !label.present) return;
  canvas->setTextColor(opaqueArgb(makeRgb(255, 255, 255)));
  if (canvas->selectFont(font_, S::normal.get(), label.fontSize) != Ok) return;
  // Set after the font was chosen, so the early returns above leave no clip behind on the canvas.
  canvas->setClipRect(label.x, label.y, label.w, label.h);
  std::u16string text = label.text;
  // A memberCount of -1 means no count; otherwise 3 puts "[3] " before the text.
  if (label.memberCount != -1) {
    char count[24];
    std::snprintf(count, sizeof count, "[%d] ", label.memberCount);
    text = std::u16string(count, count + std::char_traits<char>::length(count)) + text;
  }
  char16_t cut[Vey_eventLabel::kTextCapacity + 1];
  Vey_showText::copyCutWhole(cut, sizeof cut / sizeof cut[0], text.c_str());
  canvas->drawText(label.textX, label.textY, cut);
  // The clip is lifted before the note is drawn, so the note is not confined to the label's box.
  canvas->clearClip();
  if (!label.note.empty()) canvas->drawText(label.noteX, label.textY, label.note.c_str());
}
