// What the focusable elements do by themselves: tab rings, the dialog keys Y
// and N, rifling menu buttons, links pressed and slid over, the focus moving
// between inputs by clicks, Escape on a button, checkboxes, Tab through the
// platform's handler, and the operations event owners call.
#include "input_test_support.h"
#include "k/dom/k_input_event.h"
#include "k/platform/k_handle_dom_event_api.h"
#include "u/value/u_map.h"

using namespace records;

namespace {

// Fixed boxes for the tags under test, passed to every load so that a node's centre is a point
// that can be clicked. The cases share one course: load a page, look nodes up by id, send events,
// paint where a held event or new state has to settle, then read back classes, attributes, sounds
// and script globals.
const char16_t* const kBoxes =
    u"[[button {[display inlineBlock] [width 60] [height 16]}] [input {[display inlineBlock] [width 80] [height 16]}]"
    u" [link {[display inlineBlock] [width 60] [height 16]}] [checkbox {[display inlineBlock] [width 16] [height 16]}]"
    u" [checkboxAlias {[display inlineBlock] [width 60] [height 16]}]]";

// Gives "none" when nothing has the focus, so a failed check prints a readable word and no
// attribute is read from a null node.
std::string focusedId(InputWindow& w) {
  U_map* f = w.focused();
  return f ? attribute(f, u"id") : "none";
}

}  // namespace

TEST_CASE("Tab moves along the ring of equal tab groups", "[focus]") {
  InputWindow w;
  w.load(
      u"[kml [body [input [id first] [tabGroup 1] [value \"a\"]] [input [id second] [tabGroup banana] [value \"b\"]]"
      u" [input [id third] [tabGroup 1] [value \"c\"]]]]",
      kBoxes);
  REQUIRE(w.window->setFocus(w.byId(u"first"), true) == Ok);
  struct Step {
    uint32_t modifiers;
    const char* focused;
  };
  // The ring of group 1 is first and third; second has another group and is passed over. From
  // first, Tab goes to third and then wraps to first. With two members, Shift+Tab visits the same
  // nodes in the same order.
  for (Step s : {Step{0, "third"}, Step{0, "first"}, Step{kShift, "third"}, Step{kShift, "first"}}) {
    w.send(key(9, s.modifiers));
    CHECK(focusedId(w) == s.focused);
  }
  // One sound for each of the four moves.
  CHECK(w.sounds.played == std::vector<std::string>(4, "cursorMovement"));
  // Control+Tab is no event of the document.
  w.send(key(9, kControl));
  CHECK(focusedId(w) == "first");
  // The single entry is Control+Tab; the four Tabs that the document handled itself left none.
  CHECK(w.handlers.seen.size() == 1);
  // Only the ring of the second is the second itself.
  CHECK(w.window->nextFocusable(w.byId(u"second"), false, true) == w.byId(u"second"));
  // With the last argument false, a ring that holds nothing but the node asked about gives null
  // instead of that node.
  CHECK(w.window->nextFocusable(w.byId(u"second"), false, false) == nullptr);
}

