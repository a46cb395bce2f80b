// Input to documents through the headless window's event entry: handler
// expressions and their points, merging in the queue with a stale layout,
// keys that never wait, zoom by rem steps, the pointer capture and the hover
// capture, the mouse timer, input actions parked and queued, a handler that
// destroys a document or drains again, a scroll bar reaching its owner
// through handleDomEvent, and the dialog sheets.
#include "dom_test_support.h"
#include "input_test_support.h"
#include "k/dom/k_input_event.h"
#include "k/dom/k_scroll_bar.h"
#include "k/dom/k_style_rules.h"
#include "k/platform/k_callback_handler_api.h"
#include "k/platform/k_handle_dom_event_api.h"

using namespace records;

namespace {

// All three handlers write the same global but store different parts of the position: a press
// stores x, a release y and a move x + y. The number in a_ therefore tells both which handler ran
// and which coordinate it was given.
const char16_t* const kHandlerDocument =
    u"[kml [body [buttonStateUp [setq a_ event_.eventData.[1]]] [buttonDown [setq a_ event_.eventData.[0]]]"
    u" [cursorPosition [setq a_ [+ event_.eventData.[0] event_.eventData.[1]]]]"
    u" [style {[widthFraction 1.0] [height 200.0] [borderSize 1]}] \"Hello World!\"]]";

// A div that counts what reaches it, and a body that counts the moves it gets.
const char16_t* const kCountingDocument =
    u"[kml [body [style {[height 900]}] [cursorPosition [setq bodyMoves_ [+ bodyMoves_ 1]]]"
    u" [div [id d] [style {[width 100] [height 100]}]"
    u"  [buttonDown [setq downs_ [+ downs_ 1]]] [cursorPosition [setq moves_ [+ moves_ 1]]]"
    u"  [buttonStateUp [setq ups_ [+ ups_ 1]]]]"
    u" [div [style {[width 100] [height 20]}] [button [id menu1] [rifling true] \"One\"]]"
    u" [div [style {[width 100] [height 20]}] [button [id menu2] [rifling true] \"Two\"]]"
    u" [div [button [id act] [inputAction [setq act_ [+ act_ 1]]] [asyncInputAction [setq order_ [+ [* order_ 10] 1]]]"
    u"   \"Act\"]"
    u"  [button [id act2] [asyncInputAction [setq order_ [+ [* order_ 10] 2]]] \"Second\"]]]]";
// Buttons as boxes, so that their centres can be found.
const char16_t* const kButtonRules = u"[[button {[display inlineBlock] [width 60] [height 16]}]]";

// Reads a counter that a handler has written. An undefined global fails the test at REQUIRE and is
// not taken for 0, so the counters have to be set by zeroCounters before they are read.
int32_t globalInt(InputWindow& w, const char16_t* name) {
  U_val v = w.global(name);
  REQUIRE(v.isNumber());
  int value = 0;
  v.intPermissive(&value);
  return value;
}

// The handlers of kCountingDocument add to the old value of their counter, so each counter needs a
// number before the first event arrives. The tests call this before they load the document.
void zeroCounters(InputWindow& w) {
  for (const char16_t* name : {u"bodyMoves_", u"downs_", u"moves_", u"ups_", u"act_", u"order_"})
    w.setGlobal(name, U_val(0));
}

}  // namespace

TEST_CASE("Handlers get the event's position in points", "[input]") {
  InputWindow w;
  w.window->pixelsPerInch_ = 96;
  w.window->setClientSize({200, 7000000});
  // 99 is a start value that cannot pass: times 4/3 it gives 132, which matches none of the
  // expected 91, 92 and 183. A handler that never ran is thus noticed.
  w.setGlobal(u"a_", U_val(99));
  w.load(kHandlerDocument);
  // At 96 pixels per inch one point is 4/3 pixels. The press at pixel 91 reaches the handler as
  // 68.25 points, and 68.25 * 4/3 gives 91 again; the move's sum is 68.25 + 69 = 137.25 points, or
  // 183 pixels.
  const double pointsToPixels = 96.0 / 72;
  w.send(press(91, 92));
  CHECK(w.global(u"a_").doublePermissiveZ() * pointsToPixels == Approx(91).margin(0.1));
  w.send(release(91, 92));
  CHECK(w.global(u"a_").doublePermissiveZ() * pointsToPixels == Approx(92).margin(0.1));
  w.send(move(91, 92));
  CHECK(w.global(u"a_").doublePermissiveZ() * pointsToPixels == Approx(183).margin(0.1));
  CHECK(w.window->pendingEventCount() == 0);
}

