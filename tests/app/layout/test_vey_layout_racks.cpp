// The racks of the layout map as drawing commands: placement and turning,
// the label threshold, pin labels by rail, the legend, the size and angle
// texts, the brightness, the misfit marks and the culling of placed items.
#include <catch.hpp>

#include <string>
#include <vector>

#include "app/addressing/vey_caliber_colors.h"
#include "app/layout/vey_layout_racks.h"
#include "k/text/k_number_text.h"
#include "layout_test_support.h"
#include "u/array/u_array.h"
#include "u/value/u_map.h"

using namespace layout_test;
using Vey_layoutRacks::RackDrawing;

namespace {

// A rack of one row of three 75 mm tubes at (2, 3) m, drawn at 100 pixels
// per metre from the origin.
RackDrawing oneRow() {
  RackDrawing r;
  r.ppm = 100;
  r.layout.width = 0.125;
  r.layout.length = 0.375;
  r.layout.rows = 1;
  // The row starts 0.0625 m in from the body's corner both ways, with tubes 0.075 m across, 0.125
  // m apart, three of them. Three steps of 0.125 fill the length of 0.375, so the tubes sit at
  // -0.125, 0 and 0.125 m from the centre; the pixel values checked below depend on these numbers.
  r.layout.row[0] = {0.0625, 0.0625, 0.075, 0.125, 3};
  r.centreX = 2;
  r.centreY = 3;
  r.outline = 0x102030;
  r.fill = 0xFF405060;
  r.light = 0xFF708090;
  return r;
}

U_val drawn(const RackDrawing& r) {
  // A fresh list for each drawing, because drawRack appends to the list it is given and the tests
  // count commands.
  U_val list = U_val::newArray();
  Vey_layoutRacks::drawRack(r, list);
  return list;
}

uint32_t railColour(const char16_t* rail) {
  uint32_t c = 0;
  // The expected colour is computed from the rail's text, so the checks tie a label to its rail
  // without fixing a colour value.
  Vey_functions::colorForText(&c, rail);
  return c;
}

}  // namespace

TEST_CASE("Tube address items split at the last colon", "[layout][racks]") {
  // A part may have nine characters; with ten the item gives status 1 and empty parts, but the
  // cursor still moves past its comma, so "R:1234567890,A:1" leaves "A:1". A star succeeds with an
  // empty pin, a caret becomes "?" and a plus stays as it is.
  struct Case {
    const char16_t* text;
    int status;
    std::u16string rail, pin, rest;
  } cases[] = {
      {u"A:1-1,B:2", 0, u"A", u"1-1", u"B:2"},
      {u"X:Y:7", 0, u"X:Y", u"7", u""},
      {u"12", 0, u"", u"12", u""},
      {u"*,A:1", 0, u"", u"", u"A:1"},
      {u"^", 0, u"", u"?", u""},
      {u"+,", 0, u"", u"+", u""},
      {u"R:123456789", 0, u"R", u"123456789", u""},
      {u"R:1234567890,A:1", 1, u"", u"", u"A:1"},
      {u"RAIL567890:1", 1, u"", u"", u""},
  };
  for (const Case& c : cases) {
    const char16_t* cursor = c.text;
    // Both outputs start with text in them, so an item that leaves rail or pin empty must have
    // cleared it.
    std::u16string rail = u"old", pin = u"old";
    CHECK(Vey_layoutRacks::parseTubeAddressItem(&cursor, &rail, &pin) == c.status);
    CHECK(rail == c.rail);
    CHECK(pin == c.pin);
    CHECK(std::u16string(cursor) == c.rest);
  }
}

