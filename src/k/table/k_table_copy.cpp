// K_table: the rows copy (a table of texts, or the clipboard's tab-separated
// text).
#include "k/platform/k_platform_api.h"
#include "k/table/k_table.h"
#include "k/text/k_translate.h"
#include "u/array/u_array.h"
#include "u/script/u_evaluator.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

bool hasOption(U_array* options, U_symbol* keyword) { return options && options->indexOf(U_val(keyword)) >= 0; }

// The element after the keyword, or undefined.
U_val optionValue(U_array* options, U_symbol* keyword, uint32_t offset = 1) {
  // The values of a keyword follow it directly in the list, with offset 1 for the first and 2 for
  // the second. A list that ends too early gives undefined.
  int at = options ? options->indexOf(U_val(keyword)) : -1;
  if (at < 0 || uint32_t(at) + offset >= options->length()) return U_val();
  return options->valAtIndex(uint32_t(at) + offset);
}

// A group value shortened by the edit group: the rest after its first n
// elements when those are the group's symbols; undefined for exactly n.
// false when the value is not shortened.
bool shortenedGroup(const U_val& value, U_array* editGroup, U_val* out) {
  // For the edit group [a, b], the value [a, b, c] gives [c] and [a, b] gives undefined. On false,
  // *out is not touched. The caller may pass one variable as both value and out, because the slice
  // is made before the assignment.
  if (!editGroup || editGroup->length() == 0 || !value.isArray()) return false;
  U_array* a = value.getArrayZ();
  const uint32_t n = editGroup->length();
  if (a->length() < n) return false;
  for (uint32_t i = 0; i < n; ++i)
    if (!U_val::equalShallow(a->valAtIndex(i), editGroup->valAtIndex(i))) return false;
  *out = a->length() == n ? U_val() : U_val(false, a->newSlice(n, a->length()));
  return true;
}

}  // namespace

int K_table::copy(U_val* out, K_platformApi* platform, U_array* options) {
  // The rows and columns must be current before either copy reads them, and the choice below
  // depends only on the box and the options.
  updateFilter();
  updateRows();
  updateColumns();
  return copyUsesBox(options) ? copyBox(out, platform, options) : copyRows(out, platform, options);
}

