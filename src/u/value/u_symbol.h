// The interned symbol record. One record per distinct name; symbols compare by
// identity and are never freed.
#pragma once
#ifndef U_VAL_H_INSIDE
#error "include u/u_val.h instead"
#endif

struct U_symbol {
  char16_t* name_;  // own copy, 0-terminated
  uint32_t hash_;   // hash(name_), computed once
  // Whether the name starts with a colon: such a symbol evaluates to itself.
  // Kept here so that telling it needs no read of the name.
  bool keyword_;
  // The bit of the symbol as a map key (U_mapNode::keyBitIndex of its
  // address), worked out once: searches along environments test it.
  uint8_t keyBitIndex_;
  // The evaluator's memory of this symbol's last search in an environment
  // in the bucket phase (the global one, as a rule), so that the next
  // search there is a few compares: the map, its bucket layout
  // (U_map::rememberedLayoutEpoch) and count of keys then, and the slot found
  // (null: missing). See U_evaluatorMaps::findInBuckets, the only reader and
  // writer; symbols, like the tables that make them, belong to the UI thread.
  struct BucketSearch {
    const U_map* map = nullptr;
    const U_mapSlot* slot = nullptr;
    uint32_t epoch = 0;
    uint32_t count = 0;
  };
  mutable BucketSearch bucketSearch_;

  // The name is placed by the interning code (u_intern.cpp) and stays for
  // the process; hash is hash(name).
  U_symbol(char16_t* name, uint32_t hash)
      : name_(name),
        hash_(hash),
        keyword_(name[0] == u':'),
        keyBitIndex_(static_cast<uint8_t>(U_mapNode::keyBitIndex(reinterpret_cast<uintptr_t>(this)))) {}
  U_symbol(const U_symbol&) = delete;
  U_symbol& operator=(const U_symbol&) = delete;

  // sdbm over UTF-16 code units: h = h * 65599 + unit, modulo 2^32.
  static uint32_t hash(const char16_t* name) {
    size_t length;
    return hash(name, &length);
  }
  // The same, and the name's length in units, in one pass.
  static uint32_t hash(const char16_t* name, size_t* length) {
    uint32_t h = 0;
    size_t n = 0;
    for (; name[n]; ++n) h = h * 65599u + static_cast<uint16_t>(name[n]);
    *length = n;
    return h;
  }

  // Built-in self-test (u_val_self_tests.cpp).
  static int testBasics();
};
