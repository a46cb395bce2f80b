// The walk guards: the linear check for cycles and depth made before a deep
// operation starts, and the path kept while it runs.
#include "u/value/u_deep_walk.h"

#include <unordered_map>

namespace U_deep {

namespace {

// Heights of the maps and arrays looked at so far; 0 while one is being
// looked into, so that meeting it again means it contains itself.
class Checker {
 public:
  // The nesting height of v (0 for a leaf), or -1 when refused.
  int64_t visit(const U_val& v, uint32_t depth);

 private:
  int64_t visitChildren(const U_val& v, uint32_t depth);

  std::unordered_map<const void*, uint32_t> heights_;
};

const void* containerOf(const U_val& v) {
  if (v.isMap()) return v.u_.map;
  if (v.isArray() && v.u_.array->kind() == U_array::KindValues) return v.u_.array;
  return nullptr;
}

int64_t Checker::visit(const U_val& v, uint32_t depth) {
  const void* container = containerOf(v);
  if (!container) return 0;
  if (depth >= kMaxNesting) return -1;
  auto [it, fresh] = heights_.try_emplace(container, 0);
  if (!fresh) {
    if (it->second == 0 || depth + it->second > kMaxNesting) return -1;
    return it->second;
  }
  int64_t height = visitChildren(v, depth);
  if (height < 0) return -1;
  heights_[container] = static_cast<uint32_t>(height);
  return height;
}

// One more than the highest child.
int64_t Checker::visitChildren(const U_val& v, uint32_t depth) {
  int64_t highest = 0;
  auto take = [&](const U_val& child) {
    int64_t h = visit(child, depth + 1);
    if (h < 0) return false;
    if (h > highest) highest = h;
    return true;
  };
  if (v.isMap()) {
    for (U_mapIterator it = v.u_.map->begin(); !it.atEnd(); it.next())
      if (!take(it.getValue())) return -1;
  } else {
    const U_array* a = v.u_.array;
    for (uint32_t i = 0; i < a->length(); ++i)
      if (!take(a->valueSlots()[a->slotOf(i)])) return -1;
  }
  return highest + 1;
}

}  // namespace

int checkWalkable(const U_val& v) {
  Checker checker;
  return checker.visit(v, 0) < 0 ? 1 : Ok;
}

bool Path::enter(const void* container) {
  if (onPath_.size() >= kMaxNesting) return false;
  return onPath_.insert(container).second;
}

}  // namespace U_deep
