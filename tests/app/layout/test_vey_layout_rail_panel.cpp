// The rail panel as drawing commands: the box, its red cells and labels,
// the highlight and the hidden pin of a hover or a pin drag, the line of a
// pin dragged onto a tube; the pin tooltip and the tube wiring of pin
// editing on the known show's rack 1 at P1.
#include <catch.hpp>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "../views/known_show.h"
#include "app/addressing/vey_caliber_colors.h"
#include "app/layout/vey_layout_gui.h"
#include "app/layout/vey_layout_rails.h"
#include "app/layout/vey_layout_wiring.h"
#include "app/show/vey_represented_views.h"
#include "layout_test_support.h"
#include "test_support.h"
#include "u/array/u_array.h"

using namespace layout_test;

namespace {

// One rail "1" of 4 x 2 cells and 6 pins, 10 pixels a cell, at the panel
// origin (10, 100): pin 0 racked, pin 1 unracked, pin 2 with two devices in
// one racked row; cells 6 and 7 lie past the pins.
struct PanelScene {
  std::unique_ptr<Vey_railMetrics> m = std::make_unique<Vey_railMetrics>();
  Vey_siteLayoutViewState state;
  Vey_layoutFrame frame;
  explicit PanelScene(const char16_t* label = u"1") {
    Vey_layoutRail& rail = m->rails_[0];
    // Four columns, two rows and six pins, with 100 as the rail's number, by which the state's
    // hover and drag fields name it. Pins run along the rows: pin 5 is in column 1 of row 1.
    REQUIRE(rail.init(4, 2, 6, sym(u"lrtb"), 100, label, nullptr) == 0);
    // Set by hand, as no layout of the panel runs here. The three must agree: 4 x 10 gives the
    // width of 40 and 2 x 10 the height of 20.
    rail.pitch_ = 10;
    rail.width_ = 40;
    rail.height_ = 20;
    rail.addPinUse(0, u"1", 1, 1, nullptr);
    rail.addPinUse(1, u"2", 1, 0, nullptr);
    // Two devices with only one racked count as unracked, so this pin's cell is red like that of
    // pin 1, which has none racked.
    rail.addPinUse(2, u"3", 2, 1, nullptr);
    m->count_ = 1;
    m->width_ = 40;
    m->height_ = 36;
    state.setViewSize(1000, 600);
    state.setPositionFilter(sym(u"P1"));
    // Taken once the view size and the filter are set. The sections change only hover, drag and
    // editing fields afterwards, so this frame still fits the state.
    frame = Vey_layoutFrame::of(state, true);
  }
  U_val draw(const char16_t* dragLabel = u"") {
    U_val list = U_val::newArray();
    // The panel is drawn directly from the metrics, with neither a show nor an edit session. The
    // origin (10, 100) is what the pixel values in the tests count from.
    Vey_siteLayoutGui::drawRailPanelOf(*m, {10, 100}, list, state, frame, dragLabel);
    return list;
  }
};

// The cell flags of the list's grid command.
std::vector<uint32_t> cellFlags(const U_val& list) {
  std::vector<uint32_t> out;
  const std::vector<U_val> grids = commandsNamed(list, u"grid");
  // With no grid command, or with several, the result is empty and the comparison with eight flags
  // fails.
  if (grids.size() != 1) return out;
  // Index 0 is the name and 1 to 7 the grid's own arguments; from 8 on there is one colour for
  // each cell, row by row.
  for (uint32_t i = 8; i < grids[0].length(); ++i) out.push_back(uint32_t(intAt(grids[0], int(i))));
  return out;
}

}  // namespace

