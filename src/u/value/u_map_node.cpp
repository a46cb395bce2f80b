// Map nodes: 18 slots filled from 0 upward and never vacated. Every keyed
// operation shares one search; a node whose keys all have one kind compares
// payloads without looking at each slot's kind.
#include <new>

#include "u/array/u_array_blocks.h"
#include "u/text/u_char.h"
#include "u/value/u_val.h"

namespace {

const char16_t* slotText(const U_mapSlot& s) {
  return reinterpret_cast<const char16_t*>(static_cast<uintptr_t>(s.key));
}
U_symbol* slotSymbol(const U_mapSlot& s) { return reinterpret_cast<U_symbol*>(static_cast<uintptr_t>(s.key)); }

constexpr size_t kSlotBytes = U_mapNode::kNumSlots * sizeof(U_mapSlot);
// A bucket node's first slots follow its header in the same block. A map in
// the bucket phase holds 0.9 to 9 keys per bucket on average, and one keyed
// by consecutive ints about two: the room is two slots (a block of the
// 128-byte class instead of 616 bytes for all 18), and a node that fills
// it moves its slots to a block of kMidSlots, then to one of all 18.
constexpr uint16_t kBucketRoom = 2;
constexpr uint16_t kMidSlots = 6;
constexpr size_t kNodeWithRoomBytes = sizeof(U_mapNode) + kBucketRoom * sizeof(U_mapSlot);
static_assert(sizeof(U_mapNode) % alignof(U_mapSlot) == 0, "slots after a node header stay aligned");
static_assert(kSlotBytes <= U_arrayBlocks::kMapNodeBytes &&
                  sizeof(U_mapNode) + kSlotBytes <= U_arrayBlocks::kMapNodeBytes,
              "map slot blocks outgrew their block class");
static_assert(kNodeWithRoomBytes <= 128 && kMidSlots * sizeof(U_mapSlot) <= U_arrayBlocks::kMapRecordBytes,
              "a bucket node's room and its middle slot block fit the small classes");

void* takeBlock(size_t bytes) {
  void* p = U_arrayBlocks::take(bytes);
  if (!p) throw std::bad_alloc();
  return p;
}

}  // namespace

U_mapNode::U_mapNode() { U_map::numSlotsAllocated += kNumSlots; }

U_mapNode::U_mapNode(const U_mapNode& other) : U_mapNode(other, nullptr, 0) {}

U_mapNode::U_mapNode(const U_mapNode& other, U_mapSlot* storage, uint16_t capacity)
    : nextInBucket_(other.nextInBucket_),
      nextInList_(other.nextInList_),
      id_(other.id_),
      flags_(static_cast<uint16_t>(other.flags_ & ~kOwnsSlots)),
      slots_(storage),
      capacity_(capacity) {
  U_map::numSlotsAllocated += kNumSlots;
  copyEntriesFrom(other);
}

void U_mapNode::copyEntriesFrom(const U_mapNode& other) {
  if (other.used_ > capacity_) {
    slots_ = static_cast<U_mapSlot*>(takeBlock(kSlotBytes));
    capacity_ = kNumSlots;
    flags_ |= kOwnsSlots;
  }
  for (uint32_t i = 0; i < other.used_; ++i) new (&slots_[i]) U_mapSlot(other.slots_[i]);
  used_ = other.used_;
  keyBits_ = other.keyBits_;
  U_map::numSlotsUsed += used_;
}

// Slots beyond used_ were never made or were emptied by reset.
U_mapNode::~U_mapNode() {
  for (uint32_t i = 0; i < used_; ++i) slots_[i].~U_mapSlot();
  if (flags_ & kOwnsSlots) U_arrayBlocks::give(slots_);
}

U_mapNode* U_mapNode::newWithSlots() {
  void* raw = takeBlock(kNodeWithRoomBytes);
  return new (raw) U_mapNode(reinterpret_cast<U_mapSlot*>(static_cast<char*>(raw) + sizeof(U_mapNode)), kBucketRoom);
}

