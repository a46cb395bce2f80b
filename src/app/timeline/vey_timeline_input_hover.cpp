// Vey_timelineInput: what lies under the pointer. The hover update tests the
// grip, the buttons, the camera keys, the moment flags, the songs and the
// events in that order and keeps what it found; the hovered item answers the
// show with it and the cursor to show (the platform's cursor numbers). When
// the pointer has left the node, the refresh clears it.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/show/vey_app_api.h"
#include "app/show/vey_show.h"
#include "app/show/vey_show_text.h"
#include "app/timeline/vey_timeline_input.h"
#include "k/dom/k_dom_api.h"
#include "k/platform/k_platform_api.h"
#include "u/array/u_array.h"
#include "u/base/u_base.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

namespace {

// Cursor numbers of the platform.
constexpr int kCursorHand = 3;
constexpr int kCursorBackOfHand = 9;
constexpr int kCursorUpArrow = 12;
constexpr int kCursorUpArrowWithBox = 13;
constexpr int kCursorUpArrowWithTriangle = 14;
constexpr int kCursorDownloadTarget = 17;

// A part is being dragged here from a parts list.
bool partDragged(Vey_appApi* app) {
  // Without an app or a platform nothing counts as dragged. The type symbol alone decides; the
  // payload's data is fetched but not looked at.
  K_platformApi* platform = app ? app->platform() : nullptr;
  U_symbol* type = nullptr;
  U_val data;
  return platform && platform->dragPayload(&type, &data) == Ok && type == S::corvelPart.get();
}

}  // namespace

