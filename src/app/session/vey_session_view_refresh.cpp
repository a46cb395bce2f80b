// What the application tells a session about its surroundings: windows,
// shows or collections changed (the window is attached again when its place
// changed), an effect icon became available or the icon cache was reset
// (the rows showing it are rebuilt), a per-user setting changed (the tables
// that format by settings rebuild their rows), and the cursor the window
// shows over the table.
#include <string>

#include "app/session/vey_edit_session.h"
#include "app/show/vey_app_api.h"
#include "app/show/vey_show.h"
#include "app/show/vey_table_templates.h"
#include "k/dom/k_dom_api.h"
#include "k/table/k_table.h"
#include "u/array/u_array.h"
#include "u/value/u_symbols.h"

namespace {

// The text of a path value (a symbol or a text); empty for neither.
std::u16string pathText(const U_val& v) {
  if (v.isSymbol()) return v.getSymbolZ()->name_;
  const char16_t* t = v.getWcsPermissive();
  return t ? t : u"";
}

}  // namespace

void Vey_editSession::refreshWindow() { refreshView(); }

void Vey_editSession::refreshView() {
  updateCollectionSelector();
  updateTopPanelWidths();
  if (!app_) return;
  U_symbol* table = tableName();
  const bool detached = app_->isWindowTypeDetached(table);
  const bool showActive = show_ && show_->isActiveShow();
  const int32_t partsId = app_->activePartsCollectionId();
  U_symbol* windowType = app_->appWindowType();
  const bool shown = !detached && Vey_tables::sessionKindFromTableName(windowType) == kind_ &&
                     isSessionWindowShown(showActive, partsId);
  if (detached == windowDetached_ && showActive == showIsActive_ && partsId == activePartsIdSeen_ &&
      shown == windowShown_)
    return;
  attachWindow(detached, windowType, showActive, partsId);
}

void Vey_editSession::overrideCursor(int* cursorId) {
  int32_t cursor = 0;
  if (cursorId && cursorShape(&cursor, false) == Ok) *cursorId = cursor;
}

int Vey_editSession::iconCacheChanged(int mode, const U_val& icon) {
  if (mode == 1) {
    domRows_ = U_val::newArray();
    tableView_->invalidateDom();
    if (dom_) dom_->invalidate();
    return Ok;
  }
  if (mode != 0 || pathText(icon).empty()) return 1;
  return refreshIconCells(icon);
}

int Vey_editSession::refreshIconCells(const U_val& icon) {
  const bool script = kind_ == Vey_tables::KindScript;
  if ((!script && kind_ != Vey_tables::KindParts) || !dom_ || !tableNode_.isMap()) return 1;
  int32_t at = -1;
  if (tableView_->assembledPosOfColumnKey(script ? S::icon.get() : S::insertButton.get(), &at) != Ok || at < 0)
    return 1;
  U_map* tbody = dom_->findNodeWithTag(tableNode_.getMapZ(), S::tbody.get());
  const uint32_t n = tbody ? nodeNumChildren(tbody) : 0;
  const std::u16string wanted = pathText(icon);
  auto showsIcon = [&](U_map* node) {
    return node && pathText(nodeStyleProperty(node, S::backgroundImageData.get())) == wanted;
  };
  // One mark per DOM row, the header's false first.
  U_val marks = U_val::newArray({U_val(false)});
  bool any = false;
  for (uint32_t i = 1; i < n; ++i) {
    U_map* cell = nodeChildAt(nodeChildAt(tbody, i), uint32_t(at));
    U_map* child = nodeFirstChild(cell);
    const bool hit = showsIcon(child) || showsIcon(nodeFirstChild(child));
    marks.getArrayZ()->push(U_val(hit));
    any = any || hit;
  }
  if (!any) return 1;
  if (!domRows_.isArray()) domRows_ = U_val::newArray();
  K_table::mergeRowFlagsValue(marks, domRows_.getArrayZ());
  dom_->invalidate();
  return Ok;
}

void Vey_editSession::userSettingChanged() {
  if (kind_ == Vey_tables::KindScript || kind_ == Vey_tables::KindPerShowSettings || kind_ == Vey_tables::KindParts)
    tableView_->invalidate(1, false, false);
}
