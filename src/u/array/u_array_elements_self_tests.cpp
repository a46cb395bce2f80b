// The built-in self-tests of array elements: typed reads and their status
// forms, stores that keep or change the storage kind, copies, inserts,
// removals and reversal. Each answers the number of failed checks (0
// passed); every failure is logged.
#include <cmath>
#include <functional>

#include "u/base/u_unit_test.h"
#include "u/text/u_reader.h"
#include "u/text/u_self_test_checks.h"
#include "u/value/u_intern.h"
#include "u/value/u_val.h"

namespace {

// The false hands the reference that new gives over to the value, so the array goes when the value
// does. Pass a fresh heap array here, not one that lives on the stack.
U_val held(U_array* a) { return U_val(false, a); }
// Used for arrays that live on the stack, hence the U_val form without false: such an array must
// not have its own reference taken over by a value.
int checkPrint(U_array& a, const char16_t* expected) { return testStringified(U_val(&a), expected); }
// Makes recognizable pointers out of small numbers. The tests store, compare and print them but do
// not dereference them.
void* address(uintptr_t a) { return reinterpret_cast<void*>(a); }

// The typed insert steps shared by the four typed-insert tests: element k
// (0 to 5) inserted at 0, 0, 2, 2, then after popFront at 2, then at 5 past
// the length; the prints after each step, the fifth still in the storage kind.
using Insert = std::function<void(U_array&, uint32_t index, int k)>;

// Trace for ints 99 - k: 99 at 0, 98 at 0, 97 at 2 and 96 at 2 give [98 99 96 97]; popFront leaves
// [99 96 97]; 95 at 2 gives [99 96 95 97]; 94 at 5 gives [99 96 95 97 undefined 94]. The caller
// supplies the six prints and the kind that the first five steps must keep.
int checkTypedInserts(const Insert& insert, U_array::Kind kind, const char16_t* const expected[6]) {
  int failures = 0;
  U_array a;
  // The third insert, at 2 with length 2, is an append; the fourth, also at 2, has to move an
  // element to make room.
  const uint32_t indexes[] = {0, 0, 2, 2};
  for (int k = 0; k < 4; ++k) {
    insert(a, indexes[k], k);
    failures += checkPrint(a, expected[k]) + testInt(a.kind(), kind, u"kind while inserting");
  }
  // With the front element gone, index 2 must count from the new front, so this insert catches a
  // mix-up of indexes and storage slots.
  a.popFront();
  insert(a, 2, 4);
  failures += checkPrint(a, expected[4]) + testInt(a.kind(), kind, u"kind after popFront and insert");
  // The length is 4 here, so index 4 becomes an undefined gap. Typed storage has no way to hold
  // undefined, which is why the kind must now be KindValues.
  insert(a, 5, 5);
  failures += checkPrint(a, expected[5]) + testInt(a.kind(), U_array::KindValues, u"insert past the length");
  return failures;
}

// The 256 is a marker: a failed read must leave it in place, while a successful one must replace
// it, even with null. That tells a stored null pointer from no pointer at all. The expected
// pointer is ignored unless the status is Ok, so the failing cases pass nullptr.
int checkPointerStatus(const U_array& a, uint32_t index, int status, void* expected, const char16_t* what) {
  void* out = address(256);
  int failures = testInt(a.getPointerAtIndex(index, &out), status, what);
  return failures + testCheck(out == (status == Ok ? expected : address(256)), what);
}

// For a read that should succeed, preset is the opposite of expected, which proves that the result
// was written. For one that should fail, both are the same, which proves that it was left alone.
int checkStrictBool(const U_array& a, uint32_t index, int status, bool preset, bool expected, const char16_t* what) {
  bool out = preset;
  return testInt(a.getBoolAtIndexStrict(index, &out), status, what) + testCheck(out == expected, what);
}

}  // namespace

