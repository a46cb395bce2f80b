// Property fields and editable values: the form field (or the three
// component fields of coordinates and angles) a property panel shows for the
// selected rows or one row, the text common to those rows, and the way back:
// edited texts read by their columns and set on one row as one undo step, and
// references renamed after a key value changed. The panels themselves are in
// vey_session_property_panels.cpp.
#include <cstdint>
#include <initializer_list>
#include <unordered_map>

#include "app/addressing/vey_table_cells.h"
#include "app/session/properties/vey_session_properties.h"
#include "app/session/vey_edit_session.h"
#include "app/show/vey_table_templates.h"
#include "k/dialog/k_form_description.h"
#include "k/table/k_row_store_api.h"
#include "k/table/k_table.h"
#include "u/array/u_array.h"
#include "u/base/u_base.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"
#include "u/value/u_val.h"

namespace {

// The labels that differ from the column's display name, by table.
struct LabelOverride {
  int kind;
  const U_symbolConstant& key;
  const char16_t* label;
};
// clang-format off
const LabelOverride kLabelOverrides[] = {
    {Vey_tables::KindPositions, S::position, u"||Position Name"},
    {Vey_tables::KindModels, S::modelRef, u"||Model Reference"},
    {Vey_tables::KindModels, S::modelName, u"||Model Name"},
    {Vey_tables::KindSongs, S::songRef, u"||Song Reference"},
    {Vey_tables::KindSongs, S::songName, u"||Song Name"},
    {Vey_tables::KindSongs, S::duration, u"||Song Length"},
    {Vey_tables::KindScript, S::partNumber, u"||Effect Part Number"},
};

// The component fields of coordinates (kinds 1, 2) and angles (3, 4).
struct Component {
  const U_symbolConstant& key;
  const char16_t* label;
  bool sameLine;
};
const Component kCoordinateComponents[] = {
    {S::x, u"||X (right)", false}, {S::y, u"||Y (up)", true}, {S::z, u"||Z (back)", true}};
const Component kAngleComponents[] = {
    {S::h, u"||H (heading)", false}, {S::p, u"||P (pitch)", true}, {S::r, u"||R (roll)", true}};
// clang-format on

// The component index of the key (0 to 2) among x y z or h p r; -1 otherwise.
int componentIndex(U_symbol* key, const Component (&components)[3]) {
  for (int i = 0; i < 3; ++i)
    if (components[i].key.get() == key) return i;
  return -1;
}

// The table's rows of the stored rows, in their order: what a field shows of
// the selection is what the table shows of it, derived columns included (an
// event's burn time from its part, say). A row the table does not hold is
// taken as it is.
U_array* newShownRowsOf(K_table* table, U_array* stored) {
  std::unordered_map<int32_t, U_map*> bySid;
  U_array* rows = table->storeRows();
  for (uint32_t i = 0; rows && i < rows->length(); ++i)
    if (U_map* row = rows->mapAtIndexZ(i); row && row->valAtKey(S::sid.get()).isInt())
      bySid.emplace(row->valAtKey(S::sid.get()).getIntZ(), row);
  auto* out = new U_array;
  for (uint32_t i = 0; stored && i < stored->length(); ++i) {
    U_map* row = stored->mapAtIndexZ(i);
    auto found =
        row && row->valAtKey(S::sid.get()).isInt() ? bySid.find(row->valAtKey(S::sid.get()).getIntZ()) : bySid.end();
    out->pushMap(found != bySid.end() ? found->second : row);
  }
  return out;
}

// The table's row of the sid (its linked copy holds the columns the table
// derives, which a field shows as the table does); the stored row when the
// table has none.
U_map* shownRowWithSid(K_table* table, K_rowStoreApi* store, int32_t sid) {
  U_map* stored = nullptr;
  if (store->findRowWithSid(sid, &stored) != Ok || !stored) return nullptr;
  U_val one = U_val::newArray({U_val(true, stored)});
  U_val shown(false, newShownRowsOf(table, one.getArrayZ()));
  // Held by the table's copies or the store, not only by this list.
  return shown.getArrayZ()->mapAtIndexZ(0);
}

// Piece i of the text split at spaces (runs count as one); the whole text
// when it has fewer pieces.
U_val componentText(const U_val& text, int index) {
  U_val pieces(false, U_array::newSplitString(text.getWcsPermissive(), u" ", true));
  if (uint32_t(index) >= pieces.getArrayZ()->length()) return text;
  return pieces.getArrayZ()->valAtIndex(uint32_t(index));
}

bool sameText(const U_val& a, const U_val& b) {
  const char16_t* x = a.getWcsPermissive();
  const char16_t* y = b.getWcsPermissive();
  if (!x || !y || a.isSymbol() || b.isSymbol()) return false;
  while (*x && *x == *y) ++x, ++y;
  return *x == *y;
}

void trace(bool on, const char16_t* format, std::initializer_list<U_val> args) {
  if (!on) return;
  U_array parts;
  parts.push(U_val(format));
  for (const U_val& v : args) parts.push(v);
  U::log("vey_edit_session", __LINE__, parts);
}

}  // namespace

