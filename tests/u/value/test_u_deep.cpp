// Deep copies, merges, substitutions, rounded copies, deep membership and
// boolean maps, and how they refuse structures that contain themselves.
#include <catch.hpp>

#include <cmath>
#include <functional>
#include <set>

#include "u/math/u_math_scalar.h"
#include "u/text/u_string.h"
#include "u/value/u_deep_walk.h"
#include "u/value/u_object_api.h"
#include "value_test_support.h"

namespace {

U_val readVal(const char16_t* text) { return U::read(text); }

// Every map and value array reachable from v.
void collectContainers(const U_val& v, std::set<const void*>* out) {
  if (v.isMap()) {
    // The set doubles as the record of what has been visited: a container already in it ends the
    // walk, so a shared part is walked once and a cycle terminates.
    if (!out->insert(v.u_.map).second) return;
    // Only the values are followed; keys are not looked at.
    for (U_mapIterator it = v.u_.map->begin(); !it.atEnd(); it.next()) collectContainers(it.getValue(), out);
  } else if (v.isArray()) {
    if (!out->insert(v.u_.array).second) return;
    for (uint32_t i = 0; i < v.u_.array->length(); ++i) collectContainers(v.u_.array->valAtIndex(i), out);
  }
}

// Compares containers by address, not by content: two equal but separate copies pass, one common
// container at any depth fails. Values without containers give empty sets and so pass.
bool sharesNothing(const U_val& a, const U_val& b) {
  std::set<const void*> left, right;
  collectContainers(a, &left);
  collectContainers(b, &right);
  for (const void* p : left)
    if (right.count(p)) return false;
  return true;
}

// n value arrays, each the only element of the one before; the innermost
// holds 1.
U_val nestedArrays(uint32_t n) {
  // With false as first argument the U_val takes over the reference that new created, so nothing
  // has to be released here. U_val(pointer), used elsewhere, adds a reference and leaves the
  // caller's own to be released.
  U_val inner(false, new U_array{U_val(1)});
  // Starts at 1 because the innermost array already counts as one level: n = 3 wraps twice and
  // gives [[[1]]].
  for (uint32_t i = 1; i < n; ++i) {
    U_array* outer = new U_array;
    outer->push(inner);
    // The assignment drops this function's reference to the old inner array, which leaves the new
    // outer one as its only holder.
    inner = U_val(false, outer);
  }
  return inner;
}

// Gives d as text after both steps, printing with 15 digits and then tidying, so that a test can
// judge the length of what remains.
std::string tidied(double d) {
  char16_t printed[64], tidy[64];
  U_string::formatDouble15g(printed, 64, d);
  size_t length = 0;
  if (U_string::tidyNumberText(tidy, 64, &length, printed) != Ok) return "?";
  return u8(tidy);
}

}  // namespace

// ---- Clones ---------------------------------------------------------------------------

