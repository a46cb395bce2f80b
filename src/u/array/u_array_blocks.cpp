// The per-thread pool of small blocks behind array records and short slot
// buffers (u_array_blocks.h). Each size class keeps a bounded list. A block
// carries its class in a header before the bytes handed out, so it returns
// to its own list whatever the array did with its kind and capacity since.
//
// Fresh blocks of a class are carved from rooms of a few hundred kilobytes,
// cut from 2 MiB chunks of memory advised for huge pages: a script that
// keeps many maps alive faults its memory in 2 MiB at a time instead of a
// page at a time, and takes no trip through malloc per block. The header
// says whether a block was carved or came from malloc (when no chunk could
// be had); a carved block is never given to free. Carved memory stays with
// the pool for later blocks of its class and is not given back to the
// system; the chunks are never unmapped, so a block may be given back on
// any thread. Carved blocks beyond a thread's list go to lists shared by
// all threads, and so do a thread's carved blocks when it ends, with what
// was left of its room.
#include "u/array/u_array_blocks.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <type_traits>

#include "u/value/u_read_budget.h"

#if defined(__SANITIZE_ADDRESS__)
#define U_ARRAY_BLOCKS_BYPASS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define U_ARRAY_BLOCKS_BYPASS 1
#endif
#endif

#ifndef U_ARRAY_BLOCKS_BYPASS
#include "os/os_mmap.h"

