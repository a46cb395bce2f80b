// The built-in self-tests of slicing, splitting, concatenating, filtering,
// grouping and joining arrays: each answers 0 when every check held, else
// the number of checks that failed (each differing print is logged).
#include "u/base/u_unit_test.h"
#include "u/text/u_reader.h"
#include "u/text/u_self_test_checks.h"
#include "u/value/u_tester.h"
#include "u/value/u_val.h"

namespace {

int failed(bool ok) { return ok ? 0 : 1; }

// Compares a new array's print, then releases it (null prints "undefined").
int checkNew(U_array* made, const char16_t* expected) { return testStringified(U_val(false, made), expected); }

// The slice runs from start up to but not including end, so 1 to 3 of [1 2 3] is [2 3].
struct SliceCase {
  const char16_t* array;
  uint32_t start;
  // An end beyond the length is cut to the length, so 50 and uint32_t(-1) both reach the last
  // element of [1 2 3]. A start at or past that end gives an empty array, not null.
  uint32_t end;
  const char16_t* expected;
};

// clang-format off
constexpr SliceCase kSlices[] = {
    {u"[1 2 3]", 0, 3, u"[1 2 3]"}, {u"[1 2 3]", 0, uint32_t(-1), u"[1 2 3]"}, {u"[1 2 3]", 0, 50, u"[1 2 3]"},
    {u"[1 2 3]", 0, 1, u"[1]"},     {u"[1 2 3]", 1, 1, u"[]"},                 {u"[1 2 3]", 2, 3, u"[3]"},
    {u"[1 2 3]", 1, 3, u"[2 3]"},   {u"[1 2 3]", 3, 1, u"[]"},                 {u"[1 2 3]", 4, 5, u"[]"},
    {u"[]", 5, 6, u"[]"},           {u"[]", 5, uint32_t(-1), u"[]"},
};
// clang-format on

struct SplitCase {
  const char16_t* array;
  const char16_t* separator;  // read as a value; "#<0x0>" is the null pointer
  // There is one piece more than there are separators: [1 2 1 2 2 1 1] holds four 1s and gives
  // five pieces, empty ones where a 1 stands first, last or beside another. An empty array still
  // gives one empty piece.
  const char16_t* expected;
};

// clang-format off
constexpr SplitCase kSplits[] = {
    {u"[]", u"#<0x0>", u"[[]]"},
    {u"[1 2 1]", u"#<0x0>", u"[[1 2 1]]"},
    {u"[1 2 1]", u"2", u"[[1] [1]]"},
    {u"[1 2 1]", u"1", u"[[] [2] []]"},
    {u"[1 2 1 2 2 1 1]", u"1", u"[[] [2] [2 2] [] []]"},
    {u"[1 2 1 2 2 1 1]", u"2", u"[[1] [1] [] [1 1]]"},
};
// clang-format on

struct ConcatCase {
  const char16_t* parts;  // a value array of arrays, as read
  // One level is flattened, so [[1 2 3]] adds [1 2 3] as a single element. A text adds its ending
  // zero too, hence 65 66 0 67 68 0, while byte arrays join into a byte array. A part that is no
  // array, such as the 3 in [[1 2] 3], makes the result null, printed as undefined.
  const char16_t* expected;
};

// clang-format off
constexpr ConcatCase kConcats[] = {
    {u"[[1 2 3] [4 5]]", u"[1 2 3 4 5]"},
    {u"[[-1 0] [1 2 3] [4 5]]", u"[-1 0 1 2 3 4 5]"},
    {u"[[[1 2 3]] [-1 0] [1 2 3] [4 5]]", u"[[1 2 3] -1 0 1 2 3 4 5]"},
    {u"[[1.1 2.1 3.1] [4.1 5.1]]", u"[1.1 2.1 3.1 4.1 5.1]"},
    {u"[[#<0x100> #<0x102>] [#<0x104> #<0x106>]]", u"[#<0x100> #<0x102> #<0x104> #<0x106>]"},
    {u"[#[\"AB\"] #[\"CD\"]]", u"[65 66 0 67 68 0]"},
    {u"[#[0102] #[0304]]", u"#[01020304]"},
    {u"[[] [1 2] []]", u"[1 2]"},
    {u"[[] []]", u"[]"},
    {u"[]", u"[]"},
    {u"[[1 2] 3]", u"undefined"},
};
// clang-format on

struct GroupCase {
  // Elements that are not maps join no group: [999] gives [].
  const char16_t* array;
  // False leaves the groups in the order their values first appear, 99 before 2; true sorts them
  // by value, 2 before 99. Maps within a group keep their order.
  bool sortByValue;
  // A real at the key, undefined and a missing key share one group: banana 1.23 lands beside
  // {[apple 4]}, after the group of banana 1.
  const char16_t* expected;
};

// clang-format off
constexpr GroupCase kGroups[] = {
    {u"[]", false, u"[]"},
    {u"[999]", false, u"[]"},
    {u"[{[banana 1]} {[banana 2]} {[banana 2] [apple 2]}]", false,
     u"[[{[banana 1]}] [{[banana 2]} {[banana 2] [apple 2]}]]"},
    {u"[{[banana 99]} {[banana 2]} {[banana 2] [apple 2]}]", false,
     u"[[{[banana 99]}] [{[banana 2]} {[banana 2] [apple 2]}]]"},
    {u"[{[banana 99]} {[banana 2]} {[banana 2] [apple 2]}]", true,
     u"[[{[banana 2]} {[banana 2] [apple 2]}] [{[banana 99]}]]"},
    {u"[{[banana 1]} {[banana undefined]} {[banana 1.23] [apple 3]} {[apple 4]}]", true,
     u"[[{[banana 1]}] [{[banana undefined]} {[banana 1.23] [apple 3]} {[apple 4]}]]"},
    {u"[{[banana pear]} {[banana fig]} {[banana pear]}]", true, u"[[{[banana fig]}] [{[banana pear]} {[banana pear]}]]"},
};
// clang-format on

}  // namespace

