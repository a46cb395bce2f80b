// The pool of small blocks: a block given back is handed out again for the
// next request of its size class, map records and map slot blocks included,
// and blocks too big for any class come and go through the allocator.
#include <catch.hpp>

#include <cstring>
#include <thread>
#include <vector>

#include "u/array/u_array_blocks.h"
#include "u/value/u_val.h"

#if defined(__SANITIZE_ADDRESS__)
#define TEST_BLOCKS_BYPASSED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TEST_BLOCKS_BYPASSED 1
#endif
#endif

TEST_CASE("blocks: every size is usable and goes back", "[u_array_blocks]") {
  // Each block is written whole: a sanitizer build catches a short block.
  const size_t sizes[] = {
      0, 1, 32, 33, 128, 200, U_arrayBlocks::kMapRecordBytes, 256, 600, U_arrayBlocks::kMapNodeBytes, 976, 977, 5000};
  std::vector<void*> blocks;
  for (size_t bytes : sizes) {
    INFO(bytes << " bytes");
    void* p = U_arrayBlocks::take(bytes);
    REQUIRE(p != nullptr);
    std::memset(p, 0xab, bytes);
    blocks.push_back(p);
  }
  for (void* p : blocks) U_arrayBlocks::give(p);
  U_arrayBlocks::give(nullptr);
}

#ifndef TEST_BLOCKS_BYPASSED
TEST_CASE("blocks: a block given back serves the next request of its class", "[u_array_blocks]") {
  struct Case {
    size_t first;
    size_t second;
    bool same;
  } cases[] = {
      {sizeof(U_map), sizeof(U_map), true},
      {U_arrayBlocks::kMapRecordBytes, 129, true},
      {U_arrayBlocks::kMapRecordBytes, U_arrayBlocks::kMapRecordBytes + 1, false},
      {U_mapNode::kNumSlots * sizeof(U_mapSlot), U_arrayBlocks::kMapNodeBytes, true},
      {U_arrayBlocks::kMapNodeBytes, U_arrayBlocks::kMapNodeBytes + 1, false},
      {32, 1, true},
  };
  for (const Case& c : cases) {
    INFO(c.first << " then " << c.second << " bytes");
    void* a = U_arrayBlocks::take(c.first);
    U_arrayBlocks::give(a);
    void* b = U_arrayBlocks::take(c.second);
    CHECK((a == b) == c.same);
    U_arrayBlocks::give(b);
  }
}

TEST_CASE("blocks: a map made and freed per call reuses its record and slot block", "[u_array_blocks]") {
  // A map grown past its inline room, freed, and made again: the same record
  // and the same slot block come back.
  U_map* m = new U_map;
  for (int32_t k = 0; k <= U_map::kInlineSlots; ++k) m->setAtKey(k, U_val(k));
  U_map* record = m;
  U_mapSlot* block = m->inlineNode_.slots_;
  U_map::release(m);
  m = new U_map;
  for (int32_t k = 0; k <= U_map::kInlineSlots; ++k) m->setAtKey(k, U_val(k));
  CHECK(m == record);
  CHECK(m->inlineNode_.slots_ == block);
  U_map::release(m);
}

TEST_CASE("blocks: a thread keeps the first block it gives back, and every later one", "[u_array_blocks]") {
  // On a fresh thread the first block given back also sets up the pool's
  // return at the thread's end; it must be kept like any other.
  bool firstKept = false, laterKept = false;
  std::thread worker([&] {
    void* a = U_arrayBlocks::take(64);
    U_arrayBlocks::give(a);
    void* b = U_arrayBlocks::take(64);
    firstKept = a == b;
    void* c = U_arrayBlocks::take(64);
    U_arrayBlocks::give(c);
    U_arrayBlocks::give(b);
    laterKept = U_arrayBlocks::take(64) == b;
    U_arrayBlocks::give(b);
  });
  worker.join();
  CHECK(firstKept);
  CHECK(laterKept);
}
#endif