TEST_CASE("The rail panel draws each rail as a shadowed box of pin cells", "[layout][rails]") {
  PanelScene scene;
  const U_val list = scene.draw();
  SECTION("the box, its shadow and its grid of cells") {
    const std::vector<U_val> polygons = commandsNamed(list, u"polygon");
    REQUIRE(polygons.size() == 1);
    // (R, T) first: the body's right edge at 10 + 40, its top at 100; the
    // shadow reaches 4 pixels (0.4 of a cell) further.
    CHECK(number(polygons[0], 1) == 50);
    CHECK(number(polygons[0], 2) == 100);
    CHECK(number(polygons[0], 9) == 54);
    const std::vector<U_val> grids = commandsNamed(list, u"grid");
    REQUIRE(grids.size() == 1);
    CHECK(number(grids[0], 1) == 10);
    CHECK(number(grids[0], 3) == 10);
    // The grid counts lines, not cells: five lines bound four columns and three lines bound two
    // rows.
    CHECK(number(grids[0], 5) == 5);
    CHECK(number(grids[0], 6) == 3);
    // A missing or zero value would not be truthy either, so the type is checked as well.
    CHECK(grids[0][U_val(7)].isBool());
    CHECK_FALSE(grids[0][U_val(7)].isTruthy());
  }
  SECTION("unracked pins are red cells with white labels; cells past the pins read x in black") {
    const uint32_t red = 0xFFFF0000;
    // There is a flag for each of the 8 cells, not just for the 6 pins; 0 leaves a cell without a
    // fill. Pins 3 to 5 have no use and cells 6 and 7 no pin, so these stay 0.
    CHECK(cellFlags(list) == (std::vector<uint32_t>{0, red, red, 0, 0, 0, 0, 0}));
    const auto labels = labelsWithColours(list);
    // Labels are gathered by colour: the racked pin, the unracked pins, then the cells past the
    // pins. Pins 3 to 5 are in none of them, having no label.
    REQUIRE(labels.size() == 3);
    CHECK(labels[0] == std::make_pair(std::string("1\n"), uint32_t(0)));
    CHECK(labels[1] == std::make_pair(std::string("2\n3\n"), uint32_t(0xFFFFFF)));
    CHECK(labels[2] == std::make_pair(std::string("x\nx\n"), uint32_t(0)));
    // The label of pin 1 at its cell's centre, in a font of 0.7 cells.
    const std::vector<U_val> texts = commandsNamed(list, u"text");
    // The third text command holds pins 1 and 2, after the rail's label and the racked pin. Pin 1
    // is in column 1, so its centre is 10 + 1.5 x 10 = 25 across and 100 + 5 = 105 down.
    CHECK(number(texts[2], 2) == 25);
    CHECK(number(texts[2], 3) == 105);
    CHECK(number(commandsNamed(list, u"fontSize")[1], 1) == 7);
  }
  SECTION("the rail's label sits under its box in its label colour") {
    uint32_t colour = 0;
    Vey_functions::colorForText(&colour, u"1");
    const std::vector<U_val> texts = commandsNamed(list, u"text");
    REQUIRE(!texts.empty());
    // This text command has another form than the pins' labels: x and y come before the string,
    // and the string has no newline at its end. That also tells the rail "1" from the pin "1\n".
    CHECK(textAt(texts[0], 3) == "1");
    CHECK(number(texts[0], 1) == 30);
    // Below the box of 20 pixels and its shadow of 4, then 2.4 more, which makes 126.4. Across,
    // the label is centred on the box: 10 + 40 / 2 = 30.
    CHECK(number(texts[0], 2) == Approx(100 + 20 + 4 + 9.6 * 0.25));
    CHECK(uint32_t(intAt(commandsNamed(list, u"textColor")[0], 1)) == colour);
  }
  SECTION("no highlight outside pin editing") { CHECK(commandsNamed(list, u"gridCell").empty()); }
}

TEST_CASE("A rail with a blank label is drawn with its pins only", "[layout][rails]") {
  PanelScene scene(u" ");
  const U_val list = scene.draw();
  CHECK(commandsNamed(list, u"polygon").size() == 1);
  const std::vector<std::string> all = texts(list);
  // The rail's own text, which would stand first and without a newline, is absent. The box and the
  // pins' labels do not depend on it.
  CHECK(all == (std::vector<std::string>{"1\n", "2\n3\n", "x\nx\n"}));
}