TEST_CASE("A rack is turned only above one degree", "[layout][racks]") {
  RackDrawing r = oneRow();
  r.heading = 1;
  U_val flat = drawn(r);
  CHECK(commandsNamed(flat, u"transform").empty());
  std::vector<U_val> body = commandsNamed(flat, u"rect");
  REQUIRE(body.size() == 1);
  // The centre at 2 m is pixel 200, and half the width of 0.125 m is 6.25 pixels. While the rack
  // is not turned the coordinates are those of the map.
  CHECK(number(body[0], 1) == Approx(200 - 6.25));
  CHECK(number(body[0], 2) == Approx(300 - 18.75));
  CHECK(number(body[0], 3) == Approx(12.5));
  CHECK(number(body[0], 4) == Approx(37.5));
  std::vector<U_val> tubes = commandsNamed(flat, u"circles");
  REQUIRE(tubes.size() == 1);
  CHECK(number(tubes[0], 1) == Approx(200));
  // The body's top is at 300 - 18.75 and the first tube 6.25 pixels below it, which gives 287.5.
  CHECK(number(tubes[0], 2) == Approx(300 - 12.5));
  CHECK(number(tubes[0], 3) == Approx(3.75));  // the radius
  CHECK(intAt(tubes[0], 4) == 3);
  // The last two numbers are the step from one tube to the next: nothing across and 12.5 pixels
  // down, so one command covers the whole row.
  CHECK(number(tubes[0], 5) == 0);
  CHECK(number(tubes[0], 6) == Approx(12.5));

  r.heading = 1.5;
  U_val turned = drawn(r);
  std::vector<U_val> groups = commandsNamed(turned, u"transform");
  REQUIRE(groups.size() == 1);
  CHECK(number(groups[0], 1) == Approx(200));
  CHECK(number(groups[0], 2) == Approx(300));
  CHECK(number(groups[0], 3) == Approx(1.5));
  // The group's fourth argument is its own command list. Inside it the rack is drawn about (0, 0),
  // so the body starts at -6.25 instead of 193.75.
  std::vector<U_val> inner = commandsNamed(groups[0][U_val(4)], u"rect");
  REQUIRE(inner.size() == 1);
  CHECK(number(inner[0], 1) == Approx(-6.25));

  // Cake racks draw squares of the tube's side.
  r.layout.cake = true;
  std::vector<U_val> squares = commandsNamed(drawn(r), u"squares");
  REQUIRE(squares.size() == 1);
  CHECK(number(squares[0], 3) == Approx(7.5));
}

