// The one-line text input: its display nodes (the text before, inside and
// after the selection, or bullets), pointer selection with word ranges and
// auto-scroll, typing, the editing keys, the clipboard, Escape and the
// backup, keeping the caret in view, and the caret rectangle of a paint.
//
// Everything an input knows lives in its attributes: value, the selection
// ends textSelectionExtendFrom (anchor) and textSelectionExtendTo (caret),
// textSelectionBeingExtended, the word range of a double click packed as
// (hi << 16) | lo, and textScrollPosition. Positions are code points.
#include <algorithm>

#include <glm/common.hpp>
#include <string>
#include <vector>

#include "k/dom/k_dom_api.h"
#include "k/dom/k_dom_renderer_api.h"
#include "k/dom/k_input_event.h"
#include "k/dom/k_kml.h"
#include "k/dom/k_layout.h"
#include "k/dom/k_nob.h"
#include "k/platform/k_platform_api.h"
#include "u/base/u_log.h"
#include "u/text/u_char.h"
#include "u/text/u_string.h"
#include "u/value/u_symbols.h"

namespace {

// Stands for one code point of a hidden text; being a single UTF-16 unit, it makes unit and code
// point indexes of the bullet string the same.
constexpr char16_t kBullet = 0x2022;
// Taken off the content box's width when a scroll position is chosen, so that a caret after the
// last visible code point still has room at the right edge.
constexpr double kCaretRoom = 3;

// A text split into code points: starts[i] is the unit where code point i
// begins; starts[n] is the length.
struct CodePoints {
  // With 'a', a surrogate pair and 'b' the units are 0, 1-2 and 3, so starts is {0, 1, 3, 4} and
  // count() is 3. An empty text gives starts {0} and count() 0.
  std::u16string text;
  std::vector<size_t> starts;
  explicit CodePoints(std::u16string t) : text(std::move(t)) {
    for (size_t i = 0; i < text.size(); ++i) {
      starts.push_back(i);
      // A surrogate without its partner counts as a code point of its own, so malformed text still
      // gets an index for each unit.
      if (U_char::isHighSurrogate(text[i]) && i + 1 < text.size() && U_char::isLowSurrogate(text[i + 1])) ++i;
    }
    starts.push_back(text.size());
  }
  int32_t count() const { return static_cast<int32_t>(starts.size()) - 1; }
  // Clamps instead of failing, which lets callers pass selection ends or scroll positions that are
  // stale after the value became shorter.
  size_t unit(int32_t codePoint) const { return starts[static_cast<size_t>(std::clamp(codePoint, 0, count()))]; }
  // Once clamped, from must not exceed to: the unsigned difference would wrap and substr would run
  // to the end of the text.
  std::u16string slice(int32_t from, int32_t to) const { return text.substr(unit(from), unit(to) - unit(from)); }
};

// Gives an undefined value both for a null node and for a failed lookup, so callers need just one
// test on the type.
U_val attributeOf(const U_map* node, U_symbol* name) {
  U_val v;
  if (!node || nodeAttribute(node, name, &v) != Ok) return U_val();
  return v;
}

// Two forms count as text: a wide string with a non-null pointer, and an array that holds a
// string.
bool isTextValue(const U_val& v) { return (v.isWcs() && v.u_.wcs) || (v.isArray() && v.u_.array->isString()); }

// A missing value and an empty text look the same here. Callers that must tell them apart ask
// isTextValue first.
std::u16string valueText(const U_map* input) {
  U_val v = attributeOf(input, S::value.get());
  return isTextValue(v) ? std::u16string(v.getWcsPermissive()) : std::u16string();
}

// Anything but an int, a double included, yields the default.
int32_t intAttribute(const U_map* node, U_symbol* name, int32_t dflt) {
  U_val v = attributeOf(node, name);
  return v.isInt() ? v.u_.i : dflt;
}

// An input without a type attribute counts as a text input; one with another type is refused.
bool isTextInput(const U_map* node) {
  if (nodeTag(node) != S::input.get()) return false;
  U_val type = attributeOf(node, S::type.get());
  return !type.isDefined() || (type.isSymbol() && type.getSymbolZ() == S::text.get());
}

std::u16string bullets(int32_t n) { return std::u16string(static_cast<size_t>(std::max(n, 0)), kBullet); }

// What the input shows and measures: its text, or one bullet per code point.
std::u16string shownText(const U_map* input, const CodePoints& cps) {
  // Both forms have the same number of code points, so an index found in the shown text is also
  // valid in the value.
  return attributeOf(input, S::hideText.get()).isTruthy() ? bullets(cps.count()) : cps.text;
}

// The word range (lo, hi) of the input, when it has one.
bool wordRange(const U_map* input, int32_t* lo, int32_t* hi) {
  int32_t packed = intAttribute(input, S::textSelectionNonDirectionalMinMax.get(), -1);
  // On false the outputs stay untouched, which is why callers set them to 0 beforehand.
  if (packed < 0) return false;
  *lo = packed & 0xffff;
  *hi = (packed >> 16) & 0xffff;
  return true;
}

// A word range packed for storing; -1 (none) when an end does not fit.
int32_t packWordRange(int32_t a, int32_t b) {
  // The ends may come in either order. The range 4 to 7 is stored as (7 << 16) | 4 = 458756, and
  // wordRange takes 4 and 7 out again.
  const int32_t lo = std::min(a, b), hi = std::max(a, b);
  if (lo < 0 || hi > 0xffff) return -1;
  return (hi << 16) | lo;
}

bool wordAround(const CodePoints& cps, int32_t at, int32_t* start, int32_t* length) {
  size_t s = 0, l = 0;
  if (U_string::wordBoundaryInUtf16Or32Wchars(&s, &l, cps.text.c_str(), cps.text.size(), static_cast<size_t>(at)) != Ok)
    return false;
  *start = static_cast<int32_t>(s);
  *length = static_cast<int32_t>(l);
  return true;
}

// Returns the given position itself when the lookup fails. The editing keys read an unchanged
// position as "already at a word's start" and go on to previousWordEnd.
int32_t wordStartAround(const CodePoints& cps, int32_t at) {
  int32_t s = at, l = 0;
  return wordAround(cps, at, &s, &l) ? s : at;
}

int32_t wordEndAround(const CodePoints& cps, int32_t at) {
  int32_t s = at, l = 0;
  return wordAround(cps, at, &s, &l) ? s + l : at;
}

int32_t previousWordEnd(const CodePoints& cps, int32_t at) {
  // Begins at 0 and the status is not looked at, so a call that leaves it alone sends the caret to
  // the start of the text.
  size_t end = 0;
  U_string::wordEndBeforeUtf16Or32Wchars(&end, cps.text.c_str(), cps.text.size(), static_cast<size_t>(at));
  return static_cast<int32_t>(end);
}

int32_t nextWordStart(const CodePoints& cps, int32_t at) {
  // The counterpart of previousWordEnd: preset to the end of the text in case the call leaves it
  // alone.
  size_t next = static_cast<size_t>(cps.count());
  U_string::skipToNextWordBoundaryInUtf16Or32Wchars(&next, cps.text.c_str(), cps.text.size(), static_cast<size_t>(at));
  return static_cast<int32_t>(next);
}

// The most code points the value may hold; -1 without a limit.
int64_t maxLengthOf(const U_map* input) {
  U_val v = attributeOf(input, S::maxLength.get());
  if (v.isInt()) return v.u_.i < 0 ? -1 : v.u_.i;
  // A fractional limit is cut, so 4.7 allows 4 code points. Negative numbers and values that are
  // not numbers mean no limit.
  if (v.isDouble()) return v.u_.d < 0 ? -1 : static_cast<int64_t>(v.u_.d);
  return -1;
}

// The clipboard's text, or false when it holds none.
bool clipboardText(K_platformApi* platform, std::u16string* out) {
  char16_t* text = platform ? platform->newClipboardWcs() : nullptr;
  if (!text) return false;
  *out = text;
  // The platform hands over a new array; it is copied and freed here, so callers deal with the
  // string alone.
  delete[] text;
  return true;
}

// At most count code points of the text, tab and line feed made spaces.
std::u16string singleLinePrefix(const std::u16string& text, int64_t count) {
  // Capped before the narrowing cast: a count of 4294967296 would otherwise become 0 and paste
  // nothing. The count must not be negative.
  char16_t* prefix = textPrefixAsSingleLine(text.c_str(), static_cast<uint32_t>(std::min<int64_t>(count, UINT32_MAX)));
  std::u16string out(prefix);
  delete[] prefix;
  return out;
}

}  // namespace