TEST_CASE("The panel highlights the hovered or targeted pin and hides a carried one", "[layout][rails]") {
  PanelScene scene;
  auto highlighted = [&](const U_val& list) {
    std::vector<std::pair<int32_t, int32_t>> cells;
    // Arguments 5 and 6 are the cell's column and row.
    for (const U_val& c : commandsNamed(list, u"gridCell")) cells.push_back({intAt(c, 5), intAt(c, 6)});
    return cells;
  };
  using Cells = std::vector<std::pair<int32_t, int32_t>>;
  // Needed by the sections that expect a frame: outside pin editing a hover draws none.
  scene.state.editPinsMode_ = true;
  SECTION("hovering a pin in use frames it in red") {
    scene.state.hoveredRail_ = 100;
    scene.state.hoveredPin_ = 1;
    const U_val list = scene.draw();
    CHECK(highlighted(list) == (Cells{{1, 0}}));
    const std::vector<U_val> frames = commandsNamed(list, u"gridCell");
    // The command starts with the origin and pitch of the whole grid and not with the cell's
    // corner, which would be at x 20 for this pin.
    CHECK(number(frames[0], 1) == 10);
    CHECK(number(frames[0], 2) == 100);
    CHECK(number(frames[0], 3) == 10);
  }
  SECTION("hovering a pin without a label frames nothing") {
    scene.state.hoveredRail_ = 100;
    // Pin 4 is one of the rail's six pins but has no use, so it carries no label.
    scene.state.hoveredPin_ = 4;
    CHECK(highlighted(scene.draw()).empty());
  }
  SECTION("a pin of another rail frames nothing here") {
    scene.state.hoveredRail_ = 200;
    scene.state.hoveredPin_ = 1;
    CHECK(highlighted(scene.draw()).empty());
  }
  SECTION("a pin-to-pin drag frames its target even without a label, and the carried pin's label goes") {
    scene.state.dragKind_ = 7;
    scene.state.targetRail_ = 100;
    scene.state.targetPin_ = 5;
    scene.state.dragRail_ = 100;
    scene.state.dragPin_ = 0;
    const U_val list = scene.draw();
    // Pin 5 of a rail four cells wide: column 5 - 4 = 1, row 1. It has no label, which stops a
    // hover but not the target of a drag.
    CHECK(highlighted(list) == (Cells{{1, 1}}));
    // The "1" left is the rail's label; the "1\n" of the carried pin 0 is gone.
    CHECK(texts(list) == (std::vector<std::string>{"1", "2\n3\n", "x\nx\n"}));
  }
  SECTION("other drags frame nothing") {
    // The hovered pin would be framed if there were no drag, so the empty result comes from the
    // drag alone.
    scene.state.dragKind_ = 1;
    scene.state.hoveredRail_ = 100;
    scene.state.hoveredPin_ = 1;
    CHECK(highlighted(scene.draw()).empty());
  }
}

TEST_CASE("A rail pin dragged onto a tube draws a line to the cursor", "[layout][rails]") {
  PanelScene scene;
  scene.state.editPinsMode_ = true;
  scene.state.dragKind_ = 6;
  scene.state.dragRail_ = 100;
  scene.state.dragPin_ = 1;
  // The drag point is in metres on the map. One metre right and two down from the frame's corner
  // make the line end at ppm and 2 x ppm pixels, while its start is the centre of pin 1 in the
  // panel, (25, 105).
  scene.state.dragPoint_ = {scene.frame.left + 1, scene.frame.top + 2};
  const U_val list = scene.draw(u"2");
  const std::vector<U_val> lines = commandsNamed(list, u"lines");
  REQUIRE(lines.size() == 2);  // the shadow's edge, then the drag line
  CHECK(number(lines[1], 1) == 25);
  CHECK(number(lines[1], 2) == 105);
  CHECK(number(lines[1], 3) == Approx(scene.frame.ppm));
  CHECK(number(lines[1], 4) == Approx(2 * scene.frame.ppm));
  const std::vector<U_val> labels = commandsNamed(list, u"textWithBackground");
  REQUIRE(labels.size() == 1);
  CHECK(textAt(labels[0], 3) == "(2)");
}

