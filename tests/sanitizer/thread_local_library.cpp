// A library the check program opens with dlopen: its thread-local block is
// glibc's dynamic TLS, allocated with malloc the first time a thread reaches
// it (as Mesa's driver and LLVM have theirs in the GUI).
#include <cstddef>

namespace {
thread_local char tBlock[24] = {1};
thread_local void* tHeld = nullptr;
}  // namespace

extern "C" {
// The start of the calling thread's block.
__attribute__((visibility("default"))) void* corvelTouchThreadLocal() { return tBlock; }
// Keeps a pointer the caller holds nowhere else.
__attribute__((visibility("default"))) void corvelHoldInThreadLocal(void* pointer) { tHeld = pointer; }
// Hands the kept pointer back.
__attribute__((visibility("default"))) void* corvelTakeFromThreadLocal() {
  void* pointer = tHeld;
  tHeld = nullptr;
  return pointer;
}
}
