// Function maps: the native function under U_funcPointer.
#include <catch.hpp>

#include "u/value/u_function_map.h"
#include "u/value/u_intern.h"

// Checks that a map counts as a function map only when its U_funcPointer entry holds a non-null
// pointer, and that functionPointerOf then gives that same pointer and otherwise null.
TEST_CASE("function maps hold a live function pointer", "[u_function_map]") {
  U_symbol* key = U::internSymbol(u"U_funcPointer");
  int function = 0;
  struct Case {
    const char* what;
    U_val value;  // undefined: key missing
    bool isFunction;
  } cases[] = {
      {"missing", U_val(), false},
      {"not a pointer", U_val(5), false},
      {"null pointer", U_val(static_cast<void*>(nullptr)), false},
      {"pointer", U_val(static_cast<void*>(&function)), true},
  };
  for (const Case& c : cases) {
    INFO(c.what);
    U_map m;
    // An unrelated entry goes in first, so the missing case reads a map that has entries but lacks
    // the key.
    m.setAtKey(U::internSymbol(u"u_name"), U_val(1));
    if (c.value.isDefined()) m.setAtKey(key, c.value);
    CHECK(U::isFunctionMap(&m) == c.isFunction);
    CHECK(U::functionPointerOf(&m) == (c.isFunction ? static_cast<const void*>(&function) : nullptr));
  }
  CHECK_FALSE(U::isFunctionMap(nullptr));
  CHECK(U::functionPointerOf(nullptr) == nullptr);
}
