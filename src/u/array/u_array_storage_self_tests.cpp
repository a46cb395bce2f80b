// The built-in self-tests of array storage: copies, construction, growth and
// capacities, and which storage kind elements of each sort leave behind.
// Each answers the number of failed checks (0 passed); every failure is
// logged.
#include "u/base/u_unit_test.h"
#include "u/text/u_reader.h"
#include "u/text/u_self_test_checks.h"
#include "u/value/u_val.h"

namespace {

// The array as a value, so that it prints and is released with its holder.
U_val held(U_array* a) { return U_val(false, a); }

int checkKind(const U_array& a, U_array::Kind expected, const char16_t* what) {
  return testInt(a.kind(), expected, what);
}

// Takes the array by non-const reference because its address goes into a temporary value for
// printing; this lets arrays on the stack be checked by their printed form.
int checkPrint(U_array& a, const char16_t* expected) { return testStringified(U_val(&a), expected); }

}  // namespace

// The first copy is taken while the source has no buffer, so only its length 0 and missing kind
// carry over. Later stores into the source must not show in it.
int U_array::testAssignment() {
  int failures = 0;
  U_array first;
  U_array copy(first);
  // A first store at an index other than 0 goes to value storage: room is made for 3 slots, 0 and
  // 1 become undefined, and 99 lands in slot 2.
  first.setIntAtIndex(2, 99);
  failures += testInt(first.intAtIndex(2), 99, u"the first array reads 99 at 2");
  failures += testInt(copy.length(), 0, u"the copy stays empty");
  failures += testInt(copy.intAtIndex(2), -1, u"the copy reads -1 at 2");
  U_array second(first);
  failures += testInt(second.intAtIndex(2), 99, u"a second copy reads 99 at 2");
  second = copy;
  failures += testInt(second.length(), 0, u"the second copy assigned the empty copy");
  failures += testInt(second.intAtIndex(2), -1, u"the emptied second copy reads -1 at 2");
  U_array& same = first;
  // Assigning through a second name for the same array reaches the early return in operator=,
  // which must leave length and elements alone.
  first = same;
  second = first;
  failures += testInt(first.length(), 3, u"self-assignment keeps the length");
  failures += testInt(first.intAtIndex(2), 99, u"self-assignment keeps the element");
  failures += testInt(second.intAtIndex(2), 99, u"assigned from the first");
  failures += checkPrint(first, u"[undefined undefined 99]");
  return failures;
}

// Braces choose the initializer list, which stores through setAtIndex and so gives value storage
// even for ints. Parentheses choose the int constructors, which store through setIntAtIndex and
// give int storage. Both print alike, so the kind is checked apart from the text.
int U_array::testConstructorsWithInitialValues() {
  int failures = 0;
  U_val one = held(new U_array{U_val(53)});
  failures += checkKind(*one.u_.array, KindValues, u"from the value 53");
  failures += testStringified(one, u"[53]");
  U_val two = held(new U_array{U_val(53), U_val(57)});
  failures += checkKind(*two.u_.array, KindValues, u"from the values 53 and 57");
  failures += testStringified(two, u"[53 57]");
  U_val ints = held(new U_array(53, 57));
  failures += checkKind(*ints.u_.array, KindInts, u"from the ints 53 and 57");
  failures += testStringified(ints, u"[53 57]");
  return failures;
}

int U_array::testDouble() {
  int failures = 0;
  U_val read = U::readTrusted(u"[1.5]");
  if (!read.isArray()) return testCheck(false, u"[1.5] reads as an array");
  U_array* a = read.u_.array;
  failures += testCheck(a->doubleBuffer() != nullptr, u"[1.5] has a real buffer");
  failures += testReal(a->doubleAtIndex(0), 1.5, u"[1.5] element 0");
  // Index 2 lies one past the end of a one-element array, so the store leaves a gap: 1.5 must
  // survive the change of kind and element 1 must read undefined, not the -1.0 that fills real
  // storage.
  a->setBoolAtIndex(2, true);
  failures += checkKind(*a, KindValues, u"a bool stored in real storage");
  failures += testStringified(read, u"[1.5 undefined true]");
  U_array sized;
  // With no buffer, setLength only records the number 7. setDoubles then allocates for the larger
  // of 7 and 3, copies the 3 reals and cuts the length to 3, so the capacity stays 7.
  sized.setLength(7);
  const double reals[] = {1.0, 2.0, 3.0};
  sized.setDoubles(reals, 3);
  failures += checkPrint(sized, u"[1.0 2.0 3.0]");
  failures += testInt(sized.physicalLength(), 7, u"setDoubles keeps the sized capacity");
  return failures;
}

