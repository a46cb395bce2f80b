// Scroll bars: building the nodes of horizontal and vertical bars, attaching
// the handler expression, setting the thumb from a scroll position, and the
// interpretation of the pointer events on a bar (arrow buttons with
// auto-repeat, thumb drags, track presses, the wheel, the play button).
#include "k/dom/k_scroll_bar.h"

#include <algorithm>

#include <glm/vec2.hpp>

#include "k/dom/k_dom_api.h"
#include "k/dom/k_nob.h"
#include "k/platform/k_timer_api.h"
#include "k/platform/k_ui_sound_player_api.h"
#include "u/value/u_symbols.h"

namespace {

// Builds scroll bars as node trees, sizes their thumbs from a scroll position and turns pointer
// events into results the caller acts on. Parts are mostly found by their place among the
// children, so the builders, scrollBarPartsOfPanel and setScrollBarPosition must agree on the
// order. Between events the caller keeps a K_scrollDragState: a button press fills it, moves read
// it and the release sets its mode to -1. The event handler does not move the thumb itself; that
// takes a call of a position setter.
constexpr double kGolden = 1.61803398875;
// Lengths and fractions below this count as zero, which guards the divisions by them.
constexpr double kTiny = 1e-6;

// One part of a bar: element, class and the fixed style it needs.
struct PartSpec {
  U_symbol* tag;
  U_symbol* className;
  // Null for a part without a fraction of its own; fraction is then ignored.
  U_symbol* fractionProperty;
  double fraction;
  bool inlineBlock;
};

// The caller owes the new node's reference and gives it up through adopt or handOver. Null when
// the element cannot be made; extraClass may be null.
U_map* newPart(K_domApi* dom, const PartSpec& spec, U_symbol* extraClass) {
  U_map* node = dom->newElementWithClass(spec.tag, spec.className);
  if (!node) return nullptr;
  if (extraClass) dom->setClass(node, extraClass, false);
  if (spec.inlineBlock) dom->setStyleProperty(node, S::display, U_val(S::inlineBlock.get()), false);
  if (spec.fractionProperty) dom->setStyleProperty(node, spec.fractionProperty, U_val(spec.fraction), false);
  return node;
}

// Appends the child and gives back the caller's reference (the parent holds it).
void adopt(K_domApi* dom, U_map* parent, U_map* child) {
  // The insertion comes first, so that the parent holds the child before our reference goes.
  dom->insertChild(parent, child, false, false, false);
  K_domApi::releaseNode(&child);
}

// Hands the bar and a new panel to the caller (or gives them back).
void handOver(K_domApi* dom, U_map* bar, const PartSpec& panel, U_symbol* extraClass, U_map** outPanel,
              U_map** outBar) {
  // The bar is not inserted into the panel here: a caller that takes both gets two separate trees
  // to put together.
  U_map* panelNode = newPart(dom, panel, extraClass);
  if (outBar) *outBar = bar;
  else K_domApi::releaseNode(&bar);
  if (outPanel) *outPanel = panelNode;
  else K_domApi::releaseNode(&panelNode);
}

double along(glm::dvec2 v, bool vertical) { return vertical ? v.y : v.x; }

// The axis length of a laid-out box of the node (border, margin or content).
int measure(int (*box)(const U_map*, glm::dvec2*, glm::dvec2*, int), U_map* node, bool vertical, double* length,
            double* start) {
  K_nob* nob = K_nob::of(node);
  glm::dvec2 position, size;
  // A node that has not been laid out has no box to measure; the answer is then 1 and *length
  // keeps its value.
  if (!nob || !nob->positioned_ || box(node, &position, &size, 1) != Ok) return 1;
  *length = along(size, vertical);
  if (start) *start = along(position, vertical);
  return Ok;
}

void playSound(const U_val& context, U_symbol* sound) {
  // Sounds are optional: a context that is no object map, or has no player, stays silent and the
  // event goes on as usual.
  if (!context.isMap()) return;
  if (auto* player = static_cast<K_uiSoundPlayerApi*>(U::apiFromObjectMap(context.u_.map, S::uiSoundPlayerApi)))
    player->playUiSound(sound, U_val());
}

void press(K_domApi* dom, const U_val& sounds, U_map* part) {
  playSound(sounds, S::hoverOn);
  dom->addClass(part, S::pressed);
}

// Removes pressed from the part; answers whether it was there.
bool release(K_domApi* dom, U_map* part) {
  // The pressed class is itself the record of what is held down, so a second release answers false
  // and the off sound is not played twice.
  if (!part || !nodeHasClass(part, S::pressed)) return false;
  dom->removeClass(part, S::pressed);
  return true;
}

// The track of a bar: the child with the track's class, else the second child.
U_map* trackOf(U_map* bar, bool vertical) {
  U_symbol* trackClass = vertical ? S::vertScrollTrack : S::horizScrollTrack;
  for (uint32_t i = 0; i < nodeNumChildren(bar); ++i)
    if (nodeHasClass(nodeChildAt(bar, i), trackClass)) return nodeChildAt(bar, i);
  // In a bar without a play button the second child is the track. With one it is the back button,
  // so there the class has to match.
  return nodeChildAt(bar, 1);
}

// The thumb's fraction f is view / total, raised to the minimum. A raised thumb has less room than
// the content has, so the position is scaled from the content's free part (1 - r) to the track's
// (1 - f). With total 1000, view 50, minimum 0.1 and position 475, r is 0.05, f is 0.1 and the
// offset 0.475 * 0.9 / 0.95 = 0.45: halfway in both.
int setScrollBarPosition(K_domApi* dom, U_map* bar, bool vertical, double minimum, double position, double view,
                         double total) {
  if (!bar) return 1;
  U_map* track = trackOf(bar, vertical);
  U_map* offsetPart = nodeChildAt(track, 0);
  U_map* thumb = nodeChildAt(track, 1);
  if (!track || !offsetPart || !thumb) return 1;
  // Without content the thumb takes its minimum length at the start of the track, and nothing is
  // divided by total.
  const bool hasTotal = total > kTiny;
  const double r = hasTotal ? view / total : 0;
  const double f = std::min(1.0, std::max(r, minimum));
  // A view as large as the content leaves no room to move the thumb in.
  double offset = hasTotal && 1 - r >= kTiny ? position / total * (1 - f) / (1 - r) : 0;
  // The horizontal parts are inline blocks side by side; the cap keeps their fractions from adding
  // up to more than the track. With f at 0.1 the offset stops at 0.9.
  if (!vertical) offset = std::min(offset, 1 - f);
  U_symbol* property = vertical ? S::heightFraction : S::widthFraction;
  dom->setStyleProperty(thumb, property, U_val(f), true);
  dom->setStyleProperty(offsetPart, property, U_val(offset), true);
  return Ok;
}

}  // namespace

