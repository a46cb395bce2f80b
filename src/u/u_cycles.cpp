// Releases that free reference cycles. Maps and arrays live by plain counts,
// so a group of them that refer to one another in a circle outlives its last
// holder. A collecting release counts, over everything reachable from the
// object released, the references that come from inside that graph; what
// only the graph itself keeps alive is freed as a whole and the survivors'
// counts are corrected. filterExternalReferences strips from an array what
// only its own graph keeps alive. The walks keep their own stacks, so deep
// structures cannot exhaust the native one.
#include <algorithm>
#include <unordered_map>
#include <utility>
#include <vector>

#include "u/u_val.h"

namespace {

struct Node {
  void* object;
  bool isMap;
  bool outside = false;
  bool visited = false;
  int64_t count = 0;
};

int32_t& refCountOf(const Node& n) {
  return n.isMap ? static_cast<U_map*>(n.object)->refCount_ : static_cast<U_array*>(n.object)->refCount_;
}

// The trial-count table of one collection: nodes in the order the counting
// walk first reached them, the root first.
class Graph {
 public:
  std::vector<Node> nodes;

  // Calls f(isMap, object) for each map or array that v's container holds.
  template <class F>
  static void forEachChild(const Node& n, F f) {
    if (n.isMap) {
      for (U_mapIterator it = static_cast<U_map*>(n.object)->begin(); !it.atEnd(); it.next()) {
        U_val v = it.getValue();
        if (v.isMap()) f(true, static_cast<void*>(v.u_.map));
        if (v.isArray()) f(false, static_cast<void*>(v.u_.array));
      }
      return;
    }
    auto* a = static_cast<U_array*>(n.object);
    if (a->kind_ != U_array::KindValues || !a->buffer_) return;
    uint32_t length = a->length_;
    for (uint32_t i = 0; i < length; ++i) {
      const U_val& v = a->valueSlots()[a->slotOf(i)];
      if (v.isMap()) f(true, static_cast<void*>(v.u_.map));
      if (v.isArray()) f(false, static_cast<void*>(v.u_.array));
    }
  }

  // Counting walk: afterwards each object's count is the number of
  // references to it from inside the graph, one more for the root.
  void count(void* root, bool rootIsMap) {
    std::vector<std::pair<void*, bool>> work{{root, rootIsMap}};
    while (!work.empty()) {
      auto [object, isMap] = work.back();
      work.pop_back();
      auto found = index_.find(object);
      if (found != index_.end()) {
        ++nodes[found->second].count;
        continue;
      }
      index_.emplace(object, nodes.size());
      nodes.push_back(Node{object, isMap});
      nodes.back().count = 1;
      size_t mark = work.size();
      forEachChild(nodes.back(), [&](bool childIsMap, void* child) { work.emplace_back(child, childIsMap); });
      std::reverse(work.begin() + static_cast<std::ptrdiff_t>(mark), work.end());
    }
  }

  // Propagation walk: marks what is held from outside the graph, or
  // reachable from such an object, and takes the references from those
  // objects off the counts of what they hold.
  void propagate(void* root, int64_t adjustment) {
    std::vector<std::pair<size_t, int64_t>> work{{index_.at(root), adjustment}};
    while (!work.empty()) {
      auto [i, a] = work.back();
      work.pop_back();
      Node& n = nodes[i];
      int64_t c = n.count + a;
      int64_t childAdjustment;
      if (n.outside || c == refCountOf(n)) {
        n.count = c;
        if (n.visited) continue;
        n.visited = true;
        childAdjustment = 0;
      } else {
        n.count = c;
        n.visited = true;
        n.outside = true;
        childAdjustment = -1;
      }
      size_t mark = work.size();
      forEachChild(nodes[i], [&](bool, void* child) { work.emplace_back(index_.at(child), childAdjustment); });
      std::reverse(work.begin() + static_cast<std::ptrdiff_t>(mark), work.end());
    }
  }

  const Node& node(void* object) const { return nodes[index_.at(object)]; }

  // Frees every object whose count is its reference count; the others lose
  // the references the freed ones held. Frees release nothing they hold.
  void freeGarbage(const void* except) {
    for (const Node& n : nodes) {
      if (n.object == except) continue;
      int32_t& r = refCountOf(n);
      if (n.count == r) {
        if (n.isMap) {
          static_cast<U_map*>(n.object)->destroy();
        } else {
          static_cast<U_array*>(n.object)->destroy();
        }
      } else {
        r = static_cast<int32_t>(r - n.count);
      }
    }
  }

 private:
  std::unordered_map<void*, size_t> index_;
};

void collect(void* root, bool isMap) {
  Graph g;
  g.count(root, isMap);
  g.propagate(root, 0);
  const Node& r = g.node(root);
  if (r.count < refCountOf(r)) {
    --refCountOf(r);
    return;
  }
  g.freeGarbage(nullptr);
}

}  // namespace

void U::releaseCollectingCycles(U_map* root) {
  if (root) collect(root, true);
}

void U::releaseCollectingCycles(U_array* root) {
  if (root) collect(root, false);
}

void U_val::releaseCollecting() {
  switch (tag_) {
    case TagMap: U::releaseCollectingCycles(u_.map); break;
    case TagArray: U::releaseCollectingCycles(u_.array); break;
    default: release(); break;
  }
}

int U_array::filterExternalReferences() {
  if (kind_ != KindValues) {
    if (length_ > 0) setLength(0);
    return Ok;
  }
  Graph g;
  g.count(this, false);
  if (g.node(this).count != 1) return 1;
  g.propagate(this, static_cast<int64_t>(refCount_) - 1);
  uint32_t n = length_;
  uint32_t w = 0;
  for (uint32_t i = 0; i < n; ++i) {
    U_val& slot = valueSlots()[slotOf(i)];
    if (!slot.isMap() && !slot.isArray()) continue;
    void* object = slot.isMap() ? static_cast<void*>(slot.u_.map) : static_cast<void*>(slot.u_.array);
    const Node& child = g.node(object);
    if (child.count == refCountOf(child)) {
      slot.tag_ = U_val::TagUndefined;  // freed with the garbage below
      continue;
    }
    ++refCountOf(child);
    if (w != i) {
      U_val kept(slot);
      --refCountOf(child);
      overwriteAtIndex(w, kept);
      valueSlots()[slotOf(i)].tag_ = U_val::TagUndefined;
    }
    ++w;
  }
  if (w < length_) setLength(w);
  g.freeGarbage(this);
  return Ok;
}
