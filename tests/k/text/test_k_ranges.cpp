// Address ranges, references and row grouping: the self-tests, and tables of
// condensing, expanding, grouping and reference cases.
#include <catch.hpp>

#include <string>
#include <vector>

#include "k/text/k_ranges.h"
#include "test_support.h"
#include "u/text/u_reader.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

namespace {

U_symbol* sym(const char16_t* name) { return U::internSymbol(name); }

// The separator goes only before elements after the first, so an empty array yields an empty
// string with no stray blank at either end.
std::string joined(const U_array& a) {
  std::string out;
  for (uint32_t i = 0; i < a.length(); ++i) out += (i ? " " : "") + u8(a.wcsAtIndexZ(i));
  return out;
}

// Rows holding the texts at railAddress; a null text leaves the key out.
U_val rows(const std::vector<const char16_t*>& texts) {
  // Each row is released once it has been pushed, while the array itself is not: it is handed over
  // to the returned value, whose false flag goes with passing on a fresh object.
  U_array* a = new U_array();
  for (const char16_t* t : texts) {
    U_map* row = new U_map();
    if (t) row->setAtKey(sym(u"railAddress"), U_val(t));
    a->pushMap(row);
    U_map::release(row);
  }
  return U_val(false, a);
}

// Builds the rows, condenses them over the full span from 0 to their count, and renders the
// outcome as one comparable string. An undefined result becomes the word "undefined", which keeps
// it apart from an empty text. The local r must stay alive during the call, since only its raw
// array pointer is passed.
std::string rangify(const std::vector<const char16_t*>& texts, bool hex = false) {
  U_val r = rows(texts);
  U_val v = K_string::rangifyRowsOptionalStringy(r.u_.array, 0, r.u_.array->length(), U_val(sym(u"railAddress")), hex);
  return v.isUndefined() ? "undefined" : u8(v.stringOrArrayStringBuffer());
}

}  // namespace

TEST_CASE("The range and grouping self-tests pass", "[ranges]") {
  // Every self-test answers 0 on success. CHECK lets the remaining ones run after a failure, so
  // one run shows them all.
  CHECK(K_string::testIsNextConsolidationRangeElement() == 0);
  CHECK(K_string::testAddConsolidationRange() == 0);
  CHECK(K_string::testRangifyRowsOptionalStringy() == 0);
  CHECK(K_string::testAddElementToOrderIndependentGroupHash() == 0);
  CHECK(K_string::testGroupifyRowsOptionalSymbol() == 0);
  CHECK(K::testReadReference() == 0);
}

// Both containers are shared by all the calls on purpose: the map remembers what the array already
// holds, so later ranges add only new elements, in order of arrival and not of value.
TEST_CASE("Expanding ranges into one array skips what it holds", "[ranges]") {
  U_array texts;
  U_map present;
  CHECK(K_string::addConsolidationRange(&texts, &present, u"10", u"11", false) == 0);
  // Repeating a range adds nothing, yet still succeeds: duplicates are not a failure.
  CHECK(K_string::addConsolidationRange(&texts, &present, u"10", u"11", false) == 0);
  CHECK(joined(texts) == "10 11");
  CHECK(K_string::addConsolidationRange(&texts, &present, u"11", u"12", false) == 0);
  // Of 9, 10, 11 and 12 only 9 is new, so it lands behind 12 in the joined text.
  CHECK(K_string::addConsolidationRange(&texts, &present, u"9", u"12", false) == 0);
  CHECK(K_string::addConsolidationRange(&texts, &present, u"19", u"20", false) == 0);
  CHECK(joined(texts) == "10 11 12 9 19 20");
}

// The cap counts elements with both ends included: 0 to 100 gives 101 and passes, 0 to 101 would
// give 102 and is refused. In hexadecimal the same limit falls between 64 (100) and 65 (101).
TEST_CASE("Ranges are capped, bounded and need matching prefixes", "[ranges]") {
  struct Case {
    const char16_t* a;
    const char16_t* b;
    bool hex;
    // Number of elements the range adds, or -1 where it must be refused. "A" to "z" spans 58
    // characters, of which the 26 lower-case letters repeat upper-case ones, leaving 32. "a" to
    // "Z" is refused because the ends are ordered as typed, and "a" comes after "Z".
    int values;
  };
  // clang-format off
  const Case cases[] = {
      {u"0", u"100", false, 101},          {u"0", u"101", false, -1},
      {u"0", u"64", true, 101},            {u"0", u"65", true, -1},
      {u"-5", u"3", false, -1},            // a "-" is a prefix mark, never a sign
      {u"1", u"99999999999", false, -1},   {u"2147483646", u"2147483647", false, 2},
      {u"FFFFFFFE", u"FFFFFFFF", true, -1}, {u"10-1", u"1-3", false, -1},
      {u"3-1", u"4-3", false, -1},         {u"3-1", u"3", false, -1},
      {u"a", u"Z", false, -1},             {u"A", u"z", false, 32},  // upper-cased: "a" to "z" repeat "A" to "Z"
      {u"", u"3", false, -1},
      {u"2147483646", u"99999999999", false, -1},  // beyond the int range: not read as its end
  };
  // clang-format on
  for (const Case& c : cases) {
    // Fresh containers for each case: elements left from an earlier range would be skipped as
    // present and make the count too small.
    U_array texts;
    U_map present;
    int status = K_string::addConsolidationRange(&texts, &present, c.a, c.b, c.hex);
    INFO(u8(c.a) << " to " << u8(c.b));
    CHECK((status == 0) == (c.values >= 0));
    // A refused range must leave the array empty, not partly filled up to the point of refusal.
    CHECK(int(texts.length()) == (c.values >= 0 ? c.values : 0));
  }
}

