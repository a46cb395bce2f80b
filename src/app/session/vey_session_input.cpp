// What the session window delivers to the session: the document's input
// events of the filter bar and its selectors, and the callbacks of the
// window and of the table view (header clicks and column-edge drags, the
// context menus of cells and headers,
// selection and data changes, parts dragged onto events and the insert
// buttons of parts rows). Commands that carry a row go to the queue with the
// row quoted: a part's row comes from an effects file or a network
// inventory, and must reach the command as data, never as code.
#include <string>

#include "app/session/vey_edit_session.h"
#include "app/show/parts/vey_aux_parts.h"
#include "app/show/vey_app_api.h"
#include "app/show/vey_layout_gui.h"
#include "app/show/vey_show.h"
#include "app/show/vey_table_templates.h"
#include "k/dom/k_dom_api.h"
#include "k/dom/k_dom_renderer_api.h"
#include "k/dom/k_input_event.h"
#include "k/platform/k_platform_api.h"
#include "k/table/k_filter_bar_layout.h"
#include "k/table/k_row_store_api.h"
#include "k/table/k_table.h"
#include "k/window/k_window_api.h"
#include "u/array/u_array.h"
#include "u/value/u_symbols.h"

namespace {

// Builds [quote value], so that evaluating a command yields the value itself instead of running an
// array that happens to look like a call.
U_val quoted(const U_val& value) { return U_val::newArray({U_val(S::quote.get()), value}); }

// The fallback answers for a null list or one too short. Its default of -1 is what the callbacks
// below test for as "no column" or "no row".
int32_t intArg(U_array* args, uint32_t i, int32_t fallback = -1) {
  int32_t v = fallback;
  if (args && i < args->length()) args->valAtIndex(i).intPermissive(&v);
  return v;
}

bool boolArg(U_array* args, uint32_t i) { return args && i < args->length() && args->valAtIndex(i).isTruthy(); }

double numberArg(U_array* args, uint32_t i) {
  double v = 0;
  if (args && i < args->length()) args->valAtIndex(i).doublePermissive(&v);
  return v;
}

}  // namespace

void Vey_editSession::playSound(U_symbol* sound) {
  if (app_) app_->playUiSound(sound);
}

// Builds [verb session [quote arg] ...]. The verb and the session's script object go in bare,
// while each further argument is quoted here, so callers pass raw rows and must not quote them
// first. Without an application nothing is queued and the answer is 1.
int Vey_editSession::queueCommand(U_symbol* verb, std::initializer_list<U_val> args) {
  if (!app_) return 1;
  U_val command = U_val::newArray({U_val(verb), U_val(true, scriptObject_)});
  for (const U_val& a : args) command.getArrayZ()->push(quoted(a));
  return app_->enqueueCommand(command);
}

// ---- Document events -------------------------------------------------------------------

