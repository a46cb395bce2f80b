// Symbol and text interning, and symbols named by values.
#include <catch.hpp>

#include <cstdlib>
#include <string>

#include "test_support.h"
#include "u/value/u_intern.h"

U_symbol* earlyInternedSymbol();
bool symbolTableExistedAfterEarlyInterning();
const char16_t* earlyInternedText();

TEST_CASE("interning gives one record per name", "[u_intern]") {
  U_symbol* apple = U::internSymbol(u"apple");
  REQUIRE(apple != nullptr);
  CHECK(U::internSymbol(u"apple") == apple);
  CHECK(u8(apple->name_) == "apple");
  CHECK(U::internSymbol(u"Apple") != apple);
  CHECK(U::internSymbol(u"apple ") != apple);

  // A name built at run time finds the record made from a literal.
  char16_t built[] = {u'a', u'p', u'p', u'l', u'e', 0};
  CHECK(U::internSymbol(built) == apple);
  CHECK(static_cast<const void*>(apple->name_) != static_cast<const void*>(built));

  uint32_t before = U::symbolTable()->length();
  CHECK(U::internSymbol(nullptr) == nullptr);
  CHECK(U::internString(nullptr) == nullptr);
  CHECK(U::symbolTable()->length() == before);

  U_symbol* empty = U::internSymbol(u"");
  REQUIRE(empty != nullptr);
  CHECK(u8(empty->name_).empty());
  CHECK(U::internSymbol(u"") == empty);
}

TEST_CASE("symbol hashes", "[u_intern]") {
  struct Case {
    const char16_t* name;
    uint32_t hash;
  } cases[] = {
      {u"", 0u},
      {u"a", 97u},
      {u"abc", 807794786u},
      {u"ab", 97u * 65599u + 98u},
      // Wraps modulo 2^32 without any signed arithmetic.
      {u"\xFFFF\xFFFF\xFFFF\xFFFF", ((0xFFFFu * 65599u + 0xFFFFu) * 65599u + 0xFFFFu) * 65599u + 0xFFFFu},
  };
  for (const Case& c : cases) {
    INFO(u8(c.name));
    CHECK(U_symbol::hash(c.name) == c.hash);
    CHECK(U::internSymbol(c.name)->hash_ == c.hash);
  }
}

TEST_CASE("interned texts are stable copies", "[u_intern]") {
  const char16_t* a = U::internString(u"apple");
  REQUIRE(a != nullptr);
  CHECK(static_cast<const void*>(U::internString(u"apple")) == static_cast<const void*>(a));
  CHECK(static_cast<const void*>(a) != static_cast<const void*>(U::internSymbol(u"apple")->name_));
  CHECK(u8(a) == "apple");

  // The copy outlives and ignores changes to the text it came from.
  U_array* source = new U_array(u"kiwi");
  const char16_t* k = U::internString(source->stringBuffer());
  source->stringBuffer()[0] = u'K';
  source->appendWcs(u" fruit and more text to move the buffer");
  U_array::release(source);
  CHECK(u8(k) == "kiwi");
  CHECK(static_cast<const void*>(U::internString(u"kiwi")) == static_cast<const void*>(k));
  CHECK(U::stringTable()->findSymbolKeyByName(u"kiwi") != nullptr);
  CHECK(U::symbolTable()->findSymbolKeyByName(u"kiwi fruit") == nullptr);
}

TEST_CASE("slots held by the intern tables", "[u_intern]") {
  U::internString(u"apple");
  REQUIRE(U::symbolTable() != nullptr);
  REQUIRE(U::stringTable() != nullptr);
  // Each table holds at least its inline node, and a node per bucket in use.
  CHECK(U::numInternTableSlots() >= 2 * 18 + U::symbolTable()->nextNodeId_ * 18);
  uint32_t before = U::numInternTableSlots();
  for (int i = 0; i < 300; ++i) {
    std::u16string name = u"slotName";
    for (char c : std::to_string(i)) name += char16_t(c);
    U::internString(name.c_str());
  }
  CHECK(U::numInternTableSlots() > before);
  CHECK(U::numInternTableSlots() % 18 == 0);
}