namespace {

// One class fits a map record exactly (an environment per call, rows of a
// table), one a map's 18-slot block or a bucket node with its slots; arrays
// use them too. The 64 and 96 classes hold a short text with its record (a
// row's name, a label made by format: U_array::newEmptyStringWithRoom) with
// little to spare. With the header, every class stays below the size at which
// glibc serves a request from its large bins, which first merges every freed
// small chunk: a script making many maps among many small texts spent a
// third of its time there (blocks that fall back to malloc still do).
constexpr size_t kClassSizes[] = {32, 64, 96, 128, U_arrayBlocks::kMapRecordBytes, 256, U_arrayBlocks::kMapNodeBytes,
                                  976};
constexpr uint32_t kNumClasses = sizeof(kClassSizes) / sizeof(kClassSizes[0]);
static_assert(kClassSizes[3] < kClassSizes[4] && kClassSizes[4] < kClassSizes[5] && kClassSizes[5] < kClassSizes[6] &&
                  kClassSizes[6] < kClassSizes[7],
              "size classes go up");
// The class of a block too big for any list.
constexpr uint32_t kUnpooled = kNumClasses;
constexpr size_t kLargestPooled = kClassSizes[kNumClasses - 1];
static_assert(kLargestPooled == U_arrayBlocks::kLargestPooledBytes, "the header names the largest class");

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

// The header before the bytes handed out; it keeps them aligned as malloc
// aligns them. The class and the origin stay while the block is on a list.
struct Block {
  uint32_t sizeClass;
  // Carved from a room: never given to free.
  uint32_t carved;
  union {
    Block* next;
    // An unpooled block's bytes while it is handed out, for the read budget.
    size_t largeBytes;
  };
};
constexpr size_t kHeader = 16;
static_assert(sizeof(Block) == kHeader, "the header is the block's first 16 bytes");

// What a carved block of each class takes of its room: header and bytes,
// rounded to keep the next block aligned.
constexpr size_t kAlign = 16;
constexpr size_t strideOf(size_t bytes) { return (kHeader + bytes + kAlign - 1) / kAlign * kAlign; }

// Enough for the common bursts (a frame stack unwinding) without holding on
// to much memory: at most about 600 KB per thread.
constexpr uint32_t kMaxKept[] = {512, 512, 512, 512, 512, 512, 128, 64};
static_assert(kNumClasses == 8, "the limits list every class");

// A thread carves from a room cut from a shared chunk, so that a thread
// that needs few blocks holds little, and many threads share one chunk.
// The first chunk is mapped when the first block is needed, so a small
// program maps 2 MiB.
constexpr size_t kChunkBytes = Os::kAnonymousAlignment;
constexpr size_t kRoomBytes = size_t(256) << 10;
static_assert(kChunkBytes % kRoomBytes == 0, "a chunk is cut into whole rooms");
// Carved blocks beyond a thread's list, and blocks taken from the shared
// lists, move this many at a time, so that the shared lock is taken rarely.
constexpr uint32_t kBatch = 64;
// After a chunk was refused, this many fresh blocks come from malloc before
// a chunk is asked for again.
constexpr uint32_t kMallocsBeforeRetry = 1024;
// The least of a room worth keeping when its thread ends.
constexpr size_t kLeastSpareRoom = 4096;

// Plain data, constant-initialized, so that reaching it needs no check of the
// thread's initialization on every take and give. The reaper hands the lists
// over when the thread ends; from then on, limits of 0 send every block given
// back to the allocator or to the shared lists, and fresh blocks come from
// malloc.
struct Pool {
  Block* heads[kNumClasses] = {};
  uint32_t counts[kNumClasses] = {};
  uint32_t limits[kNumClasses] = {kMaxKept[0], kMaxKept[1], kMaxKept[2], kMaxKept[3],
                                  kMaxKept[4], kMaxKept[5], kMaxKept[6], kMaxKept[7]};
  // Set once the thread's reaper is registered.
  bool armed = false;
  // Set when the reaper has run.
  bool closed = false;
  // Carved blocks given back beyond the limit, until a batch goes to the
  // shared lists.
  Block* spillHeads[kNumClasses] = {};
  Block* spillTails[kNumClasses] = {};
  uint32_t spillCounts[kNumClasses] = {};
  // The room fresh blocks are carved from.
  char* room = nullptr;
  char* roomEnd = nullptr;
  uint32_t mallocsBeforeRetry = 0;
};

thread_local constinit Pool pool;

// What is left of a room whose thread ended, kept in the room itself.
struct SpareRoom {
  SpareRoom* next;
  char* end;
};

// The lists and the chunk shared by all threads. Constant-initialized and
// never destroyed, so that threads ending after the program's static
// objects are gone still hand their blocks over. The lock is held for a few
// pointer moves only (a chunk is mapped outside it), never across a call
// into the allocator or the system. A forked child gets its own copy of the
// lists and chunks like the rest of its memory; a child forked while other
// threads run keeps to async-signal-safe calls until it execs, and so never
// reaches a lock that another thread held at the fork.
struct Shared {
  std::mutex lock;
  Block* heads[kNumClasses] = {};
  // Whether a list may hold blocks: read without the lock, so that taking a
  // fresh block takes the lock only when there is something to find.
  std::atomic<bool> stocked[kNumClasses] = {};
  char* chunk = nullptr;
  char* chunkEnd = nullptr;
  SpareRoom* spareRooms = nullptr;
};
static_assert(std::is_trivially_destructible_v<Shared>, "the shared lists outlive every thread");

constinit Shared shared;

constinit std::atomic<U_arrayBlocks::RoomSource> roomSource{nullptr};

// Appends the chain first..last to the shared list of its class.
void handOver(Block* first, Block* last, uint32_t c) {
  std::lock_guard<std::mutex> hold(shared.lock);
  last->next = shared.heads[c];
  shared.heads[c] = first;
  shared.stocked[c].store(true, std::memory_order_relaxed);
}

// Moves a batch from the shared list of the class to the thread's (which is
// empty); false when the shared list was.
bool refill(Pool& p, uint32_t c) {
  std::lock_guard<std::mutex> hold(shared.lock);
  uint32_t n = 0;
  uint32_t most = p.limits[c] < kBatch ? p.limits[c] : kBatch;
  while (n < most && shared.heads[c]) {
    Block* b = shared.heads[c];
    shared.heads[c] = b->next;
    b->next = p.heads[c];
    p.heads[c] = b;
    ++n;
  }
  p.counts[c] += n;
  shared.stocked[c].store(shared.heads[c] != nullptr, std::memory_order_relaxed);
  return n > 0;
}

// A new room for the thread: a spare one, the next of the shared chunk, or
// the first of a newly mapped chunk. False when no chunk could be mapped.
bool newRoom(Pool& p) {
  if (U_arrayBlocks::RoomSource source = roomSource.load(std::memory_order_relaxed)) {
    char* room = static_cast<char*>(source(kRoomBytes));
    if (!room) return false;
    p.room = room;
    p.roomEnd = room + kRoomBytes;
    return true;
  }
  {
    std::lock_guard<std::mutex> hold(shared.lock);
    if (SpareRoom* spare = shared.spareRooms) {
      shared.spareRooms = spare->next;
      p.room = reinterpret_cast<char*>(spare);
      p.roomEnd = spare->end;
      return true;
    }
    if (shared.chunk != shared.chunkEnd) {
      p.room = shared.chunk;
      p.roomEnd = shared.chunk += kRoomBytes;
      return true;
    }
  }
  char* chunk = static_cast<char*>(Os::mapAnonymous(kChunkBytes, true));
  if (!chunk) return false;
  p.room = chunk;
  p.roomEnd = chunk + kRoomBytes;
  std::lock_guard<std::mutex> hold(shared.lock);
  if (shared.chunk == shared.chunkEnd) {
    shared.chunk = p.roomEnd;
    shared.chunkEnd = chunk + kChunkBytes;
  } else {
    // Another thread mapped a chunk meanwhile: the rest of this one waits
    // as one spare room.
    auto* spare = reinterpret_cast<SpareRoom*>(p.roomEnd);
    spare->end = chunk + kChunkBytes;
    spare->next = shared.spareRooms;
    shared.spareRooms = spare;
  }
  return true;
}

// Hands the thread's carved blocks and what is left of its room to the
// shared lists when the thread ends, gives the rest to the allocator, and
// closes the pool.
struct Reaper {
  Reaper() = default;
  Reaper(const Reaper&) = delete;
  Reaper& operator=(const Reaper&) = delete;
  ~Reaper() {
    Pool& p = pool;
    for (uint32_t c = 0; c < kNumClasses; ++c) {
      Block* first = p.spillHeads[c];
      Block* last = p.spillTails[c];
      while (Block* b = p.heads[c]) {
        p.heads[c] = b->next;
        if (!b->carved) {
          std::free(b);
          continue;
        }
        if (!first) last = b;
        b->next = first;
        first = b;
      }
      if (first) handOver(first, last, c);
      p.spillHeads[c] = p.spillTails[c] = nullptr;
      p.counts[c] = p.spillCounts[c] = 0;
      p.limits[c] = 0;
    }
    if (size_t(p.roomEnd - p.room) >= kLeastSpareRoom) {
      auto* spare = reinterpret_cast<SpareRoom*>(p.room);
      spare->end = p.roomEnd;
      std::lock_guard<std::mutex> hold(shared.lock);
      spare->next = shared.spareRooms;
      shared.spareRooms = spare;
    }
    p.room = p.roomEnd = nullptr;
    p.closed = true;
  }
};

// Registers the reaper: the first time the thread keeps a block or carves.
[[gnu::noinline]] void arm(Pool& p) {
  thread_local Reaper reaper;
  (void)reaper;
  p.armed = true;
}

void keep(Pool& p, Block* b, uint32_t c) {
  b->next = p.heads[c];
  p.heads[c] = b;
  ++p.counts[c];
}

void* withHeader(void* raw, uint32_t c, uint32_t carved) {
  if (!raw) return nullptr;
  auto* b = static_cast<Block*>(raw);
  b->sizeClass = c;
  b->carved = carved;
  return b + 1;
}

// A block when the thread's list is empty: one of its own given back beyond
// the limit, a batch from the shared list, or one carved from its room.
[[gnu::noinline]] void* takeFreshSlow(uint32_t c) {
  Pool& p = pool;
  if (!p.closed) {
    if (!p.armed) arm(p);
    if (Block* b = p.spillHeads[c]) {
      p.spillHeads[c] = b->next;
      --p.spillCounts[c];
      return b + 1;
    }
    if (shared.stocked[c].load(std::memory_order_relaxed) && refill(p, c)) {
      Block* b = p.heads[c];
      p.heads[c] = b->next;
      --p.counts[c];
      return b + 1;
    }
    size_t stride = strideOf(kClassSizes[c]);
    bool roomy = size_t(p.roomEnd - p.room) >= stride;
    if (!roomy && p.mallocsBeforeRetry == 0) {
      roomy = newRoom(p);
      if (!roomy) p.mallocsBeforeRetry = kMallocsBeforeRetry;
    } else if (!roomy) {
      --p.mallocsBeforeRetry;
    }
    if (roomy) {
      void* raw = p.room;
      p.room += stride;
      return withHeader(raw, c, 1);
    }
  }
  return withHeader(std::malloc(kHeader + kClassSizes[c]), c, 0);
}

// The same, with the common case of a script building many rows first:
// nothing given back to reuse, and room left, so the block is carved at once
// without the calls (and the saved registers) of the other cases.
[[gnu::noinline]] void* takeFresh(uint32_t c) {
  Pool& p = pool;
  size_t stride = strideOf(kClassSizes[c]);
  if (p.armed && !p.closed && !p.spillHeads[c] && !shared.stocked[c].load(std::memory_order_relaxed) &&
      size_t(p.roomEnd - p.room) >= stride) {
    void* raw = p.room;
    p.room += stride;
    return withHeader(raw, c, 1);
  }
  return takeFreshSlow(c);
}

// A block the pool does not keep yet (the thread's first) or cannot keep
// on the thread's list (it is full, the pool closed, or the block is not
// of a class).
[[gnu::noinline]] void giveAside(Block* b) {
  Pool& p = pool;
  uint32_t c = b->sizeClass;
  if (c < kNumClasses) {
    if (!p.closed) {
      if (!p.armed) arm(p);
      if (p.counts[c] < p.limits[c]) {
        keep(p, b, c);
        return;
      }
      if (b->carved) {
        b->next = p.spillHeads[c];
        if (!p.spillHeads[c]) p.spillTails[c] = b;
        p.spillHeads[c] = b;
        if (++p.spillCounts[c] == kBatch) {
          handOver(p.spillHeads[c], p.spillTails[c], c);
          p.spillHeads[c] = p.spillTails[c] = nullptr;
          p.spillCounts[c] = 0;
        }
        return;
      }
    } else if (b->carved) {
      handOver(b, b, c);
      return;
    }
  }
  std::free(b);
}

}  // namespace
#endif