int U_array::testEnlargement() {
  int failures = 0;
  U_array a;
  uint32_t capacities[3] = {0, 0, 0};
  int grown = 0;
  for (int i = 0; i < 100; ++i) {
    uint32_t before = a.physicalLength();
    a.setIntAtIndex(i, i);
    // Only the first three changes are recorded. Index 0 gives 10 slots, index 10 makes 4 * 10 =
    // 40 and index 40 makes 4 * 40 = 160, which holds all 100 ints.
    if (a.physicalLength() != before && grown < 3) capacities[grown++] = a.physicalLength();
  }
  failures += checkKind(a, KindInts, u"ints stored one by one");
  failures += testInt(capacities[0], 10, u"first capacity");
  failures += testInt(capacities[1], 40, u"second capacity");
  failures += testInt(capacities[2], 160, u"third capacity");
  // setAtIndex converts to value storage whatever the value holds, so even an int replacing an
  // equal int ends the int kind. The loop below checks that no element was lost in the conversion.
  a.setAtIndex(50, U_val(50));
  failures += checkKind(a, KindValues, u"the value 50 stored");
  for (int i = 0; i < 100; ++i) failures += testInt(a.intAtIndex(i), i, u"the ints read back");
  U_array b;
  b.pushFrontInt(45);
  // Lengthening turns the ints into values and fills the new elements with undefined, which
  // intAtIndex reads as -1.
  b.setLength(100);
  failures += testInt(b.intAtIndex(0), 45, u"45 pushed in front");
  for (int i = 1; i < 100; ++i) failures += testInt(b.intAtIndex(i), -1, u"the lengthened part");
  b.setLength(10);
  failures += testInt(b.length(), 10, u"shortened to 10");
  failures += checkKind(b, KindValues, u"shortened after lengthening");
  failures += testInt(b.intAtIndex(0), 45, u"45 survives shortening");
  return failures;
}

int U_array::testGratuitousConstructions() {
  int failures = 0;
  U_array a;
  a.setLength(1);
  // Length 1 without storage is the longest that still takes a typed kind on a store at index 0.
  // Room for index 0 alone is 10 slots.
  a.setIntAtIndex(0, 99);
  failures += checkKind(a, KindInts, u"the int 99 in a storage-less length 1");
  failures += testInt(a.physicalLength(), 10, u"its capacity");
  a.setAtIndex(0, U_val(100));
  failures += checkKind(a, KindValues, u"the value 100 stored over it");
  failures += checkPrint(a, u"[100]");
  U_array b;
  b.setLength(10);
  // Here the capacity of 10 comes from the recorded length: a first buffer for a last index above
  // 0 is sized exactly, 9 + 1 slots.
  b.setAtIndex(0, U_val(99));
  failures += checkKind(b, KindValues, u"the value 99 in a storage-less length 10");
  failures += testInt(b.physicalLength(), 10, u"its capacity");
  U_array c;
  c.push(U_val(99));
  failures += testInt(c.intAtIndex(0), 99, u"the value 99 pushed");
  U_array d;
  d.pushFront(U_val(99));
  failures += checkPrint(d, u"[99]");
  failures += checkPrint(c, u"[99]");
  return failures;
}

// Setting the length beforehand fixes the size of the first buffer. As the length is above 1, the
// int store at 0 goes to value storage with 100 slots, and the 99 stores after it only replace
// elements, so the buffer must not move.
int U_array::testOptimizedUsage() {
  int failures = 0;
  U_array a;
  a.setLength(100);
  a.setIntAtIndex(0, 0);
  void* firstBuffer = a.buffer_;
  for (int i = 1; i < 100; ++i) a.setIntAtIndex(i, i);
  failures += testCheck(a.buffer_ == firstBuffer, u"one allocation for the sized array");
  failures += testInt(a.physicalLength(), 100, u"capacity of the sized array");
  failures += testInt(a.intAtIndex(99), 99, u"its last element");
  // Length 0 frees the buffer and clears the kind; without this step the next setLength would
  // shorten the old array instead of recording a bare length.
  a.setLength(0);
  a.setLength(5);
  a.setWcs(u"hi");
  failures += testInt(a.physicalLength(), 5, u"the text hi in a storage-less length 5");
  failures += checkPrint(a, u"#[\"hi\"]");
  return failures;
}

