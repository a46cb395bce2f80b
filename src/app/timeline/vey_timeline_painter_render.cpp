// Vey_timelinePainter: the render pass that draws the whole image into its
// canvas (the layers in their order, with the texts between the pixel work),
// and the clock and hover-time labels and their placement.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

#include "app/show/vey_app_api.h"
#include "app/show/vey_represented_views.h"
#include "app/show/vey_show.h"
#include "app/show/vey_show_text.h"
#include "app/timeline/vey_timeline.h"
#include "app/timeline/vey_timeline_input.h"
#include "k/pixmap/k_pixmap.h"
#include "k/platform/k_canvas_api.h"
#include "k/table/k_table.h"
#include "k/text/k_number_text.h"
#include "u/array/u_array.h"
#include "u/base/u_base.h"
#include "u/text/u_string.h"
#include "u/text/u_time_text.h"
#include "u/value/u_symbols.h"

namespace {

constexpr uint32_t kClockBox = 0x0011180Cu;
constexpr uint32_t kClockText = 0x00F2CF94u;

// The canvas takes the top byte of its colours as no opacity: every colour
// the timeline gives it is drawn opaque.
uint32_t opaque(uint32_t colour) { return colour | 0xFF000000u; }

// Takes over the caller's reference: the characters are copied first and the array is released
// after, so the argument must not be used again. Null gives an empty string.
std::u16string textOf(U_array* text) {
  std::u16string out = text ? std::u16string(text->stringBuffer()) : std::u16string();
  if (text) U_array::release(text);
  return out;
}

// The result is read back through c_str(), so it ends at the first zero and does not carry the
// zero padding of the buffer.
std::u16string cutWhole(const std::u16string& text, size_t capacity) {
  std::u16string buffer(capacity, u'\0');
  Vey_showText::copyCutWhole(buffer.data(), capacity, text.c_str());
  return std::u16string(buffer.c_str());
}

}  // namespace

// ---- Labels ---------------------------------------------------------------------------

void Vey_timelinePainter::clockLabelPlacement(int width, int height, int textWidth, Vey_clockPlacement* out) const {
  const int64_t p = timeline_->pixelOfTime(timeline_->currentTime(), width);
  const double g = 0.1 * height;
  const int h = int(std::floor(g / 3 + 0.5));
  out->fontSize = g;
  out->textWidth = textWidth;
  // The text stands right of the cursor until the cursor reaches 80% of the width, then flips to
  // the left so that it stays in the image. With width 1000, height 150 and a text of 60, a cursor
  // at 400 gives text at 408 and a box from 397 to 471. A cursor at 800 gives text at 732 and a
  // box from 729 to 805. In both cases the box takes in the cursor line as well.
  if (double(p) >= 0.8 * width) {
    out->textX = int(p - textWidth - h - 3);
    out->boxLeft = out->textX - 3;
    out->boxRight = int(p + 5);
  } else {
    out->textX = int(p + h + 3);
    out->boxLeft = int(p - 3);
    out->boxRight = out->textX + textWidth + 3;
  }
  out->textY = int(std::floor(0.2 * g + 0.5));
}

// There are three good outcomes. Without a tooltip both outputs stay empty, a tooltip with no time
// goes into outClockText, and one with a time fills the hover label at that time. Only a missing
// show returns 1. The render pass ignores the status and puts the current time in place of an
// empty clock text.
int Vey_timelinePainter::clockLabel(int width, int height, double dpi, double priceOfRange, Vey_hoverTimeLabel* out,
                                    std::u16string* outClockText) {
  *out = Vey_hoverTimeLabel();
  outClockText->clear();
  if (!show_) return 1;
  int sid = -1, number = 0, time = -1, cursor = 1;
  U_symbol *reference = nullptr, *name = nullptr;
  char16_t tooltip[Vey_hoverTimeLabel::kCapacity];
  tooltip[0] = 0;
  if (show_->hoveredItem(&sid, &reference, &name, &number, &time, tooltip, Vey_hoverTimeLabel::kCapacity, &cursor) !=
          Ok ||
      (sid < 0 && time < 0) || !tooltip[0])
    return Ok;
  int64_t labelTime = -1;
  // A hovered time wins over the time of the hovered event, and is capped at the duration so that
  // the label never points past the end of the show.
  if (time >= 0) labelTime = std::min<int64_t>(time, timeline_->durationMs());
  else {
    Vey_representedEvent* e = nullptr;
    Vey_show::EventsView view(show_, sid, &e, nullptr);
    if (e) labelTime = e->actionTime;
  }
  if (labelTime < 0) {
    *outClockText = tooltip;
    return Ok;
  }
  out->present = true;
  out->x = int(std::floor(dpi * 0.034722222222222224 + 0.5)) + int(timeline_->pixelOfTime(labelTime, width));
  std::u16string text;
  // While a range is being dragged the label shows the tooltip with the length of the range, and
  // its price if there is one. Otherwise it shows the time alone, and the tooltip only decides
  // whether a label appears.
  if (timeline_->input().dragMode() == Vey_timeline::DragRange && timeline_->input().dragMoved()) {
    const int64_t len =
        std::llabs(std::min<int64_t>(timeline_->durationMs(), timeline_->rangeEnd()) - timeline_->rangeStart());
    // Rounds to the nearest 10 ms, so 1234 becomes 1230 and 1235 becomes 1240. A range that rounds
    // to 0 shows no price.
    const int64_t rounded = (len + 5) / 10 * 10;
    std::u16string seconds = textOf(U_string::newFormatMsAsSeconds(rounded));
    text = std::u16string(tooltip) + u" (" + seconds + u"s";
    if (priceOfRange > 0 && rounded != 0) text += u", " + textOf(U_string::newFormatMoney(priceOfRange));
    text += u")";
  } else {
    text = timeline_->timeText(int32_t(labelTime));
  }
  out->text = cutWhole(text, Vey_hoverTimeLabel::kCapacity);
  out->fontSize = 0.08 * height;
  // The text starts about 1.3 font sizes above the bottom edge: at height 200 the font is 16 and
  // textY is 179.
  out->textY = height - int(std::floor(1.3 * out->fontSize + 0.5));
  return Ok;
}