// A copy's room holds all of the other node's entries: two slots, the
// middle size or all 18, in the block of its header.
U_mapNode* U_mapNode::newCopyWithSlots(const U_mapNode& other) {
  uint16_t room = other.used_ <= kBucketRoom ? kBucketRoom : other.used_ <= kMidSlots ? kMidSlots : kNumSlots;
  void* raw = takeBlock(sizeof(U_mapNode) + room * sizeof(U_mapSlot));
  return new (raw) U_mapNode(other, reinterpret_cast<U_mapSlot*>(static_cast<char*>(raw) + sizeof(U_mapNode)), room);
}

void U_mapNode::deleteWithSlots(U_mapNode* node) {
  if (!node) return;
  node->~U_mapNode();
  U_arrayBlocks::give(node);
}

// The entries keep their order and positions; only their addresses change.
// A map's inline node moves to all 18 slots at once; a bucket node, whose
// room holds two, to the middle size first.
void U_mapNode::growSlots() {
  const uint16_t capacity = capacity_ == kBucketRoom ? kMidSlots : kNumSlots;
  auto* block = static_cast<U_mapSlot*>(takeBlock(capacity * sizeof(U_mapSlot)));
  for (uint32_t i = 0; i < used_; ++i) {
    new (&block[i]) U_mapSlot(std::move(slots_[i]));
    slots_[i].~U_mapSlot();
  }
  if (flags_ & kOwnsSlots) U_arrayBlocks::give(slots_);
  slots_ = block;
  capacity_ = capacity;
  flags_ |= kOwnsSlots;
}

U_mapSlot* U_mapNode::findSlot(const U_mapKey& key) {
  if (used_ == 0 || key.kind == U_mapKey::KindNone || key.isNull()) return nullptr;
  bool same = flags_ & kSameKeyKind;
  if (same && slots_[0].kind() != key.kind) return nullptr;
  if (key.kind == U_mapKey::KindWcs) {
    for (uint32_t i = 0; i < used_; ++i)
      if ((same || slots_[i].kind() == key.kind) && U_char::sameWcs(slotText(slots_[i]), key.wcs())) return &slots_[i];
    return nullptr;
  }
  for (uint32_t i = 0; i < used_; ++i)
    if ((same || slots_[i].kind() == key.kind) && slots_[i].key == key.bits) return &slots_[i];
  return nullptr;
}

int U_mapNode::appendAtKey(const U_mapKey& key, const U_val& value) {
  if (used_ == kNumSlots || key.kind == U_mapKey::KindNone || key.isNull()) return 1;
#ifndef NDEBUG
  if (key.kind == U_mapKey::KindWcs) U_VERIFY(U_map::isStableWcs(key.wcs()));
#endif
  if (used_ == capacity_) {
    U_val held(value);  // it may live in a slot that moves
    growSlots();
    return appendAtKey(key, held);
  }
  appendInRoom(key, value);
  return Ok;
}

int U_mapNode::replaceAtKey(const U_mapKey& key, const U_val& value, bool collect) {
  U_mapSlot* s = findSlot(key);
  if (!s) return 1;
  if (!collect) {
    s->value = value;
    return Ok;
  }
  // The new value may live only inside the old one: hold it first.
  U_val fresh(value);
  U_val old(std::move(s->value));
  old.releaseCollecting();
  old.tag_ = U_val::TagUndefined;
  s->value = std::move(fresh);
  return Ok;
}

int U_mapNode::store(const U_mapKey& key, const U_val& value, bool collect) {
  if (key.kind == U_mapKey::KindNone || key.isNull()) return 1;
  if (used_ > 0 && replaceAtKey(key, value, collect) == Ok) return Ok;
  return appendAtKey(key, value);
}

int U_mapNode::setAtKey(const U_mapKey& key, const U_val& value) { return store(key, value, false); }

int U_mapNode::setAtKey(const U_val& key, const U_val& value) {
  U_mapKey k;
  return U_mapKey::fromVal(key, &k) ? store(k, value, false) : 1;
}

