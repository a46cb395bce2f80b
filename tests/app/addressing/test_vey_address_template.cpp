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

struct FormatCase {
  int64_t number;
  const char16_t* templateText;
  const char16_t* expected;
};

struct ReadCase {
  const char16_t* text;
  const char16_t* templateText;
  int status;
  int64_t expected;  // when Ok
};

U_val text(const char16_t* s) { return U_val(false, U_array::newStringFromWcs(s)); }

}  // namespace

TEST_CASE("address part numbers as template bodies read them", "[addressing][templates]") {
  struct Case {
    const char16_t* text;
    bool hex, oneBased;
    int status;
    uint32_t value;
    bool letter;
  };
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
  for (const Case& c : cases) {
    INFO(u8(c.text) << " hex " << c.hex << " one-based " << c.oneBased);
    uint32_t value = 77;
    bool letter = !c.letter;
    REQUIRE(parseAddressPartNumber(c.text, c.hex, c.oneBased, &value, &letter) == c.status);
    if (c.status == Ok) {
      CHECK(value == c.value);
      CHECK(letter == c.letter);
    } else {
      CHECK(value == 77);
    }
  }
}

TEST_CASE("pin numbers formatted under templates", "[addressing][templates]") {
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
  for (const FormatCase& c : cases) {
    INFO(c.number << " under " << u8(c.templateText));
    CHECK(u8(formatPinNumber(int32_t(c.number), c.templateText)) == u8(c.expected));
  }
}

TEST_CASE("rail numbers formatted under templates", "[addressing][templates]") {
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
  for (const FormatCase& c : cases) {
    INFO(c.number << " under " << u8(c.templateText));
    CHECK(u8(formatRailNumber(uint64_t(c.number), c.templateText)) == u8(c.expected));
  }
}