TEST_CASE("array clones: typed storage is copied, nested arrays cloned deeply", "[u_deep]") {
  U_array* source = new U_array(1, 2, 3);
  U_array* shallow = source->newClone();
  U_array* deep = source->newCloneDeep();
  CHECK(shallow->length() == 3);
  CHECK(deep->length() == 3);
  CHECK(deep->kind() == U_array::KindInts);
  CHECK(deep != source);

  U_array* inner = new U_array(4, 5, 6);
  source->setArrayAtIndex(1, inner);
  // setArrayAtIndex took its own reference, so source is now the only holder of inner, and the
  // array is reached through source from here on.
  U_array::release(inner);
  U_array* deepAfter = source->newCloneDeep();
  // Done after the deep clone was taken: the 99 must show up in source and stay out of deepAfter.
  // A clone sharing the nested array would print four elements there.
  source->arrayAtIndexZ(1)->pushInt(99);
  CHECK(deepAfter->length() == 3);
  REQUIRE(deepAfter->arrayAtIndexZ(1));
  CHECK(deepAfter->arrayAtIndexZ(1)->length() == 3);
  CHECK(shown(source) == "[1 [4 5 6 99] 3]");
  CHECK(shown(deepAfter) == "[1 [4 5 6] 3]");

  // Catch runs the whole test case again for each section, so the arrays above are built, and
  // released at the end, once per section.
  SECTION("one-level clones keep the ring layout; deep clones are laid out anew") {
    U_array* ring = new U_array;
    for (int i = 0; i < 5; ++i) ring->push(U_val(i));
    // The ring now reads [-1 0 1 2 3 4], its first element having been added last. The one-level
    // clone must have index 0 in the same physical slot as the ring, while the deep clone starts
    // at slot 0 whatever the source looks like.
    ring->pushFront(U_val(-1));
    U_array* copy = ring->newClone();
    CHECK(copy->slotOf(0) == ring->slotOf(0));
    CHECK(copy->physicalLength() == ring->physicalLength());
    U_array* rebuilt = ring->newCloneDeep();
    CHECK(rebuilt->slotOf(0) == 0);
    CHECK(shown(rebuilt) == shown(ring));
    for (U_array* a : {ring, copy, rebuilt}) U_array::release(a);
  }
  SECTION("an empty value array clones deeply to an array without storage") {
    U_array* empty = new U_array;
    // Gives the array value storage while it holds nothing, so the KindNone expected below shows
    // that a deep clone does not carry over the kind of an empty array.
    empty->toValueStorage();
    U_array* copy = empty->newCloneDeep();
    CHECK(copy->kind() == U_array::KindNone);
    CHECK(copy->length() == 0);
    U_array::release(empty);
    U_array::release(copy);
  }
  for (U_array* a : {source, shallow, deep, deepAfter}) U_array::release(a);
}

TEST_CASE("map clones print like their source and stay apart from it", "[u_deep]") {
  U_map* source = new U_map;
  source->setAtKey(99, U_val(199));
  source->setAtKey(U::internSymbol(u"map"), sym(u"map"));
  CHECK(shown(source) == "{[99 199] [map map]}");
  U_map* clone = source->newClone();
  CHECK(shown(clone) == "{[99 199] [map map]}");
  // The clone becomes a value of its own source. This makes no cycle, because it was taken before
  // key 7 existed and does not refer back to source.
  source->setAtKey(7, U_val(clone));
  U_map::release(clone);
  CHECK(shown(source) == "{[99 199] [map map] [7 {[99 199] [map map]}]}");
  U_map* deep = source->newCloneDeep();
  CHECK(shown(deep) == "{[99 199] [map map] [7 {[99 199] [map map]}]}");

  U_val list = readVal(u"[1 2 3 [4 5]]");
  source->setAtKey(8, list);
  U_map* deep2 = source->newCloneDeep();
  // The local list and the entry under key 8 are the same array, so edits through list appear in
  // source. Together with the next two lines this changes the nested array, the array inside it
  // and the top map, all after deep2 was taken.
  list.u_.array->setIntAtIndex(1, 22);
  list.u_.array->arrayAtIndexZ(3)->setIntAtIndex(1, 55);
  source->setAtKey(99, U_val(123));
  CHECK(shown(source) == "{[99 123] [map map] [7 {[99 199] [map map]}] [8 [1 22 3 [4 55]]]}");
  CHECK(shown(deep2) == "{[99 199] [map map] [7 {[99 199] [map map]}] [8 [1 2 3 [4 5]]]}");
  CHECK(sharesNothing(U_val(source), U_val(deep2)));
  for (U_map* m : {source, deep, deep2}) U_map::release(m);
}

namespace {

// One edit and the print expected after it. The name is more than a label: exactly "top" tells
// checkSharing that the edit hits the outermost container, and an edit under another name has to
// lie below it.
struct Change {
  const char* name;
  std::function<void(const U_val&)> apply;
  std::string changed;
};

// Assignment shares everything, a one-level clone only what lies below the
// top, a deep clone nothing.
void checkSharing(const char16_t* text, const std::vector<Change>& changes) {
  // Printed from a separate reading of the text, so no edit can reach it.
  std::string original = shown(readVal(text));
  for (const Change& change : changes) {
    INFO(u8(text) << ", change at " << change.name);
    // Each change gets a fresh reading because apply edits the containers in place. The assignment
    // and both clones must be made before apply runs, or they would simply copy the edited state.
    U_val source = readVal(text);
    U_val assigned = source;
    U_val shallow = source.clone(1);
    U_val deep = source.clone(2);
    change.apply(source);
    CHECK(shown(source) == change.changed);
    CHECK(shown(assigned) == change.changed);
    bool topLevel = std::string(change.name) == "top";
    // A one-level clone has its own top container but shares the nested ones. Setting index 0 of
    // [1 2 3 [4 5] ...] to 42 leaves it at the original print, while changing the 4 to 42 inside
    // [4 5] shows in it too.
    CHECK(shown(shallow) == (topLevel ? original : change.changed));
    CHECK(shown(deep) == original);
    // The prints only prove that the edited container is separate; this covers the containers the
    // edit did not touch.
    CHECK(sharesNothing(source, deep));
  }
}

}  // namespace