TEST_CASE("Focus: who takes it, and what an input keeps of it", "[focus]") {
  InputWindow w;
  w.load(
      u"[kml [body [input [id i] [value \"lion\"]] [button [id b] [focusDisabled true] \"x\"] [link [id l] \"y\"]"
      u" [input [id j] [value \"zebra\"]]]]",
      kBoxes);
  U_map* i = w.byId(u"i");
  // A link does not take the focus, even from code: the call returns 1 and the focus stays empty.
  CHECK(w.window->setFocus(w.byId(u"l"), true) == 1);
  CHECK(w.focused() == nullptr);
  REQUIRE(w.window->setFocus(i, true) == Ok);
  // With true as second argument the whole value is selected, from its end back to its start: lion
  // has four letters, so from 4 to 0.
  CHECK(attribute(i, u"textSelectionExtendFrom") == "4");
  CHECK(attribute(i, u"textSelectionExtendTo") == "0");
  CHECK(inputValueDiffers(i, u"lion") == 0);
  U_val backup;
  REQUIRE(nodeAttribute(i, S::backupValue.get(), &backup) == Ok);
  // Taking the focus stores the value of that moment as backupValue, beside the live one.
  CHECK(backup.toStdString() == "lion");
  // Focusing the node that already has the focus succeeds.
  CHECK(w.window->setFocus(i, true) == Ok);
  // A button with focusDisabled still takes the focus from code, but is no
  // stop of the ring.
  CHECK(w.window->nextFocusable(i, false, false) == w.byId(u"j"));
  REQUIRE(w.window->setFocus(w.byId(u"j"), false) == Ok);
  // With false nothing is selected: both ends sit behind the last letter of zebra, at 5.
  CHECK(attribute(w.byId(u"j"), u"textSelectionExtendFrom") == "5");
  CHECK(attribute(w.byId(u"j"), u"textSelectionExtendTo") == "5");
  for (const char16_t* name : {u"textSelectionExtendFrom", u"textSelectionExtendTo", u"textSelectionBeingExtended",
                               u"textScrollPosition", u"textSelectionNonDirectionalMinMax"})
    CHECK(attribute(i, name) != "4");
  // Losing the focus takes the selection away from the old input: the start that read 4 is now
  // undefined.
  CHECK(attribute(i, u"textSelectionExtendFrom") == "undefined");
  CHECK_FALSE(hasClass(i, u"focus"));
  // Null is a valid argument and clears the focus, where the link above was refused.
  CHECK(w.window->setFocus(nullptr, false) == Ok);
  CHECK(w.focused() == nullptr);
}

TEST_CASE("Y and N answer a dialog through the focused button's ring", "[focus][dialog]") {
  InputWindow w;
  w.load(
      u"[kml [body [button [id ok] [inputAction [setq answer_ 1]] \"Okay\"] [button [id no] [inputAction [setq "
      u"answer_ 2]] \"No\"] [button [id cancel] \"Cancel\"] [input [id text] [value \"t\"]]]]",
      kBoxes);
  // Catch runs the case from the top for each section, so each one gets a freshly loaded window.
  SECTION("without a focused button nothing happens") {
    w.send(key(89));
    // Focus on a text input is not enough; the keys need a focused button to start from.
    REQUIRE(w.window->setFocus(w.byId(u"text"), true) == Ok);
    w.send(key(89));
    w.send(key(78));
    CHECK_FALSE(hasClass(w.byId(u"ok"), u"applied"));
    CHECK_FALSE(hasClass(w.byId(u"no"), u"applied"));
  }
  SECTION("Y applies Okay and leaves No alone; N applies No") {
    // Cancel has no action of its own. It only provides the ring in which the keys look for their
    // button.
    REQUIRE(w.window->setFocus(w.byId(u"cancel"), true) == Ok);
    w.send(key(89));
    CHECK(hasClass(w.byId(u"ok"), u"applied"));
    CHECK(hasClass(w.byId(u"ok"), u"pressed"));
    CHECK_FALSE(hasClass(w.byId(u"no"), u"applied"));
    // The class alone would not prove that the action ran; the global set by its script does.
    CHECK(printedValue(w.global(u"answer_")) == "1");
    w.send(key(78));
    CHECK(hasClass(w.byId(u"no"), u"applied"));
    CHECK(printedValue(w.global(u"answer_")) == "2");
    // The focused button is the starting point and is not applied itself.
    CHECK_FALSE(hasClass(w.byId(u"cancel"), u"applied"));
  }
}

TEST_CASE("Arrows, Enter and Escape on a focused button", "[focus]") {
  InputWindow w;
  w.load(u"[kml [body [button [id a] \"A\"] [button [id b] \"B\"] [input [id c] [value \"\"]]]]", kBoxes);
  REQUIRE(w.window->setFocus(w.byId(u"a"), true) == Ok);
  // Left on the first button has nowhere to go, and the focus does not wrap to the other end as it
  // does with Tab.
  w.send(key(37));
  CHECK(focusedId(w) == "a");
  w.send(key(39));
  CHECK(focusedId(w) == "b");
  // The next node is an input: Right stays on the button.
  w.send(key(39));
  CHECK(focusedId(w) == "b");
  w.send(key(13));
  CHECK(hasClass(w.byId(u"b"), u"applied"));
  CHECK(hasClass(w.byId(u"b"), u"pressed"));
  // Checked before Escape is sent, so that the closing below can only come from Escape and not
  // from Enter.
  CHECK_FALSE(w.window->closed());
  w.send(key(27));
  CHECK(w.window->closed());
}