// ---- Bullets --------------------------------------------------------------------------------------

std::u16string bulletText(int32_t n) { return bullets(n); }

// Returns 0 when both ends and the extending flag match, 1 otherwise. Missing ends compare as 0;
// the word range is not compared.
int textSelectionDiffers(const U_map* input, int32_t from, int32_t to, bool extending) {
  return intAttribute(input, S::textSelectionExtendFrom.get(), 0) == from &&
                 intAttribute(input, S::textSelectionExtendTo.get(), 0) == to &&
                 attributeOf(input, S::textSelectionBeingExtended.get()).isTruthy() == extending
             ? 0
             : 1;
}

int inputValueDiffers(const U_map* input, const char16_t* text) {
  U_val v = attributeOf(input, S::value.get());
  // A null text, or an input whose value is not text, counts as different, even when the other
  // side is empty.
  return isTextValue(v) && text && std::u16string(v.getWcsPermissive()) == text ? 0 : 1;
}

// ---- Selection and scrolling -------------------------------------------------------------------------

int K_domApi::setTextSelection(U_map* node, int32_t from, int32_t to, bool extending, int32_t range) {
  if (nodeTag(node) != S::input.get()) return 1;
  // Both ends are stored as given, without clamping to the text. Readers clamp them, or rely on
  // CodePoints to do so.
  setAttribute(node, S::textSelectionExtendFrom.get(), U_val(static_cast<int>(from)));
  setAttribute(node, S::textSelectionExtendTo.get(), U_val(static_cast<int>(to)));
  setAttribute(node, S::textSelectionBeingExtended.get(), U_val(extending));
  // Whoever passes -1 drops the word range, and with it the word-wise behaviour of the next drag
  // or shifted key.
  setAttribute(node, S::textSelectionNonDirectionalMinMax.get(), U_val(static_cast<int>(range < 0 ? -1 : range)));
  // Must come last, since it reads the caret back from the attributes just written. Its status is
  // ignored: the selection stands even when nothing can be measured, for example before a layout.
  scrollCaretIntoView(node);
  return Ok;
}

