// The byte ring of the session log: where writes land, how the position and
// the total move, and that writers on several threads stay inside the buffer.
#include <catch.hpp>

#include <numeric>
#include <thread>
#include <vector>

#include "k/session/k_byte_ring.h"
#include "k/session/k_session_log.h"

namespace {

// The bytes go up by one and pass from 255 to 0. With n of 0 the vector is empty and data() may be
// null, so the zero-length cases also cover a write that has no bytes to point at.
std::vector<uint8_t> counting(uint8_t first, uint32_t n) {
  std::vector<uint8_t> bytes(n);
  std::iota(bytes.begin(), bytes.end(), first);
  return bytes;
}

}  // namespace

TEST_CASE("A new ring clears its buffer and starts at 0", "[ring]") {
  // Filled with a value other than 0, so the zeros checked below must come from the constructor.
  std::vector<uint8_t> buffer(32, 0xEE);
  K_byteRing ring(buffer.data(), 32);
  CHECK(buffer == std::vector<uint8_t>(32, 0));
  CHECK(ring.position() == 0);
  CHECK(ring.total() == 0);
}

TEST_CASE("Writes fill the ring in order and go on at byte 0 after the end", "[ring]") {
  struct Case {
    const char* name;
    std::vector<uint32_t> writes;  // lengths; the bytes count on from 1
    std::vector<uint8_t> expected;
    uint32_t position;
    uint32_t total;
  };
  // Wrapping: 6 bytes fill places 0 to 5, then 7 and 8 go to 6 and 7, and 9 and 10 to 0 and 1,
  // leaving position 2. Longer than the ring: of 20 bytes the last 8 remain, 13 to 16 at places 4
  // to 7 and 17 to 20 at 0 to 3, since 20 % 8 = 4.
  const Case cases[] = {
      {"nothing", {0}, std::vector<uint8_t>(8, 0), 0, 0},
      {"short", {3}, {1, 2, 3, 0, 0, 0, 0, 0}, 3, 3},
      {"exactly full", {8}, {1, 2, 3, 4, 5, 6, 7, 8}, 0, 8},
      {"wrapping", {6, 4}, {9, 10, 3, 4, 5, 6, 7, 8}, 2, 10},
      {"longer than the ring", {20}, {17, 18, 19, 20, 13, 14, 15, 16}, 4, 20},
      {"empty write after a wrap", {6, 4, 0}, {9, 10, 3, 4, 5, 6, 7, 8}, 2, 10},
  };
  for (const Case& c : cases) {
    INFO(c.name);
    std::vector<uint8_t> buffer(8);
    K_byteRing ring(buffer.data(), 8);
    uint8_t next = 1;
    for (uint32_t n : c.writes) {
      std::vector<uint8_t> bytes = counting(next, n);
      ring.write(bytes.data(), n);
      next = uint8_t(next + n);
    }
    CHECK(buffer == c.expected);
    CHECK(ring.position() == c.position);
    CHECK(ring.total() == c.total);
  }
}

TEST_CASE("Ten bytes written 4 before the end of the session log's ring wrap to position 6", "[ring]") {
  std::vector<uint8_t> buffer(K_sessionLog::LogFileSize);
  K_byteRing ring(buffer.data(), K_sessionLog::LogFileSize);
  std::vector<uint8_t> filler(K_sessionLog::LogFileSize - 4, 'x');
  ring.write(filler.data(), uint32_t(filler.size()));
  REQUIRE(ring.position() == K_sessionLog::LogFileSize - 4);
  std::vector<uint8_t> ten = counting(1, 10);
  ring.write(ten.data(), 10);
  CHECK(ring.position() == 6);
  CHECK(std::vector<uint8_t>(buffer.end() - 4, buffer.end()) == std::vector<uint8_t>({1, 2, 3, 4}));
  CHECK(std::vector<uint8_t>(buffer.begin(), buffer.begin() + 6) == std::vector<uint8_t>({5, 6, 7, 8, 9, 10}));
  CHECK(buffer[6] == 'x');
  // The total counts bytes written and does not wrap with the position: size - 4 + 10 = size + 6.
  CHECK(ring.total() == K_sessionLog::LogFileSize + 6);
}

TEST_CASE("Writers on several threads never write outside the ring", "[ring][threads]") {
  constexpr uint32_t size = 61;
  constexpr uint32_t guard = 64;
  // The ring lies between two guard areas whose byte differs from the letters written, so a write
  // past either end shows.
  std::vector<uint8_t> buffer(guard + size + guard, 0xA5);
  K_byteRing ring(buffer.data() + guard, size);
  constexpr int threads = 4;
  constexpr int writesPerThread = 20000;
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) {
    workers.emplace_back([&ring, t] {
      uint8_t bytes[40];
      for (int i = 0; i < writesPerThread; ++i) {
        // Lengths run from 1 to 37, so they fit in the 40 bytes, stay below the ring's 61 and make
        // writes cross the end at many different places.
        uint32_t n = 1 + uint32_t(i + t) % 37;
        for (uint32_t k = 0; k < n; ++k) bytes[k] = uint8_t('a' + t);
        ring.write(bytes, n);
      }
    });
  }
  // The ring and buffer are read without a lock below, so the writers must have ended first.
  for (std::thread& worker : workers) worker.join();
  uint64_t expectedTotal = 0;
  for (int t = 0; t < threads; ++t)
    for (int i = 0; i < writesPerThread; ++i) expectedTotal += 1 + uint32_t(i + t) % 37;
  CHECK(ring.total() == uint32_t(expectedTotal));
  // Holds only if no write was lost or counted twice, in whatever order the threads ran.
  CHECK(ring.position() == expectedTotal % size);
  for (uint32_t i = 0; i < guard; ++i) {
    INFO("guard byte " << i);
    REQUIRE(buffer[i] == 0xA5);
    REQUIRE(buffer[guard + size + i] == 0xA5);
  }
  for (uint32_t i = 0; i < size; ++i) {
    uint8_t b = buffer[guard + i];
    INFO("ring byte " << i);
    // The constructor cleared the ring, so a place that was never written would still be 0 and
    // fail here.
    CHECK((b >= 'a' && b < 'a' + threads));
  }
}
