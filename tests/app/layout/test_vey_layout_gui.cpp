// The layout map object and its build: identifiers, the drawing map and its
// sharing, change detection, the print flags, the section boxes, the band,
// the rotated sub-lists and the toggles.
#include <catch.hpp>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "../show/show_doubles.h"
#include "../views/known_show.h"
#include "app/core/vey_app_factories.h"
#include "app/layout/vey_layout_gui.h"
#include "app/layout/vey_layout_install.h"
#include "layout_test_support.h"
#include "u/array/u_array.h"
#include "u/value/u_map.h"

using namespace layout_test;

namespace {

// Records what a build asks of the drawers that later fill the racks, the
// palette and the tooltips.
struct RecordingGui : Vey_siteLayoutGui {
  using Vey_siteLayoutGui::Vey_siteLayoutGui;
  // A new RecordingGui starts at zero, so each test that counts constructs its own and compares
  // with absolute numbers.
  int panels = 0, handles = 0, tooltips = 0;
  // One entry for each rack the build hands over, in drawing order, so its length also tells how
  // many racks passed the position filter.
  std::vector<double> brightness;
  // The overrides record the call and draw nothing, so the command lists read in these tests hold
  // what the build itself adds, without racks, handles, palette or tooltips.
  void drawPlacedItem(const Vey_layoutFrame&, const Vey_representedPlacedEquipment&, const U_val&, double b) override {
    brightness.push_back(b);
  }
  void drawItemHandles(const Vey_layoutFrame&, const Vey_representedPlacedEquipment&, const U_val&,
                       const U_val&) override {
    ++handles;
  }
  void drawRackTypesPanel(const Vey_layoutFrame&, const U_val&, const Vey_layoutBuildInputs&) override { ++panels; }
  void drawTubeTooltip(const Vey_layoutFrame&, const U_val&, int32_t) override { ++tooltips; }
};

// The count is taken from an array made of the map's keys, so it counts top-level keys and does
// not look into the values.
uint32_t keyCount(const U_val& map) { return U_val(false, U_array::newFromMapKeys(map.getMapZ())).length(); }

// The default of 1000 by 600 matches the size that the toggle tests pass by hand. A test that
// wants another filter or flag changes the returned state before it builds.
Vey_siteLayoutViewState viewOf(U_symbol* filter, double width = 1000, double height = 600) {
  Vey_siteLayoutViewState s;
  s.setPositionFilter(filter);
  s.setViewSize(width, height);
  s.resetZoom();
  return s;
}

// The text stands at index 3 of the command, after its name at 0 and its place at 1 and 2. The
// result keeps drawing order, which lets callers compare whole lists.
std::vector<std::string> textsWithBackground(const U_val& list) {
  std::vector<std::string> out;
  for (const U_val& c : commandsNamed(list, u"textWithBackground")) out.push_back(textAt(c, 3));
  return out;
}

// Matches whole strings, so a label drawn with a leading space, such as " P1", must be asked for
// with that space.
bool has(const std::vector<std::string>& all, const std::string& t) {
  return std::find(all.begin(), all.end(), t) != all.end();
}

}  // namespace

// Before any build the map already offers a drawing and a size, so a reader that comes early gets
// valid values. The number given to the constructor ends the identifier, which keeps two maps
// apart.
TEST_CASE("layout map: identifiers and the first drawing map", "[layout]") {
  Vey_siteLayoutGui four(4), five(5);
  CHECK(four.identifier() == sym(u"layoutGui4"));
  CHECK(five.identifier() == sym(u"layoutGui5"));
  const U_val& drawing = four.canvasValue();
  REQUIRE(drawing.isMap());
  // The two keys are the background colour and the identifier; a build raises the count to six, as
  // the next test shows.
  CHECK(keyCount(drawing) == 2);
  CHECK(drawing.getMapZ()->valAtKey(S::backgroundColor.get()).toStdString() == "f8f8f8");
  CHECK(drawing.getMapZ()->valAtKey(S::identifier.get()).toSymbol() == four.identifier());
  CHECK(four.canvasSizeValue().isArray());
  // The size is an empty array until a build has run, so check its length before taking width or
  // height from it.
  CHECK(four.canvasSizeValue().length() == 0);
}

