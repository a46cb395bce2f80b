// Map storage: the inline phase, conversion to buckets, tenfold growth, the
// insertion-order links, storing and clearing, copying and destruction.
#include <new>
#include <vector>

#include "u/array/u_array_blocks.h"
#include "u/value/u_flat_free.h"
#include "u/value/u_symbols.h"
#include "u/value/u_val.h"

namespace {

// Copies of a map log from here; tools that read the log know the place.
constexpr const char* kLogFile = "u_map.cpp";
constexpr int kCopyLogLine = 161;

constexpr uint32_t kInitialBuckets = 10;
constexpr uint32_t kMaxEntriesPerBucket = 9;

uint64_t capacityFor(uint32_t numBuckets) { return uint64_t(kMaxEntriesPerBucket) * numBuckets; }

// The nodes of the list, indexed by id.
std::vector<U_mapNode*> listNodes(U_mapNode* first) {
  std::vector<U_mapNode*> nodes;
  for (U_mapNode* n = first; n; n = n->nextInList_) nodes.push_back(n);
  return nodes;
}

}  // namespace

// ---- Construction and lifetime -----------------------------------------------

U_map::U_map(const U_map& other)
    : count_(other.count_),
      numBuckets_(other.numBuckets_),
      lastSlot_(other.lastSlot_),
      inlineNode_(other.inlineNode_, inlineSlots_, kInlineSlots),
      nextNodeId_(other.nextNodeId_) {
  ++numMapsAllocated;
  if (copyLogging_) U::log(kLogFile, kCopyLogLine, U_array{U_val(static_cast<int32_t>(count_))});
  if (other.buckets_) {
    // Copies keep their ids, slots and links; the list is rebuilt in id order.
    buckets_ = new U_mapNode*[numBuckets_]();
    std::vector<U_mapNode*> byId(nextNodeId_, nullptr);
    for (uint32_t b = 0; b < numBuckets_; ++b) {
      U_mapNode** link = &buckets_[b];
      for (const U_mapNode* n = other.buckets_[b]; n; n = n->nextInBucket_) {
        U_mapNode* copy = U_mapNode::newCopyWithSlots(*n);
        copy->nextInBucket_ = nullptr;
        copy->nextInList_ = nullptr;
        *link = copy;
        link = &copy->nextInBucket_;
        U_VERIFY(uint32_t(n->id_) < nextNodeId_);
        byId[n->id_] = copy;
      }
    }
    lastNodeLink_ = &firstNode_;
    for (U_mapNode* copy : byId) {
      U_VERIFY(copy != nullptr);
      *lastNodeLink_ = copy;
      lastNodeLink_ = &copy->nextInList_;
    }
    lastNode_ = other.lastNode_ ? byId[other.lastNode_->id_] : nullptr;
  }
  // With every entry in place, a carried object decides what the copy holds.
  copyObjectFrom(other);
}

// The object hears of the map's end while the map is still whole.
U_map::~U_map() {
  dropObject();
  freeBuckets();
}

static_assert(sizeof(U_map) <= U_arrayBlocks::kMapRecordBytes, "a map record outgrew its block class");

void* U_map::newRecord(size_t bytes) {
  void* p = U_arrayBlocks::take(bytes);
  if (!p) throw std::bad_alloc();
  return p;
}

void U_map::operator delete(void* p) { U_arrayBlocks::give(p); }