namespace {

// The known show at P1 in a 1000 x 600 view, with its layout session: rail
// "1" (rail 100) with pins "1" and "2" racked in tubes 0 and 1 of rack 1 and
// pin "3" unracked.
struct ShowScene {
  // Declared first so that it is destroyed last: gui holds a session of its application and item
  // points at one of its show's records.
  KnownShow f;
  Vey_siteLayoutGui gui{1};
  Vey_siteLayoutViewState state;
  // Null until wire() has run, so a test that reads the rack's sid has to call wire() first.
  Vey_representedPlacedEquipment* item = nullptr;
  ShowScene() {
    gui.setEditSession(f.app.session(Vey_tables::KindLayout));
    state.setViewSize(1000, 600);
    state.setPositionFilter(sym(u"P1"));
    state.scale_ = 0.8;
    state.centerX_ = 0;
    state.centerY_ = 0;
  }
  // The rack's tube addresses (the fixture's rows carry none).
  void wire(const char16_t* addresses, double heading = 0) {
    const std::vector<Vey_representedPlacedEquipment*>* items = nullptr;
    int count = 0;
    // The view hands out pointers to the show's records. The addresses and the heading are written
    // into the record itself, and the builds that follow draw from it.
    Vey_show::PlacedEquipmentView view(f.show.get(), &items, &count);
    REQUIRE(items);
    REQUIRE(items->size() == 1);
    item = (*items)[0];
    item->tubeAddresses = U_val::newText(addresses);
    item->rackAngles[0] = heading;
  }
  U_val build() {
    U_val drawing;
    REQUIRE(gui.buildDomForShow(nullptr, &drawing, nullptr, f.show.get(), state, true) == 0);
    return kvgOf(drawing);
  }
};

// The list's wires: each lines command after a stroke colour of grey or
// red, as (colour, the segment's four numbers).
struct Wire {
  uint32_t colour;
  double width;
  double x1, y1, x2, y2;
};
std::vector<Wire> wiresOf(const U_val& list) {
  std::vector<Wire> out;
  uint32_t stroke = 0;
  double width = 0;
  for (uint32_t i = 0; i < list.length(); ++i) {
    const U_val c = list[U_val(int(i))];
    const std::string name = c[U_val(0)].toStdString();
    // A stroke colour may also be a symbol. It is noted as 1, which is neither of the wire
    // colours, so lines drawn with it are not taken for wires.
    if (name == "strokeColor") stroke = c[U_val(1)].isSymbol() ? 1 : uint32_t(intAt(c, 1));
    if (name == "strokeWidth") width = number(c, 1);
    if (name != "lines" || (stroke != 0x808080 && stroke != 0xFF0000)) continue;
    // One command may hold several segments of four numbers each, starting at index 1. Each
    // becomes a wire of its own with the colour and width set last.
    for (uint32_t k = 1; k + 3 < c.length(); k += 4)
      out.push_back(
          {stroke, width, number(c, int(k)), number(c, int(k + 1)), number(c, int(k + 2)), number(c, int(k + 3))});
  }
  return out;
}

}  // namespace

