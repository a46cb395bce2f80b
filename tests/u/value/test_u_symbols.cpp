// The program-wide symbol constants: the vocabulary's shape and order, what each
// constant holds, and reads made before the library's own start-up code runs.
#include <catch.hpp>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "test_support.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

namespace {

// Reads made by this file's initialiser, which runs before every initialiser
// of ordinary priority, the library's pass that interns the vocabulary among
// them: these reads must intern on their own.
struct EarlyReads {
  // Together the fields draw on all five groups of the vocabulary, and they include the second
  // constant of a doubled name and the empty name.
  U_symbol* activeShowId;
  U_symbol* divSecond;
  U_symbol* keyword;
  U_symbol* bars;
  U_symbol* empty;
  // Held as a value, so that the conversion from a constant to U_val is also exercised this early.
  U_val asValue;
  EarlyReads()
      : activeShowId(S::activeShowId),
        divSecond(S::n_div_2),
        keyword(S::kw_absolute),
        bars(S::ui_bars),
        empty(S::tx_empty),
        asValue(S::zoomForFullEffect) {}
};
// Lower numbers run first, and those up to 100 are reserved for the implementation, so 101 is the
// earliest a program may ask for. Without it the order between this file and the library's would
// be unspecified.
__attribute__((init_priority(101))) EarlyReads gEarly;

// Copies the text into a string so that names compare by content; comparing the raw pointers would
// compare addresses.
std::u16string nameOf(const U_symbolEntry& e) { return e.constant->name(); }

// Unsigned UTF-16 code-unit order.
bool unitLess(const std::u16string& a, const std::u16string& b) {
  // Only the shared length is compared unit by unit. If that part is equal the shorter text comes
  // first, so div sorts before divide, and equal texts are not less than each other.
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i)
    if (a[i] != b[i]) return static_cast<uint16_t>(a[i]) < static_cast<uint16_t>(b[i]);
  return a.size() < b.size();
}

// A doubled name raises constants twice but enters names once, so the difference between the two
// is the number of doubles in the group.
struct GroupCounts {
  size_t constants = 0;
  std::set<std::u16string> names;
};

std::vector<GroupCounts> countByGroup() {
  std::vector<GroupCounts> counts(U::symbolGroups().size());
  for (const U_symbolEntry& e : U::symbolEntries()) {
    // Must come before the indexing below: a failed REQUIRE leaves the test, so a group number out
    // of range never reaches the vector.
    REQUIRE(e.group < counts.size());
    ++counts[e.group].constants;
    counts[e.group].names.insert(nameOf(e));
  }
  return counts;
}