void* U_arrayBlocks::take(size_t bytes) {
#ifndef U_ARRAY_BLOCKS_BYPASS
  if (bytes <= kLargestPooled) {
    uint32_t c = kClassTable.ofStep[(bytes + kStep - 1) / kStep];
    U_readBudgetScope::charge(kClassSizes[c]);
    Pool& p = pool;
    if (Block* b = p.heads[c]) {
      p.heads[c] = b->next;
      --p.counts[c];
      return b + 1;
    }
    void* fresh = takeFresh(c);
    if (!fresh) U_readBudgetScope::credit(kClassSizes[c]);
    return fresh;
  }
  if (bytes > SIZE_MAX - kHeader) return nullptr;
  U_readBudgetScope::charge(bytes);
  void* block = withHeader(std::malloc(kHeader + bytes), kUnpooled, 0);
  if (!block) {
    U_readBudgetScope::credit(bytes);
    return nullptr;
  }
  (static_cast<Block*>(block) - 1)->largeBytes = bytes;
  return block;
#else
  // Without the pool a given block's size is unknown: reads count what they
  // take and nothing of what they give back.
  U_readBudgetScope::charge(bytes);
  return std::malloc(bytes == 0 ? 1 : bytes);
#endif
}

size_t U_arrayBlocks::usableBytes(size_t bytes) {
#ifndef U_ARRAY_BLOCKS_BYPASS
  if (bytes <= kLargestPooled) return kClassSizes[kClassTable.ofStep[(bytes + kStep - 1) / kStep]];
#endif
  return bytes;
}

