// Tests of the one-unit append to a text array.
#include <catch.hpp>

#include <cstring>
#include <vector>

#include "test_support.h"
#include "u/value/u_val.h"

TEST_CASE("U_array::appendWchar builds texts", "[u_char]") {
  const std::u16string expected = u"owl \u00e9\U0001F600";
  U_array fresh;
  for (char16_t c : expected) fresh.appendWchar(c);
  CHECK(fresh.isString());
  CHECK(fresh.length() == expected.size() + 1);
  CHECK(u8(fresh.stringBuffer()) == u8(expected));

  // With room the unit is stored in place: no new storage.
  U_array roomy;
  roomy.setEmptyString();
  void* storage = roomy.rawSlots();
  uint32_t capacity = roomy.physicalLength();
  REQUIRE(capacity >= 4);
  for (char16_t c : std::u16string(u"hen")) roomy.appendWchar(c);
  CHECK(roomy.rawSlots() == storage);
  CHECK(roomy.physicalLength() == capacity);
  CHECK(u8(roomy.stringBuffer()) == "hen");

  // A full text grows through the general append.
  U_array full(u"dove");
  while (full.length() < full.physicalLength()) full.appendWchar(u'x');
  uint32_t before = full.length();
  full.appendWchar(u'!');
  CHECK(full.length() == before + 1);
  CHECK(int(full.stringBuffer()[before - 1]) == '!');
  CHECK(int(full.stringBuffer()[before]) == 0);
}

TEST_CASE("U_array::appendWchar of the unit 0 changes nothing", "[u_char]") {
  U_array text(u"pie");
  uint32_t length = text.length();
  text.appendWchar(0);
  CHECK(text.length() == length);
  CHECK(u8(text.stringBuffer()) == "pie");
}

TEST_CASE("U_array::appendWchar onto a text whose ring wraps", "[u_char]") {
  U_array text(u"abc");
  text.reserve(8);
  REQUIRE(text.physicalLength() >= 5);
  // Rotate the slots so that the text starts in the middle of its storage.
  text.relayFromSlot(text.physicalLength() - 2);
  REQUIRE(text.slotOf(text.length() - 1) < text.slotOf(0));
  text.appendWchar(u'd');
  CHECK(text.length() == 5);
  CHECK(u8(text.stringBuffer()) == "abcd");
}
