// Interning shortcuts: texts built by lower-casing, formatting or printing,
// then interned.
#include <catch.hpp>

#include "u/value/u_intern_shortcuts.h"
#include "u/value/u_object_api.h"
#include "value_test_support.h"

// Checks that the shortcuts which build a text first, by lower-casing, formatting, printing or
// joining, end at the same records as interning the finished text directly. Most checks therefore
// compare pointers with those from internSymbol or internString. A null text, format or array
// gives null throughout, whereas an empty one gives the empty text.
TEST_CASE("lower-cased symbols are the symbols of the lowered names", "[u_intern]") {
  CHECK(U::internSymbolLowerCase(u"ÉCOLE") == U::internSymbol(u"école"));
  CHECK(U::internSymbolLowerCase(u"MiXeD ЖУК") == U::internSymbol(u"mixed жук"));
  CHECK(U::internSymbolLowerCase(u"") == U::internSymbol(u""));
  CHECK(U::internSymbolLowerCase(nullptr) == nullptr);

  // The two lengths are one unit apart: with the ending 0 this name takes 10001 units and the next
  // exactly 10000. Both must be lowered in full, with nothing cut off.
  std::u16string longName(10000, u'Q');
  CHECK(U::internSymbolLowerCase(longName.c_str()) == U::internSymbol(std::u16string(10000, u'q').c_str()));
  std::u16string justFits(9999, u'R');
  CHECK(U::internSymbolLowerCase(justFits.c_str()) == U::internSymbol(std::u16string(9999, u'r').c_str()));

  static U_map* ownTable = nullptr;  // tables live as long as the program
  // The table pointer is passed by address because the call creates the table when it is null and
  // stores it there. Later calls with the same pointer find the record again.
  U_symbol* own = U::internInTableLowerCase(u"TABLE", &ownTable);
  REQUIRE(own);
  CHECK(ownTable != nullptr);
  CHECK(own != U::internSymbol(u"table"));
  CHECK(u8(own->name_) == "table");
  CHECK(U::internInTableLowerCase(u"table", &ownTable) == own);
  CHECK(U::internInTableLowerCase(nullptr, &ownTable) == nullptr);
}

TEST_CASE("lower-cased interning into the shared tables", "[u_intern]") {
  // Given the shared tables themselves, the records are the ones plain
  // interning makes and finds.
  U_symbol* shared = U::internSymbol(u"shared name");
  // A local copy of the shared table's pointer is handed over. The check after the calls shows
  // that an existing table is used as it is and not replaced.
  U_map* symbols = U::symbolTable();
  CHECK(U::internInTableLowerCase(u"SHARED Name", &symbols) == shared);
  U_symbol* made = U::internInTableLowerCase(u"MADE BY LOWERING", &symbols);
  CHECK(symbols == U::symbolTable());
  CHECK(U::internSymbol(u"made by lowering") == made);

  const char16_t* text = U::internString(u"shared text");
  U_map* strings = U::stringTable();
  CHECK(static_cast<const void*>(U::internInTableLowerCase(u"Shared TEXT", &strings)->name_) ==
        static_cast<const void*>(text));
  CHECK(strings->findSymbolKeyByName(u"shared text") != nullptr);
}

TEST_CASE("formatted symbols and texts", "[u_intern]") {
  U_val a(1), b(sym(u"b")), c(2.5), d(u"d"), e(5);
  CHECK(U::internSymbolFormat(u"x~p", a) == U::internSymbol(u"x1"));
  CHECK(U::internSymbolFormat(u"~p-~p", a, b) == U::internSymbol(u"1-b"));
  CHECK(U::internSymbolFormat(u"~p~p~p", a, b, c) == U::internSymbol(u"1b2.5"));
  CHECK(U::internSymbolFormat(u"~p~p~p~p~p", a, b, c, d, e) == U::internSymbol(u"1b2.5d5"));
  CHECK(U::internSymbolFormat(nullptr, a) == nullptr);

  // ~p prints the display form and ~s the readable one, which puts quotes around a text: d, d and
  // 1 give d/"d"/1.
  const char16_t* text = U::internFormat(u"~p/~s/~p", d, d, a);
  CHECK(u8(text) == "d/\"d\"/1");
  CHECK(U::internFormat(u"~p/~s/~p", d, d, a) == text);
  CHECK(U::internString(u"d/\"d\"/1") == text);
  U_array args{a, b};
  CHECK(U::internFormatArray(u"~p+~p", args) == U::internString(u"1+b"));
  CHECK(U::internFormat(nullptr, a, b, c) == nullptr);
  CHECK(U::internFormatArray(nullptr, args) == nullptr);
}

TEST_CASE("printed values interned as stable texts", "[u_intern]") {
  CHECK(U::internPrintified(U_val(u"x y")) == U::internString(u"x y"));
  // Display form drops the quotes only from a text printed by itself; a text inside an array keeps
  // them.
  CHECK(u8(U::internPrintified(U::read(u"[1 \"a\" b]"))) == "[1 \"a\" b]");
  CHECK(u8(U::internStringified(U_val(u"x y"))) == "\"x y\"");
}

TEST_CASE("joined elements in display and readable form", "[u_intern]") {
  U_array elements{U_val(1), U_val(2), U_val(3), sym(u"a\\pple"), U_val(u"banana")};
  CHECK(u8(U_array::internJoinPrintified(&elements, u",")) == "1,2,3,a\\pple,banana");
  // In readable form the symbol's backslash is doubled inside #<"...">, and the text gets quotes.
  // The display join above leaves both bare.
  CHECK(u8(U_array::internJoinStringified(&elements, u",")) == "1,2,3,#<\"a\\\\pple\">,\"banana\"");
  CHECK(U_array::internJoinPrintified(&elements, u",") == U_array::internJoinPrintified(&elements, u","));
  U_array empty;
  CHECK(u8(U_array::internJoinStringified(&empty, u",")) == "");
  CHECK(U_array::internJoinPrintified(nullptr, u",") == nullptr);
  CHECK(U_array::internJoinStringified(nullptr, u",") == nullptr);

  SECTION("the readable join shows a native object as its plain map") {
    U_objectApi handler;
    U_val object = U_val::newObjectMap(U::internSymbol(u"thing"), &handler, &handler);
    U_array one{object};
    // The handle setting is global, so it is saved here and put back before the check, or later
    // tests would print differently.
    uint8_t handles = U::printHandles();
    U::setPrintHandles(1);
    std::string readable = u8(U_array::internJoinStringified(&one, u";"));
    U::setPrintHandles(handles);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The text stops at 0x because the address differs between runs.
    CHECK(readable.rfind("{[u_objectType thing] [u_objectPointer #<0x", 0) == 0);
  }
}
