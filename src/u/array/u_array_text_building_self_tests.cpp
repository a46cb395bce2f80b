// The built-in self-tests of building texts and byte arrays: setting,
// appending and prepending texts (also onto texts that fell into value
// storage), repeated units, the texts of a value, and byte storage. Each
// answers the number of failed checks (0 passed); every failure is logged.
#include "u/base/u_unit_test.h"
#include "u/text/u_reader.h"
#include "u/text/u_self_test_checks.h"
#include "u/value/u_val.h"

namespace {

// The printed form shows the storage as well as the contents: a text prints as `#["..."]`, bytes
// as `#[` and hex digits, value storage as a plain bracketed list. One comparison therefore also
// catches an array that changed its kind.
int checkPrint(U_array& a, const char16_t* expected) { return testStringified(U_val(&a), expected); }

int checkText(U_array& a, const char16_t* expected, const char16_t* what) {
  // Null comes back for anything but text storage, so an array that fell into value storage counts
  // as one failure and null is never compared.
  const char16_t* text = a.stringBuffer();
  if (!text) return testCheck(false, what);
  return testWcscmp(text, expected);
}

// The out unit starts as '?', so a refused read must also leave it untouched; expected is ignored
// unless status is Ok.
int checkUnit(const U_array& a, uint32_t index, int status, char16_t expected, const char16_t* what) {
  char16_t out = u'?';
  return testInt(a.getWcharAtIndex(index, &out), status, what) + testInt(out, status == Ok ? expected : u'?', what);
}

// Appends the texts of the value read from source onto a copy of start, with
// the separator, and compares the text and its length (terminator included).
int checkStringsOf(const U_val& value, const char16_t* start, const char16_t* separator, const char16_t* expected,
                   uint32_t length) {
  // Each call builds its own target, so one value can be gathered several times with different
  // separators.
  U_array a(start);
  int failures = testInt(a.appendStringsOf(value, separator), 0, u"appendStringsOf answers 0");
  return failures + checkText(a, expected, u"appendStringsOf keeps a text") +
         testInt(a.length(), length, u"length after appendStringsOf");
}

// Distinct ascending bytes, so a wrong offset or order shows up in the printed array.
const uint8_t kSource[] = {1, 2, 3, 4, 5, 6, 7, 8};

}  // namespace

int U_array::testStringFunctions() {
  int failures = 0;
  U_array a;
  a.appendWcs(u"X");
  failures += testInt(a.length(), 2, u"X appended to a new array") + checkUnit(a, 0, Ok, u'X', u"its unit 0");
  a.setWcs(u"X??");
  a.appendWcs(u"ABC");
  failures += testInt(a.length(), 7, u"X?? then ABC") + checkUnit(a, 3, Ok, u'A', u"index 3") +
              checkUnit(a, 4, Ok, u'B', u"index 4");
  // The bounds cut "123" to 12 and "abcde" to abcd, so the length goes 7 + 2 + 4 + 3 = 16.
  a.appendWcsUpTo(u"123", 2);
  a.appendCharsUpTo("abcde", 4);
  a.appendChars("456");
  failures += testInt(a.length(), 16, u"after the bounded appends") + checkText(a, u"X??ABC12abcd456", u"appends");
  a.setWcs(u"XYZ****", 3);
  a.appendWcsUpTo(u"ABC***", 3);
  failures += checkText(a, u"XYZABC", u"bounded set and append");
  a.setWcs(u"bananapie");
  a.setWcs(u"apple");
  failures += checkText(a, u"apple", u"apple set over bananapie") + testInt(a.length(), 6, u"length of apple");
  // An emptied array has no terminator to keep, so the prepend is handed to the append path, which
  // starts a new text.
  a.setLength(0);
  a.prependWcs(u"M***", 1);
  failures += checkText(a, u"M", u"one unit prepended to an emptied array");
  U_array b;
  b.prependWcs(u"pop");
  failures += checkText(b, u"pop", u"pop prepended to a new array") + testInt(b.length(), 4, u"length of pop");
  U_array c;
  c.setEmptyString();
  failures += testInt(c.length(), 1, u"the empty text") + checkPrint(c, u"#[\"\"]");
  return failures;
}

