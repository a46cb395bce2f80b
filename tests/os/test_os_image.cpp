// The read-only image: literals are found in it, memory made at run time is
// not, whatever the kept segments were.
#include <catch.hpp>

#include <memory>
#include <string>

#include "os/os_image.h"

TEST_CASE("Literals lie in the read-only image, heap and stack do not", "[os][image]") {
  static const char16_t kLiteral[] = u"a literal";
  CHECK(Os::isInReadOnlyImage(kLiteral, true));
  // Kept from the look before.
  CHECK(Os::isInReadOnlyImage(u"another literal", false));
  auto heap = std::make_unique<char16_t[]>(16);
  char16_t stack[16] = {};
  static char16_t writable[16];
  for (bool rescan : {false, true}) {
    INFO(rescan);
    CHECK_FALSE(Os::isInReadOnlyImage(heap.get(), rescan));
    CHECK_FALSE(Os::isInReadOnlyImage(stack, rescan));
    CHECK_FALSE(Os::isInReadOnlyImage(writable, rescan));
  }
}