void U_arrayBlocks::give(void* block) {
  if (!block) return;
#ifndef U_ARRAY_BLOCKS_BYPASS
  Block* b = static_cast<Block*>(block) - 1;
  uint32_t c = b->sizeClass;
  U_readBudgetScope::credit(c < kNumClasses ? kClassSizes[c] : b->largeBytes);
  Pool& p = pool;
  if (c < kNumClasses && p.counts[c] < p.limits[c] && p.armed) {
    keep(p, b, c);
    return;
  }
  giveAside(b);
#else
  std::free(block);
#endif
}

bool U_arrayBlocks::knowsGivenSizes() {
#ifndef U_ARRAY_BLOCKS_BYPASS
  return true;
#else
  return false;
#endif
}

void* U_arrayBlocks::resizeLarge(void* block, size_t bytes) {
  if (!block) return nullptr;
#ifndef U_ARRAY_BLOCKS_BYPASS
  if (bytes <= kLargestPooled || bytes > SIZE_MAX - kHeader) return nullptr;
  Block* b = static_cast<Block*>(block) - 1;
  if (b->sizeClass != kUnpooled) return nullptr;
  size_t had = b->largeBytes;
  if (bytes > had) U_readBudgetScope::charge(bytes - had);
  // The header moves with the bytes: its class and origin stay.
  void* raw = std::realloc(b, kHeader + bytes);
  if (!raw) {
    if (bytes > had) U_readBudgetScope::credit(bytes - had);
    return nullptr;
  }
  if (bytes < had) U_readBudgetScope::credit(had - bytes);
  static_cast<Block*>(raw)->largeBytes = bytes;
  return static_cast<Block*>(raw) + 1;
#else
  // Without the pool every block is the allocator's; the same sizes are
  // refused as with it.
  if (bytes <= U_arrayBlocks::kLargestPooledBytes) return nullptr;
  U_readBudgetScope::charge(bytes);
  return std::realloc(block, bytes);
#endif
}

void U_arrayBlocks::setRoomSourceForTest(RoomSource source) {
#ifndef U_ARRAY_BLOCKS_BYPASS
  roomSource.store(source, std::memory_order_relaxed);
#else
  (void)source;
#endif
}
