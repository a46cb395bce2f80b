// The camera presets of the 3D view on the known show: the list's order,
// the preset column built from it, deleting presets from their buttons
// with the selection following, removing the key frame at the current
// time, and removing or renaming a camera row as one undo step.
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

// Members are destroyed in reverse order, so the view goes before the timeline and the show whose
// pointers it was given; keep show first and view last.
struct PresetFixture {
  KnownShow show;
  RecordingTimeline timeline{&show.app.log};
  std::unique_ptr<Vey_designView> view;

  PresetFixture() {
    view = std::make_unique<Vey_designView>(&show.app, show.show.get(), nullptr);
    view->setTimeline(&timeline);
  }
  K_rowStoreApi* cameras() { return show.store(Vey_tables::KindCamera); }
  // Adds preset rows named by the texts (empty: no name), in order.
  void addPresets(const std::vector<std::u16string>& names) {
    for (const std::u16string& name : names) {
      // The name stays out of this text and is set afterwards as one interned symbol, which takes
      // a name with a space, such as "Preset 2", whole.
      REQUIRE(show.addRows(Vey_tables::KindCamera, u"[{[type preset] [cameraCoordinates [1 2 3]]}]") == Ok);
      if (name.empty()) continue;
      U_array* rows = cameras()->rows();
      // The row just added is taken to be the table's last one.
      U_map* row = rows->mapAtIndexZ(rows->length() - 1);
      U_val props = U_val::newMap(S::name.get(), U_val(U::internSymbol(name.c_str())));
      // Here 1 is the required answer, not Ok; from the camera calls tested below, 1 is the answer
      // when nothing was changed.
      REQUIRE(cameras()->setRowProps(row, props.getMapZ(), false) == 1);
    }
    // Leaves no row selected, so the tests start from a known table selection.
    cameras()->unselectAllRows();
  }
  // Reads the view's own preset list rather than the table, so the result shows the listed order;
  // a preset without a name gives "-".
  std::vector<std::string> presetNames() {
    std::vector<std::string> out;
    U_val list = view->designCamera().cameraPresets();
    for (uint32_t i = 0; i < list.getArrayZ()->length(); ++i) {
      U_symbol* name = list.getArrayZ()->mapAtIndexZ(i)->symbolAtKey(S::name.get());
      out.push_back(name ? U_string::toUtf8String(name->name_) : "-");
    }
    return out;
  }
  // Counts every row of the camera table, key frames as well as presets.
  int32_t cameraRows() { return int32_t(cameras()->rows()->length()); }
};

// A bare braced list cannot stand to the right of == inside a CHECK; passing it through these
// functions gives it a type.
std::vector<std::string> names(std::vector<std::string> v) { return v; }
std::vector<int> ints(std::vector<int> v) { return v; }

std::string labelOf(const Vey_designView::OverlayButton& b) {
  return b.label ? U_string::toUtf8String(b.label->name_) : "-";
}

}  // namespace

TEST_CASE("Camera presets are listed by name, translated default names last", "[design][presets]") {
  PresetFixture f;
  // Neither group is added in its listed order. Plain alphabetical order would give Aerial, Preset
  // 1, Preset 2, Sunset, so the check below also proves that default names are kept apart.
  f.addPresets({u"Sunset", u"Preset 2", u"Aerial", u"Preset 1"});
  // A key frame lives in the same table and has no name; if it leaked into the list, a "-" would
  // appear.
  REQUIRE(f.show.addRows(Vey_tables::KindCamera, u"[{[type keyFrame] [keyFrameTime 500]}]") == Ok);
  CHECK(f.presetNames() == names({"Aerial", "Sunset", "Preset 1", "Preset 2"}));

  SECTION("the preset column follows the list") {
    f.view->buttons().refreshPresetButtons();
    Vey_designView::ButtonBar& bar = f.view->buttons().presetButtons();
    // Three fixed views, four presets and the add button make 8, with ids 0 to 7; the first preset
    // is therefore button 3.
    REQUIRE(bar.size() == 3 + 4 + 1);
    const char* labels[] = {"Front", "Top", "Side", "Aerial", "Sunset", "Preset 1", "Preset 2", "-"};
    for (size_t i = 0; i < bar.size(); ++i) {
      INFO("button " << i);
      CHECK(bar[i]->id == int32_t(i));
      CHECK(labelOf(*bar[i]) == labels[i]);
      CHECK(bar[i]->placement == Vey_overlayButton::RightColumn);
      CHECK(bar[i]->action == (i + 1 == bar.size() ? Vey_overlayButton::OneShot : Vey_overlayButton::SelectPreset));
    }
    // Front is a fixed view with no camera row behind it, hence -1; a stored preset's button
    // carries a sid of 0 or more.
    CHECK(bar[0]->presetSid == -1);
    CHECK(bar[3]->presetSid >= 0);
    CHECK(bar.back()->icon == Vey_overlayButtons::IconAddPreset);
  }
  SECTION("selecting by name lights the button") {
    CHECK(f.view->designCamera().selectPresetByName(U::internSymbol(u"Preset 1")) == Ok);
    // Aerial is button 3 and Sunset 4, so Preset 1 is button 5.
    CHECK(f.view->buttons().selectedPreset() == 5);
    CHECK(f.view->buttons().litPreset() == 5);
    // An unknown name answers 1 and must leave the earlier selection alone.
    CHECK(f.view->designCamera().selectPresetByName(U::internSymbol(u"Nowhere")) == 1);
    CHECK(f.view->buttons().selectedPreset() == 5);
  }
}