TEST_CASE("The known show's P1 has one rail with its three pins", "[layout][rails]") {
  ShowScene scene;
  const U_val list = scene.build();
  const Vey_railMetrics* m = scene.gui.railMetrics();
  REQUIRE(m);
  REQUIRE(m->count_ == 1);
  CHECK(m->rails_[0].railNumber_ == 100);
  // The panel in the bottom 30 % of the view, 10 pixels in.
  CHECK(m->width_ <= 980);
  CHECK(m->height_ <= 600 * 0.3 - 30);
  const std::vector<std::string> all = texts(list);
  // The two racked pins share a label command and the unracked pin 3 has one of its own, as racked
  // and unracked labels differ in colour.
  CHECK(std::find(all.begin(), all.end(), "1\n2\n") != all.end());
  CHECK(std::find(all.begin(), all.end(), "3\n") != all.end());
  SECTION("hidden rails, or the overview of all positions, have no panel") {
    scene.state.railsHidden_ = true;
    scene.build();
    // The build above had made metrics. A build without a panel has to drop them, or later readers
    // would get those of the earlier drawing.
    CHECK_FALSE(scene.gui.railMetrics());
    // Shown again, so that the next check depends on the position filter alone.
    scene.state.railsHidden_ = false;
    scene.state.setPositionFilter(S::vey_allPositions.get());
    scene.build();
    CHECK_FALSE(scene.gui.railMetrics());
  }
  SECTION("without an edit session there is no panel") {
    Vey_siteLayoutGui alone(2);
    alone.buildDomForShow(nullptr, nullptr, nullptr, scene.f.show.get(), scene.state, true);
    CHECK_FALSE(alone.railMetrics());
  }
}

TEST_CASE("The tooltip of a rail pin lists its rows, unracked ones on top", "[layout][rails]") {
  ShowScene scene;
  // The fixture already has a racked row at this pin, so there are three in all. The 75R row names
  // rack 1 but no tube and still counts as unracked.
  REQUIRE(scene.f.addRowsNamingParts(Vey_tables::KindScript,
                                     u"[{[actionTime 5000] [position P1] [partNumber \"100G\"] [railAddress \"1\"] "
                                     u"[pinAddress \"1\"]}"
                                     u" {[actionTime 6000] [position P1] [partNumber \"75R\"] [railAddress \"1\"] "
                                     u"[pinAddress \"1\"] [rack 1]}]") == Ok);
  // Kind 6 is a hover over a rail pin. The pin is given by its index, so pin 0 is the one
  // addressed as "1".
  scene.state.hoveredKind_ = 6;
  scene.state.hoveredRail_ = 100;
  scene.state.hoveredPin_ = 0;
  scene.state.hoveredPinPoint_ = {300, 500};
  auto tooltip = [&] {
    std::vector<std::pair<std::string, std::vector<double>>> out;
    const U_val list = scene.build();
    int32_t textColour = -1, fill = -1;
    for (uint32_t i = 0; i < list.length(); ++i) {
      const U_val c = list[U_val(int(i))];
      const std::string name = c[U_val(0)].toStdString();
      if (name == "textColor") textColour = intAt(c, 1);
      if (name == "fillColor") fill = intAt(c, 1);
      // The tooltip's lines are found by their x, 5 pixels right of the hovered point at 300.
      // Other labels with a background are passed over.
      if (name != "textWithBackground" || number(c, 1) != 305) continue;
      // The colours go through uint32_t, because an opaque colour such as 0xFFFF0000 is negative
      // as an int32_t and would not equal the expected number.
      out.push_back({textAt(c, 3), {number(c, 2), double(uint32_t(textColour)), double(uint32_t(fill))}});
    }
    return out;
  };
  SECTION("two unracked rows in red above the racked one in yellow") {
    const auto lines = tooltip();
    REQUIRE(lines.size() == 3);
    CHECK(lines[0].first.find("100G 100mm green peony Unracked") != std::string::npos);
    CHECK(lines[1].first.find("75R 75mm red peony Unracked") != std::string::npos);
    CHECK(lines[2].first.find("75R 75mm red peony") != std::string::npos);
    CHECK(lines[2].first.find("Unracked") == std::string::npos);
    // The lines are 15 pixels apart, at 464, 479 and 494, and the last one ends up 6 above the
    // hovered point's y of 500.
    CHECK(lines[0].second == (std::vector<double>{464, 0xFFFFFF, 0xFFFF0000u}));
    CHECK(lines[1].second == (std::vector<double>{479, 0xFFFFFF, 0xFFFF0000u}));
    CHECK(lines[2].second == (std::vector<double>{494, 0, 0xFFF0D060u}));
  }
  SECTION("nothing while dragging, or over a pin no row uses") {
    scene.state.dragKind_ = 6;
    CHECK(tooltip().empty());
    // Back to no drag, so that the second check fails or passes on the unused pin only.
    scene.state.dragKind_ = 0;
    scene.state.hoveredPin_ = 9;
    CHECK(tooltip().empty());
  }
  SECTION("a row without a part number leaves the pin without a tooltip") {
    REQUIRE(scene.f.addRows(Vey_tables::KindScript,
                            u"[{[actionTime 7000] [position P1] [railAddress \"1\"] [pinAddress \"1\"]}]") == Ok);
    // One such row suppresses the whole tooltip, including the line of the fixture's racked row.
    CHECK(tooltip().empty());
  }
}

