// Blueprints: a table's configuration (phrase, consolidation, hidden
// columns, width factors and order) saved as a row of the blueprints table,
// read back, recognised and applied; and the small column operations a
// blueprint carries. Blueprints come from show files, so every entry that is
// not of its expected form counts as absent.
#include "app/session/columns/vey_session_columns.h"

#include <cmath>
#include <string>

#include "app/addressing/vey_table_phrase.h"
#include "app/session/core/vey_undo_step_scope.h"
#include "app/session/vey_edit_session.h"
#include "app/show/vey_app_api.h"
#include "app/show/vey_show.h"
#include "app/show/vey_table_templates.h"
#include "k/table/k_row_store_api.h"
#include "k/table/k_table.h"
#include "u/array/u_array.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"
#include "u/value/u_val.h"

namespace {

// The subtypes a blueprint type may carry after "<table>_".
U_symbol* const* subtypes() {
  // The list ends in a null entry, which is how isSubtype finds its end, so a subtype added here
  // goes before the nullptr.
  static U_symbol* const all[] = {S::layout.get(), S::report.get(), S::labels.get(), S::diagram.get(), nullptr};
  return all;
}

bool isSubtype(U_symbol* s) {
  // Interned symbols are compared by pointer. The loop stops at the null entry before comparing
  // it, so a null symbol is never a subtype and callers need no null check of their own.
  for (U_symbol* const* known = subtypes(); *known; ++known)
    if (*known == s) return true;
  return false;
}

// "<table>_<subtype>" of one of the nine tables and a known subtype, or null.
U_symbol* composedType(U_symbol* windowType, U_symbol* subtype) {
  // These tests come before the names are read below: windowType is checked directly, and
  // isSubtype also turns away a null subtype.
  if (!windowType || !isSubtype(subtype) || Vey_tables::sessionKindFromTableName(windowType) <= 0) return nullptr;
  return U::internSymbol((std::u16string(windowType->name_) + u"_" + subtype->name_).c_str());
}

// The subtype of a "<table>_<subtype>" type, or null.
U_symbol* subtypeOf(const U_val& type) {
  if (!type.isSymbol()) return nullptr;
  const std::u16string t(type.getSymbolZ()->name_);
  // The last underscore is the cut, so a table name may hold underscores itself: "a_b_layout"
  // gives layout. A type without an underscore, or with one only at its start, has no subtype. The
  // part before the cut is not checked against the known tables.
  const size_t cut = t.rfind(u'_');
  if (cut == std::u16string::npos || cut == 0) return nullptr;
  U_symbol* tail = U::internSymbol(t.substr(cut + 1).c_str());
  return isSubtype(tail) ? tail : nullptr;
}

// The text of a text value; null for anything else (symbols included).
const char16_t* textOf(const U_val& v) {
  if (v.isWcs()) return v.getWcsPermissive();
  if (v.isArray() && v.getArrayZ()->isString()) return v.getArrayZ()->stringBuffer();
  return nullptr;
}

// A missing array reads as empty text, so the results of a phrase split can be compared or joined
// without a null check.
const char16_t* bufferOf(U_array* a) { return a ? a->stringBuffer() : u""; }

// Texts are arrays too in this value type, so isArray alone would let a text through as a list of
// columns. A text here counts as no array.
U_array* arrayOf(const U_val& v) { return v.isArray() && !v.getArrayZ()->isString() ? v.getArrayZ() : nullptr; }

// A width factor held in 0.01 to 10 and rounded to four decimals.
double heldFactor(double x) {
  // For example 0 becomes 0.01, 12 becomes 10 and 0.33333 becomes 0.3333. A NaN would fail both
  // comparisons and pass through unchanged, so callers test isfinite first.
  x = x < 0.01 ? 0.01 : x > 10 ? 10 : x;
  return std::floor(x * 10000 + 0.5) / 10000;
}

// Unknown forms become undefined first, then a pair of flags becomes its symbol. Without this a
// consolidation stored as [true false] and one stored as the symbol groups would compare as
// different although they mean the same.
U_val normalisedConsolidation(const U_val& value) {
  U_val out;
  Vey_sessionColumns::consolidationSymbolFromFlags(&out, Vey_sessionColumns::validConsolidation(value));
  return out;
}

bool sameArrays(const U_val& a, const U_val& b) {
  // Anything that is not an array counts as an empty one, so overrides that were released
  // (undefined) equal those of a blueprint that names none.
  U_val x = a.isArray() ? a : U_val::newArray(), y = b.isArray() ? b : U_val::newArray();
  return U_array::compareLexicographic(x.getArrayZ(), y.getArrayZ()) == 0;
}

}  // namespace

