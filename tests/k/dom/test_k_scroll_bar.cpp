// Scroll bars: the node trees of both kinds of bar, the handler expression,
// the thumb arithmetic, setting the thumb from a scroll position, a bar laid
// out under the application's scroll-bar sheet, and the pointer events of
// held buttons, thumb drags, track presses, the wheel and the play button,
// with a hand-set clock and a recording sound player. Also that the
// application's table and scroll-bar sheets read as rule arrays.
#include <catch.hpp>

#include "dom_test_support.h"
#include "k/dom/k_scroll_bar.h"
#include "k/dom/k_style_rules.h"
#include "k/platform/k_null_timer.h"
#include "k/platform/k_ui_sound_player_api.h"
#include "layout_test_support.h"
#include "test_support.h"
#include "u/value/u_symbols.h"

namespace {

using Strings = std::vector<std::string>;

// The classes a node carries, in the class map's order.
Strings classesOf(U_map* node) {
  // A null node and a node without a class map both give an empty list, so callers may pass what a
  // failed lookup returned.
  Strings out;
  U_map* classes = node ? node->mapAtKey(S::n_class.get()) : nullptr;
  if (!classes) return out;
  // A class counts only while its value is truthy, so a key left in the map with a false value is
  // not listed.
  for (U_mapIterator it = classes->begin(); !it.atEnd(); it.next())
    if (it.getValue().isTruthy()) out.push_back(printedValue(it.getKey()));
  return out;
}

// Gives the printed style map, or "" for a node that has none. The parts of the vertical bar
// expect "", which tells a missing style from an empty one.
std::string styleOf(U_map* node) {
  U_map* style = node->mapAtKey(S::style.get());
  return style ? printedValue(U_val(style)) : "";
}

// What checkParts expects of one child: its tag, its own class and its style as styleOf prints it.
struct Part {
  const char* tag;
  const char* className;
  const char* style;
};

// Compares the children of a node with the expected parts, in order. The count is a REQUIRE
// because the loop uses it to index the children. The extra class, when not null, must come after
// the part's own class, since the two lists are compared in order.
void checkParts(U_map* parent, const std::vector<Part>& expected, const char* extra) {
  REQUIRE(nodeNumChildren(parent) == expected.size());
  for (uint32_t i = 0; i < expected.size(); ++i) {
    U_map* child = nodeChildAt(parent, i);
    INFO(expected[i].className);
    CHECK(printedValue(U_val(nodeTag(child))) == expected[i].tag);
    Strings classes{expected[i].className};
    if (extra) classes.push_back(extra);
    CHECK(classesOf(child) == classes);
    CHECK(styleOf(child) == expected[i].style);
  }
}

// Sound player that keeps the names of the sounds asked for, so a test can compare the whole
// sequence since the window was built.
struct RecordingSounds : U_objectApi, K_uiSoundPlayerApi {
  Strings played;
  void* queryInterface(U_symbol* name, U_map*, void*) override {
    // The cast matters because the class has two bases: the caller gets a void pointer and reads
    // it as a K_uiSoundPlayerApi, so it must point at that base and not at the start of the
    // object.
    return name == S::uiSoundPlayerApi.get() ? static_cast<K_uiSoundPlayerApi*>(this) : nullptr;
  }
  int playUiSound(U_symbol* sound, const U_val&) override {
    played.push_back(printedValue(U_val(sound)));
    return Ok;
  }
};

// A bar under the application's sheet in a 200-point box, and the events
// that reach it as input dispatch builds them.
struct BarWindow {
  LayoutWindow w;
  RecordingSounds sounds;
  // Holds pointers to the sounds member, which is declared before it and so is built earlier and
  // destroyed later.
  U_val soundContext = U_val::newObjectMap(S::a, &sounds, &sounds);
  U_map* panel = nullptr;
  U_map* bar = nullptr;
  bool vertical;
  bool withPlay;
  // Carries a gesture from one send() to the next: the press sets its mode, moves and the release
  // go by it, and -1 means that nothing is held.
  K_scrollDragState drag;
  // A view of 50 in a total of 200 gives a thumb a quarter of the track long. Both go to the
  // handler with each event, so a test that changes one must also call setPosition() to bring the
  // thumb in line.
  double view = 50;
  double total = 200;

