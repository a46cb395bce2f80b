// The comparison of two inventory texts: the rows of the current text laid
// onto the cached header, keyed by part number, sorted into added, changed
// and deleted rows, and cut into chunks under the header.
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/collections/vey_parts_files.h"
#include "app/network/vey_sync_manager.h"
#include "app/show/vey_aux_parts.h"
#include "k/files/k_file.h"
#include "u/array/u_array.h"
#include "u/value/u_intern.h"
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

// Data rows (from index 1) by key; a later row replaces an earlier one. The
// keys borrow the rows' texts.
std::unordered_map<std::u16string_view, uint32_t> indexRows(const U_val& rows) {
  std::unordered_map<std::u16string_view, uint32_t> index;
  index.reserve(rows.length());
  for (uint32_t r = 1; r < rows.length(); ++r) index[rowKey(rows.at(U_val(int(r))))] = r;
  return index;
}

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
  // Columns compare as interned names: the old column of each new column.
  std::unordered_map<U_symbol*, uint32_t> oldColumn;
  for (uint32_t c = width; c-- > 0;) oldColumn[U::internSymbol(fieldText(oldHeader, c))] = c;
  if (!newRows.isArray() || newRows.length() == 0) return result;
  U_val newHeader = newRows.at(U_val(0));
  std::vector<int64_t> target(rowLength(newHeader), -1);
  for (uint32_t c = 0; c < target.size(); ++c) {
    auto found = oldColumn.find(U::internSymbol(fieldText(newHeader, c)));
    if (found != oldColumn.end()) target[c] = found->second;
  }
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
  U_val oldRows = readRows(oldText);
  U_val newRows = readRows(newText);
  if (!oldRows.isArray() || !newRows.isArray()) {
    U_LOG(u"inventory text too large to compare");
    return 1;
  }
  if (oldRows.length() == 0 || std::u16string_view(fieldText(oldRows.at(U_val(0)), 0)) != u"partNumber") {
    U_LOG(u"cached inventory text does not start with partNumber");
    return 1;
  }
  U_val aligned = alignRowsToHeader(oldRows, newRows);
  U_val header = aligned.at(U_val(0));
  std::unordered_map<std::u16string_view, uint32_t> oldIndex = indexRows(oldRows);
  std::unordered_map<std::u16string_view, uint32_t> newIndex = indexRows(aligned);
  U_LOG(u"row header ~p", header);
  U_val adds = U_val::newArray();
  U_val mods = U_val::newArray();
  U_val dels = U_val::newArray();
  for (uint32_t r = 1; r < aligned.length(); ++r) {
    U_val row = aligned.at(U_val(int(r)));
    auto found = oldIndex.find(rowKey(row));
    if (found == oldIndex.end()) {
      U_LOG(u"add row ~p", row);
      adds.push(row);
    } else if (!sameRowTexts(oldRows.at(U_val(int(found->second))), row)) {
      U_LOG(u"mod row A ~p", oldRows.at(U_val(int(found->second))));
      U_LOG(u"mod row B ~p", row);
      mods.push(row);
    }
  }
  for (uint32_t r = 1; r < oldRows.length(); ++r) {
    U_val row = oldRows.at(U_val(int(r)));
    if (newIndex.count(rowKey(row))) continue;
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
