// The per-thread pool of small blocks behind array records and short slot
// buffers (u_array_blocks.h). Each size class keeps a bounded list. A block
// carries its class in a header before the bytes handed out, so it returns
// to its own list whatever the array did with its kind and capacity since.
#include "u/array/u_array_blocks.h"

#include <cstdint>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#define U_ARRAY_BLOCKS_BYPASS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define U_ARRAY_BLOCKS_BYPASS 1
#endif
#endif

#ifndef U_ARRAY_BLOCKS_BYPASS
namespace {

// One class fits a map record exactly (an environment per call, rows of a
// table), one a map's 18-slot block or a bucket node with its slots; arrays
// use them too. With the header,
// every class stays below the size at which glibc serves a request from its
// large bins, which first merges every freed small chunk: a script making
// many maps among many small texts spent a third of its time there.
constexpr size_t kClassSizes[] = {32, 64, 128, U_arrayBlocks::kMapRecordBytes, 256, U_arrayBlocks::kMapNodeBytes, 976};
constexpr uint32_t kNumClasses = sizeof(kClassSizes) / sizeof(kClassSizes[0]);
static_assert(kClassSizes[2] < kClassSizes[3] && kClassSizes[3] < kClassSizes[4] && kClassSizes[4] < kClassSizes[5] &&
                  kClassSizes[5] < kClassSizes[6],
              "size classes go up");
// The class of a block too big for any list.
constexpr uint32_t kUnpooled = kNumClasses;
constexpr size_t kLargestPooled = kClassSizes[kNumClasses - 1];

// The class of a request by its size in 8-byte steps (every class size is a
// multiple of 8), so that taking a block needs no search.
constexpr size_t kStep = 8;
struct ClassTable {
  uint8_t ofStep[kLargestPooled / kStep + 1] = {};
  constexpr ClassTable() {
    for (size_t step = 0; step <= kLargestPooled / kStep; ++step) {
      uint8_t c = 0;
      while (kClassSizes[c] < step * kStep) ++c;
      ofStep[step] = c;
    }
  }
};
constexpr ClassTable kClassTable;
static_assert(U_arrayBlocks::kMapRecordBytes % kStep == 0 && U_arrayBlocks::kMapNodeBytes % kStep == 0 &&
                  kLargestPooled % kStep == 0,
              "class sizes are whole steps");
// Keeps the bytes handed out aligned as malloc aligns them.
constexpr size_t kHeader = 16;
// Enough for the common bursts (a frame stack unwinding) without holding on
// to much memory: at most about 550 KB per thread.
constexpr uint32_t kMaxKept[] = {512, 512, 512, 512, 512, 128, 64};

struct FreeBlock {
  FreeBlock* next;
};

// Plain data, constant-initialized, so that reaching it needs no check of the
// thread's initialization on every take and give. The lists go back to the
// allocator when the thread ends (Reaper); from then on, limits of 0 send
// every block given back to the allocator too.
struct Pool {
  FreeBlock* heads[kNumClasses] = {};
  uint32_t counts[kNumClasses] = {};
  uint32_t limits[kNumClasses] = {kMaxKept[0], kMaxKept[1], kMaxKept[2], kMaxKept[3],
                                  kMaxKept[4], kMaxKept[5], kMaxKept[6]};
  // Set once the thread's reaper is registered.
  bool armed = false;
};
static_assert(kNumClasses == 7, "the limits list every class");

thread_local constinit Pool pool;

// Gives the thread's lists back when the thread ends and closes the pool.
struct Reaper {
  Reaper() = default;
  Reaper(const Reaper&) = delete;
  Reaper& operator=(const Reaper&) = delete;
  ~Reaper() {
    Pool& p = pool;
    for (uint32_t c = 0; c < kNumClasses; ++c) {
      while (FreeBlock* b = p.heads[c]) {
        p.heads[c] = b->next;
        std::free(b);
      }
      p.counts[c] = 0;
      p.limits[c] = 0;
    }
  }
};

void keep(Pool& p, char* raw, uint32_t c) {
  auto* b = reinterpret_cast<FreeBlock*>(raw);
  b->next = p.heads[c];
  p.heads[c] = b;
  ++p.counts[c];
}

// A block the pool does not keep yet (the thread's first) or cannot keep
// (its list is full, the pool closed, or the block is not of a class). The
// reaper is registered the first time the thread keeps a block.
[[gnu::noinline]] void giveAside(char* raw, uint32_t c) {
  Pool& p = pool;
  if (c < kNumClasses && p.counts[c] < p.limits[c]) {
    thread_local Reaper reaper;
    (void)reaper;
    p.armed = true;
    keep(p, raw, c);
    return;
  }
  std::free(raw);
}

void* withHeader(void* raw, uint32_t c) {
  if (!raw) return nullptr;
  *static_cast<uint32_t*>(raw) = c;
  return static_cast<char*>(raw) + kHeader;
}

}  // namespace
#endif

void* U_arrayBlocks::take(size_t bytes) {
#ifndef U_ARRAY_BLOCKS_BYPASS
  if (bytes <= kLargestPooled) {
    uint32_t c = kClassTable.ofStep[(bytes + kStep - 1) / kStep];
    Pool& p = pool;
    if (FreeBlock* b = p.heads[c]) {
      p.heads[c] = b->next;
      --p.counts[c];
      return withHeader(b, c);
    }
    return withHeader(std::malloc(kHeader + kClassSizes[c]), c);
  }
  if (bytes > SIZE_MAX - kHeader) return nullptr;
  return withHeader(std::malloc(kHeader + bytes), kUnpooled);
#else
  return std::malloc(bytes == 0 ? 1 : bytes);
#endif
}

void U_arrayBlocks::give(void* block) {
  if (!block) return;
#ifndef U_ARRAY_BLOCKS_BYPASS
  char* raw = static_cast<char*>(block) - kHeader;
  uint32_t c = *reinterpret_cast<uint32_t*>(raw);
  Pool& p = pool;
  if (c < kNumClasses && p.counts[c] < p.limits[c] && p.armed) {
    keep(p, raw, c);
    return;
  }
  giveAside(raw, c);
#else
  std::free(block);
#endif
}
