// Symbol and text interning, and symbols named by values.
#include <catch.hpp>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "test_support.h"
#include "u/value/u_intern.h"

// Checks that interning turns equal UTF-16 texts into one lasting record, whichever buffer the
// caller passes. Symbols and plain texts go through two separate tables, so one name can have a
// record in each, and identity is judged by address, with casts to const void* where text pointers
// are compared. The tables are shared by the whole program and keep what earlier tests added, so
// the tests compare lengths before and after or look at the newest keys, and do not assume an
// empty table. The functions declared here hand over what another file interned in its static
// initialisers, before main.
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

  // Null and the empty text are different inputs: null gives null and leaves the table's length
  // alone, while the empty text below gets a real record with an empty name.
  uint32_t before = U::symbolTable()->length();
  CHECK(U::internSymbol(nullptr) == nullptr);
  CHECK(U::internString(nullptr) == nullptr);
  CHECK(U::symbolTable()->length() == before);

  U_symbol* empty = U::internSymbol(u"");
  REQUIRE(empty != nullptr);
  CHECK(u8(empty->name_).empty());
  CHECK(U::internSymbol(u"") == empty);
}

// The hash starts at 0 and takes each unit as hash * 65599 + unit, in 32 bits. For "abc": 97 *
// 65599 + 98 = 6363201, then 6363201 * 65599 + 99 = 417419622498, which leaves 807794786 modulo
// 2^32. Records store this value in hash_, so a change to the formula has to reach both places
// checked below.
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
  // The same name interned as a text and as a symbol has two copies, one for each table, so a
  // pointer from one must not be compared with a pointer from the other.
  CHECK(static_cast<const void*>(a) != static_cast<const void*>(U::internSymbol(u"apple")->name_));
  CHECK(u8(a) == "apple");

  // The copy outlives and ignores changes to the text it came from.
  U_array* source = new U_array(u"kiwi");
  const char16_t* k = U::internString(source->stringBuffer());
  // The source is changed in place, then grown, then released. A record that pointed into its
  // buffer would show the capital K or read freed memory.
  source->stringBuffer()[0] = u'K';
  source->appendWcs(u" fruit and more text to move the buffer");
  U_array::release(source);
  CHECK(u8(k) == "kiwi");
  CHECK(static_cast<const void*>(U::internString(u"kiwi")) == static_cast<const void*>(k));
  CHECK(U::stringTable()->findSymbolKeyByName(u"kiwi") != nullptr);
  // findSymbolKeyByName only looks: a name that was not interned gives null and is not added.
  CHECK(U::symbolTable()->findSymbolKeyByName(u"kiwi fruit") == nullptr);
}

TEST_CASE("slots held by the intern tables", "[u_intern]") {
  // Interning a text first makes sure the text table exists before it is read below.
  U::internString(u"apple");
  REQUIRE(U::symbolTable() != nullptr);
  REQUIRE(U::stringTable() != nullptr);
  // Each table holds at least its inline node, and a node per bucket in use.
  CHECK(U::numInternTableSlots() >= 2 * 18 + U::symbolTable()->nextNodeId_ * 18);
  uint32_t before = U::numInternTableSlots();
  for (int i = 0; i < 300; ++i) {
    std::u16string name = u"slotName";
    // std::to_string gives ASCII digits, so widening each char to char16_t keeps its meaning.
    for (char c : std::to_string(i)) name += char16_t(c);
    U::internString(name.c_str());
  }
  CHECK(U::numInternTableSlots() > before);
  CHECK(U::numInternTableSlots() % 18 == 0);
}