  // Builds the box, adds the sheet, makes the bar and places both nodes in the box, then scrolls
  // to 30. The sheet must be in place before setPosition(), which measures the laid-out bar.
  BarWindow(bool isVertical, bool play) : vertical(isVertical), withPlay(play) {
    // The vertical box needs a fixed height as well, since that bar's track length comes from it.
    w.load(isVertical ? u"[kml [div [style {[width 200] [height 200]}]]]" : u"[kml [div [style {[width 200]}]]]");
    U_val rules = applicationSheet(u"kml/k_scroll_bar_style.kss");
    // Checked before the next line reads the value's array member.
    REQUIRE(looksLikeStyleRules(rules));
    w.window->addStyleRules(rules.u_.array, false);
    if (isVertical) w.window->newVerticalScrollBar(&panel, &bar, nullptr);
    else w.window->newHorizontalScrollBar(&panel, &bar, play, play ? U::internSymbol(u"horizScrollWithPlay") : nullptr);
    U_map* box = w.window->findNodeWithTag(nullptr, S::n_div);
    REQUIRE(w.window->appendChild(box, panel) == Ok);
    REQUIRE(w.window->appendChild(box, bar) == Ok);
    setPosition(30);
  }
  // Gives back the two references the constructor received. The body runs before the members are
  // destroyed, so the window is still there.
  ~BarWindow() {
    K_domApi::releaseNode(&panel);
    K_domApi::releaseNode(&bar);
  }
  // A copy would release the same two nodes a second time, and its sound context would still point
  // at the first object's sounds.
  BarWindow(const BarWindow&) = delete;
  BarWindow& operator=(const BarWindow&) = delete;

  // Renders twice: first so that the bar has a layout from which the smallest thumb fraction can
  // be measured, then to lay out the thumb at its new offset and length.
  void setPosition(double position) {
    K_scrollBarParts parts;
    w.render();
    scrollBarPartsOfPanel(bar, vertical, withPlay, &parts);
    if (vertical) w.window->setVerticalScrollBarPosition(bar, parts.minimumThumbFraction, position, view, total);
    else w.window->setHorizontalScrollBarPosition(bar, parts.minimumThumbFraction, position, view, total);
    REQUIRE(w.render() == Ok);
  }
  // Measures the bar as last laid out. The lengths in the result are a snapshot, so a test that
  // moves or resizes the thumb has to call this again.
  K_scrollBarParts parts() {
    K_scrollBarParts out;
    REQUIRE(scrollBarPartsOfPanel(bar, vertical, withPlay, &out) == Ok);
    return out;
  }
  // The point in the middle of a part.
  glm::dvec2 middle(U_map* part) {
    glm::dvec2 position, size;
    REQUIRE(nodeBorderBoxRect(part, &position, &size, 1) == Ok);
    return position + size * 0.5;
  }
  // Sets the clock to an absolute time, not a step forward, so a test can place an event exactly
  // on either side of a repeat limit.
  void at(double seconds) { dynamic_cast<K_nullTimer*>(w.window->clock())->setElapsedSeconds(seconds); }