namespace {

// Gives the kept records back when the thread ends.
struct RecycledRecordsReaper {
  bool armed = false;
  ~RecycledRecordsReaper() {
    U_mapRecycledRecords& r = u_mapRecycledRecords;
    r.closed = true;
    r.limit = 0;
    while (r.count > 0) U_arrayBlocks::give(r.records[--r.count]);
  }
};
thread_local RecycledRecordsReaper recycledRecordsReaper;

// recycleRecord's way when the records kept are at their limit: the first
// record a thread keeps arms the thread's end (and raises the limit); a
// thread whose end gave them back, or that keeps kMax already, gives it back.
[[gnu::noinline]] void recycleRecordPastLimit(U_map* m) {
#ifndef U_MAP_NO_RECYCLING
  U_mapRecycledRecords& r = u_mapRecycledRecords;
  if (!r.armed && !r.closed) {
    r.armed = true;
    recycledRecordsReaper.armed = true;
    r.limit = U_mapRecycledRecords::kMax;
    r.records[r.count++] = m;
    return;
  }
#endif
  U_map::operator delete(m);
}

// The record of a map whose values are let go and whose slots are back in
// the record: kept for the next map made (operator new's constructor then
// sets every field, as for a block from the pool; U_map::newRecycled those
// a map may have changed), or given back.
[[gnu::always_inline]] inline void recycleRecord(U_map* m) {
  U_mapRecycledRecords& r = u_mapRecycledRecords;
  if (r.count < r.limit) {
    r.records[r.count++] = m;
    return;
  }
  recycleRecordPastLimit(m);
}

// The bit of the key u_objectPointer in a node's key bits (U_mapNode::keyBit),
// worked out once: never 0 once it is.
constinit uint32_t objectKeyBitMemo = 0;

[[gnu::noinline]] uint32_t objectKeyBit() {
  objectKeyBitMemo = U_mapNode::keyBit(reinterpret_cast<uintptr_t>(S::u_objectPointer.get()));
  return objectKeyBitMemo;
}

}  // namespace

// Through the flat queue, so that freeing deeply nested maps does not recurse.
// A small map (an activation's environment, as a rule) whose values all
// outlive it and that never held an object (registering one stores the
// object pointer key, and keys stay) goes at once: its end only takes a
// reference off each value, as its node's destructor would, and gives its
// blocks back (its record may be kept for U_map::newRecycled); the map's
// own destructor would find nothing to do.
void U_map::free(U_map* m) {
  U_mapNode& node = m->inlineNode_;
  if (!m->buckets_) {
    // The node's key bits tell at once of a map that never held the key (an
    // activation's, as a rule); only a map whose bits say it might is searched.
    uint32_t objectBit = objectKeyBitMemo;
    if (!objectBit) objectBit = objectKeyBit();
    bool object = false;
    if (node.keyBits_ & objectBit) {
      const uint64_t objectKey = reinterpret_cast<uintptr_t>(S::u_objectPointer.get());
      for (uint32_t i = 0; i < node.used_ && !object; ++i)
        object = node.slots_[i].key == objectKey && node.slots_[i].kind() == U_mapKey::KindSymbol;
    }
    // The slots hold nothing to destroy after their values are let go.
    if (!object &&
        U::dropReferencesFreeingNothing(node.used_, [&node](uint32_t i) -> U_val& { return node.slots_[i].value; })) {
      if (node.flags_ & U_mapNode::kOwnsSlots) {
        // The record's own room again, as a kept record is taken.
        U_arrayBlocks::give(node.slots_);
        node.slots_ = m->inlineSlots_;
        node.capacity_ = kInlineSlots;
        node.flags_ &= ~U_mapNode::kOwnsSlots;
      }
      recycleRecord(m);
      return;
    }
  }
  U::freeFlat(m, [](void* doomed) { delete static_cast<U_map*>(doomed); });
}

void U_map::destroy() {
  if (firstNode_) {
    for (U_mapNode* n = firstNode_; n; n = n->nextInList_) n->releaseSharedValues();
  } else {
    inlineNode_.releaseSharedValues();
  }
  delete this;
}

void U_map::freeBuckets() {
  if (buckets_) layoutChanged();
  U_mapNode* n = firstNode_;
  U_mapNode** buckets = buckets_;
  // Detached first: releasing a value may run code that reads this map.
  buckets_ = nullptr;
  firstNode_ = nullptr;
  lastNodeLink_ = nullptr;
  lastNode_ = nullptr;
  lastSlot_ = 0;
  numBuckets_ = 0;
  nextNodeId_ = 0;
  count_ = inlineNode_.used_;
  while (n) {
    U_mapNode* next = n->nextInList_;
    U_mapNode::deleteWithSlots(n);
    n = next;
  }
  delete[] buckets;
}