// Elements are expanded, stripped of duplicates, sorted as text and then joined where neighbours
// follow each other. For 12, 11, 10 and "11..14" the set is 10 to 14, hence "10..14". Two
// neighbours are enough for a range, and a prefix such as "3-" must match for a run to continue.
// Because the order is textual, "10" sorts before "9" and the two do not join.
TEST_CASE("A column of addresses condenses to a range text", "[ranges]") {
  struct Case {
    // A null pointer stands for a row without the key, which adds nothing; when no row has it, the
    // result is undefined.
    std::vector<const char16_t*> texts;
    const char* expected;
  };
  // clang-format off
  const Case cases[] = {
      {{nullptr, nullptr}, "undefined"},
      {{u"10", nullptr}, "10"},
      {{u"10", u"10", u"10"}, "10"},
      {{u"10", u"10"}, "10"},
      {{u"10", u"11"}, "10..11"},
      {{u"10", u"12"}, "10 12"},
      {{u"10", u"11", u"12"}, "10..12"},
      {{u"12", u"11", u"10"}, "10..12"},
      {{u"12", u"11", u"10", u"11..14"}, "10..14"},
      {{u"12", u"13", u"10", u"14..15"}, "10 12..15"},
      {{u"12", u"13", u"10", u"14  ..   15"}, "10 12..15"},
      {{u"10", u"14..15", u"12"}, "10 12 14..15"},
      {{u"3-12", u"3-13"}, "3-12..3-13"},
      {{u"3-12", u"3-13", u"3-10", u"3-14..3-15"}, "3-10 3-12..3-15"},
      {{u"3-12", u"3-13", u"3-10", u"3-14..3-15", u"4-10", u"4-11", u"5-10..5-15"},
       "3-10 3-12..3-15 4-10..4-11 5-10..5-15"},
      {{u"9", u"10"}, "10 9"},
      {{u"10", u"12..", u"   "}, "10"},       // a range without its last element adds nothing
      {{u"10", u"1..500"}, "10"},              // a refused range adds nothing
      {{u"1.5", u"2"}, "1.5 2"},               // one point belongs to the element
      {{u"2147483646", u"99999999999"}, "2147483646 99999999999"},  // no run beyond the int range
  };
  // clang-format on
  for (const Case& c : cases) {
    INFO(c.expected);
    CHECK(rangify(c.texts) == c.expected);
  }
  // Hexadecimal E, F and 10 are consecutive numbers, but "10" sorts first as text, so only E and F
  // form a run.
  CHECK(rangify({u"E", u"F", u"10"}, true) == "10 E..F");
}

// Each text goes through three ways of reporting failure: 0 in default mode, the error symbol in
// error mode, and undefined from the optional reader, which does so even when error mode is
// passed.
TEST_CASE("References read with or without a number sign", "[ranges]") {
  U_val errorMode(S::kw_errorIfInvalid.get());
  U_val defaultMode(S::kw_defaultIfInvalid.get());
  struct Case {
    const char16_t* text;
    // A negative value can serve as the mark for unreadable because no case expects a negative
    // reference.
    int expected;
  };  // -1: unreadable
  // The long numbers probe the int limits: 2147483647 is still read, while 2147483648 and
  // -2147483649 lie one step outside and must fail instead of wrapping.
  const Case cases[] = {{u"", -1},
                        {u"apple", -1},
                        {u"#1.2", -1},
                        {u"123", 123},
                        {u"#234", 234},
                        {u"# 7 ", 7},
                        {u"1-2", -1},
                        {u"#-3", -1},
                        {u"#", -1},
                        {u"99999999999", -1},
                        {u"2147483647", 2147483647},
                        {u"#2147483648", -1},
                        {u"-2147483649", -1}};
  for (const Case& c : cases) {
    INFO(u8(c.text));
    U_val d = K_string::readReference(U_val(c.text), defaultMode);
    U_val e = K_string::readReference(U_val(c.text), errorMode);
    U_val o = K_string::readOptionalReference(U_val(c.text), errorMode);
    if (c.expected < 0) {
      CHECK((d.isInt() && d.u_.i == 0));
      CHECK((e.isSymbol() && e.u_.sym == S::error.get()));
      CHECK(o.isUndefined());
    } else {
      CHECK((d.isInt() && d.u_.i == c.expected));
      CHECK((e.isInt() && e.u_.i == c.expected));
      CHECK((o.isInt() && o.u_.i == c.expected));
    }
  }
  // An int is not a text, so even a plausible number such as 5 is not taken as a reference.
  CHECK(K_string::readOptionalReference(U_val(5), U_val()).isUndefined());
}