// An ASCII letter followed by ASCII letters, digits or underscores. The empty text is turned down
// before s[0] is looked at, and 1.1 fails on its first character.
bool isPlainForm(const std::u16string& s) {
  if (s.empty() || !((s[0] >= u'A' && s[0] <= u'Z') || (s[0] >= u'a' && s[0] <= u'z'))) return false;
  for (char16_t c : s)
    if (!((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_')) return false;
  return true;
}

}  // namespace

TEST_CASE("the vocabulary has its groups, counts and doubles", "[u_symbols]") {
  auto groups = U::symbolGroups();
  struct Expected {
    U_symbolKind kind;
    const char* label;
    size_t constants;
    size_t names;
  } expected[] = {
      {U_symbolKind::Plain, "plain A-k", 2011, 2008}, {U_symbolKind::Ui, "ui", 186, 184},
      {U_symbolKind::Other, "other", 88, 86},         {U_symbolKind::Keyword, "keyword", 617, 617},
      {U_symbolKind::Plain, "plain l-z", 2317, 2316},
  };
  // Has to stop the test on a mismatch, because the loop below uses one index for both groups and
  // expected.
  REQUIRE(groups.size() == std::size(expected));
  auto counts = countByGroup();
  for (size_t g = 0; g < groups.size(); ++g) {
    INFO("group " << expected[g].label);
    CHECK(std::string(groups[g].label) == expected[g].label);
    CHECK(groups[g].kind == expected[g].kind);
    CHECK(counts[g].constants == expected[g].constants);
    CHECK(counts[g].names.size() == expected[g].names);
  }

  std::set<std::u16string> all;
  for (const U_symbolEntry& e : U::symbolEntries()) all.insert(nameOf(e));
  // The constants add up as 2011 + 186 + 88 + 617 + 2317 = 5219 and the names as 2008 + 184 + 86 +
  // 617 + 2316 = 5211. The difference of 8 is the list of doubles below, so adding a symbol means
  // changing its group's row and these totals together.
  CHECK(U::symbolEntries().size() == 5219);
  CHECK(all.size() == 5211);

  // A name never appears in two groups.
  size_t perGroup = 0;
  // A name present in two groups would be counted twice here but once in the set of all names,
  // making the sum larger.
  for (const GroupCounts& c : counts) perGroup += c.names.size();
  CHECK(perGroup == all.size());

  std::map<std::u16string, std::vector<const U_symbolConstant*>> byName;
  for (const U_symbolEntry& e : U::symbolEntries()) byName[nameOf(e)].push_back(e.constant);
  std::set<std::u16string> doubles;
  for (auto& [name, constants] : byName) {
    REQUIRE(constants.size() <= 2);
    if (constants.size() == 2) {
      doubles.insert(name);
      // The two must be separate constants that give one and the same symbol; listing a single
      // constant twice would not count as a double.
      CHECK(constants[0] != constants[1]);
      CHECK(constants[0]->get() == constants[1]->get());
    }
  }
  std::set<std::u16string> expectedDoubles = {u"div", u"format", u"pointer", u"Other",
                                              u"<",   u">",      u"||Title", u"||Number of rows"};
  CHECK(doubles == expectedDoubles);
}

TEST_CASE("each group lists its names in code-unit order", "[u_symbols]") {
  auto entries = U::symbolEntries();
  for (size_t i = 1; i < entries.size(); ++i) {
    // The order starts afresh in each group, so the last name of one is not compared with the
    // first of the next.
    if (entries[i].group != entries[i - 1].group) continue;
    std::u16string before = nameOf(entries[i - 1]), after = nameOf(entries[i]);
    INFO(u8(before) << " before " << u8(after));
    // Equal neighbours are the two constants of one name.
    CHECK((unitLess(before, after) || before == after));
  }
  // The order is by code unit, not by letter: upper case sorts before lower.
  CHECK(unitLess(u"Cake", u"cake"));
  // Decided by the first unit, 0x21 against 0x22, although the first text is the longer one.
  CHECK(unitLess(u"!=", u"\""));
  // 0x7E against 0xFF01: a comparison that took the units as signed 16-bit numbers would turn this
  // round.
  CHECK(unitLess(u"~", u"\uFF01"));
}

TEST_CASE("each name has the form of its group", "[u_symbols]") {
  for (const U_symbolEntry& e : U::symbolEntries()) {
    std::u16string name = nameOf(e);
    const U_symbolGroup& g = U::symbolGroups()[e.group];
    INFO(g.label << ": " << u8(name));
    bool plainForm = isPlainForm(name);
    // The length test keeps a lone colon out; what follows the colon must have the plain form by
    // itself.
    bool keywordForm = name.size() > 1 && name[0] == u':' && isPlainForm(name.substr(1));
    // Only the two leading bars are required, so the bare || counts as a ui name.
    bool uiForm = name.rfind(u"||", 0) == 0;
    switch (g.kind) {
      case U_symbolKind::Plain:
        CHECK(plainForm);
        // Both plain groups have the same kind, so the label has to tell which range of first
        // letters applies. Upper-case names belong to the first group only.
        if (std::string(g.label) == "plain A-k")
          CHECK(((name[0] >= u'A' && name[0] <= u'Z') || (name[0] >= u'a' && name[0] <= u'k')));
        else CHECK((name[0] >= u'l' && name[0] <= u'z'));
        break;
      case U_symbolKind::Keyword: CHECK(keywordForm); break;
      case U_symbolKind::Ui: CHECK(uiForm); break;
      // This group takes what fits none of the other forms, such as the empty text, < or 1.1.
      case U_symbolKind::Other: CHECK((!plainForm && !keywordForm && !uiForm)); break;
    }
  }
}

TEST_CASE("interning a name gives the symbol its constant holds", "[u_symbols]") {
  for (const U_symbolEntry& e : U::symbolEntries()) {
    const char16_t* name = e.constant->name();
    U_symbol* sym = e.constant->get();
    INFO(u8(name));
    // Stops the test before the lines below read through the pointer.
    REQUIRE(sym != nullptr);
    CHECK(U::internSymbol(name) == sym);
    CHECK(std::u16string(sym->name_) == name);
    // The hash kept in the symbol must equal one computed afresh from the name.
    CHECK(sym->hash_ == U_symbol::hash(name));
    CHECK(static_cast<U_symbol*>(*e.constant) == sym);
  }
  // A keyword is not the word without its colon; case makes distinct names.
  CHECK(S::kw_absolute.get() != U::internSymbol(u"absolute"));
  CHECK(S::Cake.get() != S::cake.get());
  CHECK(S::Other.get() != S::other.get());
}

TEST_CASE("identifiers name the texts they stand for", "[u_symbols]") {
  struct Case {
    // A reference, so the checks run on the program-wide constant itself and not on a copy of it.
    const U_symbolConstant& constant;
    const char16_t* name;
  } cases[] = {
      {S::ADD, u"ADD"},
      {S::activeShowId, u"activeShowId"},
      {S::zoomForFullEffect, u"zoomForFullEffect"},
      {S::n_delete, u"delete"},
      {S::n_main, u"main"},
      {S::n_read, u"read"},
      {S::n_index, u"index"},
      {S::n_min, u"min"},
      {S::n_div, u"div"},
      {S::n_div_2, u"div"},
      {S::format_2, u"format"},
      {S::pointer_2, u"pointer"},
      {S::Other_2, u"Other"},
      {S::kw_absolute, u":absolute"},
      {S::kw_lifetime_program, u":lifetime_program"},
      {S::ui_bars, u"||"},
      {S::ui_Title_2, u"||Title"},
      {S::ui_Number_of_rows_2, u"||Number of rows"},
      {S::ui_Blueprint_dash, u"||Blueprint-"},
      {S::ui_Firing_System, u"||Firing System"},
      {S::ui_Firing_system, u"||Firing system"},
      {S::ui_All_lparen_shift_eq_multi_dash_select_rparen, u"||All (shift = multi-select)"},
      {S::tx_empty, u""},
      {S::tx_quote, u"\""},
      {S::tx_lt_2, u"<"},
      {S::tx_gt_eq, u">="},
      {S::tx_hash_hash_anonymous, u"##anonymous"},
      {S::tx_1_dot_1, u"1.1"},
      {S::tx_textures_slash_vdl_icon_dot_png, u"textures/vdl_icon.png"},
  };
  for (const Case& c : cases) {
    INFO(u8(c.name));
    // The text is checked apart from the symbol, so a constant with the wrong name fails here even
    // if its symbol was interned consistently from that name.
    CHECK(std::u16string(c.constant.name()) == c.name);
    CHECK(c.constant.get() == U::internSymbol(c.name));
  }
}

TEST_CASE("a constant reads as a symbol and as a value", "[u_symbols]") {
  U_symbol* sym = S::cake;
  CHECK(sym == U::internSymbol(u"cake"));
  CHECK((S::cake == sym));
  CHECK((S::n_div == S::n_div_2));

  // Copy and direct initialisation can choose different conversions in C++, so both forms are
  // tried and both must give a symbol value.
  U_val copied = S::cake;
  U_val direct(S::cake);
  REQUIRE(copied.isSymbol());
  REQUIRE(direct.isSymbol());
  CHECK(copied.getSymbolZ() == sym);
  CHECK(direct.getSymbolZ() == sym);
  // Two constants in braces must become two elements in the order written, each still a symbol.
  U_array parts{S::tx_empty, S::ui_bars};
  REQUIRE(parts.length() == 2);
  CHECK(parts.elementAsValue(0).getSymbolZ() == U::internSymbol(u""));
  CHECK(parts.elementAsValue(1).getSymbolZ() == U::internSymbol(u"||"));
}

TEST_CASE("constants read by an earlier start-up initialiser hold their symbols", "[u_symbols]") {
  struct Case {
    const char* what;
    U_symbol* early;
    const char16_t* name;
  } cases[] = {
      {"activeShowId", gEarly.activeShowId, u"activeShowId"},
      {"second constant of div", gEarly.divSecond, u"div"},
      {"keyword", gEarly.keyword, u":absolute"},
      {"bare bars", gEarly.bars, u"||"},
      {"empty name", gEarly.empty, u""},
  };
  for (const Case& c : cases) {
    INFO(c.what);
    // A constant read before it was filled would show up here as null.
    REQUIRE(c.early != nullptr);
    CHECK(c.early == U::internSymbol(c.name));
  }
  // The early read went through the second constant of div and this one goes through the first, so
  // both must have arrived at one symbol whichever was read first.
  CHECK(gEarly.divSecond == S::n_div.get());
  REQUIRE(gEarly.asValue.isSymbol());
  CHECK(gEarly.asValue.getSymbolZ() == S::zoomForFullEffect.get());
}