// ---- Storing -------------------------------------------------------------------

int U_map::setAtKey(const U_val& key, const U_val& value) {
  U_mapKey k;
  if (!U_mapKey::fromVal(key, &k)) return 1;
  store(k, value, false);
  return Ok;
}

void U_map::setAtKey(int32_t key, const U_val& value) { store(U_mapKey(key), value, false); }
void U_map::setAtKey(U_symbol* key, const U_val& value) {
  if (key) store(U_mapKey(static_cast<const U_symbol*>(key)), value, false);
}
void U_map::setAtKey(void* key, const U_val& value) { store(U_mapKey(static_cast<const void*>(key)), value, false); }
void U_map::setAtKey(const char16_t* key, const U_val& value) {
  if (key) store(U_mapKey(key), value, false);
}

int U_map::clearAtKey(const U_val& key, bool collect) {
  U_mapKey k;
  if (!U_mapKey::fromVal(key, &k)) return 1;
  store(k, U_val(), collect);
  return Ok;
}

void U_map::clearAtKey(U_symbol* key, bool collect) {
  if (key) store(U_mapKey(static_cast<const U_symbol*>(key)), U_val(), collect);
}

void U_map::store(const U_mapKey& key, const U_val& value, bool collect) {
  if (numBuckets_ == 0) {
    uint32_t before = inlineNode_.used_;
    if (inlineNode_.store(key, value, collect) == Ok) {
      count_ += inlineNode_.used_ - before;
      return;
    }
    // A new key and a full node. The value may live in a slot that the
    // conversion empties.
    U_val held(value);
    convertToBuckets();
    store(key, held, collect);
    return;
  }
  uint32_t bucket = key.hash() % numBuckets_;
  if (insertInBucket(bucket, key, value, collect) == Ok) return;
  U_val held(value);  // growth frees the old nodes
  growBuckets();
  store(key, held, collect);
}

// ---- Buckets ----------------------------------------------------------------------

int U_map::bucketIndex(const U_val& key, uint32_t* out) const {
  if (numBuckets_ == 0) return 1;
  U_mapKey k;
  if (key.isDouble()) {
    k = U_mapKey(U::truncateDoubleToInt(key.u_.d));
  } else if (!U_mapKey::fromVal(key, &k)) {
    return 1;
  }
  *out = k.hash() % numBuckets_;
  return Ok;
}

void U_map::appendNodeToChain(uint32_t bucket, U_mapNode* node) {
  U_mapNode** link = &buckets_[bucket];
  while (*link) link = &(*link)->nextInBucket_;
  *link = node;
  *lastNodeLink_ = node;
  lastNodeLink_ = &node->nextInList_;
}

