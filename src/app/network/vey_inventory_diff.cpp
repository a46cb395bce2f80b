// The comparison of two inventory texts: the rows of the current text laid
// onto the cached header, keyed by part number, sorted into added, changed
// and deleted rows, and cut into chunks under the header.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/collections/vey_parts_files.h"
#include "app/network/vey_sync_manager.h"
#include "app/show/parts/vey_aux_parts.h"
#include "k/files/k_file.h"
#include "u/array/u_array.h"
#include "u/value/u_intern.h"
#include "u/value/u_read_budget.h"
#include "u/value/u_symbols.h"

namespace {

const char16_t* fieldText(const U_val& row, uint32_t i) {
  if (!row.isArray() || i >= row.length()) return u"";
  // Texts directly; a symbol by its name, which lives as long as the program.
  const char16_t* text = row.getArrayZ()->wcsAtIndexZ(i);
  if (!text) text = row.getArrayZ()->valAtIndex(i).getWcsPermissive();
  return text ? text : u"";
}

uint32_t rowLength(const U_val& row) { return row.isArray() ? row.length() : 0; }

// The rows of a tab-separated text as a value; undefined past the read budget.
U_val readRows(const U_val& text) {
  const char16_t* wcs = text.getWcsPermissive();
  U_array* rows = K_file::newCsvFromText(wcs ? wcs : u"", K_file::CsvTab, false);
  return U_val(false, rows);
}

// The key of a data row: the text of its first field (borrowed from the row).
std::u16string_view rowKey(const U_val& row) { return fieldText(row, 0); }

U_val inventoryText(const U_val& rows) { return U_val(false, K_file::newTabSeparatedText(rows.getArrayZ())); }

// The rows of one kind under the header: one text of them all (chunk size
// below 1) or an array of chunk texts.
U_val chunked(const U_val& header, const U_val& rows, int chunkSize) {
  if (chunkSize < 1) {
    U_val all = U_val::newArray({header});
    all.extend(rows);
    return inventoryText(all);
  }
  U_val chunks = Vey_syncManager::chunkRowsUnderHeader(header, rows, chunkSize);
  U_val texts = U_val::newArray();
  for (uint32_t i = 0; i < chunks.length(); ++i) texts.push(inventoryText(chunks.at(U_val(int(i)))));
  return texts;
}

// A field as a text of its own (an empty view may have no storage at all).
U_val textOf(std::u16string_view field) {
  if (field.empty()) return U_val(false, U_array::newEmptyString());
  return U_val(false, U_array::newStringFromWcsRange(field.data(), 0, uint32_t(field.size())));
}

U_symbol* internedName(std::u16string_view field) { return U::internSymbol(std::u16string(field).c_str()); }

// The matching of a new header's columns onto an old header's: for each new
// column the old column of its name, or -1. Names compare as interned
// symbols; a name the old header holds twice matches its first column. A
// name the new header holds twice matches the same old column from each,
// and the caller lets the later one win. The names come from callables of
// the column number, so value rows and text views share the one rule.
template <class OldName, class NewName>
std::vector<int64_t> oldColumnOfEachNew(uint32_t oldWidth, const OldName& oldName, uint32_t newWidth,
                                        const NewName& newName) {
  std::unordered_map<U_symbol*, uint32_t> oldColumn;
  for (uint32_t c = oldWidth; c-- > 0;) oldColumn[internedName(oldName(c))] = c;
  std::vector<int64_t> target(newWidth, -1);
  for (uint32_t c = 0; c < newWidth; ++c) {
    auto found = oldColumn.find(internedName(newName(c)));
    if (found != oldColumn.end()) target[c] = found->second;
  }
  return target;
}

// An inventory text cut into rows of fields as the tab-separated reader
// cuts it (rows at line feeds, a last empty line dropped, fields at tabs and
// trimmed of blanks, every row padded to the widest with empty fields), but
// each field a view into the text: a comparison of two inventories makes
// values only of the rows it reports. The views count against the read
// budget, as the reader's values would.
class TextRows {
 public:
  // False when the value is not a text, or its rows would pass the budget.
  bool read(const U_val& value) {
    const char16_t* wcs = value.getWcsPermissive();
    std::u16string_view all = wcs ? std::u16string_view(wcs) : std::u16string_view();
    // The lines and the widest of them in one walk over the text.
    std::vector<std::u16string_view> lines;
    size_t widest = 0;
    size_t start = 0, tabs = 0;
    for (size_t i = 0; i < all.size(); ++i) {
      const char16_t c = all[i];
      if (c == u'\t') {
        ++tabs;
      } else if (c == u'\n') {
        lines.push_back(all.substr(start, i - start));
        widest = std::max(widest, tabs + 1);
        start = i + 1;
        tabs = 0;
      }
    }
    if (start < all.size()) {
      lines.push_back(all.substr(start));
      widest = std::max(widest, tabs + 1);
    }
    if (widest > UINT32_MAX || lines.size() > UINT32_MAX ||
        (widest && lines.size() > SIZE_MAX / sizeof(std::u16string_view) / widest))
      return false;
    const size_t bytes = lines.size() * widest * sizeof(std::u16string_view);
    if (U::readWithinBudget([bytes] {
          U_readBudgetScope::charge(bytes);
          U_readBudgetScope::credit(bytes);
        }) != Ok)
      return false;
    rows_ = uint32_t(lines.size());
    width_ = uint32_t(widest);
    fields_.assign(lines.size() * widest, std::u16string_view());
    for (size_t r = 0; r < lines.size(); ++r) {
      std::u16string_view line = lines[r];
      size_t c = 0;
      std::u16string_view* row = &fields_[r * widest];
      size_t from = 0;
      for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] != u'\t') continue;
        row[c++] = K_file::trimmedOfCsvSpace(line.substr(from, i - from));
        from = i + 1;
      }
      row[c] = K_file::trimmedOfCsvSpace(line.substr(from));
    }
    return true;
  }
  uint32_t count() const { return rows_; }
  uint32_t width() const { return width_; }
  std::u16string_view field(uint32_t row, uint32_t column) const { return fields_[size_t(row) * width_ + column]; }
  // The row as an array of texts.
  U_val rowValue(uint32_t row) const {
    U_val out(false, U_array::newValuesWithRoom(width_));
    for (uint32_t c = 0; c < width_; ++c) out.push(textOf(field(row, c)));
    return out;
  }

 private:
  std::vector<std::u16string_view> fields_;
  uint32_t rows_ = 0, width_ = 0;
};

}  // namespace

