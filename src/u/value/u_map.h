// U_map: the reference-counted, insertion-ordered hash map of the value
// library. Keys are integers, symbols, pointers and wide texts; an entry is
// never removed (clearing stores undefined in place), so an entry keeps its
// position. Up to 18 entries live in the map's inline node: its first
// U_map::kInlineSlots slots lie inside the map record, and the entry after
// them moves the node's slots to an 18-slot block. The 19th key spreads them
// over 10 buckets of nodes that hold 2, then 6, then 18 entries, and the
// buckets grow tenfold when the average chain holds 9 entries. The insertion
// order lives in a 29-bit link beside each key.
//
// Slot addresses: storing a value at a present key never moves a slot; adding
// a key may move the inline node's slots (to the block) and, in the bucket
// phase, a bucket node's slots when it fills and every slot when the buckets
// grow (U_map::bucketLayoutEpoch). A
// U_mapSlot* is therefore good until the next key is added to its map.
#pragma once

// Sanitizer builds give every record back at once, so that a stale use of a
// freed map is still caught (the pool of blocks does the same).
#if defined(__SANITIZE_ADDRESS__)
#define U_MAP_NO_RECYCLING 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define U_MAP_NO_RECYCLING 1
#endif
#endif

#ifndef U_VAL_H_INSIDE
#error "include u/u_val.h instead"
#endif

#include <concepts>

// A key in the form the nodes search for: kind code and payload. The integer
// payload is the 32-bit pattern, so payloads of one kind compare as 64 bits
// (wide texts excepted: they compare by content).
struct U_mapKey {
  enum Kind : uint32_t { KindNone = 0, KindInt = 1, KindSymbol = 2, KindPointer = 3, KindWcs = 4 };

  uint32_t kind = KindNone;
  uint64_t bits = 0;

  U_mapKey() = default;
  explicit U_mapKey(int32_t i) : kind(KindInt), bits(static_cast<uint32_t>(i)) {}
  explicit U_mapKey(const U_symbol* s) : kind(KindSymbol), bits(reinterpret_cast<uintptr_t>(s)) {}
  explicit U_mapKey(const void* p) : kind(KindPointer), bits(reinterpret_cast<uintptr_t>(p)) {}
  explicit U_mapKey(const char16_t* w) : kind(KindWcs), bits(reinterpret_cast<uintptr_t>(w)) {}
  U_mapKey(uint32_t k, uint64_t b) : kind(k), bits(b) {}

  // False for a value that cannot be a key (and for a null symbol or text).
  static bool fromVal(const U_val& v, U_mapKey* out);
  U_val toVal() const;
  // In line for ints and symbols (u_val.h), the keys of rows and
  // environments; the other kinds out of line.
  uint32_t hash() const;
  uint32_t hashOfOtherKind() const;
  bool isNull() const { return bits == 0 && (kind == KindSymbol || kind == KindWcs); }
  U_symbol* symbol() const { return reinterpret_cast<U_symbol*>(static_cast<uintptr_t>(bits)); }
  const char16_t* wcs() const { return reinterpret_cast<const char16_t*>(static_cast<uintptr_t>(bits)); }
};

struct U_mapSlot {
  U_val value;
  uint64_t key = 0;
  uint32_t kindAndLink = 0;  // kind in bits 29-31, link in bits 0-28

  static constexpr uint32_t kLinkBits = 29;
  static constexpr uint32_t kLinkMask = (uint32_t(1) << kLinkBits) - 1;

  uint32_t kind() const { return kindAndLink >> kLinkBits; }
  uint32_t link() const { return kindAndLink & kLinkMask; }
  U_mapKey mapKey() const { return U_mapKey(kind(), key); }
};

