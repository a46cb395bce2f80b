// K_table cell text: the column functions that read typed text into values
// and give a cell's editable and displayed text, indirect values, column
// matching by names, new rows from a CSV block, and the sort indexes of a
// hand-ordered table.
//
// A column function that is unbound, or raises an error, does not stop the
// table: the cell shows the value's display text, the editable text is that
// text, and a read gives the symbol error. Each such name is logged once
// per table.
#include <optional>
#include <vector>

#include "k/files/k_file.h"
#include "k/table/k_cell_readers.h"
#include "k/table/k_table.h"
#include "k/text/k_translate.h"
#include "u/array/u_array.h"
#include "u/base/u_base.h"
#include "u/script/u_evaluator.h"
#include "u/script/u_evaluator_symbols.h"
#include "u/text/u_char.h"
#include "u/text/u_writer.h"
#include "u/value/u_function_map.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

constexpr uint32_t kMaxReadCodePoints = 0x4000;

bool isText(const U_val& v) { return v.isWcs() || (v.isArray() && v.getArrayZ()->isString()); }

bool isBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n'; }

// The text a read function receives: unchanged when it is clean, else tabs
// and line feeds made spaces, cut after 16384 code points (never inside a
// pair) and trimmed of blanks at both ends. Null when unchanged.
U_array* newPreparedText(const char16_t* text) {
  uint32_t units = 0, points = 0;
  bool clean = true;
  for (; text[units]; ++units) {
    char16_t c = text[units];
    if (c == u'\t' || c == u'\n') clean = false;
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (text[units + 1] >= 0xDC00 && text[units + 1] <= 0xDFFF) ++units;
      else clean = false;
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
      clean = false;
    }
    ++points;
  }
  if (points > kMaxReadCodePoints || (units > 0 && (isBlank(text[0]) || isBlank(text[units - 1])))) clean = false;
  if (clean) return nullptr;
  U_array* prepared = U_array::newEmptyString();
  uint32_t count = 0;
  for (uint32_t i = 0; text[i] && count < kMaxReadCodePoints; ++i, ++count) {
    char16_t c = text[i];
    if (c == u'\t' || c == u'\n') c = u' ';
    prepared->appendWchar(c);
    if (c >= 0xD800 && c <= 0xDBFF && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) prepared->appendWchar(text[++i]);
  }
  const char16_t* t = prepared->stringBuffer();
  uint32_t start = 0, end = prepared->stringLength();
  while (start < end && isBlank(t[start])) ++start;
  while (end > start && isBlank(t[end - 1])) --end;
  U_array* trimmed = U_array::newStringFromWcsRange(t, start, end);
  U::releaseArray(&prepared);
  return trimmed;
}

// The texts inside a document fragment, at any depth, joined by spaces.
void appendTexts(U_array* out, const U_val& v) {
  if (isText(v)) {
    if (out->stringLength() > 0) out->appendWchar(u' ');
    out->appendWcs(v.getWcsPermissive());
  } else if (v.isArray()) {
    U_array* a = v.getArrayZ();
    for (uint32_t i = 0; i < a->length(); ++i) appendTexts(out, a->valAtIndex(i));
  }
}

U_val quoted(const U_val& v) { return U_val::newArray({U_val(S::quote.get()), v}); }

}  // namespace

// ---- Calling column functions ----------------------------------------------------

int K_table::callColumnFunction(U_symbol* name, const U_val& a, const U_val& b, bool withB, U_val* out) {
  const U_val* f = name ? evaluator_->boundValue(name) : nullptr;
  U_map* function = f && f->isMap() ? f->getMapZ() : nullptr;
  if (!function || !U::isFunctionMap(function)) {
    if (name && failedFunctions_.insert(name).second)
      U_LOG(u"Table ~p: the column function ~p is not defined; cells show their values", U_val(tableName_),
            U_val(name));
    return 1;
  }
  // Formatters that take their arguments as written get the values
  // themselves; the others get them quoted.
  U_val evalArgs = function->valAtKey(ES::U_funcEvalArgs.get());
  bool quote = !evalArgs.isBool() || evalArgs.isTruthy();
  U_val form = withB ? U_val::newArray({U_val(name), quote ? quoted(a) : a, quote ? quoted(b) : b})
                     : U_val::newArray({U_val(name), quote ? quoted(a) : a});
  U_val result;
  U_val error;
  evaluator_->evaluateReportingError(&result, form, &error);
  if (error.isDefined()) {
    if (failedFunctions_.insert(name).second)
      U_LOG(u"Table ~p: the column function ~p failed: ~p", U_val(tableName_), U_val(name), error);
    return 1;
  }
  *out = result;
  return Ok;
}