  // Sends the event with the pointer on the part (at the point when given).
  K_scrollResult send(U_symbol* type, U_map* hit, glm::dvec2 point, int32_t third = 0) {
    U_val event = U_val::newMap();
    U_map* map = event.u_.map;
    map->setAtKey(S::eventType.get(), U_val(type));
    // The event data is [x y third]. The third entry carries the wheel's delta in the wheel test
    // and stays 0 for the pointer events.
    map->setAtKey(S::eventData.get(), U_val(false, new U_array{U_val(point.x), U_val(point.y), U_val(third)}));
    map->setAtKey(S::modifiers.get(), U_val(0));
    // The handler takes an event only when this node is the bar itself. The part under the pointer
    // comes from the last entry of the path below.
    map->setAtKey(S::deepestHandlerNode.get(), U_val(bar));
    map->setAtKey(S::fullNodePath.get(), U_val(false, new U_array{U_val(w.window->root()), U_val(bar), U_val(hit)}));
    K_scrollResult result;
    bool handled = false;
    // The same drag state goes in each time, so a press, its moves and its release must be sent in
    // order to the same BarWindow.
    REQUIRE(handleScrollBarEvent(&handled, soundContext, w.window, map, bar, vertical, withPlay, &drag, view, total,
                                 &result) == Ok);
    CHECK(handled);
    // Dispatch lays the document out again before the next event.
    REQUIRE(w.render() == Ok);
    return result;
  }
  // Aims at the middle of the part as it is laid out now, which is enough where the exact point
  // does not affect the result.
  K_scrollResult send(U_symbol* type, U_map* hit) { return send(type, hit, middle(hit)); }
};

// Code and value as one string, such as "1 -1" for a step back or "0 undefined" when there is
// nothing to do.
std::string resultText(const K_scrollResult& r) { return std::to_string(r.code) + " " + printedValue(r.value); }

}  // namespace

TEST_CASE("Scroll bars are trees of nodes with fixed classes and styles", "[scrollBar]") {
  DomFixture f;
  const std::vector<Part> horizontal = {
      {"span", "horizScrollPlay", "{[display inlineBlock]}"},
      {"span", "horizScrollLeft", "{[display inlineBlock]}"},
      {"span", "horizScrollTrack", "{[display inlineBlock]}"},
      {"span", "horizScrollRight", "{[display inlineBlock]}"},
  };
  // A new bar starts with a thumb that fills the track: nothing before it and a fraction of 1.0
  // for the thumb.
  const std::vector<Part> horizontalTrack = {
      {"span", "horizScrollBeforeThumb", "{[display inlineBlock] [widthFraction 0.0]}"},
      {"span", "horizScrollThumb", "{[display inlineBlock] [widthFraction 1.0]}"},
  };
  for (bool play : {true, false}) {
    // The cast gives both entries the type const char*; with a bare nullptr the list's element
    // type could not be deduced.
    for (const char* extra : {static_cast<const char*>(nullptr), "wide"}) {
      INFO((play ? "with play, " : "without play, ") << (extra ? extra : "no extra class"));
      U_map *panel = nullptr, *bar = nullptr;
      CHECK(f.dom.newHorizontalScrollBar(&panel, &bar, play, extra ? U::internSymbol(u"wide") : nullptr) == Ok);
      HeldNode heldPanel(panel), heldBar(bar);
      CHECK(printedValue(U_val(nodeTag(panel))) == "div");
      CHECK(nodeNumChildren(panel) == 0);
      CHECK(classesOf(panel) == (extra ? Strings{"horizScrollPanel", "wide"} : Strings{"horizScrollPanel"}));
      CHECK(printedValue(U_val(nodeTag(bar))) == "div");
      CHECK(classesOf(bar) == (extra ? Strings{"horizScrollBar", "wide"} : Strings{"horizScrollBar"}));
      std::vector<Part> parts = horizontal;
      // Without play the first part is missing and the others keep their order, so the track moves
      // from index 2 to index 1.
      if (!play) parts.erase(parts.begin());
      checkParts(bar, parts, extra);
      checkParts(nodeChildAt(bar, play ? 2 : 1), horizontalTrack, extra);
    }
  }
  U_map *panel = nullptr, *bar = nullptr;
  CHECK(f.dom.newVerticalScrollBar(&panel, &bar, U::internSymbol(u"wide")) == Ok);
  HeldNode heldPanel(panel), heldBar(bar);
  CHECK(printedValue(U_val(nodeTag(panel))) == "span");
  CHECK(classesOf(panel) == (Strings{"vertScrollPanel", "wide"}));
  CHECK(printedValue(U_val(nodeTag(bar))) == "span");
  checkParts(bar, {{"div", "vertScrollUp", ""}, {"div", "vertScrollTrack", ""}, {"div", "vertScrollDown", ""}}, "wide");
  checkParts(
      nodeChildAt(bar, 1),
      {{"div", "vertScrollAboveThumb", "{[heightFraction 0.0]}"}, {"div", "vertScrollThumb", "{[heightFraction 1.0]}"}},
      "wide");
}