TEST_CASE("Tube address entries name the wired tubes", "[layout][rails]") {
  // An item without a rail takes the one before it, so "1:3,4" puts tube 1 at 1:4. A star uses up
  // its tube without an entry. Items beyond the number of tubes are dropped. A rail of ten
  // characters makes its item fail, yet the item still counts: the 2 after it belongs to tube 1,
  // with no rail to take over.
  struct Case {
    const char16_t* addresses;
    int32_t tubes;
    std::vector<std::string> expected;  // "tube rail:pin"
  } cases[] = {
      {u"1:3,4,*,^", 4, {"0 1:3", "1 1:4", "3 1:?"}},
      {u"A:1,+,B:2", 3, {"0 A:1", "1 A:+", "2 B:2"}},
      {u"1:1,1:2,1:3", 2, {"0 1:1", "1 1:2"}},
      {u"1234567890:1,2", 2, {"1 :2"}},
      {u"", 3, {}},
  };
  for (const Case& c : cases) {
    INFO(u8(c.addresses));
    std::vector<std::string> got;
    for (const Vey_layoutWiring::TubeEntry& e : Vey_layoutWiring::tubeEntries(c.addresses, c.tubes))
      got.push_back(std::to_string(e.tube) + " " + u8(e.rail) + ":" + u8(e.pin));
    CHECK(got == c.expected);
  }
}