// ---- The render pass ----------------------------------------------------------------------

int Vey_timelinePainter::measureWidth(K_canvasApi* canvas, const std::u16string& text) {
  int32_t first = 0, second = 0;
  double advance = 0;
  // The canvas measures with the font selected last, so callers must select the label font first.
  // A missing canvas, an empty text or a failed measurement counts as width 0.
  if (!canvas || text.empty() ||
      canvas->measureText(&first, &second, &advance, text.c_str(), int32_t(text.size())) != Ok)
    return 0;
  return int(std::floor(advance + 0.5));
}

void Vey_timelinePainter::updateFilterButton() {
  K_table* table = timeline_->scriptTable();
  U_array* group = nullptr;
  // The tests run in this order because the group may be read only after the table has delivered
  // one. No table, no group or an empty group all disable the button.
  timeline_->buttons()[Vey_timeline::ButtonClose].disabled =
      !table || table->filterEditGroup(&group) != Ok || !group || group->length() == 0;
}

// Text is measured and drawn while the pixels are unlocked, and the layers are painted while they
// are locked, so the pass alternates between the two. It returns 1 without a canvas, without a
// usable size or when a lock fails. Such a pass stops before markDrawn and leaves the clock state
// of the last full pass in place.
int Vey_timelinePainter::render(K_canvasApi* canvas, double dpi) {
  if (!canvas) return 1;
  // 1. Icons, the filter button, the canvas's size.
  if (!timeline_->iconLoader().loaded()) timeline_->iconLoader().loadAll();
  updateFilterButton();
  int32_t W = 0, H = 0;
  // If the canvas can't tell its size, the size of the last drawn image is used instead.
  if (canvas->canvasSize(&W, &H) != Ok) timeline_->drawnCanvasSize(&W, &H);
  if (W <= 0 || H <= 0) return 1;
  // The labels below measure with the metrics of this height.
  timeline_->computeLayoutMetrics(W, H, dpi);
  // 2. During playback the clock and the toolbar are the 3D view's, unless
  // the show hides that clock.
  U_val setting;
  // Only a boolean true counts; a setting that is missing or of another type leaves the clock
  // handling at its default.
  const bool hideClock = show_ && show_->settings().perShowSettingValue(S::hideClock.get(), &setting) == Ok &&
                         setting.isBool() && setting.getBoolZ();
  const bool playing = app_ && app_->isPlaying();
  const bool clockShown = hideClock || !playing;
  // Dragging the cursor hides the toolbar but not the clock. With hideClock set, both stay visible
  // during playback and dragging.
  const bool toolbarShown = hideClock || !(playing || timeline_->input().dragMode() == Vey_timeline::DragCursor);
  // 3. Dots.
  U_val dotsSetting;
  const bool dots = show_ &&
                    show_->settings().perShowSettingValue(S::drawEventsOnTimelineAsDots.get(), &dotsSetting) == Ok &&
                    dotsSetting.isBool() && dotsSetting.getBoolZ();
  // 4. The price of a range being selected.
  double priceOfRange = 0;
  // The same test as in clockLabel, so the events are summed only when the label can show the
  // price.
  if (timeline_->input().dragMode() == Vey_timeline::DragRange && timeline_->input().dragMoved() && show_) {
    const Vey_timeline::Events* events = nullptr;
    Vey_show::EventsView view(show_, &events, nullptr);
    // A range may be dragged in either direction, so its ends are sorted first. Both ends belong
    // to the range, and events without a part number add nothing.
    const int32_t lo = std::min(timeline_->rangeStart(), timeline_->rangeEnd()),
                  hi = std::max(timeline_->rangeStart(), timeline_->rangeEnd());
    if (events)
      for (const Vey_representedEvent* e : *events)
        if (e->partNumber && e->actionTime >= lo && e->actionTime <= hi) priceOfRange += e->price;
  }
  // 5. The hover-time label and the clock text.
  Vey_hoverTimeLabel hoverLabel;
  std::u16string clockText;
  clockLabel(W, H, dpi, priceOfRange, &hoverLabel, &clockText);
  if (clockText.empty()) clockText = timeline_->timeText(int32_t(timeline_->currentTime()));
  clockText = cutWhole(clockText, Vey_hoverTimeLabel::kCapacity);
  // 6. The position the 3D view hovers (a missing design window has none).
  int hoveredPosition = -1;
  if (designWindow_ && show_) {
    Vey_hoverResult r;
    designWindow_->hover(&r);
    // The id is used only if the show has a represented position for it; otherwise the layers get
    // -1, meaning none.
    if (r.sid >= 0 && show_->lookUpRepresentedPosition(r.sid)) hoveredPosition = r.sid;
  }
  // 7. The clock's place.
  Vey_clockPlacement clock;
  if (clockShown) {
    int width = 0;
    // The text must be measured at the size at which it is drawn later: clockLabelPlacement stores
    // the same tenth of the height as its font size.
    if (canvas->selectFont(labelFont(), S::normal.get(), 0.1 * H) == Ok) width = measureWidth(canvas, clockText);
    clockLabelPlacement(W, H, width, &clock);
  }
  if (hoverLabel.present && canvas->selectFont(labelFont(), S::normal.get(), hoverLabel.fontSize) == Ok)
    hoverLabel.width = measureWidth(canvas, hoverLabel.text);
  // 8. The hovered event's label.
  Vey_eventLabel eventLabel;
  // Must come before the lock, because the label measures its texts on the canvas.
  hoveredEventLabel(canvas, H, &eventLabel);
  // 9. The layers.
  K_pixmap image;
  if (canvas->lockPixels(&image) != Ok || !image.pixels_) return 1;
  timeline_->computeLayoutMetrics(W, H, dpi);
  // Taken once, so that the moment flags and the events below agree on what is hovered.
  const Vey_timelineHover hover = showHover();
  drawBackground(image);
  Vey_rulerLabel labels[Vey_timeline::kRulerLabelCapacity];
  int labelCount = 0;
  // Only the ticks are painted here. The labels are collected and written by drawRulerLabels once
  // the pixels are unlocked.
  drawRulerTicks(image, labels, Vey_timeline::kRulerLabelCapacity, &labelCount);
  // A hidden clock passes an empty box from 0 to 0, which makes outlineSongClip draw the outlines
  // in one piece.
  drawSongs(image, clockShown ? clock.boxLeft : 0, clockShown ? clock.boxRight : 0);
  // The unlock lets the canvas write the group label and the ruler labels between the layers. The
  // camera keys, flags and events painted after the second lock can then cover these texts, which
  // one single lock would not allow.
  canvas->unlockPixels(&image);
  drawEditGroupLabel(canvas, H);
  drawRulerLabels(canvas, labels, labelCount, H);
  if (canvas->lockPixels(&image) != Ok || !image.pixels_) return 1;
  drawCameraKeys(image);
  std::map<int32_t, Vey_drawnMoment> drawnTimes;
  drawMomentFlags(image, &drawnTimes, hoveredPosition, hover);
  // The fill covers just the text's width. The wider boxLeft to boxRight is the gap kept free in
  // the song outlines.
  if (clockShown)
    K_pixmap::fillWithMode(
        K_pixmap::clippedView(image, clock.textX, 0, clock.textWidth, clock.textY + int(clock.fontSize)), kClockBox, 3);
  // The label goes in by pointer and is handed to drawHoverLabel below, so the events must be
  // painted before that text.
  drawEvents(image, hoveredPosition, hover, &eventLabel, dots);
  drawUnplacedRows(image);
  if (hoverLabel.present) {
    // The strip behind the label begins a tenth of a font size above the text and runs to the
    // bottom edge. At height 200 that is row 178, 22 rows high.
    const int top = hoverLabel.textY - int(0.1 * hoverLabel.fontSize);
    K_pixmap::fillWithMode(K_pixmap::clippedView(image, hoverLabel.x, top, hoverLabel.width, H - top), 0xFF000000u, 3);
  }
  if (toolbarShown) drawButtons(image);
  else
    for (Vey_timelineButton& b : timeline_->buttons()) b.placed = false;
  // Painted as the last layer, so the cursor lies over the events, boxes and buttons.
  drawCurrentTimeCursor(image);
  canvas->unlockPixels(&image);
  // 10. The texts over the image.
  if (hoverLabel.present && canvas->selectFont(labelFont(), S::normal.get(), hoverLabel.fontSize) == Ok) {
    canvas->setTextColor(opaque(kClockText));
    canvas->drawText(hoverLabel.x, hoverLabel.textY, hoverLabel.text.c_str());
  }
  drawHoverLabel(canvas, eventLabel);
  if (clockShown && canvas->selectFont(labelFont(), S::normal.get(), clock.fontSize) == Ok) {
    canvas->setTextColor(opaque(kClockText));
    canvas->drawText(clock.textX, clock.textY, clockText.c_str());
  }
  lastClock_ = clock;
  lastClockShown_ = clockShown;
  lastClockText_ = clockText;
  // 11. The drawn state.
  timeline_->markDrawn(W, H);
  return Ok;
}