// The expression is [handleDomEvent owner event_], the same for press, move and release. The wheel
// gets an attribute only when asked for, and a null bar is refused with 1.
TEST_CASE("attachScrollBarHandler sets one expression on the bar's events", "[scrollBar]") {
  DomFixture f;
  for (bool wheel : {true, false}) {
    U_map *panel = nullptr, *bar = nullptr;
    f.dom.newVerticalScrollBar(&panel, &bar, nullptr);
    HeldNode heldPanel(panel), heldBar(bar);
    U_val owner = U_val::newMap();
    // Read after the bar is built, so that a rise can come only from attaching the handler.
    const int32_t before = f.dom.styleChangeCount();
    CHECK(f.dom.attachScrollBarHandler(S::handleDomEvent, bar, owner.u_.map, wheel) == Ok);
    CHECK(f.dom.styleChangeCount() > before);
    U_val down;
    REQUIRE(nodeAttribute(bar, S::buttonDown, &down) == Ok);
    REQUIRE(down.isArray());
    CHECK(down.u_.array->length() == 3);
    CHECK(down.u_.array->symbolAtIndexZ(0) == S::handleDomEvent.get());
    CHECK(down.u_.array->mapAtIndexZ(1) == owner.u_.map);
    CHECK(down.u_.array->symbolAtIndexZ(2) == S::event_.get());
    for (U_symbol* name : {S::cursorPosition.get(), S::buttonStateUp.get()}) {
      U_val v;
      CHECK(nodeAttribute(bar, name, &v) == Ok);
      CHECK(v == down);
    }
    U_val onWheel;
    CHECK((nodeAttribute(bar, S::scrollWheelDelta, &onWheel) == Ok) == wheel);
  }
  CHECK(f.dom.attachScrollBarHandler(S::handleDomEvent, nullptr, nullptr, true) == 1);
}

TEST_CASE("Thumb arithmetic", "[scrollBar]") {
  // The smallest thumb is about 1.618 times the button length, as a fraction of the track left
  // between two buttons: 100 - 2 * 14 = 72, and 22.652 / 72 = 0.3146. For a bar of 30 just 2 are
  // left, so the ratio passes 1 and is capped.
  CHECK(scrollThumbFraction(100, 14) == Approx(0.31461772).epsilon(1e-8));
  CHECK(scrollThumbFraction(30, 14) == 1.0);  // no room: the whole track
  // The position is where the thumb's middle should be, so half the thumb comes off first: (50 -
  // 10) / 100 = 0.4. For 99 that would be 0.89, but the thumb must fit, so the limit is (100 - 20)
  // / 100 = 0.8.
  struct Case {
    double position, thumb, track, expected;
  };
  // clang-format off
  const Case cases[] = {
      {50, 20, 100, 0.4},
      {5, 20, 100, 0},     // never before the track's start
      {99, 20, 100, 0.8},  // never past its end
      {50, 20, 1e-7, 0},   // a track of no length
  };
  // clang-format on
  for (const Case& c : cases)
    CHECK(scrollFractionFromThumbPosition(c.position, c.thumb, c.track) == Approx(c.expected));
}