TEST_CASE("interning works from start-up initialisers", "[u_intern]") {
  CHECK(symbolTableExistedAfterEarlyInterning());
  REQUIRE(earlyInternedSymbol() != nullptr);
  // Getting the same record now shows that the table made during start-up is still the one in use,
  // and was not replaced by a later initialiser.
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
  // The second pass runs after all the growth. Callers keep U_symbol pointers, so growing the
  // table must not move a record or make a second one for a known name.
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
  // The count is an upper limit: 10 units of "apple" stop at its end and give the symbol of the
  // whole word, the same as 5. A count of 0 gives the empty symbol, not null.
  for (const Case& c : cases) {
    U_symbol* s = U::internSymbolPrefix(c.text, c.count);
    REQUIRE(s != nullptr);
    CHECK(u8(s->name_) == c.expected);
    CHECK(s == U::internSymbolPrefix(c.text, c.count));
  }
  CHECK(U::internSymbolPrefix(nullptr, 3) == nullptr);
}

// A leading byte order mark is dropped, and both CR LF and a lone CR become one LF. The first
// accented literal is split after its escapes because c is a hex digit and would otherwise be read
// as part of \xA9.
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

// toSymbol converts only symbols and texts and gives null for the rest. toSymbolStatus falls back
// on a printed form, so the int 3 gives the symbol named "3" and an undefined value the one named
// "undefined".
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
    // Reset to null for each row, so that a call which reports Ok without writing its result is
    // caught.
    U_symbol* out = nullptr;
    CHECK(c.v.toSymbolStatus(&out) == Ok);
    REQUIRE(out != nullptr);
    CHECK(u8(out->name_) == c.statusName);
    CHECK(out == U::internSymbol(out->name_));
  }
  // An array of ints is not text, so toSymbol refuses it although it accepts a text array. The
  // status form still names it, and only the presence of a symbol is checked, not its spelling.
  CHECK(ints.toSymbol() == nullptr);
  U_symbol* out = nullptr;
  CHECK(ints.toSymbolStatus(&out) == Ok);
  CHECK(out != nullptr);
}

namespace {

// Appends i in decimal to the prefix, so numbered(u"sym", 12) gives u"sym12". Different numbers
// under one prefix give different names, which the ordering and growth tests rely on.
std::u16string numbered(const char16_t* prefix, int i) {
  std::u16string name = prefix;
  for (char c : std::to_string(i)) name += char16_t(c);
  return name;
}

}  // namespace

TEST_CASE("equal texts intern to one record whatever buffer holds them", "[u_intern]") {
  std::u16string longText(100000, u'x');
  longText[99999] = u'y';
  const std::u16string texts[] = {u"", u"a", u"pear", u"12345", u"\xD83D\xDE00 smile", longText};
  for (const std::u16string& text : texts) {
    // The size labels the row, not the text, since one row is 100000 units long.
    INFO(text.size());
    std::u16string copy = text;  // another buffer
    U_symbol* s = U::internSymbol(text.c_str());
    REQUIRE(s != nullptr);
    CHECK(U::internSymbol(copy.c_str()) == s);
    CHECK(static_cast<const void*>(s->name_) != static_cast<const void*>(copy.c_str()));
    CHECK(u8(s->name_) == u8(text));
    CHECK(s->hash_ == U_symbol::hash(copy.c_str()));
    const char16_t* t = U::internString(copy.c_str());
    REQUIRE(t != nullptr);
    CHECK(static_cast<const void*>(U::internString(text.c_str())) == static_cast<const void*>(t));
    CHECK(u8(t) == u8(text));
    CHECK(static_cast<const void*>(t) != static_cast<const void*>(s->name_));
    CHECK(U::symbolTable()->findSymbolKeyByName(text.c_str()) == s);
    // The text table is keyed by U_symbol records too, and internString returns the name_ of such
    // a record. Lookup and interning must therefore give the same address.
    CHECK(static_cast<const void*>(U::stringTable()->findSymbolKeyByName(text.c_str())->name_) ==
          static_cast<const void*>(t));
  }
  // A text that differs from the long one in its last unit only.
  std::u16string other = longText;
  other[99999] = u'z';
  CHECK(U::internSymbol(other.c_str()) != U::internSymbol(longText.c_str()));
}

