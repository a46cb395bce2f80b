// The 3D view's buttons under the pointer on the known show: shown-down
// states, lit indices with their sounds, releases inside and outside the
// pressed button, the positions lock, the play button mirroring playback
// and the commands the play, rewind and add-preset buttons ask for.
#include <catch.hpp>

#include <memory>
#include <string>

#include "../views/known_show.h"
#include "app/design/vey_design_view.h"
#include "k/table/k_row_store_api.h"
#include "u/array/u_array.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

namespace {

// Each command appends its word and a space to one string, so a single comparison checks which
// commands came, how often and in what order.
struct CommandsDouble : Vey_designView::ButtonCommands {
  std::string log;
  void playOrPause() override { log += "play "; }
  void gotoBeginning() override { log += "beginning "; }
  void addCameraPreset() override { log += "preset "; }
};

// The view keeps pointers to the timeline and the commands, so it is declared after them: members
// are destroyed in reverse order, and the view goes first.
struct InputFixture {
  KnownShow show;
  RecordingTimeline timeline{&show.app.log};
  CommandsDouble commands;
  std::unique_ptr<Vey_designView> view;

  InputFixture() {
    view = std::make_unique<Vey_designView>(&show.app, show.show.get(), nullptr);
    view->setTimeline(&timeline);
    view->buttons().setButtonCommands(&commands);
    // 72 pixels per inch: points are pixels.
    U_val data =
        U_val::newMap({S::rect.get(), U_val::newArray({U_val(1280), U_val(800)}), S::pixelsPerInch.get(), U_val(72.0)});
    view->onCanvasChanged(U_val::newMap(S::eventData.get(), data));
    // The three bars are laid out once the canvas size is known. centre() reads the positions this
    // gives, so it must not run earlier.
    for (int kind : {0, 1, 2}) view->buttons().layoutButtons(false, view->buttons().bar(kind));
  }
  // The centre of a button, in points.
  void centre(int kind, int index, double* out) {
    const Vey_overlayButton& b = *view->buttons().bar(kind)[size_t(index)];
    // The drawn place is the layout position plus the button's offset. With x 10, offsetX 5 and
    // width 30 the centre is at 10 + 5 + 15 = 30.
    out[0] = b.x + b.offsetX + b.width / 2;
    out[1] = b.y + b.offsetY + b.height / 2;
  }
  // Press (as the input handling does), then release at the point.
  void click(int kind, int index, const double* at) {
    // pressedIndex returns a reference, so the press is just an assignment. releaseButtonBars then
    // compares the point with that button and acts only when it lies on it.
    view->buttons().pressedIndex(kind) = index;
    view->buttons().releaseButtonBars(at);
  }
  int sounds(const char* name) { return show.app.log.count(std::string("app playUiSound ") + name); }
  // Gives the setting's stored value, or whatever the lookup leaves in an untouched U_val when
  // there is no such row. Callers that removed the row check isBool before reading it.
  U_val lockSetting() {
    U_val v;
    show.show->settings().perShowSettingValue(S::positionsLockedInPlace.get(), &v);
    return v;
  }
};

// A point inside the 1280 by 800 canvas, used both as a release off the pressed button and as a
// hover that should touch none.
const double kNowhere[2] = {640, 300};

}  // namespace