void Vey_timelinePainter::hoveredEventLabel(K_canvasApi* canvas, int height, Vey_eventLabel* out) {
  *out = Vey_eventLabel();
  if (!show_) return;
  const Vey_timelineHover hover = showHover();
  if (hover.sid < 0) return;
  Vey_representedEvent* e = nullptr;
  Vey_show::EventsView view(show_, hover.sid, &e, nullptr);
  if (!e) return;
  // The space between the bands is cut down to a multiple of 12 before an eighth of it is taken.
  // Height 200 with a band of 20 leaves 160, cut to 156, then 19, so d is 9. The label is then 19
  // high with a font of 15. The height 2d + 1 is always odd, so there is one middle row with d
  // rows on either side.
  const int d = int(std::floor(double((height - 2 * timeline_->metrics().bandHeight) / 12 * 12) * 0.125)) / 2;
  out->height = 2 * d + 1;
  out->offset = d;
  out->fontSize = std::floor((2 * d + 1) * 0.8 + 0.5);
  U_map* parts = show_->tables().partNumbersMap();
  // An event without a part number, or with one the map doesn't hold, leaves the first line empty.
  // The second line is still built below.
  U_map* part = parts && e->partNumber ? parts->mapAtKey(e->partNumber) : nullptr;
  U_val description = part ? part->valAtKey(S::description.get()) : U_val();
  const char16_t* text = description.getWcsPermissive();
  if (text && text[0]) {
    // The size as it was typed, before the description.
    double typed = 0;
    U_val size = part ? part->valAtKey(S::size.get()) : U_val();
    std::u16string sizeText =
        size.isNumber() && size.doublePermissive(&typed) == Ok ? textOf(K_string::newFormatTypedMicrons(typed)) : u"";
    out->text = cutWhole(
        sizeText.empty() ? std::u16string(u" ") + text + u" " : std::u16string(u" ") + sizeText + u" " + text + u" ",
        Vey_eventLabel::kTextCapacity + 1);
  }
  // Line 2: the position and the angle of the event.
  U_map* row = e->row.isMap() ? e->row.getMapZ() : nullptr;
  U_symbol* position = row ? row->symbolAtKey(S::position.get()) : nullptr;
  double tilt = 0;
  U_val tiltValue = row ? row->valAtKey(S::tilt.get()) : U_val();
  // A tilt that is missing or not a number counts as 0.
  if (!tiltValue.isNumber() || tiltValue.doublePermissive(&tilt) != Ok) tilt = 0;
  // Adding 0.5 and taking the floor rounds halves upwards, so -2.5 becomes -2. The angle is
  // rounded before it is tested, so one that would read as 0 is left out of the note.
  const long angle = std::lround(std::floor(
      U_string::convertAngle(-tilt, U_string::AngleFormatLeft90Up0RightMinus90, show_->settings().angleFormat()) +
      0.5));
  std::u16string angleText;
  if (angle != 0) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "(%ld\u00b0)", angle);
    angleText = U_string::fromUtf8String(buffer);
  }
  std::u16string note;
  if (position && angle != 0) note = u"  " + std::u16string(position->name_) + u" " + angleText + u"  ";
  else if (position) note = u"  " + std::u16string(position->name_) + u"  ";
  else if (angle != 0) note = u"  " + angleText + u"  ";
  out->note = cutWhole(note, Vey_eventLabel::kTextCapacity + 1);
  // Taken from the rounded angle, so the sign always agrees with the text of the note.
  out->angleSign = angle < 0 ? -1 : angle > 0 ? 1 : 0;
  if (canvas && canvas->selectFont(labelFont(), S::normal.get(), out->fontSize) == Ok) {
    out->width = measureWidth(canvas, out->text);
    out->noteWidth = measureWidth(canvas, out->note);
  }
}