bool Vey_syncManager::sameRowTexts(const U_val& a, const U_val& b) {
  uint32_t n = rowLength(a);
  if (n != rowLength(b)) return false;
  for (uint32_t i = 0; i < n; ++i)
    if (std::u16string_view(fieldText(a, i)) != std::u16string_view(fieldText(b, i))) return false;
  return true;
}

U_val Vey_syncManager::alignRowsToHeader(const U_val& oldRows, const U_val& newRows) {
  U_val oldHeader = oldRows.isArray() && oldRows.length() ? oldRows.at(U_val(0)) : U_val::newArray();
  U_val result = U_val::newArray({oldHeader});
  uint32_t width = rowLength(oldHeader);
  if (!newRows.isArray() || newRows.length() == 0) return result;
  U_val newHeader = newRows.at(U_val(0));
  const std::vector<int64_t> target = oldColumnOfEachNew(
      width, [&](uint32_t c) { return std::u16string_view(fieldText(oldHeader, c)); }, rowLength(newHeader),
      [&](uint32_t c) { return std::u16string_view(fieldText(newHeader, c)); });
  // Columns in the old order: rows of the old width are already laid out.
  bool sameLayout = target.size() == width;
  for (uint32_t c = 0; sameLayout && c < width; ++c) sameLayout = target[c] == int64_t(c);
  for (uint32_t r = 1; r < newRows.length(); ++r) {
    U_val row = newRows.at(U_val(int(r)));
    if (sameLayout && rowLength(row) == width) {
      result.push(row);
      continue;
    }
    std::vector<U_val> fields(width, U_val(u""));
    for (uint32_t c = 0; c < target.size() && c < rowLength(row); ++c)
      if (target[c] >= 0) fields[size_t(target[c])] = row.at(U_val(int(c)));
    U_array* aligned = U_array::newValuesWithRoom(width);
    U_val alignedValue(false, aligned);
    for (const U_val& field : fields) alignedValue.push(field);
    result.push(alignedValue);
  }
  return result;
}

