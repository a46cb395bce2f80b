// Reference cycles: the collecting release, a trial-counting collector that
// runs on one release and frees what only the released object's own graph of
// maps and arrays keeps alive, and the reference filter of arrays. Both walk
// the graph with an explicit stack, so nesting depth is bounded by memory and
// not by the call stack.
#include <algorithm>
#include <bit>
#include <cstdlib>
#include <new>
#include <vector>

#include "u/value/u_deferred_collection.h"
#include "u/value/u_val.h"

namespace {

// The word kept for each map or array reached.
constexpr uint32_t kMapBit = uint32_t(1) << 31;
constexpr uint32_t kOutsideBit = uint32_t(1) << 30;
constexpr uint32_t kVisitedBit = uint32_t(1) << 29;
constexpr uint32_t kCountMask = kVisitedBit - 1;

// The trial-count table: one word per map or array reached, found by the
// object's address. The entries sit in the order of first reach, which the
// freeing step keeps (it decides the order of destruction); an index of
// open-addressed slots (linear probing, at most half full) finds them.
class TrialTable {
 public:
  struct Entry {
    const void* p;
    uint32_t word;
  };

  TrialTable() = default;
  ~TrialTable() { clear(); }
  TrialTable(const TrialTable&) = delete;
  TrialTable& operator=(const TrialTable&) = delete;

  uint32_t* find(const void* p) {
    for (size_t i = slotOf(p);; i = (i + 1) & mask_) {
      uint32_t e = index_[i];
      if (e == 0) return nullptr;
      if (entries_[e - 1].p == p) return &entries_[e - 1].word;
    }
  }

  // The entry's word, or null after adding the entry with this word.
  uint32_t* findOrAdd(const void* p, uint32_t word) {
    if ((entries_.size() + 1) * 2 > mask_ + 1) grow();
    size_t i = slotOf(p);
    for (;; i = (i + 1) & mask_) {
      uint32_t e = index_[i];
      if (e == 0) break;
      if (entries_[e - 1].p == p) return &entries_[e - 1].word;
    }
    entries_.push_back({p, word});
    index_[i] = static_cast<uint32_t>(entries_.size());
    return nullptr;
  }

  // In the order of first reach.
  const std::vector<Entry>& entries() const { return entries_; }

  // Gives the storage back; the table is then empty.
  void clear() {
    if (index_ != &emptyIndex_) std::free(index_);
    index_ = &emptyIndex_;
    mask_ = 0;
    shift_ = 63;
    std::vector<Entry>().swap(entries_);
  }

 private:
  size_t slotOf(const void* p) const {
    uint64_t h = reinterpret_cast<uintptr_t>(p) * uint64_t(0x9E3779B97F4A7C15);
    return static_cast<size_t>(h >> shift_) & mask_;
  }

  void grow() {
    size_t capacity = mask_ == 0 ? 64 : (mask_ + 1) * 2;
    if (capacity > (size_t(1) << 32)) throw std::bad_alloc();
    entries_.reserve(capacity / 2);
    uint32_t* index = static_cast<uint32_t*>(std::calloc(capacity, sizeof(uint32_t)));
    if (!index) throw std::bad_alloc();
    if (index_ != &emptyIndex_) std::free(index_);
    index_ = index;
    mask_ = capacity - 1;
    shift_ = 64 - static_cast<unsigned>(std::countr_zero(capacity));
    for (size_t e = 0; e < entries_.size(); ++e) {
      size_t i = slotOf(entries_[e].p);
      while (index_[i] != 0) i = (i + 1) & mask_;
      index_[i] = static_cast<uint32_t>(e + 1);
    }
  }

  uint32_t emptyIndex_ = 0;
  uint32_t* index_ = &emptyIndex_;
  size_t mask_ = 0;
  unsigned shift_ = 63;  // any shift below 64: the empty table's mask is 0
  std::vector<Entry> entries_;
};

// The table of the collection in progress. A collection started from code
// run by another one (a shared object's destructor) saves it and puts it
// back, so the outer table is never disturbed.
TrialTable* gTable = nullptr;

struct Ref {
  void* p;
  bool isMap;