U_val Vey_editSession::handleDomEvent(U_map* event) {
  const U_val handled(true);
  // An event without numeric modifiers is not acted on but still reported as handled.
  if (!event || !event->valAtKey(S::modifiers.get()).isNumber()) return handled;
  U_symbol* type = eventType(event);
  U_map* node = eventDeepestHandlerNode(event);
  U_map* input = filterInput_.isMap() ? filterInput_.getMapZ() : nullptr;
  // A press while a menu is open only closes the menu; it does not also reach the control under
  // the pointer. Otherwise the selector node is tried first, then a node the filter bar layout has
  // a menu for, and last the default handling.
  if (type == S::buttonDown.get()) {
    U_symbol* open = nullptr;
    if (app_ && app_->openContextMenuType(&open) == Ok) {
      app_->closeContextMenuOrChooser();
      return handled;
    }
    U_symbol* token = filterBarLayout_ ? filterBarLayout_->contextTypeOfNode(node) : nullptr;
    if (node && node == selectorNode() && kind_ == Vey_tables::KindScript)
      openButtonMenu(node, S::blueprintSelector.get(), 300, true);
    else if (node && node == selectorNode())
      openButtonMenu(
          node, kind_ == Vey_tables::KindParts ? S::partsCollectionSelector.get() : S::layoutCollectionSelector.get(),
          150, true);
    else if (token) openButtonMenu(node, token, 150, false);
    // A press takes the pointer's default (a click into the filter box
    // focuses it, so that typed letters go to the box and not to the
    // one-key shortcuts), not the keys' one.
    else if (dom_) dom_->applyDefaultInputHandling(event, nullptr);
    return handled;
  }
  if (type == S::specialKeyDown.get()) {
    int32_t key = 0;
    eventDataInt(event, &key);
    const bool focused = dom_ && input && dom_->focusedNode() == input;
    // Key 13 has two jobs. With the filter input focused it applies the text and gives up the
    // focus; with the input unfocused it moves the focus there, unless the table has a box. If the
    // input has the focus but the event's node is another one, the key falls through to the
    // default action below.
    if (key == 13 && input && (node == input || !focused)) {
      if (focused) {
        U_val value = input->valAtKey(S::value.get());
        if (const char16_t* text = value.getWcsPermissive()) tableEditor().applyFilterText(text, false, true);
        dom_->setFocus(nullptr, true);
      } else if (dom_ && !tableView_->hasBox()) {
        dom_->setFocus(input, true);
      }
    } else if (focused) {
      dom_->handleDefaultInputAction(event);
    } else if ((key == 46 || key == 8) && !tableView_->hasBox()) {
      clipboard().deleteSelected(nullptr);
    }
    return handled;
  }
  if (type == S::rightButtonDown.get() && input && node == input) {
    openFilterBarMenu(event);
    return handled;
  }
  // Leaving the input applies its text just as key 13 does, so a filter typed and then clicked
  // away from still takes effect. This is the one branch that answers false.
  if (type == S::losingFocus.get() && input && node == input) {
    U_val value = input->valAtKey(S::value.get());
    if (const char16_t* text = value.getWcsPermissive()) tableEditor().applyFilterText(text, false, true);
    return U_val(false);
  }
  clearEventNodePaths(event);
  return handled;
}

// The filter bar's own menu opens where the button went down: the event's
// point in the document's points, in pixels of the window, on the screen.
void Vey_editSession::openFilterBarMenu(U_map* event) {
  if (!app_) return;
  K_windowApi* window = window_ ? K_windowApi::innermostChild(window_) : nullptr;
  K_domRendererApi* renderer = dom_ ? dom_->renderer() : nullptr;
  // (100, 100) is the screen position used when the window, the renderer, the event's position or
  // the conversion is lacking. The && order matters: eventPosition fills the point that
  // pointsToPixels then reads.
  glm::dvec2 at(0, 0), pixels(0, 0), screen(100, 100);
  if (window && renderer && eventPosition(event, &at) == Ok &&
      pointsToPixels(&pixels, at, renderer->pixelsPerInch()) == Ok)
    screen = window->clientToScreen(pixels);
  U_val context = U_val::newMap();
  context.setAtKey(U_val(S::contextType.get()), U_val(S::filterBar.get()));
  context.setAtKey(U_val(S::windowType.get()), U_val(tableName()));
  if (renderer) context.setAtKey(U_val(S::emToPoints.get()), U_val(renderer->emToPoints()));
  app_->openContextMenu(context.getMapZ(), window, screen, 0);
  if (dom_) dom_->invalidate();
}

// ---- Cell context menus ------------------------------------------------------------------

int Vey_editSession::selectBoxOrRowIfUnselected(int32_t column, int32_t row, bool forceRow) {
  // The scope spans the whole selection change, from the unselecting to the new row or box.
  K_tableChangeScope scope(tableView_);
  U_array* shown = tableView_->assembledRows();
  U_map* target = shown && row >= 0 && uint32_t(row) < shown->length() ? shown->mapAtIndexZ(uint32_t(row)) : nullptr;
  if (!target) return 1;
  // A row that is already selected keeps the selection as it is, so a menu opened on one of
  // several selected rows applies to them all.
  if (K_rowStoreApi::isRowSelected(target)) return Ok;
  // Column 0, or a caller that insists, selects the whole row and leaves the box; another cell
  // becomes a box of one cell. A cell already inside the box changes nothing, so a larger box
  // survives the click.
  if (column == 0 || forceRow) {
    tableView_->unselectAll();
    tableView_->selectRowAt(target, row, true);
    tableView_->leaveBox();
  } else if (!tableView_->isCellInBox(column, row)) {
    tableView_->unselectAll();
    tableView_->setBoxCell(column, row, true);
    tableView_->setBoxActive(true);
  }
  return Ok;
}