TEST_CASE("Pin editing wires the tubes to their pins", "[layout][rails]") {
  ShowScene scene;
  scene.wire(u"1:1,2,*,^");
  scene.state.editPinsMode_ = true;
  // Where the rack's tubes are drawn: its circles command.
  auto tubeCentre = [&](const U_val& list, int tube) {
    const std::vector<U_val> circles = commandsNamed(list, u"circles");
    REQUIRE(circles.size() == 1);
    // Steps along y only, which holds for this rack because it is not turned and its tubes form
    // one column.
    return std::make_pair(number(circles[0], 1), number(circles[0], 2) + tube * number(circles[0], 6));
  };
  auto pinCentre = [&](const char16_t* pin) {
    double x = 0, y = 0;
    REQUIRE(scene.gui.railMetrics());
    // Reads the metrics of the latest build, so a test has to build before it asks for a pin's
    // centre. 600 is the height of the view, and 0 is returned when the pin is found.
    REQUIRE(scene.gui.railMetrics()->pinCentreForRow(600, scene.gui.railReading(), u"1", pin, &x, &y) == 0);
    return std::make_pair(x, y);
  };
  SECTION("grey wires from tubes 0 and 1 to pins 1 and 2; tube 2 unwired, tube 3's pin ? is not in the panel") {
    const U_val list = scene.build();
    const std::vector<Wire> wires = wiresOf(list);
    REQUIRE(wires.size() == 2);
    for (int t = 0; t < 2; ++t) {
      INFO("tube " << t);
      CHECK(wires[t].colour == 0x808080u);
      const auto tube = tubeCentre(list, t);
      const auto pin = pinCentre(t == 0 ? u"1" : u"2");
      CHECK(wires[t].x1 == Approx(tube.first));
      CHECK(wires[t].y1 == Approx(tube.second));
      CHECK(wires[t].x2 == Approx(pin.first));
      CHECK(wires[t].y2 == Approx(pin.second));
    }
  }
  SECTION("what hover and drags show") {
    // rail and pin stand for the hovered pin when there is no drag and for the dragged one in
    // drags 6 and 7; -1 means none.
    struct Case {
      const char* name;
      int32_t dragKind, hoveredKind, hoveredTube, rail, pin;
      std::vector<uint32_t> colours;  // per wire drawn, in tube order
    } cases[] = {
        {"the hovered tube's wire is red", 0, 2, 1, -1, -1, {0x808080, 0xFF0000}},
        {"a hovered pin reddens its wire", 0, 6, -1, 100, 0, {0xFF0000, 0x808080}},
        {"a hovered pin of another rail shows no wires", 0, 6, -1, 200, 0, {}},
        // The panel's own red line from the pin to the cursor comes too.
        {"a pin dragged onto a tube: its own wire", 6, 0, -1, 100, 1, {0xFF0000, 0xFF0000}},
        {"a rail dragged onto a tube: all its wires", 6, 0, -1, 100, -1, {0x808080, 0x808080}},
        {"a pin dragged onto a pin: its own wire", 7, 0, -1, 100, 0, {0xFF0000}},
        {"a moved rack shows none", 1, 0, -1, -1, -1, {}},
    };
    for (const Case& c : cases) {
      INFO(c.name);
      Vey_siteLayoutViewState& s = scene.state;
      // The state is shared by the cases, so each round sets these fields again, those it does not
      // use to -1. Otherwise the hover of one case would show in the next.
      s.dragKind_ = c.dragKind;
      s.hoveredKind_ = c.hoveredKind;
      s.hoveredSid_ = c.hoveredKind == 2 ? scene.item->sid : -1;
      s.hoveredTube_ = c.hoveredTube;
      s.hoveredRail_ = c.dragKind == 0 ? c.rail : -1;
      s.hoveredPin_ = c.dragKind == 0 ? c.pin : -1;
      s.dragRail_ = c.dragKind >= 6 ? c.rail : -1;
      s.dragPin_ = c.dragKind >= 6 ? c.pin : -1;
      std::vector<uint32_t> colours;
      for (const Wire& w : wiresOf(scene.build())) colours.push_back(w.colour);
      // Grey wires are drawn before red ones, so the drawing order differs from the table's tube
      // order. Sorting both sides compares just the number of wires of each colour.
      std::sort(colours.begin(), colours.end());
      std::vector<uint32_t> expected = c.colours;
      std::sort(expected.begin(), expected.end());
      CHECK(colours == expected);
    }
  }
  SECTION("red wires are 1 pixel wide, grey ones the thinnest") {
    scene.state.hoveredKind_ = 2;
    scene.state.hoveredSid_ = scene.item->sid;
    scene.state.hoveredTube_ = 0;
    const std::vector<Wire> wires = wiresOf(scene.build());
    REQUIRE(wires.size() == 2);
    // The grey wires first, then the red ones over them.
    CHECK(wires[0].colour == 0x808080u);
    // This is the wire of tube 1: the hovered tube 0 has the red one, which is drawn later
    // although its tube comes first.
    CHECK(wires[0].width == 0.0001);
    CHECK(wires[1].colour == 0xFF0000u);
    CHECK(wires[1].width == 1);
  }
  SECTION("a tube moved to another tube starts its wire at the cursor with the drag label") {
    scene.state.dragKind_ = 5;
    scene.state.dragSid_ = scene.item->sid;
    scene.state.dragTube_ = 1;
    scene.state.dragPoint_ = {1, 1};
    scene.gui.setDragLabel(u"2");
    const U_val list = scene.build();
    const std::vector<Wire> wires = wiresOf(list);
    REQUIRE(wires.size() == 1);
    const Vey_layoutFrame frame = Vey_layoutFrame::of(scene.state, true);
    // The drag point is in metres, so the frame turns it into pixels. The other end stays at pin
    // 2, to which the dragged tube 1 is wired; tube 0's wire is not drawn.
    CHECK(wires[0].x1 == Approx((1 - frame.left) * frame.ppm));
    CHECK(wires[0].x2 == Approx(pinCentre(u"2").first));
    bool labelled = false;
    for (const U_val& c : commandsNamed(list, u"textWithBackground")) labelled = labelled || textAt(c, 3) == "(2)";
    CHECK(labelled);
  }
  SECTION("the wires lie over the racks and the panel") {
    const U_val list = scene.build();
    // Later commands paint over earlier ones, so the index in the list stands for the depth. The
    // -1 marks a command that was not found.
    int lastGrid = -1, lastCircles = -1, firstGrey = -1;
    uint32_t stroke = 0;
    for (uint32_t i = 0; i < list.length(); ++i) {
      const U_val c = list[U_val(int(i))];
      const std::string name = c[U_val(0)].toStdString();
      if (name == "strokeColor") stroke = c[U_val(1)].isSymbol() ? 1 : uint32_t(intAt(c, 1));
      // Only a grid with cell flags, which begin at index 8, is taken for the panel's.
      if (name == "grid" && c.length() > 8) lastGrid = int(i);
      if (name == "circles") lastCircles = int(i);
      if (name == "lines" && stroke == 0x808080 && firstGrey < 0) firstGrey = int(i);
    }
    CHECK(lastCircles >= 0);
    CHECK(lastGrid > lastCircles);
    CHECK(firstGrey > lastGrid);
  }
  SECTION("hidden rails draw no wires") {
    scene.state.railsHidden_ = true;
    CHECK(wiresOf(scene.build()).empty());
  }
}

