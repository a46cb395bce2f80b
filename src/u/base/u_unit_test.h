// The built-in self-tests: a process-wide list of registrations made before
// main, in the catalogue's run order (the runners that run them are
// u/text/u_test_runners.h).
#pragma once

#include <cstdint>

struct U_unitTest {
  uint32_t focus_;
  const char16_t* name_;  // static text: "Class::test()"
  int (*function_)();     // 0 passed, anything else failed
  U_unitTest* next_;
  int index_ = -1;  // position in the catalogue, looked up once

  static U_unitTest* first_;
  static U_unitTest* last_;

  // Links the registration into the list. The list keeps the catalogue's run
  // order whatever order the linker gives the static initialisers; a name the
  // catalogue does not know goes after the known ones, with focus 0.
  U_unitTest(const char16_t* name, int (*function)());
  // A record that is not linked anywhere (for lists built by hand).
  U_unitTest(uint32_t focus, const char16_t* name, int (*function)())
      : focus_(focus), name_(name), function_(function), next_(nullptr) {}

  // Position in the catalogue, or -1.
  static int catalogueIndex(const char16_t* name);
  static uint32_t catalogueFocus(const char16_t* name);
};

// Registers Class::test() as a self-test of the given class or namespace.
#define U_REGISTER_SELF_TEST(Class, test) \
  static U_unitTest registration_##Class##_##test(u"" #Class "::" #test "()", &Class::test)

namespace U {

// True while the runners run (u/text/u_test_runners.h); routine log lines
// elsewhere stay quiet then.
extern bool runningTests;

}  // namespace U