int U_mapNode::clearAtKey(const U_mapKey& key, bool collect) { return store(key, U_val(), collect); }

int U_mapNode::clearAtKey(const U_val& key, bool collect) {
  U_mapKey k;
  return U_mapKey::fromVal(key, &k) ? store(k, U_val(), collect) : 1;
}

int U_mapNode::getValAtKey(const U_mapKey& key, U_val* out) const {
  const U_mapSlot* s = findSlot(key);
  if (!s) return 1;
  *out = s->value;
  return Ok;
}

int U_mapNode::getValAtKey(const U_val& key, U_val* out) const {
  U_mapKey k;
  return U_mapKey::fromVal(key, &k) ? getValAtKey(k, out) : 1;
}

bool U_mapNode::containsKey(const U_val& key) const {
  U_mapKey k;
  return U_mapKey::fromVal(key, &k) && findSlot(k);
}

// ---- Slots ---------------------------------------------------------------------------

int U_mapNode::keyAtSlot(uint32_t slot, U_val* out) const {
  if (slot >= used_) return 1;
  *out = slots_[slot].mapKey().toVal();
  return Ok;
}

int U_mapNode::valAtSlot(uint32_t slot, U_val* out) const {
  if (slot >= used_) return 1;
  *out = slots_[slot].value;
  return Ok;
}

int U_mapNode::setValAtSlot(uint32_t slot, const U_val& value) {
  if (slot >= used_) return 1;
  slots_[slot].value = value;
  return Ok;
}

int U_mapNode::linkAtSlot(uint32_t slot, uint32_t* out) const {
  if (slot >= used_) return 1;
  *out = slots_[slot].link();
  return Ok;
}

int U_mapNode::setLinkAtSlot(uint32_t slot, uint32_t link) {
  if (slot >= used_) return 1;
  // A larger position would overwrite the key kind beside it.
  if (link > U_mapSlot::kLinkMask)
    U_PANIC(u"U_map: entry position does not fit the 29-bit link: ", U_val(static_cast<double>(link)));
  U_mapSlot& s = slots_[slot];
  s.kindAndLink = (s.kindAndLink & ~U_mapSlot::kLinkMask) | link;
  return Ok;
}

// ---- Whole node ------------------------------------------------------------------------

void U_mapNode::reset() {
  // The node is empty before any value goes, so a release that reads the map
  // sees a consistent node.
  uint32_t n = used_;
  used_ = 0;
  id_ = 0;
  keyBits_ = 0;
  flags_ = static_cast<uint16_t>(kSameKeyKind | (flags_ & kOwnsSlots));
  nextInBucket_ = nullptr;
  nextInList_ = nullptr;
  for (uint32_t i = 0; i < n; ++i) {
    U_val doomed(std::move(slots_[i].value));
    slots_[i].key = 0;
    slots_[i].kindAndLink = 0;
  }
}

void U_mapNode::releaseSharedValues() {
  for (uint32_t i = 0; i < used_; ++i)
    if (slots_[i].value.tag_ == U_val::TagSharedPtr) slots_[i].value = U_val();
}

U_symbol* U_mapNode::findSymbolKeyByName(const char16_t* name) const {
  return name ? findSymbolKeyByName(name, U_symbol::hash(name)) : nullptr;
}

U_symbol* U_mapNode::findSymbolKeyByName(const char16_t* name, uint32_t hash) const {
  if (!name || used_ == 0) return nullptr;
  bool same = flags_ & kSameKeyKind;
  if (same && slots_[0].kind() != U_mapKey::KindSymbol) return nullptr;
  for (uint32_t i = 0; i < used_; ++i) {
    if (!same && slots_[i].kind() != U_mapKey::KindSymbol) continue;
    U_symbol* s = slotSymbol(slots_[i]);
    if (s->hash_ == hash && U_char::sameWcs(s->name_, name)) return s;
  }
  return nullptr;
}