// A node holds up to 18 entries in slots_[0 .. used_ - 1]. Its storage is
// room its owner gives it (the map record's inline slots, or the bytes after
// a bucket node's header) or an 18-slot block of its own from the pool of
// small blocks; a node whose room is full takes such a block at its next
// append. A node made on its own starts with no room.
struct U_mapNode {
  static constexpr uint16_t kNumSlots = 18;
  static constexpr uint16_t kSameKeyKind = 1;
  // slots_ is a block of kNumSlots slots that the node gives back.
  static constexpr uint16_t kOwnsSlots = 2;
  // Slot 0 holds the symbol key U_parentEnv: set by the script evaluator on
  // the environments it makes (it reads the link onward there without a
  // compare of the key). Entries never move within a node nor change keys,
  // copies keep the flag with the entries, and reset clears it.
  static constexpr uint16_t kParentFirst = 4;
  // On a map's inline node in the bucket phase: a slot address of the map
  // (or a search that found none) was remembered with
  // U_map::rememberedLayoutEpoch, which must change when the map's slots
  // move or go away. Reset clears it (after the buckets are freed).
  static constexpr uint16_t kSlotsRemembered = 8;

  U_mapNode* nextInBucket_ = nullptr;
  U_mapNode* nextInList_ = nullptr;
  int32_t id_ = 0;
  uint16_t flags_ = kSameKeyKind;
  uint16_t used_ = 0;
  // Slots from used_ on hold nothing: they are made when a key is appended,
  // so that a new map (an environment per call) does not fill any more.
  U_mapSlot* slots_ = nullptr;
  uint16_t capacity_ = 0;
  // A bit for every key ever appended since the node was made or reset
  // (keyBit): a key whose bit is clear is not in the node, so a search for
  // it (a variable along a chain of environments) needs no pass over the
  // slots. Keys are never removed short of a reset, and a value cleared at a
  // key keeps its bit, so the bits only ever overstate.
  uint32_t keyBits_ = 0;

  static uint32_t keyBitIndex(uint64_t keyBits) { return uint32_t((keyBits * 0x9E3779B97F4A7C15ull) >> 59); }
  static uint32_t keyBit(uint64_t keyBits) { return uint32_t(1) << keyBitIndex(keyBits); }

  U_mapNode();
  // Room for capacity slots at storage, which outlives the node.
  U_mapNode(U_mapSlot* storage, uint16_t capacity);
  // A copy of the other node's entries and links, in a block of its own.
  U_mapNode(const U_mapNode& other);
  // The same in the given room, or in a block when the entries do not fit.
  U_mapNode(const U_mapNode& other, U_mapSlot* storage, uint16_t capacity);
  U_mapNode& operator=(const U_mapNode&) = delete;
  ~U_mapNode();

  // Bucket nodes: the header and its 18 slots in one block of the pool.
  static U_mapNode* newWithSlots();
  static U_mapNode* newCopyWithSlots(const U_mapNode& other);
  static void deleteWithSlots(U_mapNode* node);

  // The slot holding the key, or null (also for a null symbol or text).
  U_mapSlot* findSlot(const U_mapKey& key);
  const U_mapSlot* findSlot(const U_mapKey& key) const { return const_cast<U_mapNode*>(this)->findSlot(key); }

  // Status forms: Ok, or 1 (full, absent, slot not in use, not a key).
  int appendAtKey(const U_mapKey& key, const U_val& value);
  // appendAtKey without its checks, for a caller that knows the key is a
  // valid key the node does not hold and that the node has room for it
  // (used_ < capacity_). Inline (u_val.h): activations are made this way.
  inline void appendInRoom(const U_mapKey& key, const U_val& value);
  int replaceAtKey(const U_mapKey& key, const U_val& value, bool collect);
  int setAtKey(const U_mapKey& key, const U_val& value);
  int setAtKey(const U_val& key, const U_val& value);
  int clearAtKey(const U_mapKey& key, bool collect);
  int clearAtKey(const U_val& key, bool collect);
  int getValAtKey(const U_mapKey& key, U_val* out) const;
  int getValAtKey(const U_val& key, U_val* out) const;
  bool containsKey(const U_mapKey& key) const { return findSlot(key) != nullptr; }
  bool containsKey(const U_val& key) const;