// The text has both an array and a map below the top, so sharing by the one-level clone is checked
// for either kind of nested container.
TEST_CASE("U_val clone array", "[u_deep]") {
  checkSharing(u"[1 2 3 [4 5] {[6 7] [8 9]}]",
               {{"top", [](const U_val& v) { v.u_.array->setIntAtIndex(0, 42); }, "[42 2 3 [4 5] {[6 7] [8 9]}]"},
                {"nested array", [](const U_val& v) { v.u_.array->arrayAtIndexZ(3)->setIntAtIndex(0, 42); },
                 "[1 2 3 [42 5] {[6 7] [8 9]}]"},
                {"nested map", [](const U_val& v) { v.u_.array->mapAtIndexZ(4)->setAtKey(8, U_val(88)); },
                 "[1 2 3 [4 5] {[6 7] [8 88]}]"}});
}

// The same three depths with a map on top. Keys 5 and 6 lead to the nested containers, and each
// edit overwrites an existing key, so the order of the printed entries stays the same.
TEST_CASE("U_val clone map", "[u_deep]") {
  checkSharing(u"{[1 2] [3 4] [5 [4 5 6]] [6 {[7 8] [9 10]}]}",
               {{"top", [](const U_val& v) { v.u_.map->setAtKey(3, U_val(33)); },
                 "{[1 2] [3 33] [5 [4 5 6]] [6 {[7 8] [9 10]}]}"},
                {"nested array", [](const U_val& v) { arrayAt(v.u_.map, U_val(5))->setIntAtIndex(0, 42); },
                 "{[1 2] [3 4] [5 [42 5 6]] [6 {[7 8] [9 10]}]}"},
                {"nested map", [](const U_val& v) { mapAt(v.u_.map, U_val(6))->setAtKey(7, U_val(77)); },
                 "{[1 2] [3 4] [5 [4 5 6]] [6 {[7 77] [9 10]}]}"}});
}

TEST_CASE("clones of values that hold no map or array are copies", "[u_deep]") {
  // The pointer 0x10 is no object's address, so cloning it can only mean copying the pointer
  // itself.
  U_val cases[] = {
      U_val(5), U_val(2.5), U_val(true), sym(u"apple"), U_val(u"text"), U_val(), U_val(reinterpret_cast<void*>(0x10))};
  for (const U_val& v : cases) {
    INFO(shown(v));
    CHECK(U_val::equalDeep(v.clone(2), v));
    CHECK(v.clone(1).tag() == v.tag());
  }
  // A text array is a container, unlike the values above: the deep clone must be a new array with
  // the same text.
  U_val text(false, new U_array(u"abc"));
  U_val copy = text.clone(2);
  CHECK(copy.u_.array != text.u_.array);
  CHECK(shown(copy) == "#[\"abc\"]");
}

// ---- Merges -------------------------------------------------------------------------------

TEST_CASE("U::map merge", "[u_deep]") {
  U_val destination = readVal(u"{[a 1] [b 2] [c 3] [d 4] [submap {[suba 10] [subb 20] [subc 30]}] }");
  // Holds a reference to the nested map across the merge. It stays alive, so the address
  // comparison below cannot be satisfied by a new map that happens to reuse freed memory.
  U_val nestedBefore(mapAt(destination.u_.map, sym(u"submap")));
  U_val source = readVal(u"{[a 11] [b \"asdf\"] [submap {[suba [1 2 3]]}]}");
  CHECK(destination.mergeDeep(source) == Ok);
  // Keys in both maps take the source's value, even of another type (2 becomes "asdf"); keys only
  // in the destination stay; where both sides hold a map, the two are merged by the same rules, so
  // subb and subc survive.
  U_val expected = readVal(u"{[a 11] [b \"asdf\"] [c 3] [d 4] [submap {[suba [1 2 3]] [subb 20] [subc 30]}]}");
  CHECK(U_val::equalDeep(destination, expected));
  CHECK(shown(destination) == shown(expected));
  // Merged in place: whoever held the nested map sees the merge.
  CHECK(mapAt(destination.u_.map, sym(u"submap")) == nestedBefore.u_.map);
  // The source is untouched and shares nothing with the destination.
  CHECK(shown(source) == "{[a 11] [b \"asdf\"] [submap {[suba [1 2 3]]}]}");
  // The array [1 2 3] was taken from the source, so it must have arrived as a copy.
  CHECK(sharesNothing(source, destination));
}