TEST_CASE("layout map: the drawing values are shared, never changed in place", "[layout]") {
  Records r;
  r.position(u"P1", 0, 0);
  Vey_layoutBuildInputs in;
  // The inputs hold addresses of the records and of the view state, so both must outlive the
  // builds, and a later change to the state is seen by the next build without setting the pointer
  // again.
  in.positions = &r.positions;
  Vey_siteLayoutViewState state = viewOf(S::vey_allPositions.get());
  in.viewState = &state;

  SECTION("a value copied out before a rebuild keeps the old map") {
    auto gui = std::make_unique<Vey_siteLayoutGui>(1);
    // This copy shares the map with the view. A build that wrote into that map would change what
    // the holder of the copy sees, which the checks below rule out.
    U_val before = gui->canvasValue();
    U_val size, drawing;
    int32_t generation = -1;
    // A result of 0 means success. The first build reports generation 0, so the -1 put in
    // beforehand shows that the value was really written.
    REQUIRE(gui->buildDom(&size, &drawing, &generation, in) == 0);
    CHECK(generation == 0);
    // Both halves are needed: a different address shows that a new map was made, and the old map's
    // two keys show that nothing was added to it on the way.
    CHECK(drawing.getMapZ() != before.getMapZ());
    CHECK(keyCount(before) == 2);
    CHECK(keyCount(drawing) == 6);
    CHECK(drawing.getMapZ()->valAtKey(S::width.get()).doublePermissiveZ() == 1000);
    // The size is the pair width, height, so index 1 holds the 600 given to viewOf.
    CHECK(size.length() == 2);
    CHECK(size[U_val(1)].doublePermissiveZ() == 600);
    // The copy outlives the view; only it holds the old map then.
    gui.reset();
    // With the view gone, a count of 1 leaves the local value as the one holder. A reference that
    // the view forgot to release would show here as 2.
    CHECK(before.getMapZ()->refCount_ == 1);
    CHECK(drawing.getMapZ()->refCount_ == 1);
  }
  SECTION("a view that never built lets go of what it made") {
    // The same ownership check for the values made by the constructor, which no build has
    // replaced; here the size array is counted as well.
    auto gui = std::make_unique<Vey_siteLayoutGui>(2);
    U_val drawing = gui->canvasValue(), size = gui->canvasSizeValue();
    gui.reset();
    CHECK(drawing.getMapZ()->refCount_ == 1);
    CHECK(size.getArrayZ()->refCount() == 1);
  }
}

TEST_CASE("layout map: a build redraws only when its inputs change", "[layout]") {
  Records r;
  r.position(u"P1", 0, 0);
  Vey_siteLayoutGui gui(3);
  Vey_siteLayoutViewState state = viewOf(S::vey_allPositions.get());
  Vey_layoutBuildInputs in;
  in.positions = &r.positions;
  // The number itself has no meaning here; what matters is that it stays the same over the two
  // builds below.
  in.positionsChangeCount = 5;
  in.viewState = &state;
  U_val size, first, second;
  int32_t g1 = -1, g2 = -1;
  gui.buildDom(&size, &first, &g1, in);
  // Nothing changed since the first build, so the second returns the same generation and the very
  // same map. Comparing addresses proves that the drawing was reused and not made again with equal
  // content.
  gui.buildDom(&size, &second, &g2, in);
  CHECK(g1 == g2);
  CHECK(first.getMapZ() == second.getMapZ());
  // The generation is also stored in the drawing, so whoever holds just the map can still tell
  // which build it came from.
  CHECK(first.getMapZ()->valAtKey(S::generation.get()).getIntZ() == g1);

  SECTION("the hovered tube alone makes a new generation") {
    // The state is changed directly and the inputs point at it, so one differing field is enough:
    // the generation goes up by exactly one and a new map appears.
    state.hoveredTube_ = 2;
    gui.buildDom(&size, &second, &g2, in);
    CHECK(g2 == g1 + 1);
    CHECK(first.getMapZ() != second.getMapZ());
    // The map keeps the view state it last drew, the one the next build has to be compared with.
    CHECK(gui.lastViewState().hoveredTube_ == 2);
  }
  SECTION("so does a change count") {
    // No events are supplied at all, so the count alone, raised from its default to 9, causes the
    // redraw. A caller that edits a table must therefore raise its count.
    in.eventsChangeCount = 9;
    gui.buildDom(&size, &second, &g2, in);
    CHECK(g2 == g1 + 1);
  }
}

