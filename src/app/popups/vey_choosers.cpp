// The two choosers of the application: opening the effect or the order
// chooser with its options and the geometry the user left it in, the
// commands the chooser sends its row source, and what the choice of a row
// queues for each of the four chooser contexts (see vey_transient_windows.h).
#include <cmath>
#include <string>

#include "app/core/vey_app_factories.h"
#include "app/popups/vey_popup_symbols.h"
#include "app/popups/vey_transient_host_api.h"
#include "app/popups/vey_transient_windows.h"
#include "app/show/vey_edit_session_api.h"
#include "app/show/vey_parts_facet_filter.h"
#include "app/show/vey_show.h"
#include "app/show/vey_table_templates.h"
#include "k/dialog/k_chooser.h"
#include "k/dialog/k_dialog_options.h"
#include "k/platform/k_platform_api.h"
#include "k/table/k_row_store_api.h"
#include "k/table/k_table.h"
#include "k/window/k_window_api.h"
#include "u/base/u_log.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

using K_dialogOptions::windowOfValue;

namespace {

// Opens the effect or order chooser, answers its commands while it is up and turns the chosen row
// into a queued command. openChooser records the request and the saved geometry options before it
// asks for the window, and keeps the window only if one came. The chooser then calls back through
// chooserCommand, which hands a choice to rowChosen and a drag to beginEffectDrag. Both of these
// go by chooserRequest_, while chooserContext_ belongs to the window held in chooser_. Rows are
// looked up in the tables of the collection that validatedChooserCollection settles on.
bool isOrderContext(U_symbol* context) {
  return context == S::chooseOrderForQuotas.get() || context == S::chooseOrderToUpdate.get();
}

bool isEffectContext(U_symbol* context) {
  return context == S::chooseEffectForEvent.get() || context == S::chooseEffectAndInsertEvent.get();
}

// The per-user setting name of a chooser kind's geometry value.
U_symbol* geometryName(U_symbol* kind, U_symbol* name) {
  // Kind and name are joined by a hyphen, as in chooseOrder-clientPosY, so the two choosers keep
  // separate geometry. Saved values are found by this text, and changing it loses them.
  const std::u16string text = std::u16string(kind->name_) + u"-" + name->name_;
  return U::internSymbol(text.c_str());
}

U_val numberArray(std::initializer_list<double> values) {
  U_val array = U_val::newArray();
  for (double v : values) array.push(U_val(v));
  return array;
}

// The part row of a sid in the tables, or null.
U_map* rowWithSid(K_table* const* tables, int count, int32_t sid) {
  // Tables are searched in array order and the first that holds the sid wins. An empty slot or a
  // table without a row store is passed over.
  for (int i = 0; i < count; ++i) {
    U_map* row = nullptr;
    if (tables[i] && tables[i]->rowStore() && tables[i]->rowStore()->findRowWithSid(sid, &row) == Ok && row) return row;
  }
  return nullptr;
}

// The first effect row of the part number in the tables (the rows the
// effect chooser lists: never a rack), or null.
U_map* rowWithPartNumber(K_table* const* tables, int count, U_symbol* number) {
  for (int i = 0; i < count; ++i) {
    U_array* rows = tables[i] && tables[i]->rowStore() ? tables[i]->rowStore()->rows() : nullptr;
    // A null row list ends the loop at once, and entries that are no maps are skipped. Symbols are
    // interned, so comparing pointers compares part numbers.
    for (uint32_t r = 0; rows && r < rows->length(); ++r)
      if (U_map* row = rows->valAtIndex(r).isMap() ? rows->mapAtIndexZ(r) : nullptr;
          row && row->symbolAtKey(S::partNumber.get()) == number &&
          Vey_showParts::isPartType(row->symbolAtKey(S::partType.get())))
        return row;
  }
  return nullptr;
}

}  // namespace

// Null means the context belongs to no chooser; openChooser relies on that to refuse it.
U_symbol* Vey_transientWindows::chooserKind(U_symbol* context) {
  if (isOrderContext(context)) return S::chooseOrder.get();
  if (isEffectContext(context)) return S::chooseEffect.get();
  return nullptr;
}