  int32_t refCount() const { return isMap ? static_cast<U_map*>(p)->refCount_ : static_cast<U_array*>(p)->refCount(); }
  void retain() const {
    if (isMap) ++static_cast<U_map*>(p)->refCount_;
    else static_cast<U_array*>(p)->retain();
  }
  void dropReferences(int32_t n) const {
    if (isMap) static_cast<U_map*>(p)->refCount_ -= n;
    else static_cast<U_array*>(p)->dropReferences(n);
  }
};

Ref refOf(const U_val& v) { return v.isMap() ? Ref{v.u_.map, true} : Ref{v.u_.array, false}; }

bool holdsGraph(const U_val& v) { return v.isMap() || v.isArray(); }

// A small map or array that refers to no map or array: it can be on no
// cycle, so a collecting release leaves it out of its table and the
// destruction of a garbage holder releases it plainly. Larger ones are
// not scanned (a leaf shared by many holders would be scanned once per
// holder) and go into the table like any other.
constexpr uint32_t kLeafScanLimit = 16;

bool isLeaf(const U_val& v) {
  if (v.isArray()) {
    const U_array* a = v.u_.array;
    if (a->kind() != U_array::KindValues || !a->hasStorage()) return true;
    if (a->length() > kLeafScanLimit) return false;
    for (uint32_t i = 0; i < a->length(); ++i)
      if (holdsGraph(a->valueSlots()[a->slotOf(i)])) return false;
    return true;
  }
  U_map* m = v.u_.map;
  if (m->length() > kLeafScanLimit) return false;
  for (U_mapIterator it = m->begin(); !it.atEnd(); it.next())
    if (holdsGraph(it.node_->slots_[it.slot_].value)) return false;
  return true;
}

// The children a walk follows: every map and array, or, with the leaves
// aside, only those that may be on a cycle.
bool followed(const U_val& v, bool leavesAside) { return holdsGraph(v) && !(leavesAside && isLeaf(v)); }

// How many of a value array's elements are maps or arrays.
uint32_t graphElementsOf(const U_array* a) {
  uint32_t count = 0;
  for (uint32_t i = 0; i < a->length(); ++i) count += holdsGraph(a->valueSlots()[a->slotOf(i)]);
  return count;
}

// Room for more entries on a walk's stack: at once for a large array's
// elements, so that its stack is not copied through every doubling while a
// table of many rows is walked, and by doubling otherwise.
template <class T>
void makeRoom(std::vector<T>* stack, size_t more) {
  size_t need = stack->size() + more;
  if (need > stack->capacity()) stack->reserve(std::max(need, 2 * stack->capacity()));
}

// Appends the maps and arrays the object refers to, in walking order: a map's
// values in insertion order, a value array's elements by index.
void appendChildren(const Ref& r, std::vector<Ref>* out, bool leavesAside) {
  if (r.isMap) {
    for (U_mapIterator it = static_cast<U_map*>(r.p)->begin(); !it.atEnd(); it.next()) {
      const U_val& v = it.node_->slots_[it.slot_].value;
      if (followed(v, leavesAside)) out->push_back(refOf(v));
    }
    return;
  }
  U_array* a = static_cast<U_array*>(r.p);
  if (a->kind() != U_array::KindValues || !a->hasStorage()) return;
  uint32_t n = a->length();
  makeRoom(out, graphElementsOf(a));
  for (uint32_t i = 0; i < n; ++i) {
    const U_val& v = a->valueSlots()[a->slotOf(i)];
    if (followed(v, leavesAside)) out->push_back(refOf(v));
  }
}

// Pushes the children so that they come off the stack in walking order.
void pushChildren(const Ref& r, std::vector<Ref>* stack, bool leavesAside) {
  size_t first = stack->size();
  appendChildren(r, stack, leavesAside);
  std::reverse(stack->begin() + static_cast<std::ptrdiff_t>(first), stack->end());
}

uint32_t* wordOf(const void* p) { return gTable->find(p); }

// A count that no longer fits makes the object look held from outside: it
// then survives, which is the safe mistake.
uint32_t withCount(uint32_t word, int64_t count) {
  int64_t c = std::clamp<int64_t>(count, 0, kCountMask);
  return (word & ~kCountMask) | static_cast<uint32_t>(c);
}

// Counts, for every map and array reachable from the root, the references
// found inside that graph (the root's first count standing for the reference
// being released). Table entries follow the order of first reach.
void countInternalReferences(const Ref& root, bool leavesAside) {
  std::vector<Ref> stack{root};
  while (!stack.empty()) {
    Ref r = stack.back();
    stack.pop_back();
    if (uint32_t* w = gTable->findOrAdd(r.p, (r.isMap ? kMapBit : 0) | 1)) {
      *w = withCount(*w, int64_t(*w & kCountMask) + 1);
      continue;
    }
    pushChildren(r, &stack, leavesAside);
  }
}

// Marks what is held from outside the graph, or reachable from something so
// held, and takes those holders' references off the counts of what they hold.
void propagateInternalCounts(const Ref& root, int64_t adjustment, bool leavesAside) {
  // A step is packed in 16 bytes, and an array's elements go onto the stack
  // straight from its slots, last first: the release of a table of many
  // rows or texts has one step per element waiting at once. An adjustment
  // is 0 or -1, or a reference count less one for the root.
  struct Step {
    void* p;
    int32_t adjustment;
    bool isMap;
  };
  static_assert(sizeof(Step) == 16, "a step is two words");
  std::vector<Step> stack{{root.p, static_cast<int32_t>(adjustment), root.isMap}};
  std::vector<Ref> children;
  while (!stack.empty()) {
    Step s = stack.back();
    stack.pop_back();
    Ref r{s.p, s.isMap};
    uint32_t* w = wordOf(r.p);
    int64_t c = int64_t(*w & kCountMask) + s.adjustment;
    int32_t passOn = 0;
    if ((*w & kOutsideBit) || c == r.refCount()) {
      bool visited = *w & kVisitedBit;
      *w = withCount(*w | kVisitedBit, c);
      if (visited) continue;
    } else {
      *w = withCount(*w | kVisitedBit | kOutsideBit, c);
      passOn = -1;
    }
    if (r.isMap) {
      children.clear();
      appendChildren(r, &children, leavesAside);
      for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back({it->p, passOn, it->isMap});
      continue;
    }
    U_array* a = static_cast<U_array*>(r.p);
    if (a->kind() != U_array::KindValues || !a->hasStorage()) continue;
    makeRoom(&stack, graphElementsOf(a));
    for (uint32_t i = a->length(); i-- > 0;) {
      const U_val& v = a->valueSlots()[a->slotOf(i)];
      if (followed(v, leavesAside)) {
        Ref child = refOf(v);
        stack.push_back({child.p, passOn, child.isMap});
      }
    }
  }
}

// Makes the object's references to the table's maps and arrays undefined
// without releasing them: the objects they name are freed or corrected by
// the freeing step. A leaf left out of the table stays, for the object's
// destruction to release. (Asked of the table, not of the leaf rule: a
// garbage object whose references are already forgotten looks like a leaf.)
bool inTable(const U_val& v) { return holdsGraph(v) && gTable->find(refOf(v).p) != nullptr; }

void forgetChildren(const Ref& r) {
  if (r.isMap) {
    U_map* m = static_cast<U_map*>(r.p);
    for (U_mapIterator it = m->begin(); !it.atEnd(); it.next()) {
      U_val& v = it.node_->slots_[it.slot_].value;
      if (inTable(v)) v.tag_ = U_val::TagUndefined;
    }
    return;
  }
  U_array* a = static_cast<U_array*>(r.p);
  if (a->kind() != U_array::KindValues || !a->hasStorage()) return;
  for (uint32_t i = 0; i < a->length(); ++i) {
    U_val& v = a->valueSlots()[a->slotOf(i)];
    if (inTable(v)) v.tag_ = U_val::TagUndefined;
  }
}

// One collection's table in the program-wide slot, restored when it ends.
class TableScope {
 public:
  TableScope() : saved_(gTable) { gTable = &table_; }
  ~TableScope() { end(); }
  TableScope(const TableScope&) = delete;
  TableScope& operator=(const TableScope&) = delete;
  void end() {
    if (!ended_) {
      table_.clear();
      gTable = saved_;
      ended_ = true;
    }
  }

