// The room of arrays that built-ins make at once: a result of concat or
// format holds its elements in a buffer of their size (a short text in the
// smallest block that fits it), and still grows by the usual steps when a
// script appends to it afterwards.
#include <catch.hpp>

#include <algorithm>
#include <string>

#include "evaluator_test_support.h"
#include "u/array/u_array_blocks.h"

namespace {

struct Made {
  std::string form;
  uint32_t length = 0;
  uint32_t room = 0;  // physicalLength
  bool text = false;
};

Made evalMade(const char16_t* source) {
  U_evaluator ev;
  U_val out;
  ev.evaluate(&out, U::readTrusted(source));
  Made m;
  m.form = stringifiedForm(out);
  if (out.isArray()) {
    m.length = out.u_.array->length();
    m.room = out.u_.array->physicalLength();
    m.text = out.u_.array->isString();
  }
  return m;
}

}  // namespace

TEST_CASE("a result of concat holds its elements with no room to spare", "[u_made_room]") {
  struct ConcatCase {
    const char16_t* source;
    const char* form;
    uint32_t length;
  };
  const ConcatCase cases[] = {
      {u"[concat \"row-\" [string 12]]", "[\"row-\" \"12\"]", 2},
      {u"[concat '[a b c] 2 3]", "[a b c 2 3]", 5},
      {u"[concat #[\"AB\"] 1]", "[65 66 0 1]", 4},
      {u"[concat [array 1 2] [array] [array 3 4 5 6 7 8 9 10 11 12 13] 14]", "[1 2 3 4 5 6 7 8 9 10 11 12 13 14]", 14},
      {u"[concat 1]", "[1]", 1},
      {u"[concat]", "[]", 0},
  };
  for (const ConcatCase& c : cases) {
    INFO(u8(c.source));
    Made m = evalMade(c.source);
    CHECK(m.form == c.form);
    CHECK(m.length == c.length);
    CHECK(m.room == c.length);
  }
}

TEST_CASE("a result of concat appended to grows by the usual steps", "[u_made_room]") {
  // Room for many more after the first push, so that a loop of pushes
  // copies the elements a few times only.
  Made m = evalMade(u"[let [[r [concat [array 1 2] 3]]] [pushEnd r 4] r]");
  CHECK(m.form == "[1 2 3 4]");
  CHECK(m.room >= 2 * 3);
  Made many = evalMade(u"[let [[r [concat [array 1 2] 3]]] [doTimes [i 300] [pushEnd r i]] [length r]]");
  CHECK(many.form == "303");
}

TEST_CASE("a text made by format takes the smallest block that holds it", "[u_made_room]") {
  struct FormatCase {
    const char16_t* source;
    const char* form;
  };
  const FormatCase cases[] = {
      {u"[format \"row-~d\" 123456]", "#[\"row-123456\"]"},
      {u"[format \"r~d\" 7]", "#[\"r7\"]"},
      {u"[format \"row-12345\"]", "#[\"row-12345\"]"},
      {u"[format \"~p is ~p\" 'a \"bcd\"]", "#[\"a is bcd\"]"},
      {u"[format \"~p and ~p\" [array 1 2] 3.5]", "#[\"[1 2] and 3.5\"]"},
      {u"[format \"a longer label of ~d units, made up for a larger block\" 54]",
       "#[\"a longer label of 54 units, made up for a larger block\"]"},
  };
  for (const FormatCase& c : cases) {
    INFO(u8(c.source));
    Made m = evalMade(c.source);
    CHECK(m.form == c.form);
    REQUIRE(m.text);
    // The units with their terminator, at least the ten units every new
    // text has room for, in the block class the record with them needs.
    const uint32_t needed = std::max<uint32_t>(m.length, 10);
    const size_t block = U_arrayBlocks::usableBytes(sizeof(U_array) + needed * sizeof(char16_t));
    CHECK(m.room >= m.length);
    CHECK(sizeof(U_array) + m.room * sizeof(char16_t) <= block);
  }
}