TEST_CASE("names with the same hash stay apart", "[u_intern]") {
  // Pairs of the same length and hash: so are the pairs made by putting the
  // same text before or after both.
  struct Case {
    std::u16string a, b;
  } cases[] = {
      {u"c10055000", u"c23100131"},
      {u"c10055001", u"c23100132"},
      {u"prefix-c10055000", u"prefix-c23100131"},
      {u"c10055002-suffix", u"c23100133-suffix"},
  };
  for (const Case& c : cases) {
    INFO(u8(c.a.c_str()));
    // Guards the premise of the test: if the hash changes, these pairs may no longer collide and
    // the checks below would pass without testing anything. With equal hashes, only comparing the
    // units can tell the two names apart.
    REQUIRE(U_symbol::hash(c.a.c_str()) == U_symbol::hash(c.b.c_str()));
    U_symbol* a = U::internSymbol(c.a.c_str());
    U_symbol* b = U::internSymbol(c.b.c_str());
    CHECK(a != b);
    CHECK(u8(a->name_) == u8(c.a));
    CHECK(u8(b->name_) == u8(c.b));
    // The temporary string lives until the end of the full expression, long enough for the call.
    // Its buffer is new, so the match has to come from the contents.
    CHECK(U::internSymbol(std::u16string(c.b).c_str()) == b);
    CHECK(U::internSymbol(std::u16string(c.a).c_str()) == a);
    const char16_t* ta = U::internString(c.a.c_str());
    const char16_t* tb = U::internString(c.b.c_str());
    CHECK(static_cast<const void*>(ta) != static_cast<const void*>(tb));
    CHECK(u8(ta) == u8(c.a));
    CHECK(u8(tb) == u8(c.b));
    CHECK(static_cast<const void*>(U::internString(std::u16string(c.a).c_str())) == static_cast<const void*>(ta));
  }
}

TEST_CASE("the tables hold their records in the order they were made", "[u_intern]") {
  const int n = 3000;  // several growths of both tables
  std::vector<U_symbol*> made;
  std::vector<const char16_t*> texts;
  for (int i = 0; i < n; ++i) {
    made.push_back(U::internSymbol(numbered(u"orderedSymbol", i).c_str()));
    // Symbols and texts are made in turn but land in different tables, so each table gets its own
    // unbroken run of n new keys. The names must be new to the program, since one interned earlier
    // would keep its old place and break the position checks.
    texts.push_back(U::internString(numbered(u"orderedText", i).c_str()));
    // Names met again while new ones are made.
    CHECK(U::internSymbol(numbered(u"orderedSymbol", i / 2).c_str()) == made[size_t(i / 2)]);
  }
  U_map* symbols = U::symbolTable();
  U_map* strings = U::stringTable();
  REQUIRE(symbols->length() >= uint32_t(n));
  // The last n keys of each table, in table order.
  std::vector<U_symbol*> symbolKeys, textKeys;
  for (U_mapIterator it = symbols->begin(); !it.atEnd(); it.next()) symbolKeys.push_back(it.getKey().u_.sym);
  for (U_mapIterator it = strings->begin(); !it.atEnd(); it.next()) textKeys.push_back(it.getKey().u_.sym);
  REQUIRE(symbolKeys.size() == symbols->length());
  REQUIRE(textKeys.size() >= size_t(n));
  for (int i = 0; i < n; ++i) {
    // Earlier tests may have left keys in front, so positions are counted from the end. In a table
    // of 3500 keys, made[0] is expected at index 500 and made[2999] at 3499.
    CHECK(symbolKeys[symbolKeys.size() - size_t(n) + size_t(i)] == made[size_t(i)]);
    CHECK(static_cast<const void*>(textKeys[textKeys.size() - size_t(n) + size_t(i)]->name_) ==
          static_cast<const void*>(texts[size_t(i)]));
  }
  // Each key is stored as its own value.
  CHECK(symbols->valAtKey(made[7]).u_.sym == made[7]);
  // Asking again adds nothing.
  uint32_t length = U::symbolTable()->length();
  U::internSymbol(numbered(u"orderedSymbol", 5).c_str());
  CHECK(U::symbolTable()->length() == length);
}