// The options are one flat list of keywords, each followed by its value. openChooser appends to it
// and replaces the remAdjustment entry, so that keyword has to stay directly before its value.
U_val Vey_transientWindows::newChooserOptions(U_symbol* context, const U_val& initialFilter, U_map* rowSource) {
  const bool order = isOrderContext(context);
  const int32_t width = order ? 680 : 700;
  U_val options = U_val::newArray();
  auto add = [&options](const U_val& keyword, const U_val& value) {
    options.push(keyword);
    options.push(value);
  };
  add(POP_KEYWORD(widthPoints), U_val(width));
  // The height is 5/8 of the width, cut to whole points: 680 gives 425, and 700 gives 437 from
  // 437.5.
  add(POP_KEYWORD(heightPoints), U_val(static_cast<int32_t>(std::trunc(width * 0.625))));
  add(POP_KEYWORD(rowSourceCallbackId), U_val(order ? kOrderRowSourceId : kEffectRowSourceId));
  add(POP_KEYWORD(rowSource), U_val(true, rowSource));
  add(POP_KEYWORD(emToPoints), U_val(12));
  add(POP_KEYWORD(remAdjustment), U_val(order ? 1.0 : 0.8));
  if (!order) {
    // Only the effect chooser has the collection selector, the facet selectors and a hover column.
    // customSelectorInfo answers for this same collection id and refuses others.
    add(POP_KEYWORD(customSelectorCollectionId), U_val(kCustomSelectorsId));
    add(POP_KEYWORD(customSelectorDomEventHandlerNonReferencingObject), U_val(true, rowSource));
    add(POP_KEYWORD(collectionSelectorId), U_val(2000005));
    add(POP_KEYWORD(hoverColumnIndex), U_val(0));
  }
  // The widths are fractions of the row that add up to 1: 2 x 0.29 + 3 x 0.14 for the orders' five
  // columns, 14 x 0.065 + 0.09 for the effects' fifteen. A column added or removed means sharing
  // them out again.
  add(POP_KEYWORD(formattedColumnWidths), order ? numberArray({0.29, 0.29, 0.14, 0.14, 0.14})
                                                : numberArray({0.065, 0.09, 0.065, 0.065, 0.065, 0.065, 0.065, 0.065,
                                                               0.065, 0.065, 0.065, 0.065, 0.065, 0.065, 0.065}));
  add(POP_KEYWORD(initialFilterPhrase), initialFilter);
  add(POP_KEYWORD(title), U_val::newText(order ? u"||Choose order" : u"||Choose effect"));
  add(POP_KEYWORD(kmlElementClasses), U_val::newArray({U_val(S::partButtonView.get())}));
  return options;
}

// Answers 1 and opens nothing while a popup or another chooser is up, for an unknown context or
// without an active show. dropClosedPopups has to come first, or a window that is already closed
// would still count as open and block the new one.
int Vey_transientWindows::openChooser(U_symbol* context, const U_val& initialFilter) {
  host_->keepTickAlive();
  dropClosedPopups();
  if (popupOpen() || chooserOpen() || !chooserKind(context) || !host_->activeShow()) return 1;
  U_val options = newChooserOptions(context, initialFilter, host_->scriptObject());
  U_array* o = options.getArrayZ();
  // What the chooser's commands read is set before the window is made, so a command that arrives
  // during the opening already finds the new request. Scroll position and filter text start afresh
  // with each opening.
  rowSourceId_ = isOrderContext(context) ? kOrderRowSourceId : kEffectRowSourceId;
  chooserRequest_ = context;
  orderScrollPos_ = 0;
  orderFilterText_ = U_val::newText(u"");
  if (K_windowApi* app = host_->appWindow()) {
    o->push(POP_KEYWORD(parent));
    o->push(U_val::newObjectMap(S::window.get(), static_cast<void*>(app), static_cast<U_objectApi*>(app)));
  }
  U_symbol* kind = chooserKind(context);
  double x = 0, y = 0;
  // A position is used only when both halves were saved; otherwise the option is left out.
  if (chooserGeometrySetting(kind, S::clientPosX.get(), &x) == Ok &&
      chooserGeometrySetting(kind, POP_SYM(clientPosY), &y) == Ok) {
    // This keyword and clientRect below take two values each, so from here on the list can no
    // longer be read as plain pairs.
    o->push(POP_KEYWORD(clientPos));
    o->push(U_val(x));
    o->push(U_val(y));
  }
  if (chooserGeometrySetting(kind, POP_SYM(clientRectX), &x) == Ok &&
      chooserGeometrySetting(kind, POP_SYM(clientRectY), &y) == Ok) {
    o->push(POP_KEYWORD(clientRect));
    o->push(U_val(x));
    o->push(U_val(y));
  }
  double rem = 0;
  if (chooserGeometrySetting(kind, POP_SYM(remAdjustment), &rem) == Ok) {
    // newChooserOptions has already put a default in the list. The saved value replaces it in
    // place, so the keyword does not appear twice: for effects 0.8 becomes, say, 0.95. The append
    // is for a list without that entry.
    const int at = o->indexOf(POP_KEYWORD(remAdjustment));
    if (at >= 0 && uint32_t(at) + 1 < o->length()) {
      o->setAtIndex(uint32_t(at) + 1, U_val(rem));
    } else {
      o->push(POP_KEYWORD(remAdjustment));
      o->push(U_val(rem));
    }
  }
  U_val window = openers_->openChooser(host_->platform(), host_->evaluator(), o);
  // An opener may answer something that is no window. chooser_ and chooserContext_ are set
  // together and only after this test, so they describe a real window.
  if (!windowOfValue(window)) return 1;
  chooser_ = window;
  chooserContext_ = context;
  return Ok;
}

