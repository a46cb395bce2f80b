// Built-in self-tests of the address templates, the angle texts and the
// duration arithmetic: each holds the examples these functions are known by,
// and the cases where a rail number would otherwise name another module's
// slat.
#include "app/addressing/vey_address_function_self_tests.h"

#include <cstdint>
#include <string>

#include "app/addressing/vey_address_template.h"
#include "app/addressing/vey_angle_texts.h"
#include "app/addressing/vey_show_arithmetic.h"
#include "app/addressing/vey_table_cells.h"
#include "u/base/u_unit_test.h"
#include "u/text/u_reader.h"
#include "u/text/u_self_test_checks.h"

namespace Vey_functions {

// The names are registered ahead of the function bodies, which compiles because the header
// included above declares them. A new test needs a declaration there, a line here and a body
// below.
U_REGISTER_SELF_TEST(Vey_functions, testFormatStandardAngleUp0Left90);
U_REGISTER_SELF_TEST(Vey_functions, testNewAngleStringFromNthAngle);
U_REGISTER_SELF_TEST(Vey_functions, testAngleFromGalaxisAngle);
U_REGISTER_SELF_TEST(Vey_functions, testParseAddressPartNumber);
U_REGISTER_SELF_TEST(Vey_functions, testMsFromDurationAndDurationTimeUnit);
U_REGISTER_SELF_TEST(Vey_functions, testReadPinAddress);
U_REGISTER_SELF_TEST(Vey_functions, testSetRailAddressTemplate);
U_REGISTER_SELF_TEST(Vey_functions, testRailAddressFormatting);
U_REGISTER_SELF_TEST(Vey_functions, testReadRailAddress);
U_REGISTER_SELF_TEST(Vey_functions, testPinAddressFormatting);
U_REGISTER_SELF_TEST(Vey_functions, testAngles);
U_REGISTER_SELF_TEST(Vey_functions, testConvertAnglesSeparatedByDashesToAnglesSeparatedBySpacesZ);
U_REGISTER_SELF_TEST(Vey_functions, testRailAndPinAddressFromFullAddress);
U_REGISTER_SELF_TEST(Vey_functions, testAngleGraphicsFromStandardAngleRoll);
U_REGISTER_SELF_TEST(Vey_functions, testAngleGraphicsHprFromStandardAngle);

namespace {

using U_selfTest::expect;

// Names a case by its typed text and template, in quotes so that blanks and empty texts show. A
// null pointer is shown as an empty text, because adding a null character pointer to a string is
// undefined behaviour.
std::u16string label(const char16_t* text, const char16_t* templateText) {
  return std::u16string(u"\"") + (text ? text : u"") + u"\" under \"" + (templateText ? templateText : u"") + u"\"";
}

// A text value (or undefined, for a null expected text) against the expected.
int valueIs(const U_val& value, const char16_t* expected, const char16_t* what) {
  // With no expected text the check ends here, so the comparison below has a non-null text to
  // compare with.
  if (!expected) return expect(value.isUndefined(), what);
  // An undefined value becomes null without being asked for its text, and then fails like a value
  // that has none.
  const char16_t* text = value.isUndefined() ? nullptr : value.getWcsPermissive();
  if (!text) return expect(false, what);
  int failure = testWcscmp(text, expected);
  // This second report adds the case's label. Its result is dropped, so that one wrong text counts
  // as testWcscmp's answer and not twice.
  if (failure) expect(false, what);
  return failure;
}

// A stored number and the text it must print as. The loops cast number to uint64_t for rails and
// to int32_t for pins.
struct FormatCase {
  int64_t number;
  const char16_t* templateText;
  const char16_t* expected;
};

// A typed text and the template it is read under. The expected number has 64 bits because rail
// numbers here reach 4294967100, which int32_t cannot hold.
struct ReadCase {
  const char16_t* text;
  const char16_t* templateText;
  int status;
  int64_t expected;  // when Ok
};

// Runs one table through a reader. The readers share a signature except for the type of number
// they write, so the caller names T to match it: int32_t for pins, uint32_t for rails.
template <class T, size_t N, class Reader>
int readCases(const ReadCase (&cases)[N], Reader reader) {
  int failures = 0;
  for (const ReadCase& c : cases) {
    // A failed read must leave its output alone: number starts at 7 and must still be 7
    // afterwards. The tables therefore do better without an expected value of 7, which would look
    // the same as an unwritten one.
    const T untouched = T(7);
    T number = untouched;
    const int status = reader(c.text, c.templateText, &number);
    failures += expect(status == c.status && number == (c.status == Ok ? T(c.expected) : untouched),
                       label(c.text, c.templateText).c_str());
  }
  return failures;
}

}  // namespace

// Checks the part reader directly, with the marks given as flags instead of template characters.
// The one-based flag lowers a number by one, so "32" is 31 with it and 32 without; "0" has nothing
// below it and fails, in decimal and in hex.
int testParseAddressPartNumber() {
  struct Case {
    const char16_t* text;
    bool hex, oneBased;
    int status;
    uint32_t value;
    bool letter;
  };
  // With the hex flag, letters are digits: "FF" is a number with letter false, and "G" fails
  // instead of being a letter. "100000000" in hex is 4294967296, one more than uint32_t holds.
  const Case cases[] = {
      {u"7 (2)", false, true, Ok, 6, false},  // the rest of a body is ignored
      {u"32", false, true, Ok, 31, false},
      {u"32", false, false, Ok, 32, false},
      // The first character decides the kind: a blank is none of them.
      {u"  12", false, false, 1, 0, false},
      {u"FF", true, true, Ok, 254, false},
      {u"ff", true, false, Ok, 255, false},
      {u"G", true, false, 1, 0, false},
      {u"L", false, true, Ok, 11, true},  // letters ignore the one-based mark
      {u"z", false, false, Ok, 25, true},
      {u"0", false, true, 1, 0, false},
      {u"0", true, true, 1, 0, false},
      {u"!", false, false, 1, 0, false},
      {u"", false, false, 1, 0, false},
      {u"100000000", true, false, 1, 0, false},  // past 32 bits
  };
  int failures = 0;
  for (const Case& c : cases) {
    // Both outputs start at something the case does not expect: 77, and the opposite of c.letter.
    // A successful parse that forgot to write the letter would therefore be caught; after a
    // failure, value is the one checked for being untouched.
    uint32_t value = 77;
    bool letter = !c.letter;
    const int status = parseAddressPartNumber(c.text, c.hex, c.oneBased, &value, &letter);
    const bool held = status == c.status && (c.status == Ok ? value == c.value && letter == c.letter : value == 77);
    // The hex flag is named first, so a case with both flags set, such as the first "FF", is
    // reported as hex.
    failures += expect(held, label(c.text, c.hex ? u"hex" : c.oneBased ? u"one-based" : u"decimal").c_str());
  }
  return failures;
}

// The pin field is what follows the template's last '-', or the whole template when it has none:
// "5" under "#32" gives 4. The earlier fields have no say, so "23" under "#9999-9999-32" is held
// against 32.
int testReadPinAddress() {
  // The bound is read with the field's own marks. Under "$E" it is 14, so "E" passes and "F", 15,
  // fails; under a letter body it is the letter's place counted from A, so L is 11 and M is 12.
  const ReadCase cases[] = {
      // One past the field's largest value does not read: a typed "33" under
      // "#32" would name a pin the module does not have.
      {u"33", u"#9999-#32", 1, 0},
      {u"32", u"#9999-#32", Ok, 31},
      {u"2.5", u"#99-#32", 1, 0},
      {u"74", u"#9999-#32", 1, 0},
      {u"A", u"L-L", Ok, 0},
      {u"23", u"#9999-9999-32", Ok, 23},
      {u"1A", u"#9999-#9999-$32", Ok, 26},
      {u"55", u"9999-32", 1, 0},
      {u"11", u"9999-L-32", Ok, 11},
      {u"B", u"L-L-X", Ok, 1},
      // Both sides of the bound: "#32" takes 1 to 32, "32" takes 0 to 32.
      {u"01", u"#99-#32", Ok, 0},
      {u"32", u"#99-#32", Ok, 31},
      {u"33", u"#99-#32", 1, 0},
      {u"0", u"#99-#32", 1, 0},
      {u"32", u"#99-32", Ok, 32},
      {u"33", u"#99-32", 1, 0},
      {u"0", u"#99-32", Ok, 0},
      {u"F", u"#$FF-$F", Ok, 15},
      {u"10", u"#$FF-$F", 1, 0},
      {u"E", u"#$FF-$E", Ok, 14},
      {u"F", u"#$FF-$E", 1, 0},
      {u"L", u"#99-L", Ok, 11},
      {u"M", u"#99-L", 1, 0},
      // One value: trailing text, fractions and a second field fail.
      {u"12x", u"#99-#32", 1, 0},
      {u"1.9", u"#99-#32", 1, 0},
      {u"1-2", u"#99-#32", 1, 0},
      {u"AB", u"#99-L", 1, 0},
      {u"12  ", u"#99-#32", Ok, 11},
      {u"", u"#99-#32", 1, 0},
      // A template whose pin field has no body reads nothing.
      {u"1", u"#99-", 1, 0},
      {u"1", u"#99-#0", 1, 0},
      {u"5", u"#32", Ok, 4},
  };
  return readCases<int32_t>(cases, &readPinNumber);
}

// A template is only stored: there is nothing to check while running.
int testSetRailAddressTemplate() { return 0; }

// A rail number is module * 100 + slat, both counted from 0. So 1203 is module 12, slat 3, and
// prints as "13-4" under "#99-#4-#12"; the template's pin field adds nothing to the text.
int testRailAddressFormatting() {
  // The length of the module body sets the padding: module 73 prints as "74" under "#99" and as
  // "074" under "#999". A template with no '-', or with nothing before its first one, gives an
  // empty text.
  const FormatCase cases[] = {
      {7300, u"#99-32", u"74"},
      {7300, u"#999-32", u"074"},
      {0, u"L-32", u"A"},
      {0, u"#32", u""},
      {7300, u"#99-9999-32", u"74-00"},
      {7300, u"#99-#9999-32", u"74-01"},
      {7300, u"99-9999-32", u"73-00"},
      {7300, u"99-L-32", u"73-A"},
      {100, u"L-L-32", u"B-A"},
      {100, u"L-999-32", u"B-00"},
      // Widths are minimum widths; letters stop at Z.
      {100000, u"#99-#32", u"1001"},
      {2700, u"L-#32", u"Z"},
      {900, u"#$FF-$F", u"0A"},
      {1203, u"#99-#4-#12", u"13-4"},
      // The slat printed never passes 100 (stored 99), however far the
      // template's slat field reaches.
      {99, u"#99-#128-#10", u"01-100"},
      {100, u"#99-#128-#10", u"02-01"},
      {0, u"-#32", u""},
  };
  int failures = 0;
  for (const FormatCase& c : cases)
    failures += testWcscmp(formatRailNumber(uint64_t(c.number), c.templateText).c_str(), c.expected);
  return failures;
}

// Reads back what testRailAddressFormatting prints, and adds the bounds. A template with two '-'
// needs module and slat, one with a single '-' takes the module alone, and one without any cannot
// read a rail.
int testReadRailAddress() {
  // Without '#', "01-99" is module 1, slat 99, so 199. Under "$FF" the typed slat is hexadecimal:
  // "63" is stored slat 99, the last one, and "64" is 100 and fails. The largest module, 42949671,
  // gives 4294967100; one module more would pass 32 bits at its slat 99.
  const ReadCase rails[] = {
      {u"74", u"#9999-32", Ok, 7300},
      {u"A", u"L-32", Ok, 0},
      {u"74-00", u"#9999-9999-32", Ok, 7300},
      {u"74-01", u"#9999-#9999-32", Ok, 7300},
      {u"73-00", u"9999-9999-32", Ok, 7300},
      {u"73-A", u"9999-L-32", Ok, 7300},
      {u"B-A", u"L-L-32", Ok, 100},
      {u"B-00", u"L-999-32", Ok, 100},
      {u"3", u"#32", 1, 0},  // no rail part
      // A slat field's bound, both sides.
      {u"13-4", u"#99-#4-#12", Ok, 1203},
      {u"13-5", u"#99-#4-#12", 1, 0},
      {u"13-L", u"#99-L-#12", Ok, 1211},
      {u"13-M", u"#99-L-#12", 1, 0},
      // A rail number holds slats 0 to 99: a slat field reaching further
      // must not let slat 101 read as the next module's first slat.
      {u"01-100", u"#99-#128-#10", Ok, 99},
      {u"01-101", u"#99-#128-#10", 1, 0},
      {u"01-128", u"#99-#128-#10", 1, 0},
      {u"01-99", u"99-128-10", Ok, 199},
      {u"01-100", u"99-128-10", 1, 0},
      {u"1-63", u"#99-$FF-#10", Ok, 99},
      {u"1-64", u"#99-$FF-#10", 1, 0},
      // A slatted template needs the slat; a two-field one takes none.
      {u"13", u"#99-#4-#12", 1, 0},
      {u"1-2", u"#99-#32", 1, 0},
      {u"12x", u"#99-#32", 1, 0},
      {u"13 -4", u"#99-#4-#12", Ok, 1203},
      {u"13-4x", u"#99-#4-#12", 1, 0},
      {u"13-4-1", u"#99-#4-#12", 1, 0},
      {u"2.5", u"#99-#32", 1, 0},
      {u"-3", u"99-#32", 1, 0},
      // The module has no bound of its own, but must fit a rail number.
      {u"1001", u"#99-#32", Ok, 100000},
      {u"42949672", u"99-#32", 1, 0},
      {u"42949671", u"99-#32", Ok, 4294967100},
  };
  // This reader takes the module alone even where the template has a slat field: "10" under
  // "#999-L-#32" gives 900. A typed '-' fails, and so does a template that has none.
  const ReadCase modules[] = {
      {u"10", u"#999-L-#32", Ok, 900}, {u"10", u"#999-#32", Ok, 900}, {u"10", u"999-#32", Ok, 1000},
      {u"a", u"#$ff-$f", Ok, 900},     {u"a", u"$ff-$f", Ok, 1000},   {u"10-A", u"#999-L-#32", 1, 0},
      {u"10-1", u"#999-12-#32", 1, 0}, {u"10-1", u"#999-#32", 1, 0},  {u"10", u"#999", 1, 0},
      {u"10x", u"#999-#32", 1, 0},     {u"", u"#999-#32", 1, 0},
  };
  int failures = readCases<uint32_t>(rails, &readRailNumber);
  failures += readCases<uint32_t>(modules, &readModuleRailNumber);
  // The full address "01-101-1" under the same template: its rail part
  // does not read, while "01-100-1" is module 1, slat 100, pin 1.
  for (const char16_t* full : {u"01-101-1", u"01-100-1"}) {
    // Declared inside the loop because the split appends: texts kept from the first round would
    // end up in front of the second round's parts.
    std::u16string rail, pin;
    uint32_t railNumber = 7;
    int32_t pinNumber = -1;
    const bool split = railAndPinAddressFromFullAddress(full, &rail, &pin) == Ok;
    // The chain stops at the first step that fails. "01-101-1" does split, into "01-101" and "1",
    // and it is the rail read that refuses stored slat 100.
    const bool reads = split && readRailNumber(rail.c_str(), u"#99-#128-#10", &railNumber) == Ok &&
                       readPinNumber(pin.c_str(), u"#99-#128-#10", &pinNumber) == Ok;
    // Comparing with a std::u16string compares the characters; two plain pointers would compare
    // addresses.
    const bool wanted = full == std::u16string(u"01-100-1");
    // The numbers are checked for the address that must read: "01-100" is module 0, slat 99, so
    // rail 99, and pin "1" under "#10" is stored as 0.
    failures += expect(reads == wanted && (!wanted || (railNumber == 99 && pinNumber == 0)), full);
  }
  return failures;
}

// Pins print with at least two digits unless the body is one character long: 4 under "#999" is
// "05", not "005", and 3 under "#$F" is "4". A letter field stops at Z, so 30 prints as "Z".
int testPinAddressFormatting() {
  const FormatCase cases[] = {
      {73, u"#9999-#32", u"74"},
      {0, u"L-L", u"A"},
      {0, u"#32", u"01"},
      {15, u"$F", u"F"},
      {73, u"#9999-9999-32", u"73"},
      {26, u"#9999-#9999-$32", u"1A"},
      {55, u"9999-32", u"55"},
      {11, u"9999-L-32", u"11"},
      {1, u"L-L-X", u"B"},
      {30, u"#99-L", u"Z"},
      {4, u"#99-#999", u"05"},
      {0, u"#99-", u""},
      {254, u"#$FF-$FF", u"FE"},
      {9, u"#99-$F", u"9"},
      {3, u"#99-#$F", u"4"},
  };
  int failures = 0;
  for (const FormatCase& c : cases)
    failures += testWcscmp(formatPinNumber(int32_t(c.number), c.templateText).c_str(), c.expected);
  return failures;
}

// The split uses no template. The last '-' parts rail from pin, so "1-2-3" keeps "1-2" as its
// rail; without a '-' the last character is the pin, so "100" gives "10" and "0".
int testRailAndPinAddressFromFullAddress() {
  struct Case {
    const char16_t* text;
    int status;
    const char16_t* rail;
    const char16_t* pin;
  };
  // An empty rail is allowed, as in "  - 1  ", but a '-' with nothing except blanks after it
  // fails. An empty or blank text is Ok and gives two empty parts.
  const Case cases[] = {
      {u"", Ok, u"", u""},
      {u"0", Ok, u"", u"0"},
      {u"00", Ok, u"0", u"0"},
      {u"100", Ok, u"10", u"0"},
      {u"0-0", Ok, u"0", u"0"},
      {u"1-00", Ok, u"1", u"00"},
      {u"10-0", Ok, u"10", u"0"},
      {u"1-2-3", Ok, u"1-2", u"3"},
      {u"0 - 0", Ok, u"0", u"0"},
      {u"  0   -   0  ", Ok, u"0", u"0"},
      {u"  100  ", Ok, u"10", u"0"},
      {u"  - 1  ", Ok, u"", u"1"},
      {u"  0   -     ", 1, u"", u""},
      {u"   ", Ok, u"", u""},
  };
  int failures = 0;
  for (const Case& c : cases) {
    // Both texts are appended to.
    std::u16string rail = u"<", pin = u">";
    // On status 1 the two markers must still stand alone, so the split has to notice the empty pin
    // before it appends the rail.
    const int status = railAndPinAddressFromFullAddress(c.text, &rail, &pin);
    failures +=
        expect(status == c.status && rail == u"<" + std::u16string(c.rail) && pin == u">" + std::u16string(c.pin),
               label(c.text, u"").c_str());
  }
  return failures;
}

int testFormatStandardAngleUp0Left90() {
  struct Case {
    const char16_t* value;
    const char16_t* expected;
  };
  const Case cases[] = {
      {u"[1 2 3]", u"1.0 2.0 3.0"}, {u"[-0.0 0 3]", u"0.0 0.0 3.0"},  // no negative zero shows
  };
  int failures = 0;
  for (const Case& c : cases) {
    // The case's value is written as script text. U::read turns "[1 2 3]" into one array value,
    // which is then wrapped as the single argument of the call.
    U_val args = U_val::newArray({U::read(c.value)});
    failures += valueIs(formatStandardAngleUp0Left90(args.getArrayZ()), c.expected, c.value);
  }
  return failures;
}

int testNewAngleStringFromNthAngle() {
  struct Case {
    int index;
    const char16_t* text;
    const char16_t* expected;
  };
  // In "L 10   20 30" the leading letter reaches past the first number, since index 1 expects
  // "-20.0", while in "20r    20l" the letter belongs to the number before it. A lone "/" also
  // answers index 1, and a text with no angle gives an empty text.
  const Case cases[] = {
      {1, u"  \\   |/", u"|"},
      {1, u"10 20 30", u"20.0"},
      {1, u"\\|/ 10 20 30", u"20.0"},
      {1, u"W", u"|"},
      {0, u"W", u"\\"},
      {2, u"w", u"/"},
      {0, u"V", u"\\"},
      {1, u"v", u"/"},
      {1, u"/", u"/"},
      {1, u"R", u"R"},
      {1, u"r", u"r"},
      {1, u"L 10   20 30", u"-20.0"},
      {1, u"L   RR", u"R"},
      {1, u"20r    20l", u"-20.0"},
      {1, u"r20", u"20.0"},
      {0, u"lrr", u"l"},
      {0, u"l 20", u"-20.0"},
      {1, u"10dF 20dF", u"-20.0"},
      {1, u"80-90-100", u"90.0"},
      {5, u"10 20", u"20.0"},  // past the last number: the last one
      {1, u"xyz", u""},
  };
  int failures = 0;
  for (const Case& c : cases) {
    U_array* text = newAngleStringFromNthAngle(c.index, 3, c.text);
    failures += U_selfTest::expectNewText(text, c.expected, c.text);
  }
  return failures;
}

// A decimal comma reads like a point and the zero before it may be missing. The suffix dF negates,
// dG and dH keep the sign, and other text left after the number fails.
int testAngleFromGalaxisAngle() {
  struct Case {
    const char16_t* text;
    int status;
    double angle;
  };
  const Case cases[] = {
      {u"15,5", Ok, 15.5}, {u".05", Ok, 0.05}, {u"  .05  ", Ok, 0.05}, {u".05dF", Ok, -0.05}, {u".05   dF", Ok, -0.05},
      {u"15dG", Ok, 15},   {u"15dH", Ok, 15},  {u"x", 1, 0},           {u"15 x", 1, 0},
  };
  int failures = 0;
  for (const Case& c : cases) {
    // No case expects 99, so it shows whether a failed read wrote to angle. The comparison is
    // exact: the result must be the very double the literal gives.
    double angle = 99;
    const int status = angleFromGalaxisAngle(&angle, c.text);
    failures += expect(status == c.status && (c.status == Ok ? angle == c.angle : angle == 99), c.text);
  }
  return failures;
}

int testAngles() {
  struct CountCase {
    const char16_t* text;
    int count;
  };
  // Numbers count and slashes do not: "//" is 0 and "30//" is 1. A '-' at the start or after a
  // blank is a sign, but between two numbers it separates them, so "30-40-50" counts 3.
  const CountCase counts[] = {
      {u"", 0},      {u"//", 0},     {u"30L", 1},         {u"30//", 1},
      {u"-30.5", 1}, {u"30L 40", 2}, {u"-30.5 -40.1", 2}, {u"30-40-50", 3},
  };
  int failures = 0;
  for (const CountCase& c : counts) failures += U_selfTest::expectInt(countAngles(c.text), c.count, c.text);
  struct TurnCase {
    double angle, fromRight, toRight;
  };
  // The two conversions shift by 90 degrees in opposite directions: 80 gives -10 one way and 170
  // the other.
  const TurnCase turns[] = {{0, -90, 90}, {90, 0, 180}, {80, -10, 170}, {-80, -170, 10}};
  for (const TurnCase& c : turns) {
    failures += testReal(standardFromRight0Up90(c.angle), c.fromRight, u"standard from right 0 up 90");
    failures += testReal(right0Up90FromStandard(c.angle), c.toRight, u"right 0 up 90 from standard");
  }
  return failures;
}

// Dashes become blanks where they stand between numbers. Where a '-' opens an angle, as in "-100
// -90", it is a sign, and the text must come back unchanged with status 1.
int testConvertAnglesSeparatedByDashesToAnglesSeparatedBySpacesZ() {
  struct Case {
    const char16_t* text;
    int status;
    const char16_t* expected;
  };
  const Case cases[] = {
      {u"80-90-100", Ok, u"80 90 100"},
      {u"", 1, u""},
      {u"-100", 1, u"-100"},
      {u"-100 -90", 1, u"-100 -90"},
      {u"/// -10 20 30", 1, u"/// -10 20 30"},
      {u"///", 1, u"///"},
  };
  int failures = 0;
  for (const Case& c : cases) {
    // The function edits the text in place, so it gets a copy: c.text points at a string literal,
    // which must not be written to.
    std::u16string text = c.text;
    const int status = convertAnglesSeparatedByDashesToAnglesSeparatedBySpacesZ(text.data());
    // Status and text are separate checks, so one case can add more than one failure.
    failures += expect(status == c.status, c.text) + testWcscmp(text.c_str(), c.expected);
  }
  return failures;
}

int testAngleGraphicsFromStandardAngleRoll() {
  struct Case {
    double angle;
    int format;
    bool blank;
    const char16_t* expected;  // null: undefined
  };
  const Case cases[] = {
      {0, 2, true, nullptr},           {0, 2, false, u"| 0\u00b0"},
      {20, 2, false, u"\\ 20\u00b0"},  {-20.1, 2, false, u"/ -20\u00b0"},
      {20, 3, false, u"\\ -20\u00b0"}, {-20.1, 3, false, u"/ 20\u00b0"},
  };
  int failures = 0;
  // A null expected text cannot serve as the check's label, so that case is reported as "blank
  // zero".
  for (const Case& c : cases)
    failures += valueIs(angleGraphicsFromStandardAngleRoll(c.angle, c.format, c.blank), c.expected,
                        c.expected ? c.expected : u"blank zero");
  return failures;
}

// The first angle prints after H, the second after F or B by its sign, the third with the roll
// slashes. A negative heading is turned into the full circle, so -10 shows as 350. No case has
// more than one angle other than zero, so which one would win is not tested.
int testAngleGraphicsHprFromStandardAngle() {
  struct Case {
    const char16_t* value;
    int format;
    bool blank;
    const char16_t* expected;  // null: undefined
  };
  const Case cases[] = {
      {u"[0 0 0]", 2, true, nullptr},           {u"[0 0 0]", 2, false, u"| 0\u00b0"},
      {u"[0 0 20]", 2, false, u"\\ 20\u00b0"},  {u"[0 0 -20.1]", 2, false, u"/ -20\u00b0"},
      {u"[0 0 20]", 3, false, u"\\ -20\u00b0"}, {u"[0 0 -20.1]", 3, false, u"/ 20\u00b0"},
      {u"[0 20 0]", 2, false, u"F 20\u00b0"},   {u"[0 -20.1 0]", 2, false, u"B -20\u00b0"},
      {u"[0 20 0]", 3, false, u"F -20\u00b0"},  {u"[0 -20.1 0]", 3, false, u"B 20\u00b0"},
      {u"[20 0 0]", 2, false, u"H 20\u00b0"},   {u"[100 0 0]", 2, false, u"H 100\u00b0"},
      {u"[300 0 0]", 2, false, u"H 300\u00b0"}, {u"[-10 0 0]", 2, false, u"H 350\u00b0"},
  };
  int failures = 0;
  for (const Case& c : cases)
    failures += valueIs(angleGraphicsHprFromStandardAngle(U::read(c.value), c.format, c.blank), c.expected, c.value);
  return failures;
}

int testMsFromDurationAndDurationTimeUnit() {
  struct Case {
    int unit;
    int status;
    int32_t ms;
  };
  // One of each unit: seconds, tenths, hundredths, milliseconds; 0 is none.
  const Case cases[] = {{1, Ok, 1000}, {2, Ok, 100}, {3, Ok, 10}, {4, Ok, 1}, {0, 1, 0}};
  int failures = 0;
  for (const Case& c : cases) {
    // No unit can give -7, so it shows whether a refused call left ms alone.
    int32_t ms = -7;
    const int status = msFromDurationAndDurationTimeUnit(&ms, U_val(1), c.unit);
    failures += expect(status == c.status && ms == (c.status == Ok ? c.ms : -7), u"1 in a duration unit");
  }
  int32_t ms = -7;
  // The unit here is a valid one, so the refusal must come from the negative duration.
  failures += expect(msFromDurationAndDurationTimeUnit(&ms, U_val(-1), 1) == 1 && ms == -7, u"a negative duration");
  return failures;
}

}  // namespace Vey_functions