  int keyAtSlot(uint32_t slot, U_val* out) const;
  int valAtSlot(uint32_t slot, U_val* out) const;
  int setValAtSlot(uint32_t slot, const U_val& value);
  int linkAtSlot(uint32_t slot, uint32_t* out) const;
  // A link that does not fit 29 bits stops the program.
  int setLinkAtSlot(uint32_t slot, uint32_t link);

  // Empties the node; its storage stays for the node's later entries.
  void reset();
  void releaseSharedValues();
  U_symbol* findSymbolKeyByName(const char16_t* name) const;
  // The same with hash = U_symbol::hash(name) worked out by the caller.
  U_symbol* findSymbolKeyByName(const char16_t* name, uint32_t hash) const;

  // Replace when present, else append; the collect flag goes to the replace.
  int store(const U_mapKey& key, const U_val& value, bool collect);

 private:
  void copyEntriesFrom(const U_mapNode& other);
  // Moves the entries to a block of kNumSlots slots (when the room is full).
  void growSlots();
};

class U_mapIterator;
class U_evaluator;

// Native functions of the script evaluator, as function maps hold them: the
// evaluator calls a native function with (its argument array, the map's
// U_funcConfig value, the evaluator), a macro function with (the whole form,
// the configuration, the evaluator).
using U_nativeFunction = void (*)(U_array* args, const U_val& config, U_evaluator* ev);
using U_macroFunction = void (*)(U_array* form, const U_val& config, U_evaluator* ev);

class U_map {
 public:
  // What a read of a small map touches comes first: the count, the phase,
  // the inline node and its slots lie together from the record's start, so
  // that reading a row of a few columns brings in as few lines as it can.
  // The fields of the bucket phase come after them.
  int32_t refCount_ = 1;
  uint32_t count_ = 0;
  uint32_t numBuckets_ = 0;
  uint16_t lastSlot_ = 0;
  // The function map's number (see functionSerial), high bits.
  uint16_t functionSerialHigh_ = 0;
  U_mapNode inlineNode_;
  // The inline node's room inside the record: most maps (rows of a few
  // columns, a call's environment) never hold more entries than this.
  static constexpr uint16_t kInlineSlots = 4;
  union {
    U_mapSlot inlineSlots_[kInlineSlots];
  };
  U_mapNode** buckets_ = nullptr;
  U_mapNode* firstNode_ = nullptr;
  U_mapNode** lastNodeLink_ = nullptr;
  U_mapNode* lastNode_ = nullptr;
  uint32_t nextNodeId_ = 0;
  uint32_t functionSerialLow_ = 0;

  // A number no other map of the process had (48 bits, counted from 1) for a
  // function map the program built, given when it is made; 0 for any other
  // map, copies included. A map's keys never move or go away while it keeps
  // its small node, so whoever read where a function map's keys sit may
  // trust that reading while the map at that address has the same number.
  uint64_t functionSerial() const { return uint64_t(functionSerialHigh_) << 32 | functionSerialLow_; }
  void giveFunctionSerial();

  // Allocation activity since start: they only grow, wrapping at 2^32.
  static constinit inline uint32_t numMapsAllocated = 0;
  static constinit inline uint32_t numSlotsUsed = 0;
  static constinit inline uint32_t numSlotsAllocated = 0;
  // Changes whenever the slots of a map in the bucket phase may move or go
  // away (buckets made, grown or freed, or a bucket node's slots moved to a
  // larger block): a slot address remembered with the
  // value it had is valid while the value is the same. (The inline node's
  // slots may move when a key is added; they are not covered.)
  static constinit inline uint32_t bucketLayoutEpoch = 0;
  // The same for the maps whose slots were remembered (see
  // rememberSlots): it changes with bucketLayoutEpoch when such a map's slots
  // may move or go away, and stays when only the slots of other maps do (a
  // table of rows growing), so that memories of the others' slots hold.
  static constinit inline uint32_t rememberedLayoutEpoch = 0;
  // Marks a map in the bucket phase whose slot addresses are about to be
  // remembered with rememberedLayoutEpoch.
  void rememberSlots() const { const_cast<U_mapNode&>(inlineNode_).flags_ |= U_mapNode::kSlotsRemembered; }