// ---- Building blueprints -----------------------------------------------------------------

namespace {

// sort, filter and the four addressing clauses of the phrase, in that order,
// as the table reads it; nothing when it cannot read it.
void putPhraseKeys(Vey_editSession* s, U_map* map, const char16_t* phrase) {
  // The split hands over a new array for each clause asked for, to be released here; the null in
  // the call below is a part that is not wanted. When the split fails, the map gets none of the
  // six keys.
  U_array *sort = nullptr, *filter = nullptr, *pin = nullptr, *slat = nullptr, *module = nullptr, *rck = nullptr;
  if (s->splitCurrentFilterBarPhrase(phrase ? phrase : u"", &sort, &filter, nullptr, &pin, &slat, &module, &rck) != Ok)
    return;
  const std::pair<U_symbol*, U_array*> keys[] = {{S::sort.get(), sort},
                                                 {S::filter.get(), filter},
                                                 {S::pinIncrementsOnChangeOf.get(), pin},
                                                 {S::railSlatIncrementsOnChangeOf.get(), slat},
                                                 {S::railModuleIncrementsOnChangeOf.get(), module},
                                                 {S::rackConstraints.get(), rck}};
  for (const auto& [key, text] : keys) {
    // A clause that is missing from the phrase is stored as empty text, so after a successful
    // split all six keys hold a text. The value takes its own reference to the array, which is why
    // the split's reference is still released below.
    map->setAtKey(key, text ? U_val(text) : U_val::newText(u""));
    // The bindings are const because the table of keys is, and releaseArray needs the address of a
    // pointer it can change, hence the local copy.
    U_array* owned = text;
    U::releaseArray(&owned);
  }
}

}  // namespace

U_val Vey_sessionColumns::newBlueprintFromPhrase(U_array* formValues, const char16_t* name) {
  // Without a show the phrase is empty; the blueprint is still made and still gets its type.
  const std::u16string phrase = s_.show() ? s_.show()->addressingDefaults(formValues) : std::u16string();
  U_val blueprint = U_val::newMap();
  U_map* m = blueprint.getMapZ();
  putPhraseKeys(&s_, m, phrase.c_str());
  if (name) m->setAtKey(S::blueprint.get(), U_val(U::internSymbol(name)));
  m->setAtKey(S::type.get(), U_val(S::addressing.get()));
  // An addressing blueprint configures no columns: these keys are present but undefined, which
  // readTableBlueprint takes as no overrides.
  for (U_symbol* key : {S::hiddenColumns.get(), S::columnWidths.get(), S::consolidation.get()})
    m->setAtKey(key, U_val());
  return blueprint;
}

