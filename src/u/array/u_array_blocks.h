// Memory for array and map records and short slot buffers. The evaluator
// makes and drops argument lists, working copies, frame data and
// environments at every step, so blocks of a few small sizes are kept per
// thread and handed out again instead of going back to the allocator. Every block from take goes back
// through give, never std::free. Sanitizer builds bypass the pool so that a
// stale use of a freed array is still caught.
#pragma once

#include <cstddef>

namespace U_arrayBlocks {

// The size class that holds a map record.
constexpr size_t kMapRecordBytes = 672;

// Null only when the allocator is out of memory.
void* take(size_t bytes);
// A block from take, or null.
void give(void* block);

}  // namespace U_arrayBlocks