TEST_CASE("interning works from start-up initialisers", "[u_intern]") {
  CHECK(symbolTableExistedAfterEarlyInterning());
  REQUIRE(earlyInternedSymbol() != nullptr);
  CHECK(earlyInternedSymbol() == U::internSymbol(u"earlyBird"));
  CHECK(static_cast<const void*>(earlyInternedText()) == static_cast<const void*>(U::internString(u"early text")));
}

TEST_CASE("many symbols stay distinct and findable", "[u_intern]") {
  // Enough names to take the symbol table through several growths.
  const int n = 2000;
  std::vector<U_symbol*> made;
  for (int i = 0; i < n; ++i) {
    std::u16string name = u"sym";
    for (char c : std::to_string(i)) name += char16_t(c);
    made.push_back(U::internSymbol(name.c_str()));
  }
  for (int i = 0; i < n; ++i) {
    std::u16string name = u"sym";
    for (char c : std::to_string(i)) name += char16_t(c);
    REQUIRE(U::internSymbol(name.c_str()) == made[i]);
    REQUIRE(U::symbolTable()->findSymbolKeyByName(name.c_str()) == made[i]);
  }
  CHECK(U::symbolTable()->numBuckets_ >= 1000);
}

TEST_CASE("symbol prefixes", "[u_intern]") {
  struct Case {
    const char16_t* text;
    uint32_t count;
    const char* expected;
  } cases[] = {{u"apple", 3, "app"}, {u"apple", 10, "apple"}, {u"apple", 5, "apple"}, {u"apple", 0, ""}};
  for (const Case& c : cases) {
    U_symbol* s = U::internSymbolPrefix(c.text, c.count);
    REQUIRE(s != nullptr);
    CHECK(u8(s->name_) == c.expected);
    CHECK(s == U::internSymbolPrefix(c.text, c.count));
  }
  CHECK(U::internSymbolPrefix(nullptr, 3) == nullptr);
}

TEST_CASE("symbols from UTF-8 bytes", "[u_intern]") {
  struct Case {
    const char* bytes;
    const char16_t* name;
  } cases[] = {
      {"apple", u"apple"},
      {"\xC3\xA9"
       "cole",
       u"\u00E9cole"},
      {"\xEF\xBB\xBF"
       "marked",
       u"marked"},
      {"two\r\nlines\rthree", u"two\nlines\nthree"},
      {"", u""},
  };
  for (const Case& c : cases) {
    INFO(c.bytes);
    CHECK(U::internSymbolFromChars(c.bytes) == U::internSymbol(c.name));
  }
  CHECK(U::internSymbolFromChars(nullptr) == nullptr);
}

TEST_CASE("symbols named by values", "[u_intern]") {
  U_symbol* abc = U::internSymbol(u"abc");
  U_val textArray(false, new U_array(u"abc"));
  U_val ints(false, new U_array(1, 2));
  struct Case {
    const char* what;
    U_val v;
    U_symbol* toSymbol;      // null: none
    const char* statusName;  // the name toSymbolStatus gives
  } cases[] = {
      {"symbol", U_val(abc), abc, "abc"},        {"wide text", U_val(u"abc"), abc, "abc"},
      {"text array", textArray, abc, "abc"},     {"int", U_val(3), nullptr, "3"},
      {"boolean", U_val(true), nullptr, "true"}, {"undefined", U_val(), nullptr, "undefined"},
  };
  for (const Case& c : cases) {
    INFO(c.what);
    CHECK(c.v.toSymbol() == c.toSymbol);
    U_symbol* out = nullptr;
    CHECK(c.v.toSymbolStatus(&out) == Ok);
    REQUIRE(out != nullptr);
    CHECK(u8(out->name_) == c.statusName);
    CHECK(out == U::internSymbol(out->name_));
  }
  CHECK(ints.toSymbol() == nullptr);
  U_symbol* out = nullptr;
  CHECK(ints.toSymbolStatus(&out) == Ok);
  CHECK(out != nullptr);
}
