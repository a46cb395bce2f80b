// K_byteRing: bytes written round a fixed buffer, the newest overwriting the
// oldest; the session log's memory-mapped file is one. Any thread may write:
// each write holds the ring's lock, so the position never passes the end.
#pragma once

#include <cstdint>
#include <mutex>

class K_byteRing {
 public:
  // Zeroes the size bytes at data, which must outlive the ring.
  K_byteRing(uint8_t* data, uint32_t size);
  K_byteRing(const K_byteRing&) = delete;
  K_byteRing& operator=(const K_byteRing&) = delete;

  // Copies the bytes at the position, going on at byte 0 after the end.
  void write(const void* bytes, uint32_t count);

  uint8_t* data() const { return data_; }
  uint32_t size() const { return size_; }
  uint32_t position();
  // Bytes ever written, counted modulo 2^32.
  uint32_t total();

 private:
  uint8_t* data_;
  uint32_t size_;
  uint32_t position_ = 0;
  uint32_t total_ = 0;
  std::mutex mutex_;
};