TEST_CASE("The thumb follows the scroll position", "[scrollBar]") {
  DomFixture f;
  // The thumb is view / total, but not under the minimum, and the offset is position / total. When
  // the minimum lengthens the thumb, the offset shrinks to match: a view of 10 in 100 would leave
  // 0.9 of the track free, a thumb of 0.2 leaves 0.8, so 0.5 becomes 0.5 * 0.8 / 0.9 = 0.444.
  struct Case {
    const char* name;
    bool vertical;
    double minimum, position, view, total, thumb, offset;
  };
  // clang-format off
  const Case cases[] = {
      {"horizontal offsets are capped", false, 0.1, 90, 25, 100, 0.25, 0.75},
      {"vertical offsets are not", true, 0.1, 90, 25, 100, 0.25, 0.9},
      {"a small view gets the minimum thumb", false, 0.2, 50, 10, 100, 0.2, 0.5 * 0.8 / 0.9},
      {"a view holding everything", false, 0.1, 30, 100, 100, 1, 0},
      {"a larger view than content", true, 0.1, 30, 150, 100, 1, 0},
      {"no content", true, 0.1, 30, 25, 0, 0.1, 0},
  };
  // clang-format on
  for (const Case& c : cases) {
    INFO(c.name);
    U_map *panel = nullptr, *bar = nullptr;
    if (c.vertical) f.dom.newVerticalScrollBar(&panel, &bar, nullptr);
    else f.dom.newHorizontalScrollBar(&panel, &bar, true, nullptr);
    HeldNode heldPanel(panel), heldBar(bar);
    const int32_t before = f.dom.styleChangeCount();
    int status = c.vertical ? f.dom.setVerticalScrollBarPosition(bar, c.minimum, c.position, c.view, c.total)
                            : f.dom.setHorizontalScrollBarPosition(bar, c.minimum, c.position, c.view, c.total);
    CHECK(status == Ok);
    // Two changes, one for each fraction, even in the cases where the new values equal those a new
    // bar starts with.
    CHECK(f.dom.styleChangeCount() == before + 2);
    // The horizontal bar is built with its play button here, which puts the track at index 2.
    U_map* track = nodeChildAt(bar, c.vertical ? 1 : 2);
    U_symbol* property = c.vertical ? S::heightFraction : S::widthFraction;
    CHECK(nodeStyleProperty(nodeChildAt(track, 1), property).doublePermissiveZ() == Approx(c.thumb));
    CHECK(nodeStyleProperty(nodeChildAt(track, 0), property).doublePermissiveZ() == Approx(c.offset));
  }
  // A null bar, or below a node without the children of a bar, is refused with 1.
  CHECK(f.dom.setHorizontalScrollBarPosition(nullptr, 0.1, 0, 1, 1) == 1);
  HeldNode empty(f.dom.newElement(S::n_div));
  CHECK(f.dom.setVerticalScrollBarPosition(empty, 0.1, 0, 1, 1) == 1);
}

TEST_CASE("A horizontal bar under the application's sheet", "[scrollBar][paint]") {
  // The bar is 200 wide with a 14-point button at each end, which leaves 200 - 28 = 172 for the
  // track. The scroll position 30 of 200 gives the offset 0.15, and the thumb is 0.25 * 172 = 43,
  // well above the minimum of about 0.13.
  BarWindow b(false, false);
  K_scrollBarParts parts = b.parts();
  CHECK(parts.buttonLength == 14);
  CHECK(parts.trackLength == 172);
  CHECK(parts.minimumThumbFraction == Approx(1.61803398875 * 14 / 172));
  CHECK(parts.offsetFraction == Approx(0.15));
  CHECK(parts.thumbLength == Approx(0.25 * 172));
  // The thumb's record: the track's x plus offset times its width, a
  // quarter of its width wide, to the pixel.
  glm::dvec2 track, trackSize;
  REQUIRE(nodeMarginBoxRect(parts.track, &track, &trackSize, 1) == Ok);
  const double left = track.x + 0.15 * trackSize.x, right = left + 0.25 * trackSize.x;
  // Both edges are rounded and the width is their difference. With the track at 14 the left edge
  // is 14 + 25.8 = 39.8, so 40, and the right edge is 82.8, so 83, which gives a width of 43.
  const int x = static_cast<int>(std::floor(left + 0.5)), w = static_cast<int>(std::floor(right + 0.5)) - x;
  const std::string thumb =
      "[" + std::to_string(x) + " " + std::to_string(static_cast<int>(track.y)) + " " + std::to_string(w) + " 14 0 0]";
  Strings borders = b.w.borders();
  CHECK(std::find(borders.begin(), borders.end(), thumb) != borders.end());
  CHECK(thumb == "[40 0 43 14 0 0]");
}

