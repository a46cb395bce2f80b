// The memory budget of reading files. While a U_readBudgetScope is alive on
// a thread, every block of values taken there (array storage, array and map
// records, map nodes) counts against the budget, and every block given back
// counts off again; a reader may charge its own buffers too. The block that
// would pass the budget is refused with U_readBudgetExceeded, which the
// scope's owner catches: the read ends with an error, and the unwinding
// drops whatever it had made. A small file that would grow into gigabytes of
// cells (a line of fifty million tabs) is stopped long before the machine
// runs out.
#pragma once

#include <cstddef>
#include <cstdint>

// Thrown once per outermost scope, by the block that passes the budget.
struct U_readBudgetExceeded {
  uint64_t budget;
};

class U_readBudgetScope {
 public:
  // The outermost scope starts counting from zero against U::readBudgetBytes();
  // inner scopes share its count.
  U_readBudgetScope();
  ~U_readBudgetScope();
  U_readBudgetScope(const U_readBudgetScope&) = delete;
  U_readBudgetScope& operator=(const U_readBudgetScope&) = delete;

  static bool active() { return depth_ > 0; }
  // Bytes about to be taken: throws U_readBudgetExceeded when they pass the
  // budget. Once refused, nothing more is refused until the outermost scope
  // ends, so that the unwinding and the error that follows can still take
  // what they need.
  static void charge(size_t bytes) {
    if (depth_ > 0) chargeCounted(bytes);
  }
  // Bytes given back.
  static void credit(size_t bytes) {
    if (depth_ > 0) used_ -= int64_t(bytes);
  }
  // True once a block was refused in the outermost scope alive: a reader
  // inside that caught the refusal itself answered its failure.
  static bool refused() { return depth_ > 0 && refused_; }
  // The net bytes counted since the outermost scope began.
  static int64_t used() { return used_; }

 private:
  static void chargeCounted(size_t bytes);
  static thread_local inline int depth_ = 0;
  static thread_local inline int64_t used_ = 0;
  static thread_local inline int64_t limit_ = 0;
  static thread_local inline bool refused_ = false;
};

namespace U {
// The budget of one read, in bytes: set by setReadBudgetBytes, else the
// default.
uint64_t readBudgetBytes();
// 0 restores the default.
void setReadBudgetBytes(uint64_t bytes);
// An eighth of the machine's physical memory (1 GiB when the system does not
// say how much it has), or a quarter of the room the process's address-space
// limit leaves it when that is less.
uint64_t defaultReadBudgetBytes();
// The error text of a read stopped by the budget.
constexpr const char16_t* kReadBudgetError = u"the file needs more memory than reading files may take";
// Runs read (what makes the values of one file) in a budget's scope: Ok when
// it ran within the budget, 1 when the budget refused a block, whether read
// caught the refusal itself or not. Whatever read made and left only to the
// unwinding is gone by then; what it stored in the caller's values stays.
template <class Read>
int readWithinBudget(Read&& read) {
  U_readBudgetScope budget;
  try {
    read();
  } catch (const U_readBudgetExceeded&) {
    return 1;
  }
  return U_readBudgetScope::refused() ? 1 : 0;
}
}  // namespace U