int U_array::testBasics() {
  int failures = 0;
  U_array* a = new U_array;
  // A store past the end grows the array: index 4 in an empty array makes the length 5 and leaves
  // 0 to 3 undefined.
  a->setIntAtIndex(4, 1);
  failures += testInt(a->length(), 5, u"1 stored at 4");
  // intAtIndex answers -1 both for an undefined element (3) and for an index past the end (10), so
  // it can't tell either from a stored -1.
  failures += testInt(a->intAtIndex(4), 1, u"index 4") + testInt(a->intAtIndex(3), -1, u"index 3") +
              testInt(a->intAtIndex(10), -1, u"index 10");
  a->setIntAtIndex(10, 10);
  failures += testInt(a->length(), 11, u"10 stored at 10");
  // Shortening from 11 to 5 drops the 10 at index 10 and keeps index 4, now the last element.
  a->setLength(5);
  failures += testInt(a->intAtIndex(10), -1, u"index 10 after shortening") +
              testInt(a->intAtIndex(4), 1, u"index 4 after shortening");
  // A push in front moves each element up by one, so the 1 goes from index 4 to 5 and the later
  // push of 100 lands at 6.
  a->pushFrontInt(99);
  failures += testInt(a->length(), 6, u"99 pushed in front") + testInt(a->intAtIndex(0), 99, u"index 0") +
              testInt(a->intAtIndex(5), 1, u"index 5");
  a->pushInt(100);
  failures += testInt(a->intAtIndex(6), 100, u"100 pushed");
  a->setLength(0);
  failures += testInt(a->intAtIndex(4), -1, u"index 4 after emptying");
  // Storing, pushing and resizing must not touch the reference count; otherwise the release below
  // would not be the last one.
  failures += testInt(a->refCount_, 1, u"one reference before the release");
  U_array::release(a);
  return failures;
}

int U_array::testArray() {
  int failures = 0;
  U_val reals = held(new U_array(0.0, 0.0, 0.0));
  failures += testInt(reals.u_.array->kind(), KindReals, u"three reals");
  U_val nested = U::readTrusted(u"[[1 2]]");
  // The union member is read only after isArray confirms it, so a failed parse becomes a failed
  // check below and not a read through a wrong pointer.
  U_val inner = nested.isArray() ? nested.u_.array->valAtIndex(0) : U_val();
  failures += testCheck(inner.isArray(), u"[[1 2]] holds an array");
  if (inner.isArray()) failures += testInt(inner.u_.array->intAtIndex(1), 2, u"its element 1");
  return failures;
}

int U_array::testArraysContainingArrays() {
  int failures = 0;
  U_val ints = held(new U_array(1, 2, 3));
  U_symbol* banana = U::internSymbol(u"Banana");
  // Four elements of three sorts, an array, two ints and a symbol, so a typed read such as
  // symbolAtIndexZ must check the element itself: it finds the symbol at 3 and gives null for the
  // int at 2.
  U_array a{ints, U_val(4), U_val(5), U_val(banana)};
  failures += checkPrint(a, u"[[1 2 3] 4 5 Banana]");
  failures += testCheck(a.symbolAtIndexZ(3) == banana, u"the symbol at 3");
  failures += testCheck(a.symbolAtIndexZ(2) == nullptr, u"no symbol at 2");
  // Kept in a variable because the check below compares addresses, not characters: the array must
  // give back the very pointer it was handed.
  const char16_t* dog = u"dog";
  a.setWcsAtIndex(1, dog);
  failures += testCheck(a.rawWcsAtIndexZ(1) == dog, u"the wide text at 1 is the one stored");
  failures += testCheck(a.rawWcsAtIndexZ(2) == nullptr, u"no wide text at 2");
  return failures;
}

int U_array::testBool() {
  int failures = 0;
  U_val read = U::readTrusted(u"[false]");
  // Everything below goes through the array pointer, so a failed parse ends the test here as one
  // failed check.
  if (!read.isArray()) return testCheck(false, u"[false] reads as an array");
  U_array& a = *read.u_.array;
  failures += checkStrictBool(a, 0, Ok, true, false, u"strict bool at 0");
  failures += checkStrictBool(a, 99, 1, true, true, u"strict bool at 99");
  // The array has one element, so a store at 2 leaves index 1 undefined, the case that the strict
  // read must refuse further down.
  a.setBoolAtIndex(2, true);
  failures += checkPrint(a, u"[false undefined true]");
  // The plain read gives false for an undefined element and past the end alike; the strict form
  // tells these from a stored false by its status.
  failures += testCheck(a.boolAtIndex(2) && !a.boolAtIndex(1) && !a.boolAtIndex(99), u"boolAtIndex at 2, 1, 99");
  failures += checkStrictBool(a, 1, 1, true, true, u"strict bool at the undefined 1");
  failures += checkStrictBool(a, 2, Ok, false, true, u"strict bool at 2");
  // Strict reads do not convert: a text and a nonzero int are both refused with status 1, and the
  // preset false stays.
  a.setWcsAtIndex(3, u"apple");
  a.setIntAtIndex(4, 999);
  failures += checkStrictBool(a, 3, 1, false, false, u"strict bool at a wide text");
  failures += checkStrictBool(a, 4, 1, false, false, u"strict bool at an int");
  // The same two numbers in KindReals storage and, through the braced list, as separate values.
  // The conversion to bool must not depend on which storage holds them.
  U_array reals(0.5, std::nan(""));
  U_array values{U_val(0.5), U_val(std::nan(""))};
  failures += testCheck(reals.boolAtIndex(0) && values.boolAtIndex(0), u"0.5 is true in either storage");
  // NaN needs its own case because NaN != 0 is true in C++, so a bare comparison with zero would
  // make it true.
  failures += testCheck(!reals.boolAtIndex(1) && !values.boolAtIndex(1), u"NaN is false in either storage");
  return failures;
}

