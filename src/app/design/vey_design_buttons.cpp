// The 3D view's button bars: the bars made and let go, a bar laid out for
// the canvas with its lit index, the hit test in the canvas's
// points, the positions lock's icon taken from the show each frame, and
// the preset column built from the show's camera presets.
#include "app/design/vey_design_buttons.h"
#include "app/design/vey_design_camera.h"
#include "app/design/vey_design_view.h"
#include "app/show/vey_app_api.h"
#include "app/show/vey_edit_session_api.h"
#include "app/show/vey_show.h"
#include "k/table/k_row_store_api.h"
#include "k/table/k_table.h"
#include "u/array/u_array.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

// Keeps three button bars for the 3D view: a fixed control bar, a preset column and a position
// group column. The two columns are rebuilt from the show's tables when a row store's change count
// differs from the one noted at the last build, or when the bar is empty. In both columns a
// button's id equals its place in the bar, and the pressed, selected and lit indices refer to
// those places, with -1 for none. syncSelectedGroup works the other way, deriving the selected
// group button from the rows selected in the positions table.
Vey_designButtons::Vey_designButtons(Vey_designView& view, Vey_appApi* app, Vey_show* show)
    : view_(view), app_(app), show_(show) {}

void Vey_designButtons::build() {
  controlButtons_ = Vey_overlayButtons::controlBar();
  rebuildPresetButtons();
  rebuildGroupButtons();
}

void Vey_designButtons::release() {
  // The change counts are left as they are; the empty bars alone make the next refresh rebuild the
  // columns.
  for (ButtonBar* bar : {&controlButtons_, &presetButtons_, &groupButtons_}) bar->clear();
}

void Vey_designButtons::layoutButtons(bool, ButtonBar& bar) {
  Vey_overlayButtons::LitIndices lit;
  lit.control = litControl_;
  lit.preset = litPreset_;
  lit.group = litGroup_;
  Vey_overlayButtons::layoutBar(bar, view_.canvasWidth(), view_.canvasHeight(), lit);
}

bool Vey_designButtons::buttonHit(const double* cursorPoints, const ButtonBar& bar, int32_t index) {
  if (index < 0 || size_t(index) >= bar.size() || !cursorPoints) return false;
  // Points are 1/72 inch while the bars are laid out in pixels. At 144 pixels per inch the factor
  // is 2, so a cursor at (50, 20) points tests pixel (100, 40).
  const double pixelsPerPoint = (view_.pixelsPerInch() > 0 ? view_.pixelsPerInch() : 96) / 72;
  return Vey_overlayButtons::hit(*bar[size_t(index)], cursorPoints[0] * pixelsPerPoint,
                                 cursorPoints[1] * pixelsPerPoint);
}

void Vey_designButtons::updateLockIcon() {
  // The bar is empty before build and after release, so the lock button may not be there yet.
  if (controlButtons_.size() <= size_t(Vey_overlayButtons::PositionsLock)) return;
  U_val value;
  // No show, or a setting that cannot be read, counts as unlocked.
  const bool locked =
      show_ && show_->settings().perShowSettingValue(S::positionsLockedInPlace.get(), &value) == Ok && value.isTruthy();
  Vey_overlayButton& lock = *controlButtons_[Vey_overlayButtons::PositionsLock];
  lock.icon = locked ? Vey_overlayButtons::IconLocked : Vey_overlayButtons::IconUnlocked;
  lock.iconDown = lock.icon + 1;
}

namespace {

// A column button with the camera look or the add look.
std::unique_ptr<Vey_overlayButton> columnButton(int32_t id, int32_t placement, int32_t action, int32_t icon,
                                                U_symbol* label) {
  auto b = std::make_unique<Vey_overlayButton>();
  b->id = id;
  b->placement = placement;
  b->sizeClass = 1;
  b->action = action;
  b->icon = icon;
  // The pressed look is taken to be the icon number right after the normal one, so icons used here
  // must be numbered in such pairs.
  b->iconDown = icon + 1;
  b->label = label;
  return b;
}

}  // namespace

// The column is Front, Top and Side at 0 to 2, the show's presets from 3, and the add button last.
// Two presets thus get 3 and 4, and the add button 5.
void Vey_designButtons::rebuildPresetButtons() {
  K_table* table = show_ && show_->tables().session(Vey_tables::KindCamera)
                       ? show_->tables().session(Vey_tables::KindCamera)->table()
                       : nullptr;
  presetsChangeCount_ = table && table->rowStore() ? table->rowStore()->changeCount() : 0;
  presetButtons_.clear();
  int32_t id = 0;
  for (const char16_t* phrase : {u"||Front", u"||Top", u"||Side"})
    presetButtons_.push_back(columnButton(id++, Vey_overlayButton::RightColumn, Vey_overlayButton::SelectPreset,
                                          Vey_overlayButtons::IconCamera, view_.translatedSymbol(phrase)));
  U_val presets = view_.designCamera().cameraPresets();
  U_symbol* unnamed = nullptr;
  for (uint32_t i = 0; i < presets.getArrayZ()->length(); ++i) {
    U_map* row = presets.getArrayZ()->mapAtIndexZ(i);
    U_symbol* name = row ? row->symbolAtKey(S::name.get()) : nullptr;
    // The fallback name is translated at the first unnamed preset and reused for the others. A
    // missing row still gets a button, so preset i stays at place i + 3.
    if (!name) name = unnamed ? unnamed : (unnamed = view_.translatedSymbol(u"||Preset"));
    auto b = columnButton(id++, Vey_overlayButton::RightColumn, Vey_overlayButton::SelectPreset,
                          Vey_overlayButtons::IconCamera, name);
    if (row && row->valAtKey(S::sid.get()).isInt()) b->presetSid = row->valAtKey(S::sid.get()).getIntZ();
    presetButtons_.push_back(std::move(b));
  }
  presetButtons_.push_back(columnButton(id, Vey_overlayButton::RightColumn, Vey_overlayButton::OneShot,
                                        Vey_overlayButtons::IconAddPreset, nullptr));
  const int32_t length = int32_t(presetButtons_.size());
  // A shorter column can leave an index past its end: with 6 buttons left, an index of 6 becomes
  // -1.
  for (int32_t* index : {&pressedPreset_, &selectedPreset_, &litPreset_})
    if (*index >= length) *index = -1;
}

