// Pin editing on the layout map, on a show of real edit sessions: racked
// events moved between tubes, a rail pin's unracked event dropped into a
// tube, and two rail pins trading their events, each one undo step of the
// script table.
#include <catch.hpp>

#include "app/addressing/vey_address_template.h"
#include "k/table/k_row_store_api.h"
#include "layout_input_fixture.h"

using namespace layout_input;

namespace {

// Pin editing with the rail panel drawn.
struct PinFixture : InputFixture {
  // The mode is set before build(), so that what is built already shows the state for pin editing.
  explicit PinFixture(const char16_t* moreScriptRows = u"") : InputFixture(u"", moreScriptRows) {
    state.editPinsMode_ = true;
    build();
  }
  Point tube(uint32_t k) { return pixelOf(tubeCentre(1, k)); }
};

}  // namespace

TEST_CASE("layout wiring: the row lookups", "[layout][input]") {
  PinFixture f;
  U_symbol* p1 = U::internSymbol(u"P1");
  CHECK(f.gui.rackNumberOfLayoutRow(f.rack(1).sid) == 1);
  // No layout row has this id; 0 stands for no rack.
  CHECK(f.gui.rackNumberOfLayoutRow(999) == 0);
  U_map* inTube = f.gui.eventInTube(p1, 1, 1);
  REQUIRE(inTube);
  // The event in tube 1 of rack 1 is event 4 of the show, on pin 2. The address is text, so its
  // printed form carries quotes.
  CHECK(stringified(inTube->valAtKey(S::pinAddress.get())) == "\"2\"");
  CHECK_FALSE(f.gui.eventInTube(p1, 1, 5));
  // Kind 6 is a hit on a rail pin. The hit gives the rail and the pin as numbers, which is the
  // form the lookups below take, not the text written in the event.
  const Vey_layoutHit pin3 = f.gui.hitTestLayout(f.pinPixel(u"1", u"3"), f.size, f.state, true);
  REQUIRE(pin3.kind == 6);
  CHECK(f.gui.eventsOnPin(p1, pin3.rail, pin3.pin, 5, false).length() == 1);
  CHECK(f.gui.eventsOnPin(p1, pin3.rail, pin3.pin, 5, true).length() == 1);
  const Vey_layoutHit pin1 = f.gui.hitTestLayout(f.pinPixel(u"1", u"1"), f.size, f.state, true);
  // The last argument set to true leaves racked events out: pin 1 has only event 1, which sits in
  // a tube, while the unracked event on pin 3 is found either way.
  CHECK(f.gui.eventsOnPin(p1, pin1.rail, pin1.pin, 5, true).length() == 0);
  CHECK(f.gui.moduleTypeOfRail(pin1.rail, p1) == U::internSymbol(u"cobra_18m_100ths"));
  CHECK_FALSE(f.gui.moduleTypeOfRail(pin1.rail + 7, p1));
}

TEST_CASE("layout wiring: racked events between tubes", "[layout][input]") {
  PinFixture f;
  // The undo steps are counted from here, so the steps made by building the show do not matter.
  const int steps = f.scriptUndoSteps();
  SECTION("onto an occupied tube the two events swap") {
    f.press(f.tube(0));
    // The press alone sets the gui's drag mode, 8 for a racked event. The view state's drag kind
    // and target tube follow with the first move, and the two use different numbers.
    CHECK(f.gui.dragMode() == 8);
    CHECK((f.gui.dragLabel() == u"1"));
    f.move(f.tube(1));
    CHECK(f.state.dragKind_ == 5);
    CHECK(f.state.targetTube_ == 1);
    CHECK(f.sounds("hoverOn") == 1);
    f.release(f.tube(1));
    CHECK(f.event(1, {"rack", "tube"}) == "rack=1 tube=1");
    CHECK(f.event(4, {"rack", "tube"}) == "rack=1 tube=0");
    // Both rows change in a single step, so one undo has to put both events back.
    CHECK(f.scriptUndoSteps() == steps + 1);
    REQUIRE(f.undoScript() == 0);
    CHECK(f.event(1, {"rack", "tube"}) == "rack=1 tube=0");
    CHECK(f.event(4, {"rack", "tube"}) == "rack=1 tube=1");
  }
  SECTION("dropped outside every tube the event leaves its tube") {
    // The point lies off the tubes. A dash stands for a value the event no longer has; event 4
    // shows that the other tube is untouched.
    f.drag(f.tube(0), {{150, 80}});
    CHECK(f.event(1, {"rack", "tube"}) == "rack=- tube=-");
    CHECK(f.event(4, {"rack", "tube"}) == "rack=1 tube=1");
    CHECK(f.scriptUndoSteps() == steps + 1);
  }
  SECTION("onto an empty tube it moves there") {
    f.drag(f.tube(0), {f.tube(6)});
    CHECK(f.event(1, {"rack", "tube"}) == "rack=1 tube=6");
  }
  SECTION("a tube without an event starts nothing") {
    f.press(f.tube(7));
    CHECK(f.gui.dragMode() == 0);
  }
  SECTION("dropped back on its own tube nothing changes") {
    // Passing over tube 3 makes this a real drag and not a mere click. The release finds the
    // starting tube, writes nothing and adds no undo step.
    f.drag(f.tube(0), {f.tube(3), f.tube(0)});
    CHECK(f.event(1, {"rack", "tube"}) == "rack=1 tube=0");
    CHECK(f.scriptUndoSteps() == steps);
  }
}