int U_array::testExplicitResultAccessors() {
  int failures = 0;
  U_array a(1, 2, 3, 2);
  failures += checkPointerStatus(a, 0, 1, nullptr, u"pointer status of an int");
  failures += checkPointerStatus(a, 10, 1, nullptr, u"pointer status past the end");
  // Integer storage can't hold a pointer, so this store has to convert the whole array to values.
  a.setPointerAtIndex(2, address(512));
  failures += testInt(a.kind(), KindValues, u"a pointer stored in integer storage");
  failures += checkPointerStatus(a, 2, Ok, address(512), u"the stored pointer");
  // Ten copies behind four elements fill indexes 4 to 13, so 12 is one of them. The cast gives the
  // null a pointer type, so that the pointer overload is chosen.
  a.pushCopies(10, static_cast<void*>(nullptr));
  failures += checkPointerStatus(a, 12, Ok, nullptr, u"a copied null pointer");
  // The length was 14, so this store leaves 14 to 19 undefined. Each of them must be refused,
  // unlike the null pointers just before them, which read with Ok.
  a.setIntAtIndex(20, 99);
  for (uint32_t i = 14; i < 20; ++i) failures += checkPointerStatus(a, i, 1, nullptr, u"the undefined gap");
  U_array b{U_val(static_cast<void*>(nullptr)), U_val(address(0x100))};
  // Two elements and ten copies make a length of 12; the store at 20 then leaves 12 to 19
  // undefined, and 15 lies in that gap.
  b.pushCopies(10, address(512));
  failures += checkPointerStatus(b, 5, Ok, address(512), u"a copied pointer 512");
  b.setPointerAtIndex(20, address(512));
  failures += checkPointerStatus(b, 15, 1, nullptr, u"the undefined gap before 20");
  failures += checkPointerStatus(b, 20, Ok, address(512), u"the pointer stored at 20");
  return failures;
}

