// Imported show tables meeting a show: the last action time of the imported
// script, and, when merging, the show's own parts and positions kept in place
// of imported ones, with cues at an imported name that is one of the show's
// position tags sent to every position carrying that tag.
#include "app/application/shows/vey_show_merge.h"

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "app/show/vey_edit_session_api.h"
#include "app/show/vey_show.h"
#include "app/show/vey_show_tables_text.h"
#include "k/files/k_file.h"
#include "k/table/k_row_store_api.h"
#include "u/array/u_array.h"
#include "u/text/u_char.h"
#include "u/text/u_string.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// Names a tag can hold: the lower-cased name must fit in this many units.
constexpr size_t kTagNameCapacity = 200;

const char16_t* cellText(U_array* row, int32_t at) {
  if (!row || at < 0 || uint32_t(at) >= row->length()) return nullptr;
  return K_file::fieldText(row->valAtIndex(uint32_t(at)));
}

bool sameIgnoringAsciiCase(const char16_t* a, const char16_t* b) {
  for (; *a && *b; ++a, ++b)
    if (U_char::toLowerAscii(*a) != U_char::toLowerAscii(*b)) return false;
  return *a == *b;
}

// The index of the header cell exactly equal to the key, or -1.
int32_t headerColumn(U_array* table, const char16_t* key) {
  U_array* header = table && table->length() > 0 ? table->arrayAtIndexZ(0) : nullptr;
  for (uint32_t i = 0; header && i < header->length(); ++i) {
    const char16_t* cell = K_file::fieldText(header->valAtIndex(i));
    if (cell && std::u16string(cell) == key) return int32_t(i);
  }
  return -1;
}

// Keeps the data rows the test accepts, in order, the header first.
template <class Keep>
void keepRows(U_array* table, Keep keep) {
  uint32_t kept = 1;
  for (uint32_t r = 1; r < table->length(); ++r) {
    U_val row = table->valAtIndex(r);
    if (!keep(row.isArray() ? row.getArrayZ() : nullptr)) continue;
    if (kept != r) table->setAtIndex(kept, row);
    ++kept;
  }
  table->setLength(kept);
}

U_array* positionRows(Vey_show* show) {
  Vey_editSessionApi* session = show ? show->tables().session(Vey_tables::KindPositions) : nullptr;
  K_rowStoreApi* store = session ? session->rowStore() : nullptr;
  return store ? store->rows() : nullptr;
}

}  // namespace

int lastScriptActionTimeMs(int32_t* outMs, const U_array* rows, Vey_show* show) {
  if (!outMs || !rows || !show) return 1;
  int32_t column = -1;
  bool found = false;
  int32_t last = 0;
  for (uint32_t r = 0; r < rows->length(); ++r) {
    U_array* row = rows->arrayAtIndexZ(r);
    const char16_t* marker = cellText(row, 0);
    if (!marker) continue;
    if (std::u16string(marker) == u"##scriptHeader") {
      column = -1;
      for (uint32_t i = 1; i < row->length() && column < 0; ++i) {
        const char16_t* cell = cellText(row, int32_t(i));
        if (cell && sameIgnoringAsciiCase(cell, u"actionTime")) column = int32_t(i);
      }
      if (column < 0) return 1;
    } else if (std::u16string(marker) == u"##scriptRow") {
      if (column < 0) return 1;
      const char16_t* cell = cellText(row, column);
      int32_t ms = 0;
      if (!cell || show->settings().readTimeInShowFormat(cell, &ms) != Ok) continue;
      if (!found || ms > last) last = ms;
      found = true;
    }
  }
  if (!found) return 1;
  *outMs = last;
  return Ok;
}

int dropPartsAlreadyInShow(U_array* parts, Vey_show* show) {
  if (!parts || parts->length() == 0 || !show) return 1;
  // Without a part-number column no row has a part-number cell.
  const int32_t column = headerColumn(parts, u"partNumber");
  U_map* known = show->tables().partNumbersMap();
  keepRows(parts, [&](U_array* row) {
    const char16_t* number = cellText(row, column);
    if (!number || !*number) return false;
    return !(known && known->containsKey(U::internSymbol(number)));
  });
  return Ok;
}