TEST_CASE("Pin labels are drawn by rail in the rails' colours", "[layout][racks]") {
  // Catch runs the test case again for each section, so what one section changes in r does not
  // reach the next.
  RackDrawing r = oneRow();
  r.tubeAddresses = u"A:1-1,A:1-2,B:2-1";
  SECTION("two rails give two label commands and a legend") {
    r.details = true;
    U_val list = drawn(r);
    auto labels = labelsWithColours(list);
    // Two pin label commands come first, one for each rail, and then the legend's two entries.
    // Each label ends in a newline, which is how the pins of one command are told apart.
    REQUIRE(labels.size() >= 4);
    CHECK(labels[0] == std::make_pair(std::string("1-1\n1-2\n"), railColour(u"A")));
    CHECK(labels[1] == std::make_pair(std::string("2-1\n"), railColour(u"B")));
    CHECK(labels[2] == std::make_pair(std::string("A\n"), railColour(u"A")));
    CHECK(labels[3] == std::make_pair(std::string("B\n"), railColour(u"B")));
    // The first label command holds one position per line, at the tubes.
    std::vector<U_val> texts = commandsNamed(list, u"text");
    // The command holds its name, the text, and then an x and y for each line: indices 2 and 3 for
    // "1-1", 4 and 5 for "1-2". The second y is one pitch lower, 287.5 + 12.5 = 300.
    REQUIRE(texts[0].length() == 6);
    CHECK(number(texts[0], 2) == Approx(200));
    CHECK(number(texts[0], 3) == Approx(287.5));
    CHECK(number(texts[0], 5) == Approx(300));
    std::vector<U_val> fonts = commandsNamed(list, u"fontSize");
    REQUIRE(!fonts.empty());
    CHECK(number(fonts[0], 1) == Approx(9));  // (0.075 + 0.015) x 100
  }
  SECTION("a caret shows a question mark in the previous rail's colour, a star nothing") {
    r.tubeAddresses = u"B:7,^,*";
    auto labels = labelsWithColours(drawn(r));
    REQUIRE(labels.size() == 1);
    // The caret has no rail of its own and keeps B's colour, so it joins the 7 in a single
    // command. The star's tube adds no line.
    CHECK(labels[0] == std::make_pair(std::string("7\n?\n"), railColour(u"B")));
  }
  SECTION("an item part of ten characters is skipped") {
    r.tubeAddresses = u"A:1234567890,A:2";
    auto labels = labelsWithColours(drawn(r));
    // The item that fails costs only its own label; reading goes on with the next one.
    REQUIRE(labels.size() == 1);
    CHECK(labels[0].first == "2\n");
  }
  SECTION("below two pixels no labels, marks or highlights, but body and tubes") {
    r.ppm = 20;  // labels of 1.8 pixels
    U_val misfits = U_val::newArray();
    misfits.getArrayZ()->setBoolAtIndex(0, true);
    r.misfits = misfits.getArrayZ();
    r.highlightedTube = 1;
    U_val list = drawn(r);
    CHECK(commandsNamed(list, u"text").empty());
    // The single rect is the body. A misfit mark or a highlight would each have added another.
    CHECK(commandsNamed(list, u"rect").size() == 1);
    CHECK(commandsNamed(list, u"circles").size() == 1);
  }
  SECTION("a misfit tube gets a red square and a white label of its own") {
    U_val misfits = U_val::newArray();
    misfits.getArrayZ()->setBoolAtIndex(1, true);
    // The index in the array is the tube's number. The array belongs to misfits, which stays in
    // scope while r is drawn.
    r.misfits = misfits.getArrayZ();
    U_val list = drawn(r);
    auto labels = labelsWithColours(list);
    // The misfit tube 1 leaves rail A's command for a white one of its own, so two rails now give
    // three commands instead of two.
    REQUIRE(labels.size() == 3);
    CHECK(labels[0] == std::make_pair(std::string("1-1\n"), railColour(u"A")));
    CHECK(labels[1] == std::make_pair(std::string("1-2\n"), uint32_t(0xFFFFFF)));
    CHECK(labels[2] == std::make_pair(std::string("2-1\n"), railColour(u"B")));
    std::vector<U_val> rects = commandsNamed(list, u"rect");
    REQUIRE(rects.size() == 2);
    CHECK(number(rects[1], 3) == Approx(10));  // 0.075 + 0.025 m
    bool red = false;
    for (const U_val& c : commandsNamed(list, u"fillColor")) red = red || uint32_t(intAt(c, 1)) == 0xFFFF0000;
    CHECK(red);
    // The source tube of a pin drag is neither marked nor labelled.
    r.sourceTube = 1;
    // The source tube is the misfit one here, so the white command goes and rails A and B keep one
    // label each.
    auto moved = labelsWithColours(drawn(r));
    REQUIRE(moved.size() == 2);
    CHECK(moved[0].first == "1-1\n");
    CHECK(moved[1].first == "2-1\n");
  }
  SECTION("the highlighted tube gets a red outline of the tube pitch") {
    r.highlightedTube = 2;
    std::vector<U_val> rects = commandsNamed(drawn(r), u"rect");
    // The first rect is the body, the second the outline. Tube 2 has its centre at 300 + 12.5 =
    // 312.5, and the outline reaches half a pitch, 6.25 pixels, from it.
    REQUIRE(rects.size() == 2);
    CHECK(number(rects[1], 1) == Approx(200 - 6.25));
    CHECK(number(rects[1], 2) == Approx(312.5 - 6.25));
    // A hover highlight needs a pin at the tube.
    r.tubeAddresses = u"A:1,A:2,*";
    r.highlightKind = 2;
    // Tube 2 now has a star for its pin, so with this kind of highlight only the body's rect is
    // left.
    CHECK(commandsNamed(drawn(r), u"rect").size() == 1);
  }
}

