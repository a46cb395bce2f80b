// The importer's visibility memo.
#include "u/base/u_visibility_memo.h"

#include <map>

namespace {

// Answers repeated questions about a handle from a map built on first use; entries are never
// replaced or removed, so the first answer for an address stands.
std::map<const void*, bool>& visibilityMemo() {
  static std::map<const void*, bool> memo;
  return memo;
}

}  // namespace

bool U::memoElementVisible(const void* handle, const std::function<bool()>& compute) {
  auto& memo = visibilityMemo();
  auto it = memo.find(handle);
  if (it != memo.end()) return it->second;
  bool visible = compute();
  memo.emplace(handle, visible);
  return visible;
}