// ---- Arithmetic ------------------------------------------------------------------------------

double scrollThumbFraction(double barLength, double buttonLength) {
  // The smallest thumb is kGolden button lengths, as a fraction of the bar between its two
  // buttons. A bar of 200 with buttons of 20 gives 32.36 / 160, about 0.2; a bar of 60 leaves only
  // 20 between them, so the divisor becomes the minimum itself and the answer is 1.
  const double minimum = kGolden * buttonLength;
  return std::min(1.0, minimum / std::max(barLength - 2 * buttonLength, minimum));
}

// Centres the thumb on the position and answers where its start falls, as a fraction of the track.
// With a thumb of 40 on a track of 200, position 100 gives 0.4, 10 gives 0 and 195 is held at 0.8,
// where the thumb touches the end.
double scrollFractionFromThumbPosition(double position, double thumbLength, double trackLength) {
  if (trackLength < kTiny) return 0;
  const double fraction = (position - thumbLength / 2) / trackLength;
  return std::max(0.0, std::min(fraction, (trackLength - thumbLength) / trackLength));
}

// State 1 is the long wait after the press, state 2 the short wait between repeats; with other
// values autoRepeatDue fires at once.
void startAutoRepeat(int32_t* state, double* time, double now) {
  *state = 1;
  *time = now;
}

// Tells whether a repeat is due and, if so, starts the next wait. Pressed at 10.00, a call at
// 10.20 does not fire, one at 10.35 does and moves to state 2, and one at 10.40 fires again. No
// timer runs here: a repeat waits for the next call.
void autoRepeatDue(double* time, int32_t* state, bool* fire, double now) {
  // A clock that went back fires at once and restarts the wait from the new time, instead of
  // stalling until it catches up.
  const bool backwards = now < *time;
  if (*state == 1) *fire = backwards || now - *time >= 0.33;
  else if (*state == 2) *fire = backwards || now - *time >= 0.04;
  else *fire = true;
  // The wait restarts from now, not from the moment it was due, so a late call gives one repeat
  // and no burst.
  if (*fire) {
    *state = 2;
    *time = now;
  }
}

// ---- Parts -----------------------------------------------------------------------------------------