 private:
  TrialTable table_;
  TrialTable* saved_;
  bool ended_ = false;
};

// The freeing step, in two halves. First every entry without an outside
// holder (count equal to its reference count) loses its map and array
// references without releases, and every other entry loses the references
// that those held; the table then ends. Only afterwards are the garbage
// objects destroyed: destroying frees shared objects and native objects,
// whose own code may release maps and arrays, and by then no walk is running
// and every survivor's count is exact.
//
// The garbage list has its room before anything changes: past that point
// the step asks for no memory.
std::vector<Ref> roomForGarbage() {
  std::vector<Ref> garbage;
  garbage.reserve(gTable->entries().size());
  return garbage;
}

std::vector<Ref> takeGarbage(const void* skip, std::vector<Ref> garbage) {
  for (const TrialTable::Entry& e : gTable->entries()) {
    if (e.p == skip) continue;
    uint32_t w = e.word;
    Ref r{const_cast<void*>(e.p), (w & kMapBit) != 0};
    int64_t n = w & kCountMask;
    if (n >= r.refCount()) {
      garbage.push_back(r);
    } else {
      r.dropReferences(static_cast<int32_t>(n));
    }
  }
  for (const Ref& r : garbage) forgetChildren(r);
  return garbage;
}

// Releases the leaves a garbage object still refers to (all its other map
// and array references are forgotten): destroying it drops its values
// without releases.
void releaseLeaves(const Ref& r) {
  if (r.isMap) {
    U_map* m = static_cast<U_map*>(r.p);
    for (U_mapIterator it = m->begin(); !it.atEnd(); it.next()) {
      U_val& v = it.node_->slots_[it.slot_].value;
      if (holdsGraph(v)) v = U_val();
    }
    return;
  }
  U_array* a = static_cast<U_array*>(r.p);
  if (a->kind() != U_array::KindValues || !a->hasStorage()) return;
  for (uint32_t i = 0; i < a->length(); ++i) {
    U_val& v = a->valueSlots()[a->slotOf(i)];
    if (holdsGraph(v)) v = U_val();
  }
}

void destroyAll(const std::vector<Ref>& garbage) {
  for (const Ref& r : garbage) {
    releaseLeaves(r);
    if (r.isMap) {
      static_cast<U_map*>(r.p)->destroy();
    } else {
      static_cast<U_array*>(r.p)->destroy();
    }
  }
}

void releasePlainly(const Ref& r) {
  if (r.isMap) {
    U_map::release(static_cast<U_map*>(r.p));
  } else {
    U_array::release(static_cast<U_array*>(r.p));
  }
}

// Without memory for its tables the collector lets the root go plainly: a
// cycle through it stays alive (a leak), and the release still never throws,
// so an evaluator torn down after memory ran out ends cleanly.
void releaseCollecting(const Ref& root) {
  TableScope scope;
  std::vector<Ref> garbage;
  try {
    countInternalReferences(root, true);
    propagateInternalCounts(root, 0, true);
    if (int64_t(*wordOf(root.p) & kCountMask) >= root.refCount()) garbage = roomForGarbage();
  } catch (const std::bad_alloc&) {
    scope.end();
    releasePlainly(root);
    return;
  }
  if (int64_t(*wordOf(root.p) & kCountMask) < root.refCount()) {
    scope.end();
    releasePlainly(root);
    return;
  }
  garbage = takeGarbage(nullptr, std::move(garbage));
  scope.end();
  destroyAll(garbage);
}

// The roots the open deferral has taken aside, each with the reference its
// release gave up; null while none is open.
std::vector<Ref>* gDeferred = nullptr;

// Takes the root aside when a deferral is open and there is room for it.
bool deferred(const Ref& root) {
  if (!gDeferred) return false;
  try {
    gDeferred->push_back(root);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// One collection over all the roots taken aside: an array holding them is
// the root, so what they share is walked once. The roots it could not take
// (memory ran out) are collected on their own.
void releaseDeferred(const std::vector<Ref>& roots) {
  if (roots.empty()) return;
  if (roots.size() == 1) {
    releaseCollecting(roots.front());
    return;
  }
  U_array* all = nullptr;
  size_t taken = 0;
  try {
    all = new U_array;
    for (; taken < roots.size(); ++taken) {
      const Ref& r = roots[taken];
      all->push(r.isMap ? U_val(true, static_cast<U_map*>(r.p)) : U_val(true, static_cast<U_array*>(r.p)));
      // The array's reference stands for the one the release gave up.
      r.dropReferences(1);
    }
  } catch (...) {}
  for (size_t i = taken; i < roots.size(); ++i) releaseCollecting(roots[i]);
  if (all) releaseCollecting(Ref{all, false});
}

}  // namespace

// ---- Releases ------------------------------------------------------------------

// Without memory for its list the scope defers nothing.
U_deferredCycleCollection::U_deferredCycleCollection() : outermost_(false) {
  if (gDeferred) return;
  gDeferred = new (std::nothrow) std::vector<Ref>;
  outermost_ = gDeferred != nullptr;
}

U_deferredCycleCollection::~U_deferredCycleCollection() {
  if (!outermost_) return;
  // Closed first: what the collection's destructors release is collected
  // at once.
  std::vector<Ref> roots(std::move(*gDeferred));
  delete gDeferred;
  gDeferred = nullptr;
  releaseDeferred(roots);
}

void U::releaseCollectingCycles(U_array* array, U_map* map) {
  U_VERIFY((array != nullptr) != (map != nullptr));
  Ref root = array ? Ref{array, false} : Ref{map, true};
  if (!deferred(root)) releaseCollecting(root);
}

void U_map::releaseCollectingCycles(U_map* m) { U::releaseCollectingCycles(nullptr, m); }

void U_val::releaseCollecting(bool collect) {
  if (!collect) {
    release();
    return;
  }
  switch (tag_) {
    case TagMap: U_map::releaseCollectingCycles(u_.map); break;
    case TagArray: U_array::releaseCollectingCycles(u_.array); break;
    case TagSharedPtr: delete u_.box; break;
    default: break;
  }
}

void U::releaseArray(U_array** holder) { releaseArrayCollecting(holder, false); }
void U::releaseMap(U_map** holder) { releaseMapCollecting(holder, false); }

void U::releaseArrayCollecting(U_array** holder, bool collect) {
  if (!holder || !*holder) return;
  U_array* a = *holder;
  *holder = nullptr;
  if (collect) {
    U_array::releaseCollectingCycles(a);
  } else {
    U_array::release(a);
  }
}

void U::releaseMapCollecting(U_map** holder, bool collect) {
  if (!holder || !*holder) return;
  U_map* m = *holder;
  *holder = nullptr;
  if (collect) {
    U_map::releaseCollectingCycles(m);
  } else {
    U_map::release(m);
  }
}

// ---- The reference filter ----------------------------------------------------------

namespace {

// Passed-over shared objects are kept aside until the freeing step is over,
// for the same reason the garbage is destroyed last.
void compactKeptElements(U_array* a, std::vector<U_sharedPtrBox*>* boxes) {
  uint32_t n = a->length(), w = 0;
  for (uint32_t i = 0; i < n; ++i) {
    U_val& v = a->valueSlots()[a->slotOf(i)];
    if (v.isSharedPtr()) {
      boxes->push_back(v.u_.box);
      v.tag_ = U_val::TagUndefined;
    }
    if (!holdsGraph(v)) continue;
    Ref r = refOf(v);
    if (int64_t(*wordOf(r.p) & kCountMask) >= r.refCount()) {
      v.tag_ = U_val::TagUndefined;
      continue;
    }
    // The element stays, so this array's reference, which the freeing step
    // takes off with the count, is added once more (the copy into its new
    // slot adds it when the element moves).
    if (w != i) {
      U_val moved(std::move(v));
      a->overwriteAtIndex(w, moved);
      moved.tag_ = U_val::TagUndefined;
    } else {
      r.retain();
    }
    ++w;
  }
  if (w < a->length()) a->setLength(w);
}

}  // namespace

int U::filterExternalReferences(U_array* a) {
  if (a->kind() != U_array::KindValues) {
    if (a->length() > 0) a->setLength(0);
    return Ok;
  }
  TableScope scope;
  Ref self{a, false};
  std::vector<U_sharedPtrBox*> boxes;
  std::vector<Ref> garbage;
  // Without memory for the walk nothing changes, as for an array that
  // reaches itself.
  try {
    countInternalReferences(self, false);
    if ((*wordOf(a) & kCountMask) != 1) return 1;
    propagateInternalCounts(self, int64_t(a->refCount()) - 1, false);
    boxes.reserve(a->length());
    garbage = roomForGarbage();
  } catch (const std::bad_alloc&) {
    return 1;
  }
  compactKeptElements(a, &boxes);
  garbage = takeGarbage(a, std::move(garbage));
  scope.end();
  destroyAll(garbage);
  for (U_sharedPtrBox* b : boxes) delete b;
  return Ok;
}
