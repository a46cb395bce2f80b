// The position groups of the 3D view on the known show: deleting a group
// from its button with the selection following, applying the chosen group
// to the positions' selection, the add-group button, and the redraw when
// the pointer crosses the statistics box.
#include <catch.hpp>

#include <memory>
#include <string>
#include <vector>

#include "../views/known_show.h"
#include "app/design/vey_design_view.h"
#include "k/table/k_row_store_api.h"
#include "u/array/u_array.h"
#include "u/text/u_string.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// The view is built on pointers into show, so show is declared before it and destroyed after it. A
// test sets the groups with tag(), acts through choose() or the view's buttons, and reads the
// outcome back from the show's rows as well as from the buttons.
struct GroupFixture {
  KnownShow show;
  std::unique_ptr<Vey_designView> view;

  GroupFixture() {
    view = std::make_unique<Vey_designView>(&show.app, show.show.get(), nullptr);
    // At 72 pixels per inch a pixel is a point, so the canvas is 1280 x 800 points; the statistics
    // box test counts on that size.
    U_val data =
        U_val::newMap({S::rect.get(), U_val::newArray({U_val(1280), U_val(800)}), S::pixelsPerInch.get(), U_val(72.0)});
    view->onCanvasChanged(U_val::newMap(S::eventData.get(), data));
  }
  K_rowStoreApi* positions() { return show.store(Vey_tables::KindPositions); }
  U_map* position(uint32_t i) { return positions()->rows()->mapAtIndexZ(i); }
  // Tags each position (P1, P2, P3 in order) with the group names given
  // for it; the column is built again.
  void tag(const std::vector<std::vector<const char16_t*>>& groups) {
    // An empty list still writes an empty tags array, which leaves the position in no group.
    for (uint32_t i = 0; i < groups.size(); ++i) {
      U_val tags = U_val::newArray();
      for (const char16_t* name : groups[i]) tags.push(U_val(U::internSymbol(name)));
      U_val props = U_val::newMap(S::tags.get(), tags);
      REQUIRE(positions()->setRowProps(position(i), props.getMapZ(), false) == 1);
    }
    // No position stays selected after tagging, so a later selection() shows just what the test or
    // the choice selected.
    positions()->unselectAllRows();
    view->buttons().refreshGroupButtons();
  }
  // Reads the groups from the show, not from the buttons. A group on several positions is listed
  // once and the names come sorted: the tags @a @c, @b and @c give @a, @b, @c.
  std::vector<std::string> groupNames() {
    std::vector<std::string> out;
    U_val names = show.show->positionGroupNames(nullptr);
    for (uint32_t i = 0; i < names.getArrayZ()->length(); ++i)
      out.push_back(U_string::toUtf8String(names.getArrayZ()->symbolAtIndexZ(i)->name_));
    return out;
  }
  std::vector<bool> selection() {
    std::vector<bool> out;
    for (uint32_t i = 0; i < positions()->rows()->length(); ++i)
      out.push_back(position(i)->boolAtKey(S::k_localSelected.get()));
    return out;
  }
  // Selects button index of the group column as a release on it does.
  void choose(int32_t index) {
    view->buttons().pressedIndex(Vey_designButtons::BarGroups) = -1;
    // applyGroupChoice() works from the change of index, so the old one is taken before the
    // release.
    const int32_t before = view->buttons().selectedGroup();
    // The release is given as a point, and a button has its place from the layout, so the bars are
    // laid out before the centre is worked out.
    for (int kind : {0, 1, 2}) view->buttons().layoutButtons(false, view->buttons().bar(kind));
    const Vey_overlayButton& b = *view->buttons().groupButtons()[size_t(index)];
    const double at[2] = {b.x + b.width / 2, b.y + b.height / 2};
    view->buttons().pressedIndex(Vey_designButtons::BarGroups) = index;
    view->buttons().releaseButtonBars(at);
    view->buttons().applyGroupChoice(before, view->buttons().selectedGroup());
  }
  // Counts over the fixture's whole log, so the numbers add up within a test.
  int sounds(const char* name) { return show.app.log.count(std::string("app playUiSound ") + name); }
};

