// The design view's camera and the table windows' column layouts as per-show
// settings: recorded before a save, restored after an open. The camera is
// kept as the controller steers it (target, distance, heading, pitch), so a
// restored view is the one saved, not one re-derived from an eye point.
#include "app/application/shows/vey_show_view_state.h"

#include <cmath>
#include <string>
#include <vector>

#include "app/session/columns/vey_session_columns.h"
#include "app/session/vey_session_face.h"
#include "app/show/camera/vey_camera_controller.h"
#include "app/show/vey_design_window.h"
#include "app/show/vey_show.h"
#include "app/show/vey_table_templates.h"
#include "k/table/k_row_store_api.h"
#include "u/array/u_array.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// The tables whose windows show columns a designer arranges.
constexpr int kLaidOutTables[] = {Vey_tables::KindScript, Vey_tables::KindLayout, Vey_tables::KindPositions,
                                  Vey_tables::KindParts};

Vey_cameraController* cameraOf(Vey_show* show) {
  Vey_designWindow* window = show ? show->designWindow() : nullptr;
  return window ? window->cameraController() : nullptr;
}

Vey_sessionFace* sessionOf(Vey_show* show, int kind) {
  return dynamic_cast<Vey_sessionFace*>(show->tables().session(kind));
}

U_symbol* layoutSetting(Vey_sessionFace* session) {
  U_symbol* table = session->tableName();
  if (!table) return nullptr;
  return U::internSymbol((std::u16string(table->name_) + Vey_showViewState::kLayoutSettingSuffix).c_str());
}

// The six finite numbers of a camera setting.
bool readCamera(const U_val& value, double out[6]) {
  U_array* a = value.isArray() && !value.getArrayZ()->isString() ? value.getArrayZ() : nullptr;
  if (!a || a->length() != 6) return false;
  for (uint32_t i = 0; i < 6; ++i)
    if (a->valAtIndex(i).doublePermissive(&out[i]) != Ok || !std::isfinite(out[i])) return false;
  return out[3] > 0;
}

// The view state is no edit of the designer's: while it is written the
// show's history is put aside and then given back as it was, so that
// Control+Z after a save takes back the designer's last change and what was
// undone before the save can still be redone.
class HistoryKept {
 public:
  explicit HistoryKept(K_rowStoreApi* store) : store_(store) {
    U_array* undo = nullptr;
    U_array* redo = nullptr;
    if (store_) store_->undoAndRedoStacks(&undo, &redo, false);
    undoDepth_ = undo ? undo->length() : 0;
    for (uint32_t i = 0; redo && i < redo->length(); ++i) redo_.push_back(redo->valAtIndex(i));
  }
  ~HistoryKept() {
    U_array* undo = nullptr;
    U_array* redo = nullptr;
    if (store_) store_->undoAndRedoStacks(&undo, &redo, false);
    if (undo && undo->length() > undoDepth_) undo->setLength(undoDepth_);
    if (redo) {
      redo->setLength(0);
      for (const U_val& record : redo_) redo->push(record);
    }
  }
  HistoryKept(const HistoryKept&) = delete;
  HistoryKept& operator=(const HistoryKept&) = delete;

 private:
  K_rowStoreApi* store_;
  uint32_t undoDepth_ = 0;
  std::vector<U_val> redo_;
};

}  // namespace

void Vey_showViewState::record(Vey_show* show) {
  if (!show) return;
  Vey_sessionFace* settings = sessionOf(show, Vey_tables::KindPerShowSettings);
  HistoryKept kept(settings ? settings->rowStore() : nullptr);
  if (Vey_cameraController* camera = cameraOf(show)) {
    const U_dvec3& t = camera->target();
    U_val value = U_val::newArray({U_val(t.x), U_val(t.y), U_val(t.z), U_val(camera->distance()),
                                   U_val(camera->heading()), U_val(camera->pitch())});
    show->settings().setPerShowSetting(U::internSymbol(kCameraSetting), value);
  }
  for (int kind : kLaidOutTables) {
    Vey_sessionFace* session = sessionOf(show, kind);
    U_symbol* setting = session ? layoutSetting(session) : nullptr;
    if (!setting) continue;
    Vey_sessionColumns& columns = session->columns();
    // Named after the blueprint the window shows, so that it comes back
    // under that name; a layout of the designer's own comes back unnamed.
    U_val layout = columns.newBlueprintFromCurrentTable(columns.appliedBlueprintName(), session->tableName(),
                                                        S::layout.get(), nullptr);
    if (layout.isMap()) show->settings().setPerShowSetting(setting, layout);
  }
}

void Vey_showViewState::restore(Vey_show* show) {
  if (!show) return;
  // Putting the view back is no edit either: the show opens unchanged.
  Vey_sessionFace* settings = sessionOf(show, Vey_tables::KindPerShowSettings);
  HistoryKept kept(settings ? settings->rowStore() : nullptr);
  U_val value;
  double camera[6];
  Vey_cameraController* controller = cameraOf(show);
  if (controller && show->settings().perShowSettingValue(U::internSymbol(kCameraSetting), &value) == Ok &&
      readCamera(value, camera)) {
    controller->setTarget(U_dvec3{camera[0], camera[1], camera[2]});
    controller->setDistance(camera[3]);
    controller->setHeading(camera[4]);
    controller->setPitch(camera[5]);
    show->designWindow()->requestDesignViewRedraw();
  }
  for (int kind : kLaidOutTables) {
    Vey_sessionFace* session = sessionOf(show, kind);
    U_symbol* setting = session ? layoutSetting(session) : nullptr;
    U_val layout;
    if (!setting || show->settings().perShowSettingValue(setting, &layout) != Ok || !layout.isMap()) continue;
    show->tables().session(kind)->applyBlueprint(layout.getMapZ(), true);
  }
}
