// Table phrases taken apart and put together: one table of splits, one of
// compositions, the addressing clauses added to a head, and phrases no user
// would type (long, all parentheses, every clause twice) split whole.
#include <catch.hpp>

#include <string>

#include "app/addressing/vey_table_phrase.h"
#include "test_support.h"
#include "u/array/u_array.h"

namespace {

// The text of a new phrase part, whose reference it takes.
std::string taken(U_array* text) {
  // A part that is empty must still come back as an array. A null pointer fails here, which is how
  // the tests tell "empty" from "not set".
  REQUIRE(text);
  std::string s = u8(text->stringBuffer());
  // The characters were copied before this, as the buffer belongs to the array. The release works
  // on this function's own copy of the pointer, so the caller's variable keeps a stale address and
  // must be set again before use.
  U::releaseArray(&text);
  return s;
}

// The field order matters: split fills the struct by position, and so do the rows of the table of
// expected splits.
struct Split {
  std::string sort, filter, editGroup, pin, slat, module, rck, head;
};

Split split(const char16_t* phrase) {
  U_array *sort = nullptr, *filter = nullptr, *group = nullptr, *pin = nullptr, *slat = nullptr, *module = nullptr,
          *rck = nullptr, *head = nullptr;
  // Outputs start as null, so one that the split leaves unset is caught by taken rather than read
  // as garbage.
  REQUIRE(splitFilterBarPhrase(phrase, &sort, &filter, &group, &pin, &slat, &module, &rck, &head) == Ok);
  return {taken(sort), taken(filter), taken(group), taken(pin), taken(slat), taken(module), taken(rck), taken(head)};
}

std::string clause(const char16_t* text, const char16_t* name) {
  U_array* contents = nullptr;
  // A clause that is not there is no failure: the call answers Ok with an empty text, and the same
  // holds for a null phrase.
  REQUIRE(extractPhraseClause(text, name, &contents) == Ok);
  return taken(contents);
}

}  // namespace