TEST_CASE("Waiting moves, wheel steps and timers merge; keys do not wait for layout", "[input]") {
  InputWindow w;
  w.load(u"[kml [body [input [id i] [value \"lion\"]] \"text\"]]");

  SECTION("the queue of a stale layout") {
    // From here records wait in the queue until the paint below, so each step can look at their
    // number and order.
    w.stale();
    w.send(move(10, 10));
    // The second move merges with the waiting one, so the count stays at 1.
    w.send(move(11, 11));
    CHECK(w.window->pendingEventCount() == 1);
    w.send(key(65));
    CHECK(w.window->pendingEventCount() == 2);
    // The key stands between this move and the earlier one, so they do not merge. Otherwise the
    // key would be handled with the pointer at a place it had not yet reached.
    w.send(move(12, 12));
    CHECK(w.window->pendingEventCount() == 3);
    w.send(timer(7000));
    REQUIRE(w.window->pendingEventCount() == 4);
    CHECK(w.window->pendingEventAt(3)->type == K_platformEvent::TypeTimer);
    // A timer with another id is a record of its own, and it goes in front of the timer already
    // waiting: 8000 at index 3, 7000 at index 4.
    w.send(timer(8000));
    REQUIRE(w.window->pendingEventCount() == 5);
    CHECK(w.window->pendingEventAt(3)->x == 8000);
    CHECK(w.window->pendingEventAt(4)->x == 7000);
    // Both ids are already waiting, so these two ticks add nothing.
    w.send(timer(8000));
    w.send(timer(7000));
    CHECK(w.window->pendingEventCount() == 5);
    // The wheel record also goes in front of the timers. The queue is now move, key, move, wheel,
    // timer 8000, timer 7000.
    w.send(wheel(5));
    REQUIRE(w.window->pendingEventCount() == 6);
    CHECK(w.window->pendingEventAt(3)->type == K_platformEvent::TypeWheel);
    // Wheel records merge by adding their steps, 5 + 5 = 10. The sum is read as a signed number
    // because steps can be negative.
    w.send(wheel(5));
    CHECK(static_cast<int32_t>(w.window->pendingEventAt(3)->extra1) == 10);
    // Unlike the key, the wheel and timer records do not keep moves apart: this move merges into
    // the one at index 2, past three later records, and keeps that place in the order.
    w.send(move(60, 13));
    REQUIRE(w.window->pendingEventCount() == 6);
    CHECK(w.window->pendingEventAt(2)->x == 60);
    CHECK(w.window->pendingEventAt(2)->type == K_platformEvent::TypePointerMove);
    // Painting brings the layout up to date and then drains the whole queue.
    w.paint();
    CHECK(w.window->pendingEventCount() == 0);
    // The key (no node has the focus) and both timers went to the window.
    REQUIRE(w.handlers.seen.size() == 3);
    CHECK(w.handlers.seen[0].x == 65);
    CHECK(w.handlers.seen[1].x == 8000);
    CHECK(w.handlers.seen[2].x == 7000);
  }
  SECTION("keys of a focused input are dispatched at once") {
    // The focus is set while the layout is still current. With a focused input the keys skip the
    // queue although the layout is stale, and none is handed back to the window.
    REQUIRE(w.window->setFocus(w.byId(u"i"), true) == Ok);
    w.stale();
    w.send(key(65));
    w.send(key(65));
    CHECK(w.window->pendingEventCount() == 0);
    CHECK(w.handlers.seen.empty());
  }
  SECTION("Control with the wheel is consumed; plain wheel records merge") {
    // Each step multiplies the rem size by 1.1, starting from 10 points: 11, 12.1, 13.31. These
    // records are used up as zoom and never reach the queue.
    for (int i = 0; i < 3; ++i) w.send(wheel(1, kControl));
    CHECK(w.window->pendingEventCount() == 0);
    CHECK(w.window->emToPoints_ == Approx(10 * 1.1 * 1.1 * 1.1));
    w.stale();
    for (int i = 0; i < 3; ++i) w.send(wheel(2));
    REQUIRE(w.window->pendingEventCount() == 1);
    CHECK(static_cast<int32_t>(w.window->pendingEventAt(0)->extra1) == 6);
  }
  SECTION("timers other than the mouse timer's go back to the window at once") {
    w.stale();
    // The queue is empty here, so the tick passes straight through. In the first section the
    // timers 7000 and 8000 came in behind waiting records and had to queue.
    w.send(timer(42));
    CHECK(w.window->pendingEventCount() == 0);
    REQUIRE(w.handlers.seen.size() == 1);
    CHECK(w.handlers.seen[0].x == 42);
  }
  SECTION("a record of an unknown type is dropped behind others") {
    w.stale();
    // The move makes the queue non-empty, so that the unknown record would have to be placed
    // behind something. queueEvent answers 1 for it and the move stays the only entry.
    w.send(move(1, 1));
    CHECK(w.window->queueEvent(make(40)) == 1);
    CHECK(w.window->pendingEventCount() == 1);
  }
}