U_val Vey_syncManager::chunkRowsUnderHeader(const U_val& header, const U_val& rows, int n) {
  U_val chunk = U_val::newArray({header});
  U_val chunks = U_val::newArray({chunk});
  for (uint32_t r = 0; rows.isArray() && r < rows.length(); ++r) {
    chunk.push(rows.at(U_val(int(r))));
    if (n > 0 && chunk.length() == uint32_t(n) + 1) {
      chunk = U_val::newArray({header});
      chunks.push(chunk);
    }
  }
  return chunks;
}

int Vey_syncManager::diffInventoryTexts(const U_val& oldText, const U_val& newText, int chunkSize, U_val* outChanges) {
  TextRows oldRows, newRows;
  if (!oldRows.read(oldText) || !newRows.read(newText)) {
    U_LOG(u"inventory text too large to compare");
    return 1;
  }
  if (oldRows.count() == 0 || oldRows.field(0, 0) != u"partNumber") {
    U_LOG(u"cached inventory text does not start with partNumber");
    return 1;
  }
  // The new rows on the old header: each old column takes the field of the
  // new column of its name (the last one, when the new header names it
  // twice), or an empty one.
  const uint32_t width = oldRows.width();
  std::vector<int64_t> source(width, -1);
  if (newRows.count() > 0) {
    const std::vector<int64_t> target = oldColumnOfEachNew(
        width, [&](uint32_t c) { return oldRows.field(0, c); }, newRows.width(),
        [&](uint32_t c) { return newRows.field(0, c); });
    for (uint32_t c = 0; c < target.size(); ++c)
      if (target[c] >= 0) source[size_t(target[c])] = c;
  }
  auto aligned = [&](uint32_t row, uint32_t column) {
    return source[column] < 0 ? std::u16string_view() : newRows.field(row, uint32_t(source[column]));
  };
  auto alignedRow = [&](uint32_t row) {
    U_val out(false, U_array::newValuesWithRoom(width));
    for (uint32_t c = 0; c < width; ++c) out.push(textOf(aligned(row, c)));
    return out;
  };
  auto sameAsOld = [&](uint32_t oldRow, uint32_t row) {
    for (uint32_t c = 0; c < width; ++c)
      if (oldRows.field(oldRow, c) != aligned(row, c)) return false;
    return true;
  };
  // Data rows by key; a later row replaces an earlier one.
  std::unordered_map<std::u16string_view, uint32_t> oldIndex, newIndex;
  oldIndex.reserve(oldRows.count());
  newIndex.reserve(newRows.count());
  for (uint32_t r = 1; r < oldRows.count(); ++r) oldIndex[oldRows.field(r, 0)] = r;
  for (uint32_t r = 1; r < newRows.count(); ++r) newIndex[aligned(r, 0)] = r;
  U_val header = oldRows.rowValue(0);
  U_LOG(u"row header ~p", header);
  U_val adds = U_val::newArray();
  U_val mods = U_val::newArray();
  U_val dels = U_val::newArray();
  for (uint32_t r = 1; r < newRows.count(); ++r) {
    auto found = oldIndex.find(aligned(r, 0));
    if (found == oldIndex.end()) {
      U_val row = alignedRow(r);
      U_LOG(u"add row ~p", row);
      adds.push(row);
    } else if (!sameAsOld(found->second, r)) {
      U_val row = alignedRow(r);
      U_LOG(u"mod row A ~p", oldRows.rowValue(found->second));
      U_LOG(u"mod row B ~p", row);
      mods.push(row);
    }
  }
  for (uint32_t r = 1; r < oldRows.count(); ++r) {
    if (newIndex.count(oldRows.field(r, 0))) continue;
    U_val row = oldRows.rowValue(r);
    U_LOG(u"del row ~p", row);
    dels.push(row);
  }
  *outChanges = U_val();
  if (adds.length() + mods.length() + dels.length() == 0) return Ok;
  U_val changes = U_val::newMap({S::add_count.get(), U_val(int(adds.length())), S::mod_count.get(),
                                 U_val(int(mods.length())), S::del_count.get(), U_val(int(dels.length()))});
  if (adds.length()) changes.setAtKey(S::adds.get(), chunked(header, adds, chunkSize));
  if (mods.length()) changes.setAtKey(S::mods.get(), chunked(header, mods, chunkSize));
  if (dels.length()) changes.setAtKey(S::dels.get(), chunked(header, dels, chunkSize));
  *outChanges = changes;
  return Ok;
}