U_val Vey_sessionColumns::newBlueprintFromCurrentTable(U_symbol* name, U_symbol* windowType, U_symbol* subtype,
                                                       const char16_t* phrase) {
  if (!s_.dom()) return U_val();
  // Labels and diagrams have no columns to record. They take only the phrase passed in, never the
  // table's own, and return below before any override is read.
  const bool noColumns = subtype == S::labels.get() || subtype == S::diagram.get();
  std::u16string recorded;
  if (noColumns) {
    recorded = phrase ? phrase : u"";
  } else if (subtype == S::report.get()) {
    // A report combines two phrases: the filter comes from what the table shows now, the sort from
    // the phrase passed in. A filter in the passed phrase and a sort in the table's are both
    // dropped, as are the addressing clauses.
    U_array *filter = nullptr, *sort = nullptr;
    s_.splitCurrentFilterBarPhrase(s_.tableEditor().tablePhraseText(), nullptr, &filter, nullptr, nullptr, nullptr,
                                   nullptr, nullptr);
    s_.splitCurrentFilterBarPhrase(phrase ? phrase : u"", &sort, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    U_array* joined = newFilterBarPhrase(bufferOf(filter), bufferOf(sort), nullptr, nullptr, nullptr, nullptr, nullptr);
    // The text is copied into the string here, before the arrays that hold it are released on the
    // next line.
    recorded = bufferOf(joined);
    for (U_array** a : {&filter, &sort, &joined}) U::releaseArray(a);
  } else {
    // A layout records the phrase passed in, or the table's present one when that is null. An
    // empty phrase that is not null is recorded as empty.
    recorded = phrase ? phrase : s_.tableEditor().tablePhraseText();
  }
  U_val blueprint = U_val::newMap();
  U_map* m = blueprint.getMapZ();
  if (name) m->setAtKey(S::blueprint.get(), U_val(name));
  // A window type or subtype that does not compose leaves the blueprint without a type key, rather
  // than with an undefined one.
  if (U_symbol* type = composedType(windowType, subtype)) m->setAtKey(S::type.get(), U_val(type));
  putPhraseKeys(&s_, m, recorded.c_str());
  if (noColumns) {
    for (U_symbol* key : {S::hiddenColumns.get(), S::columnWidths.get(), S::columnOrder.get()})
      m->setAtKey(key, U_val());
    return blueprint;
  }
  U_val hidden, widths, consolidated;
  // With requireSome set, a table with nothing hidden or no width factor gives 1, and the key is
  // stored as undefined instead of an empty or all-ones array. Reading it back gives an empty
  // override array.
  m->setAtKey(S::hiddenColumns.get(), hiddenColumnsForBlueprint(&hidden, true) == Ok ? hidden : U_val());
  m->setAtKey(S::columnWidths.get(), columnWidthsForBlueprint(&widths, true) == Ok ? widths : U_val());
  U_array* order = arrayOf(columnOrder_);
  // The order is copied so that the blueprint and the session's live override do not share one
  // array.
  m->setAtKey(S::columnOrder.get(), order && order->length() ? columnOrder_.clone(2) : U_val());
  consolidationCopy(&consolidated);
  m->setAtKey(S::consolidation.get(), consolidated);
  return blueprint;
}

int Vey_sessionColumns::hiddenColumnsForBlueprint(U_val* out, bool requireSome) {
  U_val hidden = U_val::newArray();
  U_array* shown = arrayOf(columnShown_);
  const uint32_t n = s_.table()->numColumns();
  for (uint32_t i = 0; shown && i < shown->length() && i < n; ++i) {
    U_val v = shown->valAtIndex(i);
    // Only an explicit false hides a column; undefined and true both leave it out of the list.
    // With four columns, [undefined, false, true, false] gives [1, 3]. Overrides past the table's
    // last column are ignored.
    if (v.isBool() && !v.getBoolZ()) hidden.getArrayZ()->push(U_val(int32_t(i)));
  }
  // On this return the caller's value is left as it was; the same holds for
  // columnWidthsForBlueprint.
  if (requireSome && hidden.getArrayZ()->length() == 0) return 1;
  *out = hidden;
  return Ok;
}

int Vey_sessionColumns::columnWidthsForBlueprint(U_val* out, bool requireSome) {
  U_val result = U_val::newArray();
  U_array* widths = arrayOf(columnWidths_);
  U_array* r = result.getArrayZ();
  const uint32_t n = s_.table()->numColumns();
  bool some = false;
  for (uint32_t i = 0; widths && i < widths->length() && i < n; ++i) {
    double f = 0;
    U_val v = widths->valAtIndex(i);
    while (r->length() <= i) r->push(U_val());
    // The slot for this column was already made above, so skipping an unusable factor keeps later
    // factors at their own column index; the last loop fills the gap with 1. For example
    // [undefined, 2, 0.33333] gives [1, 2, 0.3333]. A factor of 0 passes this test and is held at
    // 0.01.
    if (!v.isNumber() || v.doublePermissive(&f) != Ok || !std::isfinite(f) || f < 0) continue;
    const double held = heldFactor(f);
    // Whole factors are stored as integers, so 2.0 is saved as 2, like the 1 that fills the gaps.
    r->setAtIndex(i, held == std::floor(held) ? U_val(int32_t(held)) : U_val(held));
    some = true;
  }
  for (uint32_t i = 0; i < r->length(); ++i)
    if (!r->valAtIndex(i).isNumber()) r->setAtIndex(i, U_val(1));
  // The test is on the factors really read, not on the array's length, because an array made up of
  // filled-in ones says nothing about the widths.
  if (requireSome && !some) return 1;
  *out = result;
  return Ok;
}

void Vey_sessionColumns::consolidationCopy(U_val* out) { *out = s_.consolidation().clone(2); }

U_symbol* Vey_sessionColumns::uniqueBlueprintName(const char16_t* prefix, bool skipBare, U_array* assigned,
                                                  int32_t firstNumber, int32_t width) {
  // The name must be free among the blueprints, whichever table this session shows, so the search
  // runs in the blueprints session: this one if it is of that kind, else its sibling.
  Vey_editSession* blueprints =
      s_.kind() == Vey_tables::KindBlueprints ? &s_ : s_.rowInsertion().siblingSession(Vey_tables::KindBlueprints);
  return s_.rowNaming().uniqueNumberedName(prefix, skipBare, assigned, firstNumber, width, blueprints,
                                           S::blueprint.get());
}

U_val Vey_sessionColumns::newBlueprintWithUniqueName(U_array* assigned, int32_t width) {
  // The value owns the new text, and the pointer taken from it on the next line is used until the
  // name is made, so the value has to stay alive until then.
  U_val prefix(false, s_.app() ? s_.app()->newLocalized(u"||Blueprint-") : U_array::newStringFromWcs(u"Blueprint-"));
  const char16_t* text = prefix.getWcsPermissive();
  U_symbol* name = uniqueBlueprintName(text ? text : u"Blueprint-", true, assigned, 1, width);
  return U_val::newMap(S::blueprint.get(), name ? U_val(name) : U_val());
}

// ---- Reading and matching ----------------------------------------------------------------

U_val Vey_sessionColumns::visibilityFromHiddenColumns(U_array* hidden) {
  // The reverse of hiddenColumnsForBlueprint: [3, 1] gives [undefined, false, undefined, false].
  // Columns that are not listed stay undefined, or lie past the end of the array, and neither the
  // order of the list nor duplicates change the result.
  U_val result = U_val::newArray();
  const uint32_t n = s_.table()->numColumns();
  for (uint32_t i = 0; hidden && !hidden->isString() && i < hidden->length(); ++i) {
    double v = 0;
    U_val e = hidden->valAtIndex(i);
    // The range is tested before the number is cast to an index below. It also bounds the array,
    // which grows to the index: an entry from a file can make it no longer than the table's column
    // count. A fraction such as 2.5 is skipped, not rounded.
    if (!e.isNumber() || e.doublePermissive(&v) != Ok || !std::isfinite(v) || v < 0 || v >= n || v != std::floor(v))
      continue;
    U_array* r = result.getArrayZ();
    while (r->length() <= uint32_t(v)) r->push(U_val());
    r->setAtIndex(uint32_t(v), U_val(false));
  }
  return result;
}

U_val Vey_sessionColumns::widthsFromColumnWidths(U_array* widths) {
  U_val result = U_val::newArray();
  U_array* r = result.getArrayZ();
  const uint32_t n = s_.table()->numColumns();
  // The result is as long as the shorter of the list and the table's columns; it is not padded,
  // and surplus entries are dropped.
  for (uint32_t i = 0; widths && !widths->isString() && i < widths->length() && i < n; ++i) {
    double f = 0;
    U_val e = widths->valAtIndex(i);
    // Not finite (or not a number at all): absent, so factor 1.
    const bool number = e.isNumber() && e.doublePermissive(&f) == Ok && std::isfinite(f);
    r->push(number ? U_val(heldFactor(f)) : U_val(1));
  }
  return result;
}

// This returns Ok even for a null blueprint, which reads as empty text, empty override arrays and
// undefined settings. Whether the phrase could be read is told by phraseRead alone.
int Vey_sessionColumns::readTableBlueprint(U_map* blueprint, BlueprintRead* out) {
  BlueprintRead read;
  auto text = [&](U_symbol* key) { return blueprint ? textOf(blueprint->valAtKey(key)) : nullptr; };
  // Only the script table has the four addressing clauses. For the other tables they are left out
  // of the joined phrase even when the row carries them.
  const bool script = s_.kind() == Vey_tables::KindScript;
  U_array* joined = newFilterBarPhrase(text(S::filter.get()), text(S::sort.get()), nullptr,
                                       script ? text(S::pinIncrementsOnChangeOf.get()) : nullptr,
                                       script ? text(S::railSlatIncrementsOnChangeOf.get()) : nullptr,
                                       script ? text(S::railModuleIncrementsOnChangeOf.get()) : nullptr,
                                       script ? text(S::rackConstraints.get()) : nullptr);
  U_array* normal = nullptr;
  read.phraseRead =
      joined && s_.currentTablePhrase(&normal, joined->stringBuffer(), Vey_tableEditor::PhraseChange()) == Ok && normal;
  // The value takes over the array that currentTablePhrase made, so unlike the joined text it is
  // not released here.
  read.phrase = read.phraseRead ? U_val(false, normal) : U_val::newText(u"");
  U::releaseArray(&joined);
  auto valueAt = [&](U_symbol* key) { return blueprint ? blueprint->valAtKey(key) : U_val(); };
  U_array* hidden = arrayOf(valueAt(S::hiddenColumns.get()));
  U_array* widths = arrayOf(valueAt(S::columnWidths.get()));
  U_array* order = arrayOf(valueAt(S::columnOrder.get()));
  read.visibility = hidden ? visibilityFromHiddenColumns(hidden) : U_val::newArray();
  read.widths = widths ? widthsFromColumnWidths(widths) : U_val::newArray();
  // The copy keeps the session from sharing its order array with the row: applyBlueprint puts this
  // value straight into columnOrder_. The visibility and width arrays are newly built anyway.
  read.columnOrder = order ? U_val(order).clone(2) : U_val::newArray();
  if (!read.columnOrder.isArray()) read.columnOrder = U_val::newArray();
  read.consolidation = validConsolidation(valueAt(S::consolidation.get())).clone(2);
  read.pageBreak = valueAt(S::pageBreak.get()).clone(2);
  read.pageSize = valueAt(S::pageSize.get());
  read.pageOrientation = valueAt(S::pageOrientation.get());
  read.emToPoints = valueAt(S::emToPoints.get());
  read.paddingRem = valueAt(S::paddingRem.get());
  read.pageTitle = valueAt(S::pageTitle.get());
  if (out) *out = read;
  return Ok;
}

U_val Vey_sessionColumns::readTableBlueprint(U_map* blueprint) {
  // This form lets a caller tell a phrase that cannot be read (undefined) from one that is merely
  // empty, which the full read shows as empty text in both cases.
  BlueprintRead read;
  readTableBlueprint(blueprint, &read);
  return read.phraseRead ? read.phrase : U_val();
}

void Vey_sessionColumns::matchingBlueprint(U_val* out) {
  *out = U_val();
  Vey_editSession* blueprints = s_.rowInsertion().siblingSession(Vey_tables::KindBlueprints);
  // Without a blueprints session there are no rows, the loop does not run and the result stays
  // undefined.
  U_array* rows = blueprints ? blueprints->rowStore()->rows() : nullptr;
  U_symbol* plain = s_.tableName();
  U_symbol* layout = composedType(plain, S::layout.get());
  // The consolidation in force is brought to its symbol form once, before the loop. Each row's is
  // normalised in the same way, since setConsolidation may leave flags in the table's slot where
  // applyBlueprint leaves a symbol.
  const U_val inForce = normalisedConsolidation(s_.consolidation());
  for (uint32_t i = 0; rows && i < rows->length(); ++i) {
    U_map* row = rows->mapAtIndexZ(i);
    U_val type = row ? row->valAtKey(S::type.get()) : U_val();
    if (!type.isSymbol() || (type.getSymbolZ() != layout && type.getSymbolZ() != plain)) continue;
    BlueprintRead read;
    readTableBlueprint(row, &read);
    // Applying puts the phrase without its addressing clauses on the table.
    U_array* head = nullptr;
    splitFilterBarPhrase(read.phrase.getWcsPermissive(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                         &head);
    const bool samePhrase = std::u16string(bufferOf(head)) == s_.tableEditor().tablePhraseText();
    U::releaseArray(&head);
    if (!samePhrase || !sameArrays(read.visibility, columnShown_) || !sameArrays(read.widths, columnWidths_) ||
        !sameArrays(read.columnOrder, columnOrder_) ||
        !U_val::equalDeep(normalisedConsolidation(read.consolidation), inForce))
      continue;
    *out = row->valAtKey(S::blueprint.get());
    return;
  }
}

// ---- Applying ----------------------------------------------------------------------------

int Vey_sessionColumns::applyBlueprint(U_map* blueprint, bool quiet) {
  BlueprintRead read;
  readTableBlueprint(blueprint, &read);
  // The phrase is split twice over: the filter clause alone goes to the filter input, and the
  // head, the phrase without its addressing clauses, goes to the table. matchingBlueprint compares
  // that same head with the table's phrase.
  U_array *filter = nullptr, *head = nullptr;
  splitFilterBarPhrase(read.phrase.getWcsPermissive(), nullptr, &filter, nullptr, nullptr, nullptr, nullptr, nullptr,
                       &head);
  if (s_.dom() && s_.filterInputNode()) s_.setFilterInputText(bufferOf(filter));
  s_.tableEditor().setTablePhrase(bufferOf(head), true);
  U::releaseArray(&filter);
  U::releaseArray(&head);
  U_array* slot = s_.tableFormatSlot();
  U_VERIFY(slot);
  // Slot 0 of the table's format holds the consolidation; setConsolidation writes the same place.
  slot->setAtIndex(0, normalisedConsolidation(read.consolidation));
  columnWidths_ = read.widths;
  columnOrder_ = read.columnOrder;
  columnShown_ = read.visibility;
  // The new factors and visibility change how the columns share the width, so fitMatches has to
  // fail until they are fitted again, even at the same width and em.
  columnsNeedFit_ = true;
  // The group is layout unless the type ends in a known subtype. The plain table name of older
  // files has none and so counts as a layout.
  U_symbol* group = S::layout.get();
  if (U_symbol* subtype = blueprint ? subtypeOf(blueprint->valAtKey(S::type.get())) : nullptr) group = subtype;
  U_val name = blueprint ? blueprint->valAtKey(S::blueprint.get()) : U_val();
  if (name.isSymbol()) setBlueprintCaption(name.getSymbolZ(), group);
  if (!quiet) s_.playSound(S::hoverOn.get());
  s_.table()->invalidate(1, true, false);
  return Ok;
}

int Vey_sessionColumns::applyAddressingBlueprint(int32_t* outCount, U_symbol* name, bool requireSelection) {
  if (s_.kind() != Vey_tables::KindPositions) return 1;
  U_val selected(false, s_.selectedRows());
  U_array* rows = selected.getArrayZ();
  const uint32_t n = rows ? rows->length() : 0;
  // An empty selection is refused only when one is required. Otherwise the call succeeds with a
  // count of 0 and opens no undo step.
  if (n == 0 && requireSelection) return 1;
  if (n > 0) {
    // The step lasts until the end of this block, so the change to all the selected rows is undone
    // at once.
    Vey_undoStepScope step(s_.rowStore());
    U_val props = U_val::newArray({U_val::newMap(S::addressingBlueprint.get(), name ? U_val(name) : U_val())});
    s_.rowStore()->setRowsProps(rows, props.getArrayZ(), true);
    s_.table()->invalidate(1, true, false);
  }
  if (outCount) *outCount = int32_t(n);
  return Ok;
}

int Vey_sessionColumns::setConsolidation(const U_val& value, bool quiet) {
  U_array* slot = s_.tableFormatSlot();
  U_VERIFY(slot);
  // A value of no known form is stored as undefined, which removes the consolidation. The copy
  // keeps the table from sharing an array with the caller.
  slot->setAtIndex(0, validConsolidation(value).clone(2));
  if (!quiet) s_.playSound(S::hoverOn.get());
  // The table has just departed from the blueprint that was applied, so its caption must not stay.
  s_.columns().clearAppliedBlueprint();
  if (s_.app()) s_.app()->invalidateMenus();
  s_.table()->invalidate(1, true, true);
  return Ok;
}

int Vey_sessionColumns::setHiddenColumnsAndWidths(U_array* hidden, U_array* widths) {
  // A null list leaves that override alone, while an empty one clears it: every column loses its
  // hidden flag, or goes back to factor 1.
  if (hidden) {
    columnShown_ = visibilityFromHiddenColumns(hidden);
    columnsNeedFit_ = true;
  }
  if (widths) {
    columnWidths_ = widthsFromColumnWidths(widths);
    columnsNeedFit_ = true;
  }
  s_.table()->invalidate(1, true, false);
  return Ok;
}

// ---- The caption ---------------------------------------------------------------------------

int Vey_sessionColumns::setBlueprintCaption(U_symbol* name, U_symbol* group) {
  U_symbol* caption = nullptr;
  if (name) {
    // The label of the group comes with the session menus; until a label is
    // known the caption is the name alone.
    std::u16string text(name->name_);
    if (text.size() > 2047) text.resize(2047);
    caption = U::internSymbol(text.c_str());
  }
  if (caption == appliedBlueprintLabel_) return Ok;
  appliedBlueprintLabel_ = caption;
  // The name and group are set and cleared together with the caption, so a null name leaves none
  // of the three behind.
  appliedBlueprintName_ = caption ? name : nullptr;
  appliedBlueprintGroup_ = caption ? group : nullptr;
  s_.updateBlueprintSelector();
  if (s_.app()) s_.app()->invalidateMenus();
  return Ok;
}

void Vey_sessionColumns::clearBlueprintCaption() {
  // Without an applied name there is no caption to clear, and the selector, menus and table are
  // not refreshed for nothing.
  if (!appliedBlueprintName_) return;
  s_.columns().clearAppliedBlueprint();
  s_.updateBlueprintSelector();
  if (s_.app()) s_.app()->invalidateMenus();
  s_.table()->invalidate(1, true, false);
}

// ---- Rows and columns ------------------------------------------------------------------------

int Vey_sessionColumns::updateBlueprintRow(U_map* row, U_map* props) {
  if (s_.kind() != Vey_tables::KindBlueprints || !row || !props) return 1;
  // The scope is opened before the row changes and closes when the method returns, so the
  // properties are undone together.
  Vey_undoStepScope step(s_.rowStore());
  U_val rows = U_val::newArray({U_val(row)}), list = U_val::newArray({U_val(props)});
  s_.rowStore()->setRowsProps(rows.getArrayZ(), list.getArrayZ(), true);
  s_.table()->invalidate(1, true, false);
  return Ok;
}

int Vey_sessionColumns::moveColumn(int32_t column, int32_t direction) {
  // A negative column is refused before the cast, which would turn it into a huge index. When the
  // table refuses the move, the order override, the caption and the fit stay as they were and no
  // sound plays.
  if (column < 0 || s_.table()->moveColumn(uint32_t(column), direction) != Ok) return 1;
  // The table makes the move first and its resulting order is then taken over whole, so the
  // override follows what the table did rather than working out the move a second time.
  U_array* order = s_.table()->newColumnOrderCopy();
  columnOrder_ = order ? U_val(false, order) : U_val::newArray();
  s_.columns().clearAppliedBlueprint();
  columnsNeedFit_ = true;
  s_.playSound(S::kerchunk.get());
  s_.table()->invalidate(1, true, false);
  return Ok;
}