  // ---- Construction and lifetime (u_map.cpp) --------------------------------
  U_map();
  U_map(const U_map& other);
  U_map& operator=(const U_map&) = delete;
  ~U_map();

  static void release(U_map* m) {
    if (--m->refCount_ <= 0) free(m);
  }
  // Records come from the pool of small blocks (u_array_blocks.h): the
  // evaluator makes an environment for every call.
  static void* operator new(size_t bytes);
  static void operator delete(void* p);
  // operator new's way when no record freed lately waits: the pool.
  static void* newRecord(size_t bytes);
  // Destroys and frees a map whose count reached 0.
  static void free(U_map* m);
  // A new empty map, as new U_map makes it (the counts of allocations
  // included), in the record of a small map this thread freed lately when
  // there is one (see free): the evaluator makes and drops an environment
  // for every call.
  static U_map* newRecycled();
  // Frees a map of a garbage cycle whatever its count (the cycle collector).
  void destroy();
  // A copy with one reference; values shared one level.
  U_map* newClone() const { return new U_map(*this); }

  // ---- Storing --------------------------------------------------------------
  static bool isValidKey(const U_val& key);
  int setAtKey(const U_val& key, const U_val& value);
  void setAtKey(int32_t key, const U_val& value);
  void setAtKey(U_symbol* key, const U_val& value);
  void setAtKey(void* key, const U_val& value);
  // The text must stay alive and unchanged while the map holds it: a literal
  // or an interned text (U::internString), never an array's buffer.
  void setAtKey(const char16_t* key, const U_val& value);
  void setAtSymbol(U_symbol* key, const U_val& value) { setAtKey(key, value); }
  // Reals and booleans are not keys, and a map or array pointer is not meant
  // as a pointer key: such calls do not compile (wrap them in a U_val).
  template <class T>
  requires std::same_as<T, bool> || std::floating_point<T>
  void setAtKey(T, const U_val&) = delete;
  void setAtKey(U_map*, const U_val&) = delete;
  void setAtKey(U_array*, const U_val&) = delete;

  int clearAtKey(const U_val& key, bool collect);
  void clearAtKey(U_symbol* key, bool collect);

  // ---- Buckets ----------------------------------------------------------------
  int bucketIndex(const U_val& key, uint32_t* out) const;
  int insertInBucket(uint32_t bucket, const U_mapKey& key, const U_val& value, bool collect);
  void convertToBuckets();
  void growBuckets();
  void freeBuckets();
  // The slots of the bucket phase may move or go away: both epochs change,
  // rememberedLayoutEpoch only for a map whose slots were remembered.
  void layoutChanged() {
    ++bucketLayoutEpoch;
    if (inlineNode_.flags_ & U_mapNode::kSlotsRemembered) ++rememberedLayoutEpoch;
  }

  // The slot holding the key, or null: the lookup every read by key uses.
  U_mapSlot* findSlot(const U_mapKey& key);
  const U_mapSlot* findSlot(const U_mapKey& key) const { return const_cast<U_map*>(this)->findSlot(key); }

  // True for a literal (read-only storage) or an interned text: the wide
  // texts that may serve as keys.
  static bool isStableWcs(const char16_t* text);

  // ---- Access by key (u_map_access.cpp) -------------------------------------
  // Typed reads. Status forms (get..., ...Permissive) give Ok after writing the
  // output, else 1 with it untouched, so a caller may preset a default. Plain
  // forms give the result, or null / false. A key of a kind maps refuse, a
  // null symbol or a null text finds nothing. Map, array, symbol, text and
  // pointer results are borrowed: valid while the entry keeps its value. Text
  // results of a text array point into its own units, made contiguous first.
  int getArrayAtKey(const U_val& key, U_array** out) const;
  int getArrayAtKey(int32_t key, U_array** out) const;
  int getArrayAtKey(const U_symbol* key, U_array** out) const;
  U_array* arrayAtKey(const U_val& key) const;
  U_array* arrayAtKey(int32_t key) const;
  U_array* arrayAtKey(const U_symbol* key) const;

