// The symbol and string tables and interning into them.
#include "u/value/u_intern.h"

#include <cstring>
#include <vector>

#include "u/text/u_string.h"

namespace {

// Zero-initialised before any start-up code runs.
constinit U_map* gSymbolTable = nullptr;
constinit U_map* gStringTable = nullptr;

}  // namespace

U_map* U::symbolTable() { return gSymbolTable; }
U_map* U::stringTable() { return gStringTable; }

uint32_t U::numInternTableSlots() {
  uint32_t n = 0;
  for (const U_map* table : {gSymbolTable, gStringTable})
    if (table) n += (table->nextNodeId_ + 1) * U_mapNode::kNumSlots;
  return n;
}

U_symbol* U::internInTable(const char16_t* name, U_map** table) {
  if (!name) return nullptr;
  if (!*table) *table = new U_map;
  if (U_symbol* found = (*table)->findSymbolKeyByName(name)) return found;
  U_symbol* record = new U_symbol(name);
  (*table)->setAtKey(record, U_val(record));
  return record;
}

U_symbol* U::internSymbol(const char16_t* name) { return internInTable(name, &gSymbolTable); }

const char16_t* U::internString(const char16_t* text) {
  U_symbol* record = internInTable(text, &gStringTable);
  return record ? record->name_ : nullptr;
}

U_symbol* U::internSymbolPrefix(const char16_t* text, uint32_t count) {
  if (!text) return nullptr;
  uint32_t n = 0;
  while (n < count && text[n]) ++n;
  std::vector<char16_t> prefix(text, text + n);
  prefix.push_back(0);
  return internSymbol(prefix.data());
}

U_symbol* U::internSymbolFromChars(const char* utf8) {
  if (!utf8) return nullptr;
  char16_t* text =
      U_string::newInternalWcsFromUtf8EncodedText(reinterpret_cast<const uint8_t*>(utf8), std::strlen(utf8));
  U_symbol* s = internSymbol(text);
  U_string::releaseWcs(&text);
  return s;
}