U_val Vey_syncManager::collectionInventoryText(K_platformApi* platform, Vey_auxParts* collection) {
  if (!collection || !collection->editSession()) return U_val();
  U_val rows = Vey_partsFiles::partsFileTable(collection->editSession(), platform);
  return rows.isArray() ? inventoryText(rows) : U_val();
}

U_val Vey_syncManager::applyChangesToText(const U_val& oldText, const U_val& changes) {
  U_val oldRows = readRows(oldText);
  if (!oldRows.isArray() || oldRows.length() == 0) return U_val();
  // The data rows in order, a removed one left as undefined.
  std::vector<U_val> rows;
  std::unordered_map<std::u16string, size_t> index;
  for (uint32_t r = 1; r < oldRows.length(); ++r) {
    U_val row = oldRows.at(U_val(int(r)));
    index[std::u16string(rowKey(row))] = rows.size();
    rows.push_back(row);
  }
  auto eachChunk = [&](U_symbol* kind, const std::function<void(const U_val&)>& take) {
    U_val chunks = U_val::access(U_val(), changes, U_val(kind));
    if (chunks.isUndefined()) return true;
    // One text (a text is an array of its own kind too) or an array of them.
    const bool oneText = !chunks.isArray() || chunks.getArrayZ()->kind() == U_array::KindText;
    U_val list = oneText ? U_val::newArray({chunks}) : chunks;
    for (uint32_t i = 0; i < list.length(); ++i) {
      U_val chunkRows = readRows(list.at(U_val(int(i))));
      if (!chunkRows.isArray()) return false;
      U_val aligned = alignRowsToHeader(oldRows, chunkRows);
      for (uint32_t r = 1; r < aligned.length(); ++r) take(aligned.at(U_val(int(r))));
    }
    return true;
  };
  auto put = [&](const U_val& row) {
    std::u16string key(rowKey(row));
    auto found = index.find(key);
    if (found != index.end() && rows[found->second].isDefined()) {
      rows[found->second] = row;
    } else {
      index[key] = rows.size();
      rows.push_back(row);
    }
  };
  auto remove = [&](const U_val& row) {
    auto found = index.find(std::u16string(rowKey(row)));
    if (found != index.end()) rows[found->second] = U_val();
  };
  if (!eachChunk(S::adds.get(), put) || !eachChunk(S::mods.get(), put) || !eachChunk(S::dels.get(), remove))
    return U_val();
  U_val out = U_val::newArray({oldRows.at(U_val(0))});
  for (const U_val& row : rows)
    if (row.isDefined()) out.push(row);
  return inventoryText(out);
}