int scrollBarPartsOfPanel(U_map* bar, bool vertical, bool withPlay, K_scrollBarParts* out) {
  *out = K_scrollBarParts();
  if (!bar) return 1;
  // With a play button the children are play 0, back 1, track 2, forward 3; without it the last
  // three move down to 0, 1 and 2.
  uint32_t i = 0;
  if (withPlay) out->play = nodeChildAt(bar, i++);
  out->back = nodeChildAt(bar, i++);
  out->track = nodeChildAt(bar, i++);
  out->forward = nodeChildAt(bar, i);
  out->beforeThumb = nodeChildAt(out->track, 0);
  out->thumb = nodeChildAt(out->track, 1);
  if ((withPlay && !out->play) || !out->back || !out->track || !out->forward || !out->beforeThumb || !out->thumb)
    return 1;
  // These need a bar that has been laid out. On failure the part pointers found above stay set,
  // and the handler still uses them when the button is released.
  if (measure(nodeBorderBoxRect, out->back, vertical, &out->buttonLength, nullptr) != Ok ||
      measure(nodeMarginBoxRect, out->track, vertical, &out->trackLength, nullptr) != Ok ||
      measure(nodeBorderBoxRect, out->thumb, vertical, &out->thumbLength, nullptr) != Ok)
    return 1;
  // The offset is read back from the style that setScrollBarPosition wrote, not measured, so a
  // drag starts from the last position set.
  U_val fraction = nodeStyleProperty(out->beforeThumb, vertical ? S::heightFraction : S::widthFraction);
  if (fraction.doublePermissive(&out->offsetFraction) != Ok) return 1;
  const double minimum = kGolden * out->buttonLength;
  // The same minimum as in scrollThumbFraction, but over the measured track; a track shorter than
  // the minimum gives 1.
  out->minimumThumbFraction = std::min(1.0, minimum / std::max(minimum, out->trackLength));
  return Ok;
}

// ---- Events -------------------------------------------------------------------------------------------