int U_array::testExtend() {
  int failures = 0;
  U_array a;
  // Setting a length on an empty array gives undefined elements without choosing a storage kind.
  a.setLength(4);
  a.setIntAtIndex(3, 99);
  failures += checkPrint(a, u"[undefined undefined undefined 99]");
  // The int at 3 sits behind three undefined elements, so the array can't be in integer storage
  // and has no integer buffer to offer.
  failures += testCheck(a.intBuffer() == nullptr, u"no integer buffer after a storage-less length");
  U_array b;
  // The cast picks the int overload of pushCopies. Since every element is an int, the store of 99
  // below can stay in integer storage.
  b.pushCopies(4, int32_t(-1));
  failures += testInt(b.kind(), KindInts, u"4 copies of -1");
  b.setIntAtIndex(3, 99);
  failures += checkPrint(b, u"[-1 -1 -1 99]") + testInt(b.kind(), KindInts, u"99 stored among -1") +
              testInt(b.intAtIndex(2), -1, u"index 2");
  // Refilling after emptying must show only the new copies; the old 99 must not come back at index
  // 3.
  b.setLength(0);
  b.pushCopies(4, int32_t(-2));
  failures += checkPrint(b, u"[-2 -2 -2 -2]");
  U_array c;
  c.setWcsAtIndex(3, u"apple");
  failures += checkPrint(c, u"[undefined undefined undefined \"apple\"]");
  U_array d;
  d.pushCopies(4, u"pie");
  failures += checkPrint(d, u"[\"pie\" \"pie\" \"pie\" \"pie\"]");
  U_array e;
  e.pushCopies(3, u"pie");
  failures += checkPrint(e, u"[\"pie\" \"pie\" \"pie\"]");
  U_array f;
  // One undefined element comes before the copies, so they must be appended at index 1 and not
  // overwrite index 0.
  f.setLength(1);
  f.pushCopies(3, u"pie");
  failures += checkPrint(f, u"[undefined \"pie\" \"pie\" \"pie\"]");
  U_array g;
  g.setLength(1);
  g.pushCopies(3, int32_t(49));
  failures += checkPrint(g, u"[undefined 49 49 49]");
  // A text array counts its terminator as an element, so pie has length 4. Once ints are appended
  // it is no longer a text: its units print as 112 105 101 and the 0 stays in the middle.
  U_array h(u"pie");
  h.pushCopies(3, int32_t(49));
  failures += checkPrint(h, u"[112 105 101 0 49 49 49]");
  U_array i(u"pie");
  i.pushCopies(3, u"apple");
  failures += checkPrint(i, u"[112 105 101 0 \"apple\" \"apple\" \"apple\"]");
  U_array j;
  // The uint8_t type selects byte storage, which prints as hexadecimal: 15 appears as 0F.
  j.pushCopies(3, uint8_t(15));
  failures += checkPrint(j, u"#[0F0F0F]");
  U_array k(1, 2);
  // Source and target are the same array, so the length grows during the copy. Only the two
  // elements present at the start may be added; a loop that watched the live length would not end.
  k.extend(&k);
  failures += checkPrint(k, u"[1 2 1 2]");
  U_array empty;
  k.extend(&empty);
  failures += checkPrint(k, u"[1 2 1 2]");
  // An empty array without storage has nothing to add, so it must not push the ints over to value
  // storage either.
  U_array typed(3, 4);
  typed.extend(&empty);
  failures += checkPrint(typed, u"[3 4]") + testInt(typed.kind(), KindInts, u"extended by an empty array");
  return failures;
}

int U_array::testInsertAtIndex() {
  int failures = 0;
  // The text holds 65 112 112 0, terminator included. An insert in front makes it a plain list of
  // numbers, as the first print shows.
  U_array a(u"App");
  a.insertAtIndex(0, U_val(99));
  failures += checkPrint(a, u"[99 65 112 112 0]");
  // Index 5 equals the length, so this is an append.
  a.insertAtIndex(5, U_val(97));
  failures += checkPrint(a, u"[99 65 112 112 0 97]");
  // The length is 6, so index 6 becomes an undefined gap and 95 goes to 7.
  a.insertAtIndex(7, U_val(95));
  failures += checkPrint(a, u"[99 65 112 112 0 97 undefined 95]");
  // The push in front moves the gap from index 6 to 7, so 91 goes in just before the undefined
  // element.
  a.pushFront(U_val(93));
  a.insertAtIndex(7, U_val(91));
  failures += checkPrint(a, u"[93 99 65 112 112 0 97 91 undefined 95]");
  a.pushFront(U_val(89));
  // From here on each insert is at 7, right behind the 0, so the newest element comes first in the
  // prints and the earlier ones move right. Each typed insert has to find its place in an array of
  // mixed values.
  a.insertAtIndexInt(7, 87);
  failures += checkPrint(a, u"[89 93 99 65 112 112 0 87 97 91 undefined 95]");
  a.insertAtIndexDouble(7, 85.1);
  failures += checkPrint(a, u"[89 93 99 65 112 112 0 85.1 87 97 91 undefined 95]");
  a.insertAtIndexPointer(7, address(0x1234));
  failures += checkPrint(a, u"[89 93 99 65 112 112 0 #<0x1234> 85.1 87 97 91 undefined 95]");
  a.insertAtIndexBool(7, false);
  failures += checkPrint(a, u"[89 93 99 65 112 112 0 false #<0x1234> 85.1 87 97 91 undefined 95]");
  a.insertAtIndexSymbol(7, U::internSymbol(u"banana"));
  failures += checkPrint(a, u"[89 93 99 65 112 112 0 banana false #<0x1234> 85.1 87 97 91 undefined 95]");
  a.insertAtIndexWcs(7, u"apple");
  U_val map = U_val::newMap({0, 99});
  a.insertAtIndexMap(7, map.u_.map);
  U_val array = U_val::newArray({U_val(), U_val(100)});
  a.insertAtIndexArray(7, array.u_.array);
  failures += checkPrint(a,
                         u"[89 93 99 65 112 112 0 [undefined 100] {[0 99]} \"apple\" banana false #<0x1234> 85.1 "
                         u"87 97 91 undefined 95]");
  // One reference belongs to the local value and one to the array. A count of 1 would mean that
  // one of them could be left with a freed map.
  failures += testInt(map.u_.map->refCount_, 2, u"the inserted map gains a reference");
  failures += testInt(array.u_.array->refCount_, 2, u"the inserted array gains a reference");
  return failures;
}

