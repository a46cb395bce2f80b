// The session window's surroundings on real sessions of a show: the table's
// questions and notices (highlights, assembly, text-index depth, the
// indicated row the timeline follows, the hovered cell), the change notices
// passed on to the show, the window attached again when its place changes,
// the icon cache and per-user settings rebuilding rows, and the selector
// tokens of the filter bar with their menus.
#include <catch.hpp>

#include <string>

#include "app/session/vey_edit_session.h"
#include "k/dom/k_dom_api.h"
#include "k/dom/k_null_window.h"
#include "k/table/k_filter_bar_layout.h"
#include "k/table/k_table.h"
#include "session/real_show_fixture.h"
#include "u/value/u_symbols.h"

using Vey_tables::KindCamera;
using Vey_tables::KindParts;
using Vey_tables::KindPerShowSettings;
using Vey_tables::KindPositions;
using Vey_tables::KindScript;

namespace {

// Symbols are interned, so the tests can compare what the session answers with == on the pointer
// alone.
U_symbol* sym(const char* name) { return U::internSymbolFromChars(name); }

// Reads the payload from value text and hands it to the session as the table would. The status of
// handleCallback is dropped, so a check sees only the value left in out.
U_val callback(Vey_editSession* s, const char16_t* payload) {
  U_val out;
  s->handleCallback(&out, 0, S::table.get(), U::read(payload));
  return out;
}

// Looks for the part anywhere in any line since the log was last cleared. A test that needs a
// fresh line must clear the log first, and a short part such as "timeline setCurrentTimeAnchored"
// matches a move to any time.
bool logged(RealShow& f, const std::string& part) {
  for (const std::string& line : f.app.log.lines)
    if (line.find(part) != std::string::npos) return true;
  return false;
}

// Two events stand at P1 and one at P2, so a filter on P1 leaves two of three rows, and the row at
// index 1 is the event at 2000.
const char16_t* kEvents =
    u"[{[position P1] [partNumber A] [actionTime 1000]} {[position P1] [partNumber B] [actionTime 2000]}"
    u" {[position P2] [partNumber C] [actionTime 3000]}]";

// Renders the session's window once on the headless window.
K_nullWindow* render(Vey_editSession* s) {
  // The session hands out its window as a general one; sizing it and updating its content here go
  // through the headless type.
  auto* window = dynamic_cast<K_nullWindow*>(s->window());
  REQUIRE(window != nullptr);
  window->setClientSize({1000, 600});
  REQUIRE(K_nullWindow::testAndUpdateContent(window) == Ok);
  REQUIRE(s->documentNode() != nullptr);
  return window;
}

// The node is put into the event after the text is read, because a live node of the document
// cannot be written as value text.
U_val buttonDownOn(U_map* node) {
  U_val event = U::read(u"{[eventType buttonDown] [modifiers 0]}");
  event.getMapZ()->setAtKey(S::deepestHandlerNode.get(), U_val(true, node));
  return event;
}

}  // namespace

// Catch runs the test case from the top for every section, so each one starts with its own show,
// log and counters.
TEST_CASE("The table's questions and notices", "[session][window]") {
  RealShow f;
  f.add(KindScript, kEvents);
  Vey_editSession* s = f.session(KindScript);

  SECTION("every callback keeps the tick timer running") {
    // Only the difference is checked, as making the session may have armed the timer already. The
    // double counts calls that switch the timer on, not those that switch it off.
    const int before = f.app.tickTimerArms;
    callback(s, u"[buttonStateUpInteractionModeTransition]");
    CHECK(f.app.tickTimerArms == before + 1);
    CHECK(logged(f, "app nudgeCursor"));
  }
  SECTION("text-index updates raise and lower the application's depth") {
    // The application adds +1 and then -1 to its depth, so the two notices have to come in pairs
    // for it to return to 0.
    callback(s, u"[beginningTextIndexUpdate]");
    CHECK(f.app.textIndexUpdateDepth == 1);
    callback(s, u"[endingTextIndexUpdate]");
    CHECK(f.app.textIndexUpdateDepth == 0);
  }
  SECTION("a column ghost queues its command for the application") {
    // The number is carried over but the command name changes: columnGhostAction 3 goes into the
    // queue as safeColumnGhostAction 3.
    callback(s, u"[columnGhostAction 3]");
    CHECK(logged(f, "app enqueueCommand [safeColumnGhostAction 3]"));
  }
  SECTION("highlights come from the active show, for the script table alone") {
    // No show is active yet, so even the script session answers undefined. Once the show is active
    // the script answers a map, while the positions session of the same show still answers
    // undefined.
    CHECK(callback(s, u"[getNextHighlightedRowSids]").isUndefined());
    f.app.activeShow_ = f.show.get();
    CHECK(callback(s, u"[getNextHighlightedRowSids]").isMap());
    CHECK(callback(f.session(KindPositions), u"[getNextHighlightedRowSids]").isUndefined());
  }
  SECTION("the cell under the pointer is kept for the previewer") {
    callback(s, u"[nonHeaderTrackingCursorPosition true 2 1 false false 30 40 10 20 50 14]");
    CHECK(s->hoverCellColumn() == 2);
    CHECK(s->hoverCellRow() == 1);
    CHECK(logged(f, "app nudgeCursor"));
    Vey_editSession* positions = f.session(KindPositions);
    // The numbers are the same as for the script but the leading flag is false, so the column
    // reads -1 and not 2.
    callback(positions, u"[nonHeaderTrackingCursorPosition false 2 1 false false 30 40 10 20 50 14]");
    CHECK(positions->hoverCellColumn() == -1);
  }
  SECTION("a change is passed on to the show, which arms its backup timer") {
    // Adding the events may have armed the timer too. Clearing the log before each callback makes
    // sure the line found comes from that callback.
    f.app.log.lines.clear();
    callback(s, u"[change]");
    CHECK(logged(f, "app armBackgroundTaskTimer"));
    f.app.log.lines.clear();
    callback(s, u"[selectionChange []]");
    CHECK(logged(f, "app armBackgroundTaskTimer"));
  }
  SECTION("an unknown callback answers undefined") { CHECK(callback(s, u"[noSuchNotice 1]").isUndefined()); }
}