int handleScrollBarEvent(bool* handled, const U_val& soundContext, K_domApi* dom, U_map* event, U_map* bar,
                         bool vertical, bool withPlay, K_scrollDragState* drag, double viewSize, double totalSize,
                         K_scrollResult* result) {
  // The bar itself must be the node whose handler runs. Otherwise the answer is 1, with handled
  // and the result left as they were.
  if (!event || !bar || !dom || !drag || !result || event->mapAtKey(S::deepestHandlerNode.get()) != bar) return 1;
  *result = K_scrollResult();
  // From here on the event counts as handled, even when it leads to no result code.
  if (handled) *handled = true;
  U_symbol* type = event->symbolAtKey(S::eventType.get());
  const U_array* data = event->arrayAtKey(S::eventData.get());
  const U_array* path = event->arrayAtKey(S::fullNodePath.get());
  // The last node of the path is taken as the part under the pointer; with an empty path the
  // pointer is over no part.
  U_map* hit = path && path->length() ? path->mapAtIndexZ(path->length() - 1) : nullptr;

  // The wheel needs no layout, so it is answered before the bar is measured. The steps are the
  // third data item, 0 when it is missing.
  if (type == S::scrollWheelDelta.get()) {
    int steps = 0;
    if (data && data->length() > 2) data->valAtIndex(2).intPermissive(&steps);
    result->code = K_scrollResult::Wheel;
    result->value = U_val(steps);
    return Ok;
  }
  const double now = dom->nowSeconds();
  double pointer = 0;
  // The data begins with x and y; only the one along the bar matters.
  if (data && data->length() > 1) data->valAtIndex(vertical ? 1 : 0).doublePermissive(&pointer);
  K_scrollBarParts parts;
  // A failed measurement is not an error here: a release must still end the drag.
  const bool measured = scrollBarPartsOfPanel(bar, vertical, withPlay, &parts) == Ok;

  if (type == S::buttonDown.get()) {
    startAutoRepeat(&drag->autoRepeatState, &drag->autoRepeatTime, now);
    if (!measured || !hit) return Ok;
    const double c = parts.trackLength, e = parts.thumbLength;
    if (hit == parts.thumb) {
      // A thumb that fills its track cannot move, so the press starts no drag. Otherwise the whole
      // state is replaced, which is why the auto-repeat pair just set is passed back in.
      if (c - e >= kTiny) {
        *drag =
            K_scrollDragState{pointer, parts.offsetFraction, c - e, 0, 0, drag->autoRepeatState, drag->autoRepeatTime};
        result->code = K_scrollResult::Grabbed;
        result->value = U_val(-1);
      }
    } else if (hit == parts.play) {
      press(dom, soundContext, hit);
      // Mode 3 holds the play button. The press gives no result yet; Play comes with the release.
      drag->mode = 3;
      drag->over = 1;
    } else if (hit == parts.back || hit == parts.forward) {
      press(dom, soundContext, hit);
      const bool back = hit == parts.back;
      // Modes 1 and 2 hold the back and forward buttons. The first step is answered right away,
      // later ones by moves as autoRepeatDue allows.
      drag->mode = back ? 1 : 2;
      drag->over = 1;
      result->code = K_scrollResult::Step;
      result->value = U_val(back ? -1 : 1);
    } else if (hit == parts.track || hit == parts.beforeThumb) {
      // The pointer relative to the track's content box.
      double trackStart = 0, trackContent = 0;
      measure(nodeContentBoxRect, parts.track, vertical, &trackContent, &trackStart);
      // A press beside the thumb becomes a drag whose thumb is already centred on the pointer.
      // With the track starting at 50, a length of 200, a thumb of 40 and the pointer at 150, the
      // offset is (100 - 20) / 200 = 0.4. The press itself gives no code; the next move or the
      // release answers ScrollTo.
      drag->startOffset = scrollFractionFromThumbPosition(pointer - trackStart, e, c);
      drag->startPosition = pointer;
      drag->travel = c - e;
      drag->mode = 0;
    }
    return Ok;
  }

  const bool move = type == S::cursorPosition.get();
  const bool up = type == S::buttonStateUp.get();
  if (!move && !up) return Ok;
  if (measured) {
    if (drag->mode == 3) {
      const bool over = hit && hit == parts.play;
      bool fire = false;
      autoRepeatDue(&drag->autoRepeatTime, &drag->autoRepeatState, &fire, now);
      // Acts only when the pointer crosses the button's edge, so the sound is not repeated on each
      // move. Sliding off removes the pressed class, and with it the Play result.
      if (move && over != (drag->over != 0)) {
        if (over) press(dom, soundContext, parts.play);
        else if (release(dom, parts.play)) playSound(soundContext, S::hoverOff);
      }
      drag->over = over ? 1 : 0;
    } else if (drag->mode == 1 || drag->mode == 2) {
      U_map* button = drag->mode == 1 ? parts.back : parts.forward;
      const bool over = hit && hit == button;
      drag->over = over ? 1 : 0;
      bool fire = false;
      autoRepeatDue(&drag->autoRepeatTime, &drag->autoRepeatState, &fire, now);
      // Off the button the steps stop but the mode stays, so sliding back on presses it again and
      // steps resume.
      if (move && !over) {
        if (release(dom, button)) playSound(soundContext, S::hoverOff);
      } else if (move) {
        if (fire) {
          result->code = K_scrollResult::Step;
          result->value = U_val(drag->mode == 1 ? -1 : 1);
        }
        if (!nodeHasClass(button, S::pressed)) press(dom, soundContext, button);
      }
    } else if (drag->mode == 0) {
      // The inverse of setScrollBarPosition. With total 1000, view 50 and a minimum fraction of
      // 0.1, room is 0.9; on a travel of 180, a pointer moved 90 from offset 0 gives 0.45, then
      // 0.45 / 0.9 * 0.95 = 0.475, so the result is 475.
      const double r = totalSize > kTiny ? viewSize / totalSize : 0;
      const double room = 1 - std::max(r, parts.minimumThumbFraction);
      // When the view covers the content, room is zero or less and no scroll is answered.
      if (room >= kTiny && drag->travel >= kTiny) {
        const double offset = std::max(0.0, drag->startOffset + room / drag->travel * (pointer - drag->startPosition));
        // The cap at 1 - r keeps the result from passing total - view, 950 in that example,
        // however far the pointer goes.
        const double fraction = std::min(offset / room * (1 - r), 1 - r);
        result->code = K_scrollResult::ScrollTo;
        result->value = U_val(fraction * totalSize);
      }
    }
  }
  if (up) {
    // The release ends each mode, measured or not; later moves then find no mode to act on.
    drag->mode = -1;
    bool released = false;
    // The pressed class decides, not the pointer's place at the release: a button the pointer slid
    // off has already lost it.
    if (release(dom, parts.play)) {
      released = true;
      result->code = K_scrollResult::Play;
      result->value = U_val();
    }
    // release stands before the || so that it runs for both buttons; the other way round, an
    // earlier true would leave a pressed class behind.
    released = release(dom, parts.back) || released;
    released = release(dom, parts.forward) || released;
    if (released) playSound(soundContext, S::hoverOff);
  }
  return Ok;
}

// ---- The document's operations ----------------------------------------------------------------------