int U_map::insertInBucket(uint32_t bucket, const U_mapKey& key, const U_val& value, bool collect) {
  U_VERIFY(bucket < numBuckets_);
  U_mapNode* last = nullptr;
  // A node that never held the key is passed by its key bits alone (texts
  // compare by content, so their bits say nothing).
  const uint32_t keyBit = key.kind == U_mapKey::KindWcs ? ~uint32_t(0) : U_mapNode::keyBit(key.bits);
  for (U_mapNode* n = buckets_[bucket]; n; n = n->nextInBucket_) {
    if ((n->keyBits_ & keyBit) && n->replaceAtKey(key, value, collect) == Ok) return Ok;
    last = n;
  }
  if (key.kind == U_mapKey::KindNone || key.isNull()) return 1;
  if (count_ >= capacityFor(numBuckets_)) return 1;
  U_mapNode* node = last;
  if (!node || node->used_ == U_mapNode::kNumSlots) {
    // Positions are node id x 18 + slot in 29 bits.
    if (uint64_t(nextNodeId_) * U_mapNode::kNumSlots + (U_mapNode::kNumSlots - 1) > U_mapSlot::kLinkMask)
      U_PANIC(u"U_map: too many nodes for 29-bit entry positions: ", U_val(static_cast<double>(nextNodeId_)));
    node = U_mapNode::newWithSlots();
    node->id_ = static_cast<int32_t>(nextNodeId_++);
    appendNodeToChain(bucket, node);
  }
  uint32_t slot = node->used_;
  if (node->used_ < node->capacity_) {
    node->appendInRoom(key, value);
  } else {
    // A node whose room is full moves its slots to a larger block.
    layoutChanged();
    node->appendAtKey(key, value);
  }
  ++count_;
  // The entry before points on to this one. Its slot is in use, and the node
  // ids were checked above to give positions that fit the link.
  if (lastNode_) {
    U_mapSlot& before = lastNode_->slots_[lastSlot_];
    before.kindAndLink =
        (before.kindAndLink & ~U_mapSlot::kLinkMask) | (static_cast<uint32_t>(node->id_) * U_mapNode::kNumSlots + slot);
  }
  lastNode_ = node;
  lastSlot_ = static_cast<uint16_t>(slot);
  return Ok;
}

void U_map::convertToBuckets() {
  if (numBuckets_ != 0) return;
  layoutChanged();
  buckets_ = new U_mapNode*[kInitialBuckets]();
  numBuckets_ = kInitialBuckets;
  count_ = 0;
  firstNode_ = nullptr;
  lastNode_ = nullptr;
  lastSlot_ = 0;
  lastNodeLink_ = &firstNode_;
  for (uint32_t i = 0; i < inlineNode_.used_; ++i) {
    const U_mapSlot& s = inlineNode_.slots_[i];
    U_mapKey key = s.mapKey();
    insertInBucket(key.hash() % numBuckets_, key, s.value, false);
  }
  inlineNode_.reset();
}

void U_map::growBuckets() {
  if (numBuckets_ == 0) return;
  if (numBuckets_ > UINT32_MAX / 10) U_PANIC(u"U_map: bucket count beyond 32 bits");
  layoutChanged();
  std::vector<U_mapNode*> nodes = listNodes(firstNode_);
  U_mapNode** oldBuckets = buckets_;
  numBuckets_ *= 10;
  buckets_ = new U_mapNode*[numBuckets_]();
  count_ = 0;
  firstNode_ = nullptr;
  lastNode_ = nullptr;
  lastNodeLink_ = &firstNode_;
  nextNodeId_ = 0;
  lastSlot_ = 0;
  // Re-inserting in insertion order keeps that order.
  if (!nodes.empty() && nodes[0]->used_ > 0) {
    uint32_t position = 0;
    do {
      uint32_t id = position / U_mapNode::kNumSlots, slot = position % U_mapNode::kNumSlots;
      U_VERIFY(id < nodes.size() && slot < nodes[id]->used_);
      const U_mapSlot& s = nodes[id]->slots_[slot];
      U_mapKey key = s.mapKey();
      insertInBucket(key.hash() % numBuckets_, key, s.value, false);
      position = s.link();
    } while (position != 0);
  }
  for (U_mapNode* n : nodes) U_mapNode::deleteWithSlots(n);
  delete[] oldBuckets;
}

U_mapSlot* U_map::findSlot(const U_mapKey& key) {
  if (numBuckets_ == 0) return inlineNode_.findSlot(key);
  if (key.kind == U_mapKey::KindNone || key.isNull()) return nullptr;
  for (U_mapNode* n = buckets_[key.hash() % numBuckets_]; n; n = n->nextInBucket_)
    if (U_mapSlot* s = n->findSlot(key)) return s;
  return nullptr;
}

// ---- Copy logging ------------------------------------------------------------------

U_val U_map::setCopyLogging(const U_array& args) {
  copyLogging_ = args.length() > 0 ? args.elementAsValue(0).isTruthy() : !copyLogging_;
  return U_val(copyLogging_);
}
