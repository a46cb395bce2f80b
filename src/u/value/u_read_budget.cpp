// The memory budget of reading files (see u_read_budget.h).
#include "u/value/u_read_budget.h"

#include <algorithm>
#include <atomic>

#include "os/os_mmap.h"

namespace {

std::atomic<uint64_t> gBudget{0};  // 0: the default

}  // namespace

U_readBudgetScope::U_readBudgetScope() {
  if (depth_++ > 0) return;
  used_ = 0;
  refused_ = false;
  // The budget is read once here, so a setReadBudgetBytes call during a read takes effect only at
  // the next outermost scope.
  uint64_t budget = U::readBudgetBytes();
  limit_ = budget > uint64_t(INT64_MAX) ? INT64_MAX : int64_t(budget);
}

U_readBudgetScope::~U_readBudgetScope() {
  if (--depth_ > 0) return;
  used_ = 0;
  refused_ = false;
}

void U_readBudgetScope::chargeCounted(size_t bytes) {
  int64_t wanted = bytes > size_t(INT64_MAX) ? INT64_MAX : int64_t(bytes);
  // With limit_ 100 and used_ 70, a block of 30 still fits and one of 31 throws, before it is
  // added to used_.
  if (!refused_ && wanted > limit_ - used_) {
    refused_ = true;
    throw U_readBudgetExceeded{uint64_t(limit_)};
  }
  used_ += wanted;
}

uint64_t U::readBudgetBytes() {
  // One load serves both the test and the result, so a concurrent store cannot slip a 0 between
  // them.
  uint64_t set = gBudget.load(std::memory_order_relaxed);
  return set ? set : defaultReadBudgetBytes();
}

void U::setReadBudgetBytes(uint64_t bytes) { gBudget.store(bytes, std::memory_order_relaxed); }

uint64_t U::defaultReadBudgetBytes() {
  uint64_t physical = Os::physicalMemoryBytes();
  uint64_t budget = physical ? physical / 8 : uint64_t(1) << 30;
  uint64_t room = Os::addressSpaceRoomBytes() / 4;
  // With 16 GiB physical and 4 GiB of room, min(2, 1) gives 1 GiB; no room at all still gives 1
  // byte.
  return std::max<uint64_t>(std::min(budget, room), 1);
}