// Answers 1 for a setting that is absent or no number and leaves *out alone, so callers must test
// the result before they use the value.
int Vey_transientWindows::chooserGeometrySetting(U_symbol* kind, U_symbol* name, double* out) {
  if (!kind || !name) return 1;
  U_val value = host_->perUserSetting(geometryName(kind, name));
  if (!value.isNumber()) return 1;
  return value.doublePermissive(out);
}

void Vey_transientWindows::setChooserGeometrySetting(U_symbol* kind, U_symbol* name, double value) {
  if (kind && name) host_->setPerUserSetting(geometryName(kind, name), U_val(value));
}

// Writes the five settings that openChooser reads back. It needs the window and its chooser
// object, so it has to run while the chooser is still held; otherwise it answers 1 and writes
// nothing.
int Vey_transientWindows::saveChooserGeometry(U_symbol* kind) {
  if (kind != S::chooseOrder.get() && kind != S::chooseEffect.get()) return 1;
  K_windowApi* window = windowOfValue(chooser_);
  K_chooserObject* chooser = K_dialog::chooserObjectOfWindow(chooser_);
  if (!window || !chooser) return 1;
  // The saved position is the screen point of the client area's top left corner, not of the window
  // frame, to match the clientPos option.
  const glm::dvec2 position = window->clientToScreen({0, 0});
  const glm::dvec2 size = window->clientRect();
  setChooserGeometrySetting(kind, S::clientPosX.get(), position.x);
  setChooserGeometrySetting(kind, POP_SYM(clientPosY), position.y);
  setChooserGeometrySetting(kind, POP_SYM(clientRectX), size.x);
  setChooserGeometrySetting(kind, POP_SYM(clientRectY), size.y);
  setChooserGeometrySetting(kind, POP_SYM(remAdjustment), chooser->currentRemAdjustment());
  return Ok;
}

void Vey_transientWindows::invalidateChooser() {
  if (K_chooserObject* chooser = K_dialog::chooserObjectOfWindow(chooser_)) chooser->invalidate();
}

// Turns the wanted collection into one that can be shown now. Id 2, the show's own effects, falls
// back to 1 without an active show. Other ids are left to the menu set; without one, 1 and 3 stand
// and anything else, such as 7, becomes 1.
int32_t Vey_transientWindows::validatedChooserCollection(int32_t id) {
  Vey_menuSetApi* menus = host_->menus();
  if (id == 2) return host_->activeShow() ? 2 : 1;
  return menus ? menus->normalisedCollectionId(id) : (id == 1 || id == 3 ? id : 1);
}

// ---- The chooser's commands ------------------------------------------------------------------