TEST_CASE("A phrase splits into its filter, clauses and head", "[phrase]") {
  struct Case {
    const char16_t* phrase;
    Split want;
  };
  // clang-format off
  const Case cases[] = {
    {u"red // sort( size )",           {"size", "red", "", "", "", "", "", "red // sort( size )"}},
    // Without "//" the clauses stand alone and the text after them is lost.
    {u"sort( size ) red",              {"size", "", "", "", "", "", "", "sort( size ) red"}},
    {u"red",                           {"", "red", "", "", "", "", "", "red"}},
    // A filter alone keeps its blanks.
    {u"  red  ",                       {"", "  red  ", "", "", "", "", "", "  red  "}},
    {u"a // editgroup( g1 g2 ) sort( -eventTime ) pin( position )",
                                       {"-eventTime", "a", "g1 g2", "position", "", "", "",
                                        "a // editgroup( g1 g2 ) sort( -eventTime )"}},
    // The clause start moves back to a sort before "//".
    {u"x sort( a ) // pin( p )",       {"a", "x", "", "p", "", "", "", "x sort( a )"}},
    {u"F // sort( S ) editgroup( E ) pin( P ) slat( L ) module( M ) rck( R )",
                                       {"S", "F", "E", "P", "L", "M", "R", "F // sort( S ) editgroup( E )"}},
    {u"red   // pin( 1 )",             {"", "red", "", "1", "", "", "", "red"}},
    {u"// pin( P )",                   {"", "", "", "P", "", "", "", ""}},
    // The composer's two forms split alike.
    {u"F //sort( S )",                 {"S", "F", "", "", "", "", "", "F //sort( S )"}},
    {u"F // sort( S ) pin( P )",       {"S", "F", "", "P", "", "", "", "F // sort( S )"}},
    // A clause without its ")" is empty; the head is then the whole phrase.
    {u"a // sort( size",               {"", "a", "", "", "", "", "", "a // sort( size"}},
    {u"//\tpin(\n 3 \t)",              {"", "", "", "3", "", "", "", ""}},
    // pin is not found inside a longer word, but next to a digit it is.
    {u"// pinIncrementsOnChangeOf( x ) pin( y )", {"", "", "", "y", "", "", "", ""}},
    {u"// rck2( x )",                  {"", "", "", "", "", "", "( x", ""}},
  };
  // clang-format on
  for (const Case& c : cases) {
    INFO(u8(c.phrase));
    // Every case goes through the full split with all eight outputs, so a clause that leaks into a
    // neighbouring part shows up as well.
    Split got = split(c.phrase);
    CHECK(got.sort == c.want.sort);
    // The filter ends at the "//" or at a sort standing before it: "x sort( a ) // pin( p )" gives
    // x. Blanks at its end are dropped when something follows, so "red   // pin( 1 )" gives red.
    CHECK(got.filter == c.want.filter);
    CHECK(got.editGroup == c.want.editGroup);
    CHECK(got.pin == c.want.pin);
    CHECK(got.slat == c.want.slat);
    CHECK(got.module == c.want.module);
    // In "rck2( x )" the digit is no letter, so the name matches. The one character after the name
    // is skipped as if it were the "(", here the 2, and the contents run from there to the first
    // ")", which leaves "( x".
    CHECK(got.rck == c.want.rck);
    // The head is what stands before the first addressing clause, pin, slat, module or rck,
    // without the blanks and the bare "//" left at its end. Sort and editgroup belong to the head:
    // "a // editgroup( g1 g2 ) sort( -eventTime ) pin( position )" keeps both.
    CHECK(got.head == c.want.head);
  }

  SECTION("the short split gives the same three parts and leaves the rest alone") {
    U_array *sort = nullptr, *filter = nullptr, *group = nullptr;
    // The clauses stand in the other order than the outputs, editgroup first, and the pin clause
    // must not end up in any of the three parts.
    REQUIRE(splitFilterSortEditGroup(u"a // editgroup( g ) sort( s ) pin( p )", &sort, &filter, &group) == Ok);
    CHECK(taken(sort) == "s");
    CHECK(taken(filter) == "a");
    CHECK(taken(group) == "g");
    // Outputs the caller does not want may be null. The filter must come out the same without
    // them.
    REQUIRE(splitFilterSortEditGroup(u"a // sort( s )", nullptr, &filter, nullptr) == Ok);
    CHECK(taken(filter) == "a");
  }
  SECTION("a null phrase splits into empty parts") {
    Split got = split(nullptr);
    CHECK((got.filter.empty() && got.sort.empty() && got.head.empty()));
  }
}

TEST_CASE("A clause is found by its name touching no letter", "[phrase]") {
  // The text may be null in this table, the name may not.
  struct Case {
    const char16_t *text, *name;
    const char* want;
  };
  // clang-format off
  const Case cases[] = {
    {u"sort( size )",                    u"sort",   "size"},
    {u"resort( a ) sort( b )",           u"sort",   "b"},
    {u"sorts( a )",                      u"sort",   ""},
    {u"1sort( a )",                      u"sort",   "a"},
    {u"pin",                             u"pin",    ""},
    {u"pin)",                            u"pin",    ""},
    {u"pin()",                           u"pin",    ""},
    {u"pin( a ( b ) c )",                u"pin",    "a ( b"},
    {u"module( x ) modules( y )",        u"module", "x"},
    {u"",                                u"pin",    ""},
    {nullptr,                            u"pin",    ""},
  };
  // clang-format on
  for (const Case& c : cases) {
    // The message is built for every case, and one of them has a null text, which is therefore
    // replaced before it reaches u8.
    INFO((c.text ? u8(c.text) : "null") << " / " << u8(c.name));
    // In "resort( a ) sort( b )" the first hit has a letter before it and is refused, so the
    // search goes on and finds b. A digit in front, as in 1sort, does not refuse it. The first ")"
    // ends the contents, with no matching of pairs: "pin( a ( b ) c )" gives "a ( b".
    CHECK(clause(c.text, c.name) == c.want);
  }
  // A null output is allowed: the call still reports Ok and has nothing to hand back.
  REQUIRE(extractPhraseClause(u"pin( 1 )", u"pin", nullptr) == Ok);
}