TEST_CASE("undefined in a merge source never changes the destination", "[u_deep]") {
  U_val destination = readVal(u"{[a 1] [b {[c 2]}]}");
  U_map* source = new U_map;
  source->setAtKey(U::internSymbol(u"a"), U_val());
  // Key z is missing in the destination, where an undefined value must not create an entry. Keys a
  // and, one level down, c exist there and must keep 1 and 2.
  source->setAtKey(U::internSymbol(u"z"), U_val());
  U_map* nested = new U_map;
  nested->setAtKey(U::internSymbol(u"c"), U_val());
  source->setAtKey(U::internSymbol(u"b"), U_val(nested));
  U_map::release(nested);
  CHECK(destination.u_.map->mergeDeep(source) == Ok);
  CHECK(shown(destination) == "{[a 1] [b {[c 2]}]}");
  U_map::release(source);
}

TEST_CASE("a map merged into itself or into a map inside it ends", "[u_deep]") {
  U_val m = readVal(u"{[a 1] [b {[c [1 2]]}]}");
  // Source and destination are the same map here: the merge must succeed and change nothing.
  CHECK(m.u_.map->mergeDeep(m.u_.map) == Ok);
  CHECK(shown(m) == "{[a 1] [b {[c [1 2]]}]}");
  U_val outer = readVal(u"{[x {[y 1]}]}");
  U_val inner(mapAt(outer.u_.map, sym(u"x")));
  // The source holds the destination under x. Inner gains a copy of itself as it was, {[y 1]},
  // under x; storing the map itself would have made it contain itself.
  CHECK(inner.u_.map->mergeDeep(outer.u_.map) == Ok);
  CHECK(shown(outer) == "{[x {[y 1] [x {[y 1]}]}]}");
}

TEST_CASE("mergeDeep refuses values that do not hold maps", "[u_deep]") {
  U_val m = readVal(u"{[a 1]}");
  U_val notMaps[] = {U_val(1), readVal(u"[1 2]"), U_val()};
  for (const U_val& other : notMaps) {
    INFO(shown(other));
    CHECK(m.mergeDeep(other) == 1);
    // mergeDeep changes the value it is called on, so the reverse direction runs on a non-const
    // copy.
    U_val copy = other;
    CHECK(copy.mergeDeep(m) == 1);
  }
  CHECK(m.u_.map->mergeDeep(nullptr) == 1);
  CHECK(shown(m) == "{[a 1]}");
}

// ---- Substitutions ------------------------------------------------------------------------