U_symbol* Vey_editSession::cellContextType(int32_t column, int32_t row) {
  const bool script = kind_ == Vey_tables::KindScript, parts = kind_ == Vey_tables::KindParts;
  // The order of the tests decides: a negative row is a header whatever the column, then column 0
  // has its own types, then the parts table has one type for its other cells. Only a script table
  // looks further, giving the partNumber column a type of its own.
  if (row < 0) return script ? S::tableHeaderCellScript.get() : S::tableHeaderCell.get();
  if (column == 0)
    return script ? S::tableFirstColumnEvent.get() : parts ? S::tableFirstColumnParts.get() : S::tableFirstColumn.get();
  if (parts) return S::tableDataCellParts.get();
  if (!script) return S::tableDataCell.get();
  U_symbol* key = nullptr;
  const bool part = tableView_->columnKeyAt(uint32_t(column), &key) == Ok && key == S::partNumber.get();
  return part ? S::tableDataCellScriptEffect.get() : S::tableDataCellScript.get();
}

int Vey_editSession::openCellContextMenu(int32_t column, int32_t row, glm::dvec2 points) {
  // A row of -1 stands for the header. Header cells have a menu except in column 0, and a negative
  // column has none.
  if (column < 0 || (column == 0 && row < 0) || !app_) return 1;
  // The selection is settled before the menu opens, so that what is chosen from it applies to the
  // clicked cell. A row outside the shown ones stops here, with no menu.
  if (row >= 0 && selectBoxOrRowIfUnselected(column, row, false) != Ok) return 1;
  U_val context = U_val::newMap();
  context.setAtKey(U_val(S::contextType.get()), U_val(cellContextType(column, row)));
  if (row >= 0) {
    U_array* shown = tableView_->assembledRows();
    U_map* target = shown && uint32_t(row) < shown->length() ? shown->mapAtIndexZ(uint32_t(row)) : nullptr;
    // The sid goes into the context only when the row has one, and not for a header.
    U_val sid = target ? target->valAtKey(S::sid.get()) : U_val();
    if (sid.isDefined()) context.setAtKey(U_val(S::sid.get()), sid);
  }
  U_val cell = U_val::newMap();
  cell.setAtKey(U_val(S::x.get()), U_val(column));
  cell.setAtKey(U_val(S::y.get()), U_val(row));
  context.setAtKey(U_val(S::cellCoordinates.get()), cell);
  context.setAtKey(U_val(S::windowType.get()), U_val(tableName()));
  K_windowApi* window = window_ ? K_windowApi::innermostChild(window_) : nullptr;
  K_domRendererApi* renderer = dom_ ? dom_->renderer() : nullptr;
  if (renderer) context.setAtKey(U_val(S::emToPoints.get()), U_val(renderer->emToPoints()));
  // The renderer's resolution is preferred, with the window's own as the substitute. Without a
  // window, or if the conversion fails, the point given is used as it stands.
  glm::dvec2 pixels(0, 0), screen = points;
  if (window && pointsToPixels(&pixels, points, renderer ? renderer->pixelsPerInch() : window->pixelsPerInch()) == Ok)
    screen = window->clientToScreen(pixels);
  app_->openContextMenu(context.getMapZ(), window, screen, 0);
  return Ok;
}