TEST_CASE("Control zooms the document by rem steps", "[input][rem]") {
  InputWindow w;
  // One key pressed with Control under one set of flags. The flags turn groups of zoom keys off: 2
  // takes out 107, 187, 109 and 189 but leaves the arrows 38 and 40, while 4 takes out the arrows
  // and leaves the others.
  struct Case {
    int32_t key;
    uint32_t flags;
    double factor;  // 1: not a zoom key under these flags
  };
  // The step down is 1 / 1.1, not 0.9, so that one step up and one step down lead back to the same
  // size.
  const double up = 1.1, down = 0.9090909090909091;
  // clang-format off
  const Case cases[] = {
      {107, 0, up}, {187, 0, up}, {38, 0, up}, {109, 0, down}, {189, 0, down}, {40, 0, down},
      {107, 2, 1}, {187, 2, 1}, {109, 2, 1}, {189, 2, 1}, {38, 2, up}, {40, 2, down},
      {38, 4, 1}, {40, 4, 1}, {107, 4, up}, {109, 4, down},
      {65, 0, 1},
  };
  // clang-format on
  w.load(u"[kml [body \"zoom\"]]");
  for (const Case& c : cases) {
    INFO("key " << c.key << " flags " << c.flags);
    // Each case starts again from 10. Otherwise the factors of earlier cases would pile up and
    // could run into the limits of the zoom.
    w.window->emToPoints_ = 10;
    w.window->setZoomInputFlags(c.flags);
    w.send(key(c.key, kControl));
    CHECK(w.window->emToPoints_ == Approx(10 * c.factor));
  }
  w.window->emToPoints_ = 10;
  // Flag 1 turns off zooming by the wheel, so the size stays at exactly 10.
  w.window->setZoomInputFlags(1);
  w.send(wheel(1, kControl));
  CHECK(w.window->emToPoints_ == 10);
  // Turning all zoom input off sets the three flags together: 1 + 2 + 4 = 7.
  w.window->disableZoomInput();
  CHECK(w.window->zoomInputFlags() == 7);
}

TEST_CASE("Rem steps stop at 40 and 5, each step tested by itself", "[input][rem]") {
  InputWindow w;
  SECTION("before any document is set") {
    // No document has been loaded, yet the window takes the zoom step: 10 * 1.1 = 11.
    w.send(wheel(1, kControl));
    CHECK(w.window->emToPoints_ == Approx(11));
  }
  SECTION("up to 40") {
    w.window->emToPoints_ = 30;
    // Four steps are asked for and three are made: 33, 36.3, 39.93. The fourth would give 43.92,
    // above 40, so it is left out whole and the size is not set to 40.
    w.send(wheel(4, kControl));
    CHECK(w.window->emToPoints_ == Approx(30 * 1.1 * 1.1 * 1.1));
    // A key step obeys the same limit: 39.93 * 1.1 is above 40, so nothing changes.
    w.send(key(107, kControl));
    CHECK(w.window->emToPoints_ == Approx(39.93));
  }
  SECTION("down to 5") {
    w.window->emToPoints_ = 6;
    // The first step gives 6 / 1.1 = 5.45. A second would give 4.96, below 5, so it and the third
    // are left out.
    w.send(wheel(-3, kControl));
    CHECK(w.window->emToPoints_ == Approx(6 / 1.1));
    w.send(key(40, kControl));
    CHECK(w.window->emToPoints_ == Approx(6 / 1.1));
  }
}

TEST_CASE("A press captures its node until the release", "[input][capture]") {
  InputWindow w;
  zeroCounters(w);
  w.load(kCountingDocument, kButtonRules);
  U_map* d = w.byId(u"d");
  // The point lies inside d, which is 100 by 100 and stands at the top of the body.
  w.send(press(50, 50));
  CHECK(globalInt(w, u"downs_") == 1);
  // The attribute holds the button of the capture, 1 for this press. The hover capture in the next
  // test stores 0 instead, in line with its captureButtons() of 0.
  CHECK(attribute(d, u"capture") == "1");
  CHECK(w.window->capturedNode() == d);
  // The pointer is far outside d, but the capture still sends the move there, and the body's own
  // handler does not count it.
  w.send(move(500, 500, 1));
  CHECK(globalInt(w, u"moves_") == 1);
  CHECK(globalInt(w, u"bodyMoves_") == 0);
  w.send(release(500, 500));
  CHECK(globalInt(w, u"ups_") == 1);
  CHECK(attribute(d, u"capture") == "undefined");
  CHECK(w.window->capturedNode() == nullptr);
  // The same point as before, now without a capture: the move goes to the body, which lies under
  // it, and d's count stays at 1.
  w.send(move(500, 500));
  CHECK(globalInt(w, u"moves_") == 1);
  CHECK(globalInt(w, u"bodyMoves_") == 1);
}

TEST_CASE("A rifling button's hover capture ends when the pointer leaves it", "[input][capture]") {
  InputWindow w;
  zeroCounters(w);
  w.load(kCountingDocument, kButtonRules);
  U_map* menu2 = w.byId(u"menu2");
  glm::ivec2 over = w.centre(menu2);
  w.send(move(over.x, over.y));
  CHECK(hasClass(menu2, u"pressed"));
  CHECK(attribute(menu2, u"capture") == "0");
  CHECK(w.sounds.played == std::vector<std::string>({"menuItem 1"}));
  w.paint();
  CHECK(w.window->capturedNode() == menu2);
  CHECK(w.window->captureButtons() == 0);
  // The count is taken here and compared as a difference, so the check does not depend on whether
  // the moves so far reached the body.
  const int32_t before = globalInt(w, u"bodyMoves_");
  // This one move does two jobs: it ends the hover capture of menu2 and is then delivered a second
  // time by position.
  w.send(move(500, 500));
  w.paint();
  CHECK_FALSE(hasClass(menu2, u"pressed"));
  CHECK(attribute(menu2, u"capture") == "undefined");
  CHECK(w.window->capturedNode() == nullptr);
  // The second pass gave the move to the node under the pointer.
  CHECK(globalInt(w, u"bodyMoves_") == before + 1);
  CHECK(w.window->pendingEventCount() == 0);
}