  int getMapAtKey(const U_val& key, U_map** out) const;
  int getMapAtKey(int32_t key, U_map** out) const;
  int getMapAtKey(const U_symbol* key, U_map** out) const;
  int getMapAtKey(const char16_t* key, U_map** out) const;
  U_map* mapAtKey(const U_val& key) const;
  U_map* mapAtKey(int32_t key) const;
  U_map* mapAtKey(const U_symbol* key) const;

  int getSymbolAtKey(int32_t key, U_symbol** out) const;
  int getSymbolAtKey(const U_symbol* key, U_symbol** out) const;
  int getSymbolAtKey(const void* key, U_symbol** out) const;
  U_symbol* symbolAtKey(const U_val& key) const;
  U_symbol* symbolAtKey(int32_t key) const;
  U_symbol* symbolAtKey(const U_symbol* key) const;
  U_symbol* symbolAtKey(const void* key) const;

  // Only a raw pointer value (null included); maps, arrays and texts are not.
  int getPointerAtKey(int32_t key, void** out) const;
  int getPointerAtKey(const U_symbol* key, void** out) const;
  int getPointerAtKey(const void* key, void** out) const;

  // Only a borrowed wide text.
  int getRawWcsAtKey(const U_symbol* key, const char16_t** out) const;
  int getRawWcsAtKey(const char16_t* key, const char16_t** out) const;
  const char16_t* rawWcsAtKey(const U_symbol* key) const;

  // A borrowed wide text or a text array (no other array).
  int getWcsAtKey(const U_val& key, const char16_t** out) const;
  int getWcsAtKey(const U_symbol* key, const char16_t** out) const;
  const char16_t* wcsAtKey(int32_t key) const;
  const char16_t* wcsAtKey(const U_symbol* key) const;
  const char16_t* wcsAtKey(const char16_t* key) const;

  // The truth of any value (U_val::isTruthy).
  int boolAtKeyPermissive(int32_t key, bool* out) const;
  int boolAtKeyPermissive(const U_symbol* key, bool* out) const;
  int boolAtKeyPermissive(const void* key, bool* out) const;
  bool boolAtKey(const U_val& key) const;
  bool boolAtKey(int32_t key) const;
  bool boolAtKey(const U_symbol* key) const;
  bool boolAtKey(const void* key) const;

  // An int, or a real truncated toward zero (U::truncateDoubleToInt).
  int intAtKeyPermissive(const U_val& key, int32_t* out) const;
  int intAtKeyPermissive(int32_t key, int32_t* out) const;
  int intAtKeyPermissive(const U_symbol* key, int32_t* out) const;
  int intAtKeyPermissive(const void* key, int32_t* out) const;
  int intAtKeyPermissive(const char16_t* key, int32_t* out) const;

  // A real, or an int converted exactly.
  int doubleAtKeyPermissive(const U_val& key, double* out) const;
  int doubleAtKeyPermissive(int32_t key, double* out) const;
  int doubleAtKeyPermissive(const U_symbol* key, double* out) const;

  // Copies of the stored value (a map or array in it gains a reference). A
  // stored undefined is Ok with undefined.
  int getValAtKey(const U_val& key, U_val* out) const;
  int getValAtKey(int32_t key, U_val* out) const;
  int getValAtKey(const U_symbol* key, U_val* out) const;
  int getValAtKey(const void* key, U_val* out) const;
  int getValAtKey(const char16_t* key, U_val* out) const;
  U_val valAtKey(const U_val& key) const;
  U_val valAtKey(int32_t key) const;
  U_val valAtKey(const U_symbol* key) const;
  U_val valAtKey(const char16_t* key) const;