void Vey_designButtons::refreshPresetButtons() {
  K_table* table = show_ && show_->tables().session(Vey_tables::KindCamera)
                       ? show_->tables().session(Vey_tables::KindCamera)->table()
                       : nullptr;
  const int32_t count = table && table->rowStore() ? table->rowStore()->changeCount() : 0;
  // The count is compared for difference, not order, so a store replaced by one with a lower count
  // also triggers a rebuild.
  if (presetButtons_.empty() || count != presetsChangeCount_) rebuildPresetButtons();
}

namespace {

// Null when the show, its positions session, the table or the row store is absent; callers treat
// that as change count 0 or as nothing to do.
K_rowStoreApi* positionsStore(Vey_show* show) {
  Vey_editSessionApi* session = show ? show->tables().session(Vey_tables::KindPositions) : nullptr;
  K_table* table = session ? session->table() : nullptr;
  return table ? table->rowStore() : nullptr;
}

}  // namespace

// All positions is at 0, the named groups follow from 1 and the add button comes last. Three
// groups make five buttons; without a show just the first and last remain.
void Vey_designButtons::rebuildGroupButtons() {
  K_rowStoreApi* store = positionsStore(show_);
  groupsChangeCount_ = store ? store->changeCount() : 0;
  groupButtons_.clear();
  int32_t id = 0;
  groupButtons_.push_back(columnButton(id++, Vey_overlayButton::LeftColumn, Vey_overlayButton::SelectGroup,
                                       Vey_overlayButtons::IconPositionGroup,
                                       view_.translatedSymbol(u"||All positions")));
  U_val names = show_ ? show_->positionGroupNames(nullptr) : U_val::newArray();
  for (uint32_t i = 0; names.isArray() && i < names.getArrayZ()->length(); ++i)
    groupButtons_.push_back(columnButton(id++, Vey_overlayButton::LeftColumn, Vey_overlayButton::SelectGroup,
                                         Vey_overlayButtons::IconPositionGroup, names.getArrayZ()->symbolAtIndexZ(i)));
  groupButtons_.push_back(columnButton(id, Vey_overlayButton::LeftColumn, Vey_overlayButton::OneShot,
                                       Vey_overlayButtons::IconAddGroup, nullptr));
  const int32_t length = int32_t(groupButtons_.size());
  for (int32_t* index : {&pressedGroup_, &selectedGroup_, &litGroup_})
    if (*index >= length) *index = -1;
}

void Vey_designButtons::refreshGroupButtons() {
  K_rowStoreApi* store = positionsStore(show_);
  const int32_t count = store ? store->changeCount() : 0;
  if (groupButtons_.empty() || count != groupsChangeCount_) rebuildGroupButtons();
}

void Vey_designButtons::syncSelectedGroup() {
  K_rowStoreApi* store = positionsStore(show_);
  // This count is separate from groupsChangeCount_, so rebuilding the column does not use up the
  // change this method waits for. A change is examined once, so refreshGroupButtons should run
  // first: a group whose button is not there yet would stay unselected until the next change.
  if (!store || store->changeCount() == groupSelectionChangeCount_) return;
  groupSelectionChangeCount_ = store->changeCount();
  const uint32_t rows = store->rows() ? store->rows()->length() : 0;
  // Tested before the comparison below, since with no rows 0 selected of 0 would pass as all
  // selected.
  if (rows == 0) {
    selectedGroup_ = -1;
  } else if (uint32_t(store->numSelectedRows()) == rows) {
    selectedGroup_ = 0;
  } else {
    U_symbol* matching = nullptr;
    U_val names = show_->positionGroupNames(&matching);
    selectedGroup_ = -1;
    for (uint32_t k = 0; matching && names.isArray() && k < names.getArrayZ()->length(); ++k)
      if (names.getArrayZ()->symbolAtIndexZ(k) == matching) {
        // The 1 added skips All positions, and the bound keeps the add button from being selected.
        // With three groups in five buttons, k = 2 gives 3, which is below 4 and accepted.
        if (int32_t(k) + 1 < int32_t(groupButtons_.size()) - 1) selectedGroup_ = int32_t(k) + 1;
        break;
      }
  }
}

void Vey_designButtons::clearSelectedPreset() {
  // Returning early spares a redraw when no preset is selected.
  if (selectedPreset_ == -1) return;
  selectedPreset_ = litPreset_ = -1;
  view_.requestRedraw();
}
