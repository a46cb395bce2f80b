// The interned symbol record. One record per distinct name; symbols compare by
// identity and are never freed.
#pragma once
#ifndef U_VAL_H_INSIDE
#error "include u/u_val.h instead"
#endif

struct U_symbol {
  char16_t* name_;  // owned copy, 0-terminated
  uint32_t hash_;   // hash(name_), computed once

  explicit U_symbol(const char16_t* name);
  U_symbol(const U_symbol&) = delete;
  U_symbol& operator=(const U_symbol&) = delete;

  // sdbm over UTF-16 code units: h = h * 65599 + unit, modulo 2^32.
  static uint32_t hash(const char16_t* name) {
    uint32_t h = 0;
    for (; *name; ++name) h = h * 65599u + static_cast<uint16_t>(*name);
    return h;
  }

  // Built-in self-test (u_val_self_tests.cpp).
  static int testBasics();
};