TEST_CASE("A rack's size and angles are written around it", "[layout][racks]") {
  RackDrawing r = oneRow();
  r.details = true;
  SECTION("a size in millimetres puts mm on its own line") {
    REQUIRE(K_string::readDistance(&r.size, u"100mm") == 0);
    U_val list = drawn(r);
    auto labels = labelsWithColours(list);
    REQUIRE(labels.size() == 1);
    CHECK(labels[0].first == "100\nmm\n");
    bool twoThirds = false;
    // The label font is 9 pixels here, (0.075 + 0.015) x 100, and two thirds of it is 6.
    for (const U_val& c : commandsNamed(list, u"fontSize")) twoThirds = twoThirds || number(c, 1) == Approx(6);
    CHECK(twoThirds);
  }
  SECTION("pitch and roll give a line each, pitch first") {
    r.pitch = -12;
    r.roll = 5;
    r.angleFormat = 2;  // numbers as stored
    U_val list = drawn(r);
    std::vector<U_val> texts = commandsNamed(list, u"text");
    // Both angles share one command of two lines. A pitch of -12 gets the letter B and a roll of 5
    // a backslash, which the literal below has to write twice.
    REQUIRE(texts.size() == 1);
    CHECK(textAt(texts[0], 1) == "B-12\n\\5\n");
    // The letters follow the stored angles, the numbers the show's format.
    r.angleFormat = 3;
    std::vector<U_val> negated = commandsNamed(drawn(r), u"text");
    REQUIRE(negated.size() == 1);
    // Format 3 turns the sign of the numbers only: the letters still come from the stored -12 and
    // 5.
    CHECK(textAt(negated[0], 1) == "B12\n\\-5\n");
    // Three characters after the letter: 2 x 9 / 3 pixels, above the top.
    CHECK(number(texts[0], 3) == Approx(300 - 18.75 - 2 * 6));
    CHECK(number(texts[0], 5) == Approx(300 - 18.75 - 6));
  }
  SECTION("angles that round to 0 write nothing") {
    r.pitch = 0.4;
    r.roll = -0.49;
    CHECK(commandsNamed(drawn(r), u"text").empty());
  }
}

TEST_CASE("The rack brightness scales colours and saturates", "[layout][racks]") {
  // Each colour byte is scaled alone and the alpha byte of fill and light is kept. At 2, 0x70
  // becomes 0xE0 while 0x80 and 0x90 stop at 0xFF; at -1 the bytes stop at 0. At 0.5 the result is
  // one below the exact half: 0x10 gives 0x07.
  struct Case {
    double brightness;
    uint32_t outline, fill, light;
  } cases[] = {
      {0.5, 0x070F17, 0xFF1F272F, 0xFF373F47},
      {2, 0x204060, 0xFF80A0C0, 0xFFE0FFFF},
      {-1, 0x000000, 0xFF000000, 0xFF000000},
  };
  for (const Case& c : cases) {
    INFO(c.brightness);
    RackDrawing r = oneRow();
    r.brightness = c.brightness;
    U_val list = drawn(r);
    // The order of the commands matters here: the first fill colour is the body's, the second the
    // tubes' light one.
    std::vector<U_val> strokes = commandsNamed(list, u"strokeColor"), fills = commandsNamed(list, u"fillColor");
    REQUIRE(strokes.size() >= 1);
    REQUIRE(fills.size() >= 2);
    CHECK(uint32_t(intAt(strokes[0], 1)) == c.outline);
    CHECK(uint32_t(intAt(fills[0], 1)) == c.fill);
    CHECK(uint32_t(intAt(fills[1], 1)) == c.light);
  }
}

