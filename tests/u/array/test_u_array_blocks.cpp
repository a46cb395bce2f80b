// The pool of small blocks: a block given back is handed out again for the
// next request of its size class, map records and map slot blocks included,
// and blocks too big for any class come and go through the allocator. Fresh
// blocks are carved from rooms the pool keeps: carved blocks given back on
// any thread, or left by a thread that ended, are handed out again and never
// reach free (which would abort on them); without room, blocks come from
// malloc.
#include <catch.hpp>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <set>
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

namespace {

// The sizes of the classes, and one of each class between them.
const size_t kClassSizes[] = {32, 64, 100, 128, U_arrayBlocks::kMapRecordBytes, 256, 600, U_arrayBlocks::kMapNodeBytes,
                              976};

}  // namespace

TEST_CASE("blocks: many blocks of every class are distinct, aligned and whole", "[u_array_blocks]") {
  // More blocks of each class than one room of the pool holds. Each block is
  // filled with its own byte before any is checked, so two blocks that
  // overlap show as a wrong byte, and their address ranges as well.
  constexpr size_t kCount = 700;
  struct Taken {
    unsigned char* p;
    size_t bytes;
    unsigned char fill;
  };
  std::vector<Taken> blocks;
  for (size_t bytes : kClassSizes) {
    for (size_t i = 0; i < kCount; ++i) {
      auto* p = static_cast<unsigned char*>(U_arrayBlocks::take(bytes));
      REQUIRE(p != nullptr);
      unsigned char fill = static_cast<unsigned char>(i * 31 + bytes);
      std::memset(p, fill, bytes);
      blocks.push_back({p, bytes, fill});
    }
  }
  size_t misaligned = 0, wrongBytes = 0;
  for (const Taken& t : blocks) {
    misaligned += reinterpret_cast<uintptr_t>(t.p) % 16 != 0;
    for (size_t i = 0; i < t.bytes; ++i) wrongBytes += t.p[i] != t.fill;
  }
  CHECK(misaligned == 0);
  CHECK(wrongBytes == 0);
  std::sort(blocks.begin(), blocks.end(), [](const Taken& a, const Taken& b) { return a.p < b.p; });
  size_t overlapping = 0;
  for (size_t i = 1; i < blocks.size(); ++i) overlapping += blocks[i - 1].p + blocks[i - 1].bytes > blocks[i].p;
  CHECK(overlapping == 0);
  for (const Taken& t : blocks) U_arrayBlocks::give(t.p);
}

#ifndef TEST_BLOCKS_BYPASSED
namespace {

// Rooms for fresh blocks that free would refuse: zero-filled, so the 8 bytes
// before a block (where the allocator keeps a chunk's size) read as a size
// of 0, and free aborts at once on a block carved here. The bytes handed out
// are only read, never written, to keep it so. Static: the pool keeps its
// rooms for as long as the program runs.
constexpr size_t kRoomBytes = size_t(256) << 10;
constexpr size_t kRooms = 8;
struct alignas(16) TestRooms {
  unsigned char before[16];
  unsigned char rooms[kRooms][kRoomBytes];
};
TestRooms testRooms;
size_t roomsHandedOut = 0;
size_t roomRequests = 0;

void* testRoom(size_t bytes) {
  ++roomRequests;
  if (bytes > kRoomBytes || roomsHandedOut == kRooms) return nullptr;
  return testRooms.rooms[roomsHandedOut++];
}

void* noRoom(size_t) {
  ++roomRequests;
  return nullptr;
}

bool inTestRooms(const void* p) {
  auto* b = static_cast<const unsigned char*>(p);
  return b >= &testRooms.rooms[0][0] && b < &testRooms.rooms[0][0] + sizeof testRooms.rooms;
}

// Restores the pool's own chunks at the end of the scope.
struct RoomSourceSet {
  explicit RoomSourceSet(U_arrayBlocks::RoomSource source) { U_arrayBlocks::setRoomSourceForTest(source); }
  ~RoomSourceSet() { U_arrayBlocks::setRoomSourceForTest(nullptr); }
  RoomSourceSet(const RoomSourceSet&) = delete;
  RoomSourceSet& operator=(const RoomSourceSet&) = delete;
};

// Takes n blocks of the size on a thread of their own, which ends.
std::vector<void*> takeOnThread(size_t bytes, size_t n) {
  std::vector<void*> taken;
  std::thread([&] {
    for (size_t i = 0; i < n; ++i) taken.push_back(U_arrayBlocks::take(bytes));
  }).join();
  return taken;
}

}  // namespace