U_val Vey_editSession::handleDomEventLayoutForScript(U_map* event) {
  if (!event || !event->valAtKey(S::modifiers.get()).isNumber()) return U_val(true);
  U_symbol* type = eventType(event);
  U_map* canvas = layoutCanvas().layoutCanvasNode();
  U_map* handler = eventDeepestHandlerNode(event);
  // The scroll bars are tested before the canvas, the horizontal one first; an event on either
  // ends here.
  for (bool vertical : {false, true})
    if (handler && handler == layoutCanvas().layoutScrollBar(vertical))
      return layoutCanvas().handleLayoutScrollBarEvent(event, vertical);
  if (canvas && handler == canvas && layoutGui_) {
    // The wheel zooms the view about the pointer; the rest is the map's.
    if (type == S::scrollWheelDelta.get() && layoutViewState_) {
      glm::dvec2 at(0, 0);
      int32_t notches = 0;
      eventPosition(event, &at);
      eventDataInt2(event, &notches);
      // The zoom is centred on the event's point, and a redraw is asked for only when zoomByWheel
      // reports Ok.
      if (layoutViewState_->zoomByWheel(notches, canvas, at.x, at.y) == Ok && dom_) dom_->invalidate();
      return U_val(true);
    }
    U_val answer = layoutGui_->handleDomEvent(dom_, canvas, event, layoutViewState_);
    // A drag or hover change redraws now rather than at the next tick.
    if (dom_) layoutCanvas().refreshLayoutCanvas();
    return answer;
  }
  // Outside the canvas and its scroll bars only a button press is passed on, to the table's
  // interfaces; other events are answered as handled.
  if (type == S::buttonDown.get()) return tableView_->interfaces().handleDomEvent(event);
  return U_val(true);
}

// ---- Callbacks ---------------------------------------------------------------------------