U_val K_table::displayTextOf(const U_val& value) {
  if (value.isUndefined()) return U_val::newText(u"");
  if (isText(value)) return value;
  return U_val(false, U::newPrintifiedText(value));
}

U_symbol* K_table::editableFunctionOf(uint32_t column) {
  U_symbol* f = column < editableTextFuncNames_->length() ? editableTextFuncNames_->symbolAtIndexZ(column) : nullptr;
  if (!f && column < formatFuncNames_->length()) f = formatFuncNames_->symbolAtIndexZ(column);
  return f ? f : ES::printifyQuote.get();
}

// ---- Both directions -------------------------------------------------------------

U_symbol* K_table::readFunctionOf(uint32_t column) {
  updateTemplate();
  return column < readFuncNames_->length() ? readFuncNames_->symbolAtIndexZ(column) : S::readOptionalString.get();
}

K_cellReaders::Reader K_table::nativeReaderOf(uint32_t column) {
  if (!K_cellReaders::enabled()) return nullptr;
  U_symbol* read = readFunctionOf(column);
  const U_val* bound = read ? evaluator_->boundValue(read) : nullptr;
  return bound && bound->isMap() ? K_cellReaders::find(bound->getMapZ()) : nullptr;
}

U_val K_table::cellValueFromText(U_map* row, uint32_t column, const char16_t* text, U_symbol* option) {
  return readCellText(row, column, text, option, nativeReaderOf(column));
}

U_val K_table::readCellText(U_map* row, uint32_t column, const char16_t* text, U_symbol* option,
                            K_cellReaders::Reader native) {
  U_array* prepared = newPreparedText(text ? text : u"");
  U_val argument = prepared ? U_val(false, prepared) : U_val::newText(text ? text : u"");
  U_val mode(option ? option : S::kw_errorIfInvalid.get());
  // A built-in reader needs neither the table nor the row bound: it is
  // called as the evaluator would call it, without the application's form.
  if (native) return native(argument, mode);
  U_symbol* read = readFunctionOf(column);
  U_array* shown = rowsAssembled_ ? assembledRows_ : storeRowsArray();
  evaluator_->setVariable(S::table_.get(), U_val(shown), false);
  evaluator_->setVariable(S::editableAndUserTextHeterogeneousRow_.get(), U_val(row), false);
  U_val result;
  if (callColumnFunction(read, argument, mode, true, &result) != Ok) result = U_val(S::error.get());
  if (row) evaluator_->setVariable(S::editableAndUserTextHeterogeneousRow_.get(), U_val(), false);
  return result;
}

U_val K_table::formattedCellValue(U_map* row, uint32_t column, const U_val& value) {
  if (value.isUndefined()) return U_val::newText(u"");
  updateTemplate();
  U_symbol* function = editableFunctionOf(column);
  U_array* shown = rowsAssembled_ ? assembledRows_ : storeRowsArray();
  evaluator_->setVariable(S::table_.get(), U_val(shown), false);
  evaluator_->setVariable(S::editableAndUserTextHeterogeneousRow_.get(), U_val(row), false);
  U_val result;
  int status = callColumnFunction(function, value, U_val(row), row != nullptr, &result);
  if (row) evaluator_->setVariable(S::editableAndUserTextHeterogeneousRow_.get(), U_val(), false);
  if (status != Ok) return displayTextOf(value);
  return isText(result) ? result : U_val::newText(u"");
}

U_val K_table::formattedCellValueForKey(U_map* row, U_symbol* key, int32_t rowIndex, bool flatten) {
  uint32_t column = 0;
  if (columnIndexOfKey(key, &column) != Ok) return U_val();
  U_val value = row ? row->valAtKey(key) : U_val();
  if (key == S::k_lineNumber.get() && rowIndex != -1) value = U_val(rowIndex + 1);
  if (value.isUndefined()) return U_val::newText(u"");
  U_symbol* format = formatFuncNames_->symbolAtIndexZ(column);
  U_val result;
  if (callColumnFunction(format ? format : ES::printifyQuote.get(), value, U_val(row), row != nullptr, &result) != Ok)
    return displayTextOf(value);
  if (isText(result) || !flatten) return result;
  if (!result.isArray()) return U_val::newText(u"");
  U_array* text = U_array::newEmptyString();
  appendTexts(text, result);
  return U_val(false, text);
}

U_val K_table::editableText(int32_t column, int32_t row) {
  U_array* rows = assembledRows();
  if (column < 0 || uint32_t(column) >= numColumns() || row < 0 || !rows || uint32_t(row) >= rows->length())
    return U_val(S::error.get());
  U_map* shown = rows->mapAtIndexZ(uint32_t(row));
  U_val value = shown ? shown->valAtKey(columnKeys_->valAtIndex(uint32_t(column))) : U_val();
  return formattedCellValue(shown, uint32_t(column), value);
}

