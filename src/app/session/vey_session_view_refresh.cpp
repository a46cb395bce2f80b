// What the application tells a session about its surroundings: windows,
// shows or collections changed (the window is attached again when its place
// changed), an effect icon became available or the icon cache was reset
// (the rows showing it are rebuilt), a per-user setting changed (the tables
// that format by settings rebuild their rows), the cursor the window shows
// over the table, and the effect previewer that opens while the pointer
// rests on an effect's icon.
#include <string>

#include "app/session/vey_edit_session.h"
#include "app/show/vey_app_api.h"
#include "app/show/vey_show.h"
#include "app/show/vey_table_templates.h"
#include "k/dom/k_dom_api.h"
#include "k/platform/k_platform_api.h"
#include "k/table/k_table.h"
#include "k/window/k_window_api.h"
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
  if (cursorId && columns().cursorShape(&cursor, false) == Ok) *cursorId = cursor;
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

// ---- The effect previewer ---------------------------------------------------------------

bool Vey_editSession::isPreviewIconColumn(int32_t column) {
  U_symbol* key = nullptr;
  if (column < 0 || tableView_->columnKeyAt(uint32_t(column), &key) != Ok || !key) return false;
  if (kind_ == Vey_tables::KindScript) return key == S::icon.get();
  return kind_ == Vey_tables::KindParts && key == S::insertButton.get();
}

int Vey_editSession::updateVdlPreviewer(bool* outMore) {
  if (outMore) *outMore = false;
  K_windowApi* top = window_ ? K_windowApi::innermostChild(window_) : nullptr;
  if (!top || !platform_ || !app_) return 1;
  const glm::dvec2 screen = platform_->cursorPosition();
  const double ppi = top->pixelsPerInch() > 0 ? top->pixelsPerInch() : 72;
  const glm::dvec2 cursor = top->screenToClient(screen) * (72 / ppi);
  const int32_t wasHovered = hoveredRow_;
  const bool wasNearTop = hoverNearTop_;
  hoveredRow_ = -1;
  U_array* shown = tableView_->assembledRows();
  const bool insideCell = cursor.x >= hoverCellOrigin_[0] && cursor.x < hoverCellOrigin_[0] + hoverCellSize_[0] &&
                          cursor.y >= hoverCellOrigin_[1] && cursor.y < hoverCellOrigin_[1] + hoverCellSize_[1];
  if (hoverCellColumn_ != -1 && top->containsScreenPoint(screen) && insideCell &&
      isPreviewIconColumn(hoverCellColumn_) && hoverCellRow_ >= 0 && shown &&
      uint32_t(hoverCellRow_) < shown->length()) {
    hoveredRow_ = hoverCellRow_;
    hoverNearTop_ = cursor.y - hoverCellOrigin_[1] < kPreviewNearTopPoints;
  }
  if (hoveredRow_ == -1) {
    hoverCellColumn_ = hoverCellRow_ = -1;
    hoverCellOrigin_[0] = hoverCellOrigin_[1] = hoverCellSize_[0] = hoverCellSize_[1] = 0;
    hoverNearTop_ = false;
  }
  const bool wanted = hoveredRow_ != -1 && hoverNearTop_;

  // An open previewer follows the pointer from icon to icon at once, and
  // stays while the pointer is over it.
  if (K_windowApi* previewer = app_->previewerPopupWindow()) {
    if (previewer->containsScreenPoint(screen)) return Ok;
    if (previewedRow_ != hoveredRow_) {
      app_->closePopupSilently();
      previewedRow_ = -1;
      if (wanted) openPreviewerForHoveredRow();
      else if (outMore) *outMore = true;
    }
    return Ok;
  }

  // Otherwise the pointer must rest on the icon's top edge, no button down.
  double now = 0;
  platform_->nowSeconds(&now);
  const bool moved = hoveredRow_ != wasHovered || hoverNearTop_ != wasNearTop;
  if (moved || platform_->mouseButtons() != 0) hoverStartTime_ = now;
  if (moved && outMore) *outMore = true;
  if (!(previewedRow_ == hoveredRow_ && hoverNearTop_)) previewedRow_ = -1;
  if (wanted && hoveredRow_ != previewedRow_ && now - hoverStartTime_ > kPreviewRestSeconds) {
    // A context menu the user opened over the icon stays: the previewer
    // waits until it has gone.
    if (app_->popupIsOpen()) return Ok;
    previewedRow_ = -1;
    openPreviewerForHoveredRow();
  }
  return Ok;
}

int Vey_editSession::openPreviewerForHoveredRow() {
  previewedRow_ = hoveredRow_;
  K_windowApi* top = window_ ? K_windowApi::innermostChild(window_) : nullptr;
  if (!top || !app_ || hoveredRow_ < 0) return 1;
  U_array* originals = tableView_->newOriginalRowsOfAssembledRow(hoveredRow_);
  U_map* row =
      originals && originals->length() && originals->valAtIndex(0).isMap() ? originals->mapAtIndexZ(0) : nullptr;
  // Below the cell: its bottom-left corner in pixels on the screen.
  const double ppi = top->pixelsPerInch() > 0 ? top->pixelsPerInch() : 72;
  const glm::dvec2 corner(hoverCellOrigin_[0], hoverCellOrigin_[1] + hoverCellSize_[1]);
  const int status = row ? app_->openVdlPreviewer(row, top->clientToScreen(corner * (ppi / 72)), top) : 1;
  U::releaseArray(&originals);
  return status;
}