int mergeImportedPositions(U_array* positions, U_array* script, Vey_show* show) {
  if (!positions || positions->length() == 0 || !show) return 1;
  const int32_t column = headerColumn(positions, u"position");
  if (column < 0) return 1;

  // The show's positions by name, and by each tag the positions carrying it,
  // in the order the show holds them.
  std::unordered_set<U_symbol*> names;
  std::unordered_map<U_symbol*, std::vector<U_symbol*>> byTag;
  U_array* stored = positionRows(show);
  for (uint32_t i = 0; stored && i < stored->length(); ++i) {
    U_map* row = stored->mapAtIndexZ(i);
    U_symbol* name = row ? row->symbolAtKey(S::position.get()) : nullptr;
    if (!name) continue;
    names.insert(name);
    U_array* tags = row->arrayAtKey(S::tags.get());
    for (uint32_t t = 0; tags && t < tags->length(); ++t)
      if (U_symbol* tag = tags->symbolAtIndexZ(t)) {
        std::vector<U_symbol*>& carriers = byTag[tag];
        if (carriers.empty() || carriers.back() != name) carriers.push_back(name);
      }
  }

  const int32_t scriptColumn = script ? headerColumn(script, u"position") : -1;
  // Sends each script row at the name to the tagged positions.
  auto route = [&](const char16_t* name, const std::vector<U_symbol*>& carriers) {
    if (scriptColumn < 0) return;
    const uint32_t count = script->length();
    for (uint32_t r = 1; r < count; ++r) {
      U_array* row = script->arrayAtIndexZ(r);
      const char16_t* cell = cellText(row, scriptColumn);
      if (!cell || std::u16string(cell) != name) continue;
      for (size_t c = 1; c < carriers.size(); ++c) {
        U_array* copy = row->newClone();
        copy->setAtIndex(uint32_t(scriptColumn), U_val(false, U_array::newStringFromWcs(carriers[c]->name_)));
        script->pushArray(copy);
        U_array::release(copy);
      }
      row->setAtIndex(uint32_t(scriptColumn), U_val(false, U_array::newStringFromWcs(carriers[0]->name_)));
    }
  };

  keepRows(positions, [&](U_array* row) {
    const char16_t* name = cellText(row, column);
    if (!name || !*name) return true;
    if (names.count(U::internSymbol(name))) return false;
    char16_t lowered[kTagNameCapacity + 1];
    if (U_string::toLowerCaseUnicode(lowered, kTagNameCapacity + 1, name) != Ok) return true;
    auto tagged = byTag.find(U::internSymbol(lowered));
    if (tagged == byTag.end() || tagged->second.empty()) return true;
    // Copies go to the end of the table: keep the name before it changes.
    const std::u16string imported = name;
    route(imported.c_str(), tagged->second);
    return false;
  });
  return Ok;
}

U_array* newRowsMergedIntoShow(const U_array* rows, Vey_show* show) {
  U_array* tables = nullptr;
  if (!rows || splitShowTablesCsv(&tables, rows) != Ok) return nullptr;
  auto tableOf = [&](int kind) { return tables->arrayAtIndexZ(uint32_t(Vey_showTablesText::textIndexOfKind(kind))); };
  dropPartsAlreadyInShow(tableOf(Vey_tables::KindParts), show);
  mergeImportedPositions(tableOf(Vey_tables::KindPositions), tableOf(Vey_tables::KindScript), show);
  U_array* out = new U_array;
  for (int i = 0; i < Vey_tables::kNumKinds; ++i) {
    const int kind = Vey_showTablesText::kTextOrder[i];
    U_array* table = tables->arrayAtIndexZ(uint32_t(i));
    for (uint32_t r = 0; r < table->length(); ++r) {
      U_array* fields = table->arrayAtIndexZ(r);
      // A table without a header has an empty one; its rows go on without
      // it, so the loader counts them as it would have.
      if (r == 0 && (!fields || fields->length() == 0)) continue;
      U_array* row = new U_array;
      row->push(U_val(false, Vey_showTablesText::newMarker(kind, r == 0)));
      for (uint32_t f = 0; fields && f < fields->length(); ++f) row->push(fields->valAtIndex(f));
      out->pushArray(row);
      U_array::release(row);
    }
  }
  U_array::release(tables);
  return out;
}