// K_filterValueReader: the same operations without a row.
U_val K_table::cellValueFromText(uint32_t columnIndex, const char16_t* text, bool errorIfInvalid) {
  return cellValueFromText(nullptr, columnIndex, text,
                           errorIfInvalid ? S::kw_errorIfInvalid.get() : S::kw_defaultIfInvalid.get());
}

U_val K_table::formattedCellValue(uint32_t columnIndex, const U_val& value) {
  return formattedCellValue(nullptr, columnIndex, value);
}

// ---- Indirect values ---------------------------------------------------------------

int K_table::resolveIndirectCellValue(U_val* key, U_val* value, U_map* indirect) {
  updateTemplate();
  if (!indirect || columnKeys_->length() == 0) return 1;
  U_val attribute = indirect->valAtKey(S::indirectAttribute.get());
  U_val given = indirect->valAtKey(S::indirectValue.get());
  if (attribute.isArray()) {
    if (!given.isArray()) return 1;
    U_array* keys = attribute.getArrayZ();
    for (uint32_t i = 0; i < keys->length(); ++i)
      if (columnKeys_->indexOf(keys->valAtIndex(i)) < 0) return 1;
  } else if (attribute.isUndefined() || columnKeys_->indexOf(attribute) < 0) {
    return 1;
  }
  *key = attribute;
  *value = given;
  return Ok;
}

// ---- Column names ----------------------------------------------------------------

namespace {

// The text with ASCII letters in upper case, into out (its room kept).
void foldAsciiInto(std::u16string& out, const char16_t* text) {
  out.assign(text);
  for (char16_t& c : out) c = U_char::toUpperAscii(c);
}

std::u16string foldedAscii(const char16_t* text) {
  std::u16string out;
  foldAsciiInto(out, text);
  return out;
}

}  // namespace

// A name matches a column whose key or shown name it is, ASCII letter case
// ignored; the first such column wins. Headers name many columns and are
// read on every load, so the names are looked up in an index of the
// columns rather than compared with each.
U_array* K_table::newColumnIndexesFromNames(U_array* names) {
  updateTemplate();
  if (columnOfFoldedNameStale_) {
    columnOfFoldedName_.clear();
    for (uint32_t i = 0; i < columnKeys_->length(); ++i) {
      U_val key = columnKeys_->valAtIndex(i);
      if (key.isSymbol() && key.getSymbolZ()->name_[0])
        columnOfFoldedName_.emplace(foldedAscii(key.getSymbolZ()->name_), int32_t(i));
      const char16_t* shown = shownColumnName(i);
      if (shown && shown[0]) columnOfFoldedName_.emplace(foldedAscii(shown), int32_t(i));
    }
    columnOfFoldedNameStale_ = false;
  }
  U_array* out = new U_array;
  // One buffer for every name of the header, rather than a text each.
  std::u16string folded;
  for (uint32_t n = 0; names && n < names->length(); ++n) {
    const char16_t* name = names->valAtIndex(n).getWcsPermissive();
    U_val found;
    if (isText(names->valAtIndex(n)) && name && name[0]) {
      foldAsciiInto(folded, name);
      const auto at = columnOfFoldedName_.find(folded);
      if (at != columnOfFoldedName_.end()) found = U_val(at->second);
    }
    out->push(found);
  }
  return out;
}

U_array* K_table::newColumnKeysFromNames(U_array* names) {
  U_array* indexes = newColumnIndexesFromNames(names);
  U_array* keys = new U_array;
  for (uint32_t i = 0; i < indexes->length(); ++i) {
    U_val index = indexes->valAtIndex(i);
    keys->push(index.isInt() ? columnKeys_->valAtIndex(uint32_t(index.getIntZ())) : U_val());
  }
  U::releaseArray(&indexes);
  return keys;
}

bool K_table::csvTextStartsWithColumnNames(const char16_t* text, int csvKind) {
  U_array* csv = text ? K_file::newCsvFromText(text, csvKind, true) : nullptr;
  bool starts = false;
  U_array* header = csv && csv->length() >= 2 ? csv->arrayAtIndexZ(0) : nullptr;
  if (header && header->length() >= 2) {
    U_array* indexes = newColumnIndexesFromNames(header);
    for (uint32_t i = 0; i < indexes->length() && !starts; ++i) starts = indexes->valAtIndex(i).isInt();
    U::releaseArray(&indexes);
  }
  U::releaseArray(&csv);
  return starts;
}