TEST_CASE("A rifling menu button reacts to hovering and applies on the press", "[focus][menu]") {
  InputWindow w;
  w.load(
      u"[kml [body [style {[height 500]}] [div [button [id m1] [rifling true] \"One\"]] [div [button [id m2] "
      u"[rifling true] \"Two\"]] [div [button [id m3] [rifling true] \"Three\"]]]]",
      kBoxes);
  U_map* m3 = w.byId(u"m3");
  // The body is 500 high, so y 400, used below as a point away from the buttons, still lies within
  // its height.
  glm::ivec2 c = w.centre(m3);
  w.send(move(c.x, c.y));
  // Hovering with no mouse button down is enough to show a rifling button as pressed.
  CHECK(hasClass(m3, u"pressed"));
  // Capture is 0 after a plain move; the link case reads 1 after a real press.
  CHECK(attribute(m3, u"capture") == "0");
  // The sound carries the button's place among the three, counted from 0, so the third is 2.
  CHECK(w.sounds.played == std::vector<std::string>({"menuItem 2"}));
  // Painting between events matters because an event that follows a change can be held back until
  // the next paint.
  w.paint();
  w.send(move(400, 400));
  w.paint();
  CHECK_FALSE(hasClass(m3, u"pressed"));
  CHECK(attribute(m3, u"capture") == "undefined");
  w.send(press(c.x, c.y));
  // Applied on the press itself, with no release sent.
  CHECK(hasClass(m3, u"applied"));
}

TEST_CASE("A link applies when released over it", "[focus][link]") {
  InputWindow w;
  w.load(u"[kml [body [style {[height 500]}] [link [id l] [inputAction [setq linked_ true]] \"go\"]]]", kBoxes);
  U_map* l = w.byId(u"l");
  glm::ivec2 c = w.centre(l);
  w.send(press(c.x, c.y));
  CHECK(hasClass(l, u"pressed"));
  CHECK(attribute(l, u"capture") == "1");
  w.paint();
  // The third argument keeps the mouse button down during the move, so this is a slide off the
  // link and not a release.
  w.send(move(300, 300, 1));
  CHECK_FALSE(hasClass(l, u"pressed"));
  w.paint();
  // The press and the slide off above are repeated for each section, which is why both sound lists
  // begin with hoverOn and hoverOff.
  SECTION("back over it and released there") {
    w.send(move(c.x, c.y, 1));
    // Coming back with the button still down presses the link again, so the release counts as one
    // over it.
    CHECK(hasClass(l, u"pressed"));
    w.paint();
    w.send(release(c.x, c.y));
    w.paint();
    CHECK(hasClass(l, u"applied"));
    CHECK(printedValue(w.global(u"linked_")) == "true");
    CHECK(w.sounds.played == std::vector<std::string>({"hoverOn", "hoverOff", "hoverOn"}));
    CHECK(w.window->cursorImage() == 3);
  }
  SECTION("released outside") {
    w.send(release(300, 300));
    w.paint();
    CHECK_FALSE(hasClass(l, u"applied"));
    // The action did not run at all, so its global was never created.
    CHECK(w.global(u"linked_").isUndefined());
    CHECK(w.sounds.played == std::vector<std::string>({"hoverOn", "hoverOff"}));
  }
}