TEST_CASE("Placed items are drawn only where they can be seen", "[layout][racks]") {
  Records records;
  Vey_representedPlacedEquipment* near = records.item(u"P1", 0, 0, 1, 1);
  Vey_representedPlacedEquipment* far = records.item(u"P1", 400, 0, 1, 1);
  for (Vey_representedPlacedEquipment* i : {near, far}) {
    i->numTubes = 4;
    // The bounds are a square given by its lower corner and its extent. With the extent of 1 the
    // corner lies half a metre before the centre on both axes.
    i->boundsX = i->groundX - 0.5;
    i->boundsZ = i->groundZ - 0.5;
    i->boundsExtent = 1;
    i->tubeAddresses = U_val::newText(u"A:1,A:2,A:3,A:4");
  }
  Vey_siteLayoutGui gui(1);
  Vey_layoutFrame frame;
  // The view covers x from -5 to 5 and z from -5 to 1. The near item's bounds, -0.5 to 0.5, lie
  // inside it and the far item at x 400 lies outside.
  frame.left = -5;
  frame.top = -5;
  frame.visibleWidth = 10;
  frame.visibleHeight = 6;
  frame.ppm = 100;
  U_val list = U_val::newArray();
  // The far item goes first, into a list that is still empty, so a length of 0 shows that it added
  // nothing at all.
  gui.drawPlacedItem(frame, *far, list, 1);
  CHECK(list.length() == 0);
  gui.drawPlacedItem(frame, *near, list, 1);
  CHECK(commandsNamed(list, u"rect").size() == 1);
  CHECK(commandsNamed(list, u"circles").size() == 1);
  auto labels = labelsWithColours(list);
  REQUIRE(!labels.empty());
  CHECK(labels[0].first == "1\n2\n3\n4\n");
}

namespace {

// A map of position P1 at 120 pixels per metre, centred on its origin, with
// selected racks 7 and 8 and unselected rack 9.
struct HandleScene {
  Records records;
  Vey_siteLayoutViewState state;
  HandleScene() {
    int sid = 7;
    // The order of the positions gives the numbers: rack 7 at 0, rack 8 at 1.5 and rack 9 at -1.5
    // m. Only rack 9 has a negative x and stays unselected.
    for (double x : {0.0, 1.5, -1.5}) {
      Vey_representedPlacedEquipment* i = records.item(u"P1", x, 0, 0.5, 0.3);
      i->sid = sid++;
      i->selected = x >= 0;
      i->boundsX = x - 0.25;
      i->boundsZ = -0.25;
      i->boundsExtent = 0.5;
    }
    state.setViewSize(1000, 600);
    state.setPositionFilter(sym(u"P1"));
    state.scale_ = 1;
    state.centerX_ = 0;
    state.centerY_ = 0;
  }
  // The handle commands (circles, and rects of handle or highlight size)
  // with the fill colour they are drawn in, and the x of each.
  struct Handle {
    std::string kind;
    uint32_t fill;
    // The first number of the command. For the rects this is the left edge, not the centre.
    double x;
  };
  std::vector<Handle> handles() {
    Vey_siteLayoutGui gui(1);
    Vey_layoutBuildInputs in;
    in.items = &records.items;
    in.viewState = &state;
    U_val size, drawing;
    int32_t generation = -1;
    REQUIRE(gui.buildDom(&size, &drawing, &generation, in) == 0);
    const U_val list = kvgOf(drawing);
    std::vector<Handle> out;
    // A fill colour holds until the next fillColor command, so the walk remembers the last one and
    // gives it to the handles that follow.
    uint32_t fill = 0;
    for (uint32_t i = 0; i < list.length(); ++i) {
      U_val c = list[U_val(int(i))];
      const std::string name = c[U_val(0)].toStdString();
      if (name == "fillColor") fill = uint32_t(intAt(c, 1));
      if (name == "circle") out.push_back({"rotate", fill, number(c, 1)});
      if (name != "rect") continue;
      const double w = number(c, 3), h = number(c, 4);
      // Handles are known by size alone, at 120 pixels per metre: 12 is 0.1 m, 9.6 is 0.08 m and
      // 3.6 is 0.03 m. The racks' bodies, 60 x 36 pixels, match none of these. A change of scale
      // in the scene would change these sizes.
      if (w == Approx(12) && h == Approx(12)) out.push_back({"square", fill, number(c, 1)});
      if (w == Approx(9.6) && h == Approx(3.6)) out.push_back({"roll", fill, number(c, 1)});
      if (w == Approx(3.6) && h == Approx(9.6)) out.push_back({"pitch", fill, number(c, 1)});
    }
    return out;
  }
};

std::string kinds(const std::vector<HandleScene::Handle>& handles, double x0, double x1) {
  // The names come in drawing order, each followed by a space, so a comparison also checks what
  // lies behind what. The range takes x0 but not x1.
  std::string out;
  for (const auto& h : handles)
    if (h.x >= x0 && h.x < x1) out += h.kind + " ";
  return out;
}

}  // namespace