  // True while an entry with the key exists, whatever it holds.
  bool containsKey(const U_val& key) const;
  bool containsKey(int32_t key) const;
  bool containsKey(const U_symbol* key) const;
  bool containsKey(const void* key) const;
  bool containsKey(const char16_t* key) const;

  // The value at the key; when that is undefined the default is stored there
  // (a refused key stores nothing) and returned.
  U_val getOrSetAtKey(const U_val& key, const U_val& dflt);

  // Reals and booleans are never keys, and a map or array pointer is not
  // meant as a pointer key: without these, a real would find the int key it
  // converts to. Wrap such a key in a U_val to have it reported missing.
#define U_MAP_REFUSE_KEY_TYPES(name) \
  template <class T, class... Rest> \
  requires std::same_as<T, bool> || std::floating_point<T> || std::same_as<T, U_map*> || std::same_as<T, U_array*> \
  void name(T, Rest&&...) const = delete;
  U_MAP_REFUSE_KEY_TYPES(getArrayAtKey)
  U_MAP_REFUSE_KEY_TYPES(arrayAtKey)
  U_MAP_REFUSE_KEY_TYPES(getMapAtKey)
  U_MAP_REFUSE_KEY_TYPES(mapAtKey)
  U_MAP_REFUSE_KEY_TYPES(getSymbolAtKey)
  U_MAP_REFUSE_KEY_TYPES(symbolAtKey)
  U_MAP_REFUSE_KEY_TYPES(getPointerAtKey)
  U_MAP_REFUSE_KEY_TYPES(wcsAtKey)
  U_MAP_REFUSE_KEY_TYPES(boolAtKeyPermissive)
  U_MAP_REFUSE_KEY_TYPES(boolAtKey)
  U_MAP_REFUSE_KEY_TYPES(intAtKeyPermissive)
  U_MAP_REFUSE_KEY_TYPES(doubleAtKeyPermissive)
  U_MAP_REFUSE_KEY_TYPES(getValAtKey)
  U_MAP_REFUSE_KEY_TYPES(valAtKey)
  U_MAP_REFUSE_KEY_TYPES(containsKey)
#undef U_MAP_REFUSE_KEY_TYPES

  // ---- Script definitions (u_map_builtin.cpp) ---------------------------------
  // Binds name in env to a new function map (U_funcEvalArgs, U_funcPointer
  // when function is given, U_macroFuncPointer when macro is given, u_name,
  // U_funcConfig) and records the function's label for traces.
  static void defineBuiltin(U_map* env, U_symbol* name, U_nativeFunction function, bool evalArgs, U_macroFunction macro,
                            const U_val& config);

  // ---- Copy logging (the script's debug switch) ------------------------------
  static U_val setCopyLogging(const U_array& args);
  static bool copyLogging() { return copyLogging_; }

  // ---- Walking and statistics (u_map_iteration.cpp) ---------------------------
  U_mapIterator begin() const;
  uint32_t length() const { return count_; }
  static U_map* newFromPairs(const U_array* pairs);
  int setFromPairs(const U_array* pairs);
  U_symbol* findSymbolKeyByName(const char16_t* name) const;

  // ---- Equality and ordering (u_val_compare.cpp) -------------------------------
  // Entry order matters here.
  static bool equal(const U_map* m, const U_map* n);
  int compareKeysFrom(const U_map* other, int sign, int flags) const;
  // Sets of flags: a key is set when its value is neither undefined nor false.
  bool isBooleanSubsetOf(const U_map* other) const;

  // ---- Reference cycles (u_cycles.cpp) -------------------------------------
  // Drops one reference, freeing a cycle that only this reference kept alive.
  static void releaseCollectingCycles(U_map* m);