// A braced list cannot be an operand of ==; these two turn one into a vector that CHECK can
// compare with.
std::vector<std::string> names(std::vector<std::string> v) { return v; }
std::vector<bool> flags(std::vector<bool> v) { return v; }

}  // namespace

TEST_CASE("Deleting a position group from its button", "[design][groups]") {
  // Catch runs the case from the top for each section, so each one starts with a fresh fixture and
  // all three groups.
  GroupFixture f;
  f.tag({{u"@a", u"@c"}, {u"@b"}, {u"@c"}});
  REQUIRE(f.groupNames() == names({"@a", "@b", "@c"}));
  // Three groups make five buttons: 0 is All positions, 1 to 3 are the groups in name order, and
  // the last adds a group.
  REQUIRE(f.view->buttons().groupButtons().size() == 5);

  SECTION("a button before the selected one shifts the selection") {
    // Button 3 is @c. With @a gone from button 1, @c moves to button 2, and the selected and lit
    // indexes have to follow it.
    f.choose(3);
    REQUIRE(f.view->buttons().selectedGroup() == 3);
    CHECK(f.view->buttons().deleteGroup(1) == Ok);
    CHECK(f.groupNames() == names({"@b", "@c"}));
    CHECK(f.view->buttons().selectedGroup() == 2);
    CHECK(f.view->buttons().litGroup() == 2);
    // The group left the tags of its positions only.
    U_array* tags = f.position(0)->arrayAtKey(S::tags.get());
    REQUIRE(tags);
    CHECK(tags->length() == 1);
    CHECK(tags->symbolAtIndexZ(0) == U::internSymbol(u"@c"));
  }
  SECTION("deleting the selected group clears the selection") {
    // @c takes over button 2 here, but the choice does not pass to it: both indexes become -1, for
    // none.
    f.choose(2);
    CHECK(f.view->buttons().deleteGroup(2) == Ok);
    CHECK(f.groupNames() == names({"@a", "@c"}));
    CHECK(f.view->buttons().selectedGroup() == -1);
    CHECK(f.view->buttons().litGroup() == -1);
  }
  SECTION("a button after the selected one keeps it") {
    f.choose(1);
    CHECK(f.view->buttons().deleteGroup(3) == Ok);
    CHECK(f.groupNames() == names({"@a", "@b"}));
    CHECK(f.view->buttons().selectedGroup() == 1);
  }
  SECTION("no group button: the selected group, else the last") {
    struct Case {
      int32_t button;
      int32_t selected;
      std::vector<std::string> left;
    };
    // In the first row the selected @b goes. Buttons 0 and 4 are no groups, and neither is a
    // selected 0, so in the other rows the last group, @c, goes.
    const Case cases[] = {{-1, 2, {"@a", "@c"}}, {0, -1, {"@a", "@b"}}, {4, 0, {"@a", "@b"}}, {-1, -1, {"@a", "@b"}}};
    for (const Case& c : cases) {
      // A deletion changes the show, so each row needs its own fixture.
      GroupFixture g;
      g.tag({{u"@a", u"@c"}, {u"@b"}, {u"@c"}});
      if (c.selected >= 0) g.choose(c.selected);
      INFO("button " << c.button << " selected " << c.selected);
      CHECK(g.view->buttons().deleteGroup(c.button) == Ok);
      CHECK(g.groupNames() == c.left);
    }
  }
  SECTION("the deletion is one undo step") {
    CHECK(f.view->buttons().deleteGroup(1) == Ok);
    // The argument false asks for an undo; a single one has to bring @a back.
    REQUIRE(f.positions()->undoOrRedo(false) == Ok);
    CHECK(f.groupNames() == names({"@a", "@b", "@c"}));
  }
}