TEST_CASE("substitutions replace leaves below maps and arrays, never keys", "[u_deep]") {
  // The rows fix these rules: a replacement is not substituted again in the same visit (foo gives
  // bar, although bar maps to 2); keys stay, while a number used as a value is replaced (99 gives
  // 2); the string "txt" and the symbol txt are different; the contents of text and byte arrays
  // are left alone. An input that is itself a leaf is replaced through result.
  struct Case {
    const char16_t* substitutions;
    const char16_t* input;
    const char* result;
  } cases[] = {
      {u"{}", u"[]", "[]"},
      {u"{}", u"undefined", "undefined"},
      {u"{[foo 1] [bar 2]}", u"bar", "2"},
      {u"{[foo 1] [bar 2]}", u"[{[x bar] [bar 99]} bar]", "[{[x 2] [bar 99]} 2]"},
      {u"{[foo bar] [bar 2]}", u"foo", "bar"},
      {u"{[foo bar] [bar 2]}", u"[{[x foo] [foo 99]} foo]", "[{[x bar] [foo 99]} bar]"},
      {u"{[foo 1] [99 2]}", u"[{[x bar] [bar 99]} bar]", "[{[x bar] [bar 2]} bar]"},
      {u"{[foo 1]}", u"[1.5 true undefined #[\"foo\"] #[01] [2.5]]", "[1.5 true undefined #[\"foo\"] #[01] [2.5]]"},
      {u"{[foo 1]}", u"[[[[foo]]] {[a {[b foo]}]}]", "[[[[1]]] {[a {[b 1]}]}]"},
      {u"{[\"txt\" 1]}", u"[\"txt\" txt]", "[1 txt]"},
  };
  for (const Case& c : cases) {
    INFO(u8(c.input) << " with " << u8(c.substitutions));
    U_val substitutions = readVal(c.substitutions);
    REQUIRE(substitutions.isMap());
    U_val input = readVal(c.input);
    U_val result;
    CHECK(U_val::applySubstitutionsDeep(input, substitutions.u_.map, &result) == Ok);
    CHECK(shown(result) == c.result);
    // For a container, result must refer to the very object passed in. A leaf has nothing to
    // change in place, so its replacement exists only in result.
    if (input.isMap() || input.isArray()) {
      CHECK(result.u_.bits == input.u_.bits);  // changed in place
    }
  }
}

TEST_CASE("a map shared twice is substituted on both visits", "[u_deep]") {
  U_val shared = readVal(u"{[k foo]}");
  U_array* input = new U_array;
  input->push(shared);
  // The walk does not remember containers it has finished, so the map is processed twice: foo
  // becomes bar on the first visit and bar becomes 2 on the second.
  input->push(shared);
  U_val substitutions = readVal(u"{[foo bar] [bar 2]}");
  CHECK(input->applySubstitutionsDeep(substitutions.u_.map) == Ok);
  CHECK(shown(shared) == "{[k 2]}");
  U_array::release(input);
}

TEST_CASE("substitution leaves a shared object and the object keys alone", "[u_deep]") {
  U_map* m = new U_map;
  m->setAtKey(1, U_val(std::make_shared<int>(5)));
  // The same pointer is stored under the object key and under the ordinary key 2, and the
  // substitution matches both. Only the entry under key 2 may change to 0x80.
  m->setAtKey(U::objectPointerKey(), U_val(reinterpret_cast<void*>(0x40)));
  m->setAtKey(2, U_val(reinterpret_cast<void*>(0x40)));
  U_map* substitutions = new U_map;
  substitutions->setAtKey(reinterpret_cast<void*>(0x40), U_val(reinterpret_cast<void*>(0x80)));
  CHECK(m->applySubstitutionsDeep(substitutions) == Ok);
  CHECK(m->findSlot(U_mapKey(1))->value.isSharedPtr());
  CHECK(m->findSlot(U_mapKey(U::objectPointerKey()))->value.u_.ptr == reinterpret_cast<void*>(0x40));
  CHECK(m->findSlot(U_mapKey(2))->value.u_.ptr == reinterpret_cast<void*>(0x80));
  U_map::release(m);
  U_map::release(substitutions);
}

// ---- Rounding -------------------------------------------------------------------------------

TEST_CASE("rounding a real to decimals", "[u_deep]") {
  struct Case {
    uint32_t decimals;
    const char* printed;
  } cases[] = {{0, "5.0"}, {2, "5.12"}, {6, "5.123457"}, {15, "5.12345678"}, {16, "5.12345678"}, {100, "5.12345678"}};
  for (const Case& c : cases) {
    INFO(c.decimals << " decimals");
    U_val v(5.12345678);
    CHECK(v.round(c.decimals) == 0);
    CHECK(v.isDouble());
    CHECK(shown(v) == c.printed);
  }
  U_val six(5.12345678);
  six.round(6);
  // Compared with a tolerance, as the rounded result need not be the same double as the literal.
  // With 100 decimals, below, the value must come back exactly as it was.
  CHECK(std::fabs(six.u_.d - 5.123457) < 1e-12);
  U_val hundred(5.12345678);
  hundred.round(100);
  CHECK(hundred.u_.d == 5.12345678);
  U_val i(7);
  // Anything but a real is refused with 1 and left as it is, even an integer that rounding would
  // not alter.
  CHECK(i.round(2) == 1);
  CHECK(i.isInt());
  CHECK(i.u_.i == 7);
  U_val text(u"5.555");
  CHECK(text.round(1) == 1);
}

