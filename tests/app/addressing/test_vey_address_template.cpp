// Rail and pin address templates: formatting, reading typed addresses back
// (each field's bound and what may follow a value), template checks, full
// address splitting and the script built-ins over them.
#include <catch.hpp>

#include <string>

#include "app/addressing/vey_address_function_self_tests.h"
#include "app/addressing/vey_address_template.h"
#include "test_support.h"
#include "u/script/u_evaluator.h"
#include "u/text/u_reader.h"
#include "u/value/u_symbols.h"

using namespace Vey_functions;

namespace {

// Makes a string value for a built-in's argument. The kind of value matters to them: the text "32"
// is read as a pin, while the number 5 is not read at all.
U_val text(const char16_t* s) { return U_val(false, U_array::newStringFromWcs(s)); }

}  // namespace

// The example tables live in the product's self-tests, so that the built-in
// runner and this suite check the same cases.
TEST_CASE("part numbers, pins and rails formatted and read under templates", "[addressing][templates]") {
  // A self-test answers 0 when all its cases hold, so any other number fails the check.
  CHECK(Vey_functions::testParseAddressPartNumber() == 0);
  CHECK(Vey_functions::testPinAddressFormatting() == 0);
  CHECK(Vey_functions::testRailAddressFormatting() == 0);
  CHECK(Vey_functions::testReadPinAddress() == 0);
  CHECK(Vey_functions::testReadRailAddress() == 0);
}

TEST_CASE("formatted addresses read back as the numbers they came from", "[addressing][templates]") {
  // The templates cover the kinds of field that formatting and reading must agree on: counted from
  // one (with "#") and from zero, hexadecimal, a letter as module, and slats as a letter or a
  // number.
  const char16_t* templates[] = {u"#99-#32",    u"99-#18", u"#99-L-#12", u"#$FF-$F",
                                 u"#99-#4-#12", u"#99-32", u"Z-#50",     u"#99-#128-#12"};
  for (const char16_t* t : templates) {
    // A rail number is the module times 100 plus the slat, both from zero: 1203 is module 12, slat
    // 3, and 99 is slat 99 of module 0.
    for (uint32_t rail : {0u, 99u, 100u, 1203u, 2500u}) {
      for (int32_t pin : {0, 3, 11}) {
        std::u16string railText = formatRailNumber(rail, t), pinText = formatPinNumber(pin, t);
        uint32_t readRail = 0;
        int32_t readPin = -1;
        const std::u16string name(t);
        // The number of slats each template can write: 4 for "#4", 12 for the letters A to L. The
        // 100 for the rest is the limit of the rail number itself, which has room for slats 0 to
        // 99.
        const uint32_t slats = name == u"#99-#4-#12" ? 4 : name == u"#99-L-#12" ? 12 : 100;
        // Without a slat field only multiples of 100 can be written, so 99 and 1203 are left out
        // there. With "#4", 1203 is kept because its slat 3 is the last of four, while 99 is left
        // out.
        const bool slatFits = templateHasSlatPart(t) ? rail % 100 < slats : rail % 100 == 0;
        // A rail that its template cannot express has no text that would read back as the same
        // number. For "Z" the modules end at 25, the letter Z, which rail 2500 just reaches.
        if (!slatFits || (t == std::u16string(u"Z-#50") && rail / 100 > 25)) continue;
        INFO(u8(t) << " rail " << rail << " pin " << pin << ": " << u8(railText) << " / " << u8(pinText));
        CHECK(readRailNumber(railText.c_str(), t, &readRail) == Ok);
        CHECK(readRail == rail);
        CHECK(readPinNumber(pinText.c_str(), t, &readPin) == Ok);
        CHECK(readPin == pin);
      }
    }
  }
}