TEST_CASE("Pressing and releasing the tool buttons", "[design][buttons]") {
  InputFixture f;
  double at[2];
  f.centre(Vey_designButtons::BarControl, 1, at);
  // These two checks hold up the sections below: the first point really lies on tool 1, and the
  // other really misses it.
  CHECK(f.view->buttons().buttonHit(at, f.view->buttons().controlButtons(), 1));
  CHECK_FALSE(f.view->buttons().buttonHit(kNowhere, f.view->buttons().controlButtons(), 1));

  SECTION("a pressed and hovered tool lights and sounds") {
    f.view->buttons().pressedIndex(Vey_designButtons::BarControl) = 1;
    f.view->buttons().hoverButtons(at);
    CHECK(f.view->buttons().litControl() == 1);
    // Either hover sound will do; the sum of 1 says that exactly one was played.
    CHECK(f.sounds("hoverOff") + f.sounds("hoverOn") == 1);
    // The same hover again changes nothing and stays silent.
    f.view->buttons().hoverButtons(at);
    CHECK(f.sounds("hoverOff") + f.sounds("hoverOn") == 1);
  }
  SECTION("release on the button picks the tool") {
    f.click(Vey_designButtons::BarControl, 1, at);
    CHECK(f.view->buttons().tool() == 1);
    CHECK(f.view->buttons().pressedIndex(Vey_designButtons::BarControl) == -1);
    // The selected tool stays down without the pointer.
    CHECK(f.view->buttons().buttonShownDown(f.view->buttons().controlButtons(), 1, -1, -1));
    // Pressing another tool takes it over while held on it.
    CHECK_FALSE(f.view->buttons().buttonShownDown(f.view->buttons().controlButtons(), 1, 2, 2));
    // The lit index is refreshed by this call with no hover, so it follows the picked tool and not
    // the pointer.
    f.view->buttons().updateButtonHighlights();
    CHECK(f.view->buttons().litControl() == 1);
  }
  SECTION("release outside only clears the pressed index") {
    f.click(Vey_designButtons::BarControl, 1, kNowhere);
    // Here -1 means that no tool is picked, just as -1 in the pressed index means that no button
    // is held.
    CHECK(f.view->buttons().tool() == -1);
    CHECK(f.view->buttons().pressedIndex(Vey_designButtons::BarControl) == -1);
    CHECK(f.commands.log.empty());
  }
  SECTION("a preset button selects its preset") {
    f.centre(Vey_designButtons::BarPresets, 2, at);
    f.click(Vey_designButtons::BarPresets, 2, at);
    CHECK(f.view->buttons().selectedPreset() == 2);
    f.view->buttons().updateButtonHighlights();
    CHECK(f.view->buttons().litPreset() == 2);
  }
}

TEST_CASE("The positions lock flips the per-show setting", "[design][buttons]") {
  InputFixture f;
  double at[2];
  f.centre(Vey_designButtons::BarControl, Vey_overlayButtons::PositionsLock, at);
  SECTION("a show without the setting becomes unlocked at the first release") {
    f.show.removePerShowSetting(S::positionsLockedInPlace.get());
    // Earlier steps may already have logged menu updates, so the check asks for more than this
    // count and not for a fixed number.
    const int menus = f.show.app.log.count("app invalidateMenus");
    f.click(Vey_designButtons::BarControl, Vey_overlayButtons::PositionsLock, at);
    // The type is required first, because getBoolZ on the next line is meant for a value known to
    // be a bool.
    REQUIRE(f.lockSetting().isBool());
    CHECK_FALSE(f.lockSetting().getBoolZ());
    CHECK(f.show.app.log.count("app invalidateMenus") > menus);
    f.view->buttons().updateLockIcon();
    CHECK(f.view->buttons().controlButtons()[3]->icon == Vey_overlayButtons::IconUnlocked);
  }
  SECTION("twice restores the setting") {
    f.show.show->settings().setPerShowSetting(S::positionsLockedInPlace.get(), U_val(true));
    // The icon is refreshed by hand before it is read, so these checks do not depend on whether
    // setting the row or releasing the button would refresh it.
    f.view->buttons().updateLockIcon();
    CHECK(f.view->buttons().controlButtons()[3]->icon == Vey_overlayButtons::IconLocked);
    f.click(Vey_designButtons::BarControl, Vey_overlayButtons::PositionsLock, at);
    // The setting goes from true to false at the first click and back to true at the second.
    CHECK_FALSE(f.lockSetting().getBoolZ());
    f.click(Vey_designButtons::BarControl, Vey_overlayButtons::PositionsLock, at);
    CHECK(f.lockSetting().getBoolZ());
  }
}