TEST_CASE("the number printing that rounded reals go through", "[u_deep]") {
  char16_t printed[64];
  U_string::formatDouble15g(printed, 64, 5.1);
  // The 15-digit format keeps trailing zeros; tidying removes them, which leaves at most "5.1".
  CHECK(u8(printed).back() == '0');
  CHECK(tidied(5.1).size() <= 3);
  // For p decimals, scale is 10 to the power p and j runs over the nonzero fractions: p = 2 and j
  // = 37 gives 1.37 and 100000.37. Over all four values of p that makes 11106 fractions for each
  // base.
  for (int p = 1; p <= 4; ++p) {
    int scale = 1;
    for (int k = 0; k < p; ++k) scale *= 10;
    for (int j = 1; j < scale; ++j) {
      for (double base : {1.0, 100000.0}) {
        double d = U_math::roundToDecimals(base + double(j) / scale, uint32_t(p));
        U_string::formatDouble15g(printed, 64, d);
        std::string s = u8(printed);
        size_t limit = base == 1.0 ? 15 : 13;
        // A leftover binary error would show as a long tidied text whose last printed digit is not
        // 0. Only both signs together count as a failure.
        if (!(tidied(d).size() < limit || s.back() == '0')) FAIL(s << " from " << base << " + " << j << "/" << scale);
      }
    }
  }
}

TEST_CASE("rounded copies round every real and leave the source alone", "[u_deep]") {
  U_val source = readVal(u"[1.23456 7 [2.5555 \"x\" {[a 3.14159] [b [0.005]]}] #[0102]]");
  // An array of reals alone has typed storage, unlike the mixed array above, so rounding is
  // checked for both layouts, and the copy must keep the typed kind.
  U_val reals = readVal(u"[1.23456 2.5555]");
  REQUIRE(reals.u_.array->kind() == U_array::KindReals);
  U_array* rounded = source.u_.array->newRounded(2);
  REQUIRE(rounded);
  // Reals are rounded at every depth, below maps too: 2.5555 gives 2.56 and 0.005 gives 0.01. The
  // integer, the string and the bytes are unchanged.
  CHECK(shown(rounded) == "[1.23 7 [2.56 \"x\" {[a 3.14] [b [0.01]]}] #[0102]]");
  CHECK(shown(source) == "[1.23456 7 [2.5555 \"x\" {[a 3.14159] [b [0.005]]}] #[0102]]");
  CHECK(sharesNothing(source, U_val(rounded)));
  U_array* roundedReals = reals.u_.array->newRounded(1);
  CHECK(roundedReals->kind() == U_array::KindReals);
  CHECK(shown(roundedReals) == "[1.2 2.6]");
  U_val m = readVal(u"{[a 1.26] [b [1.26 {[c 1.26]}]]}");
  U_map* mr = m.u_.map->newRounded(1);
  CHECK(shown(mr) == "{[a 1.3] [b [1.3 {[c 1.3]}]]}");
  CHECK(shown(m) == "{[a 1.26] [b [1.26 {[c 1.26]}]]}");
  U_map::release(mr);
  U_array::release(rounded);
  U_array::release(roundedReals);
}

// ---- Membership and boolean maps ----------------------------------------------------------

TEST_CASE("containsDeep searches nested arrays, never maps", "[u_deep]") {
  // In the table below, 3.0 matches the integer 3, while 4 and k occur only in the map and are not
  // found. Text is searched by character code: 104 is 'h'. The 0 is written nowhere in the list,
  // so it has to come from the text array's storage.
  U_val a = readVal(u"[1 [2 [3 apple]] {[k 4]} #[\"hi\"]]");
  struct Case {
    U_val v;
    bool found;
  } cases[] = {
      {U_val(1), true},   {U_val(3), true},   {sym(u"apple"), true}, {U_val(3.0), true},      {U_val(4), false},
      {sym(u"k"), false}, {U_val(104), true}, {U_val(0), true},      {sym(u"banana"), false}, {U_val(), false},
  };
  for (const Case& c : cases) {
    INFO(shown(c.v));
    CHECK(a.u_.array->containsDeep(c.v) == c.found);
  }
}