TEST_CASE("The mouse timer follows held buttons and stops 500 ms after the last activity", "[input][timer]") {
  InputWindow w;
  zeroCounters(w);
  w.load(kCountingDocument, kButtonRules);
  InputPlatform& p = *w.platform;
  w.send(press(50, 50));
  // The press starts the timer. An id of 0 stands for no timer, which is also how the end of the
  // timer is checked below. Intervals are in seconds, so 0.05 is 50 ms.
  const uint32_t id = w.window->mouseTimerId();
  REQUIRE(id != 0);
  CHECK(p.intervals[id] == Approx(0.05));
  // No move or release is sent from here on. Each tick polls the platform for buttons and pointer,
  // so setting these two fields is what drives the window.
  p.buttons = 1;
  p.pointer = {60, 60};
  // While the button is held each tick delivers a move to d, even though the pointer rests at the
  // same place.
  for (int i = 1; i <= 3; ++i) {
    p.now += 0.05;
    REQUIRE(p.fire(id));
    CHECK(globalInt(w, u"moves_") == i);
  }
  // Released outside the window: the timer sends the release.
  p.buttons = 0;
  // The tick finds no button down and makes up the release itself. The capture carries it to d
  // although the pointer is outside the client area.
  p.pointer = {2000, 50};
  p.now += 0.05;
  REQUIRE(p.fire(id));
  CHECK(globalInt(w, u"ups_") == 1);
  CHECK(w.window->capturedNode() == nullptr);
  p.pointer = {60, 60};
  // 0.3 s after the release is within the 500 ms, so the timer lives on. The next 0.25 s make 0.55
  // s, and that tick removes it.
  p.now += 0.3;
  REQUIRE(p.fire(id));
  CHECK(w.window->mouseTimerId() == id);
  p.now += 0.25;
  REQUIRE(p.fire(id));
  CHECK(w.window->mouseTimerId() == 0);
  CHECK(p.timers.count(id) == 0);
  // The ticks after the release sent no moves, although the pointer was back over d.
  CHECK(globalInt(w, u"moves_") == 3);
}

TEST_CASE("The mouse timer leaves a release outside to the window system while an item is dragged",
          "[input][timer][drag]") {
  struct Case {
    const char* name;
    bool dragged;
    bool pressWaits;  // the press waits for the layout when the timer polls
  };
  for (const Case& c : {Case{"without a dragged item the poll ends the press", false, false},
                        Case{"with a dragged item the release comes from the window system", true, false},
                        Case{"a press still waiting: the release comes from the window system", false, true}}) {
    SECTION(c.name) {
      InputWindow w;
      zeroCounters(w);
      w.load(kCountingDocument, kButtonRules);
      InputPlatform& p = *w.platform;
      // The layout has to be stale before the press is sent; otherwise the press would be handled
      // at once and nothing would wait when the timer polls.
      if (c.pressWaits) w.stale();
      w.send(press(50, 50));
      const uint32_t id = w.window->mouseTimerId();
      REQUIRE(id != 0);
      CHECK(globalInt(w, u"downs_") == (c.pressWaits ? 0 : 1));
      if (c.dragged) REQUIRE(p.setDragPayload(U::internSymbol(u"part"), U_val(7)) == Ok);
      // The button is up over another window before the release is read.
      p.buttons = 0;
      p.pointer = {2000, 50};
      p.now += 0.05;
      REQUIRE(p.fire(id));
      if (c.pressWaits) {
        // The press is handled (and may start a drag) before any release.
        w.paint();
        CHECK(globalInt(w, u"downs_") == 1);
        // The payload is set only after the tick. During the poll it was thus the waiting press
        // alone that held the release back, not a drag.
        REQUIRE(p.setDragPayload(U::internSymbol(u"part"), U_val(7)) == Ok);
      }
      U_symbol* type = nullptr;
      if (!c.dragged && !c.pressWaits) {
        CHECK(globalInt(w, u"ups_") == 1);
        CHECK(w.window->capturedNode() == nullptr);
      } else {
        // The tick saw the button up but sent no release: d still has the capture and the payload
        // is still there for a drop.
        CHECK(globalInt(w, u"ups_") == 0);
        CHECK(w.window->capturedNode() == w.byId(u"d"));
        CHECK(p.dragPayload(&type, nullptr) == Ok);
        // The release itself ends the press; a drop no window took ends there.
        w.send(release(2000, 50));
        CHECK(globalInt(w, u"ups_") == 1);
        CHECK(w.window->capturedNode() == nullptr);
        CHECK(p.dragPayload(&type, nullptr) != Ok);
      }
    }
  }
}