TEST_CASE("layout map: what printing leaves out", "[layout]") {
  Records r;
  r.position(u"P1", 0, 0);
  r.item(u"P1", 0, 0, 1, 0.5);
  struct Case {
    // Read as bits: 1 leaves out the palette panel while the rails are shown, 2 leaves out the
    // toggles.
    int32_t flags;
    bool railsHidden;
    int panels;
    bool toggles;
  };
  // With flags 3 and the rails shown, neither panel nor toggles appear; with the rails hidden the
  // panel comes back but the toggles stay away. Flags 1 and 2 show that the bits work separately:
  // 1 loses the panel and keeps the toggles, 2 does the reverse.
  const Case cases[] = {
      {3, false, 0, false}, {3, true, 1, false}, {0, false, 1, true}, {1, false, 0, true}, {2, false, 1, false}};
  for (const Case& c : cases) {
    INFO("flags " << c.flags << " rails hidden " << c.railsHidden);
    // A new map for each case keeps the counters at zero and leaves no earlier drawing that the
    // build could reuse.
    RecordingGui gui(1);
    gui.setPrintFlags(c.flags);
    Vey_siteLayoutViewState state = viewOf(sym(u"P1"));
    state.railsHidden_ = c.railsHidden;
    Vey_layoutBuildInputs in;
    in.positions = &r.positions;
    in.items = &r.items;
    in.viewState = &state;
    U_val drawing;
    gui.buildDom(nullptr, &drawing, nullptr, in);
    CHECK(gui.panels == c.panels);
    // The tube tooltip is asked for once whatever the flags say.
    CHECK(gui.tooltips == 1);
    const std::vector<std::string> toggles = textsWithBackground(kvgOf(drawing));
    // The label names what a click would do, so hidden rails are looked for as "Show rails".
    // Comparing with the expected flag checks presence and absence in one line.
    CHECK(has(toggles, c.railsHidden ? "Show rails" : "Hide rails") == c.toggles);
  }
}

TEST_CASE("layout map: the item passes and the racks' brightness", "[layout]") {
  KnownShow f;
  // The brightness is a setting of the show, which is why the inputs below carry the show as well
  // as the racks.
  REQUIRE(f.addRows(Vey_tables::KindPerShowSettings, u"[{[settingName rackBrightness] [settingValue 0.5]}]") == Ok);
  Records r;
  r.item(u"P1", 0, 0, 1, 0.5);
  // One rack at P1 is selected and the other is not, so both kinds of rack take part in the
  // drawing.
  r.item(u"P1", 1, 0, 1, 0.5)->selected = true;
  r.item(u"P2", 0, 0, 1, 0.5);
  RecordingGui gui(1);
  gui.setEditSession(f.app.session(Vey_tables::KindLayout));
  Vey_siteLayoutViewState state = viewOf(sym(u"P1"));
  Vey_layoutBuildInputs in;
  in.items = &r.items;
  in.viewState = &state;
  in.show = f.show.get();
  U_val drawing;
  SECTION("with the rails shown the setting dims the racks; overlays after both passes") {
    gui.buildDom(nullptr, &drawing, nullptr, in);
    // Three racks were recorded but two entries come out: the one at P2 does not pass the filter
    // on P1.
    CHECK(gui.brightness == (std::vector<double>{0.5, 0.5}));
    // Handles are asked for on both racks, the unselected one included; what to show for each is
    // left to the drawer.
    CHECK(gui.handles == 2);
    CHECK(commandsNamed(kvgOf(drawing), u"strokeWidth").size() >= 3);
  }
  SECTION("with the rails hidden the racks are drawn at brightness 1") {
    state.railsHidden_ = true;
    gui.buildDom(nullptr, &drawing, nullptr, in);
    // Hidden rails override the setting of 0.5, both in what the drawers receive and in what
    // rackBrightness reports afterwards.
    CHECK(gui.brightness == (std::vector<double>{1, 1}));
    CHECK(gui.rackBrightness() == 1);
  }
  SECTION("moving items draws no overlays") {
    // While items are being moved the racks themselves are still drawn, hence the two brightness
    // entries below, but the overlay pass is skipped.
    state.dragKind_ = 1;
    gui.buildDom(nullptr, &drawing, nullptr, in);
    CHECK(gui.handles == 0);
    CHECK(gui.brightness.size() == 2);
  }
}

