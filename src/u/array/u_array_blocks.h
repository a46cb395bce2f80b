// Memory for array and map records, map slot blocks and short slot buffers. The evaluator
// makes and drops argument lists, working copies, frame data and
// environments at every step, so blocks of a few small sizes are kept per
// thread and handed out again instead of going back to the allocator. Fresh
// small blocks are carved from large chunks of memory that the pool keeps
// for reuse. Every block from take goes back through give, never std::free,
// on any thread. Sanitizer builds bypass the pool so that a stale use of a
// freed array is still caught.
#pragma once

#include <cstddef>

namespace U_arrayBlocks {

// The size class that holds a map record (with its first few slots). Many
// maps live at once (rows of a table), so the class fits the record exactly.
constexpr size_t kMapRecordBytes = 224;
// The size class that holds a map's 18-slot block, or a bucket node with its
// 18 slots.
constexpr size_t kMapNodeBytes = 616;

// The largest request a size class of the pool serves; larger blocks come
// from the allocator.
constexpr size_t kLargestPooledBytes = 976;

// Null only when the allocator is out of memory. Inside a read budget's
// scope the block counts against it, and one past it is refused with
// U_readBudgetExceeded (u_read_budget.h); give counts it off again.
void* take(size_t bytes);
// The bytes a block taken for the request can hold: its class's size for a
// pooled request (at least bytes), the request itself otherwise. A caller
// may use all of them.
size_t usableBytes(size_t bytes);
// A block from take, or null.
void give(void* block);
// Whether give knows the size of what it is given back, so that a read
// budget counts it off: false in sanitizer builds, which bypass the pool.
bool knowsGivenSizes();

// Resizes a block that take made for more bytes than any pooled class holds,
// to more such bytes, keeping the bytes it had as realloc keeps them: a large
// buffer grows without a copy into fresh pages (the system moves its pages).
// Null, the block unchanged, when either size is a pooled one or memory runs
// out: the caller then takes a new block and copies.
void* resizeLarge(void* block, size_t bytes);

// For tests: where threads get room for fresh blocks from now on, bytes at a
// time (memory aligned to 16 that lives as long as the program, or null when
// there is none, after which fresh blocks come from malloc for a while).
// Null restores the pool's own chunks.
using RoomSource = void* (*)(size_t bytes);
void setRoomSourceForTest(RoomSource source);

}  // namespace U_arrayBlocks