// Mode 1 selects everything with the caret at the end, 2 does so with the caret at the start, 4
// puts a collapsed caret at the end, and other non-zero modes put it at the start. Mode 0 changes
// nothing and returns 1.
int K_domApi::presetTextSelection(U_map* node, int32_t mode, bool extending, int32_t range) {
  if (mode == 0 || nodeTag(node) != S::input.get()) return 1;
  const int32_t n = CodePoints(valueText(node)).count();
  if (mode == 1) return setTextSelection(node, 0, n, extending, range);
  if (mode == 2) return setTextSelection(node, n, 0, extending, range);
  if (mode == 4) return setTextSelection(node, n, n, extending, range);
  return setTextSelection(node, 0, 0, extending, range);
}

int K_domApi::scrollCaretIntoView(U_map* node) {
  const int32_t s = intAttribute(node, S::textScrollPosition.get(), 0);
  const int32_t c = intAttribute(node, S::textSelectionExtendTo.get(), 0);
  int32_t position = 0;
  // A caret at 0 needs no measuring: the scroll position is 0 whatever the font or width, so this
  // case works without a renderer.
  if (c != 0 && scrollPositionForCaret(node, s, c, &position) != Ok) return 1;
  // Written only on a change, so a caret that moves within view leaves the scroll attribute alone.
  if (position != s) setAttribute(node, S::textScrollPosition.get(), U_val(static_cast<int>(position)));
  return Ok;
}

// Picks the scroll position, in code points, that keeps caret c visible when the input is now
// scrolled to s. It stores nothing; scrollCaretIntoView does that.
int K_domApi::scrollPositionForCaret(U_map* node, int32_t s, int32_t c, int32_t* out) {
  if (!out) return 1;
  if (!isTextValue(attributeOf(node, S::value.get()))) {
    *out = 0;
    return Ok;
  }
  K_nob* nob = K_nob::of(node);
  glm::dvec2 position, size;
  if (!renderer_ || !nob || nodeContentBoxRect(node, &position, &size, 1) != Ok) return 1;
  const CodePoints cps(valueText(node));
  const CodePoints shown(shownText(node, cps));
  U_symbol* font = K_layout::fontOf(renderer_, nob->style_);
  const double room = size.x - kCaretRoom;
  K_textMeasure m;
  if (renderer_->textMeasurements(font, shown.text.c_str(), static_cast<int32_t>(shown.text.size()), &m) != Ok)
    return 1;
  // A text that fits as a whole is shown from its start, even if the input was scrolled before,
  // for instance after deleting.
  if (m.inkEnd <= room) {
    *out = 0;
    return Ok;
  }
  c = std::min(c, shown.count());
  // The caret lies at or left of the first visible code point, so it becomes the left edge itself.
  if (s >= c) {
    *out = c;
    return Ok;
  }
  // Tells whether the shown text from start up to the caret fits. A failed measurement also
  // returns false, so ok has to be checked before a false is taken for "too wide".
  auto fits = [&](int32_t start, bool* ok) {
    K_textMeasure r;
    if (renderer_->measureCodePointRange(font, shown.text.c_str(), start, c, &r) != Ok) {
      *ok = false;
      return false;
    }
    return r.inkEnd <= room;
  };
  bool ok = true;
  if (fits(s, &ok)) {
    *out = s;
    return Ok;
  }
  // The search takes for granted that the empty range at the caret fits, which a negative room
  // rules out.
  if (!ok || room < 0) return 1;
  // The smallest start from which the text up to the caret fits.
  int32_t lo = s, hi = c;
  // Here lo is a start that does not fit and hi one that does. With s = 2, c = 10 and 7 the
  // smallest that fits, mid is 6 (lo = 6), 8 (hi = 8), then 7 (hi = 7), and the result is 7.
  while (lo + 1 < hi) {
    const int32_t mid = lo + (hi - lo) / 2;
    if (fits(mid, &ok)) hi = mid;
    else lo = mid;
    if (!ok) return 1;
  }
  *out = hi;
  return Ok;
}