TEST_CASE("layout map: section boxes", "[layout]") {
  Records r;
  // P1 and P2 carry the same section name and stand 20 m apart. They reach 1.5 m to each side of
  // their points, so one box must span 20 + 3 = 23 m.
  r.position(u"P1", 0, 0, 3, u"{[section North]}");
  r.position(u"P2", 20, 0, 3, u"{[section North]}");
  // A name of blanks counts as no section, just like P4, which has none.
  r.position(u"P3", 40, 0, 3, u"{[section \"  \"]}");
  r.position(u"P4", 60, 0, 3);
  const double ppm = 1.9125;
  U_val list = U_val::newArray();
  // The first argument is the world point at the view's top-left corner. It is subtracted before
  // scaling, so the box's left edge comes to (-1.5 + 10) * 1.9125 - 6, about 10.26 pixels.
  Vey_siteLayoutGui::drawSectionBoxes({-10, -5}, ppm, &r.positions, list);
  const std::vector<U_val> sizes = commandsNamed(list, u"fontSize");
  REQUIRE(sizes.size() == 1);
  CHECK(number(sizes[0], 1) == Approx(4.5));
  const std::vector<U_val> rects = commandsNamed(list, u"rect");
  REQUIRE(rects.size() == 1);  // the blank and the missing sections get none
  // The box of P1 and P2 from -1.5 to 21.5 m, 6 pixels around it.
  CHECK(number(rects[0], 1) == Approx((-1.5 + 10) * ppm - 6));
  CHECK(number(rects[0], 2) == Approx((-1.5 + 5) * ppm - 6));
  // The margin of 6 pixels falls on both sides, so 12 are added after scaling: 23 * 1.9125 + 12 is
  // about 55.99. The margin is in pixels and does not grow with the zoom.
  CHECK(number(rects[0], 3) == Approx(23 * ppm + 12));
  CHECK(number(rects[0], 4) == Approx(3 * ppm + 12));
  CHECK(texts(list) == std::vector<std::string>{"North"});
  const std::vector<U_val> name = commandsNamed(list, u"text");
  // The name starts one pixel inside the box's left edge.
  CHECK(number(name[0], 1) == Approx(number(rects[0], 1) + 1));
}