// The finds are gathered in locals that start as "nothing" (-1, null, 255 for no button) and are
// compared with the hovered members further down. A change there is what tells the show or asks
// for a redraw, so a pointer moving within one item costs neither.
int Vey_timelineInput::updateHover(const glm::dvec2& pointer, const glm::dvec2& origin, const glm::dvec2& size) {
  int sid = -1, time = -1, chainRef = 0, momentTime = -1;
  U_symbol *position = nullptr, *group = nullptr;
  U_val description;
  bool grip = false, bottomStrip = false;
  int button = 255, songSid = -1, songPart = 0, cameraKey = -1;
  // Once a range drag has moved, the moment is the range's end, capped at the show's length: an
  // end at 65000 in a show of 60000 ms gives 60000.
  if (dragMode_ == DragRange && dragMoved_)
    momentTime = int(std::min<int64_t>(timeline_.rangeEnd(), timeline_.durationMs()));
  if (dragMode_ == DragNone) {
    double dx = 0;
    grip = timeline_.hitCurrentTimeGrip(&dx, pointer.x, origin.x, size.x, pointer.y, origin.y, size.y);
    int64_t px = 0, py = 0;
    const bool inside = !grip && timeline_.imagePixelOf(pointer, origin, size, &px, &py) == Ok;
    if (inside) {
      // Where rectangles overlap, the first index in this order wins, so button 2 goes before
      // button 1. The rectangles are the ones the painter's drawButtons stored; a button it did
      // not place is passed over. Right and bottom edges are exclusive: x 10 with width 20 covers
      // pixels 10 to 29.
      for (int index : {0, 2, 1, 3, 4, 5}) {
        const Vey_timelineButton& b = timeline_.buttons()[size_t(index)];
        if (b.placed && px >= b.x && px < b.x + b.width && py >= b.y && py < b.y + b.height) {
          button = index;
          break;
        }
      }
    }
    if (inside && button == 255) {
      int keyTime = 0;
      // A camera key does not end the search. The flags, songs and events are still tested, and
      // the key is dropped near the end if a moment or an event was found.
      timeline_.hitTestCameraKeys(&cameraKey, &keyTime, nullptr, nullptr, pointer, origin, size);
      int flagSid = -1;
      timeline_.hitTestMomentFlags(&momentTime, &flagSid, pointer, origin, size);
      // Songs locked in place are not hit, so the events test still runs where they lie.
      if (momentTime < 0 && !(show_ && show_->settings().songsLockedInPlace())) {
        int side = 0, audio = 0, played = 0;
        timeline_.hitTestSongs(&songSid, &songPart, &side, &audio, &played, pointer, origin, size);
      }
      if (momentTime < 0 && songSid < 0) {
        timeline_.hitTestEvents(&sid, &position, &time, &description, &group, &chainRef, pointer, origin, size);
        // The strip counts only where no event was hit. With an image height of 100 and minor
        // ticks of 6, it is rows 94 to 99.
        if (sid < 0)
          bottomStrip =
              py >= timeline_.imageHeight() - timeline_.metrics().minorTickHeight && py < timeline_.imageHeight();
      }
    }
  }
  if (dragMode_ == DragEvents) {
    // No hit test ran in this mode, so the hovered event is carried over; otherwise the comparison
    // below would see it as lost.
    sid = hoveredSid_, time = hoveredTime_, position = hoveredPosition_;
    // The moving events' time, in the show's unit from its offset.
    int64_t t = drag_.pressedTime + (drag_.moved ? drag_.dragTime - drag_.pressTime : 0);
    const double rate = timeline_.snapRate();
    const Vey_perShowSettingsRecord* settings = nullptr;
    if (show_) show_->settings().perShowSettings(&settings, nullptr);
    // A rate of 1000 means a unit of 1 ms, where snapping would change nothing.
    if (rate > 0 && rate != 1000 && settings) {
      const int64_t offset = settings->offsetMs;
      const double unit = 1000.0 / rate;
      // The offset is added before rounding and taken off again, so the grid is anchored to the
      // offset time. At rate 25 the unit is 40 ms: t 1010 with offset 15 gives 1025 / 40 = 25.6,
      // rounded to 26, so 1040 - 15 = 1025. The outer rounding brings units such as 33.33 ms back
      // to whole milliseconds.
      t = int64_t(std::floor(std::floor(double(t + offset) / unit + 0.5) * unit + 0.5)) - offset;
    }
    // Kept at 0 or above, because a negative moment time means no moment.
    momentTime = int(std::max<int64_t>(t, 0));
  }
  bool redraw = false, tellShow = false;
  if (sid != hoveredSid_ || momentTime != hoveredMomentTime_ || position != hoveredPosition_) {
    if (dragMode_ != DragEvents) {
      hoveredSid_ = sid;
      hoveredPosition_ = position;
      hoveredTime_ = sid >= 0 ? time : -1;
    }
    hoveredDescription_ = description;
    hoveredGroup_ = group;
    hoveredChainRef_ = chainRef;
    hoveredMomentTime_ = momentTime;
    redraw = tellShow = true;
  }
  // During a drag these locals were never tested, so the members keep their values from before it.
  if (dragMode_ == DragNone) {
    if (grip != gripHovered_ || bottomStrip != bottomStripHovered_ || songSid != hoveredSongSid_ ||
        songPart != hoveredSongPart_) {
      gripHovered_ = grip;
      bottomStripHovered_ = bottomStrip;
      hoveredSongSid_ = songSid;
      hoveredSongPart_ = songPart;
      redraw = tellShow = true;
    }
    if (button != hoveredButton_) {
      // The flags on the buttons must agree with hoveredButton_, as drawButtons chooses the icon
      // from the flag.
      for (Vey_timelineButton& b : timeline_.buttons()) b.hovered = b.index == button;
      hoveredButton_ = button;
      tellShow = true;
    }
  }
  // Read after the members were updated, so a camera key yields to the event or moment found in
  // this same call.
  const bool keepKey =
      timeline_.painter().cameraKeysShown() && dragMode_ == DragNone && hoveredSid_ < 0 && hoveredMomentTime_ < 0;
  if (!keepKey) cameraKey = -1;
  if (cameraKey != hoveredCameraKey_) {
    hoveredCameraKey_ = cameraKey;
    redraw = true;
  }
  // The show is told after the hovered members have their new values, since hoveredItem answers
  // from them.
  if (tellShow && show_) show_->updateHoveredItem();
  if (redraw) timeline_.requestRedraw();
  return Ok;
}