TEST_CASE("template fields, capacities and validity", "[addressing][templates]") {
  struct InfoCase {
    const char16_t* text;
    int status;
    bool hex, oneBased, letter;
    uint32_t capacity;
  };
  // Counting from one costs a value: "#99" runs from 1 to 99 and holds 99, while "99" runs from 0
  // to 99 and holds 100. In the same way "#$FF" holds 255, and "L" holds the 12 letters A to L.
  // Leading spaces are skipped and only the first field is read, so "  #32-x" gives 32.
  const InfoCase infos[] = {
      {u"#99", Ok, false, true, false, 99},     {u"99", Ok, false, false, false, 100},
      {u"L", Ok, false, false, true, 12},       {u"#$FF", Ok, true, true, false, 255},
      {u"  #32-x", Ok, false, true, false, 32}, {u"#-32", 1, false, false, false, 0},
      {u"", 1, false, false, false, 0},
  };
  for (const InfoCase& c : infos) {
    INFO(u8(c.text));
    Vey_templateFieldInfo info;
    REQUIRE(railTemplateModuleInfo(c.text, &info) == c.status);
    // After a refused template the expected fields are only placeholders, so they are not
    // compared.
    if (c.status != Ok) continue;
    CHECK(info.hex == c.hex);
    CHECK(info.oneBased == c.oneBased);
    CHECK(info.letter == c.letter);
    CHECK(info.capacity == c.capacity);
  }

  // Hexadecimal digits may be in lower case, and a single field without a dash is a valid template
  // too.
  for (const char16_t* t : {u"1000-32", u"1000", u"$1f-32", u"#99-#100-32", u"$1F-L-32", u"#99-L-#12", u"$FF-$F"}) {
    INFO(u8(t));
    CHECK(isValidRailAddressTemplate(t));
  }
  // The refusals fall into groups: hexadecimal digits without "$" or a digit beyond F, marks
  // doubled or in the wrong order, "#" on a letter or on a hexadecimal module, more than one
  // letter, more than three fields, and empty fields. "#$FF-$F" is refused here although
  // formatting and reading handle it, so those functions do not depend on this check.
  for (const char16_t* t : {u"1F-32", u"$$10-32", u"$#10-32", u"AA-32", u"#$FF-$F", u"#L-32", u"$G-32", u"1-2-3-4",
                            u"32-", u"", u"-32", u"#99-#"}) {
    INFO(u8(t));
    CHECK_FALSE(isValidRailAddressTemplate(t));
  }

  CHECK(templateHasDash(u"#99-#32"));
  CHECK_FALSE(templateHasDash(u"#32"));
  CHECK(templateHasSlatPart(u"#99-L-#12"));
  CHECK_FALSE(templateHasSlatPart(u"#99-#32"));
}

TEST_CASE("template sections as the scanner sees them", "[addressing][templates]") {
  struct Case {
    const char16_t* text;
    int start;
    int stop;
    bool hex, hash;
    int fieldStart, fieldLength;
  };
  // The stop is the index of the dash or of the text's end, so the next section starts one after
  // it: 3, then 4. Field starts count from the beginning of the whole text, which is why the
  // second "#32" has its body at 5 and not at 1. An empty section stops where it starts and gives
  // -1 and 0.
  const Case cases[] = {
      {u"#99-#32", 0, 3, false, true, 1, 2}, {u"#99-#32", 4, 7, false, true, 5, 2},
      {u"#$FF-$F", 0, 4, true, true, 2, 2},  {u"#99--#32", 4, 4, false, false, -1, 0},
      {u"9$#9-1", 0, 4, false, false, 0, 4},  // marks after the body count as body
  };
  for (const Case& c : cases) {
    INFO(u8(c.text) << " from " << c.start);
    // Each output starts as the opposite of what is expected, or as 99, so a scan that leaves one
    // unwritten fails the check.
    bool hex = !c.hex, hash = !c.hash;
    int fieldStart = 99, length = 99;
    CHECK(scanTemplateSection(c.text, c.start, &hex, &hash, &fieldStart, &length) == c.stop);
    CHECK(hex == c.hex);
    CHECK(hash == c.hash);
    CHECK(fieldStart == c.fieldStart);
    CHECK(length == c.fieldLength);
  }
}

TEST_CASE("full address texts split into rail and pin texts", "[addressing][templates]") {
  // The cases are the self-test's table.
  CHECK(Vey_functions::testRailAndPinAddressFromFullAddress() == 0);
}

TEST_CASE("address texts with hexadecimal marks, and the hexadecimal parts of templates", "[addressing][templates]") {
  std::u16string first, second;
  splitAddressTextWithHexMarks(u"1F-3", true, false, &first, &second);
  CHECK(u8(first) == "$1F");
  CHECK(u8(second) == "3");
  // The text has no dash, so there is no second part. It stays empty even though its flag is set,
  // and no lone "$" appears; the same goes for the blank text below.
  splitAddressTextWithHexMarks(u"1F", true, true, &first, &second);
  CHECK(u8(first) == "$1F");
  CHECK(u8(second) == "");
  splitAddressTextWithHexMarks(u"  ", true, true, &first, &second);
  CHECK(u8(first) == "");
  CHECK(u8(second) == "");
  CHECK(u8(addressTextWithHexMark(u"E", true)) == "$E");
  CHECK(u8(addressTextWithHexMark(u"E", false)) == "E");
  CHECK(u8(addressTextWithHexMark(u" ", true)) == "");

  struct Case {
    const char16_t* text;
    bool module, slat, pin;
  };
  // The fields are told apart from the end: a template of one field is a pin, so "$F" marks the
  // pin and not the module, and a slat exists only when there are three fields.
  const Case cases[] = {
      {u"#$FF-$E", true, false, true}, {u"#99-#32", false, false, false}, {u"#99-$FF-#32", false, true, false},
      {u"$F", false, false, true},     {u"99-L-$1F", false, false, true},
  };
  for (const Case& c : cases) {
    INFO(u8(c.text));
    Vey_hexParts h = hexPartsOfTemplate(c.text);
    CHECK(h.module == c.module);
    CHECK(h.slat == c.slat);
    CHECK(h.pin == c.pin);
  }
}

