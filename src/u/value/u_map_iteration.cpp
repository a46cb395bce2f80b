// Walking a map in the order its keys were first stored, building a map from
// key-value pairs, and finding a symbol key by its name.
#include <utility>

#include "u/value/u_val.h"

// ---- The cursor -----------------------------------------------------------------

// A bucket-phase walk jumps from node to node by id, so it takes a snapshot of
// the node list; a single node is walked slot by slot.
U_mapIterator::U_mapIterator(U_mapNode* node) : node_(node) {
  if (!node) return;
  if (node->nextInList_) {
    nodes_ = new U_array;
    uint32_t i = 0;
    for (U_mapNode* n = node; n; n = n->nextInList_) nodes_->setPointerAtIndex(i++, n);
  } else if (node->used_ == 0) {
    node_ = nullptr;
  }
}

U_mapIterator::U_mapIterator(const U_mapIterator& other)
    : nodes_(other.nodes_ ? new U_array(*other.nodes_) : nullptr), node_(other.node_), slot_(other.slot_) {}

U_mapIterator::U_mapIterator(U_mapIterator&& other) noexcept
    : nodes_(std::exchange(other.nodes_, nullptr)), node_(std::exchange(other.node_, nullptr)), slot_(other.slot_) {}

U_mapIterator& U_mapIterator::operator=(const U_mapIterator& other) {
  if (this != &other) *this = U_mapIterator(other);
  return *this;
}

U_mapIterator& U_mapIterator::operator=(U_mapIterator&& other) noexcept {
  if (this != &other) {
    std::swap(nodes_, other.nodes_);
    std::swap(node_, other.node_);
    std::swap(slot_, other.slot_);
  }
  return *this;
}

U_mapIterator::~U_mapIterator() {
  if (nodes_) U_array::release(nodes_);
}

int U_mapIterator::next() {
  if (!node_) return 1;
  if (!nodes_) {
    if (++slot_ >= node_->used_) node_ = nullptr;
    return Ok;
  }
  uint32_t link = node_->slots_[slot_].link();
  uint32_t id = link / U_mapNode::kNumSlots, slot = link % U_mapNode::kNumSlots;
  // A link past the snapshot means a key was added since: the walk ends
  // rather than reading past it.
  if (link == 0 || id >= nodes_->length()) {
    node_ = nullptr;
    return Ok;
  }
  U_mapNode* n = static_cast<U_mapNode*>(nodes_->pointerSlots()[nodes_->slotOf(id)]);
  if (slot >= n->used_) {
    node_ = nullptr;
    return Ok;
  }
  node_ = n;
  slot_ = static_cast<int32_t>(slot);
  return Ok;
}

U_val U_mapIterator::getKey() const { return node_ ? node_->slots_[slot_].mapKey().toVal() : U_val(); }

U_val U_mapIterator::getValue() const { return node_ ? *current() : U_val(); }

int U_mapIterator::copyValue(U_val* destination) const {
  if (!node_) return 1;
  *destination = *current();
  return Ok;
}

int U_mapIterator::getMapValue(U_map** out) const {
  if (!node_ || !current()->isMap()) return 1;
  *out = current()->u_.map;
  return Ok;
}

int U_mapIterator::getSymbolValue(U_symbol** out) const {
  if (!node_ || !current()->isSymbol()) return 1;
  *out = current()->u_.sym;
  return Ok;
}

int U_mapIterator::intValuePermissive(int32_t* out) const { return node_ ? current()->intPermissive(out) : 1; }

int U_mapIterator::doubleValuePermissive(double* out) const { return node_ ? current()->doublePermissive(out) : 1; }

int U_mapIterator::setValue(const U_val& value) {
  if (!node_) return 1;
  node_->slots_[slot_].value = value;
  return Ok;
}

U_mapIterator U_map::begin() const {
  U_mapNode* start = nextNodeId_ != 0 ? firstNode_ : const_cast<U_mapNode*>(&inlineNode_);
  return U_mapIterator(start);
}

// ---- Pairs ---------------------------------------------------------------------------

namespace {

bool isPair(const U_val& element) {
  if (!element.isArray() || element.u_.array->length() != 2) return false;
  return U_map::isValidKey(element.u_.array->elementAsValue(0));
}

}  // namespace

// Every element is checked before the first store, so a refusal changes nothing.
int U_map::setFromPairs(const U_array* pairs) {
  if (!pairs) return 1;
  for (uint32_t i = 0; i < pairs->length(); ++i)
    if (!isPair(pairs->elementAsValue(i))) return 1;
  for (uint32_t i = 0; i < pairs->length(); ++i) {
    U_val pair = pairs->elementAsValue(i);
    setAtKey(pair.u_.array->elementAsValue(0), pair.u_.array->elementAsValue(1));
  }
  return Ok;
}

U_map* U_map::newFromPairs(const U_array* pairs) {
  U_map* m = new U_map;
  if (m->setFromPairs(pairs) == Ok) return m;
  release(m);
  return nullptr;
}

// ---- Symbol keys by name ------------------------------------------------------------

// A symbol key is filed under its name's hash, so the name alone finds its
// bucket; the hash, worked out once, also passes over the other symbols
// without comparing names.
U_symbol* U_map::findSymbolKeyByName(const char16_t* name) const {
  if (!name) return nullptr;
  uint32_t hash = U_symbol::hash(name);
  if (numBuckets_ == 0) return inlineNode_.findSymbolKeyByName(name, hash);
  for (const U_mapNode* n = buckets_[hash % numBuckets_]; n; n = n->nextInBucket_)
    if (U_symbol* s = n->findSymbolKeyByName(name, hash)) return s;
  return nullptr;
}