// Turns an x measured from the content box's left edge into a caret index in the whole value: it
// hit-tests the text after the scroll position and adds the skipped code points back. An input
// without a text value gives 0.
int K_domApi::inputCodePointAtX(U_map* node, double x, int32_t* out) {
  K_nob* nob = K_nob::of(node);
  if (!renderer_ || !nob || !out || !isTextInput(node)) return 1;
  if (!isTextValue(attributeOf(node, S::value.get()))) {
    *out = 0;
    return Ok;
  }
  const CodePoints cps(valueText(node));
  int32_t skip = std::max(intAttribute(node, S::textScrollPosition.get(), 0), 0);
  if (skip > cps.count()) {
    U_LOG(u"Unexpected numCodePoints = ~p for scrollPosition =~p, s = ~p", static_cast<int>(cps.count()),
          static_cast<int>(skip), U_val(cps.text.c_str()));
    skip = cps.count();
  }
  const CodePoints shown(shownText(node, cps));
  // Taken from the shown text, not the value, since bullets have other widths than the characters
  // they hide.
  const std::u16string rest = shown.text.substr(shown.unit(skip));
  const CodePoints restPoints(rest);
  U_symbol* font = K_layout::fontOf(renderer_, nob->style_);
  // Left of the box counts as its left edge, so the result is never below the scroll position.
  x = std::max(x, 0.0);
  K_textFit fit;
  if (renderer_->numCodePointsFittingInMeasure(x, false, font, rest.c_str(), static_cast<int32_t>(rest.size()), &fit) !=
      Ok)
    return 1;
  int32_t index = fit.codePoints;
  // When the whole rest fits there is no next code point to weigh, and the index stays at the end.
  if (index < restPoints.count()) {
    K_textMeasure before, next;
    if (renderer_->measureCodePointRange(font, rest.c_str(), 0, index, &before) != Ok ||
        renderer_->measureCodePointRange(font, rest.c_str(), index, index + 1, &next) != Ok)
      return 1;
    // The caret goes to the nearer side of the code point under x. If the text before it advances
    // 20 and it advances 10, x = 24 stays before it and x = 26 goes after it.
    if (x > before.advance + next.advance / 2) ++index;
  }
  *out = index + skip;
  return Ok;
}

// ---- Pointer --------------------------------------------------------------------------------------

namespace {

// The pointer's x relative to the input's content box, and the box's width.
bool relativeX(const U_map* input, const U_map* event, double* rel, double* width) {
  // Fails when the event has no position or the input no content box; the outputs are then left
  // unset.
  glm::dvec2 point, position, size;
  if (eventPosition(event, &point) != Ok || nodeContentBoxRect(input, &position, &size, 1) != Ok) return false;
  *rel = point.x - position.x;
  *width = size.x;
  return true;
}

}  // namespace

// Starts a selection that inputCursorPosition extends and inputButtonUp ends; the
// textSelectionBeingExtended attribute links the three.
void K_domApi::inputButtonDown(U_map* input, U_map* event) {
  double rel = 0, width = 0;
  int32_t h = 0;
  if (!isTextInput(input) || !relativeX(input, event, &rel, &width) || inputCodePointAtX(input, rel, &h) != Ok) return;
  const CodePoints cps(valueText(input));
  const int32_t n = cps.count();
  if (eventDoubleClick(event)) {
    // A double click past the last code point selects the whole text and is finished at once: no
    // drag and no word range follow.
    if (h == n) {
      setTextSelection(input, 0, n, false, -1);
      return;
    }
    int32_t s = 0, l = 0;
    if (!wordAround(cps, h, &s, &l) || l == 0) return;
    // The anchor is the word's end and the caret its start. For a word at 4 to 7 this stores 7 and
    // 4, plus the range, so a drag that follows keeps the word selected.
    setTextSelection(input, s + l, s, true, packWordRange(s + l, s));
    return;
  }
  if (eventModifiers(event) & 1) {
    U_val fromValue = attributeOf(input, S::textSelectionExtendFrom.get());
    int32_t anchor = fromValue.isInt() ? fromValue.u_.i : h;
    int32_t lo = 0, hi = 0;
    // Only the presence of a word range matters here; its ends are replaced by those of the
    // current selection. The end farther from the click becomes the anchor, so a click outside
    // extends the selection instead of restarting it.
    if (wordRange(input, &lo, &hi)) {
      const int32_t a = intAttribute(input, S::textSelectionExtendFrom.get(), 0);
      const int32_t b = intAttribute(input, S::textSelectionExtendTo.get(), 0);
      lo = std::min(a, b);
      hi = std::max(a, b);
      anchor = h >= hi ? lo : h > lo ? h : hi;
    }
    setTextSelection(input, anchor, h, true, -1);
    return;
  }
  // Collapsed but marked as being extended: a drag grows it from h, and the caret is not placed
  // until the button is released.
  setTextSelection(input, h, h, true, -1);
}