TEST_CASE("A requested pointer event comes at the next tick", "[input][timer]") {
  InputWindow w;
  zeroCounters(w);
  w.load(kCountingDocument, kButtonRules);
  InputPlatform& p = *w.platform;
  p.pointer = {50, 50};
  // No button is pressed here; the request itself starts the timer. It is good for one event: the
  // first tick delivers a move, the second none.
  CHECK(w.window->requestCursorEvent() == Ok);
  REQUIRE(p.fire(w.window->mouseTimerId()));
  CHECK(globalInt(w, u"moves_") == 1);
  REQUIRE(p.fire(w.window->mouseTimerId()));
  CHECK(globalInt(w, u"moves_") == 1);
}

TEST_CASE("Applying a button parks its action and queues its asynchronous one", "[input][actions]") {
  InputWindow w;
  zeroCounters(w);
  w.load(kCountingDocument, kButtonRules);
  // The click runs the plain action before it returns and leaves nothing parked. The asynchronous
  // action only enters the queue, so order_ is still 0.
  w.click(w.byId(u"act"));
  CHECK(globalInt(w, u"act_") == 1);
  CHECK(w.window->parkedInputAction().isUndefined());
  CHECK(hasClass(w.byId(u"act"), u"applied"));
  CHECK(globalInt(w, u"order_") == 0);
  w.click(w.byId(u"act2"));
  const uint32_t id = w.window->asyncCommandTimerId();
  REQUIRE(id != 0);
  CHECK(w.platform->intervals[id] == Approx(0.1));
  // One tick runs both queued actions, oldest first. Each appends its digit: 0 * 10 + 1 = 1, then
  // 1 * 10 + 2 = 12. The reverse order would give 21.
  REQUIRE(w.platform->fire(id));
  CHECK(globalInt(w, u"order_") == 12);
  CHECK(w.window->asyncCommands()->length() == 0);
  // The timer keeps running while the document lives.
  CHECK(w.platform->timers.count(id) == 1);
}

namespace {

// Functions defined in the evaluator are plain function pointers with no room for test data, so
// they find their objects through these globals. The test sets them before the event is sent.
InputWindow* gWindow = nullptr;
K_domApi* gDoomed = nullptr;

// Runs as a script function in the middle of draining. It clears the global so that the test can
// tell that the handler ran.
void destroyDoomed(U_array*, const U_val&, U_evaluator* ev) {
  delete gDoomed;
  gDoomed = nullptr;
  ev->setValue(U_val(true));
}

// Calls the drain from inside a handler and hands its status back to the script as a number, which
// the document stores in nested_.
void drainAgain(U_array*, const U_val&, U_evaluator* ev) {
  K_platformEvent record;
  bool pass = false, stop = false;
  ev->setValue(U_val(gWindow->window->dispatchQueuedEvents(&record, &pass, &stop)));
}

}  // namespace

TEST_CASE("A handler that destroys a document stops the draining; a nested drain is refused", "[input]") {
  InputWindow w;
  gWindow = &w;
  w.evaluator->defineFunction(U::internSymbol(u"destroyDoomed"), destroyDoomed, true);
  w.evaluator->defineFunction(U::internSymbol(u"drainAgain"), drainAgain, true);
  SECTION("destroyed") {
    // This is a second document on the same platform, not the one whose handler runs. Destroying
    // any document is enough to stop the drain.
    gDoomed = new K_domApi(w.platform.get());
    w.load(u"[kml [body [style {[height 100]}] [buttonDown [destroyDoomed]]]]");
    // With a current layout the press would be handled when it is sent, before the two characters
    // could queue up behind it.
    w.stale();
    w.send(press(10, 10));
    w.send(character(65));
    w.send(character(66));
    CHECK(w.window->pendingEventCount() == 3);
    w.paint();
    CHECK(gDoomed == nullptr);
    // Only the press was taken out. The characters keep their order and wait for a later drain.
    CHECK(w.window->pendingEventCount() == 2);
    CHECK(w.window->pendingEventAt(0)->x == 65);
  }
  SECTION("nested") {
    w.load(u"[kml [body [style {[height 100]}] [buttonDown [setq nested_ [drainAgain]]]]]");
    // The layout is current, so the press is dispatched at once and the handler's call meets a
    // drain already under way. It answers 1.
    w.send(press(10, 10));
    CHECK(w.global(u"nested_").isInt());
    CHECK(printedValue(w.global(u"nested_")) == "1");
  }
  gWindow = nullptr;
}

TEST_CASE("Without a renderer nothing is drained and no zoom key is taken", "[input]") {
  InputWindow w;
  w.load(u"[kml [body \"x\"]]");
  K_platformEvent record;
  bool pass = false, stop = false;
  // The record goes directly into the queue here, not through the window's event entry. With no
  // renderer the drain answers 1 and the rem size keeps its 10 points.
  CHECK(w.window->queueEvent(key(107, kControl)) == Ok);
  CHECK(w.window->pendingEventCount() == 1);
  CHECK(w.window->dispatchQueuedEvents(&record, &pass, &stop) == 1);
  CHECK(w.window->emToPoints_ == 10);
}