TEST_CASE("The preset column without presets, and an unnamed preset", "[design][presets]") {
  PresetFixture f;
  // Built by the view itself: Front, Top, Side and the add button.
  REQUIRE(f.view->buttons().presetButtons().size() == 4);
  CHECK(f.view->buttons().presetButtons()[3]->action == Vey_overlayButton::OneShot);
  f.addPresets({u""});
  // A camera-table change rebuilds the column at the next refresh.
  f.view->buttons().refreshPresetButtons();
  REQUIRE(f.view->buttons().presetButtons().size() == 5);
  // The button falls back to a caption of its own, although the row still has no name.
  CHECK(labelOf(*f.view->buttons().presetButtons()[3]) == "Preset");
  // Translated captions.
  f.show.app.translations[u"||Front"] = u"Vorne";
  // The rebuild is called directly because the new translation changes no camera row.
  f.view->buttons().rebuildPresetButtons();
  CHECK(labelOf(*f.view->buttons().presetButtons()[0]) == "Vorne");
}

TEST_CASE("Deleting presets keeps the selection on the same preset", "[design][presets]") {
  PresetFixture f;
  // A to D get buttons 3 to 6. Catch runs the test case afresh for each section, so every deletion
  // below starts from these four.
  f.addPresets({u"A", u"B", u"C", u"D"});
  REQUIRE(f.cameraRows() == 4);

  SECTION("button 4 while button 6 is selected: the second preset goes, 5 stays lit") {
    // Button 6 is D. With B gone, D is the third preset and moves to 3 + 2 = 5, so the selected
    // number must drop by one to stay on D.
    f.view->buttons().setSelectedPreset(6);
    REQUIRE(f.view->designCamera().deletePreset(4) == Ok);
    CHECK(f.presetNames() == names({"A", "C", "D"}));
    CHECK(f.view->buttons().selectedPreset() == 5);
    CHECK(f.view->buttons().litPreset() == 5);
  }
  SECTION("a preset after the selected one: no shift") {
    // A is selected and C, button 5, is deleted; the buttons before it keep their numbers.
    f.view->buttons().setSelectedPreset(3);
    REQUIRE(f.view->designCamera().deletePreset(5) == Ok);
    CHECK(f.presetNames() == names({"A", "B", "D"}));
    CHECK(f.view->buttons().selectedPreset() == 3);
  }
  SECTION("deleting the selected preset clears the selection") {
    f.view->buttons().setSelectedPreset(4);
    REQUIRE(f.view->designCamera().deletePreset(4) == Ok);
    CHECK(f.view->buttons().selectedPreset() == -1);
    CHECK(f.view->buttons().litPreset() == -1);
  }
  SECTION("without a button: the selected preset") {
    f.view->buttons().setSelectedPreset(5);
    // With -1 the selection decides: button 5 is C.
    REQUIRE(f.view->designCamera().deletePreset(-1) == Ok);
    CHECK(f.presetNames() == names({"A", "B", "D"}));
    CHECK(f.view->buttons().selectedPreset() == -1);
  }
  SECTION("without a button or a selection: the last preset") {
    // Selection -1 removes D. Selection 1 is Top, a fixed view that cannot be deleted, so it
    // counts as no preset selected: C goes, and Top stays selected.
    for (int32_t selection : {-1, 1}) {
      f.view->buttons().setSelectedPreset(selection);
      REQUIRE(f.view->designCamera().deletePreset(-1) == Ok);
    }
    CHECK(f.presetNames() == names({"A", "B"}));
    CHECK(f.view->buttons().selectedPreset() == 1);
  }
  SECTION("each deletion is one undo step") {
    const int steps = f.cameras()->numUndoSteps();
    REQUIRE(f.view->designCamera().deletePreset(3) == Ok);
    CHECK(f.cameras()->numUndoSteps() == steps + 1);
    // The argument false asks for undo; the fourth row must come back.
    REQUIRE(f.cameras()->undoOrRedo(false) == Ok);
    CHECK(f.cameraRows() == 4);
  }
  SECTION("no presets: nothing happens") {
    // The four calls empty the table from the end, so the fifth finds no preset and answers 1.
    for (int i = 0; i < 4; ++i) REQUIRE(f.view->designCamera().deletePreset(-1) == Ok);
    CHECK(f.view->designCamera().deletePreset(-1) == 1);
    CHECK(f.cameraRows() == 0);
  }
}

