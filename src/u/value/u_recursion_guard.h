// A scope guard that tells whether code is already running for a key (in
// practice an object's address), so that a callback can ignore calls nested
// inside itself for the same object. One registry for the whole program; UI
// thread only.
#pragma once

#include <cstdint>

class U_recursionGuard {
 public:
  explicit U_recursionGuard(const void* key);
  ~U_recursionGuard();
  U_recursionGuard(const U_recursionGuard&) = delete;
  U_recursionGuard& operator=(const U_recursionGuard&) = delete;

  // True when exactly one guard is alive for the key: the caller's own.
  static bool isOutermost(const void* key);
  // How many guards are alive for the key.
  static uint32_t depth(const void* key);
  // Keys with a live guard.
  static uint32_t numKeys();

  // Built-in self-test: 0 when a guarded recursion stops after one level and
  // leaves no entry behind.
  static int testBasics();

 private:
  const void* key_;
};