// ---- CSV rows and sort indexes ----------------------------------------------------

int K_table::addRowsFromCsv(U_array* csv, bool allowEmpty, bool unselectFirst, bool withSortIndex,
                            U_symbol* sortIndexKey, bool appendAtEnd) {
  if (!csv || csv->length() == 0) return allowEmpty ? Ok : 1;
  if (withSortIndex && !sortIndexKey) return 1;
  U_array* previous = nullptr;
  U_array* next = nullptr;
  if (withSortIndex) {
    U_array* rows = assembledRows();
    U_array* before = nullptr;
    bool stopped = false;
    for (uint32_t i = 0; rows && i < rows->length() && !stopped; ++i) {
      U_map* row = rows->mapAtIndexZ(i);
      if (!appendAtEnd && row && K_rowStoreApi::isRowSelected(row)) {
        next = row->arrayAtKey(sortIndexKey);
        previous = before;
        stopped = true;
      } else {
        before = row ? row->arrayAtKey(sortIndexKey) : nullptr;
      }
    }
    if (!stopped) previous = before;
  }
  U_array* keys = newColumnKeysFromNames(csv->arrayAtIndexZ(0));
  U_array* indexes = newColumnIndexesFromNames(csv->arrayAtIndexZ(0));
  // What each CSV column goes to, worked out once for all rows: its key,
  // its table column, and the column's native reader as the read functions
  // are bound when the block is read.
  struct Target {
    U_val key;
    uint32_t column = 0;
    K_cellReaders::Reader native = nullptr;
  };
  std::vector<std::optional<Target>> targets(keys->length());
  bool any = false;
  for (uint32_t j = 0; j < keys->length(); ++j) {
    U_val key = keys->valAtIndex(j);
    any = any || key.isDefined();
    U_val index = indexes->valAtIndex(j);
    bool editable = false;
    if (key.isUndefined() || !index.isInt() || isColumnEditable(uint32_t(index.getIntZ()), &editable) != Ok ||
        !editable)
      continue;
    targets[j] = Target{key, uint32_t(index.getIntZ()), nativeReaderOf(uint32_t(index.getIntZ()))};
  }
  U::releaseArray(&keys);
  U::releaseArray(&indexes);
  if (!any) return 1;
  U_array* newRows = new U_array;
  for (uint32_t i = 1; i < csv->length(); ++i) {
    U_array* fields = csv->arrayAtIndexZ(i);
    U_map* row = new U_map;
    if (withSortIndex) row->setAtKey(sortIndexKey, U_val(false, newSortIndexBetween(previous, next, int32_t(i - 1))));
    for (uint32_t j = 0; fields && j < fields->length() && j < targets.size(); ++j) {
      if (!targets[j]) continue;
      const Target& target = *targets[j];
      // A text cell is read where it lies, without a value made for it.
      const char16_t* text = K_file::fieldTextAt(fields, j);
      U_val v = readCellText(nullptr, target.column, text ? text : u"", S::kw_defaultIfInvalid.get(), target.native);
      if (!(v.isSymbol() && v.getSymbolZ() == S::error.get())) row->setAtKey(target.key, v);
    }
    newRows->pushMap(row);
    U_map::release(row);
  }
  if (unselectFirst) rowStore_->unselectAllRows();
  // The rows were made here for the store alone: it keeps them as they are.
  rowStore_->takeRows(nullptr, newRows);
  U::releaseArray(&newRows);
  return Ok;
}

U_array* K_table::newSortIndexBetween(U_array* previous, U_array* next, int32_t step) {
  U_array* out = new U_array;
  auto at = [](U_array* a, uint32_t i) { return a && i < a->length() ? a->valAtIndex(i).getIntZ() : 0; };
  if (!previous && !next) {
    out->pushInt(step);
  } else if (!next) {
    out->pushInt(at(previous, 0) + step + 1);
  } else if (!previous) {
    out->pushInt(at(next, 0) - 1);
    out->pushInt(step);
  } else if (next->length() == previous->length()) {
    for (uint32_t i = 0; i < previous->length(); ++i) out->pushInt(at(previous, i));
    out->pushInt(step);
  } else if (next->length() < previous->length()) {
    for (uint32_t i = 0; i < previous->length(); ++i) out->pushInt(at(previous, i));
    if (out->length() > 0) out->setIntAtIndex(out->length() - 1, at(previous, previous->length() - 1) + step + 1);
  } else {
    for (uint32_t i = 0; i < previous->length(); ++i) out->pushInt(at(previous, i));
    out->pushInt(at(next, previous->length()) - 1);
    out->pushInt(step);
  }
  return out;
}