TEST_CASE("pin numbers read back, within the field's values only", "[addressing][templates]") {
  const ReadCase cases[] = {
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
  for (const ReadCase& c : cases) {
    INFO(u8(c.text) << " under " << u8(c.templateText));
    int32_t pin = -7;
    REQUIRE(readPinNumber(c.text, c.templateText, &pin) == c.status);
    CHECK(pin == (c.status == Ok ? c.expected : -7));
  }
}

TEST_CASE("rail numbers read back", "[addressing][templates]") {
  const ReadCase cases[] = {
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
  for (const ReadCase& c : cases) {
    INFO(u8(c.text) << " under " << u8(c.templateText));
    uint32_t rail = 7;
    REQUIRE(readRailNumber(c.text, c.templateText, &rail) == c.status);
    CHECK(rail == (c.status == Ok ? c.expected : 7));
  }
}

TEST_CASE("module-only rail texts read as the module's first slat", "[addressing][templates]") {
  const ReadCase cases[] = {
      {u"10", u"#999-L-#32", Ok, 900}, {u"10", u"#999-#32", Ok, 900}, {u"10", u"999-#32", Ok, 1000},
      {u"a", u"#$ff-$f", Ok, 900},     {u"a", u"$ff-$f", Ok, 1000},   {u"10-A", u"#999-L-#32", 1, 0},
      {u"10-1", u"#999-12-#32", 1, 0}, {u"10-1", u"#999-#32", 1, 0},  {u"10", u"#999", 1, 0},
      {u"10x", u"#999-#32", 1, 0},     {u"", u"#999-#32", 1, 0},
  };
  for (const ReadCase& c : cases) {
    INFO(u8(c.text) << " under " << u8(c.templateText));
    uint32_t rail = 7;
    REQUIRE(readModuleRailNumber(c.text, c.templateText, &rail) == c.status);
    CHECK(rail == (c.status == Ok ? c.expected : 7));
  }
}

TEST_CASE("formatted addresses read back as the numbers they came from", "[addressing][templates]") {
  const char16_t* templates[] = {u"#99-#32",    u"99-#18", u"#99-L-#12", u"#$FF-$F",
                                 u"#99-#4-#12", u"#99-32", u"Z-#50",     u"#99-#128-#12"};
  for (const char16_t* t : templates) {
    for (uint32_t rail : {0u, 99u, 100u, 1203u, 2500u}) {
      for (int32_t pin : {0, 3, 11}) {
        std::u16string railText = formatRailNumber(rail, t), pinText = formatPinNumber(pin, t);
        uint32_t readRail = 0;
        int32_t readPin = -1;
        const std::u16string name(t);
        const uint32_t slats = name == u"#99-#4-#12" ? 4 : name == u"#99-L-#12" ? 12 : 100;
        const bool slatFits = templateHasSlatPart(t) ? rail % 100 < slats : rail % 100 == 0;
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
    if (c.status != Ok) continue;
    CHECK(info.hex == c.hex);
    CHECK(info.oneBased == c.oneBased);
    CHECK(info.letter == c.letter);
    CHECK(info.capacity == c.capacity);
  }

  for (const char16_t* t : {u"1000-32", u"1000", u"$1f-32", u"#99-#100-32", u"$1F-L-32", u"#99-L-#12", u"$FF-$F"}) {
    INFO(u8(t));
    CHECK(isValidRailAddressTemplate(t));
  }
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
  const Case cases[] = {
      {u"#99-#32", 0, 3, false, true, 1, 2}, {u"#99-#32", 4, 7, false, true, 5, 2},
      {u"#$FF-$F", 0, 4, true, true, 2, 2},  {u"#99--#32", 4, 4, false, false, -1, 0},
      {u"9$#9-1", 0, 4, false, false, 0, 4},  // marks after the body count as body
  };
  for (const Case& c : cases) {
    INFO(u8(c.text) << " from " << c.start);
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
  auto call = [&](U_val (*builtin)(U_array*, U_evaluator*), std::initializer_list<U_val> args) {
    U_val list = U_val::newArray(args);
    return builtin(list.getArrayZ(), &ev);
  };

  SECTION("two arguments exactly") {
    for (auto* builtin : {&readPinAddressBuiltin, &readRailAddressBuiltin, &readOptionalFullAddressBuiltin}) {
      CHECK(call(builtin, {text(u"1")}) == U_val(S::error.get()));
      CHECK(call(builtin, {text(u"1"), U_val(), U_val()}) == U_val(S::error.get()));
    }
  }

  SECTION("pins and rails under the default template, then the bound one") {
    CHECK(call(&readPinAddressBuiltin, {text(u"32"), U_val()}) == U_val(31));
    CHECK(call(&readPinAddressBuiltin, {text(u"33"), U_val()}).isUndefined());
    CHECK(call(&readPinAddressBuiltin, {U_val(5), U_val()}).isUndefined());
    CHECK(call(&readRailAddressBuiltin, {text(u"74"), U_val()}) == U_val(7300));
    CHECK(call(&readRailAddressBuiltin, {text(u"74x"), U_val()}).isUndefined());

    REQUIRE(ev.setVariable(S::railAddressTemplate.get(), text(u"#99-L-#12"), true) == Ok);
    CHECK(call(&readPinAddressBuiltin, {text(u"12"), U_val()}) == U_val(11));
    CHECK(call(&readPinAddressBuiltin, {text(u"13"), U_val()}).isUndefined());
    CHECK(call(&readRailAddressBuiltin, {text(u"13-B"), U_val()}) == U_val(1201));
  }

  SECTION("full addresses go to both columns of the row being edited") {
    const U_val errorMode(S::kw_errorIfInvalid.get());
    // Without a row being edited the answer is the empty text.
    U_val none = call(&readOptionalFullAddressBuiltin, {text(u"1-2"), U_val()});
    CHECK(u8(none.getWcsPermissive()) == "");

    REQUIRE(ev.setVariable(S::editableAndUserTextHeterogeneousRow_.get(), U_val::newMap(), true) == Ok);
    U_val split = call(&readOptionalFullAddressBuiltin, {text(u" 12 - 5 "), U_val()});
    REQUIRE(split.isMap());
    CHECK(U::read(u"{[indirectAttribute [railAddress pinAddress]] [indirectValue [\"12\" \"5\"]]}") == split);

    CHECK(call(&readOptionalFullAddressBuiltin, {text(u"12 - "), errorMode}) == U_val(S::error.get()));
    CHECK(u8(call(&readOptionalFullAddressBuiltin, {text(u"12 - "), U_val()}).getWcsPermissive()) == "");
    CHECK(call(&readOptionalFullAddressBuiltin, {text(u"error"), errorMode}) == U_val(S::error.get()));
    CHECK(call(&readOptionalFullAddressBuiltin, {U_val(3), errorMode}) == U_val(S::error.get()));
  }
}