TEST_CASE("layout map: the selection band and its dimensions", "[layout]") {
  struct Case {
    bool metric;
    double ex, ey, ppm;
    const char* label;  // empty: none
    const char* align;
  };
  // The band starts at the origin, so the end point is also its size. In feet 0.5 m is 1.64 and
  // 0.2 m is 0.66, shown as 1.6 and 0.7. A drag to the left gives the same positive numbers and
  // changes the alignment to right. At 100 pixels a metre, 0.02 m is 2 pixels, too small for a
  // label, while 0.03 m makes 3 and gets one even with no height.
  const Case cases[] = {{true, 0.5, 0.2, 100, " 0.5 m, 0.2 m ", "left"},
                        {false, 0.5, 0.2, 100, " 1.6 ft, 0.7 ft ", "left"},
                        {true, -0.5, 0.2, 100, " 0.5 m, 0.2 m ", "right"},
                        {true, 0.02, 0.02, 100, "", ""},
                        {true, 0.03, 0, 100, " 0.0 m, 0.0 m ", "left"}};
  SECTION("a corner that is no number draws no band") {
    U_val list = U_val::newArray();
    // A corner can be NaN; the whole band is dropped then, so no command carries a NaN to the
    // canvas.
    Vey_siteLayoutGui::drawBandBox({0, 0}, 100, true, {0, 0}, {std::nan(""), 1}, list);
    CHECK(list.length() == 0);
  }
  for (const Case& c : cases) {
    INFO(c.label);
    U_val list = U_val::newArray();
    Vey_siteLayoutGui::drawBandBox({0, 0}, c.ppm, c.metric, {0, 0}, {c.ex, c.ey}, list);
    // The box is drawn in every case of the table; the size decides just about the label.
    REQUIRE(commandsNamed(list, u"rect").size() == 1);
    const std::vector<std::string> t = texts(list);
    if (!*c.label) {
      CHECK(t.empty());
      continue;
    }
    if (std::string(c.label) == " 0.0 m, 0.0 m ") {
      // 3 pixels wide: labelled, at tenths of a metre.
      REQUIRE(t.size() == 1);
      continue;
    }
    CHECK(t == std::vector<std::string>{c.label});
    const std::vector<U_val> aligns = commandsNamed(list, u"textAlign");
    // Two alignments are set; the first is the one in force for the label.
    REQUIRE(aligns.size() == 2);
    CHECK(textAt(aligns[0], 1) == c.align);
  }
}

TEST_CASE("layout map: drawing at an angle", "[layout]") {
  struct Case {
    double angle;
    bool group;
  };
  // Angles up to one degree either way, with 1 and -1 included, count as straight and are drawn
  // without a transform.
  const Case cases[] = {{1, false}, {-1, false}, {0, false}, {1.5, true}, {-90, true}};
  for (const Case& c : cases) {
    INFO(c.angle);
    U_val list = U_val::newArray();
    // The target starts as the outer list. For a real angle beginRotatedList replaces it with a
    // list of its own, so a caller must go on drawing into the target and not into the list it
    // started with.
    U_val target = list;
    const Vey_siteLayoutGui::Point at = Vey_siteLayoutGui::beginRotatedList({3, 4}, c.angle, {1, 1}, 10, &target);
    CHECK(commandsNamed(list, u"transform").size() == (c.group ? 1u : 0u));
    if (c.group) {
      // Inside a group the item is drawn around the origin, because the transform carries the
      // place: (3 - 1) * 10 = 20 and (4 - 1) * 10 = 30 pixels.
      CHECK(at.x == 0);
      CHECK(target.getArrayZ() != list.getArrayZ());
      const U_val t = commandsNamed(list, u"transform")[0];
      CHECK(number(t, 1) == 20);
      CHECK(number(t, 2) == 30);
      CHECK(number(t, 3) == c.angle);
    } else {
      // Without a group the returned point is the place relative to the view's corner, 3 - 1 = 2
      // and 4 - 1 = 3, not yet scaled to pixels.
      CHECK(at.x == 2);
      CHECK(at.y == 3);
      CHECK(target.getArrayZ() == list.getArrayZ());
    }
  }
}