TEST_CASE("Whether the table's assembly has anything to do", "[session][window]") {
  RealShow f;
  Vey_editSession* s = f.session(KindCamera);
  struct Case {
    const char* what;
    const char16_t* assembly;
    const char16_t* bindings;
    bool vacuous;
  };
  // A consolidation is vacuous while parms_ is unbound or is an array holding only undefined. With
  // [{[a 1]}] it has work to do, whether the form is a real form or still a text to be read. Any
  // other form counts as work, even with no bindings.
  const Case cases[] = {
      {"no assembly form", nullptr, u"{}", true},
      {"a consolidation without its parameters bound", u"[consolidate table_ parms_]", u"{}", true},
      {"a consolidation whose parameters are not set", u"[consolidate table_ parms_]", u"{[parms_ [undefined]]}", true},
      {"a consolidation with parameters", u"[consolidate table_ parms_]", u"{[parms_ [{[a 1]}]]}", false},
      {"a consolidation kept as text", u"\"[consolidate table_ parms_]\"", u"{[parms_ [{[a 1]}]]}", false},
      {"another assembly always runs", u"[groupAll table_]", u"{}", false},
  };
  for (const Case& c : cases) {
    INFO(c.what);
    std::u16string text = u"{[tableColumns [{[name \"Name\"] [propertyKey name]}]]";
    // A null assembly leaves the key out of the template altogether. Otherwise the text grows to
    // {[tableColumns [...]] [assemblyForm [consolidate table_ parms_]]} before it is read.
    if (c.assembly) text += std::u16string(u" [assemblyForm ") + c.assembly + u"]";
    text += u"}";
    U_val tableTemplate = U::read(text.c_str());
    REQUIRE(tableTemplate.isMap());
    // One session serves all the cases, so template and bindings are both replaced each time
    // round; otherwise the bindings of the case before would decide the answer.
    s->table()->setTableTemplate(tableTemplate.getMapZ());
    U_val bindings = U::read(c.bindings);
    s->table()->setTableBindings(bindings.getMapZ());
    CHECK(s->assemblyFormIsVacuous() == c.vacuous);
    // The table asks the same question through the callback, and the two answers have to agree.
    CHECK(callback(s, u"[assemblyFormIsVacuous]").isTruthy() == c.vacuous);
  }
}