TEST_CASE("texts keep their one copy while the tables grow large", "[u_intern]") {
  // Enough texts for several growths of the index and many blocks of records;
  // every 997th is long enough to be stored on its own, between small ones.
  const int n = 100000;
  std::vector<const char16_t*> texts;
  std::vector<U_symbol*> symbols;
  // Builds the text for i afresh on each call, so the later lookups never reuse the buffer that
  // was first interned. For i = 997 it appends 3000 times 'j', as 997 % 26 is 9; i = 0 also gets a
  // long text.
  auto textOf = [](int i) {
    std::u16string text = numbered(u"grownText", i);
    if (i % 997 == 0) text += std::u16string(3000, char16_t(u'a' + i % 26));
    return text;
  };
  for (int i = 0; i < n; ++i) {
    std::u16string text = textOf(i);
    texts.push_back(U::internString(text.c_str()));
    // Only every tenth text becomes a symbol as well, so the symbol for i is found at symbols[i /
    // 10] in the second loop.
    if (i % 10 == 0) symbols.push_back(U::internSymbol(text.c_str()));
    // Texts met again while new ones are made.
    if (i % 7 == 0)
      REQUIRE(static_cast<const void*>(U::internString(textOf(i / 3).c_str())) ==
              static_cast<const void*>(texts[size_t(i / 3)]));
  }
  for (int i = 0; i < n; ++i) {
    std::u16string text = textOf(i);
    const char16_t* t = texts[size_t(i)];
    REQUIRE(static_cast<const void*>(U::internString(text.c_str())) == static_cast<const void*>(t));
    // The address alone would still match if growth had overwritten the stored units, so the
    // contents are compared as well.
    REQUIRE(std::u16string(t) == text);
    if (i % 10 == 0) {
      U_symbol* s = symbols[size_t(i / 10)];
      REQUIRE(U::internSymbol(text.c_str()) == s);
      REQUIRE(std::u16string(s->name_) == text);
      REQUIRE(s->hash_ == U_symbol::hash(text.c_str()));
    }
  }
  // All distinct: no two texts share a copy.
  std::vector<const char16_t*> sorted = texts;
  // Sorting the pointers brings equal ones together, so a single pass over neighbours finds a
  // shared copy without comparing every pair.
  std::sort(sorted.begin(), sorted.end());
  CHECK(std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end());
}

TEST_CASE("texts that differ in one unit stay apart", "[u_intern]") {
  // Units above 0x7F, units that share their low byte, surrogates alone and
  // in pairs, the empty text, and texts differing past a long common start.
  std::u16string common(5000, u'p');
  const std::u16string texts[] = {
      u"",
      u"A",
      u"\u0141",
      u"\u4100",
      u"\u00E9",
      u"\uFFFF",
      u"\xD800",
      u"\xDC00",
      u"\xD83D\xDE00",
      u"\xD83D\xDE01",
      u"\xDE00\xD83D",
      std::u16string(u"A\0B", 3),  // read up to its first 0: the same as "A"
      common,
      common + u"\u0100",
      common + std::u16string(u"\0q", 2),  // the same as common
      common + u"q",
      common + u"\xD800",
      std::u16string(4999, u'p') + u"q",
  };
  std::vector<const char16_t*> interned;
  std::vector<U_symbol*> symbols;
  // The zero-ended c_str() is all that interning gets, so the length kept by the std::u16string is
  // lost. Both tables receive every text before anything is compared, so a later text that wrongly
  // matched an earlier one shows up below.
  for (const std::u16string& text : texts) {
    interned.push_back(U::internString(text.c_str()));
    symbols.push_back(U::internSymbol(text.c_str()));
  }
  const size_t n = std::size(texts);
  for (size_t i = 0; i < n; ++i) {
    INFO(i);
    CHECK(std::u16string(interned[i]) == std::u16string(texts[i].c_str()));
    CHECK(std::u16string(symbols[i]->name_) == std::u16string(texts[i].c_str()));
    for (size_t j = 0; j < n; ++j) {
      INFO(j);
      // Equality is judged on the texts as interning reads them, cut at their first 0. The pairs
      // that differ only after a 0 must therefore share a record, and every other pair must not.
      // Each text is also compared with itself, where the records have to be equal.
      bool same = std::u16string(texts[i].c_str()) == std::u16string(texts[j].c_str());
      CHECK((interned[i] == interned[j]) == same);
      CHECK((symbols[i] == symbols[j]) == same);
    }
  }
}