// The lookup needs two maps that agree: one from group name to its map of positions, and one from
// the hash of those positions to an array of candidate maps. The second is derived from the first
// here, so the two cannot drift apart.
TEST_CASE("Rows of positions find the group that covers them", "[ranges]") {
  U_val byName = U::read(u"{[banana {[pos1 banana] [pos2 banana]}] [apple {[pos1 apple] [pos2 apple] [pos3 apple]}]}");
  REQUIRE(byName.isMap());
  U_map byHash;
  for (U_mapIterator it = byName.u_.map->begin(); !it.atEnd(); it.next()) {
    U_array* entry = new U_array();
    entry->push(it.getValue());
    // Storing replaces an entry with an equal key, but no two groups collide here: the hash
    // carries the element count, which is 2 for banana and 3 for apple.
    byHash.setAtKey(K_string::groupHashOfMapKeys(it.getValue().u_.map), U_val(false, entry));
  }
  U_val bananaOnly = U::read(u"{[banana {[pos1 banana] [pos2 banana]}]}");
  U_map bananaHash;
  {
    U_array* entry = new U_array();
    entry->push(bananaOnly.u_.map->begin().getValue());
    bananaHash.setAtKey(K_string::groupHashOfMapKeys(bananaOnly.u_.map->begin().getValue().u_.map),
                        U_val(false, entry));
  }
  struct Case {
    const char16_t* rows;
    // Without maps, only rows that all hold the same symbol give a result. With maps, a group name
    // among the rows stands for its positions: pos3, pos1, banana, pos1 becomes pos1, pos2, pos3,
    // which is exactly apple. One unknown position, such as pos9, makes the result undefined.
    int maps;
    const char* expected;
  };  // maps: 0 none, 1 banana, 2 both
  // clang-format off
  const Case cases[] = {
      {u"[{} {}]", 0, "undefined"},
      {u"[{[position banana]} {[position 10]}]", 2, "undefined"},
      {u"[{[position banana]} {[position apple]}]", 0, "undefined"},
      {u"[{[position banana]} {[position banana]}]", 0, "banana"},
      {u"[{[position banana]}]", 2, "undefined"},
      {u"[{[position pos1]} {[position pos2]}]", 1, "banana"},
      {u"[{[position pos1]} {[position banana]}]", 1, "banana"},
      {u"[{[position pos3]} {[position pos1]} {[position banana]} {[position pos1]}]", 2, "apple"},
      {u"[{[position banana]} {[position pos3]} {[position pos1]} {[position banana]} {[position pos1]}]", 2,
       "apple"},
      {u"[{[position pos1]} {[position pos9]}]", 2, "undefined"},
  };
  // clang-format on
  for (const Case& c : cases) {
    INFO(u8(c.rows));
    U_val r = U::read(c.rows);
    REQUIRE(r.isArray());
    // Both pointers are borrowed from the values above and must be chosen as a matching pair, or a
    // hash hit would have no name to resolve to.
    const U_map* hashes = c.maps == 0 ? nullptr : c.maps == 1 ? &bananaHash : &byHash;
    const U_map* names = c.maps == 0 ? nullptr : c.maps == 1 ? bananaOnly.u_.map : byName.u_.map;
    U_val v = K_string::groupifyRowsOptionalSymbol(r.u_.array, 0, r.u_.array->length(), U_val(sym(u"position")), hashes,
                                                   names);
    // Anything that is neither undefined nor a symbol turns into "other", which no case expects,
    // so a result of the wrong type fails the check.
    CHECK((v.isUndefined() ? std::string("undefined") : v.isSymbol() ? u8(v.u_.sym->name_) : "other") == c.expected);
  }
}

TEST_CASE("The group hash ignores order and counts every element", "[ranges]") {
  const char16_t* names[] = {u"pos1", u"pos2", u"pos3", u"banana"};
  int32_t forward = 0;
  int32_t backward = 0;
  for (int i = 0; i < 4; ++i) forward = K_string::addElementToOrderIndependentGroupHash(forward, sym(names[i]));
  for (int i = 3; i >= 0; --i) backward = K_string::addElementToOrderIndependentGroupHash(backward, sym(names[i]));
  CHECK(forward == backward);
  CHECK(K_string::groupHashElementCount(forward) == 4);
  // A null map counts as empty: no elements and hash 0, the same value from which adding starts.
  CHECK(K_string::groupHashOfMapKeys(nullptr) == 0);
  uint32_t s = sym(u"pos1")->hash_;
  // Pins the layout: the element count sits in the upper 16 bits, and the symbol's hash, its upper
  // half folded onto its lower half, in the lower 16. The unsigned type of s makes the shift bring
  // in zeros.
  CHECK(K_string::addElementToOrderIndependentGroupHash(0, sym(u"pos1")) ==
        int32_t((1u << 16) | ((s ^ (s >> 16)) & 0xFFFF)));
}