TEST_CASE("A phrase is composed with the blanks each form takes", "[phrase]") {
  // The columns follow the parameters of newFilterBarPhrase. Null and empty text both mean that
  // the part is left out.
  struct Case {
    const char16_t *filter, *sort, *group, *pin, *slat, *module, *rck;
    const char* want;
  };
  // clang-format off
  const Case cases[] = {
    {u"F", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "F"},
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, ""},
    {u"", u"", u"", u"", u"", u"", u"", ""},
    {u"F", u"S", nullptr, nullptr, nullptr, nullptr, nullptr, "F //sort( S )"},
    {u"F", u"S", u"E", nullptr, nullptr, nullptr, nullptr, "F //sort( S ) editgroup( E )"},
    {u"F", nullptr, u"E", nullptr, nullptr, nullptr, nullptr, "F // editgroup( E )"},
    {nullptr, u"S", nullptr, nullptr, nullptr, nullptr, nullptr, "sort( S )"},
    {nullptr, u"S", u"E", nullptr, nullptr, nullptr, nullptr, "sort( S ) editgroup( E )"},
    {nullptr, nullptr, u"E", nullptr, nullptr, nullptr, nullptr, "editgroup( E )"},
    {u"F", u"S", u"E", u"P", nullptr, nullptr, nullptr, "F // sort( S ) editgroup( E ) pin( P )"},
    {u"F", u"S", nullptr, u"P", u"L", u"M", u"R", "F // sort( S ) pin( P ) slat( L ) module( M ) rck( R )"},
    {nullptr, u"S", nullptr, u"P", nullptr, nullptr, nullptr, "sort( S ) // pin( P )"},
    {nullptr, u"S", u"E", u"P", nullptr, nullptr, nullptr, "sort( S ) editgroup( E ) // pin( P )"},
    {nullptr, nullptr, u"E", nullptr, nullptr, nullptr, u"R", "editgroup( E ) // rck( R )"},
    {nullptr, nullptr, nullptr, u"P", nullptr, nullptr, nullptr, "// pin( P )"},
    {u"F", nullptr, nullptr, nullptr, u"L", u"M", nullptr, "F // slat( L ) module( M )"},
  };
  // clang-format on
  for (const Case& c : cases) {
    std::string got = taken(newFilterBarPhrase(c.filter, c.sort, c.group, c.pin, c.slat, c.module, c.rck));
    // The spacing depends on what is present. Filter and sort without addressing clauses join as
    // "F //sort( S )", with no blank after the slashes; with a pin it is "F // sort( S ) pin( P
    // )". Without a filter, sort and editgroup move in front of the slashes, as in "sort( S ) //
    // pin( P )", and without addressing clauses too there are no slashes at all.
    CHECK(got == c.want);
  }

  SECTION("what is composed splits back into its parts") {
    for (const Case& c : cases) {
      std::string text = taken(newFilterBarPhrase(c.filter, c.sort, c.group, c.pin, c.slat, c.module, c.rck));
      // Widens byte by byte, which is right just for ASCII; the table's texts must stay within it
      // for the comparison to hold.
      std::u16string phrase(text.begin(), text.end());
      INFO(text);
      Split got = split(phrase.c_str());
      // A part left out as null comes back from the split as empty text, so the two count as
      // equal.
      auto same = [](const char16_t* given, const std::string& part) { return u8(given ? given : u"") == part; };
      CHECK(same(c.sort, got.sort));
      CHECK(same(c.group, got.editGroup));
      CHECK(same(c.pin, got.pin));
      CHECK(same(c.slat, got.slat));
      CHECK(same(c.module, got.module));
      CHECK(same(c.rck, got.rck));
      // True when every clause is null or empty. The filter is then not compared below; the six
      // clauses are compared in either case.
      bool onlyFilter = !(c.sort && *c.sort) && !(c.group && *c.group) && !(c.pin && *c.pin) && !(c.slat && *c.slat) &&
                        !(c.module && *c.module) && !(c.rck && *c.rck);
      if (!onlyFilter) CHECK(same(c.filter, got.filter));
    }
  }
}

