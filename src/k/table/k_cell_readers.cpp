// The registry of native cell readers: written before main, read after.
#include "k/table/k_cell_readers.h"

#include <atomic>
#include <unordered_map>

#include "u/script/u_evaluator.h"
#include "u/value/u_function_map.h"

namespace {

// Maps a built-in's native function to its cell reader. The map is created on first call because
// add runs during static initialisation, when a global in this file might not exist yet.
std::unordered_map<const void*, K_cellReaders::Reader>& registry() {
  static std::unordered_map<const void*, K_cellReaders::Reader> readers;
  return readers;
}

std::atomic<bool> nativeReads{true};

}  // namespace

// Relaxed order is enough, as the flag guards no other data.
bool K_cellReaders::enabled() { return nativeReads.load(std::memory_order_relaxed); }
void K_cellReaders::setEnabled(bool on) { nativeReads.store(on, std::memory_order_relaxed); }

bool K_cellReaders::add(U_nativeFunction builtin, Reader reader) {
  if (builtin && reader) registry()[U::functionPointerValue(builtin)] = reader;
  return true;
}

K_cellReaders::Reader K_cellReaders::find(const U_map* function) {
  const void* native = U::functionPointerOf(function);
  if (!native) return nullptr;
  // Looks up without inserting, so a miss leaves the map unchanged.
  auto found = registry().find(native);
  return found == registry().end() ? nullptr : found->second;
}