U_val Vey_transientWindows::chooserCommand(int32_t type, U_map* data) {
  // The return value only says whether the command was taken: ok, true for a drag that began, or
  // undefined. Commands that have more to tell write it into data, the caller's own map.
  U_symbol* command = data->symbolAtKey(S::command.get());
  const U_val ok(S::ok.get());
  if (command == S::testAndUpdateFormattedRows.get()) {
    host_->testAndUpdateFormattedRows(type, data);
    return ok;
  }
  // Both commands close the popup and leave the chooser open; only the selector menu closes with a
  // sound. With no popup up they still answer ok, and the views are not refreshed.
  if (command == S::closeHoverWindow.get() || command == S::closeSelectorMenu.get()) {
    if (popupOpen()) {
      if (command == S::closeSelectorMenu.get()) host_->playUiSound(S::contextMenuClose.get());
      forgetPopup();
      host_->refreshAfterClose();
    }
    return ok;
  }
  if (command == S::triggerHoverWindow.get()) {
    double x = 0, y = 0;
    int32_t id = 0;
    // A symbol is a part number and an integer is a sid. The id is read as an integer only when it
    // is no symbol, and anything else ends the command.
    const U_val rowId = data->valAtKey(S::assembledRowId.get());
    if (data->valAtKey(S::x.get()).doublePermissive(&x) != Ok ||
        data->valAtKey(S::y.get()).doublePermissive(&y) != Ok || (!rowId.isSymbol() && rowId.intStrict(&id) != Ok) ||
        !host_->activeShow())
      return U_val();
    K_table* tables[8] = {};
    int count = 0;
    if (host_->tablesOfCollection(tables, 8, &count, validatedChooserCollection(chooserCollectionId_)) != Ok)
      return U_val();
    K_windowApi* window = windowOfValue(chooser_);
    U_map* row =
        rowId.isSymbol() ? rowWithPartNumber(tables, count, rowId.getSymbolZ()) : rowWithSid(tables, count, id);
    // openVdlPreviewer itself declines when another popup is up or the row has nothing to show.
    // The answer is undefined either way, so the chooser asks with testHoverWindow whether a
    // previewer is open.
    if (row && window && K_dialog::chooserObjectOfWindow(chooser_)) openVdlPreviewer(row, {x, y}, window);
    return U_val();
  }
  if (command == S::testHoverWindow.get()) {
    double x = 0, y = 0;
    data->valAtKey(S::x.get()).doublePermissive(&x);
    data->valAtKey(S::y.get()).doublePermissive(&y);
    // Only the previewer counts as a hover window here; with a menu open both answers are false.
    const bool previewer = popupOpen() && popupKind_ == S::vdlPreviewer.get();
    bool over = false;
    if (K_windowApi* window = previewer ? windowOfValue(popup_) : nullptr) {
      const glm::dvec2 point = window->screenToClient({x, y});
      const glm::dvec2 size = window->clientRect();
      // Left and top edges belong to the window, right and bottom edges do not: in a window 200
      // wide, x = 199 is over it and x = 200 is not.
      over = point.x >= 0 && point.y >= 0 && point.x < size.x && point.y < size.y;
    }
    data->setAtKey(S::hoverWindowOpen.get(), U_val(previewer));
    data->setAtKey(S::screenPosOverHoverWindow.get(), U_val(over));
    return ok;
  }
  if (command == S::chooseRow.get()) {
    rowChosen(data);
    return U_val();
  }
  // True tells the chooser that a drag payload was set; undefined means there is nothing to drag.
  if (command == S::buttonDragAndDropBegin.get()) return beginEffectDrag(data) == Ok ? U_val(true) : U_val();
  if (command == S::collectionSelectorInfo.get()) {
    // The selector is marked as being changed for as long as its own menu is the open popup. This
    // is why opening and closing that menu makes the chooser draw again.
    data->setAtKey(S::beingChanged.get(), U_val(popupOpen() && popupKind_ == S::effectChooserCollectionSelector.get()));
    Vey_menuSetApi* menus = host_->menus();
    U_val title = menus ? menus->collectionTitle(validatedChooserCollection(chooserCollectionId_)) : U_val();
    data->setAtKey(S::collectionSelectorText.get(), title);
    return ok;
  }
  if (command == S::customSelectorInfo.get()) return customSelectorInfo(data) == Ok ? ok : U_val();
  return U_val();
}

// Finds the row behind a chooser row's id, for a choice as well as for a drag. Null means no
// active show, an id that is neither symbol nor integer, no tables, or no such row. For a
// collection other than 2 a sid is looked up from the second table on, so a per-show row that
// bears the same sid is not taken by mistake.
U_map* Vey_transientWindows::effectRowOfId(const U_val& rowId) {
  int32_t sid = 0;
  if (!host_->activeShow() || (!rowId.isSymbol() && rowId.intStrict(&sid) != Ok)) return nullptr;
  const int32_t collection = validatedChooserCollection(chooserCollectionId_);
  K_table* tables[8] = {};
  int count = 0;
  if (host_->tablesOfCollection(tables, 8, &count, collection) != Ok || count == 0) return nullptr;
  // The per-show effects come first. A part number (the effect rows' ids)
  // is the show's own part when it has one, as the chooser lists it; a sid
  // names a row of the per-show effects only for id 2.
  return rowId.isSymbol()  ? rowWithPartNumber(tables, count, rowId.getSymbolZ())
         : collection == 2 ? rowWithSid(tables, 1, sid)
                           : rowWithSid(tables + 1, count - 1, sid);
}