TEST_CASE("address reading built-ins", "[addressing][templates][builtins]") {
  U_evaluator ev;
  // Calls a built-in the way a script would, with one argument array and the evaluator of this
  // test case. Variables bound in a section stay for its later calls, but Catch runs the test case
  // anew for each section, so a bound template does not carry over to the next.
  auto call = [&](U_val (*builtin)(U_array*, U_evaluator*), std::initializer_list<U_val> args) {
    U_val list = U_val::newArray(args);
    return builtin(list.getArrayZ(), &ev);
  };

  SECTION("two arguments exactly") {
    // One argument and three are both refused with the error symbol, which differs from the
    // undefined value given for an address that cannot be read.
    for (auto* builtin : {&readPinAddressBuiltin, &readRailAddressBuiltin, &readOptionalFullAddressBuiltin}) {
      CHECK(call(builtin, {text(u"1")}) == U_val(S::error.get()));
      CHECK(call(builtin, {text(u"1"), U_val(), U_val()}) == U_val(S::error.get()));
    }
  }

  SECTION("pins and rails under the default template, then the bound one") {
    // Pins are typed from one and held from zero, so "32" becomes 31 and is the last pin of the
    // default template; "33" is already out of range.
    CHECK(call(&readPinAddressBuiltin, {text(u"32"), U_val()}) == U_val(31));
    CHECK(call(&readPinAddressBuiltin, {text(u"33"), U_val()}).isUndefined());
    CHECK(call(&readPinAddressBuiltin, {U_val(5), U_val()}).isUndefined());
    // Module 74 is number 73 from zero, and times 100 that gives rail 7300. A letter after the
    // number makes the whole text unreadable rather than being dropped.
    CHECK(call(&readRailAddressBuiltin, {text(u"74"), U_val()}) == U_val(7300));
    CHECK(call(&readRailAddressBuiltin, {text(u"74x"), U_val()}).isUndefined());

    // From here the bound template decides the limits: pin 12 is now the last one.
    REQUIRE(ev.setVariable(S::railAddressTemplate.get(), text(u"#99-L-#12"), true) == Ok);
    CHECK(call(&readPinAddressBuiltin, {text(u"12"), U_val()}) == U_val(11));
    CHECK(call(&readPinAddressBuiltin, {text(u"13"), U_val()}).isUndefined());
    // "13" is module 12 from zero and "B" is slat 1, so the rail is 12 * 100 + 1 = 1201.
    CHECK(call(&readRailAddressBuiltin, {text(u"13-B"), U_val()}) == U_val(1201));
  }

  SECTION("full addresses go to both columns of the row being edited") {
    // The second argument chooses the answer for a text that is no full address: the error symbol
    // with this mode, an empty text without it.
    const U_val errorMode(S::kw_errorIfInvalid.get());
    // Without a row being edited the answer is the empty text.
    U_val none = call(&readOptionalFullAddressBuiltin, {text(u"1-2"), U_val()});
    CHECK(u8(none.getWcsPermissive()) == "");

    // The built-in gives a split address only while this variable holds a row. An empty map is
    // enough, as its contents play no part in the cases here.
    REQUIRE(ev.setVariable(S::editableAndUserTextHeterogeneousRow_.get(), U_val::newMap(), true) == Ok);
    U_val split = call(&readOptionalFullAddressBuiltin, {text(u" 12 - 5 "), U_val()});
    REQUIRE(split.isMap());
    // The two lists run in parallel, the first value for the first attribute. The parts stay texts
    // as typed, without the spaces around them, and are not turned into rail and pin numbers.
    CHECK(U::read(u"{[indirectAttribute [railAddress pinAddress]] [indirectValue [\"12\" \"5\"]]}") == split);

    // A dash with nothing after it leaves the pin empty, so this is no full address. The same text
    // is used with and without the mode to show both answers.
    CHECK(call(&readOptionalFullAddressBuiltin, {text(u"12 - "), errorMode}) == U_val(S::error.get()));
    CHECK(u8(call(&readOptionalFullAddressBuiltin, {text(u"12 - "), U_val()}).getWcsPermissive()) == "");
    CHECK(call(&readOptionalFullAddressBuiltin, {text(u"error"), errorMode}) == U_val(S::error.get()));
    CHECK(call(&readOptionalFullAddressBuiltin, {U_val(3), errorMode}) == U_val(S::error.get()));
  }
}
