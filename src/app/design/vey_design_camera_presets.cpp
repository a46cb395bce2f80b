// The camera presets behind the 3D view's preset column, and the camera
// table edits the application's preset commands run: the ordered preset
// list, selecting a preset by name, deleting one from its button, removing
// the key frame at the current time, and removing or renaming a row. Every
// edit is one undoable change of the camera table.
#include <algorithm>
#include <string_view>
#include <vector>

#include "app/design/vey_design_buttons.h"
#include "app/design/vey_design_camera.h"
#include "app/design/vey_design_view.h"
#include "app/show/vey_app_api.h"
#include "app/show/vey_design_window.h"
#include "app/show/vey_edit_session_api.h"
#include "app/show/vey_show.h"
#include "k/table/k_row_store_api.h"
#include "k/table/k_table.h"
#include "u/array/u_array.h"
#include "u/base/u_log.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbol.h"
#include "u/value/u_symbols.h"

namespace {

// Answers null when there is no show or no camera session, and each caller tests for that or
// passes it on to removeStoredRow(), which refuses it.
K_table* cameraTable(Vey_show* show) {
  Vey_editSessionApi* session = show ? show->tables().session(Vey_tables::KindCamera) : nullptr;
  return session ? session->table() : nullptr;
}

// substr() clamps to the name's length, so a name shorter than the prefix compares unequal instead
// of reading past its end. An empty prefix would match every name, so cameraPresets() rules that
// out first.
bool nameBeginsWith(U_symbol* name, std::u16string_view prefix) {
  if (!name || !name->name_) return false;
  return std::u16string_view(name->name_).substr(0, prefix.size()) == prefix;
}

// Removes one stored row as one change of the table.
int removeStoredRow(K_table* table, U_map* row) {
  // The null checks live here, so callers can pass cameraTable(show_) and a looked-up row straight
  // in and just test the status.
  if (!table || !table->rowStore() || !row) return 1;
  U_val rows = U_val::newArray();
  rows.getArrayZ()->push(U_val(row));
  K_tableChangeScope scope(table);
  // The list holds one row, so only an answer of 1 counts as success.
  return table->rowStore()->removeRows(rows.getArrayZ()) == 1 ? Ok : 1;
}

}  // namespace

// Builds the list afresh on every call. Its order is a contract: entry i is preset button i + 3,
// which selectPresetByName() and deletePreset() both count on. The entries are the original rows,
// not the assembled ones, so deletePreset() can hand them to the row store.
U_val Vey_designCamera::cameraPresets() {
  U_val out = U_val::newArray();
  K_table* table = cameraTable(show_);
  U_array* rows = table ? table->assembledRows() : nullptr;
  // Without a table the result is an empty array, never null, so callers use getArrayZ() untested.
  if (!rows) return out;
  std::u16string prefix;
  if (app_) {
    U_array* word = app_->newLocalized(u"||Preset");
    // The text is copied into prefix before the array is released below.
    if (word) prefix = word->stringBuffer();
    U_array::release(word);
  }
  // Names that begin with the localized word go after all others. If that word is "Preset", then
  // "Preset 1", "Zoom" and "Arch" come out as Arch, Zoom, Preset 1. Without the word every preset
  // lands in plain.
  std::vector<U_map*> plain, numbered;
  for (uint32_t i = 0; i < rows->length(); ++i) {
    U_map* row = rows->mapAtIndexZ(i);
    if (!row) continue;
    U_val originals = U_val::newArray();
    K_rowStoreApi::appendOriginalRows(originals.getArrayZ(), row);
    for (uint32_t j = 0; j < originals.getArrayZ()->length(); ++j) {
      U_map* original = originals.getArrayZ()->mapAtIndexZ(j);
      if (!original || original->symbolAtKey(S::type.get()) != S::preset.get()) continue;
      U_symbol* name = original->symbolAtKey(S::name.get());
      (name && !prefix.empty() && nameBeginsWith(name, prefix) ? numbered : plain).push_back(original);
    }
  }
  auto byName = [](U_map* a, U_map* b) {
    return U_val::compare(a->valAtKey(S::name.get()), b->valAtKey(S::name.get())) < 0;
  };
  // The stable sort keeps presets of equal name in table order, so button numbers don't change
  // between calls on an unchanged table.
  std::stable_sort(plain.begin(), plain.end(), byName);
  std::stable_sort(numbered.begin(), numbered.end(), byName);
  for (U_map* row : plain) out.getArrayZ()->push(U_val(row));
  for (U_map* row : numbered) out.getArrayZ()->push(U_val(row));
  return out;
}