namespace {

// An event owner whose handleDomEvent interprets events of its scroll bar.
struct BarOwner : U_objectApi, K_handleDomEventApi {
  K_domApi* dom = nullptr;
  U_map* bar = nullptr;
  // The drag state belongs to the owner and is passed by address to each call, so it carries over
  // from one event to the next.
  K_scrollDragState drag;
  std::vector<std::string> results;
  // The cast matters: the caller gets a bare void pointer, and the K_handleDomEventApi part of
  // this object need not start at the same address as the object. Other names get null.
  void* queryInterface(U_symbol* name, U_map*, void*) override {
    return name == S::handleDomEventApi.get() ? static_cast<K_handleDomEventApi*>(this) : nullptr;
  }
  // Passes the event on to the scroll bar code and notes the outcome as "code value". The answer
  // tells the dispatcher whether the event was handled; results gets an entry only when the call
  // returns Ok.
  U_val handleDomEvent(U_map* event) override {
    bool handled = false;
    K_scrollResult result;
    if (handleScrollBarEvent(&handled, U_val(), dom, event, bar, false, false, &drag, 50, 200, &result) == Ok)
      results.push_back(std::to_string(result.code) + " " + printedValue(result.value));
    return U_val(handled);
  }
};

}  // namespace

TEST_CASE("A scroll bar's press reaches its owner through handleDomEvent", "[input][scrollBar]") {
  // The owner outlives the window: the document's handler map still names it
  // when the window releases its nodes.
  BarOwner owner;
  InputWindow w;
  w.load(u"[kml [div [style {[width 200]}]]]");
  U_val rules = applicationSheet(u"kml/k_scroll_bar_style.kss");
  // This has to hold before the next line, which reads the union's array member without a check.
  REQUIRE(looksLikeStyleRules(rules));
  w.window->addStyleRules(rules.u_.array, false);
  owner.dom = w.window;
  // The handler is attached through a map, so the owner is wrapped in an object map, from which
  // its interface can be asked for.
  U_val ownerMap = U_val::newObjectMap(S::a, &owner, &owner);
  U_map *panel = nullptr, *bar = nullptr;
  w.window->newHorizontalScrollBar(&panel, &bar, false, nullptr);
  owner.bar = bar;
  U_map* box = w.window->findNodeWithTag(nullptr, S::n_div);
  REQUIRE(w.window->appendChild(box, panel) == Ok);
  REQUIRE(w.window->appendChild(box, bar) == Ok);
  REQUIRE(w.window->attachScrollBarHandler(S::handleDomEvent, bar, ownerMap.getMapZ(), false) == Ok);
  // The bar's parts have no boxes to find a centre in until the layout has run.
  w.paint();
  K_scrollBarParts parts;
  REQUIRE(scrollBarPartsOfPanel(bar, false, false, &parts) == Ok);
  glm::ivec2 forward = w.centre(parts.forward);
  w.send(press(forward.x, forward.y));
  CHECK(owner.results == std::vector<std::string>({"1 1"}));
  // The test holds its own references to both nodes, apart from those of the tree they were
  // appended to, and gives them back here.
  K_domApi::releaseNode(&panel);
  K_domApi::releaseNode(&bar);
}

TEST_CASE("The dialog sheets read as rule arrays; all seven application sheets answer", "[input][sheets]") {
  for (const char16_t* sheet :
       {u"kml/k_dialog_style01.kss", u"kml/k_dialog_style01b.kss", u"kml/k_dialog_style01c.kss"}) {
    INFO(printedValue(U_val(sheet)));
    U_val rules = applicationSheet(sheet);
    CHECK(looksLikeStyleRules(rules));
    // REQUIRE and not CHECK, because the next line reads the array member and must not run for a
    // value of another kind.
    REQUIRE(rules.isArray());
    CHECK(rules.u_.array->length() > 0);
  }
  for (const char16_t* sheet : {u"kml/k_scroll_bar_style.kss", u"kml/k_table_style01.kss", u"kml/k_table_style01b.kss",
                                u"kml/k_table_style01c.kss", u"kml/k_dialog_style01.kss", u"kml/k_dialog_style01b.kss",
                                u"kml/k_dialog_style01c.kss"}) {
    INFO(printedValue(U_val(sheet)));
    CHECK(applicationSheet(sheet).isDefined());
  }
}

TEST_CASE("The dialog sheets style a dialog's states", "[input][sheets]") {
  InputWindow w;
  for (const char16_t* sheet :
       {u"kml/k_dialog_style01.kss", u"kml/k_dialog_style01b.kss", u"kml/k_dialog_style01c.kss"}) {
    U_val rules = applicationSheet(sheet);
    REQUIRE(rules.isArray());
    w.window->addStyleRules(rules.u_.array, false);
  }
  w.load(u"[kml [body [button [id ok] \"Okay\"] [input [id i] [value \"text\"]] [checkbox [id c]]]]");
  U_map* ok = w.byId(u"ok");
  K_nob* nob = K_nob::of(ok);
  REQUIRE(nob);
  // The colour before the press is kept for comparison, so the test does not depend on the colours
  // a sheet uses.
  const uint32_t plain = nob->style_.backgroundColor;
  w.send(press(w.centre(ok).x, w.centre(ok).y));
  // The press only changes the node's class; the new background shows in nob's style after this
  // paint.
  w.paint();
  CHECK(hasClass(ok, u"pressed"));
  CHECK(nob->style_.backgroundColor != plain);
  CHECK(K_nob::of(w.byId(u"c"))->style_.borderSize[0] > 0);
  CHECK(K_nob::of(w.byId(u"i"))->style_.borderSize[0] > 0);
}