TEST_CASE("Play, rewind and add-preset buttons", "[design][buttons]") {
  InputFixture f;
  double at[2];
  SECTION("the play button shows down while the show plays") {
    // Two things must hold for the button to show down: the application is playing, and its active
    // show is the one this view draws. The last part of the section takes away only the second.
    f.show.app.activeShow_ = f.show.show.get();
    f.show.app.playing = true;
    // Any hover brings the play button into step with playback, even one that is over no button.
    f.view->buttons().hoverButtons(kNowhere);
    CHECK(f.view->buttons().controlButtons()[Vey_overlayButtons::Play]->toggled);
    CHECK(f.sounds("hoverOn") == 1);
    f.show.app.playing = false;
    f.view->buttons().hoverButtons(kNowhere);
    CHECK_FALSE(f.view->buttons().controlButtons()[Vey_overlayButtons::Play]->toggled);
    // Another show playing does not count.
    f.show.app.playing = true;
    f.show.app.activeShow_ = nullptr;
    f.view->buttons().hoverButtons(kNowhere);
    CHECK_FALSE(f.view->buttons().controlButtons()[Vey_overlayButtons::Play]->toggled);
  }
  SECTION("each asks for its command") {
    f.centre(Vey_designButtons::BarControl, Vey_overlayButtons::Play, at);
    f.click(Vey_designButtons::BarControl, Vey_overlayButtons::Play, at);
    f.centre(Vey_designButtons::BarControl, Vey_overlayButtons::Rewind, at);
    f.click(Vey_designButtons::BarControl, Vey_overlayButtons::Rewind, at);
    // The add button is the last one in the preset bar, after the presets, so its index follows
    // from the bar's size.
    const int add = int(f.view->buttons().presetButtons().size()) - 1;
    f.centre(Vey_designButtons::BarPresets, add, at);
    f.click(Vey_designButtons::BarPresets, add, at);
    // The spaces and the order are part of the check: each click asked for one command, in the
    // order of the clicks.
    CHECK(f.commands.log == "play beginning preset ");
  }
}

TEST_CASE("The group column follows the show's groups and the selection", "[design][buttons]") {
  InputFixture f;
  K_rowStoreApi* positions = f.show.store(Vey_tables::KindPositions);
  // With at least two positions, selecting just the first differs from selecting them all.
  // Otherwise groups 0 and 1 could not be told apart below.
  REQUIRE(positions->rows()->length() >= 2);
  // This refers to the bar itself, so the button added by refreshGroupButtons shows up here
  // without asking again.
  Vey_designView::ButtonBar& groups = f.view->buttons().groupButtons();
  // All positions and the add button.
  REQUIRE(groups.size() == 2);
  REQUIRE(groups[0]->label);
  CHECK(groups[0]->label == U::internSymbol(u"All positions"));
  CHECK(groups[1]->action == Vey_overlayButton::OneShot);

  positions->selectAllRows();
  // The group column is compared with the selection only when asked: all rows selected gives group
  // 0, none gives -1.
  f.view->buttons().syncSelectedGroup();
  CHECK(f.view->buttons().selectedGroup() == 0);
  positions->unselectAllRows();
  f.view->buttons().syncSelectedGroup();
  CHECK(f.view->buttons().selectedGroup() == -1);

  // A group of the first position gets its button before the add button.
  positions->selectRow(positions->rows()->mapAtIndexZ(0));
  REQUIRE(f.show.show->createPositionGroup(u"Left").isDefined());
  // The new group has no button until the column is rebuilt. The add button then moves from index
  // 1 to index 2.
  f.view->buttons().refreshGroupButtons();
  REQUIRE(groups.size() == 3);
  U_val names = f.show.show->positionGroupNames(nullptr);
  REQUIRE(names.getArrayZ()->length() == 1);
  CHECK(groups[1]->label == names.getArrayZ()->symbolAtIndexZ(0));
  f.view->buttons().syncSelectedGroup();
  CHECK(f.view->buttons().selectedGroup() == 1);
  // Nothing changed since: the choice the user made stays.
  f.view->buttons().pressedIndex(Vey_designButtons::BarGroups) = -1;
  f.view->buttons().layoutButtons(false, groups);
  f.view->buttons().syncSelectedGroup();
  // The selection still matches the new group after another layout, so the sync leaves index 1
  // alone.
  CHECK(f.view->buttons().selectedGroup() == 1);
}
