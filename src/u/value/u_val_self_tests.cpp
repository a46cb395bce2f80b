// The built-in self-tests of values and symbols: kinds and assignment, truth,
// the real encodings the value layout relies on, borrowed and interned texts,
// and the symbol record. Each answers the number of failed checks (0 passed);
// every failure is logged.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "u/base/u_unit_test.h"
#include "u/text/u_reader.h"
#include "u/text/u_self_test_checks.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"
#include "u/value/u_val.h"

namespace {

// Computed at run time so that the compiler cannot fold the special reals.
volatile double zero = 0.0;
// Zero divided by zero is NaN. Its sign and payload are whatever the division yields at run time,
// which is what testNanBoxingAssumptions inspects.
double nanReal() { return zero / zero; }
double infinity() { return 1.0 / zero; }

// Copies the bytes, because reading a double through an integer pointer would break the aliasing
// rules. The result is compared as an unsigned number.
uint64_t bitsOf(double d) {
  uint64_t bits;
  std::memcpy(&bits, &d, sizeof bits);
  return bits;
}

// The inverse of bitsOf, for making a real out of a chosen pattern.
double realOf(uint64_t bits) {
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

// Sign bit, all eleven exponent bits and the top fraction bit are set, which leaves the low 51
// bits clear. As unsigned numbers, ordinary reals and both infinities lie below this pattern.
constexpr uint64_t kFirstBoxedPattern = 0xFFF8000000000000ull;

// Sharing through assignment: a change made through one holder shows
// through the other.
int checkSharing() {
  int failures = 0;
  // Copying the value does not copy the array, so 42 written through a at index 0 must show in b
  // as [42 2 3].
  U_val a = U_val::newArray({1, 2, 3});
  U_val b = a;
  a.getArrayZ()->setAtIndex(0, U_val(42));
  failures += testStringified(b, u"[42 2 3]");
  // The list is read as key and value in turn, so this map has the single key 1 with the value 2.
  // Setting key 1 replaces that value and adds no entry.
  U_val m = U_val::newMap({1, 2});
  U_val n = m;
  m.getMapZ()->setAtKey(1, U_val(42));
  failures += testStringified(n, u"{[1 42]}");
  return failures;
}

// Assigning each kind of value to itself keeps the value and its counts.
int checkSelfAssignment() {
  int failures = 0;
  U_val array = U_val::newArray({7});
  U_val map = U_val::newMap({1, 2});
  // The local pointer is one use and the value made from it below is the second, hence the
  // expected count of 2.
  auto shared = std::make_shared<int>(5);
  U_val values[] = {U_val(3),      U_val(2.5), U_val(true), U_val(U::internSymbol(u"apple")),
                    U_val(u"pie"), array,      map,         U_val(reinterpret_cast<void*>(0x600)),
                    U_val(shared), U_val()};
  for (U_val& v : values) {
    // This copy holds a reference of its own during the assignment. If the assignment released the
    // old content once too often, the object would still exist for testSame, and the counts after
    // the loop would show the loss.
    U_val before = v;
    U_val& same = v;
    v = same;
    failures += testSame(v, before, u"a value assigned to itself");
  }
  // Two holders remain once the loop is over: the local value and its copy in values. A count of 1
  // would mean a reference lost by the self-assignment, a count of 3 one that was never released.
  failures += testInt(array.getArrayZ()->refCount(), 2, u"array count after self-assignment");
  failures += testInt(map.getMapZ()->refCount_, 2, u"map count after self-assignment");
  failures += testInt(shared.use_count(), 2, u"shared object uses after self-assignment");
  return failures;
}

}  // namespace

// Follows one value through a change of kind at each assignment, then adds the failures of the
// sharing and self-assignment checks.
int U_val::testBasics() {
  int failures = 0;
  U_val undefined;
  U_val copy = undefined;
  failures += testCheck(copy.isUndefined(), u"a copy of undefined is undefined");
  failures += testCheck(U::internSymbol(u"apple") == U::internSymbol(u"apple"), u"interning apple twice");
  const char16_t* banana = u"banana";
  U_val text(banana);
  // The pointer is compared and not the text: a value made from a wide text borrows it, so that
  // text has to outlive the value.
  failures += testCheck(text.u_.wcs == banana, u"a wide-text value keeps the literal's address");
  // The symbol's name has another address than the literal, so a symbol does not depend on the
  // life of the text it was interned from.
  failures += testCheck(text.u_.wcs != U::internSymbol(u"banana")->name_, u"a symbol owns a copy of its name");
  // Starts as a symbol and then becomes an int, a real and a pointer, so each assignment has to
  // replace the kind along with the content.
  U_val v(U::internSymbol(u"apple"));
  v = 37;
  failures += testCheck(v.isInt() && v.getIntZ() == 37, u"a symbol value assigned the int 37");
  // A whole real stays a real: 37.0 must not turn into the int 37.
  v = 37.0;
  failures += testCheck(v.isDouble() && v.getDoubleZ() == 37.0, u"assigned the real 37.0");
  failures += testInt(U::truncateDoubleToInt(v.getDoubleZ()), 37, u"truncation of 37.0");
  // The address is only stored and compared; it is never read through.
  v = reinterpret_cast<void*>(0x600);
  failures += testCheck(v.isPointer() && v.getPointerZ() == reinterpret_cast<void*>(0x600), u"assigned 0x600");
  return failures + checkSharing() + checkSelfAssignment();
}

int U_val::testBool() {
  int failures = 0;
  U_val t(true);
  U_val copy = t;
  failures += testCheck(t.isTruthy() && copy.isTruthy(), u"true and its copy are true");
  // Converting true would write 1 and false 0, so starting both outputs at -1 shows whether a
  // refused conversion wrote anything.
  int i = -1;
  double d = -1.0;
  failures += testInt(t.intPermissive(&i), 1, u"a boolean is not an int");
  failures += testInt(t.doublePermissive(&d), 1, u"a boolean is not a real");
  failures += testInt(i, -1, u"int output untouched");
  failures += testReal(d, -1.0, u"real output untouched");
  // An empty wide text is false, while an empty map and an empty array further down are true: for
  // containers, having no elements does not count as false.
  failures += testCheck(!U_val(u"").isTruthy(), u"the empty wide text is false");
  failures += testCheck(U_val(u"apple").isTruthy(), u"the wide text apple is true");
  failures += testCheck(!U_val(nanReal()).isTruthy(), u"a NaN real is false");
  failures += testCheck(U_val::newMap().isTruthy(), u"an empty map is true");
  failures += testCheck(U_val::newArray().isTruthy(), u"an empty array is true");
  return failures;
}

int U_val::testCoverage() {
  int failures = 0;
  // This question is narrower than being falsy: the int 0 and a null pointer must both answer no.
  failures += testCheck(U_val(false).isFalseOrUndefined(), u"false is false or undefined");
  failures += testCheck(!U_val(true).isFalseOrUndefined(), u"true is not false or undefined");
  failures += testCheck(!U_val(0).isFalseOrUndefined(), u"the int 0 is not false or undefined");
  // The cast gives the null the type void*, so that it becomes a pointer value.
  failures += testCheck(!U_val(static_cast<void*>(nullptr)).isFalseOrUndefined(), u"a null pointer");
  failures += testCheck(!U_val(reinterpret_cast<void*>(0x10)).isFalseOrUndefined(), u"a non-null pointer");
  // A NaN has to come back as a real and must not be mistaken for another kind of value, although
  // its bits lie in the range that starts at kFirstBoxedPattern.
  U_val nan(nanReal());
  failures += testCheck(nan.isNumber() && std::isnan(nan.getDoubleZ()), u"a NaN real is a number holding NaN");
  U_val inf(infinity());
  failures += testCheck(inf.isNumber() && std::isinf(inf.getDoubleZ()) && !std::isnan(inf.getDoubleZ()),
                        u"+infinity is a number, infinite and not NaN");
  return failures;
}

// Assigns the special reals over a value that already holds a real, where testCoverage constructs
// them directly.
int U_val::testNanBoxingInternals() {
  int failures = 0;
  U_val v(5.0);
  v = infinity();
  failures +=
      testCheck(v.isDouble() && std::isinf(v.getDoubleZ()) && !std::isnan(v.getDoubleZ()), u"5.0 assigned +infinity");
  v = nanReal();
  failures += testCheck(v.isDouble() && std::isnan(v.getDoubleZ()), u"assigned NaN");
  return failures;
}

// Checks the facts about reals and addresses that the value layout rests on. A failure here means
// that the platform breaks the layout, whatever the other tests say.
int U_val::testNanBoxingAssumptions() {
  int failures = 0;
  failures += testCheck(bitsOf(nanReal()) >= kFirstBoxedPattern, u"0.0/0.0 is a negative quiet NaN");
  failures += testCheck(std::isnan(realOf(kFirstBoxedPattern)), u"0xFFF8000000000000 is NaN");
  // +infinity is 0x7FF0000000000000 and -infinity is 0xFFF0000000000000, both smaller than
  // 0xFFF8000000000000.
  failures += testCheck(bitsOf(infinity()) < kFirstBoxedPattern, u"+infinity below the boxed patterns");
  failures += testCheck(bitsOf(-infinity()) < kFirstBoxedPattern, u"-infinity below the boxed patterns");
  int onStack = 0;
  // Taken as a signed number, an address with the top bit set would be negative, which the next
  // check rules out.
  auto address = static_cast<int64_t>(reinterpret_cast<uintptr_t>(&onStack));
  failures += testCheck(address >= 0, u"stack addresses are non-negative");
  // The mask has its low 51 bits set, just those that kFirstBoxedPattern leaves clear, so an
  // address that passes fits beside the pattern without touching it.
  failures += testCheck((address & 0x7FFFFFFFFFFFFll) == address, u"stack addresses fit in 51 bits");
  return failures;
}

// A value borrows a text on the stack: it sees the text's changes, while a
// text made from it is a copy.
int U_val::testStringsOnStack() {
  int failures = 0;
  char16_t buffer[] = u"stack";
  U_val borrowed(buffer);
  U_val copied = U_val::newText(buffer);
  failures += testCheck(borrowed.getWcsPermissive() == buffer, u"the value borrows the stack text");
  // Has to come before the buffer is changed, as the borrowed text reads Stack afterwards.
  failures += testCheck(U_val::equalShallow(borrowed, U_val(u"stack")), u"equal to the literal stack");
  // One write tells the two values apart: the borrowed one must follow it and the copied one must
  // not.
  buffer[0] = u'S';
  failures += testWcscmp(borrowed.getWcsPermissive(), u"Stack");
  failures += testWcscmp(copied.getWcsPermissive(), u"stack");
  failures += testStringified(borrowed, u"\"Stack\"");
  return failures;
}

int U_val::testInternedStrings() {
  int failures = 0;
  char16_t buffer[] = u"apple";
  const char16_t* interned = U::internString(buffer);
  failures += testCheck(interned == U::internString(u"apple"), u"interning apple twice gives one text");
  failures += testCheck(interned != buffer, u"the interned text is a copy");
  // Changing the source after interning shows that the interned text does not share its units. The
  // buffer then serves as the differently cased text Apple.
  buffer[0] = u'A';
  failures += testWcscmp(interned, u"apple");
  failures += testCheck(U::internString(buffer) != interned, u"Apple and apple are two texts");
  {
    // The inner block ends the life of this value. The comparison after it reads the interned text
    // again, so a value that freed what it borrows would show there.
    U_val held(interned);
    failures += testCheck(held.getWcsPermissive() == interned, u"a value holds the interned text itself");
  }
  failures += testWcscmp(interned, u"apple");
  U_symbol* s = nullptr;
  U_val text = U_val::newText(u"abc");
  failures += testInt(U_val(u"abc").toSymbolStatus(&s), Ok, u"symbol of a wide text");
  failures += testCheck(s == U::internSymbol(u"abc"), u"the wide text abc names the symbol abc");
  // Cleared because s already holds the symbol abc; without this, a call that wrote nothing would
  // pass the next check.
  s = nullptr;
  failures += testInt(text.toSymbolStatus(&s), Ok, u"symbol of a text array");
  failures += testCheck(s == U::internSymbol(u"abc"), u"the text array abc names the symbol abc");
  // An int is named by its decimal digits, so 3 and the text 3 lead to the same symbol.
  failures += testInt(U_val(3).toSymbolStatus(&s), Ok, u"symbol of an int");
  failures += testCheck(s == U::internSymbol(u"3"), u"the int 3 names the symbol 3");
  U_symbol* apple = U::internSymbol(u"apple");
  failures += testInt(U_val(apple).toSymbolStatus(&s), Ok, u"symbol of a symbol");
  failures += testCheck(s == apple, u"a symbol names itself");
  return failures;
}

int U_symbol::testBasics() {
  int failures = 0;
  failures += testCheck(U::internSymbol(u"cake") == U::internSymbol(u"cake"), u"one record per name");
  failures += testCheck(U::internSymbol(u"cake") != U::internSymbol(u"Cake"), u"case makes another symbol");
  // Fixed numbers pin the hash down: a changed function would still agree with itself, but not
  // with these.
  failures += testInt(U_symbol::hash(u""), 0, u"hash of the empty name");
  failures += testInt(U_symbol::hash(u"a"), 97, u"hash of a");
  failures += testInt(U_symbol::hash(u"abc"), 807794786, u"hash of abc");
  // The hash stored in the record has to match what U_symbol::hash gives for the same name.
  U_symbol* empty = U::internSymbol(u"");
  failures += testInt(empty->hash_, 0, u"the stored hash of the empty name");
  // Whether a symbol evaluates to itself is read from its record.
  failures += testCheck(U::internSymbol(u":size")->keyword_, u"a name with a leading colon is a keyword");
  failures += testCheck(U::internSymbol(u":")->keyword_, u"a lone colon is a keyword");
  failures += testCheck(!U::internSymbol(u"size:")->keyword_, u"a colon elsewhere is not");
  failures += testCheck(!empty->keyword_, u"the empty name is not a keyword");
  // An empty name would print as nothing at all, so it gets a quoted form. The checks that follow
  // use it as a map key and read it back, which shows that print and read agree.
  failures += testStringified(U_val(empty), u"#<\"\">");
  U_val map = U_val::newMap({empty, 11});
  failures += testStringified(map, u"{[#<\"\"> 11]}");
  failures += testStringified(U::readTrusted(u"{[#<\"\"> 11]}"), u"{[#<\"\"> 11]}");
  failures += testStringified(U_val(U::internSymbol(u"apple")), u"apple");
  failures += testStringified(U::readTrusted(u"{[apple 11]}"), u"{[apple 11]}");
  // The constants are two objects, but interning one name gives one record, so code may compare
  // either of them by pointer.
  failures += testCheck(S::n_div.get() == S::n_div_2.get(), u"both constants of div hold one symbol");
  return failures;
}

U_REGISTER_SELF_TEST(U_val, testBasics);
U_REGISTER_SELF_TEST(U_val, testCoverage);
U_REGISTER_SELF_TEST(U_val, testStringsOnStack);
U_REGISTER_SELF_TEST(U_val, testInternedStrings);
U_REGISTER_SELF_TEST(U_val, testBool);
U_REGISTER_SELF_TEST(U_val, testNanBoxingAssumptions);
U_REGISTER_SELF_TEST(U_val, testNanBoxingInternals);
U_REGISTER_SELF_TEST(U_symbol, testBasics);