int Vey_designCamera::selectPresetByName(U_symbol* name) {
  U_val presets = cameraPresets();
  U_array* list = presets.getArrayZ();
  for (uint32_t i = 0; i < list->length(); ++i) {
    U_map* row = list->mapAtIndexZ(i);
    // Symbols are compared by pointer. If two presets share a name, the first in list order is
    // selected.
    if (row && row->symbolAtKey(S::name.get()) == name) {
      view_.buttons().setSelectedPreset(int32_t(i) + 3);
      if (view_.document()) view_.requestRedraw();
      return Ok;
    }
  }
  return 1;
}

// The argument is a button number, where 3 is the first preset. A number outside the presets falls
// back to the selected preset, and without one to the last in the list.
int Vey_designCamera::deletePreset(int32_t a) {
  Vey_designButtons& buttons = view_.buttons();
  U_val presets = cameraPresets();
  U_array* list = presets.getArrayZ();
  const int32_t count = int32_t(list->length());
  if (count == 0) return 1;
  int32_t n;
  bool shift = false;
  // With four presets the buttons 3 to 6 pass this test.
  if (a > 2 && a - 3 < count) {
    n = a - 3;
    // Deleting a button before the selected one moves the selected preset up a place. With 6
    // selected, deleting 4 makes the selection 5, still the same preset.
    shift = a < buttons.selectedPreset() && buttons.selectedPreset() != -1;
  } else if (buttons.selectedPreset() > 2 && buttons.selectedPreset() - 3 < count) {
    n = buttons.selectedPreset() - 3;
  } else {
    n = count - 1;
  }
  const int status = removeStoredRow(cameraTable(show_), list->mapAtIndexZ(uint32_t(n)));
  if (buttons.selectedPreset() == n + 3) {
    buttons.setSelectedPreset(-1);
  } else if (shift) {
    buttons.setSelectedPreset(buttons.selectedPreset() - 1);
  }
  view_.requestRedraw();
  return status;
}

// Removes the first key frame exactly at the current time, else the latest one. With frames at 0,
// 4000 and 9000 and the time at 5000, the one at 9000 goes. Without a timeline the time counts as
// 0.
int Vey_designCamera::removeKeyFrameAtCurrentTime() {
  K_table* table = cameraTable(show_);
  U_array* rows = table && table->rowStore() ? table->rowStore()->rows() : nullptr;
  if (!rows || rows->length() == 0) return 1;
  Vey_timelineApi* timeline = view_.timelineFace();
  const int32_t now = timeline ? timeline->currentTimeMs() : 0;
  U_map* atTime = nullptr;
  U_map* latest = nullptr;
  int32_t latestTime = 0;
  for (uint32_t i = 0; i < rows->length() && !atTime; ++i) {
    U_map* row = rows->mapAtIndexZ(i);
    U_val time = row ? row->valAtKey(S::keyFrameTime.get()) : U_val();
    // Rows without an integer key frame time are passed over, so they can't be removed here.
    if (!time.isInt()) continue;
    if (time.getIntZ() == now) atTime = row;
    // Testing latest for null first lets the first timed row in whatever its time, even a negative
    // one. Of equal times the earlier row stays.
    if (!latest || time.getIntZ() > latestTime) latest = row, latestTime = time.getIntZ();
  }
  U_map* row = atTime ? atTime : latest;
  if (!row || removeStoredRow(table, row) != Ok) return 1;
  if (timeline) timeline->requestRedraw();
  view_.requestRedraw();
  return Ok;
}

int Vey_designCamera::removeCameraRow(U_map* row) {
  if (removeStoredRow(cameraTable(show_), row) != Ok) return 1;
  if (Vey_timelineApi* timeline = view_.timelineFace()) timeline->requestRedraw();
  view_.requestRedraw();
  return Ok;
}

int Vey_designCamera::renameCameraRow(U_map* row, const char16_t* text) {
  K_table* table = cameraTable(show_);
  if (!table || !table->rowStore() || !row || !text) return 1;
  // Refuses a row that the store no longer holds, before anything is changed.
  if (table->rowStore()->rows()->indexOf(U_val(row)) < 0) return 1;
  // The name is interned because selectPresetByName() finds presets by symbol pointer.
  U_val props = U_val::newMap(S::name.get(), U_val(U::internSymbol(text)));
  {
    // The block closes the change scope before the redraws are requested.
    K_tableChangeScope scope(table);
    table->rowStore()->setRowProps(row, props.getMapZ(), false);
  }
  if (Vey_timelineApi* timeline = view_.timelineFace()) timeline->requestRedraw();
  view_.requestRedraw();
  return Ok;
}