int K_table::copyRows(U_val* out, K_platformApi* platform, U_array* options) {
  const bool noClipboard = hasOption(options, S::kw_noClipboard.get());
  if (!noClipboard && !platform) return 1;
  // With kw_noFilter the rows come from the store, so rows the filter hides can be copied too.
  U_array* source = hasOption(options, S::kw_noFilter.get()) ? rowStore_->rows() : assembledRows();
  if (!source) {
    if (noClipboard) {
      *out = U_val::newArray({U_val::newArray()});
      return Ok;
    }
    platform->emptyClipboard();
    *out = U_val(S::ok.get());
    return Ok;
  }
  // Sorting works on a clone, so neither the store's rows nor the shown ones change their order.
  U_array* rows = source->newClone();
  if (hasOption(options, S::kw_sortBySid.get())) rows->sortAtKey(U_val(S::sid.get()));
  const bool all = hasOption(options, S::kw_all.get());
  const bool noReadOnly = hasOption(options, S::kw_noReadOnly.get());
  const bool noLocalize = hasOption(options, S::kw_noLocalize.get());
  U_array* editGroup = hasOption(options, S::kw_noEditGroupArray.get()) ? nullptr : filterEditGroup_;
  // The keyword takes two texts: the header of an extra first column and the value repeated in it
  // on each row. If either has no text, the column is left out.
  U_val datatypeHeader = optionValue(options, S::kw_datatype.get(), 1);
  U_val datatypeRow = optionValue(options, S::kw_datatype.get(), 2);
  const bool datatype = datatypeHeader.getWcsPermissive() && datatypeRow.getWcsPermissive();
  U_val filterKey = optionValue(options, S::kw_filterKeyAndValuesMap.get(), 1);
  U_val filterMap = optionValue(options, S::kw_filterKeyAndValuesMap.get(), 2);

  std::vector<uint32_t> columns;
  U_array* header = new U_array;
  if (datatype) header->push(U_val::newText(datatypeHeader.getWcsPermissive()));
  // Walks the columns in template order and does not look at visibility, so hidden columns are
  // copied as well. The indexes collected here make the cells below line up with the header.
  for (uint32_t i = 0; i < columnKeys_->length(); ++i) {
    U_val key = columnKeys_->valAtIndex(i);
    if (key.isSymbol() && key.getSymbolZ() == S::k_lineNumber.get()) continue;
    if (noReadOnly && !columnEditable_->valAtIndex(i).isTruthy()) continue;
    columns.push_back(i);
    if (noLocalize) {
      // The header then holds the raw keys, independent of the language; otherwise it holds the
      // shown names.
      header->push(U_val::newText(key.isSymbol() ? key.getSymbolZ()->name_ : u""));
    } else {
      const char16_t* shown = shownColumnName(i);
      header->push(U_val::newText(shown ? shown : u""));
    }
  }
  U_array* table = new U_array;
  table->pushArray(header);
  U::releaseArray(&header);
  U_array* originals = new U_array;
  // Most cells of most rows hold nothing: they share one empty text, as the
  // blank cells of a read table do.
  const U_val blank = U_val::newText(u"");
  for (uint32_t r = 0; r < rows->length(); ++r) {
    U_map* row = rows->mapAtIndexZ(r);
    // The selection is tested on the shown row, and the rows copied are its originals.
    if (!row || (!all && !K_rowStoreApi::isRowSelected(row))) continue;
    originals->setLength(0);
    K_rowStoreApi::appendOriginalRows(originals, row);
    for (uint32_t o = 0; o < originals->length(); ++o) {
      U_map* original = originals->mapAtIndexZ(o);
      if (!original) continue;
      // Keeps an original only if its value under the filter key is itself a key in the map with a
      // truthy value. For a map {7: true}, rows with 7 stay and the others go. If a filter key is
      // given without a map, no row passes.
      if (filterKey.isDefined()) {
        U_map* wanted = filterMap.isMap() ? filterMap.getMapZ() : nullptr;
        U_val at = original->valAtKey(filterKey);
        if (!wanted || !U_map::isValidKey(at) || !wanted->valAtKey(at).isTruthy()) continue;
      }
      U_array* cells = new U_array;
      if (datatype) cells->push(U_val::newText(datatypeRow.getWcsPermissive()));
      for (uint32_t column : columns) {
        U_val key = columnKeys_->valAtIndex(column);
        U_val value = original->valAtKey(key);
        // A group equal to the edit group has nothing left and becomes a blank cell. A longer one
        // goes on to be formatted with only its remaining elements.
        if (key.isSymbol() && key.getSymbolZ() == S::n_group.get() && shortenedGroup(value, editGroup, &value) &&
            value.isUndefined()) {
          cells->push(blank);
          continue;
        }
        cells->push(value.isUndefined() ? blank : formattedCellValue(original, column, value));
      }
      table->pushArray(cells);
      U::releaseArray(&cells);
    }
  }
  U::releaseArray(&originals);
  U::releaseArray(&rows);
  // The table goes to the caller through *out, so it is not released on this path.
  if (noClipboard) {
    *out = U_val(false, table);
    return Ok;
  }
  // A single line is just the header. The clipboard is then emptied rather than filled with column
  // names alone.
  if (table->length() <= 1) {
    U::releaseArray(&table);
    platform->emptyClipboard();
    *out = U_val(S::ok.get());
    return Ok;
  }
  U_array* text = U_array::newEmptyString();
  for (uint32_t r = 0; r < table->length(); ++r) {
    U_array* cells = table->arrayAtIndexZ(r);
    for (uint32_t c = 0; c < cells->length(); ++c) {
      // The tab goes before each cell but the first, so a line has no trailing tab that would read
      // as one more field.
      if (c) text->appendWchar(u'\t');
      // Tabs and line breaks inside a cell would shift the cells after it
      // when the text is pasted back: they become spaces.
      for (const char16_t* cell = cells->valAtIndex(c).getWcsPermissive(); cell && *cell; ++cell)
        text->appendWchar(*cell == u'\t' || *cell == u'\n' || *cell == u'\r' ? u' ' : *cell);
    }
    text->appendWchar(u'\n');
  }
  U::releaseArray(&table);
  platform->setClipboardText(text->stringBuffer());
  U::releaseArray(&text);
  *out = U_val(S::ok.get());
  return Ok;
}