int U_array::testExtendString() {
  int failures = 0;
  U_array pie(u"pie");
  // The length counts the terminator, so 3 cuts the 0 off and leaves the three letters as plain
  // values.
  pie.setLength(3);
  failures += checkPrint(pie, u"[112 105 101]");
  // On value storage the last element plays the terminator whatever it holds: 101 is replaced by
  // 100 and a new 0 follows, so the e is lost.
  pie.appendWcs(u"d");
  failures += checkPrint(pie, u"[112 105 100 0]") + testInt(pie.kind(), KindValues, u"still value storage");
  pie.prependWcs(u"s");
  failures += checkPrint(pie, u"[115 112 105 100 0]");
  U_array abc(u"abc");
  abc.setIntAtIndex(0, 47);
  abc.setIntAtIndex(2, 65537);
  failures += checkUnit(abc, 0, Ok, 47, u"int 47 as a unit") + checkUnit(abc, 1, Ok, u'b', u"the text's own unit") +
              checkUnit(abc, 2, Ok, 1, u"65537 read as its low 16 bits");
  // The 0 at index 3 is overwritten by d, which puts the new terminator at index 6; the empty
  // append then only rewrites that 0.
  abc.appendWcs(u"dog");
  abc.appendWcs(u"");
  failures += checkUnit(abc, 3, Ok, u'd', u"dog appended") + checkUnit(abc, 6, Ok, 0, u"the terminator after dog");
  U_array pop(u"pop");
  // 111 is the letter o already there, so the contents stay equal and just the kind changes.
  pop.setIntAtIndex(1, 111);
  failures += testInt(pop.kind(), KindValues, u"an int stored in pop") + testInt(pop.length(), 4, u"its length");
  pop.prependWcs(u"");
  failures += checkPrint(pop, u"[112 111 112 0]");
  pop.prependWcs(u"blow");
  failures += checkPrint(pop, u"[98 108 111 119 112 111 112 0]") + testInt(pop.kind(), KindValues, u"not text");
  U_array apple(u"apple");
  apple.setIntAtIndex(3, 99);
  failures += testCheck(apple.stringBuffer() == nullptr, u"an int stored in a text ends its text storage");
  U_array x(u"X");
  x.setLength(4);
  failures += checkPrint(x, u"[88 0 undefined undefined]");
  failures += checkUnit(x, 1, Ok, 0, u"index 1 reads the unit 0") + checkUnit(x, 2, 1, 0, u"index 2 is no unit");
  return failures;
}

int U_array::testStringPushFunctions() {
  int failures = 0;
  U_array a;
  failures += testInt(a.appendTextRepeated(3, u'X'), 0, u"X repeated 3 times");
  failures += checkPrint(a, u"#[\"XXX\"]");
  a.appendTextRepeated(1, u'A');
  failures += checkPrint(a, u"#[\"XXXA\"]");
  a.appendTextRepeated(0, u'B');
  failures += checkPrint(a, u"#[\"XXXA\"]");
  U_array b;
  // A count of 0 still turns a new array into the empty text, because the kind is settled before
  // the count is looked at.
  b.appendTextRepeated(0, u'X');
  failures += checkPrint(b, u"#[\"\"]");
  U_array c;
  c.setEmptyString();
  c.setIntAtIndex(1, 3);
  failures += checkPrint(c, u"[0 3]");
  // The kind is checked before the count, so even zero repeats are refused on value storage.
  failures += testInt(c.appendTextRepeated(0, u'X'), 1, u"repeating on value storage");
  failures += testInt(c.appendTextRepeated(1, u'X'), 1, u"repeating once on value storage");
  failures += checkPrint(c, u"[0 3]");
  U_array d(u"ab");
  d.appendWchar(u'c');
  d.appendWchar(0);
  failures += checkText(d, u"abc", u"units appended one by one") + testInt(d.length(), 4, u"length of abc");
  return failures;
}

