// The main thread's id, taken during static initialisation.
#include "u/base/u_main_thread.h"

#include "os/os_ids.h"

namespace {

const uint32_t gMainThreadId = static_cast<uint32_t>(Os::threadId());

}  // namespace

uint32_t U::mainThreadId() { return gMainThreadId; }