TEST_CASE("A show without position groups deletes nothing", "[design][groups]") {
  GroupFixture f;
  // A result of 1 instead of Ok tells that there was no group to delete.
  CHECK(f.view->buttons().deleteGroup(1) == 1);
  CHECK(f.view->buttons().deleteGroup(-1) == 1);
  CHECK(f.groupNames().empty());
}

TEST_CASE("Choosing a position group selects its positions", "[design][groups]") {
  GroupFixture f;
  f.tag({{u"@a"}, {u"@a", u"@b"}, {}});
  // The four buttons are All positions, @a, @b and add. P3 is in no group, so choosing a group
  // never selects it.
  REQUIRE(f.view->buttons().groupButtons().size() == 4);

  SECTION("All positions selects every position") {
    f.choose(0);
    CHECK(f.selection() == flags({true, true, true}));
  }
  SECTION("a group replaces the selection by its members") {
    // P3 has to drop out, as @b holds just P2; @a then selects P1 and P2, which both carry it.
    f.positions()->selectRow(f.position(2));
    f.choose(2);
    CHECK(f.selection() == flags({false, true, false}));
    f.choose(1);
    CHECK(f.selection() == flags({true, true, false}));
  }
  SECTION("with Shift the group joins the selection") {
    f.positions()->selectRow(f.position(2));
    // The modifier has to be set before choose(), which applies the group.
    f.show.app.keysPlatform()->modifiers = 1;
    f.choose(2);
    CHECK(f.selection() == flags({false, true, true}));
  }
  SECTION("the add button and an unchanged choice select nothing") {
    f.positions()->selectRow(f.position(2));
    // The arguments are the old and the new index; 3 is the add button. Were 1 to 1 applied, @a
    // would replace P3 by P1 and P2.
    f.view->buttons().applyGroupChoice(-1, 3);
    f.view->buttons().applyGroupChoice(-1, -1);
    f.view->buttons().applyGroupChoice(1, 1);
    CHECK(f.selection() == flags({false, false, true}));
  }
}

TEST_CASE("The add-group button makes a group of the selected positions", "[design][groups]") {
  GroupFixture f;
  const int32_t add = int32_t(f.view->buttons().groupButtons().size()) - 1;
  SECTION("two selected positions become a group") {
    f.positions()->selectRow(f.position(0));
    f.positions()->selectRow(f.position(2));
    f.choose(add);
    CHECK(f.groupNames().size() == 1);
    CHECK(f.sounds("pickupBright") == 1);
    CHECK(f.sounds("cancel") == 0);
    // The add button selects no group.
    CHECK(f.view->buttons().selectedGroup() == -1);
  }
  SECTION("the show refuses a single position") {
    f.positions()->selectRow(f.position(1));
    f.choose(add);
    CHECK(f.groupNames().empty());
    CHECK(f.sounds("cancel") == 1);
    CHECK(f.sounds("pickupBright") == 0);
  }
}

TEST_CASE("The pointer crossing the statistics box", "[design][groups]") {
  GroupFixture f;
  f.view->setLastPointerPosition(1200, 760);
  CHECK_FALSE(f.view->pointerOverStatistics());  // no box drawn yet
  // The left and top edges belong to the box and the right edge does not: x = 1279 is inside, 1280
  // outside.
  f.view->setStatisticsBoxPosition(1100, 740);
  struct Case {
    double x, y;
    bool inside;
  };
  // The box reaches from its corner to the canvas's bottom right (1280 x
  // 800 points), the corner included.
  const Case cases[] = {{1200, 760, true},  {1100, 740, true},  {1099, 760, false},
                        {1200, 739, false}, {1280, 760, false}, {1279, 799, true}};
  for (const Case& c : cases) {
    INFO(c.x << ", " << c.y);
    f.view->setLastPointerPosition(c.x, c.y);
    CHECK(f.view->pointerOverStatistics() == c.inside);
    // The remembered state has to agree with the computed one after this call, whether the pointer
    // crossed the edge since the last case or stayed on its side.
    f.view->redrawIfStatisticsHoverChanged();
    CHECK(f.view->cursorOverStatistics() == c.inside);
  }
}