TEST_CASE("layout wiring: rail pins", "[layout][input]") {
  PinFixture f;
  const int steps = f.scriptUndoSteps();
  // Pins 1, 2 and 3 of this rail carry events 1, 4 and 5. Events 1 and 4 are racked in tubes 0 and
  // 1, event 5 is not racked, and this decides which drag a press starts: mode 10 for a racked
  // pin, 9 for an unracked one.
  const Point pin1 = f.pinPixel(u"1", u"1"), pin2 = f.pinPixel(u"1", u"2"), pin3 = f.pinPixel(u"1", u"3");
  SECTION("an unracked event dropped on a tube is racked there and the tube's event taken out") {
    f.press(pin3);
    CHECK(f.gui.dragMode() == 9);
    f.move(f.tube(0));
    CHECK(f.state.dragKind_ == 6);
    CHECK(f.state.targetTube_ == 0);
    f.release(f.tube(0));
    CHECK(f.event(5, {"rack", "tube"}) == "rack=1 tube=0");
    // Event 5 came from no tube, so there is nothing to trade: the event it displaces ends up
    // without a rack, unlike in a drag between two tubes.
    CHECK(f.event(1, {"rack", "tube"}) == "rack=- tube=-");
    CHECK(f.scriptUndoSteps() == steps + 1);
    REQUIRE(f.undoScript() == 0);
    CHECK(f.event(5, {"rack", "tube"}) == "rack=- tube=-");
    CHECK(f.event(1, {"rack", "tube"}) == "rack=1 tube=0");
  }
  SECTION("a racked pin dropped on another pin: the two trade addresses") {
    f.press(pin1);
    CHECK(f.gui.dragMode() == 10);
    f.move(pin2);
    CHECK(f.state.dragKind_ == 7);
    CHECK(f.state.targetPin_ != -1);
    f.release(pin2);
    // Both written in the rail's template, which pads to two digits.
    CHECK(f.event(1, {"railAddress", "pinAddress"}) == "railAddress=#[\"01\"] pinAddress=#[\"02\"]");
    CHECK(f.event(4, {"railAddress", "pinAddress"}) == "railAddress=#[\"01\"] pinAddress=#[\"01\"]");
    // Event 5 takes no part in the trade, so its address keeps the form it was written in, without
    // padding.
    CHECK(f.event(5, {"pinAddress"}) == "pinAddress=\"3\"");
    CHECK(f.scriptUndoSteps() == steps + 1);
  }
  SECTION("a pin dragged onto itself changes nothing") {
    f.drag(pin1, {pin2, pin1});
    CHECK(f.event(1, {"pinAddress"}) == "pinAddress=\"1\"");
    CHECK(f.scriptUndoSteps() == steps);
  }
  SECTION("a racked pin dropped off the pins changes nothing") {
    // The same drop point takes an event dragged from a tube out of its rack. A drag begun at a
    // racked pin leaves rack and tube alone.
    f.drag(pin1, {{150, 80}});
    CHECK(f.event(1, {"pinAddress", "rack", "tube"}) == "pinAddress=\"1\" rack=1 tube=0");
    CHECK(f.scriptUndoSteps() == steps);
  }
}

TEST_CASE("layout wiring: pins of rails of two module types trade addresses", "[layout][input]") {
  // Event 6 on a second rail, of another module type whose template differs.
  PinFixture f(
      u" {[actionTime 5000] [position P1] [partNumber P75R] [moduleType pyromac_15ch] [railAddress \"3\"] "
      u"[pinAddress \"5\"] [rack 1] [tube 2]}");
  // Both hits are taken before the drag, because the expected addresses are worked out below from
  // their rail and pin numbers.
  const Vey_layoutHit source = f.gui.hitTestLayout(f.pinPixel(u"1", u"1"), f.size, f.state, true);
  const Vey_layoutHit target = f.gui.hitTestLayout(f.pinPixel(u"3", u"5"), f.size, f.state, true);
  REQUIRE(source.kind == 6);
  REQUIRE(target.kind == 6);
  REQUIRE(target.rail != source.rail);
  const int steps = f.scriptUndoSteps();
  f.drag(f.pinPixel(u"1", u"1"), {f.pinPixel(u"3", u"5")});
  CHECK(f.scriptUndoSteps() == steps + 1);
  // Event 1 now in rail 2's template, event 6 in rail 1's.
  const char16_t *cobra = u"99-#18", *mdrx = u"#99-#15";
  // The expected text is printed the same way as the events' fields, quotes and padding included,
  // so the strings can be compared directly.
  auto text = [](const std::u16string& t) { return stringified(U_val::newText(t.c_str())); };
  const std::string railIn2 = text(Vey_functions::formatRailNumber(uint64_t(target.rail), mdrx));
  const std::string pinIn2 = text(Vey_functions::formatPinNumber(target.pin, mdrx));
  const std::string railIn1 = text(Vey_functions::formatRailNumber(uint64_t(source.rail), cobra));
  const std::string pinIn1 = text(Vey_functions::formatPinNumber(source.pin, cobra));
  // The two templates must write the same rail differently; otherwise the checks below would pass
  // even if an address were written in the wrong template.
  REQUIRE(railIn1 != text(Vey_functions::formatRailNumber(uint64_t(source.rail), mdrx)));
  // Each event takes the other's rail and pin, written in the template of the rail it arrives on:
  // event 1 gets the target's numbers in the second template, event 6 the source's in the first.
  CHECK(f.event(1, {"railAddress", "pinAddress"}) == "railAddress=" + railIn2 + " pinAddress=" + pinIn2);
  CHECK(f.event(6, {"railAddress", "pinAddress"}) == "railAddress=" + railIn1 + " pinAddress=" + pinIn1);
  // The pin of rail 1 left untouched keeps its address.
  CHECK(f.event(4, {"railAddress", "pinAddress"}) == "railAddress=\"1\" pinAddress=\"2\"");
}