TEST_CASE("Losing the window's focus or a press on the frame takes the focus from the focused node", "[input]") {
  struct Case {
    const char* what;
    int32_t type;
  };
  for (Case c : {Case{"the window lost the focus", K_platformEvent::TypeFocusLost},
                 Case{"a press outside the client area", K_platformEvent::TypeFrameButtonDown}}) {
    INFO(c.what);
    InputWindow w;
    // Two inputs for the two ways: i has a losingFocus handler of its own, j has none and gets the
    // default, which drops the focus.
    w.load(u"[kml [body [input [id i] [value \"v\"] [losingFocus [setq lost_ 1]]] [input [id j] [value \"w\"]]]]");
    REQUIRE(w.window->setFocus(w.byId(u"j"), true) == Ok);
    w.paint();
    w.send(make(c.type));
    CHECK(w.focused() == nullptr);
    CHECK(w.window->pendingEventCount() == 0);
    // Without a focused node the record goes to the window.
    w.send(make(c.type));
    CHECK(w.handlers.seen.size() == 1);
    // A node's own losingFocus handler runs instead of the default.
    REQUIRE(w.window->setFocus(w.byId(u"i"), true) == Ok);
    w.paint();
    w.send(make(c.type));
    CHECK(printedValue(w.global(u"lost_")) == "1");
    // The handler only sets lost_ and does not give up the focus, so i keeps it. This shows that
    // the default did not run as well.
    CHECK(w.focused() == w.byId(u"i"));
  }
}

TEST_CASE("Keys without a focused node go to the first node that handles them", "[input]") {
  InputWindow w;
  // The first div's specialKeyDown is false, which does not count as a handler. The search goes on
  // to k, and characters find the third div in the same way.
  w.load(
      u"[kml [body [div [specialKeyDown false]] [div [id k] [specialKeyDown [setq key_ event_.eventData]]]"
      u" [div [character [setq char_ event_.eventData]]]]]");
  w.send(key(113));
  CHECK(printedValue(w.global(u"key_")) == "113");
  w.send(character('z'));
  CHECK(printedValue(w.global(u"char_")) == "122");
  // A key that is no special key, without focus, goes to the window.
  w.send(key(70));
  REQUIRE(w.handlers.seen.size() == 1);
  CHECK(w.handlers.seen[0].x == 70);
}

namespace {

// [consume event]: the handler takes the event (its node paths go).
void consume(U_array* args, const U_val&, U_evaluator* ev) {
  // An argument that is missing or no map is passed over, and the function still answers true.
  // What marks the event as taken is the clearing of its node paths, not this answer.
  if (args && args->length() > 0 && args->elementAsValue(0).isMap())
    clearEventNodePaths(args->elementAsValue(0).getMapZ());
  ev->setValue(U_val(true));
}

}  // namespace

TEST_CASE("The notification handler runs after a handler that left the event alone", "[input]") {
  InputWindow w;
  w.evaluator->defineFunction(U::internSymbol(u"consume"), consume, true);
  w.setGlobal(u"notes_", U_val(0));
  w.load(
      u"[kml [body [style {[height 300]}] [div [id a] [style {[height 100]}] [buttonDown [setq pressed_ true]]"
      u" [buttonDownNotification [setq notes_ [+ notes_ 1]]]]"
      u" [div [id b] [style {[height 100]}] [buttonDown [consume event_]]"
      u" [buttonDownNotification [setq notes_ [+ notes_ 100]]]]]]");
  // The two divs are 100 high and stacked, so y = 10 hits a and y = 150 hits b.
  w.send(press(10, 10));
  w.send(release(10, 10));
  CHECK(printedValue(w.global(u"notes_")) == "1");
  w.send(press(10, 150));
  w.send(release(10, 150));
  // Had the notification of b run too, notes_ would be 101.
  CHECK(printedValue(w.global(u"notes_")) == "1");
}

namespace {

// A dialog whose filter takes the characters it is shown.
struct CharacterFilter : K_callbackHandlerApi {
  std::vector<int32_t> taken;
  // Answers 1 for any other subject, id or argument shape and leaves out untouched. The id 7 is
  // the one given to setDialogObject. For a record it answers true to keep it or false to let it
  // go on to the document.
  int handleCallback(U_val* out, int32_t id, U_symbol* subject, const U_val& argument) override {
    if (subject != S::eventFilter.get() || id != 7 || !argument.isArray()) return 1;
    auto* record = static_cast<const K_platformEvent*>(argument.u_.array->elementAsValue(0).getPointerZ());
    const bool take = record && record->type == K_platformEvent::TypeCharacter;
    if (take) taken.push_back(record->x);
    *out = U_val(take);
    return 0;
  }
};

}  // namespace