TEST_CASE("A turned rack's wires start at its tubes as drawn", "[layout][rails]") {
  ShowScene scene;
  scene.wire(u"1:1,2", 90);
  scene.state.editPinsMode_ = true;
  const U_val list = scene.build();
  // The rack is drawn in a group turned clockwise on the canvas about its
  // centre; its first tube lies there at (x0, y0).
  std::vector<U_val> circles;
  double tx = 0, ty = 0;
  for (const U_val& group : commandsNamed(list, u"transform")) {
    // Other groups may be turned too; the rack's is the one with tubes in it.
    if (commandsNamed(group[U_val(4)], u"circles").empty()) continue;
    circles = commandsNamed(group[U_val(4)], u"circles");
    tx = number(group, 1);
    ty = number(group, 2);
    CHECK(number(group, 3) == 90);
  }
  REQUIRE(circles.size() == 1);
  const double x0 = number(circles[0], 1), y0 = number(circles[0], 2), pitch = number(circles[0], 6);
  const std::vector<Wire> wires = wiresOf(list);
  REQUIRE(wires.size() == 2);
  for (int t = 0; t < 2; ++t) {
    INFO("tube " << t);
    // Turning (x, y) by 90 degrees clockwise with y down gives (-y, x).
    CHECK(wires[t].x1 == Approx(tx - (y0 + t * pitch)));
    // Both tubes get the same y: a column turned by 90 degrees becomes a row, and the pitch moves
    // from y to x, the second tube lying to the left of the first.
    CHECK(wires[t].y1 == Approx(ty + x0));
  }
}