int Vey_sessionProperties::appendPropertyField(U_array* fields, U_symbol* key, int32_t sid, int kind,
                                               bool emptyWhenDifferent, bool readOnly) {
  uint32_t column = 0;
  U_symbol* name = nullptr;
  if (!fields || s_.table()->columnIndexOfKey(key, &column) != Ok) return 1;
  s_.table()->columnNameAt(column, &name);
  const char16_t* label = name ? name->name_ : key->name_;
  for (const LabelOverride& o : kLabelOverrides)
    if (o.kind == s_.kind() && o.key.get() == key) label = o.label;
  auto request = [&](U_symbol* requestKey, U_symbol* option) {
    U_val r = U_val::newArray({U_val(sid), U_val(requestKey)});
    if (option) r.push(U_val(option));
    if (emptyWhenDifferent) r.push(U_val(S::kw_emptyStringForNonConsensusValues.get()));
    return propertyValueEditableText(r.getArrayZ());
  };
  if (kind >= 1 && kind <= 4) {
    const bool coordinates = kind <= 2;
    const Component(&components)[3] = coordinates ? kCoordinateComponents : kAngleComponents;
    U_symbol* option = coordinates ? S::kw_deconstructCoordinates.get() : S::kw_deconstructAngle.get();
    for (int i = 0; i < 3; ++i) {
      const Component& c = components[i];
      U_val extras = U_val::newArray();
      if (c.sameLine) extras.push(U_val(S::kw_sameLine.get()));
      extras.push(U_val(S::kw_width.get()));
      extras.push(U_val(int32_t(14)));
      if (i == 0 && (kind == 2 || kind == 4)) extras.push(U_val(S::kw_indent.get()));
      K_dialog::appendFormOption(fields, c.key.get(), c.label, request(c.key.get(), option), extras);
    }
    return Ok;
  }
  U_val extras = U_val::newArray();
  if (readOnly) extras.push(U_val(S::kw_readOnly.get()));
  if (kind == 6) extras.push(U_val(S::kw_indent.get()));
  K_dialog::appendFormOption(fields, key, label, request(key, nullptr), extras);
  return Ok;
}

U_val Vey_sessionProperties::propertyValueEditableText(U_array* request) {
  U_symbol* key = request && request->length() > 1 ? request->symbolAtIndexZ(1) : nullptr;
  if (!key) return U_val(S::error.get());
  const bool traced = key == S::addressingBlueprint.get();
  trace(traced, u"PARANORMAL START propertyValueEditableText for: ~s", {U_val(true, request)});
  int32_t sid = -1;
  if (request->valAtIndex(0).intStrict(&sid) != Ok) sid = -1;
  auto has = [&](const U_symbolConstant& option) { return request->indexOf(U_val(option.get())) >= 2; };
  const bool deconstructCoordinates = has(S::kw_deconstructCoordinates);
  const bool deconstructAngle = has(S::kw_deconstructAngle);
  const bool emptyWhenDifferent = has(S::kw_emptyStringForNonConsensusValues);

  U_symbol* columnKey = key;
  int component = -1;
  bool anglePath = false;
  if (deconstructCoordinates && (component = componentIndex(key, kCoordinateComponents)) >= 0) {
    columnKey = S::coordinates.get();
  } else if (deconstructAngle && (component = componentIndex(key, kAngleComponents)) >= 0) {
    columnKey = S::angle.get();
    anglePath = true;
  }
  uint32_t column = 0;
  if (s_.table()->columnIndexOfKey(columnKey, &column) != Ok) return U_val(S::error.get());

  U_val rows;
  if (sid != -1) {
    U_map* row = shownRowWithSid(s_.table(), s_.rowStore(), sid);
    if (!row) return U_val(S::error.get());
    rows = U_val::newArray({U_val(true, row)});
  } else {
    U_val selected(false, s_.selectedRows());
    rows = U_val(false, newShownRowsOf(s_.table(), selected.getArrayZ()));
    if (rows.getArrayZ()->length() == 0) return U_val(S::error.get());
  }
  U_array* list = rows.getArrayZ();
  trace(traced, u"PARANORMAL len: ~s", {U_val(int32_t(list->length()))});

  U_val kept, keptValue;
  for (uint32_t i = 0; i < list->length(); ++i) {
    U_map* row = list->mapAtIndexZ(i);
    U_val value = row ? row->valAtKey(columnKey) : U_val();
    trace(traced, u"PARANORMAL calling editableTextFromCellValue: ~s, ~s", {U_val(int32_t(column)), value});
    U_val text;
    if (anglePath) {
      U_val args = U_val::newArray({value});
      text = Vey_functions::formatFullStandardAngleUp0Left90(args.getArrayZ());
    } else {
      text = s_.table()->formattedCellValue(nullptr, column, value);
    }
    trace(traced, u"PARANORMAL editableText result is: ~s", {text});
    if (component >= 0 && text.getWcsPermissive() && !text.isSymbol()) text = componentText(text, component);
    if (i > 0 && !sameText(kept, text)) {
      trace(traced, u"PARANORMAL mismatch: ~p, ~p from ~s, ~s", {kept, text, keptValue, value});
      return U_val::newText(emptyWhenDifferent ? u"" : u"undefined");
    }
    kept = text;
    keptValue = value;
    trace(traced, u"PARANORMAL assigning singleValue: ~s", {kept});
  }
  trace(traced, u"PARANORMAL returning singleValue: ~s", {kept});
  return kept;
}