int U_array::testSlice() {
  int failures = 0;
  for (const SliceCase& c : kSlices) {
    U_val a = U::readTrusted(c.array);
    failures += checkNew(a.u_.array->newSlice(c.start, c.end), c.expected);
  }
  return failures;
}

int U_array::testSplit() {
  int failures = 0;
  for (const SplitCase& c : kSplits) {
    U_val a = U::readTrusted(c.array);
    failures += checkNew(a.u_.array->newSplit(U::readTrusted(c.separator)), c.expected);
  }
  return failures;
}

int U_array::testNewConcat() {
  int failures = 0;
  for (const ConcatCase& c : kConcats) {
    U_val parts = U::readTrusted(c.parts);
    failures += checkNew(parts.u_.array->newConcatArrays(), c.expected);
  }
  return failures;
}

// The in-place forms give the same sequences as the concatenation.
int U_array::testConcat() {
  U_val a = U::readTrusted(u"[1 2 3]");
  U_val b = U::readTrusted(u"[4 5]");
  U_val front = U::readTrusted(u"[-1 0]");
  a.u_.array->extend(b.u_.array);
  // extend changes a itself, so this print must be taken before extendFront changes it again.
  int failures = testStringified(a, u"[1 2 3 4 5]");
  a.u_.array->extendFront(front.u_.array);
  return failures + testStringified(a, u"[-1 0 1 2 3 4 5]") + testStringified(b, u"[4 5]");
}

int U_array::testFilter() {
  U_val a = U::readTrusted(u"[1 2 3 2]");
  U_tester1 equalsTwo = U_tester1::equals(U_val(2));
  int failures = checkNew(a.u_.array->newFilter(&equalsTwo), u"[2 2]");
  return failures + testStringified(a, u"[1 2 3 2]");
}

int U_array::testNewGroupMaps() {
  int failures = 0;
  U_val key = U::readTrusted(u"banana");
  for (const GroupCase& c : kGroups) {
    U_val a = U::readTrusted(c.array);
    failures += checkNew(a.u_.array->newGroupMaps(key, c.sortByValue), c.expected);
  }
  U_val empty(false, new U_array);
  // A real is no valid map key and gives null even for an empty array, unlike the [] that the
  // first case of kGroups expects with a valid key.
  failures += failed(empty.u_.array->newGroupMaps(U_val(1.234), false) == nullptr);
  return failures;
}

int U_array::testNotExpandingReferencesInJoinPrintify() {
  U_val text(false, U_array::newStringFromWcs(u"kiwi"));
  U_val a(false, new U_array);
  a.u_.array->push(text);
  a.u_.array->push(text);
  // The same text array stands at both indexes, yet the second must be written out in full and not
  // as a back reference.
  int failures = checkNew(a.u_.array->newJoinPrintify(u"##"), u"#[\"kiwi##kiwi\"]");
  // The quoting form joins the prints of the elements, so the three # in a row are the separator
  // ## and the # that opens the second print.
  failures += checkNew(a.u_.array->newJoinPrintifyQuote(u"##"), u"#[\"#[\\\"kiwi\\\"]###[\\\"kiwi\\\"]\"]");
  U_val inner(false, new U_array);
  U_val twice(false, new U_array);
  twice.u_.array->push(inner);
  twice.u_.array->push(inner);
  // Within the print of a single element a repeat is still shortened: twice holds inner two times
  // and prints as [[] #<@1>].
  a.u_.array->setAtIndex(1, twice);
  failures += checkNew(a.u_.array->newJoinPrintify(u"##"), u"#[\"kiwi##[[] #<@1>]\"]");
  U_val none(false, new U_array);
  // Joining no elements gives an empty text, not null.
  return failures + checkNew(none.u_.array->newJoinPrintify(u"##"), u"#[\"\"]");
}

U_REGISTER_SELF_TEST(U_array, testSlice);
U_REGISTER_SELF_TEST(U_array, testSplit);
U_REGISTER_SELF_TEST(U_array, testConcat);
U_REGISTER_SELF_TEST(U_array, testNewConcat);
U_REGISTER_SELF_TEST(U_array, testFilter);
U_REGISTER_SELF_TEST(U_array, testNewGroupMaps);
U_REGISTER_SELF_TEST(U_array, testNotExpandingReferencesInJoinPrintify);