  // The display forms of the values, in insertion order, joined by the
  // separator (lower-cased when asked) into the buffer of n units with its 0;
  // 1 and the buffer untouched when they do not fit (u_map_join.cpp).
  int joinValuesIntoWcs(char16_t* buffer, uint32_t n, const char16_t* separator, bool lowerCase) const;
  static int testCycles();

  // ---- Workloads (u_map_self_test_support.cpp) -----------------------------------------
  static int exerciseBigMap(uint32_t seed, uint32_t count, bool fill, U_map** place, U_map* check, bool lookupOnly);
  static int exerciseBigMaps(uint32_t limit, int step, bool printDots, uint32_t repeats);

  // ---- Native objects (u_object.cpp) -------------------------------------------
  // An object map holds u_objectType (a symbol), u_objectPointer and
  // u_objectApi (pointer values). It carries the object only after the attach
  // path registered it (u_object_api.h); the object hears of the attachment,
  // of each copy of the map and, once, of the map no longer carrying it.
  static U_map* newObjectMap(U_symbol* type, void* object, U_objectApi* api);
  // Type and pointer only: native code reads the pointer back by type, and no
  // operation of the object is ever called through the map.
  static U_map* newObjectMapWithoutApi(U_symbol* type, void* object);
  // Sets the three entries and tells the object; an object the map carried
  // before is released first (unless it is the same one). Always 0.
  int attachObject(U_symbol* type, void* object, U_objectApi* api);
  // 1 for a null map. Stores the pointer without telling the object; null
  // detaches the object (its owner is destroying it).
  static int setObjectPointer(U_map* map, void* object);
  // Ok and the registered pointer, or Ok and null after a release or detach;
  // 1 when the entry is missing, not a pointer, or not registered.
  int getObjectPointer(void** out) const;
  int getObjectApi(U_objectApi** out) const;
  // 1 for a null map or another type; else as getObjectPointer.
  static int getObjectPointerOfType(const U_map* map, U_symbol* type, void** out);
  static bool isApiObject(const U_map* map);
  // Tells a carried object, once, that the map no longer carries it, and
  // stores a null u_objectPointer.
  void releaseObject();
  // The copy step (the map is a fresh copy of source): the object decides what
  // the copy carries.
  void copyObjectFrom(const U_map& source);
  // Destruction: releases a carried object and forgets the registration.
  void dropObject();

  // ---- Deep copies, merges and substitutions (u_deep_*.cpp) --------------------
  // The walks refuse a structure in which a map or array contains itself or
  // that nests deeper than U_deep::kMaxNesting: null or status 1, nothing
  // changed. Entries under the reserved object keys are never merged into or
  // substituted.
  U_map* newCloneDeep() const;
  // Merges other into this map: nested maps are merged, other values replaced
  // by deep copies, undefined ones skipped. 1 (unchanged) when refused.
  int mergeDeep(const U_map* other);
  // Replaces the leaf values below this map that are keys of substitutions
  // by their values there. Ok, or 1 when refused.
  int applySubstitutionsDeep(const U_map* substitutions);
  // A deep copy with every real rounded; null when refused.
  U_map* newRounded(uint32_t decimals) const;
  // Self-tests (u_deep_self_tests.cpp, u_object_self_tests.cpp).
  static int testNewCloneDeep();
  static int testApplySubstitutionsDeep();
  static int testApiObjects();

  // ---- Built-in self-tests (u_map_self_tests.cpp) -------------------------------
  static int testBasics();
  static int testMapOfMaps();
  static int testEmptyStringKeys();
  static int testIteratorCoverage();
  static int testStructSizes();
  static int testBigMaps();

 private:
  void store(const U_mapKey& key, const U_val& value, bool collect);
  void appendNodeToChain(uint32_t bucket, U_mapNode* node);
  static constinit inline bool copyLogging_ = false;
};

// A cursor over a map's entries in the order their keys were first stored.
// It holds no reference to the map; adding a key ends its validity.
class U_mapIterator {
 public:
  U_array* nodes_ = nullptr;  // bucket phase: every node, indexed by id
  U_mapNode* node_ = nullptr;
  int32_t slot_ = 0;