TEST_CASE("A dialog's filter sees the records first", "[input][dialog]") {
  InputWindow w;
  w.load(u"[kml [body [style {[height 100]}] [character [setq char_ 1]] [buttonDown [setq down_ 1]]]]");
  CharacterFilter filter;
  w.window->setDialogObject(7, &filter);
  w.send(character('q'));
  CHECK(filter.taken == std::vector<int32_t>({'q'}));
  // The filter took the character, so the body's handler never saw it. The press below is refused
  // by the filter and does arrive.
  CHECK(w.global(u"char_").isUndefined());
  w.send(press(10, 10));
  CHECK(printedValue(w.global(u"down_")) == "1");
  // The filter is declared after the window and is destroyed before it, so the window has to let
  // go of the pointer first.
  w.window->setDialogObject(-1, nullptr);
}

TEST_CASE("A failing handler counts as not handled", "[input]") {
  InputWindow w;
  w.setGlobal(u"seconds_", U_val(0));
  w.load(u"[kml [body [style {[height 100]}] [buttonDown [noSuchFunction 1]]]]");
  w.send(press(10, 10));
  // Its value is not truthy: the second pass delivers the press again.
  CHECK(w.window->pendingEventCount() == 0);
  // The press still captures the body, although its handler failed.
  CHECK(w.window->capturedNode() == w.window->findNodeWithTag(nullptr, S::body));
}

TEST_CASE("The pointer image: a text beam over inputs, the arrow elsewhere", "[input][cursor]") {
  InputWindow w;
  w.load(
      u"[kml [body [style {[height 300]}] [input [id i] [value \"v\"]] [div [style {[height 100]}]"
      u" [cursorPosition false]]]]",
      u"[[input {[display inlineBlock] [width 80] [height 16]}]]");
  glm::ivec2 c = w.centre(w.byId(u"i"));
  w.send(move(c.x, c.y));
  CHECK(w.window->cursorImage() == 4);
  CHECK(w.platform->nudges == 1);
  // 60 pixels below the centre of an input 16 high lies in the div underneath, where the image
  // changes from 4 to 1.
  w.send(move(c.x, c.y + 60));
  CHECK(w.window->cursorImage() == 1);
  // The start value of 7 shows that the callback really writes its answer: afterwards it is
  // undefined.
  U_val answer(7);
  CHECK(w.window->windowCallback(&answer, 1, S::window.get(), U_val(S::setCursorImage.get())) == Ok);
  CHECK(answer.isUndefined());
  CHECK(w.platform->lastCursor == 1);
  CHECK(w.window->windowCallback(&answer, 1, S::a.get(), U_val(S::setCursorImage.get())) == 1);
  const int sets = w.platform->cursorSets;
  // An unknown command for the window is answered with Ok but does nothing, so the platform's
  // count of cursor changes must stay the same.
  CHECK(w.window->windowCallback(&answer, 1, S::window.get(), U_val(S::a.get())) == Ok);
  CHECK(w.platform->cursorSets == sets);
}

TEST_CASE("Points, the pointer and client points through the renderer's window", "[input]") {
  InputWindow w;
  w.window->pixelsPerInch_ = 144;
  K_domApi* dom = w.window;
  glm::dvec2 out(-1, -1);
  // Without a window being rendered both conversions answer 1. The scope opened below makes them
  // work until the end of the test.
  CHECK(dom->pointsToWindowPixels(&out, {10, 20}) == 1);
  CHECK(dom->clientToScreen(&out, {1.5, 2.4}) == 1);
  K_nullWindow::RenderScope scope(w.window);
  CHECK(w.window->pointsToWindowPixels(&out, {10, 20}) == Ok);
  // At 144 pixels per inch one point is 144 / 72 = 2 pixels.
  CHECK(out == glm::dvec2(20, 40));
  CHECK(dom->clientToScreen(&out, {1.5, 2.4}) == Ok);
  // The result is rounded to whole pixels: 1.5 becomes 2, and so does 2.4.
  CHECK(out == glm::dvec2(2, 2));
  // The headless window cannot tell where the pointer is.
  CHECK(w.window->cursorPositionPoints(&out) == 1);
}

TEST_CASE("Visible boxes are cut by their ancestors' boxes", "[input]") {
  InputWindow w;
  w.load(
      u"[kml [body [div [id outer] [style {[width 100] [height 50]}] [div [id inner] [style {[width 300] "
      u"[height 20]}]]] \"t\"]]");
  glm::dvec2 p, s;
  REQUIRE(nodeVisibleBorderBoxRect(w.byId(u"inner"), &p, &s, 1) == Ok);
  // The width of 300 is cut to the 100 of outer. The height of 20 fits into outer's 50 and stays.
  CHECK(s == glm::dvec2(100, 20));
  REQUIRE(nodeVisibleContentBoxRect(w.byId(u"inner"), &p, &s, 1) == Ok);
  CHECK(s == glm::dvec2(100, 20));
  REQUIRE(nodeVisiblePaddingBoxRect(w.byId(u"outer"), &p, &s, 1) == Ok);
  CHECK(s == glm::dvec2(100, 50));
  U_map* text = w.window->findTextNode(nullptr);
  // A text node has no border box of its own, so the call answers 1.
  CHECK(nodeVisibleBorderBoxRect(text, &p, &s, 1) == 1);
}