// Follows the pointer during a drag. Inside the box the caret goes to the pointer; outside, the
// text scrolls a few code points per step.
void K_domApi::inputCursorPosition(U_map* input, U_map* event) {
  if (!attributeOf(input, S::textSelectionBeingExtended.get()).isTruthy()) return;
  double rel = 0, width = 0;
  if (!isTextInput(input) || !relativeX(input, event, &rel, &width)) return;
  const int32_t from = intAttribute(input, S::textSelectionExtendFrom.get(), 0);
  const int32_t range = intAttribute(input, S::textSelectionNonDirectionalMinMax.get(), -1);
  int32_t lo = 0, hi = 0;
  const bool words = wordRange(input, &lo, &hi);
  if (rel >= 0 && rel < width) {
    int32_t h = 0;
    if (inputCodePointAtX(input, rel, &h) != Ok) return;
    // With a word range the anchor switches sides so that the word stays covered. For 4 to 7, h =
    // 9 selects from 4 to 9, h = 5 from 7 to 4, and h = 2 from 7 to 2.
    if (!words) setTextSelection(input, from, h, true, range);
    else if (h > hi) setTextSelection(input, lo, h, true, range);
    else setTextSelection(input, hi, h >= lo ? lo : h, true, range);
    return;
  }
  // Auto-scroll steps wait for the platform's throttle, so a burst of pointer events does not run
  // through the text. Without a platform there is no auto-scroll.
  if (!platform_ || !platform_->throttleElapsed()) return;
  if (rel < 0) {
    const int32_t anchor = words ? hi : from;
    const int32_t s = intAttribute(input, S::textScrollPosition.get(), 0);
    if (s == 0) {
      setTextSelection(input, anchor, 0, true, range);
      return;
    }
    const int32_t scrolled = std::max(s - 2, 0);
    // Scroll first, then move the caret to the same index: setTextSelection then finds the caret
    // at the left edge and keeps that position.
    setAttribute(input, S::textScrollPosition.get(), U_val(static_cast<int>(scrolled)));
    setTextSelection(input, anchor, scrolled, true, range);
    return;
  }
  const int32_t anchor = words ? lo : from;
  const int32_t n = CodePoints(valueText(input)).count();
  int32_t h = 0;
  if (inputCodePointAtX(input, width, &h) != Ok) return;
  if (n < h) U_LOG(u"numCodePoints != codePointIndex");
  const int32_t previous = intAttribute(input, S::textSelectionExtendTo.get(), 0);
  // No scroll position is set here; moving the caret past the right edge makes setTextSelection
  // scroll. Previous + 2 guarantees progress: with h = 10, previous = 10 and n = 30 the caret goes
  // to 12. The end of the text caps it.
  setTextSelection(input, anchor, std::min(std::max(h + 1, previous + 2), n), true, range);
}

void K_domApi::inputButtonUp(U_map* input, U_map* event) {
  if (!attributeOf(input, S::textSelectionBeingExtended.get()).isTruthy()) return;
  double rel = 0, width = 0;
  int32_t h = 0;
  if (!isTextInput(input) || !relativeX(input, event, &rel, &width) ||
      inputCodePointAtX(input, std::min(rel, width), &h) != Ok) {
    // The flag has to go even when the position is unknown. Otherwise later pointer moves would
    // keep selecting with no button held, and no caret would be placed.
    setAttribute(input, S::textSelectionBeingExtended.get(), U_val(false));
    return;
  }
  const int32_t from = intAttribute(input, S::textSelectionExtendFrom.get(), 0);
  int32_t lo = 0, hi = 0;
  // Releasing inside the double-clicked word keeps its range stored, so a shifted key can still
  // extend from either end of it. Every other outcome drops the range.
  if (!wordRange(input, &lo, &hi)) setTextSelection(input, from, h, false, -1);
  else if (lo < h && h < hi) setTextSelection(input, hi, lo, false, packWordRange(lo, hi));
  else if (h <= lo) setTextSelection(input, hi, h, false, -1);
  else setTextSelection(input, lo, h, false, -1);
}

// ---- Typing and editing -------------------------------------------------------------------------------