// Answers from the members updateHover kept, without testing the pointer again. All outputs are
// written unconditionally and must not be null. Ok means the answer counts, 1 that nothing here
// claims the pointer.
int Vey_timelineInput::hoveredItem(int* outSid, U_symbol** outPosition, U_symbol** outGroup, int* outChainRef,
                                   int* outTime, std::u16string* outText, int* outCursor) {
  *outSid = -1, *outPosition = nullptr, *outGroup = nullptr, *outChainRef = 0, *outTime = -1;
  outText->clear();
  *outCursor = 1;
  // While panning there is a cursor but no item: the sid stays -1 and the text empty.
  if (dragMode_ == DragPan) {
    *outCursor = kCursorBackOfHand;
    return Ok;
  }
  const bool dropping = partDragged(app_);
  const int pointing = dropping ? kCursorDownloadTarget : kCursorUpArrow;
  // Before the pointer moves, a pressed event stays the hovered one.
  const bool pressed = dragMode_ == DragEvents && !drag_.moved && drag_.pressedSid >= 0 && !drag_.onMoment;
  // The sid and its time must come from the same source. With hoveredSid_ -1 and event 12 pressed,
  // both are taken from the drag; if nothing is pressed either, the sid stays -1.
  const int sid = hoveredSid_ >= 0 || !pressed ? hoveredSid_ : drag_.pressedSid;
  const int sidTime = hoveredSid_ >= 0 || !pressed ? hoveredTime_ : drag_.pressedTime;
  if (sid >= 0) {
    *outSid = sid;
    *outPosition = hoveredPosition_;
    *outGroup = hoveredGroup_;
    *outChainRef = hoveredChainRef_;
    *outTime = sidTime;
    std::u16string text = timeline_.timeText(sidTime);
    if (hoveredGroup_) {
      U_array* word = app_ ? app_->newLocalizedSymbolName(U::internSymbol(u"||Group:")) : nullptr;
      text += u" (" + (word ? std::u16string(word->stringBuffer()) : std::u16string(u"Group:")) + u" " +
              hoveredGroup_->name_ + u")";
      // The localized word is ours to release, and the text has already copied it. Without a word
      // the plain "Group:" is used.
      if (word) U_array::release(word);
    }
    // The text goes through a fixed buffer, so a long group name cannot make the tooltip longer
    // than that.
    char16_t cut[kHoverTooltipCapacity];
    Vey_showText::copyCutWhole(cut, kHoverTooltipCapacity, text.c_str());
    *outText = cut;
    *outCursor = pointing;
    return Ok;
  }
  // A moment has a time and a text but no sid, so the caller sees -1 there.
  if (hoveredMomentTime_ >= 0) {
    *outTime = hoveredMomentTime_;
    *outText = timeline_.timeText(hoveredMomentTime_);
    *outCursor = pointing;
    return Ok;
  }
  // 255 stands for no button and must not give the hand.
  if (gripHovered_ || (hoveredButton_ >= 0 && hoveredButton_ != 255)) *outCursor = kCursorHand;
  else if (hoveredSongSid_ >= 0)
    *outCursor = hoveredSongPart_ == SongCrop   ? kCursorUpArrowWithBox
                 : hoveredSongPart_ == SongFade ? kCursorUpArrowWithTriangle
                                                : kCursorHand;
  else if (dragMode_ == DragNone && dropping) *outCursor = kCursorDownloadTarget;
  else if (bottomStripHovered_) *outCursor = kCursorUpArrowWithBox;
  else return 1;  // nothing here: the 3D view's answer stands
  return Ok;
}

void Vey_timelineInput::hover(Vey_hoverResult* result) {
  if (!result) return;
  int sid = -1, chainRef = 0, time = -1, cursor = 1;
  U_symbol *position = nullptr, *group = nullptr;
  // When nothing is hovered the result is left as the caller filled it.
  if (hoveredItem(&sid, &position, &group, &chainRef, &time, &hoverText_, &cursor) != Ok) return;
  result->sid = sid;
  result->reference = position;
  result->name = group;
  result->number = chainRef;
  result->timeMs = time;
  result->cursorCode = cursor;
  // The result points into hoverText_, so the text holds only until the next call rewrites that
  // member.
  result->text = hoverText_.c_str();
}

void Vey_timelineInput::refreshHover() {
  glm::dvec2 at(0, 0);
  if (dragMode_ != DragNone || !timeline_.canvasNode() || !timeline_.document() ||
      timeline_.document()->cursorPositionPoints(&at) != Ok)
    return;
  Pointer p;
  if (measureNode(&p, at) != Ok) return;
  // A pointer still inside is left alone. One outside goes through the normal update, so the
  // change is compared, told and redrawn in the same way as any other.
  if (!p.inside()) updateHover(p.at, p.origin, p.size);
}