TEST_CASE("blocks: carved blocks given back on another thread are handed out again, never freed", "[u_array_blocks]") {
  // One thread takes the blocks (carved, some of them from the test rooms,
  // the rest from what earlier threads handed over), a second gives them all
  // back (more than its list keeps, so some go to the shared lists at once
  // and the rest when it ends), a third gets every one of them again. A
  // carved block given to free would abort the run.
  RoomSourceSet source(testRoom);
  constexpr size_t kCount = 600;
  std::vector<void*> carved = takeOnThread(64, kCount);
  size_t inRooms = 0;
  for (void* p : carved) inRooms += inTestRooms(p);
  CHECK(inRooms > 0);
  REQUIRE(std::set<void*>(carved.begin(), carved.end()).size() == kCount);
  std::thread([&] {
    for (void* p : carved) U_arrayBlocks::give(p);
  }).join();
  size_t seenAgain = 0;
  std::thread([&] {
    std::set<void*> wanted(carved.begin(), carved.end());
    std::vector<void*> taken;
    // The shared lists may hold other threads' blocks too; the ones wanted
    // were handed over last, and all come before anything is carved.
    while (!wanted.empty() && taken.size() < 100000) {
      taken.push_back(U_arrayBlocks::take(64));
      seenAgain += wanted.erase(taken.back());
    }
    for (void* p : taken) U_arrayBlocks::give(p);
  }).join();
  CHECK(seenAgain == kCount);
}

TEST_CASE("blocks: a thread without room takes blocks from malloc, and asks for room again later", "[u_array_blocks]") {
  // Every class, more blocks than a thread's lists keep: those given back
  // beyond them go to free, which must accept them.
  roomRequests = 0;
  std::vector<void*> taken;
  size_t nulls = 0, misaligned = 0, wrongBytes = 0, requestsWithout = 0, carvedAfter = 0;
  std::thread([&] {
    RoomSourceSet source(noRoom);
    for (size_t bytes : kClassSizes) {
      for (size_t i = 0; i < 600; ++i) {
        auto* p = static_cast<unsigned char*>(U_arrayBlocks::take(bytes));
        if (!p) {
          ++nulls;
          continue;
        }
        misaligned += reinterpret_cast<uintptr_t>(p) % 16 != 0;
        std::memset(p, static_cast<int>(i), bytes);
        taken.push_back(p);
      }
    }
    for (size_t i = 0, n = 0; n < std::size(kClassSizes); ++n) {
      for (size_t k = 0; k < 600; ++k, ++i) {
        auto* p = static_cast<unsigned char*>(taken[i]);
        for (size_t j = 0; j < kClassSizes[n]; ++j) wrongBytes += p[j] != static_cast<unsigned char>(k);
      }
    }
    requestsWithout = roomRequests;
    for (void* p : taken) U_arrayBlocks::give(p);
    // Once room is there again, fresh blocks are carved from it.
    U_arrayBlocks::setRoomSourceForTest(testRoom);
    std::vector<void*> later;
    for (size_t i = 0; i < 3000; ++i) {
      later.push_back(U_arrayBlocks::take(32));
      carvedAfter += inTestRooms(later.back());
    }
    for (void* p : later) U_arrayBlocks::give(p);
  }).join();
  REQUIRE(nulls == 0);
  CHECK(misaligned == 0);
  CHECK(wrongBytes == 0);
  CHECK(std::set<void*>(taken.begin(), taken.end()).size() == taken.size());
  // A refused room is not asked for at every block.
  CHECK(requestsWithout >= 1);
  CHECK(requestsWithout <= taken.size() / 500);
  CHECK(carvedAfter > 0);
}
#endif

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