TEST_CASE("boolean maps from arrays of keys", "[u_deep]") {
  U_val keys = readVal(u"[a b a]");
  // The second a falls on an existing key, so three elements give two entries.
  U_map* m = keys.u_.array->newBooleanMap();
  REQUIRE(m);
  CHECK(shown(m) == "{[a true] [b true]}");
  U_map::release(m);

  // One element that cannot be a key refuses the whole array, even after a good one; no partial
  // map is returned. The symbol u_objectPointer is refused although other symbols are accepted.
  const char16_t* refused[] = {u"[a 1.5]", u"[a #[\"text\"]]", u"[a [b]]",          u"[a {[b 1]}]",
                               u"[true]",  u"[a undefined]",   u"[u_objectPointer]"};
  for (const char16_t* text : refused) {
    INFO(u8(text));
    CHECK(readVal(text).u_.array->newBooleanMap() == nullptr);
  }

  U_array* texts = new U_array;
  std::u16string scratch = u"borrowed";
  texts->pushWcs(scratch.c_str());
  texts->pushInt(3);
  U_map* fromTexts = texts->newBooleanMap();
  // The new text is as long as the old one and fits the same buffer. The map must still print
  // "borrowed", so its keys cannot depend on scratch.
  scratch = u"changed!";
  CHECK(shown(fromTexts) == "{[\"borrowed\" true] [3 true]}");
  U_map::release(fromTexts);
  U_array::release(texts);

  U_val outer = readVal(u"[[a b] [] [c a]]");
  // The static overload takes an array of arrays and joins their elements into one map: a occurs
  // twice and is entered once, and the empty array adds nothing.
  U_map* joined = U_array::newBooleanMap(outer.u_.array);
  CHECK(shown(joined) == "{[a true] [b true] [c true]}");
  U_map::release(joined);
  // The array read here is gone after this statement, so the map must stand on its own.
  U_map* empty = U_array::newBooleanMap(readVal(u"[]").u_.array);
  CHECK(shown(empty) == "{}");
  U_map::release(empty);
  // Refused are an element that is not an array, an inner array with an unusable key, and a null
  // pointer.
  CHECK(U_array::newBooleanMap(readVal(u"[[a] b]").u_.array) == nullptr);
  CHECK(U_array::newBooleanMap(readVal(u"[[a] [1.5]]").u_.array) == nullptr);
  CHECK(U_array::newBooleanMap(nullptr) == nullptr);
}

// ---- Structures that contain themselves ---------------------------------------------------

TEST_CASE("deep operations refuse a structure that contains itself", "[u_deep]") {
  // [1 {[self <the array>] [x 1.26]} foo]
  U_array* a = new U_array;
  a->push(U_val(1));
  U_map* m = new U_map;
  // This entry closes the cycle: a holds m, and m holds a reference back to a.
  m->setAtKey(U::internSymbol(u"self"), U_val(a));
  m->setAtKey(U::internSymbol(u"x"), U_val(1.26));
  a->push(U_val(m));
  a->push(sym(u"foo"));
  std::string before = shown(U_val(a));

  CHECK(a->newCloneDeep() == nullptr);
  CHECK(m->newCloneDeep() == nullptr);
  // clone returns a value, not a pointer, so it reports the refusal as undefined.
  CHECK(U_val(a).clone(2).isUndefined());
  CHECK(a->newRounded(1) == nullptr);
  CHECK(m->newRounded(1) == nullptr);

  U_val substitutions = readVal(u"{[foo 2] [1 3]}");
  // The first element, 1, has a substitute and comes before the cycle in the array. The comparison
  // with before, further down, therefore shows that the refusal left even the elements ahead of
  // the cycle unchanged.
  CHECK(a->applySubstitutionsDeep(substitutions.u_.map) == 1);
  CHECK(m->applySubstitutionsDeep(substitutions.u_.map) == 1);
  U_val result;
  CHECK(U_val::applySubstitutionsDeep(U_val(a), substitutions.u_.map, &result) == 1);
  // After a refusal, result refers to the input array.
  CHECK(result.u_.array == a);

  U_val destination = readVal(u"{[self 5]}");
  CHECK(destination.u_.map->mergeDeep(m) == 1);
  CHECK(shown(destination) == "{[self 5]}");
  // Merging a map into itself succeeds when it has no cycle, as tested above; here the cycle below
  // self makes it fail.
  CHECK(m->mergeDeep(m) == 1);
  CHECK(shown(U_val(a)) == before);

  // A search does not refuse a cycle. This one runs through a map, which is not entered; the array
  // below holds itself directly and twice, and the search must still end.
  CHECK(a->containsDeep(sym(u"foo")));
  CHECK_FALSE(a->containsDeep(sym(u"bar")));
  U_array* self = new U_array;
  self->push(U_val(self));
  self->push(U_val(self));
  CHECK_FALSE(self->containsDeep(U_val(5)));
  CHECK(self->newCloneDeep() == nullptr);
  // Emptying the array drops the two references it holds to itself. Without this the release below
  // would not bring its count to zero.
  self->setLength(0);
  U_array::release(self);

  // A one-level clone still works: it shares the cycle.
  U_array* shallow = a->newClone();
  CHECK(shallow->mapAtIndexZ(1) == m);
  U_array::release(shallow);

  // Overwriting the entry breaks the cycle, so the two releases can free m and a; otherwise each
  // would keep the other alive.
  m->setAtKey(U::internSymbol(u"self"), U_val());
  U_map::release(m);
  U_array::release(a);
}