void K_domApi::typeCharacter(U_map* input, uint32_t codePoint) {
  std::u16string unit;
  if (codePoint >= 0x10000) {
    // Splits the code point into a surrogate pair: 0x1F600 less 0x10000 is 0xF600, whose upper
    // bits 0x3D give 0xD83D and whose lower ten bits 0x200 give 0xDE00.
    unit.push_back(static_cast<char16_t>(0xD800 + ((codePoint - 0x10000) >> 10)));
    unit.push_back(static_cast<char16_t>(0xDC00 + ((codePoint - 0x10000) & 0x3ff)));
  } else {
    unit.push_back(static_cast<char16_t>(codePoint));
  }
  if (!isTextValue(attributeOf(input, S::value.get()))) {
    setAttribute(input, S::value.get(), U_val::newText(unit.c_str()));
    setTextSelection(input, 1, 1, false, -1);
    return;
  }
  const CodePoints cps(valueText(input));
  const int32_t n = cps.count();
  // The stored ends may lie past the text if the value was replaced from elsewhere, so they are
  // clamped before any arithmetic.
  const int32_t a = std::clamp(intAttribute(input, S::textSelectionExtendFrom.get(), 0), 0, n);
  const int32_t b = std::clamp(intAttribute(input, S::textSelectionExtendTo.get(), 0), 0, n);
  const int32_t lo = std::min(a, b), hi = std::max(a, b);
  const int64_t limit = maxLengthOf(input);
  // The selected code points make room for the new one. With a limit of 5 and 5 present, typing
  // over 2 selected gives 4 and is accepted; with none selected it would give 6 and is ignored.
  if (limit >= 0 && n - (hi - lo) + 1 > limit) return;
  const std::u16string text = cps.slice(0, lo) + unit + cps.slice(hi, n);
  setAttribute(input, S::value.get(), U_val::newText(text.c_str()));
  // One code point further, even if the character took two units. The value must already be
  // stored, because scrolling to the caret measures it.
  setTextSelection(input, lo + 1, lo + 1, false, -1);
}

// Sets the value to the clipboard's text without looking at an earlier value, so it suits only an
// input that has nothing to keep.
void K_domApi::pasteIntoEmptyInput(U_map* input) {
  std::u16string clip;
  if (!clipboardText(platform_, &clip)) return;
  const int64_t limit = maxLengthOf(input);
  const std::u16string pasted = singleLinePrefix(clip, limit < 0 ? INT64_MAX : limit);
  setAttribute(input, S::value.get(), U_val::newText(pasted.c_str()));
  const int32_t n = CodePoints(pasted).count();
  setTextSelection(input, n, n, false, -1);
}

