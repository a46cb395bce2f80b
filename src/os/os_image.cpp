// The read-only segments of the loaded objects, on dl_iterate_phdr.
#include "os/os_image.h"

#include <link.h>

#include <cstdint>

namespace {

struct ReadOnlyRange {
  uintptr_t begin = 0, end = 0;
};
// Plain storage, so that a look works before and after static construction.
constexpr int kMaxRanges = 256;
constinit ReadOnlyRange gRanges[kMaxRanges];
constinit int gNumRanges = 0;

int collectReadOnlySegments(dl_phdr_info* info, size_t, void*) {
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& ph = info->dlpi_phdr[i];
    if (ph.p_type != PT_LOAD || (ph.p_flags & PF_W) || gNumRanges == kMaxRanges) continue;
    uintptr_t begin = info->dlpi_addr + ph.p_vaddr;
    gRanges[gNumRanges++] = {begin, begin + ph.p_memsz};
  }
  return 0;
}

}  // namespace

bool Os::isInReadOnlyImage(const void* address, bool rescan) {
  if (rescan) {
    gNumRanges = 0;
    dl_iterate_phdr(collectReadOnlySegments, nullptr);
  }
  auto p = reinterpret_cast<uintptr_t>(address);
  for (int i = 0; i < gNumRanges; ++i)
    if (p >= gRanges[i].begin && p < gRanges[i].end) return true;
  return false;
}