int U_array::testAppendTextFromSexpr() {
  int failures = 0;
  U_array a(u"");
  failures += testInt(a.appendStringsOf(U_val(), u""), 0, u"undefined appends nothing");
  failures += testInt(a.length(), 1, u"still the empty text");
  U_val three = U::readTrusted(u"[\"dog\" \"bird\" \"mouse\"]");
  failures += checkStringsOf(three, u"", u"", u"dogbirdmouse", 13);
  // Two separators join three texts: 3 + 4 + 5 units, 2 tabs and the terminator make 15.
  failures += checkStringsOf(three, u"", u"\t", u"dog\tbird\tmouse", 15);
  U_val withEmpty = U::readTrusted(u"[\"dog\" \"\" \"mouse\"]");
  failures += checkStringsOf(withEmpty, u"", u"", u"dogmouse", 9);
  // An empty text still counts as a piece and gets its separator, hence the two tabs in a row.
  failures += checkStringsOf(withEmpty, u"", u"\t", u"dog\t\tmouse", 11);
  failures += checkStringsOf(U_val(u"wren"), u"", u"\t", u"wren", 5);
  U_val two = U::readTrusted(u"[\"dog\" \"mouse\"]");
  failures += checkStringsOf(two, u"cat", u"", u"catdogmouse", 12);
  // The separator goes between gathered texts only, so none stands between the starting cat and
  // dog.
  failures += checkStringsOf(two, u"cat", u"\t", u"catdog\tmouse", 13);
  U_val nested = U::readTrusted(u"[\"dog\" [\"mouse\"] [[]]]");
  failures += checkStringsOf(nested, u"", u"", u"dogmouse", 9);
  // The empty arrays hold no text, so they add no trailing tab: 3 + 1 + 5 + 1 = 10.
  failures += checkStringsOf(nested, u"", u"\t", u"dog\tmouse", 10);
  // The walk enters value arrays and takes text arrays whole, but passes over the map, so kitten
  // is left out.
  U_val mixed = U::readTrusted(u"[\"dog\" #[\"mouse\"] {[1 \"kitten\"]}]");
  failures += checkStringsOf(mixed, u"", u"", u"dogmouse", 9);
  failures += checkStringsOf(U::readTrusted(u"#[\"mouse\"]"), u"", u"", u"mouse", 6);
  U_array values;
  values.pushInt(1);
  values.pushWcs(u"x");
  failures += testInt(values.appendStringsOf(three, u""), 1, u"appending onto value storage is refused");
  return failures;
}