int K_domApi::newHorizontalScrollBar(U_map** outPanel, U_map** outBar, bool withPlay, U_symbol* extraClass) {
  // clang-format off
  const PartSpec panel{S::n_div, S::horizScrollPanel, nullptr, 0, false};
  const PartSpec bar{S::n_div, S::horizScrollBar, nullptr, 0, false};
  const PartSpec play{S::span, S::horizScrollPlay, nullptr, 0, true};
  const PartSpec left{S::span, S::horizScrollLeft, nullptr, 0, true};
  const PartSpec track{S::span, S::horizScrollTrack, nullptr, 0, true};
  // The starting fractions, 0 before the thumb and 1 for the thumb, show a full-length thumb until
  // a position is set.
  const PartSpec before{S::span, S::horizScrollBeforeThumb, S::widthFraction, 0.0, true};
  const PartSpec thumb{S::span, S::horizScrollThumb, S::widthFraction, 1.0, true};
  const PartSpec right{S::span, S::horizScrollRight, nullptr, 0, true};
  // clang-format on
  U_map* barNode = newPart(this, bar, extraClass);
  // The order of these insertions is the child order that scrollBarPartsOfPanel counts on.
  if (withPlay) adopt(this, barNode, newPart(this, play, extraClass));
  adopt(this, barNode, newPart(this, left, extraClass));
  U_map* trackNode = newPart(this, track, extraClass);
  adopt(this, trackNode, newPart(this, before, extraClass));
  adopt(this, trackNode, newPart(this, thumb, extraClass));
  // The track goes in after its own two parts, because adopt gives up our reference to it.
  adopt(this, barNode, trackNode);
  adopt(this, barNode, newPart(this, right, extraClass));
  handOver(this, barNode, panel, extraClass, outPanel, outBar);
  return Ok;
}

// Like the horizontal bar, but its inner parts are divs without the inline-block style, and
// fractions are heights. It has no play button, so its events must be handled with withPlay false.
int K_domApi::newVerticalScrollBar(U_map** outPanel, U_map** outBar, U_symbol* extraClass) {
  // clang-format off
  const PartSpec panel{S::span, S::vertScrollPanel, nullptr, 0, false};
  const PartSpec bar{S::span, S::vertScrollBar, nullptr, 0, false};
  const PartSpec upButton{S::n_div, S::vertScrollUp, nullptr, 0, false};
  const PartSpec track{S::n_div, S::vertScrollTrack, nullptr, 0, false};
  const PartSpec above{S::n_div, S::vertScrollAboveThumb, S::heightFraction, 0.0, false};
  const PartSpec thumb{S::n_div, S::vertScrollThumb, S::heightFraction, 1.0, false};
  const PartSpec downButton{S::n_div, S::vertScrollDown, nullptr, 0, false};
  // clang-format on
  U_map* barNode = newPart(this, bar, extraClass);
  adopt(this, barNode, newPart(this, upButton, extraClass));
  U_map* trackNode = newPart(this, track, extraClass);
  adopt(this, trackNode, newPart(this, above, extraClass));
  adopt(this, trackNode, newPart(this, thumb, extraClass));
  adopt(this, barNode, trackNode);
  adopt(this, barNode, newPart(this, downButton, extraClass));
  handOver(this, barNode, panel, extraClass, outPanel, outBar);
  return Ok;
}

int K_domApi::attachScrollBarHandler(U_symbol* handler, U_map* bar, U_map* owner, bool withWheel) {
  if (!handler || !bar) return 1;
  // One expression, [handler owner event], serves all the event attributes. It sits on the bar
  // itself, which handleScrollBarEvent requires to be the deepest handler node.
  U_val expression(false, new U_array{U_val(handler), U_val(owner), U_val(S::event_.get())});
  int status = setAttribute(bar, S::buttonDown, expression);
  // The statuses are combined, so one failure does not keep the other attributes from being set
  // but still shows in the answer.
  status |= setAttribute(bar, S::cursorPosition, expression);
  if (withWheel) status |= setAttribute(bar, S::scrollWheelDelta, expression);
  status |= setAttribute(bar, S::buttonStateUp, expression);
  return status;
}

int K_domApi::setHorizontalScrollBarPosition(U_map* bar, double minimumThumbFraction, double position, double view,
                                             double total) {
  return setScrollBarPosition(this, bar, false, minimumThumbFraction, position, view, total);
}

int K_domApi::setVerticalScrollBarPosition(U_map* bar, double minimumThumbFraction, double position, double view,
                                           double total) {
  return setScrollBarPosition(this, bar, true, minimumThumbFraction, position, view, total);
}

// Without a clock the time stands at 0, so a held button gives its first step and no repeats.
double K_domApi::nowSeconds() const { return clock_ ? clock_->elapsedSeconds() : 0; }