  U_mapIterator() = default;
  explicit U_mapIterator(U_mapNode* node);
  U_mapIterator(const U_mapIterator& other);
  U_mapIterator(U_mapIterator&& other) noexcept;
  U_mapIterator& operator=(const U_mapIterator& other);
  U_mapIterator& operator=(U_mapIterator&& other) noexcept;
  ~U_mapIterator();

  bool atEnd() const { return node_ == nullptr; }
  int next();
  U_val getKey() const;
  U_val getValue() const;
  int copyValue(U_val* destination) const;
  int getMapValue(U_map** out) const;
  int getSymbolValue(U_symbol** out) const;
  int intValuePermissive(int32_t* out) const;
  int doubleValuePermissive(double* out) const;
  int setValue(const U_val& value);

 private:
  const U_val* current() const { return node_ ? &node_->slots_[slot_].value : nullptr; }
};

// Logs, when its scope ends, how much map storage was allocated meanwhile.
struct U_mapStats {
  uint32_t numMapsAllocated;
  uint32_t numSlotsUsed;
  uint32_t numSlotsAllocated;
  const char16_t* label;

  explicit U_mapStats(const char16_t* label);
  ~U_mapStats() { log(); }
  U_mapStats(const U_mapStats&) = delete;
  U_mapStats& operator=(const U_mapStats&) = delete;

  // The three differences since the snapshot, in field order.
  void differences(int32_t out[3]) const;
  void log() const;
};

// Records of small maps freed lately on this thread (see U_map::free), taken
// again by operator new before it asks the pool; emptied when the thread ends.
struct U_mapRecycledRecords {
  static constexpr uint32_t kMax = 8;
  U_map* records[kMax];
  uint32_t count;
  // How many records may be kept: 0 until the first is (the thread's end is
  // then armed to give them back), kMax while they may be, 0 again once the
  // thread's end gave them back. A free keeps its record while count is
  // below it, with one test.
  uint32_t limit;
  // Set once records are kept: the thread's end gives them back. After that,
  // records go back to the pool at once.
  bool armed;
  bool closed;
};
inline thread_local constinit U_mapRecycledRecords u_mapRecycledRecords{};

// The constructors and the record's allocation are in line: the evaluator
// makes an environment for every call.
inline U_mapNode::U_mapNode(U_mapSlot* storage, uint16_t capacity) : slots_(storage), capacity_(capacity) {
  U_map::numSlotsAllocated += kNumSlots;
}

inline U_map::U_map() : inlineNode_(inlineSlots_, kInlineSlots) { ++numMapsAllocated; }

// A kept record first (see free): the one freed last, as the pool would
// give it.
inline void* U_map::operator new(size_t bytes) {
  U_mapRecycledRecords& r = u_mapRecycledRecords;
  if (r.count > 0 && bytes == sizeof(U_map)) return r.records[--r.count];
  return newRecord(bytes);
}

// A kept record is made new in place: it is still the map free left (no
// destructor ran), so only what a map may change while it keeps its inline
// node is set again. Such a map never had buckets (free keeps no other), so
// its bucket fields, the inline node's links and id and lastSlot_ are as a
// new map has them; free put back the node's own room when the map had moved
// its slots to a block. The counts of allocations move as for new U_map.
inline U_map* U_map::newRecycled() {
  U_mapRecycledRecords& r = u_mapRecycledRecords;
  if (r.count == 0) return new U_map;
  U_map* m = r.records[--r.count];
  m->refCount_ = 1;
  m->count_ = 0;
  m->functionSerialHigh_ = 0;
  m->functionSerialLow_ = 0;
  m->inlineNode_.flags_ = U_mapNode::kSameKeyKind;
  m->inlineNode_.used_ = 0;
  m->inlineNode_.keyBits_ = 0;
  ++numMapsAllocated;
  numSlotsAllocated += U_mapNode::kNumSlots;
  return m;
}