int U_array::testInsertAtIndexBinary() {
  // Elements are 0x99 - k. Bytes print as hexadecimal in the first five prints; the last insert
  // turns them into values, which print in decimal, so 99 96 95 97 becomes 153 150 149 151, and
  // 0x94 is 148.
  const char16_t* expected[6] = {u"#[99]",       u"#[9899]",     u"#[989997]",
                                 u"#[98999697]", u"#[99969597]", u"[153 150 149 151 undefined 148]"};
  return checkTypedInserts([](U_array& a, uint32_t i, int k) { a.insertAtIndexByte(i, uint8_t(0x99 - k)); }, KindBytes,
                           expected);
}

int U_array::testInsertAtIndexInt() {
  const char16_t* expected[6] = {u"[99]",          u"[98 99]",       u"[98 99 97]",
                                 u"[98 99 96 97]", u"[99 96 95 97]", u"[99 96 95 97 undefined 94]"};
  int failures =
      checkTypedInserts([](U_array& a, uint32_t i, int k) { a.insertAtIndexInt(i, 99 - k); }, KindInts, expected);
  U_array a(98, 99);
  // An int inserted between ints must leave the array in integer storage, so the direct buffer is
  // still available.
  a.insertAtIndexInt(1, 5);
  return failures + testCheck(a.intBuffer() != nullptr, u"an integer buffer after an insert");
}

int U_array::testInsertAtIndexDouble() {
  const char16_t* expected[6] = {u"[99.1]",
                                 u"[98.1 99.1]",
                                 u"[98.1 99.1 97.1]",
                                 u"[98.1 99.1 96.1 97.1]",
                                 u"[99.1 96.1 95.1 97.1]",
                                 u"[99.1 96.1 95.1 97.1 undefined 94.1]"};
  // Static, so that the lambda can use the table without capturing it.
  static const double reals[6] = {99.1, 98.1, 97.1, 96.1, 95.1, 94.1};
  return checkTypedInserts([](U_array& a, uint32_t i, int k) { a.insertAtIndexDouble(i, reals[k]); }, KindReals,
                           expected);
}

// Elements are the addresses 0x99 - k. They print the same in pointer and in value storage, so it
// is the kind check that shows when the storage changes.
int U_array::testInsertAtIndexPointer() {
  const char16_t* expected[6] = {u"[#<0x99>]",
                                 u"[#<0x98> #<0x99>]",
                                 u"[#<0x98> #<0x99> #<0x97>]",
                                 u"[#<0x98> #<0x99> #<0x96> #<0x97>]",
                                 u"[#<0x99> #<0x96> #<0x95> #<0x97>]",
                                 u"[#<0x99> #<0x96> #<0x95> #<0x97> undefined #<0x94>]"};
  return checkTypedInserts([](U_array& a, uint32_t i, int k) { a.insertAtIndexPointer(i, address(0x99 - k)); },
                           KindPointers, expected);
}

int U_array::testPointer() {
  U_val read = U::readTrusted(u"[#<0x800>]");
  if (!read.isArray()) return testCheck(false, u"[#<0x800>] reads as an array");
  // A list holding nothing but pointers must be read into pointer storage, and the element must
  // still come out as an ordinary pointer value.
  return testInt(read.u_.array->kind(), KindPointers, u"[#<0x800>] storage") +
         testSame(read.u_.array->valAtIndex(0), U_val(address(0x800)), u"[#<0x800>] element 0");
}