TEST_CASE("a substitute that holds the input is not walked into without end", "[u_deep]") {
  // The shared map is visited twice; on the second visit its value is the
  // substitute, which holds the input itself.
  U_map* shared = new U_map;
  shared->setAtKey(1, sym(u"foo"));
  U_array* input = new U_array;
  input->push(U_val(shared));
  input->push(U_val(shared));
  U_map* substitutions = new U_map;
  substitutions->setAtKey(U::internSymbol(u"foo"), U_val(input));
  // The first visit replaces foo with input, which puts input inside its own element; the second
  // visit would descend into it again and is refused. The replacement already made stays in place,
  // as the next check shows.
  CHECK(input->applySubstitutionsDeep(substitutions) == 1);
  CHECK(shared->findSlot(U_mapKey(1))->value.u_.array == input);
  // Input and shared now hold each other, so the link has to be cut before the releases.
  shared->setAtKey(1, U_val());
  U_map::release(substitutions);
  U_map::release(shared);
  U_array::release(input);
}

TEST_CASE("nesting beyond the limit is refused, at the limit it is walked", "[u_deep]") {
  U_val deepest = nestedArrays(U_deep::kMaxNesting);
  U_array* clone = deepest.u_.array->newCloneDeep();
  REQUIRE(clone);
  CHECK(U_array::equal(clone, deepest.u_.array));
  U_array::release(clone);
  U_val tooDeep = nestedArrays(U_deep::kMaxNesting + 1);
  CHECK(tooDeep.u_.array->newCloneDeep() == nullptr);
  CHECK(tooDeep.u_.array->applySubstitutionsDeep(nullptr) == 1);
  CHECK(tooDeep.u_.array->containsDeep(U_val(1)));  // searched without recursion
  U_map* holder = new U_map;
  // The map adds another level above an array that is already too deep. The refusal must come
  // before anything is stored, so target stays empty.
  holder->setAtKey(1, tooDeep);
  U_map* target = new U_map;
  CHECK(target->mergeDeep(holder) == 1);
  CHECK(target->length() == 0);
  U_map::release(holder);
  U_map::release(target);
}

TEST_CASE("a shared part is copied once per occurrence, and the copies are apart", "[u_deep]") {
  U_val part = readVal(u"[1 2]");
  U_array* twice = new U_array;
  twice->push(part);
  twice->push(part);
  U_array* clone = twice->newCloneDeep();
  // The clone keeps the content but not the sharing: one array held twice becomes two arrays, and
  // setting the first element of one to 9 leaves the other at [1 2].
  CHECK(clone->arrayAtIndexZ(0) != clone->arrayAtIndexZ(1));
  clone->arrayAtIndexZ(0)->setIntAtIndex(0, 9);
  CHECK(shown(clone) == "[[9 2] [1 2]]");
  U_array::release(clone);
  U_array::release(twice);
}