// Works on a copy of the text and on clamped ends taken before anything changes. Moves and edits
// go through select and replace, which drop the word range, so a range lasts until the first key
// that changes something.
void K_domApi::handleTextEditKey(U_map* input, int32_t key, bool shift, bool control) {
  const CodePoints cps(valueText(input));
  const int32_t n = cps.count();
  const int32_t from = std::clamp(intAttribute(input, S::textSelectionExtendFrom.get(), 0), 0, n);
  const int32_t to = std::clamp(intAttribute(input, S::textSelectionExtendTo.get(), 0), 0, n);
  const int32_t lo = std::min(from, to), hi = std::max(from, to);
  const bool selection = from != to;
  int32_t wlo = 0, whi = 0;
  const bool words = wordRange(input, &wlo, &whi);
  auto select = [&](int32_t a, int32_t c) { setTextSelection(input, a, c, false, -1); };
  auto replace = [&](const std::u16string& text, int32_t caret) {
    setAttribute(input, S::value.get(), U_val::newText(text.c_str()));
    select(caret, caret);
  };
  auto copySelection = [&] {
    const std::u16string selected = cps.slice(lo, hi);
    if (platform_) platform_->setClipboardChars(selected.c_str(), static_cast<uint32_t>(selected.size()));
  };

  switch (key) {
    // Goes to the end of the text. With shift the anchor stays, or becomes the word's start if a
    // range exists, so the word remains selected; without shift the selection collapses.
    case 35:
      if (shift && words) select(wlo, n);
      else if (shift) {
        if (to != n) select(from, n);
      } else if (from != n || to != n) {
        select(n, n);
      }
      break;
    // The mirror of the case above: to the start of the text, anchored at the end of a word range.
    case 36:
      if (shift && words) select(whi, 0);
      else if (shift) {
        if (to != 0) select(from, 0);
      } else if (from != 0 || to != 0) {
        select(0, 0);
      }
      break;
    // Moves the caret back, by a word with control and by a code point without. The word range
    // branches come first because their conditions also satisfy the plain shift ones below.
    case 37:
      if (shift && control && words) {
        const int32_t s = wordStartAround(cps, wlo);
        // A start that differs from the position means the caret was inside a word and stops at
        // its start; otherwise it moves on to the end of the word before.
        select(whi, s != wlo ? s : previousWordEnd(cps, wlo));
      } else if (shift && words) {
        select(whi, std::max(wlo - 1, 0));
      } else if (shift && control) {
        if (to == 0) break;
        const int32_t s = wordStartAround(cps, to);
        select(from, s != to ? s : previousWordEnd(cps, to));
      } else if (shift) {
        if (to != 0) select(from, to - 1);
      } else if (selection) {
        // Without shift a selection collapses to its near end, and the caret does not move any
        // further.
        select(lo, lo);
      } else if (to != 0) {
        if (control) {
          const int32_t s = wordStartAround(cps, to);
          const int32_t c = s != to ? s : previousWordEnd(cps, to);
          select(c, c);
        } else {
          select(to - 1, to - 1);
        }
      }
      break;
    // The forward counterpart: a word range grows from its end with its start as anchor, and a
    // selection without shift collapses to hi.
    case 39:
      if (shift && control && words) {
        const int32_t e = wordEndAround(cps, whi);
        select(wlo, e != whi ? e : nextWordStart(cps, whi));
      } else if (shift && words) {
        select(wlo, std::min(whi + 1, n));
      } else if (shift && control) {
        const int32_t e = wordEndAround(cps, to);
        select(from, e != to ? e : nextWordStart(cps, to));
      } else if (shift) {
        if (to != n) select(from, to + 1);
      } else if (selection) {
        select(hi, hi);
      } else if (control) {
        const int32_t e = wordEndAround(cps, to);
        const int32_t c = e != to ? e : nextWordStart(cps, to);
        select(c, c);
      } else if (to != n) {
        select(to + 1, to + 1);
      }
      break;
    case 65:
      // Skipped when everything is already selected with the caret at the end; the same selection
      // held backwards is rewritten in that direction.
      if (control && !(from == 0 && to == n)) select(0, n);
      break;
    case 8:
      if (selection) replace(cps.slice(0, lo) + cps.slice(hi, n), lo);
      else if (to > 0) replace(cps.slice(0, to - 1) + cps.slice(to, n), to - 1);
      break;
    case 46:
      if (selection) replace(cps.slice(0, lo) + cps.slice(hi, n), lo);
      else if (to < n) replace(cps.slice(0, to) + cps.slice(to + 1, n), to);
      break;
    case 67:
      if (control) copySelection();
      break;
    case 88:
      if (control) {
        // Copies before replacing the value. Both steps read the text taken on entry, so the
        // slices agree with lo and hi.
        copySelection();
        replace(cps.slice(0, lo) + cps.slice(hi, n), lo);
      }
      break;
    case 86: {
      if (!control) break;
      std::u16string clip;
      if (!clipboardText(platform_, &clip)) break;
      // The pasted text takes the place of the selection: what the limit
      // leaves room for is the limit less the code points that stay.
      const int64_t limit = maxLengthOf(input);
      // With a limit of 10, 8 code points present and 3 of them selected, 5 stay and 5 may be
      // pasted.
      const int64_t room = limit < 0 ? INT64_MAX : limit - (n - (hi - lo));
      if (room <= 0) break;
      const std::u16string pasted = singleLinePrefix(clip, room);
      // The caret goes behind what was really inserted, which may be shorter than the clipboard's
      // text, so the pasted prefix is counted.
      replace(cps.slice(0, lo) + pasted + cps.slice(hi, n), lo + CodePoints(pasted).count());
      break;
    }
    case 27: {
      U_val backup = attributeOf(input, S::backupValue.get());
      // Repeated presses step through states. With value "abc" and backup "ab", the first restores
      // "ab" and selects it, the second finds it unchanged and wholly selected and empties it, the
      // third gives up the focus.
      if (cps.text.empty()) {
        setFocus(nullptr, false);
        break;
      }
      if (!isTextValue(backup)) break;
      const std::u16string saved(backup.getWcsPermissive());
      const int32_t b = CodePoints(saved).count();
      const bool wholeSelected = (from == 0 && to == b) || (from == b && to == 0);
      const std::u16string restored = saved != cps.text || !wholeSelected ? saved : std::u16string();
      setAttribute(input, S::value.get(), U_val::newText(restored.c_str()));
      // Selecting the whole restored text is what lets the next press recognise it as already
      // restored.
      select(0, CodePoints(restored).count());
      playUiSound(S::escape.get(), U_val());
      break;
    }
    default: break;
  }
}

// ---- Display nodes and the caret ----------------------------------------------------------------------