// The orders have no drag, so any request but the two effect ones is refused. On failure no
// payload is set.
int Vey_transientWindows::beginEffectDrag(U_map* data) {
  if (!isEffectContext(chooserRequest_)) return 1;
  U_map* row = effectRowOfId(data->valAtKey(S::assembledRowId.get()));
  K_platformApi* platform = host_->platform();
  if (!row || !platform) return 1;
  // The drop targets (the 3D view's positions and effects, the timeline,
  // the script table) take a part row, as from the parts table.
  platform->setDragPayload(S::corvelPart.get(), U_val(true, row));
  return Ok;
}

int Vey_transientWindows::customSelectorInfo(U_map* data) {
  int32_t id = 0;
  Vey_show* show = host_->activeShow();
  // Answers only for the facet selectors' own collection id and only with an active show;
  // otherwise data stays as it came.
  if (data->valAtKey(S::customSelectorCollectionId.get()).intStrict(&id) != Ok || id != kCustomSelectorsId || !show)
    return 1;
  // The effect chooser's selectors are the show's parts facets: its phrase
  // of value lists (one clause) over the parts table's columns.
  Vey_partsFacetFilter& facets = show->partsFacetFilter();
  // The selector being changed is worked out afresh only when the command brings the list of
  // types. A command without the list gets the last result, kept in selectorBeingChanged_.
  if (U_array* types = data->arrayAtKey(S::contextMenuTypes.get())) {
    const U_val open = openPopupTypeAmong(types);
    selectorBeingChanged_ = open.isSymbol() ? open.getSymbolZ() : nullptr;
  }
  data->setAtKey(S::beingChangedContextMenuType.get(), selectorBeingChanged_ ? U_val(selectorBeingChanged_) : U_val());
  U_array* terms = facets.phrase.isArray() ? facets.phrase.getArrayZ() : nullptr;
  U_array* keys = facets.columnKeys.isArray() ? facets.columnKeys.getArrayZ() : nullptr;
  Vey_editSessionApi* parts = show->tables().session(Vey_tables::KindParts);
  K_table* table = parts ? parts->table() : nullptr;
  // Without a phrase, keys or a parts table the answer is still Ok, but data then holds only the
  // type being changed.
  if (!terms || !keys || !table) return Ok;
  // The facets' choices follow the parts the show holds now.
  facets.refreshChoiceLists(parts);
  // The filter is a list of clauses, so the single phrase is wrapped in an outer array.
  U_val filter = U_val::newArray({facets.phrase});
  // Each key's text: the values its list holds, the column's name standing
  // for all of them; none for a key without a list.
  U_val texts = U_val::newArray();
  // One entry is pushed for each key, undefined where no text can be made, so that text i always
  // belongs to key i.
  for (uint32_t i = 0; i < keys->length(); ++i) {
    U_array* text = nullptr;
    if (table->phraseOps().newColumnTermText(&text, keys->symbolAtIndexZ(i), filter.getArrayZ()) == Ok && text)
      texts.push(U_val(false, text));
    else texts.push(U_val());
  }
  data->setAtKey(S::extractablesRowFilter.get(), filter);
  data->setAtKey(S::orderedReferenceablePropertyKeys.get(), facets.columnKeys);
  data->setAtKey(S::orderedReferenceablePropertyCustomSelectorTexts.get(), texts);
  return Ok;
}

// Returns the first type in the list whose menu is open or whose chooser context is current. The
// previewer is left out because it is no menu. An undefined entry ends the search, and to the
// caller that looks the same as no match.
U_val Vey_transientWindows::openPopupTypeAmong(U_array* types) const {
  U_symbol* menu = popupOpen() && popupKind_ != S::vdlPreviewer.get() ? popupKind_ : nullptr;
  U_symbol* chooser = chooserOpen() ? chooserContext_ : nullptr;
  if (!types || (!menu && !chooser)) return U_val();
  for (uint32_t i = 0; i < types->length(); ++i) {
    U_val type = types->valAtIndex(i);
    if (type.isUndefined()) return type;
    // menu or chooser is null while that window is not open, so a null symbol must be ruled out
    // before the comparison or it would match.
    if (type.isSymbol() && type.getSymbolZ() && (type.getSymbolZ() == menu || type.getSymbolZ() == chooser))
      return type;
  }
  return U_val();
}

