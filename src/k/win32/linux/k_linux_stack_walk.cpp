// Stack walks on libunwind's local unwinder.
#define UNW_LOCAL_ONLY
#include "k/win32/linux/k_linux_stack_walk.h"

#include <libunwind.h>

namespace {

int walk(unw_cursor_t* cursor, uint64_t* out, int capacity) {
  int count = 0;
  do {
    unw_word_t pc = 0;
    if (unw_get_reg(cursor, UNW_REG_IP, &pc) < 0 || pc == 0) break;
    out[count++] = uint64_t(pc);
  } while (count < capacity && unw_step(cursor) > 0);
  return count;
}

}  // namespace

// noinline: the frame skipped below is this function's own.
__attribute__((noinline)) int K_linux::walkCurrentStack(uint64_t* out, int capacity) {
  if (!out || capacity <= 0) return 0;
  unw_context_t context;
  unw_cursor_t cursor;
  if (unw_getcontext(&context) < 0 || unw_init_local(&cursor, &context) < 0) return 0;
  if (unw_step(&cursor) <= 0) return 0;
  return walk(&cursor, out, capacity);
}

int K_linux::walkStackFromContext(void* signalContext, uint64_t* out, int capacity) {
  if (!signalContext || !out || capacity <= 0) return 0;
  unw_cursor_t cursor;
  // On x86-64 the unwinder's context is the signal's ucontext_t; the signal
  // frame flag makes the first address count as the interrupted
  // instruction, not as a return address.
  if (unw_init_local2(&cursor, static_cast<unw_context_t*>(signalContext), UNW_INIT_SIGNAL_FRAME) < 0) return 0;
  return walk(&cursor, out, capacity);
}
