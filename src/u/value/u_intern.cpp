// The symbol and string tables and interning into them.
//
// Each of the two process-wide tables is found through an index of its own:
// an open-addressed array of (record, hash) in which one pass over the text
// (its hash and its length) and a probe find the record or the place for a
// new one. The records and their names come from a bump allocator, one block
// for a record and its name. The U_map holding each table is filled from the
// records in the order they were made, whenever it is asked for (symbolTable,
// stringTable, numInternTableSlots), so interning itself never searches it.
#include "u/value/u_intern.h"

#include <cstring>
#include <new>
#include <vector>

#include "u/text/u_char.h"
#include "u/text/u_string.h"

namespace {

// ---- Records ----------------------------------------------------------------------
// Records are never freed. Chunks link to the one before them through their
// first word, so every record stays reachable for leak checkers.

constexpr size_t kChunkBytes = 64 * 1024;
constexpr size_t kChunkHeader = sizeof(void*);
// A record larger than this gets a block of its own.
constexpr size_t kLargeRecordBytes = kChunkBytes / 16;

constinit char* gChunk = nullptr;
constinit size_t gChunkUsed = 0;

void* allocateRecord(size_t bytes) {
  bytes = (bytes + alignof(U_symbol) - 1) & ~(alignof(U_symbol) - 1);
  if (bytes > kLargeRecordBytes) return ::operator new(bytes);
  if (!gChunk || gChunkUsed + bytes > kChunkBytes) {
    char* chunk = static_cast<char*>(::operator new(kChunkBytes));
    std::memcpy(chunk, &gChunk, sizeof gChunk);
    gChunk = chunk;
    gChunkUsed = kChunkHeader;
  }
  void* p = gChunk + gChunkUsed;
  gChunkUsed += bytes;
  return p;
}

// A record naming the first length units of name, whose hash is given.
U_symbol* newRecord(const char16_t* name, size_t length, uint32_t hash) {
  static_assert(sizeof(U_symbol) % alignof(char16_t) == 0);
  void* block = allocateRecord(sizeof(U_symbol) + (length + 1) * sizeof(char16_t));
  char16_t* copy = reinterpret_cast<char16_t*>(static_cast<char*>(block) + sizeof(U_symbol));
  std::memcpy(copy, name, length * sizeof(char16_t));
  copy[length] = 0;
  return new (block) U_symbol(copy, hash);
}

// ---- Tables -----------------------------------------------------------------------

struct Entry {
  U_symbol* record;
  uint32_t hash;
};

struct Table {
  U_map* map = nullptr;
  Entry* entries = nullptr;  // capacity entries, a power of two; null records are free
  uint32_t capacity = 0;
  uint32_t shift = 32;  // 32 - log2(capacity)
  uint32_t count = 0;
  // Records made since the map was last filled, oldest first.
  std::vector<U_symbol*>* unfiled = nullptr;
};

// Zero-initialised before any start-up code runs.
constinit Table gSymbols;
constinit Table gStrings;

// The top bits of the hash times 2^32 / golden ratio: every bit of the name
// hash counts (its low bits differ little between similar short names).
uint32_t firstProbe(uint32_t hash, uint32_t shift) { return (hash * 0x9E3779B1u) >> shift; }

void grow(Table* t) {
  constexpr uint32_t kFirstShift = 22;  // 1024 entries
  uint32_t shift = t->capacity ? t->shift - 1 : kFirstShift;
  uint32_t capacity = uint32_t(1) << (32 - shift);
  Entry* entries = new Entry[capacity]();
  for (uint32_t i = 0; i < t->capacity; ++i) {
    const Entry& e = t->entries[i];
    if (!e.record) continue;
    uint32_t j = firstProbe(e.hash, shift);
    while (entries[j].record) j = (j + 1) & (capacity - 1);
    entries[j] = e;
  }
  delete[] t->entries;
  t->entries = entries;
  t->capacity = capacity;
  t->shift = shift;
}

U_symbol* intern(Table* t, const char16_t* name) {
  if (!t->map) {
    t->map = new U_map;
    t->unfiled = new std::vector<U_symbol*>;
  }
  // At most half full, so a probe always ends at a free entry.
  if (t->count >= t->capacity / 2) grow(t);
  size_t length = 0;
  uint32_t hash = U_symbol::hash(name, &length);
  uint32_t i = firstProbe(hash, t->shift);
  for (; t->entries[i].record; i = (i + 1) & (t->capacity - 1)) {
    U_symbol* s = t->entries[i].record;
    if (t->entries[i].hash == hash && U_char::sameWcs(s->name_, name)) return s;
  }
  U_symbol* record = newRecord(name, length, hash);
  t->entries[i] = Entry{record, hash};
  ++t->count;
  t->unfiled->push_back(record);
  return record;
}

// The table's map with every record in it, in the order they were made.
U_map* filedMap(Table* t) {
  if (!t->map) return nullptr;
  for (U_symbol* record : *t->unfiled) t->map->setAtKey(record, U_val(record));
  t->unfiled->clear();
  return t->map;
}

Table* indexedTable(const U_map* map) {
  if (!map) return nullptr;
  if (map == gSymbols.map) return &gSymbols;
  if (map == gStrings.map) return &gStrings;
  return nullptr;
}

}  // namespace

U_map* U::symbolTable() { return filedMap(&gSymbols); }
U_map* U::stringTable() { return filedMap(&gStrings); }

uint32_t U::numInternTableSlots() {
  uint32_t n = 0;
  for (const U_map* table : {symbolTable(), stringTable()})
    if (table) n += (table->nextNodeId_ + 1) * U_mapNode::kNumSlots;
  return n;
}

U_symbol* U::internInTable(const char16_t* name, U_map** table) {
  if (!name) return nullptr;
  if (Table* t = indexedTable(*table)) return intern(t, name);
  if (!*table) *table = new U_map;
  U_map* map = *table;
  if (U_symbol* found = map->findSymbolKeyByName(name)) return found;
  size_t length = 0;
  uint32_t hash = U_symbol::hash(name, &length);
  U_symbol* record = newRecord(name, length, hash);
  map->setAtKey(record, U_val(record));
  return record;
}

U_symbol* U::internSymbol(const char16_t* name) { return name ? intern(&gSymbols, name) : nullptr; }

const char16_t* U::internString(const char16_t* text) { return text ? intern(&gStrings, text)->name_ : nullptr; }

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