TEST_CASE("Clicks move the focus between inputs; the second click waits for the paint", "[focus][input]") {
  InputWindow w;
  w.load(
      u"[kml [body [style {[height 500]}] [input [id one] [value \"first\"]] [input [id two] [value \"second\"]]"
      u" \"some text\"]]",
      kBoxes);
  U_map* one = w.byId(u"one");
  U_map* two = w.byId(u"two");
  w.click(one);
  CHECK(focusedId(w) == "one");
  glm::ivec2 c = w.centre(two);
  w.send(press(c.x, c.y));
  // The press takes the focus from the first input at once, but the event itself is held. Only the
  // paint lets it reach the second input, so between the two steps nothing is focused.
  CHECK(w.focused() == nullptr);
  CHECK(w.window->pendingEventCount() == 1);
  w.paint();
  CHECK(focusedId(w) == "two");
  // The selection keeps following the mouse from the press until the release, which turns this to
  // false.
  CHECK(attribute(two, u"textSelectionBeingExtended") == "true");
  w.send(release(c.x, c.y));
  w.paint();
  CHECK(attribute(two, u"textSelectionBeingExtended") == "false");
  CHECK(w.window->cursorImage() == 4);
  // A click on plain text takes the focus away.
  w.send(press(5, 400));
  w.paint();
  CHECK(w.focused() == nullptr);
}

TEST_CASE("Checkboxes toggle by click and by any printable character", "[focus][checkbox]") {
  InputWindow w;
  w.load(
      u"[kml [body [checkbox [id c] [asyncInputAction [setq toggled_ true]]] [checkboxAlias [id alias] [referentId "
      u"c] \"label\"]]]",
      kBoxes);
  U_map* c = w.byId(u"c");
  w.click(c);
  CHECK(hasClass(c, u"checked"));
  CHECK(focusedId(w) == "c");
  // The alias passes the click on to the node named by its referentId, so the checkbox changes and
  // not the alias.
  w.click(w.byId(u"alias"));
  // Off is a class of its own, so both are checked: one has to appear and the other to go.
  CHECK(hasClass(c, u"unchecked"));
  CHECK_FALSE(hasClass(c, u"checked"));
  // The last code lies beyond 16 bits and arrives as one character, so it toggles once and not
  // once per surrogate.
  for (int32_t code : {32, 65, 0x1F600}) {
    // Compared with the state just before, since every pass flips it: unchecked becomes checked,
    // then unchecked, then checked.
    const bool was = hasClass(c, u"checked");
    w.send(character(code));
    CHECK(hasClass(c, u"checked") != was);
  }
  const bool before = hasClass(c, u"checked");
  // Neither a control character nor a letter with Control held counts as printable.
  w.send(character(9));
  w.send(character(65, kControl));
  CHECK(hasClass(c, u"checked") == before);
  // Five toggles, two by click and three by character, with hoverOn for each checked and hoverOff
  // for each unchecked state. The two refused characters add neither a sound nor, below, a queued
  // command.
  CHECK(w.sounds.played == std::vector<std::string>({"hoverOn", "hoverOff", "hoverOn", "hoverOff", "hoverOn"}));
  CHECK(w.window->asyncCommands()->length() == 5);
}

TEST_CASE("Tab through the platform's handler focuses the first focusable node", "[focus][platform]") {
  InputWindow w;
  w.load(u"[kml [body [div [id d] \"x\"] [link \"l\"] [button [id b] \"B\"] [input [id i] [value \"v\"]]]]", kBoxes);
  U_map* object = w.platform->scriptObject();
  auto* api = static_cast<K_handleDomEventOptionalArgsApi*>(
      U::apiFromObjectMap(object, S::handleDomEventOptionalArgsApi.get()));
  REQUIRE(api);
  U_val event = U_val::newMap({U_val(S::eventType.get()), U_val(S::specialKeyDown.get()), U_val(S::eventData.get()),
                               U_val(9), U_val(S::deepestHandlerNode.get()), U_val(w.byId(u"d"))});
  // The event comes first and the window's id second; the id tells the platform which window is
  // meant.
  U_array args{event, U_val(static_cast<int>(w.window->id()))};
  api->handleDomEventOptionalArgs(&args);
  // The div and the link come earlier in the page but do not take the focus, so the first button
  // gets it.
  CHECK(focusedId(w) == "b");
  REQUIRE(w.window->setFocus(w.byId(u"i"), true) == Ok);
  api->handleDomEventOptionalArgs(&args);
  // The same event does not pull an existing focus back to the first button.
  CHECK(focusedId(w) == "i");
}