TEST_CASE("The timeline follows the row the table indicates", "[session][window]") {
  RealShow f;
  f.add(KindScript, kEvents);
  Vey_editSession* s = f.session(KindScript);
  REQUIRE(s->assembledRows()->length() == 3);
  // The change notice carries no row, so the indicated row must be set on the table before the
  // callback is sent. Indexes count from 0: row 1 is the second event.
  s->table()->setLastIndicatedAssembledRow(1, false);

  SECTION("to the event's time") {
    // The menu is opened beforehand so that the check can show the notice closing it.
    f.app.contextMenuOpen = true;
    callback(s, u"[lastIndicatedAssembledRowChange]");
    CHECK_FALSE(f.app.contextMenuOpen);
    CHECK(logged(f, "timeline setCurrentTimeAnchored 2000 snap"));
  }
  SECTION("not while the show plays") {
    f.app.playing = true;
    callback(s, u"[lastIndicatedAssembledRowChange]");
    CHECK_FALSE(logged(f, "timeline setCurrentTimeAnchored"));
  }
  SECTION("camera rows move the timeline and the camera while the camera follows them") {
    f.add(KindCamera,
          u"[{[keyFrameTime 500] [cameraCoordinates [0 10 -50]] [lookAtCoordinates [0 10 0]]}"
          u" {[keyFrameTime 4000] [cameraCoordinates [30 20 -40]] [lookAtCoordinates [30 0 0]]}]");
    Vey_editSession* camera = f.session(KindCamera);
    REQUIRE(camera->assembledRows()->length() == 2);
    camera->table()->setLastIndicatedAssembledRow(1, false);
    U_map* row = camera->assembledRows()->mapAtIndexZ(1);
    // The double starts with camera tracking on, so it is switched off here. The case that must
    // not log comes first, because the log is not cleared in between and a line from the other
    // case would stay in it.
    f.app.cameraTracking = false;
    callback(camera, u"[lastIndicatedAssembledRowChange]");
    CHECK_FALSE(logged(f, "timeline setCurrentTimeAnchored"));
    f.app.cameraTracking = true;
    callback(camera, u"[lastIndicatedAssembledRowChange]");
    // The expected time is read from the indicated row and cut to a whole number, as the timeline
    // takes an integer. For the key frame at 4000 the line holds "4000 snap".
    CHECK(logged(f, "timeline setCurrentTimeAnchored " +
                        std::to_string(int64_t(row->valAtKey(S::keyFrameTime.get()).doublePermissiveZ())) + " snap"));
    Vey_cameraController* controller = f.app.designWindow()->cameraController();
    // The second key frame looks at [30 0 0] from [30 20 -40], which is about 44.7 away. Only the
    // x of the target and a loose lower bound on the distance are checked.
    CHECK(controller->target().x == Approx(30));
    CHECK(controller->distance() > 1);
  }
}

TEST_CASE("The window is attached again when its place changes", "[session][window]") {
  RealShow f;
  Vey_editSession* s = f.session(KindScript);
  // Two things must hold for a window to show: its show is the active one, and the application's
  // window type names its table. Both are set before refreshView, which acts on them.
  f.app.activeShow_ = f.show.get();
  f.app.windowType = S::script.get();
  s->refreshView();
  CHECK(s->windowShown());
  CHECK_FALSE(s->windowDetached());
  f.app.windowType = S::positions.get();
  s->refreshView();
  CHECK_FALSE(s->windowShown());
  // Changing the window type does not reach the sessions by itself. The positions window stays
  // hidden until its own session is refreshed.
  CHECK(f.session(KindPositions)->windowShown() == false);
  f.session(KindPositions)->refreshView();
  CHECK(f.session(KindPositions)->windowShown());
  SECTION("a show that is no longer active hides its window") {
    f.app.activeShow_ = nullptr;
    f.session(KindPositions)->refreshView();
    CHECK_FALSE(f.session(KindPositions)->windowShown());
  }
  SECTION("the layout window is kept apart, never shown as the application's") {
    // The show is active and the type names the layout, which would be enough for the script or
    // positions window, yet the layout still counts as detached.
    f.app.windowType = S::layout.get();
    f.session(Vey_tables::KindLayout)->refreshView();
    CHECK(f.session(Vey_tables::KindLayout)->windowDetached());
    CHECK_FALSE(f.session(Vey_tables::KindLayout)->windowShown());
  }
}

TEST_CASE("Icons and per-user settings rebuild the rows", "[session][window]") {
  RealShow f;
  f.add(KindScript, kEvents);
  Vey_editSession* s = f.session(KindScript);
  render(s);
  K_domApi* dom = s->dom();
  // The flag is true after a render, and the sections below take false as the sign that the rows
  // are due to be rebuilt. The checks therefore read the other way round from what the name
  // suggests.
  REQUIRE(dom->isContentUpdateRequested());

  SECTION("an icon no row shows changes nothing") {
    // The answer 1 means nothing was rebuilt, for a path that no row shows as well as for no path
    // at all; Ok means the rows are to be built again.
    CHECK(s->iconCacheChanged(0, U_val(sym("temp/icon_cache/none"))) == 1);
    CHECK(dom->isContentUpdateRequested());
    CHECK(s->iconCacheChanged(0, U_val()) == 1);
  }
  SECTION("a reset icon cache rebuilds every row") {
    CHECK(s->iconCacheChanged(1, U_val()) == Ok);
    CHECK_FALSE(dom->isContentUpdateRequested());
  }
  SECTION("a per-user setting rebuilds the rows of the tables that format by them") {
    struct Case {
      int kind;
      bool rebuilt;
    };
    for (const Case& c : {Case{KindScript, true}, Case{KindPerShowSettings, true}, Case{KindParts, true},
                          Case{KindPositions, false}, Case{KindCamera, false}}) {
      INFO("kind " << c.kind);
      Vey_editSession* t = f.session(c.kind);
      // Each session has its own document, so each is rendered first to bring its flag to true.
      // Without that a false flag would not show that the setting caused it.
      render(t);
      REQUIRE(t->dom()->isContentUpdateRequested());
      t->userSettingChanged();
      // For the script, rebuilt is true and the flag must be false; for the camera it must still
      // be true.
      CHECK(t->dom()->isContentUpdateRequested() == !c.rebuilt);
    }
  }
}

