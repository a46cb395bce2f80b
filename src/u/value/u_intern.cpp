// The symbol and string tables and interning into them.
//
// Each of the two process-wide tables is found through an index of its own:
// an open-addressed array of 8-byte entries (the name's hash and a 32-bit
// reference to the record) in which one pass over the text (its hash and its
// length) and a probe find the record or the place for a new one. A probe
// compares hashes within the index and reads a record only when its hash is
// the one sought, so placing a new text touches one line of the index, and
// finding a known one that line and the record's. The records and their names
// come from a bump allocator, one block for a record and its name. The U_map
// holding each table is filled from the records in the order they were made,
// whenever it is asked for (symbolTable, stringTable, numInternTableSlots), so
// interning itself never searches it.
#include "u/value/u_intern.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "u/text/u_char.h"
#include "u/text/u_string.h"

namespace {

// ---- Records ----------------------------------------------------------------------
// Records are never freed. They live in blocks: chunks shared by many small
// records, and a block of its own for each large one. Every block is listed in
// gBlocks, which keeps them reachable for leak checkers, and a record is named
// by a reference: its block's number in the list above kOffsetBits, and its
// offset in the block in units of kUnit below. Block 0 is never used, so no
// reference is 0.

constexpr size_t kUnit = 8;
static_assert(alignof(U_symbol) <= kUnit && sizeof(U_symbol) % alignof(char16_t) == 0);
constexpr uint32_t kOffsetBits = 13;
constexpr size_t kChunkBytes = kUnit << kOffsetBits;  // 64 KiB
// A record larger than this gets a block of its own.
constexpr size_t kLargeRecordBytes = kChunkBytes / 16;
constexpr uint32_t kMaxBlocks = uint32_t(1) << (32 - kOffsetBits);

constinit char** gBlocks = nullptr;
constinit uint32_t gNumBlocks = 0;
constinit uint32_t gBlockCapacity = 0;
constinit uint32_t gChunk = 0;  // the block small records are placed in; 0: none yet
constinit size_t gChunkUsed = 0;

// The number of the new block at p.
uint32_t addBlock(char* p) {
  if (gNumBlocks == gBlockCapacity) {
    if (gBlockCapacity == kMaxBlocks) throw std::bad_alloc();
    uint32_t capacity = gBlockCapacity ? gBlockCapacity * 2 : 64;
    char** blocks = new char*[capacity];
    if (gNumBlocks) std::memcpy(blocks, gBlocks, gNumBlocks * sizeof(char*));
    delete[] gBlocks;
    gBlocks = blocks;
    gBlockCapacity = capacity;
    if (!gNumBlocks) gBlocks[gNumBlocks++] = nullptr;
  }
  gBlocks[gNumBlocks] = p;
  return gNumBlocks++;
}

U_symbol* recordAt(uint32_t ref) {
  char* block = gBlocks[ref >> kOffsetBits];
  return std::launder(reinterpret_cast<U_symbol*>(block + (ref & ((uint32_t(1) << kOffsetBits) - 1)) * kUnit));
}

// Room for a record of the given size, and its reference in *ref.
void* allocateRecord(size_t bytes, uint32_t* ref) {
  bytes = (bytes + kUnit - 1) & ~(kUnit - 1);
  if (bytes > kLargeRecordBytes) {
    char* block = static_cast<char*>(::operator new(bytes));
    *ref = addBlock(block) << kOffsetBits;
    return block;
  }
  if (!gChunk || gChunkUsed + bytes > kChunkBytes) {
    gChunk = addBlock(static_cast<char*>(::operator new(kChunkBytes)));
    gChunkUsed = 0;
  }
  *ref = (gChunk << kOffsetBits) | uint32_t(gChunkUsed / kUnit);
  void* p = gBlocks[gChunk] + gChunkUsed;
  gChunkUsed += bytes;
  return p;
}

// A record naming the first length units of name, whose hash is given, and
// its reference in *ref.
U_symbol* newRecord(const char16_t* name, size_t length, uint32_t hash, uint32_t* ref) {
  void* block = allocateRecord(sizeof(U_symbol) + (length + 1) * sizeof(char16_t), ref);
  char16_t* copy = reinterpret_cast<char16_t*>(static_cast<char*>(block) + sizeof(U_symbol));
  std::memcpy(copy, name, length * sizeof(char16_t));
  copy[length] = 0;
  return new (block) U_symbol(copy, hash);
}

// ---- Tables -----------------------------------------------------------------------

struct Entry {
  uint32_t hash;
  uint32_t ref;  // 0: free
};
static_assert(sizeof(Entry) == 8);

struct Table {
  U_map* map = nullptr;
  Entry* entries = nullptr;  // mask + 1 entries, a power of two
  uint32_t mask = 0;
  uint32_t shift = 32;  // 32 - log2(mask + 1)
  uint32_t count = 0;
  uint32_t limit = 0;  // the count at which the index grows
  // Records made since the map was last filled, oldest first.
  std::vector<U_symbol*>* unfiled = nullptr;
};

// Zero-initialised before any start-up code runs.
constinit Table gSymbols;
constinit Table gStrings;

// The top bits of the hash times 2^32 / golden ratio: every bit of the name
// hash counts (its low bits differ little between similar short names).
uint32_t firstProbe(uint32_t hash, uint32_t shift) { return (hash * 0x9E3779B1u) >> shift; }

// Makes the table on first use, and doubles its index (rehashed from the
// hashes in the entries, without reading the records).
void grow(Table* t) {
  constexpr uint32_t kFirstShift = 22;  // 1024 entries
  if (!t->map) {
    t->map = new U_map;
    t->unfiled = new std::vector<U_symbol*>;
  }
  if (t->entries && t->shift <= 2) throw std::bad_alloc();
  uint32_t shift = t->entries ? t->shift - 1 : kFirstShift;
  uint32_t mask = (uint32_t(1) << (32 - shift)) - 1;
  // Zeroed: large ones come straight from the system, with no pass to clear them.
  Entry* entries = static_cast<Entry*>(std::calloc(size_t(mask) + 1, sizeof(Entry)));
  if (!entries) throw std::bad_alloc();
  if (t->entries) {
    for (uint32_t i = 0; i <= t->mask; ++i) {
      Entry e = t->entries[i];
      if (!e.ref) continue;
      uint32_t j = firstProbe(e.hash, shift);
      while (entries[j].ref) j = (j + 1) & mask;
      entries[j] = e;
    }
  }
  std::free(t->entries);
  t->entries = entries;
  t->mask = mask;
  t->shift = shift;
  // At most three quarters full: probes stay short, and always end at a
  // free entry.
  t->limit = (mask + 1) / 4 * 3;
}

U_symbol* intern(Table* t, const char16_t* name) {
  if (t->count >= t->limit) grow(t);
  size_t length = 0;
  uint32_t hash = U_symbol::hash(name, &length);
  uint32_t i = firstProbe(hash, t->shift);
  for (;; i = (i + 1) & t->mask) {
    Entry e = t->entries[i];
    if (!e.ref) break;
    if (e.hash != hash) continue;
    U_symbol* s = recordAt(e.ref);
    if (U_char::sameWcs(s->name_, name)) return s;
  }
  uint32_t ref = 0;
  U_symbol* record = newRecord(name, length, hash, &ref);
  t->entries[i] = Entry{hash, ref};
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
  uint32_t ref = 0;
  U_symbol* record = newRecord(name, length, hash, &ref);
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

namespace {

bool environmentSwitch(const char* name) {
  const char* value = std::getenv(name);
  return value && std::strcmp(value, "1") == 0;
}

}  // namespace

bool U::isAdminMode() { return environmentSwitch("CORVEL3D_ADMIN_MODE"); }

bool U::isQuorvMode() { return environmentSwitch("CORVEL3D_QUORV_MODE"); }