TEST_CASE("Removing the key frame at the current time", "[design][presets]") {
  PresetFixture f;
  SECTION("an empty camera table answers 1") { CHECK(f.view->designCamera().removeKeyFrameAtCurrentTime() == 1); }
  SECTION("presets only: nothing is removed") {
    f.addPresets({u"A"});
    CHECK(f.view->designCamera().removeKeyFrameAtCurrentTime() == 1);
    CHECK(f.cameraRows() == 1);
  }
  SECTION("key frames") {
    REQUIRE(f.show.addRows(Vey_tables::KindCamera,
                           u"[{[type keyFrame] [keyFrameTime 6000]} {[type keyFrame] [keyFrameTime 9000]}"
                           u" {[type keyFrame] [keyFrameTime 3000]} {[type preset] [name A]}]") == Ok);
    // Lists the times in table order and skips rows without an integer time, such as the preset.
    auto times = [&] {
      std::vector<int> out;
      U_array* rows = f.cameras()->rows();
      for (uint32_t i = 0; i < rows->length(); ++i) {
        U_val t = rows->mapAtIndexZ(i)->valAtKey(S::keyFrameTime.get());
        if (t.isInt()) out.push_back(t.getIntZ());
      }
      return out;
    };
    // 3000 belongs to the third row, so a removal that went by row position would take the wrong
    // one.
    f.timeline.currentTimeMs_ = 3000;
    // Cleared so that the redraw counted below comes from this removal alone.
    f.show.app.log.clear();
    CHECK(f.view->designCamera().removeKeyFrameAtCurrentTime() == Ok);
    CHECK(times() == ints({6000, 9000}));
    CHECK(f.show.app.log.count("timeline redraw") == 1);
    // No key frame at the time: the latest goes.
    f.timeline.currentTimeMs_ = 7000;
    // Of 6000 and 9000, the later goes, although 6000 is nearer to 7000.
    CHECK(f.view->designCamera().removeKeyFrameAtCurrentTime() == Ok);
    CHECK(times() == ints({6000}));
    CHECK(f.view->designCamera().removeKeyFrameAtCurrentTime() == Ok);
    CHECK(times().empty());
    CHECK(f.view->designCamera().removeKeyFrameAtCurrentTime() == 1);
    // The row left is preset A, which the fallback to the latest key frame must never take.
    CHECK(f.cameraRows() == 1);
  }
}

TEST_CASE("Removing and renaming a camera row", "[design][presets]") {
  PresetFixture f;
  f.addPresets({u"A", u"B"});
  // The same row map serves for the rename and the removal, so its place in the sorted list does
  // not matter.
  U_map* first = f.cameras()->rows()->mapAtIndexZ(0);
  const int steps = f.cameras()->numUndoSteps();
  CHECK(f.view->designCamera().renameCameraRow(first, u"Zenith") == Ok);
  // Renaming moves the preset from first to last, because the list is sorted by the new name.
  CHECK(f.presetNames() == names({"B", "Zenith"}));
  CHECK(f.cameras()->numUndoSteps() == steps + 1);
  CHECK(f.cameras()->numSelectedRows() == 0);
  CHECK(f.view->designCamera().removeCameraRow(first) == Ok);
  CHECK(f.presetNames() == names({"B"}));
  // A row the table does not hold changes nothing.
  U_val stray = U_val::newMap(S::type.get(), U_val(S::preset.get()));
  // The stray map has the right type, so only its absence from the table can make both calls
  // answer 1.
  CHECK(f.view->designCamera().removeCameraRow(stray.getMapZ()) == 1);
  CHECK(f.view->designCamera().renameCameraRow(stray.getMapZ(), u"X") == 1);
  CHECK(f.cameraRows() == 1);
}