TEST_CASE("Held arrow buttons repeat, stop off the button and resume on it", "[scrollBar][input]") {
  BarWindow b(false, false);
  K_scrollBarParts parts = b.parts();
  U_map* right = parts.forward;
  // The clock is set before the press because the repeat delay is counted from the press. The
  // press itself already steps once.
  b.at(10);
  CHECK(resultText(b.send(S::buttonDown, right)) == "1 1");
  CHECK(nodeHasClass(right, S::pressed));
  // Mode 2 is a held forward button and mode 1, checked at the end, a held back button.
  CHECK(b.drag.mode == 2);
  // Repeats come from pointer events sent while the button is held, judged by the clock. The first
  // is due 0.33 s after the press, at 10.33, and later ones 0.04 s after the last step: 10.36 is
  // too soon after 10.34, while 10.40 is not.
  struct Step {
    double seconds;
    bool over;
    const char* result;
  };
  // clang-format off
  const Step steps[] = {
      {10.2, true, "0 undefined"},    // before 0.33 s
      {10.34, true, "1 1"},           // the first repeat
      {10.36, true, "0 undefined"},   // under 0.04 s since
      {10.40, true, "1 1"},
      {10.45, false, "0 undefined"},  // off the button: no step, not pressed
      {10.50, true, "1 1"},           // back on it
  };
  // clang-format on
  for (const Step& s : steps) {
    INFO(s.seconds);
    b.at(s.seconds);
    CHECK(resultText(b.send(S::cursorPosition, s.over ? right : parts.track)) == s.result);
    CHECK(nodeHasClass(right, S::pressed) == s.over);
  }
  // The sounds follow the pressed look and not the steps: on at the press, off when the pointer
  // leaves, on when it returns. Repeats are silent.
  CHECK(b.sounds.played == (Strings{"hoverOn", "hoverOff", "hoverOn"}));
  CHECK(resultText(b.send(S::buttonStateUp, right)) == "0 undefined");
  CHECK_FALSE(nodeHasClass(right, S::pressed));
  CHECK(b.drag.mode == -1);
  CHECK(b.sounds.played == (Strings{"hoverOn", "hoverOff", "hoverOn", "hoverOff"}));
  // The left button steps back.
  CHECK(resultText(b.send(S::buttonDown, parts.back)) == "1 -1");
  CHECK(b.drag.mode == 1);
}