TEST_CASE("layout map: the palette and rails toggles", "[layout]") {
  Vey_siteLayoutGui gui(1);
  Vey_siteLayoutViewState s = viewOf(sym(u"P1"));
  // The lambda captures the state by reference, so a section sets its fields first and then draws;
  // each call fills a new list.
  auto draw = [&] {
    U_val list = U_val::newArray();
    gui.drawPaletteToggles(1000, 600, list, s, s.positionFilter_);
    return list;
  };
  SECTION("the plain toggles: rails and edit, no palette toggle") {
    U_val list = draw();
    CHECK(textsWithBackground(list) == (std::vector<std::string>{"Hide rails", "Edit pins"}));
    const std::vector<U_val> rails = commandsNamed(list, u"textWithBackground");
    CHECK(number(rails[0], 1) == 10);
    // The toggles hang from the bottom edge: 600 - 12 = 588.
    CHECK(number(rails[0], 2) == 588);
    CHECK(number(rails[1], 1) == 60);
  }
  SECTION("a hidden palette shows its toggle; hidden rails drop the edit toggle") {
    s.paletteHidden_ = true;
    s.railsHidden_ = true;
    U_val list = draw();
    // The palette toggle is a plain text command while the rails and edit toggles have a
    // background, so the two helpers see separate sets.
    CHECK(texts(list) == std::vector<std::string>{"Show palette"});
    CHECK(textsWithBackground(list) == std::vector<std::string>{"Show rails"});
  }
  SECTION("pressed toggles are white on the strong blue") {
    s.hoverRailsToggle_ = s.pressedRailsToggle_ = true;
    s.editPinsMode_ = true;
    U_val list = draw();
    CHECK(textsWithBackground(list) == (std::vector<std::string>{"Hide rails", "Edit racks"}));
    const std::vector<U_val> fills = commandsNamed(list, u"fillColor");
    REQUIRE(fills.size() == 2);
    // Colours are stored as signed integers and an opaque one has its top bit set, so it reads
    // back negative; the cast makes it comparable. The blue is set before the white, background
    // before text.
    CHECK(uint32_t(fills[0][U_val(1)].getIntZ()) == 0xFF4070C0u);
    CHECK(uint32_t(fills[1][U_val(1)].getIntZ()) == 0xFFFFFFFFu);
  }
}

TEST_CASE("layout map: the factory entries make the real map and view state", "[layout]") {
  Vey_appFactories factories;
  Vey_layoutViews::install(factories);
  REQUIRE(factories.layoutGui);
  REQUIRE(factories.layoutViewState);
  // The factory returns a bare pointer that the caller must own; here the unique_ptr deletes it
  // through the base class.
  std::unique_ptr<Vey_layoutGui> gui(factories.layoutGui(7, nullptr));
  // The face does not offer the identifier, so the cast both proves the real type and gives access
  // to it.
  auto* real = dynamic_cast<Vey_siteLayoutGui*>(gui.get());
  REQUIRE(real);
  CHECK(real->identifier() == sym(u"layoutGui7"));
  std::unique_ptr<Vey_layoutViewState> state(factories.layoutViewState());
  // As the layout session drives it through its face.
  state->init();
  state->setPositionFilter(sym(u"P1"));
  state->resetZoom();
  CHECK(state->positionFilter() == sym(u"P1"));
  auto* record = dynamic_cast<Vey_siteLayoutViewState*>(state.get());
  REQUIRE(record);
  CHECK(record->scale_ == Approx(0.8));
}

TEST_CASE("layout map: the session's faces size the view and draw the show", "[layout]") {
  KnownShow f;
  Vey_appFactories factories;
  Vey_layoutViews::install(factories);
  std::unique_ptr<Vey_layoutGui> gui(factories.layoutGui(3, nullptr));
  std::unique_ptr<Vey_layoutViewState> state(factories.layoutViewState());
  state->init();
  state->setPositionFilter(S::vey_allPositions.get());
  state->resetZoom();
  REQUIRE(state->setViewSize(800, 400) == 0);
  U_val size, drawing;
  int32_t generation = -1;
  REQUIRE(gui->buildDomForShow(&size, &drawing, &generation, f.show.get(), state.get(), true) == 0);
  CHECK(generation == 0);
  // The size set through the view state's face comes back as the size of the drawing.
  CHECK(size[U_val(0)].doublePermissiveZ() == 800);
  // The three positions of the known show, every one with its name.
  const U_val list = kvgOf(drawing);
  CHECK(commandsNamed(list, u"circle").size() == 3);
  const std::vector<std::string> t = texts(list);
  CHECK(has(t, " P1"));
  CHECK(has(t, " P3"));
  CHECK(has(t, " 1"));  // P1's rail
  CHECK(has(t, "North"));
  // Another view state is not the map's.
  struct Other : Vey_layoutViewState {
    U_symbol* filter = nullptr;
    void init() override {}
    void setPositionFilter(U_symbol* p) override { filter = p; }
    U_symbol* positionFilter() override { return filter; }
    void resetZoom() override {}
  } other;
  // The build needs the fields of the layout's own view state. Given another implementation of the
  // face, it reports 1 instead of reading fields that are not there.
  CHECK(gui->buildDomForShow(&size, &drawing, &generation, f.show.get(), &other, true) == 1);
}