TEST_CASE("Event owners run the default handling of their own nodes", "[focus]") {
  InputWindow w;
  w.load(u"[kml [body [div [id d] \"x\"] [button [id a] \"A\"] [button [id b] \"B\"]]]", kBoxes);
  REQUIRE(w.window->setFocus(w.byId(u"a"), true) == Ok);
  U_val event = U_val::newMap({U_val(S::eventType.get()), U_val(S::specialKeyDown.get()), U_val(S::eventData.get()),
                               U_val(9), U_val(S::modifiers.get()), U_val(0)});
  // Without a deepestHandlerNode the event names no node to act for and is refused.
  CHECK(w.window->handleDefaultInputAction(event.getMapZ()) == 1);
  event.setAtKey(S::deepestHandlerNode.get(), U_val(w.byId(u"d")));
  // The node named may be a plain div; Tab still moves on from the focused button, a to b.
  CHECK(w.window->handleDefaultInputAction(event.getMapZ()) == Ok);
  CHECK(focusedId(w) == "b");
  U_val out;
  // This call is stricter: the div is refused, while the button b, which has the focus, is
  // accepted.
  CHECK(w.window->applyDefaultInputHandling(event.getMapZ(), &out) == 1);
  event.setAtKey(S::deepestHandlerNode.get(), U_val(w.byId(u"b")));
  CHECK(w.window->applyDefaultInputHandling(event.getMapZ(), &out) == Ok);
  CHECK(printedValue(out) == "true");
  // Tab from b, the last button, wraps round to a.
  CHECK(focusedId(w) == "a");
  event.setAtKey(S::eventType.get(), U_val(S::losingFocus.get()));
  CHECK(w.window->applyDefaultInputHandling(event.getMapZ(), &out) == Ok);
  // The return code and the output are separate answers: here the call is Ok while the output is
  // false, and the focus is gone all the same.
  CHECK(printedValue(out) == "false");
  CHECK(w.focused() == nullptr);
}

TEST_CASE("Event accessors read the event map by its type", "[input]") {
  // The meaning of the third entry depends on the event type. In this buttonDown, true marks a
  // double click; in the buttonStateUp further down, 2 is what eventButtons gives back.
  U_val down =
      U_val::newMap({U_val(S::eventType.get()), U_val(S::buttonDown.get()), U_val(S::eventData.get()),
                     U_val::newArray({U_val(1.5), U_val(2.5), U_val(true)}), U_val(S::modifiers.get()), U_val(3)});
  // Starts at values the event does not contain, so a call that wrote nothing would be noticed.
  glm::dvec2 p(-1, -1);
  CHECK(eventPosition(down.getMapZ(), &p) == Ok);
  CHECK(p == glm::dvec2(1.5, 2.5));
  CHECK(eventButtons(down.getMapZ()) == 1);
  CHECK(eventDoubleClick(down.getMapZ()));
  CHECK(eventModifiers(down.getMapZ()) == 3);
  U_val up = U_val::newMap({U_val(S::eventType.get()), U_val(S::buttonStateUp.get()), U_val(S::eventData.get()),
                            U_val::newArray({U_val(1), U_val(2), U_val(2)})});
  CHECK(eventButtons(up.getMapZ()) == 2);
  CHECK_FALSE(eventDoubleClick(up.getMapZ()));
  U_val keyEvent =
      U_val::newMap({U_val(S::eventType.get()), U_val(S::keyDown.get()), U_val(S::eventData.get()), U_val(65)});
  int32_t code = -1;
  CHECK(eventDataInt(keyEvent.getMapZ(), &code) == Ok);
  CHECK(code == 65);
  // The data of a key event is a single number, so there is no position to read.
  CHECK(eventPosition(keyEvent.getMapZ(), &p) == 1);
  CHECK(eventDataInt2(keyEvent.getMapZ(), &code) == 1);
  // A failed read leaves the output as it was.
  CHECK(code == 65);
  CHECK_FALSE(eventHasNodePaths(keyEvent.getMapZ()));
  // An empty array is enough: what counts is that the key is there, not what it holds.
  keyEvent.setAtKey(S::fullNodePath.get(), U_val::newArray());
  CHECK(eventHasNodePaths(keyEvent.getMapZ()));
  CHECK(clearEventNodePaths(keyEvent.getMapZ()) == Ok);
  CHECK_FALSE(eventHasNodePaths(keyEvent.getMapZ()));
}