TEST_CASE("The auto-repeat throttle", "[scrollBar]") {
  int32_t state = 0;
  double time = 0;
  // State 1 waits for the longer first delay, counted from the given time; the first firing moves
  // it to 2, which uses the short one.
  startAutoRepeat(&state, &time, 5);
  CHECK(state == 1);
  CHECK(time == 5);
  // Counted from 5, the first firing comes at 5.33. After it, 5.35 is 0.02 s later and too soon,
  // and 5.37 is 0.04 s later and fires. A time before the stored one fires as well, so a clock set
  // back cannot stall a held button.
  struct Step {
    double now;
    bool fire;
    int32_t state;
  };
  // clang-format off
  const Step steps[] = {
      {5.2, false, 1}, {5.33, true, 2}, {5.35, false, 2}, {5.37, true, 2},
      {4.0, true, 2},  // the clock went backwards
  };
  // clang-format on
  for (const Step& s : steps) {
    bool fire = false;
    autoRepeatDue(&time, &state, &fire, s.now);
    CHECK(fire == s.fire);
    CHECK(state == s.state);
  }
  // A state outside 1 and 2 fires and settles at 2, so the repeat goes on normally from there.
  state = 7;
  bool fire = false;
  autoRepeatDue(&time, &state, &fire, 1);
  CHECK(fire);
  CHECK(state == 2);
}

TEST_CASE("Track presses, thumb drags, the wheel and a full thumb", "[scrollBar][input]") {
  BarWindow b(false, false);
  K_scrollBarParts parts = b.parts();
  SECTION("a track press centres the thumb on the pointer at the next move") {
    const glm::dvec2 point(120, 7);
    CHECK(resultText(b.send(S::buttonDown, parts.track, point)) == "0 undefined");
    CHECK(b.drag.mode == 0);
    // The press gave no position; the move does, although the pointer has not moved. The track
    // starts at 14, so 120 is 106 along it. Less half the thumb, 84.5 / 172 * 200 gives a scroll
    // position of about 98.3.
    K_scrollResult r = b.send(S::cursorPosition, parts.track, point);
    CHECK(r.code == 4);
    // (106 - 43 / 2) / 172 of the track, with the view a quarter of 200.
    CHECK(r.value.doublePermissiveZ() == Approx((106 - 21.5) / 172 / 0.75 * 0.75 * 200));
  }
  SECTION("a thumb press keeps the grab offset") {
    CHECK(resultText(b.send(S::buttonDown, parts.thumb, glm::dvec2(50, 7))) == "3 -1");
    // The travel is how far the thumb can move: 172 - 43 = 129. It stands for the scroll range of
    // 200 - 50 = 150.
    CHECK(b.drag.travel == Approx(172 - 43));
    // 12.9 of the 129 travel is a tenth, so the position grows by a tenth of 150, from 30 to 45.
    // The grab offset keeps the thumb from jumping to centre on the pointer.
    K_scrollResult r = b.send(S::cursorPosition, parts.thumb, glm::dvec2(50 + 12.9, 7));
    CHECK(r.code == 4);
    CHECK(r.value.doublePermissiveZ() == Approx(45));
    // Dragged far past the end: capped at total - view.
    r = b.send(S::buttonStateUp, parts.track, glm::dvec2(900, 7));
    // The release reports a last position too, before the drag ends and the mode returns to -1.
    CHECK(r.code == 4);
    CHECK(r.value.doublePermissiveZ() == Approx(150));
    CHECK(b.drag.mode == -1);
  }
  SECTION("the wheel") { CHECK(resultText(b.send(S::scrollWheelDelta, parts.track, glm::dvec2(20, 7), -3)) == "2 -3"); }
  SECTION("a view as large as the content: a full thumb, and drags give nothing") {
    // The thumb now fills the track, so its travel is 0 and there is no range to map a drag onto.
    // The parts are read again because the earlier ones measured the shorter thumb.
    b.view = 200;
    b.setPosition(0);
    parts = b.parts();
    CHECK(parts.thumbLength == parts.trackLength);
    CHECK(resultText(b.send(S::buttonDown, parts.thumb, glm::dvec2(50, 7))) == "0 undefined");
    CHECK(resultText(b.send(S::cursorPosition, parts.thumb, glm::dvec2(80, 7))) == "0 undefined");
    CHECK(resultText(b.send(S::buttonStateUp, parts.thumb, glm::dvec2(80, 7))) == "0 undefined");
  }
  SECTION("an event for another node is left alone") {
    // Built by hand because send() always names the bar as the handler node and requires the event
    // to be handled.
    U_val event = U_val::newMap();
    event.u_.map->setAtKey(S::eventType.get(), U_val(S::buttonDown.get()));
    event.u_.map->setAtKey(S::deepestHandlerNode.get(), U_val(parts.track));
    bool handled = false;
    K_scrollResult result;
    // A marker value: finding 9 afterwards proves that the handler did not write to the result.
    result.code = 9;
    CHECK(handleScrollBarEvent(&handled, b.soundContext, b.w.window, event.u_.map, b.bar, false, false, &b.drag, b.view,
                               b.total, &result) == 1);
    CHECK_FALSE(handled);
    CHECK(result.code == 9);
  }
}