TEST_CASE("Selected racks carry rotate, pitch and roll handles", "[layout][racks]") {
  HandleScene scene;
  // Rack 7 spans x 470 to 530 pixels, rack 8 650 to 710, rack 9 290 to 350.
  SECTION("nothing hovered: three blue handles on each selected rack") {
    auto h = scene.handles();
    CHECK(kinds(h, 400, 600) == "rotate roll pitch ");
    CHECK(kinds(h, 600, 800) == "rotate roll pitch ");
    CHECK(kinds(h, 0, 400).empty());
    for (const auto& one : h) CHECK(one.fill == 0xFF2040C0);
  }
  SECTION("hovering the roll handle puts a light square behind it") {
    scene.state.hoveredSid_ = 7;
    scene.state.hoveredKind_ = 5;
    auto h = scene.handles();
    CHECK(kinds(h, 400, 600) == "square rotate roll pitch ");
    REQUIRE(!h.empty());
    CHECK(h[0].fill == 0xFFD0D8E0);
    // The square starts 0.02 m beyond the rack's right edge: 0.27 x 120 + 500 = 532.4, where the
    // edge is at 530.
    CHECK(h[0].x == Approx((0.25 + 0.02) * 120 + 500));
    for (size_t i = 1; i < h.size(); ++i) CHECK(h[i].fill == 0xFF2040C0);
    // Only the hovered rack keeps its handles.
    CHECK(kinds(h, 600, 800).empty());
  }
  SECTION("hovering the pitch handle of one rack hides the others' handles") {
    scene.state.hoveredSid_ = 8;
    scene.state.hoveredKind_ = 4;
    auto h = scene.handles();
    CHECK(kinds(h, 400, 600).empty());
    CHECK(kinds(h, 600, 800) == "square rotate roll pitch ");
  }
  SECTION("a roll drag shows only the roll handle, white on blue") {
    // Drags and hovers are numbered differently: 4 is the roll handle as a drag but the pitch
    // handle as a hover, where roll is 5.
    scene.state.dragKind_ = 4;
    scene.state.dragSid_ = 7;
    auto h = scene.handles();
    // Rack 8 is selected too, so a size of 2 also shows that it draws no handle during the drag.
    REQUIRE(h.size() == 2);
    CHECK(h[0].kind == "square");
    CHECK(h[0].fill == 0xFF2040C0);
    CHECK(h[1].kind == "roll");
    CHECK(h[1].fill == 0xFFFFFFFF);
  }
  SECTION("while racks are moved no rack shows handles") {
    scene.state.dragKind_ = 1;
    // The dragged rack 9 is the unselected one, yet the selected racks 7 and 8 lose their handles
    // as well.
    scene.state.dragSid_ = 9;
    CHECK(scene.handles().empty());
  }
}
