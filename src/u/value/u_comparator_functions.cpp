// The script's comparison built-ins as native orders: the evaluator registers
// the native function of each comparison built-in with its rule, and the sorts
// that receive function maps look the rule up here instead of calling script
// code from inside a sort.
#include <utility>
#include <vector>

#include "u/value/u_comparator.h"
#include "u/value/u_function_map.h"
#include "u/value/u_intern.h"

namespace {

using Registry = std::vector<std::pair<const void*, U_comparator0::Function>>;

Registry& registry() {
  static Registry entries;
  return entries;
}

Registry::iterator find(const void* native) {
  Registry& r = registry();
  for (auto it = r.begin(); it != r.end(); ++it)
    if (it->first == native) return it;
  return r.end();
}

}  // namespace

void U::registerComparisonFunction(const void* native, U_comparator0::Function rule) {
  if (!native) return;
  auto it = find(native);
  if (it != registry().end()) {
    if (rule) it->second = rule;
    else registry().erase(it);
  } else if (rule) {
    registry().emplace_back(native, rule);
  }
}

int U::comparatorForFunction(const U_map* function, U_comparator0* out) {
  const void* native = U::functionPointerOf(function);
  if (!native) return 1;
  auto it = find(native);
  if (it == registry().end()) return 1;
  out->setFunction(it->second);
  return Ok;
}
