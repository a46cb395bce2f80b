// Runs a table of built-in self-tests: each must be registered under its
// catalogue name, in the catalogue, and pass.
#pragma once

#include <catch.hpp>

#include <string>

#include "test_support.h"
#include "u/base/u_unit_test.h"

struct SelfTestEntry {
  const char16_t* name;  // "Class::test()"
  int (*function)();
};

template <size_t N>
void checkSelfTests(const SelfTestEntry (&table)[N]) {
  for (const SelfTestEntry& entry : table) {
    INFO(u8(entry.name));
    const U_unitTest* registered = nullptr;
    for (const U_unitTest* t = U_unitTest::first_; t; t = t->next_)
      if (std::u16string(t->name_) == entry.name) registered = t;
    CHECK(U_unitTest::catalogueIndex(entry.name) >= 0);
    REQUIRE(registered);
    CHECK(registered->function_ == entry.function);
    CHECK(entry.function() == 0);
  }
}