int Vey_editSession::handleCallback(U_val* out, int32_t, U_symbol* subject, const U_val& argument) {
  *out = U_val();
  // This comes before the subject is looked at, so every callback turns the tick timer on, even
  // one that is then refused.
  if (app_) app_->setTickTimerActive(true);
  if (subject == S::window.get()) {
    if (argument.isSymbol() && argument.getSymbolZ() == S::testAndUpdateWindowContent.get())
      testAndUpdateWindowContent();
    return Ok;
  }
  if (subject != S::table.get()) return 1;
  U_array* args = argument.isArray() ? argument.getArrayZ() : nullptr;
  // A notice arrives either as a bare symbol or as an array that begins with one. For the bare
  // form args stays null, which the argument helpers accept.
  U_symbol* name = argument.isSymbol() ? argument.getSymbolZ() : args ? args->symbolAtIndexZ(0) : nullptr;
  if (!name) return 1;
  // The notices handled in vey_session_callbacks.cpp get the first chance; that method answers 1
  // for a name it does not know, and only then do the branches below run.
  if (handleTableNotice(out, name, args) == Ok) return Ok;
  auto closeMenus = [this] {
    U_symbol* open = nullptr;
    if (app_ && app_->openContextMenuType(&open) == Ok) {
      app_->closeContextMenuOrChooser();
      return true;
    }
    return false;
  };
  auto markRows = [&](const U_val& flags) {
    if (domRows_.isArray()) K_table::mergeRowFlagsValue(flags, domRows_.getArrayZ());
    if (dom_) dom_->invalidate();
  };

  // The answer tells the table whether a menu was open and has just been closed by this press.
  if (name == S::firstChanceButtonDown.get() || name == S::firstChanceRightButtonDown.get()) {
    *out = U_val(closeMenus());
  } else if (name == S::buttonDown.get()) {
    closeMenus();
    // A press that starts a column resize ends here, so dragging a column's edge does not also
    // sort by that column.
    if (columns().beginColumnResize(args) == Ok) return Ok;
    int32_t column = -1;
    if (tableView_->columnOfAssembledPos(intArg(args, 1), &column) != Ok || column < 0) return Ok;
    if (columns().isLineNumberColumn(uint32_t(column)) && intArg(args, 1) == 0) {
      playSound(S::cursorMovement.get());
      selection().selectAll(true);
    } else if (U_symbol* key = nullptr; tableView_->columnKeyAt(uint32_t(column), &key) == Ok && key) {
      // Either of the two flags, arguments 2 and 3, selects sort code 8 instead of 3.
      tableEditor().changeSort(boolArg(args, 2) || boolArg(args, 3) ? 8 : 3, key);
      playSound(S::hoverOn.get());
    }
  } else if (name == S::headerTrackingButtonStateUp.get()) {
    columns_->endColumnResize();
    columns().updateColumnResizeFeedback();
    if (app_) app_->nudgeCursor();
  } else if (name == S::headerTrackingCursorPosition.get()) {
    *out = U_val(columns().continueColumnResize(args));
  } else if (name == S::columnResizeOrMenuBoxUpdate.get()) {
    columns().updateColumnEdgeHover(args);
  } else if (name == S::invalidateDomRows.get()) {
    markRows(args && args->length() > 1 ? args->valAtIndex(1) : U_val());
  } else if (name == S::selectionChange.get()) {
    // A selection change merges flags into the DOM rows already held, while the change notice
    // below replaces them with an empty array because the rows themselves may differ. Both tell
    // the owner.
    closeMenus();
    markRows(args && args->length() > 1 ? args->valAtIndex(1) : U_val());
    notifyOwnerOfChange();
  } else if (name == S::change.get()) {
    closeMenus();
    domRows_ = U_val::newArray();
    if (dom_) dom_->invalidate();
    notifyOwnerOfChange();
  } else if (name == S::rightButtonDown.get()) {
    closeMenus();
    // [rightButtonDown header column row x y shift control]
    const int32_t column = intArg(args, 2);
    // The header flag in argument 1 overrides the row argument with -1, the form in which
    // openCellContextMenu expects a header.
    if (column != -1)
      openCellContextMenu(column, boolArg(args, 1) ? -1 : intArg(args, 3), {numberArg(args, 4), numberArg(args, 5)});
  } else if (name == S::menuBoxAction.get()) {
    closeMenus();
    // [menuBoxAction column x bottom]: the header cell's menu below its link.
    const int32_t column = intArg(args, 1);
    if (column != -1) openCellContextMenu(column, -1, {numberArg(args, 2), numberArg(args, 3)});
  } else if (name == S::buttonStateUpOverDataRow.get()) {
    buttonStateUpOverDataRow(intArg(args, 2));
  } else if (name == S::dragAndDropTargetQuery.get()) {
    U_symbol* type = nullptr;
    U_val data;
    *out = U_val(kind_ == Vey_tables::KindScript && platform_ && platform_->dragPayload(&type, &data) == Ok &&
                 type == S::corvelPart.get());
  } else if (name == S::buttonTrigger.get() || name == S::buttonDragAndDropBegin.get()) {
    closeMenus();
    *out = partsRowButton(name == S::buttonTrigger.get(), intArg(args, 2));
  }
  // A table notice that no branch knows still answers Ok, with *out undefined.
  return Ok;
}

void Vey_editSession::buttonStateUpOverDataRow(int32_t row) {
  U_symbol* type = nullptr;
  U_val data;
  const bool part = platform_ && platform_->dragPayload(&type, &data) == Ok && type == S::corvelPart.get();
  // A part let go over the parts table cancels the drag. Over a script row it replaces that
  // event's part: the row becomes the only selected one before the command is queued, and the
  // payload is cleared afterwards.
  if (kind_ == Vey_tables::KindParts && part) {
    playSound(S::cancel.get());
    platform_->clearDragPayload();
  } else if (kind_ == Vey_tables::KindScript && part) {
    U_array* shown = tableView_->assembledRows();
    U_map* target = shown && row >= 0 && uint32_t(row) < shown->length() ? shown->mapAtIndexZ(uint32_t(row)) : nullptr;
    if (target) {
      K_tableChangeScope scope(tableView_);
      tableView_->unselectAll();
      tableView_->selectRowAt(target, row, true);
      queueCommand(S::replacePart.get(), {data});
      playSound(S::operation.get());
      platform_->clearDragPayload();
    }
  }
  if (app_) app_->nudgeCursor();
}