int U_array::testPhysicalLength() {
  int failures = 0;
  U_array a;
  a.pushCopies(7, int32_t(-1));
  failures += checkKind(a, KindInts, u"7 copies of -1");
  failures += testInt(a.physicalLength(), 7, u"their capacity");
  a.setLength(0);
  a.setLength(7);
  a.setIntAtIndex(0, -1);
  failures += testInt(a.physicalLength(), 7, u"-1 in a storage-less length 7");
  failures += checkPrint(a, u"[-1 undefined undefined undefined undefined undefined undefined]");
  a.setLength(0);
  a.setLength(7);
  a.setWcs(u"pie");
  failures += testInt(a.physicalLength(), 7, u"pie in a storage-less length 7");
  failures += testInt(a.length(), 4, u"the length of pie");
  // The text has 4 elements, its letters and the terminating 0, in 7 slots. Index 9 does not fit,
  // so capacity becomes 4 * 7 = 28; the 0 stays as an ordinary element before six undefined ones.
  a.setLength(10);
  failures += checkKind(a, KindValues, u"pie lengthened to 10");
  failures += testInt(a.physicalLength(), 28, u"its capacity");
  failures += checkPrint(a, u"[112 105 101 0 undefined undefined undefined undefined undefined undefined]");
  a.setLength(0);
  a.setLength(7);
  // Six letters and the terminating 0 fill the 7 slots exactly, and the shorter text after it must
  // reuse them.
  a.setWcs(u"banana");
  failures += testInt(a.physicalLength(), 7, u"banana in a storage-less length 7");
  a.setWcs(u"apple");
  failures += testInt(a.physicalLength(), 7, u"apple set over banana");
  failures += checkPrint(a, u"#[\"apple\"]");
  return failures;
}

int U_array::testTypedBuffers() {
  int failures = 0;
  U_array a;
  a.setIntAtIndex(2, 99);
  failures += checkPrint(a, u"[undefined undefined 99]");
  a.setLength(0);
  a.setIntAtIndex(0, 99);
  a.pushFrontInt(98);
  a.pushInt(100);
  // intBuffer lays the elements out from slot 0 if the ring starts elsewhere, so plain indexing
  // gives element order even after a push in front.
  int32_t* ints = a.intBuffer();
  failures += testCheck(ints != nullptr, u"98 99 100 have an integer buffer");
  if (ints)
    failures += testInt(ints[0], 98, u"entry 0") + testInt(ints[1], 99, u"entry 1") + testInt(ints[2], 100, u"entry 2");
  // Index 4 skips element 3, which int storage does not allow. The conversion gives up the old
  // buffer, so the pointer in ints must not be used from here on.
  a.setIntAtIndex(4, 999);
  failures += testCheck(a.intBuffer() == nullptr, u"a gap makes value storage");
  a.setLength(0);
  a.prependWcs(u"b");
  a.prependWcs(u"a");
  a.appendWcs(u"c");
  char16_t* text = a.stringBuffer();
  failures += testCheck(text != nullptr && text[2] == u'c', u"the text abc has c at entry 2");
  // The text has length 4 with its 0, so index 4 appends without a gap, yet an int store still
  // ends the text kind.
  a.setIntAtIndex(4, 90);
  failures += checkPrint(a, u"[97 98 99 0 90]");
  failures += testCheck(a.stringBuffer() == nullptr, u"the int 90 ends the text storage");
  U_array shortened(u"12345");
  // Cutting 6 elements to 3 drops the terminating 0, so the character codes remain as plain
  // values.
  shortened.setLength(3);
  failures += checkPrint(shortened, u"[49 50 51]");
  failures += testCheck(shortened.stringBuffer() == nullptr, u"12345 shortened has no text buffer");
  U_array lengthened(u"12345");
  lengthened.setLength(7);
  failures += checkPrint(lengthened, u"[49 50 51 52 53 0 undefined]");
  failures += testCheck(lengthened.stringBuffer() == nullptr, u"12345 lengthened has no text buffer");
  return failures;
}

U_REGISTER_SELF_TEST(U_array, testGratuitousConstructions);
U_REGISTER_SELF_TEST(U_array, testEnlargement);
U_REGISTER_SELF_TEST(U_array, testOptimizedUsage);
U_REGISTER_SELF_TEST(U_array, testAssignment);
U_REGISTER_SELF_TEST(U_array, testConstructorsWithInitialValues);
U_REGISTER_SELF_TEST(U_array, testDouble);
U_REGISTER_SELF_TEST(U_array, testTypedBuffers);
U_REGISTER_SELF_TEST(U_array, testPhysicalLength);