int U_array::testPopFront() {
  int failures = 0;
  U_array empty;
  // The length is unsigned, so taking one from zero without a check would wrap around to a huge
  // number.
  empty.popFront();
  failures += testInt(empty.length(), 0, u"popFront of an empty array");
  U_array front;
  // The single element is pushed in front here and at the end below, so popFront has to empty the
  // array whichever end was filled.
  front.pushFrontInt(1);
  front.popFront();
  failures += testInt(front.length(), 0, u"one element pushed in front");
  U_array back;
  back.push(U_val(u"x"));
  back.popFront();
  failures += testInt(back.length(), 0, u"one element pushed at the end");
  U_array two(1, 2);
  two.popFront();
  failures += checkPrint(two, u"[2]");
  U_array five;
  // A length without storage has no slots to move; popFront must just count down, from 5 to 4 and
  // below from 1 to 0.
  five.setLength(5);
  five.popFront();
  failures += testInt(five.length(), 4, u"a storage-less length 5");
  U_array one;
  one.setLength(1);
  one.popFront();
  failures += testInt(one.length(), 0, u"a storage-less length 1");
  U_array text(u"abc");
  // Dropping the first character leaves a list of numbers and not a shorter text, so the
  // terminator shows up as 0.
  text.popFront();
  failures += checkPrint(text, u"[98 99 0]");
  return failures;
}

int U_array::testPushNew() {
  int failures = 0;
  U_array a(1, 2, 3);
  // The New forms add an element only when no equal one is present: the first call makes the
  // length 4, the second changes nothing.
  a.pushFrontNewInt(4);
  failures += testInt(a.length(), 4, u"4 added in front") + testInt(a.intAtIndex(0), 4, u"4 at index 0");
  a.pushFrontNewInt(4);
  failures += testInt(a.length(), 4, u"4 not added again");
  U_array b;
  b.pushFrontNewInt(4);
  failures += checkPrint(b, u"[4]");
  U_array c;
  c.pushNewInt(4);
  c.pushNewInt(5);
  failures += testInt(c.length(), 2, u"4 and 5 added") + testInt(c.intAtIndex(1), 5, u"5 at index 1");
  c.pushNewInt(5);
  failures += testInt(c.length(), 2, u"5 not added again");
  U_val map = U_val::newMap();
  U_array d;
  // The same map is offered twice, so the second push must recognize it and leave the length at 1.
  d.pushNewMap(map.u_.map);
  d.pushNewMap(map.u_.map);
  failures += testInt(d.length(), 1, u"a map added once");
  return failures;
}

int U_array::testRemoveAtIndex() {
  int failures = 0;
  U_array apple(u"apple");
  // Removes the l and keeps the array a text, unlike removeAtIndex further down, which turns a
  // text into numbers.
  apple.removeCharAtIndex(3);
  failures += checkPrint(apple, u"#[\"appe\"]");
  // The text now has four characters, so index 4 is the terminator. It must stay, since the text
  // would have no end without it.
  failures += testInt(apple.removeCharAtIndex(4), 0, u"removing the terminator");
  failures += checkPrint(apple, u"#[\"appe\"]");
  U_array app(u"app");
  // The removal methods answer 1 for removed and 0 for refused, the reverse of the status methods,
  // where 1 means failure.
  failures += testInt(app.removeAtIndex(0), 1, u"removing index 0 of app");
  failures += checkPrint(app, u"[112 112 0]");
  // app is a list of numbers by now, so the character form must refuse it even though index 1
  // exists.
  failures += testInt(app.removeCharAtIndex(1), 0, u"removeCharAtIndex on value storage");
  failures += testInt(app.removeAtIndex(10), 0, u"removing past the end");
  failures += checkPrint(app, u"[112 112 0]");
  failures += testInt(app.removeAtIndex(1), 1, u"removing index 1");
  failures += checkPrint(app, u"[112 0]");
  U_array sized;
  sized.setLength(3);
  failures += testInt(sized.removeAtIndex(1), 1, u"removing from a storage-less length");
  failures += testInt(sized.length(), 2, u"its length after");
  return failures;
}