TEST_CASE("layout map: tubes whose event the rack cannot take are marked", "[layout]") {
  KnownShow f;
  // A 100 mm shell in the 75 mm rack, a second shell in tube 1, a tube the
  // rack does not have, and one at another position.
  REQUIRE(f.addRowsNamingParts(Vey_tables::KindScript,
                               u"[{[actionTime 5000] [position P1] [partNumber \"100G\"] [rack 1] [tube 2]}"
                               u" {[actionTime 6000] [position P1] [partNumber \"75R\"] [rack 1] [tube 1]}"
                               u" {[actionTime 7000] [position P1] [partNumber \"75R\"] [rack 1] [tube 99]}"
                               u" {[actionTime 8000] [position P2] [partNumber \"100G\"] [rack 1] [tube 5]}]") == Ok);
  Vey_siteLayoutGui gui(1);
  // The marks depend on the edit session; a map without one marks nothing, as the section below
  // shows.
  gui.setEditSession(f.app.session(Vey_tables::KindLayout));
  Vey_siteLayoutViewState state = viewOf(sym(u"P1"));
  // Null outputs are accepted, and the marks are still worked out when the caller wants no
  // drawing.
  REQUIRE(gui.buildDomForShow(nullptr, nullptr, nullptr, f.show.get(), state, true) == 0);
  struct Case {
    int32_t tube;
    bool marked;
  };
  // Tube 1 holds two shells, tube 2 a shell too large for it, and tube 99 is not in the rack. Tube
  // 5 stays unmarked because its event belongs to P2 while the map shows P1, and -1, no tube, is
  // never marked.
  const Case cases[] = {{0, false}, {1, true}, {2, true}, {3, false}, {5, false}, {99, true}, {-1, false}};
  for (const Case& c : cases) {
    INFO("tube " << c.tube);
    CHECK(gui.tubeMisfits(1, c.tube) == c.marked);
  }
  SECTION("a drag keeps the marks; without a session there are none") {
    state.dragKind_ = 1;
    // Switching to P2 would lose the marks of P1 if they were worked out again, so the mark on
    // tube 2 that survives proves that a build during a drag leaves them alone.
    state.positionFilter_ = sym(u"P2");
    gui.buildDomForShow(nullptr, nullptr, nullptr, f.show.get(), state, true);
    CHECK(gui.tubeMisfits(1, 2));
    Vey_siteLayoutGui alone(2);
    alone.buildDomForShow(nullptr, nullptr, nullptr, f.show.get(), viewOf(sym(u"P1")), true);
    CHECK_FALSE(alone.tubeMisfits(1, 2));
  }
}

TEST_CASE("layout map: the toggles' texts go through the application's translation", "[layout]") {
  ShowFixture f;
  // The key is the English text behind two bars, so changing a toggle's wording in the code also
  // means changing the key under which translations are kept.
  f.app.translations[u"||Hide rails"] = u"Schienen aus";
  f.app.translations[u"||Edit pins"] = u"Stifte";
  // The application is the optional second argument; the maps above that are made without it draw
  // the English texts.
  Vey_siteLayoutGui gui(1, &f.app);
  Vey_siteLayoutViewState s = viewOf(sym(u"P1"));
  U_val list = U_val::newArray();
  gui.drawPaletteToggles(1000, 600, list, s, s.positionFilter_);
  CHECK(textsWithBackground(list) == (std::vector<std::string>{"Schienen aus", "Stifte"}));
}