TEST_CASE("The filter bar shows the selectors as tokens with their menus", "[session][window]") {
  RealShow f;
  f.add(KindScript, kEvents);
  Vey_editSession* s = f.session(KindScript);
  K_nullWindow* window = render(s);
  REQUIRE(s->filterBarLayout() != nullptr);
  CHECK(s->filterBarLayout()->numTokenNodes() == 0);

  // The text "position ( p1 )" is a selector and becomes a token, and it matches the stored P1 in
  // spite of the case.
  REQUIRE(s->tableEditor().applyFilterText(u"position ( p1 )", true, true) == Ok);
  REQUIRE(s->filterTokens() != nullptr);
  CHECK(s->filterTokens()->length() == 1);
  // The session has its token list as soon as the filter is applied, but the nodes of the bar are
  // looked at only after the content update has drawn them.
  REQUIRE(K_nullWindow::testAndUpdateContent(window) == Ok);
  K_filterBarLayout* bar = s->filterBarLayout();
  REQUIRE(bar->numTokenNodes() == 1);
  // The context type joins column key and value with "##", and the same symbol later serves as the
  // type of the token's menu.
  CHECK(bar->contextType(0) == sym("position##p1"));
  CHECK(u8(bar->tokenText(0).c_str()) == "Position: p1");
  CHECK(s->assembledRows()->length() == 2);
  // The table element shows the header and the two rows left.
  U_map* tbody = s->dom()->findNodeWithTag(s->documentNode(), S::tbody.get());
  REQUIRE(tbody != nullptr);
  CHECK(nodeNumChildren(tbody) == 3);

  SECTION("a press on a token opens its menu below it") {
    U_val event = buttonDownOn(bar->tokenNode(0));
    CHECK(s->handleDomEvent(event.getMapZ()).isTruthy());
    CHECK(logged(f, "app openContextMenu"));
    CHECK(f.app.contextMenuType == sym("position##p1"));
    SECTION("and a second press only closes it") {
      // The menu is still open from the press above, and the log is cleared so that its opening
      // line is not taken for a second one. The press counts as handled although it opens nothing.
      f.app.log.lines.clear();
      CHECK(s->handleDomEvent(event.getMapZ()).isTruthy());
      CHECK_FALSE(f.app.contextMenuOpen);
      CHECK_FALSE(logged(f, "app openContextMenu"));
    }
  }
  SECTION("a right press on the filter input opens the filter bar's menu") {
    U_val event = U::read(u"{[eventType rightButtonDown] [modifiers 0] [eventData [40 12]]}");
    event.getMapZ()->setAtKey(S::deepestHandlerNode.get(), U_val(true, s->filterInputNode()));
    CHECK(s->handleDomEvent(event.getMapZ()).isTruthy());
    CHECK(f.app.contextMenuType == S::filterBar.get());
    // The context passed with the menu also names the table window it belongs to.
    CHECK(logged(f, "[windowType script]"));
  }
  SECTION("a press on the blueprint selector opens the blueprint menu") {
    U_val event = buttonDownOn(s->selectorNode());
    s->handleDomEvent(event.getMapZ());
    CHECK(f.app.contextMenuType == S::blueprintSelector.get());
  }
  SECTION("a filter without selectors takes the tokens away") {
    // A comparison with "=" filters the rows too, but it is no selector, so the bar has no token
    // to show for it.
    REQUIRE(s->tableEditor().applyFilterText(u"position = p2", true, true) == Ok);
    REQUIRE(K_nullWindow::testAndUpdateContent(window) == Ok);
    CHECK(s->filterBarLayout()->numTokenNodes() == 0);
  }
  SECTION("committing the same text keeps the applied blueprint") {
    s->columns().setAppliedBlueprintLabel(sym("Night layout"));
    // This is the text already in force, so the label set by hand survives. The next text differs
    // only in p2, and that is enough to clear the label to null.
    REQUIRE(s->tableEditor().applyFilterText(u"position ( p1 )", false, true) == Ok);
    CHECK(s->columns().appliedBlueprintLabel() == sym("Night layout"));
    REQUIRE(s->tableEditor().applyFilterText(u"position ( p2 )", false, true) == Ok);
    CHECK(s->columns().appliedBlueprintLabel() == nullptr);
  }
}