int U_array::testRemoveIfUndefined() {
  int failures = 0;
  U_array empty;
  empty.removeIfUndefined();
  failures += checkPrint(empty, u"[]");
  U_array a(1);
  a.removeIfUndefined();
  failures += checkPrint(a, u"[1]");
  // A null pointer is a defined value and must survive the removal; only undefined elements go.
  a.pushFront(U_val(static_cast<void*>(nullptr)));
  a.removeIfUndefined();
  failures += checkPrint(a, u"[#<0x0> 1]");
  a.push(U_val());
  a.removeIfUndefined();
  failures += checkPrint(a, u"[#<0x0> 1]");
  a.pushFront(U_val());
  a.removeIfUndefined();
  failures += checkPrint(a, u"[#<0x0> 1]");
  // Builds [2 undefined #<0x0> 1 undefined 2], so that the elements to remove lie inside the array
  // and not at its ends. The call removes two elements and still answers 0: the result is a
  // status, not a count.
  a.pushFront(U_val());
  a.push(U_val());
  a.push(U_val(2));
  a.pushFront(U_val(2));
  failures += testInt(a.removeIfUndefined(), 0, u"removeIfUndefined answers 0");
  failures += checkPrint(a, u"[2 #<0x0> 1 2]");
  return failures;
}

int U_array::testReverse() {
  int failures = 0;
  U_array empty;
  failures += testInt(empty.reverse(), 0, u"reversing an empty array") + testInt(empty.length(), 0, u"still empty");
  // An empty array is not a text, so reverseString refuses it with 1, while reverse accepts it and
  // answers 0.
  failures += testInt(empty.reverseString(), 1, u"reverseString of an empty array");
  U_array ints(1, 2, 3);
  ints.reverse();
  failures += checkPrint(ints, u"[3 2 1]");
  // Drops the 1 from [3 2 1], so the next reversal must swap within the two remaining elements and
  // not bring the dropped one back.
  ints.setLength(2);
  ints.reverse();
  failures += checkPrint(ints, u"[2 3]");
  // The text in front changes the storage to values: ["apple" 2 3] becomes [3 2 "apple"].
  ints.pushFrontWcs(u"apple");
  ints.reverse();
  failures += checkPrint(ints, u"[3 2 \"apple\"]") + testInt(ints.kind(), KindValues, u"reversed values");
  U_array reals(2.0, 3.0);
  reals.pushFrontDouble(1.0);
  reals.reverse();
  failures += checkPrint(reals, u"[3.0 2.0 1.0]");
  U_array cat(u"CAT");
  // A plain reversal would move the terminator to the front. reverseString leaves it in place and
  // swaps the characters before it, so the length stays 4.
  failures += testInt(cat.reverse(), 1, u"reverse refuses a text");
  failures += testInt(cat.reverseString(), 0, u"reverseString of CAT");
  failures += checkPrint(cat, u"#[\"TAC\"]") + testInt(cat.length(), 4, u"TAC keeps its terminator");
  U_array bytes;
  const uint8_t source[] = {1, 2, 3};
  bytes.setBytes(source, 3);
  bytes.reverse();
  failures += checkPrint(bytes, u"#[030201]");
  U_array pointers;
  // Pushed in front in falling order, so the array starts as 0x100 0x200 0x300 and the reversal
  // must give 0x300 first.
  pointers.pushFrontPointer(address(768));
  pointers.pushFrontPointer(address(512));
  pointers.pushFrontPointer(address(256));
  failures += testInt(pointers.kind(), KindPointers, u"pointers pushed in front");
  pointers.reverse();
  failures += checkPrint(pointers, u"[#<0x300> #<0x200> #<0x100>]");
  return failures;
}

// The tests share no arrays, so none of them relies on another having run before it.
U_REGISTER_SELF_TEST(U_array, testBasics);
U_REGISTER_SELF_TEST(U_array, testPointer);
U_REGISTER_SELF_TEST(U_array, testArray);
U_REGISTER_SELF_TEST(U_array, testBool);
U_REGISTER_SELF_TEST(U_array, testArraysContainingArrays);
U_REGISTER_SELF_TEST(U_array, testPopFront);
U_REGISTER_SELF_TEST(U_array, testPushNew);
U_REGISTER_SELF_TEST(U_array, testInsertAtIndex);
U_REGISTER_SELF_TEST(U_array, testInsertAtIndexInt);
U_REGISTER_SELF_TEST(U_array, testInsertAtIndexBinary);
U_REGISTER_SELF_TEST(U_array, testInsertAtIndexDouble);
U_REGISTER_SELF_TEST(U_array, testInsertAtIndexPointer);
U_REGISTER_SELF_TEST(U_array, testRemoveAtIndex);
U_REGISTER_SELF_TEST(U_array, testReverse);
U_REGISTER_SELF_TEST(U_array, testExplicitResultAccessors);
U_REGISTER_SELF_TEST(U_array, testRemoveIfUndefined);
U_REGISTER_SELF_TEST(U_array, testExtend);