TEST_CASE("Addressing clauses are added to a head", "[phrase]") {
  // Each clause is added with two blanks before it. The "//" is added just when there is a clause
  // to add and the head has none yet: "F" with a pin gives "F //  pin( P )", while "F // sort( S
  // )" keeps its single pair of slashes. An empty or null head starts with the slashes.
  struct Case {
    const char16_t *head, *pin, *slat, *module, *rck;
    const char* want;
  };
  // clang-format off
  const Case cases[] = {
    {u"F // sort( S )", u"P", nullptr, nullptr, nullptr, "F // sort( S )  pin( P )"},
    {u"F", u"P", nullptr, u"M", nullptr, "F //  pin( P )  module( M )"},
    {nullptr, nullptr, u"L", nullptr, u"R", "//  slat( L )  rck( R )"},
    {u"", u"1", nullptr, nullptr, nullptr, "//  pin( 1 )"},
    // Nothing to add: the head as it is, "//" or not.
    {u"F // sort( S )", nullptr, u"", nullptr, nullptr, "F // sort( S )"},
    {u"red", nullptr, nullptr, nullptr, nullptr, "red"},
    {nullptr, nullptr, nullptr, nullptr, nullptr, ""},
  };
  // clang-format on
  for (const Case& c : cases) CHECK(taken(formatAddressingClauses(c.head, c.pin, c.slat, c.module, c.rck)) == c.want);

  SECTION("the clauses added are the ones a split finds") {
    std::string text = taken(formatAddressingClauses(u"F // sort( S )", u"P", u"L", u"M", u"R"));
    std::u16string phrase(text.begin(), text.end());
    // The double blanks before the clauses must not end up in any part: the head comes back
    // exactly as it was given, without the two blanks that followed it.
    Split got = split(phrase.c_str());
    CHECK((got.filter == "F" && got.sort == "S" && got.pin == "P" && got.slat == "L"));
    CHECK((got.module == "M" && got.rck == "R" && got.head == "F // sort( S )"));
  }
}

TEST_CASE("Phrases no one would type split whole", "[phrase]") {
  auto splitsWhole = [](const std::u16string& phrase) {
    Split got = split(phrase.c_str());
    // A loose bound, since the exact parts do not matter here. The main demand is made inside
    // split, which requires an Ok answer and eight arrays.
    return got.head.size() <= phrase.size();
  };
  SECTION("100,000 characters of words") {
    std::u16string phrase;
    while (phrase.size() < 100000) phrase += u"red green // ";
    CHECK(splitsWhole(phrase));
  }
  SECTION("only parentheses") {
    std::u16string phrase;
    while (phrase.size() < 100000) phrase += u")(";
    Split got = split(phrase.c_str());
    // There is no clause name and no "//" in the phrase, so the whole of it is the filter.
    // Parentheses without a name before them mean nothing.
    CHECK(got.filter.size() == phrase.size());
    CHECK(got.sort.empty());
  }
  SECTION("every clause name twice") {
    // The first of two clauses of the same name wins: rck gives 11, not 12.
    CHECK(split(u"a // sort( 1 ) sort( 2 ) editgroup( 3 ) editgroup( 4 ) pin( 5 ) pin( 6 ) slat( 7 ) slat( 8 ) "
                u"module( 9 ) module( 10 ) rck( 11 ) rck( 12 )")
              .rck == "11");
  }
  SECTION("a megabyte of near-miss clause names splits in linear time") {
    // Each "pinx" is found and refused; a search that started over after
    // each refusal would take hours here.
    std::u16string phrase = u"a //";
    while (phrase.size() < (1u << 20)) phrase += u" pinx( sortx( editgroupx( rckx( (";
    // The one complete pin clause stands at the very end, so it is found after all the refused
    // names before it, and a search that gave up early would return an empty pin.
    phrase += u" pin( 1 )";
    Split got = split(phrase.c_str());
    CHECK(got.pin == "1");
    CHECK(got.filter == "a");
    // Each sortx has a letter directly after the name, so none of them counts as a sort clause,
    // although a "(" follows.
    CHECK(got.sort.empty());
  }
}