TEST_CASE("many texts with one hash stay apart", "[u_intern]") {
  // Two blocks of the same length and hash: every text made of k such
  // blocks has the same hash as every other, so they all probe one chain.
  const std::u16string blocks[] = {u"c10055000", u"c23100131"};
  REQUIRE(U_symbol::hash(blocks[0].c_str()) == U_symbol::hash(blocks[1].c_str()));
  const int k = 8;
  std::vector<std::u16string> texts;
  // Each of the k bits picks one of the two blocks, which gives 256 texts of 81 units. For bits =
  // 5, places 0 and 2 take the second block and the other six take the first.
  for (int bits = 0; bits < (1 << k); ++bits) {
    std::u16string text = u"sameHash-";
    for (int b = 0; b < k; ++b) text += blocks[(bits >> b) & 1];
    texts.push_back(text);
  }
  const uint32_t hash = U_symbol::hash(texts[0].c_str());
  std::vector<const char16_t*> interned;
  std::vector<U_symbol*> symbols;
  for (const std::u16string& text : texts) {
    REQUIRE(U_symbol::hash(text.c_str()) == hash);
    interned.push_back(U::internString(text.c_str()));
    symbols.push_back(U::internSymbol(text.c_str()));
  }
  // All texts are in the tables by now, so each lookup has to get past others with an equal hash
  // and stop at the one whose units match. Stopping at the first equal hash would return a wrong
  // record.
  for (size_t i = 0; i < texts.size(); ++i) {
    std::u16string copy = texts[i];
    REQUIRE(static_cast<const void*>(U::internString(copy.c_str())) == static_cast<const void*>(interned[i]));
    REQUIRE(U::internSymbol(copy.c_str()) == symbols[i]);
    REQUIRE(std::u16string(interned[i]) == texts[i]);
    REQUIRE(std::u16string(symbols[i]->name_) == texts[i]);
  }
  std::vector<const char16_t*> sorted = interned;
  std::sort(sorted.begin(), sorted.end());
  CHECK(std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end());
  std::vector<U_symbol*> sortedSymbols = symbols;
  std::sort(sortedSymbols.begin(), sortedSymbols.end());
  CHECK(std::adjacent_find(sortedSymbols.begin(), sortedSymbols.end()) == sortedSymbols.end());
}

// The rows run in one process and expect different answers, with "1" coming after six values that
// leave the mode off. The setting must therefore be read again on each call; an answer kept from
// the first one would fail.
TEST_CASE("U::isAdminMode and U::isQuorvMode: only the exact value 1 switches them on", "[intern]") {
  struct Case {
    std::optional<std::string> value;
    bool on;
  };
  const Case cases[] = {{std::nullopt, false}, {"", false},     {"0", false}, {"11", false},
                        {"1 ", false},         {"true", false}, {"1", true}};
  for (const Case& c : cases) {
    // The value is shown in quotes so that the empty string and the trailing space in "1 " can be
    // seen and told from an unset variable.
    INFO((c.value ? "\"" + *c.value + "\"" : std::string("unset")));
    {
      // The inner block ends this object before the next one is made, so the two settings are
      // tested one at a time.
      ScopedEnv admin("CORVEL3D_ADMIN_MODE", c.value);
      CHECK(U::isAdminMode() == c.on);
    }
    ScopedEnv quorv("CORVEL3D_QUORV_MODE", c.value);
    CHECK(U::isQuorvMode() == c.on);
  }
}