TEST_CASE("The play button", "[scrollBar][input]") {
  BarWindow b(false, true);
  K_scrollBarParts parts = b.parts();
  REQUIRE(parts.play);
  // The play button takes another 14 points from the track: 172 - 14 = 158.
  CHECK(parts.trackLength == 158);
  CHECK(resultText(b.send(S::buttonDown, parts.play)) == "0 undefined");
  CHECK(nodeHasClass(parts.play, S::pressed));
  CHECK(b.drag.mode == 3);
  SECTION("released on it: code 5") {
    // The action comes at the release and not at the press, so moving off the button before
    // letting go cancels it.
    CHECK(resultText(b.send(S::buttonStateUp, parts.play)) == "5 undefined");
    CHECK(b.sounds.played == (Strings{"hoverOn", "hoverOff"}));
  }
  SECTION("moved off, released elsewhere: nothing") {
    CHECK(resultText(b.send(S::cursorPosition, parts.track)) == "0 undefined");
    CHECK_FALSE(nodeHasClass(parts.play, S::pressed));
    CHECK(resultText(b.send(S::buttonStateUp, parts.track)) == "0 undefined");
    // The off sound came when the pointer left; the release elsewhere does not play it again.
    CHECK(b.sounds.played == (Strings{"hoverOn", "hoverOff"}));
  }
  CHECK_FALSE(nodeHasClass(parts.play, S::pressed));
}

TEST_CASE("A vertical bar steps and drags along its height", "[scrollBar][input]") {
  BarWindow b(true, false);
  K_scrollBarParts parts = b.parts();
  CHECK(parts.trackLength == 172);
  CHECK(parts.offsetFraction == Approx(0.15));
  CHECK(resultText(b.send(S::buttonDown, parts.forward)) == "1 1");
  // Ends the hold on the arrow button, so that the thumb press below starts a gesture of its own.
  CHECK(resultText(b.send(S::buttonStateUp, parts.forward)) == "0 undefined");
  glm::dvec2 thumb = b.middle(parts.thumb);
  CHECK(resultText(b.send(S::buttonDown, parts.thumb, thumb)) == "3 -1");
  // The 500 points sideways have no effect: a vertical bar reads the y coordinate alone. 12.9 down
  // is a tenth of the travel of 129, which takes the position from 30 to 45.
  K_scrollResult r = b.send(S::cursorPosition, parts.thumb, thumb + glm::dvec2(500, 12.9));
  CHECK(r.code == 4);
  CHECK(r.value.doublePermissiveZ() == Approx(45));
}

TEST_CASE("The application's table and scroll-bar sheets read as rule arrays", "[scrollBar][table]") {
  for (const char16_t* sheet : {u"kml/k_scroll_bar_style.kss", u"kml/k_table_style01.kss", u"kml/k_table_style01b.kss",
                                u"kml/k_table_style01c.kss"}) {
    INFO(printedValue(U_val(sheet)));
    U_val rules = applicationSheet(sheet);
    CHECK(looksLikeStyleRules(rules));
    // Needed before the next line reads the array member, as the check above it lets the test go
    // on after a failure.
    REQUIRE(rules.isArray());
    CHECK(rules.u_.array->length() > 0);
  }
}