void K_layout::buildInputDisplay(K_nob* input) {
  K_domApi* dom = input->dom_;
  U_map* node = input->node_;
  if (!dom || !node) return;
  const CodePoints cps(valueText(node));
  const bool hide = attributeOf(node, S::hideText.get()).isTruthy();
  int32_t lo = 0, hi = 0;
  const U_val a = attributeOf(node, S::textSelectionExtendFrom.get());
  const U_val b = attributeOf(node, S::textSelectionExtendTo.get());
  bool selected = a.isInt() && b.isInt() && a.u_.i != b.u_.i;
  if (selected) {
    // From here on lo, hi and skip are UTF-16 units, not code points, because the pieces are cut
    // with substr.
    lo = static_cast<int32_t>(cps.unit(std::min(a.u_.i, b.u_.i)));
    hi = static_cast<int32_t>(cps.unit(std::max(a.u_.i, b.u_.i)));
  }
  int32_t skip = 0;
  const U_val scroll = attributeOf(node, S::textScrollPosition.get());
  if (scroll.isInt() && scroll.u_.i > 0) {
    if (scroll.u_.i > cps.count())
      U_LOG(u"numCodePoints = ~p, scrollPositionCodePoints = ~p, s = ~p", static_cast<int>(cps.count()),
            static_cast<int>(scroll.u_.i), U_val(cps.text.c_str()));
    skip = static_cast<int32_t>(cps.unit(scroll.u_.i));
  }
  // Shifts the selection to the visible text. For "abcdef" with 1 to 4 selected and a scroll of 2,
  // lo becomes 0 and hi 2, giving "cd" selected and "ef" plain. A selection scrolled out entirely
  // is not shown.
  if (selected && skip < hi) {
    hi -= skip;
    lo = std::max(lo - skip, 0);
  } else {
    selected = false;
  }
  const std::u16string visible = cps.text.substr(static_cast<size_t>(skip));
  auto textNode = [&](int32_t start, int32_t end) {
    std::u16string piece = visible.substr(static_cast<size_t>(start), static_cast<size_t>(end - start));
    // Bullets are made per piece, after cutting: lo and hi are units of the real text and would
    // not match a bullet string when it contains surrogate pairs.
    if (hide) piece = bullets(CodePoints(piece).count());
    return dom->newTextNode(U_val::newText(piece.c_str()));
  };
  auto add = [&](U_map* generated) {
    if (!generated) return;
    // generatedNodes_ takes each node, while children_ gets just those that have a layout object.
    input->generatedNodes_.push_back(generated);
    if (K_nob* nob = K_nob::of(generated)) input->children_.push_back(nob);
  };
  auto spanOf = [&](U_map* text, U_symbol* className) {
    // Display nodes change no counter: making them must not ask for
    // another layout.
    U_map* span = dom->newElement(S::span.get());
    if (span && className) dom->setClass(span, className, false);
    if (span && text) dom->insertChild(span, text, false, false, false);
    U_map* held = text;
    K_domApi::releaseNode(&held);
    // The layout tree is linked by hand, in parallel to the document tree that insertChild builds.
    if (K_nob* spanNob = K_nob::of(span); spanNob && K_nob::of(text)) spanNob->children_.push_back(K_nob::of(text));
    return span;
  };
  const int32_t length = static_cast<int32_t>(visible.size());
  if (length == 0) {
    // An empty text still gets a node, wrapped in a span without a class.
    add(spanOf(textNode(0, 0), nullptr));
    return;
  }
  if (!selected) {
    add(textNode(0, length));
    return;
  }
  if (lo > 0) add(textNode(0, lo));
  if (hi > 0) add(spanOf(textNode(lo, std::min(hi, length)), S::selectedText.get()));
  if (hi < length) add(textNode(hi, length));
}

// Works out the caret's pixel rectangle, cut to the clip area. The early returns leave caret_ as
// it was, so a caller must not take it for freshly computed after each call.
void K_domRendererApi::placeCaret(K_nob* input, glm::ivec2 clipPosition, glm::ivec2 clipSize) {
  U_map* node = input ? input->node_ : nullptr;
  if (!node || !isTextInput(node) || !nodeHasClass(node, S::focus.get())) return;
  if (attributeOf(node, S::textSelectionBeingExtended.get()).isTruthy()) return;
  const int32_t from = intAttribute(node, S::textSelectionExtendFrom.get(), 0);
  const int32_t to = intAttribute(node, S::textSelectionExtendTo.get(), 0);
  const int32_t scroll = std::max(intAttribute(node, S::textScrollPosition.get(), 0), 0);
  // No caret for a real selection, nor for one scrolled out on the left. The second test also
  // keeps the slice below from having its start after its end.
  if (from != to || to < scroll) return;
  glm::dvec2 position, size;
  if (nodeContentBoxRect(node, &position, &size, 1) != Ok) return;
  const CodePoints cps(valueText(node));
  const CodePoints shown(shownText(node, cps));
  const std::u16string before = shown.slice(scroll, to);
  U_symbol* font = K_layout::fontOf(this, input->style_);
  K_textMeasure m;
  if (!before.empty() && textMeasurements(font, before.c_str(), static_cast<int32_t>(before.size()), &m) != Ok) return;
  const double fontSize = input->style_.fontSize;
  // The advance, not the ink end, gives the place, so trailing spaces move the caret too.
  const glm::ivec2 corner = pointToPixels(position + glm::dvec2(before.empty() ? 0 : m.advance, 0));
  // The width is 0.06 of the font size, at most 1 before conversion and at least one pixel after
  // it: size 10 asks for 0.6, size 20 for 1.2, which is cut to 1.
  glm::ivec2 extent(std::max(lengthToPixels(std::min(0.06 * fontSize, 1.0)), 1), lengthToPixels(fontSize));
  const glm::ivec2 lo = glm::max(corner, clipPosition);
  const glm::ivec2 hi = glm::min(corner + extent, clipPosition + clipSize);
  caret_.position = lo;
  // Clamped to zero, since a caret outside the clip area would otherwise get a negative size;
  // present is false then.
  caret_.size = glm::max(hi - lo, glm::ivec2(0));
  caret_.present = hi.x > lo.x && hi.y > lo.y;
}