int Vey_sessionProperties::setPropertyOfSelected(int32_t sid, U_array* edits, U_symbol* uniqueKey,
                                                 U_array* refusedKeys) {
  K_tableChangeScope scope(s_.table());
  if (!edits) return 1;
  U_map* row = nullptr;
  U_val found = s_.rowStore()->rowWithSid(sid);
  if (!found.isMap()) return 1;
  row = found.getMapZ();
  U_val changes = U_val::newMap();
  for (uint32_t i = 0; i < edits->length(); ++i) {
    U_array* pair = edits->arrayAtIndexZ(i);
    U_symbol* key = pair && pair->length() >= 2 ? pair->symbolAtIndexZ(0) : nullptr;
    if (!key) continue;
    U_val given = pair->valAtIndex(1);
    const char16_t* text = given.isSymbol() ? given.getSymbolZ()->name_ : given.getWcsPermissive();
    if (!text) continue;
    uint32_t column = 0;
    if (s_.table()->columnIndexOfKey(key, &column) != Ok) continue;
    U_val value = s_.table()->cellValueFromText(row, column, text, S::kw_errorIfInvalid.get());
    if (value.isSymbol() && value.getSymbolZ() == S::error.get()) continue;
    if (key == uniqueKey) {
      bool taken = false;
      // The row's own value is no clash: setting a name to itself changes nothing.
      const bool same = row->valAtKey(key) == value;
      if (!same && s_.rowStore()->hasRowWithKey(value, &taken) == Ok && taken) {
        if (refusedKeys) refusedKeys->push(U_val(key));
        continue;
      }
    }
    changes.getMapZ()->setAtKey(key, value);
  }
  if (changes.getMapZ()->length() > 0) s_.rowStore()->setRowProps(row, changes.getMapZ(), true);
  return Ok;
}

int Vey_sessionProperties::setPropertyOfSelectedEvent(int32_t sid, U_array* edits) {
  return setPropertyOfSelected(sid, edits, nullptr, nullptr);
}

int Vey_sessionProperties::setPropertyOfSelectedModel(int32_t sid, U_array* edits, U_array* refusedKeys) {
  return setPropertyOfSelected(sid, edits, S::modelRef.get(), refusedKeys);
}

int Vey_sessionProperties::setPropertyOfSelectedPosition(int32_t sid, U_array* edits, U_array* refusedKeys) {
  return setPropertyOfSelected(sid, edits, S::position.get(), refusedKeys);
}

int Vey_sessionProperties::setPropertyOfSelectedSong(int32_t sid, U_array* edits, U_array* refusedKeys) {
  return setPropertyOfSelected(sid, edits, S::songRef.get(), refusedKeys);
}

int Vey_sessionProperties::replaceValuesAtKey(U_array* oldValues, U_array* newValues, U_symbol* key) {
  K_tableChangeScope scope(s_.table());
  U_array* stored = s_.rowStore()->rows();
  U_val rows = U_val::newArray();
  U_val changes = U_val::newArray();
  // The first index of each old value that can key a map, so that a rename
  // of many names does not search the list once per row.
  U_val firstIndex = U_val::newMap();
  bool allKeyed = true;
  for (uint32_t i = 0; oldValues && i < oldValues->length(); ++i) {
    U_val v = oldValues->valAtIndex(i);
    if (!U_map::isValidKey(v)) allKeyed = false;
    else if (!firstIndex.getMapZ()->containsKey(v)) firstIndex.getMapZ()->setAtKey(v, U_val(int32_t(i)));
  }
  for (uint32_t i = 0; oldValues && key && stored && i < stored->length(); ++i) {
    U_map* row = stored->mapAtIndexZ(i);
    if (!row) continue;
    U_val value = row->valAtKey(key);
    int at = -1;
    if (allKeyed) {
      U_val found = U_map::isValidKey(value) ? firstIndex.getMapZ()->valAtKey(value) : U_val();
      at = found.isInt() ? found.getIntZ() : -1;
    } else {
      at = oldValues->indexOf(value);
    }
    if (at < 0) continue;
    U_val replacement = newValues && uint32_t(at) < newValues->length() ? newValues->valAtIndex(uint32_t(at)) : U_val();
    rows.push(U_val(true, row));
    changes.push(U_val::newMap(key, replacement));
  }
  if (rows.getArrayZ()->length() > 0) s_.rowStore()->setRowsProps(rows.getArrayZ(), changes.getArrayZ(), false);
  s_.table()->invalidate(1, false, false);
  return Ok;
}

int Vey_sessionProperties::setLastFieldWidth(U_array* fields, double width) {
  if (!fields || fields->length() == 0) return 1;
  K_dialog::appendToLastItem(fields, U_val(S::kw_width.get()));
  return K_dialog::appendToLastItem(fields, U_val(width));
}