// Saves the chooser's geometry and queues the command for the chosen row. The request decides
// which, and a request of neither kind does nothing. chooser_ is not cleared here;
// dropClosedPopups does that once the window is found closed.
void Vey_transientWindows::rowChosen(U_map* data) {
  U_symbol* request = chooserRequest_;
  if (isOrderContext(request)) {
    // Saved before any of the early returns below, so size and position are kept even when no
    // command results.
    saveChooserGeometry(S::chooseOrder.get());
    const bool quotas = request == S::chooseOrderForQuotas.get();
    U_LOG(quotas ? u"CHOOSE ORDER FOR QUOTAS = ~p" : u"CHOOSE ORDER TO UPDATE = ~p", U_val(true, data));
    const U_val id = data->valAtKey(S::assembledRowId.get());
    U_map* order = nullptr;
    const U_array* rows = orderRows_.isArray() ? orderRows_.getArrayZ() : nullptr;
    // The search stops at the first match. orderRows_ may hold no array, and then nothing is found
    // and the choice is dropped.
    for (uint32_t i = 0; rows && i < rows->length() && !order; ++i) {
      U_map* candidate = rows->valAtIndex(i).isMap() ? rows->mapAtIndexZ(i) : nullptr;
      // The orders of the web service carry their id as orderId, the one
      // the chooser's rows hand back.
      U_symbol* key =
          candidate && candidate->containsKey(S::assembledRowId.get()) ? S::assembledRowId.get() : S::orderId.get();
      if (candidate && U_val::compare(candidate->valAtKey(key), id) == 0) order = candidate;
    }
    if (!order) return;
    U_LOG(u"ORDER IS: ~p", U_val(true, order));
    if (quotas) {
      U_val csv = host_->orderCsvRows(order);
      if (!csv.isArray() || csv.getArrayZ()->length() == 0) {
        // What the web service sent is no table: say so, and apply nothing.
        host_->enqueueCommand(U_val::newArray(
            {U_val(S::veyMessageDialog.get()), U_val::newText(u"||Error reading order."), U_val(S::kw_error.get())}));
        return;
      }
      // The table is wrapped in quote so that evaluating the command passes it on as data instead
      // of taking the array for a call.
      host_->enqueueCommand(
          U_val::newArray({U_val(S::safeApplyOrderQuotas.get()), U_val::newArray({U_val(S::quote.get()), csv})}));
    } else {
      const int32_t parts = host_->activePartsCollectionId();
      // Only ids from 1000004 to 2000003 are passed on as they are; any other, such as 2 or
      // 2000004, is sent as 0.
      U_val usage = host_->usageCsv(parts >= 1000004 && parts <= 2000003 ? parts : 0);
      // Without usage data no command is queued and the success sound is not played.
      if (usage.isUndefined()) return;
      host_->enqueueCommand(
          U_val::newArray({U_val(S::safeUpdateOrder.get()), U_val::newArray({U_val(S::quote.get()), id}),
                           U_val::newArray({U_val(S::quote.get()), usage})}));
    }
    host_->playUiSound(S::operation.get());
    return;
  }
  if (!isEffectContext(request)) return;
  saveChooserGeometry(S::chooseEffect.get());
  U_map* row = effectRowOfId(data->valAtKey(S::assembledRowId.get()));
  if (!row) return;
  if (request == S::chooseEffectAndInsertEvent.get()) {
    U_val command = U_val::newArray({U_val(S::addEvent.get()), U_val(true, row)});
    // The count is added only when it is more than one: 3 queues addEvent with the row and 3,
    // while 1 queues addEvent with the row alone.
    if (insertCount_ > 1) command.push(U_val(insertCount_));
    host_->enqueueCommand(command);
  } else {
    host_->enqueueCommand(
        U_val::newArray({U_val(S::replacePart.get()), U_val(true, row), U_val(S::kw_selectPart.get())}));
  }
  host_->playUiSound(S::operation.get());
}