int U_array::testBinaryBuffer() {
  int failures = 0;
  U_array a;
  // A length set before there is storage sizes the buffer: setBytes makes room for max(7, 3)
  // slots, then sets the length to 3.
  a.setLength(7);
  a.setBytes(kSource, 3);
  failures += checkPrint(a, u"#[010203]") + testInt(a.physicalLength(), 7, u"3 bytes in a sized array");
  a.setBytes(kSource, 4);
  failures += checkPrint(a, u"#[01020304]") + testInt(a.physicalLength(), 7, u"4 bytes");
  a.setBytes(kSource, 8);
  failures += checkPrint(a, u"#[0102030405060708]") + testInt(a.physicalLength(), 8, u"8 bytes");
  a.setBytes(kSource + 1, 4);
  failures += checkPrint(a, u"#[02030405]") + testInt(a.physicalLength(), 8, u"4 bytes from the second");
  a.setLength(0);
  a.setBytes(kSource, 0);
  failures += checkPrint(a, u"[]");
  U_array six;
  // The stored text makes this a value array of six; setBytes empties it and starts over as bytes.
  six.setWcsAtIndex(5, u"x");
  six.setBytes(kSource, 4);
  failures += checkPrint(six, u"#[01020304]");
  six.appendBytes(kSource, 2);
  failures += checkPrint(six, u"#[010203040102]");
  six.prependBytes(kSource, 2);
  failures += checkPrint(six, u"#[0102010203040102]");
  six.setLength(0);
  six.prependBytes(kSource, 0);
  failures += checkPrint(six, u"[]");
  six.prependBytes(kSource, 1);
  failures += checkPrint(six, u"#[01]");
  six.setLength(0);
  six.appendBytes(kSource, 1);
  failures += checkPrint(six, u"#[01]");
  U_array two;
  two.setLength(2);
  two.appendBytes(kSource, 0);
  failures += checkPrint(two, u"[undefined undefined]");
  // The two elements without storage cannot be bytes, so the array moves to value storage and the
  // bytes arrive as ints.
  two.appendBytes(kSource, 2);
  failures += checkPrint(two, u"[undefined undefined 1 2]");
  two.prependBytes(kSource, 0);
  failures += checkPrint(two, u"[undefined undefined 1 2]");
  two.prependBytes(kSource, 2);
  failures += checkPrint(two, u"[1 2 undefined undefined 1 2]");
  // The empty text still holds its terminator, which stays as the last value, 0, behind the
  // prepended bytes.
  U_array text(u"");
  text.prependBytes(kSource, 3);
  failures += checkPrint(text, u"[1 2 3 0]");
  U_array b;
  b.setBytes(kSource, 7);
  b.setBytes(kSource + 1, 2);
  failures += checkPrint(b, u"#[0203]") + testInt(b.physicalLength(), 7, u"2 bytes set over 7");
  b.appendBytes(kSource, 3);
  failures += checkPrint(b, u"#[0203010203]") + testInt(b.physicalLength(), 7, u"3 bytes appended");
  b.pushByte(0x0E);
  b.pushFrontByte(0x0F);
  failures += checkPrint(b, u"#[0F02030102030E]");
  // binaryBuffer first makes the ring contiguous if the front push left element 0 away from slot
  // 0, so plain indexing follows array order.
  uint8_t* buffer = b.binaryBuffer();
  failures += testCheck(buffer && buffer[0] == 0x0F && buffer[6] == 0x0E, u"the contiguous bytes");
  // Growing to 10 adds three undefined elements that byte storage cannot express; indexes 10 and
  // 11 then each extend the array by one.
  b.setLength(10);
  b.setByteAtIndex(0, 99);
  b.setByteAtIndex(10, 35);
  b.setByteAtIndex(11, 36);
  b.setByteAtIndex(2, 36);
  failures += checkPrint(b, u"[99 2 36 1 2 3 14 undefined undefined undefined 35 36]");
  failures += testCheck(b.binaryBuffer() == nullptr, u"no byte buffer for value storage");
  U_array banana(u"banana");
  banana.setByteAtIndex(1, 2);
  failures += checkPrint(banana, u"[98 2 110 97 110 97 0]");
  U_array c;
  c.setBytes(kSource, 4);
  c.setByteAtIndex(2, 99);
  failures += checkPrint(c, u"#[01026304]");
  // Index 8 lies past the length of 4, so the gap at 4 to 7 becomes undefined and byte storage
  // ends, whereas the store at index 2 kept it.
  c.setByteAtIndex(8, 99);
  failures += checkPrint(c, u"[1 2 99 4 undefined undefined undefined undefined 99]");
  return failures;
}

U_REGISTER_SELF_TEST(U_array, testAppendTextFromSexpr);
U_REGISTER_SELF_TEST(U_array, testStringFunctions);
U_REGISTER_SELF_TEST(U_array, testBinaryBuffer);
U_REGISTER_SELF_TEST(U_array, testExtendString);
U_REGISTER_SELF_TEST(U_array, testStringPushFunctions);