U_val Vey_editSession::partsRowButton(bool trigger, int32_t row) {
  if (kind_ != Vey_tables::KindParts || row < 0) return U_val();
  U_array* originals = tableView_->newOriginalRowsOfAssembledRow(row);
  U_map* part =
      originals && originals->length() > 0 && originals->valAtIndex(0).isMap() ? originals->mapAtIndexZ(0) : nullptr;
  // partRow takes its own reference before the array of originals is released; without it, part
  // could dangle in the lines that follow.
  U_val partRow = part ? U_val(true, part) : U_val();
  U::releaseArray(&originals);
  if (!part || !part->valAtKey(S::partNumber.get()).isSymbol()) return U_val();
  const bool rack =
      part->valAtKey(S::partType.get()).isSymbol() && part->valAtKey(S::partType.get()).getSymbolZ() == S::rack.get();
  // The start of a drag, as opposed to a click. A rack cannot be dragged; for another part the row
  // becomes the payload that dragAndDropTargetQuery and buttonStateUpOverDataRow look for, and
  // true reports that the drag began.
  if (!trigger) {
    if (rack || !platform_) return U_val();
    platform_->setDragPayload(S::corvelPart.get(), partRow);
    return U_val(true);
  }
  previewedRow_ = row;
  if (rack) {
    queueCommand(S::safeAddRack.get(), {partRow});
    return U_val();
  }
  Vey_show* show = app_ ? app_->activeShow() : nullptr;
  Vey_editSession* positions =
      show ? dynamic_cast<Vey_editSession*>(show->tables().session(Vey_tables::KindPositions)) : nullptr;
  // A function and not a stored number, because selectBestSinglePosition may change the count
  // between the two tests. With nothing selected, one position is chosen automatically; the
  // message appears only if that fails too, for instance because there are no positions.
  auto selectedPositions = [positions] {
    return positions && positions->table()->rowStore() ? positions->table()->rowStore()->numSelectedRows() : 0;
  };
  if (selectedPositions() == 0 && positions) positions->selectBestSinglePosition();
  if (selectedPositions() == 0) {
    if (app_) {
      U_val message = U_val::newText(u"||Please select one or more positions and try again.");
      U_val command = U_val::newArray({U_val(S::errorMessage.get()), message});
      app_->enqueueCommand(command);
    }
    return U_val();
  }
  queueCommand(S::addEvent.get(), {partRow});
  playSound(S::operation.get());
  return U_val();
}

int Vey_editSession::selectBestSinglePosition() {
  if (kind_ != Vey_tables::KindPositions) return 1;
  U_array* rows = rowStore_->rows();
  if (!rows || rows->length() == 0) return 1;
  // Exactly one selected row is already the wanted result. With several selected the choice is
  // made among them, and with none among all rows.
  if (rowStore_->numSelectedRows() == 1) return Ok;
  const bool anySelected = rowStore_->numSelectedRows() > 0;
  U_map* best = nullptr;
  std::u16string bestName;
  for (uint32_t i = 0; i < rows->length(); ++i) {
    U_map* row = rows->mapAtIndexZ(i);
    if (anySelected && !K_rowStoreApi::isPlainRowSelected(row)) continue;
    U_val name = row->valAtKey(S::position.get());
    const char16_t* wcs = name.isSymbol() ? name.getSymbolZ()->name_ : name.getWcsPermissive();
    const std::u16string text(wcs ? wcs : u"");
    // The smallest name wins, compared by character code and not by number: of "2" and "10", "10"
    // is chosen. Testing !best first lets a row with an empty name be taken, and the strict
    // comparison keeps the earlier row when names are equal.
    if (!best || text < bestName) {
      best = row;
      bestName = text;
    }
  }
  if (!best) return 1;
  K_tableChangeScope scope(tableView_);
  // Unselecting first is what leaves a single row selected when several were before.
  rowStore_->unselectAllRows();
  rowStore_->selectRow(best);
  return Ok;
}
