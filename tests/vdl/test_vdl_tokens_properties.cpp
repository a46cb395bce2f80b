// Token properties: the records of terms and token lists and the two merge
// rules, on the shipped vocabulary's test terms and on small dictionaries.
#include <vector>

#include "child_process.h"
#include "vdl/tokens/vdl_tokens.h"
#include "vdl_test_support.h"

TEST_CASE("computeTokenListProperties", "[vdl_parser]") {
  PlatformScope scope;
  Vdl_builder builder;
  REQUIRE(builder.init(scope.platform) == 0);
  std::shared_ptr<Vdl_parser> parser = builder.parser();
  REQUIRE(parser);
  // Reads the record of the text and compares one of its maps with the value
  // the expected text reads as, keys in order.
  auto check = [&](const char16_t* text, U_symbol* part, const char16_t* expected) {
    // The caller picks one of the record's maps by part, so the same token list can be checked for
    // its products and for its first values.
    U_val record = Vdl_tokens::computeTokenListProperties(parser->vocabulary(), tokenList(text));
    // The expected text goes through the same reader and printer as the record, so 1.50 and 1.5
    // compare equal, while a different order of keys does not.
    CHECK(shown(record[part]) == shown(U::read(expected)));
  };

  SECTION("product reads individual values") {
    check(u"test_foo_050_bar_075", S::product.get(), u"{[foo 0.50] [bar 0.75]}");
  }
  SECTION("product multiplies values together") {
    // foo is 0.50 * 3.00 = 1.50 and bar is 0.75 * 6.00 = 4.50.
    check(u"test_foo_050_bar_075 test_foo_300_bar_600", S::product.get(), u"{[foo 1.50] [bar 4.50]}");
  }
  SECTION("product recursively operates over submaps") {
    // outside is 2.5 * 3.5 = 8.75; inside the submap foo is 3.5 * 2.0 = 7.0 and bar 3.75 * 3.0 =
    // 11.25. ccc and ddd each occur in one term only and pass through unmultiplied.
    check(u"test_submap_foo_350_bar_375_ccc_500 test_submap_foo_200_bar_300_ddd_600", S::product.get(),
          u"{[outside 8.75] [submap {[foo 7.0] [bar 11.25] [ccc 5.0] [ddd 6.0]}]}");
  }
  SECTION("first reads individual values") {
    check(u"test_foo_050_bar_075", S::first.get(), u"{[foo 0.50] [bar 0.75]}");
  }
  SECTION("first takes the value from the first token in the token list") {
    // The second token can only add keys the first one lacks, here d. In the reversed list b is
    // the one added, so it also comes last in the order of keys.
    check(u"test_abc5 test_acd9", S::first.get(), u"{[a 5.0] [b 5.0] [c 5.0] [d 9.0]}");
    check(u"test_acd9 test_abc5", S::first.get(), u"{[a 9.0] [c 9.0] [d 9.0] [b 5.0]}");
  }
  SECTION("first recursively operates over submaps") {
    // The earlier submap does not win as a whole: the merge goes into it, keeps its foo, bar and
    // ccc, and still takes ddd from the later one.
    check(u"test_submap_foo_350_bar_375_ccc_500 test_submap_foo_200_bar_300_ddd_600", S::first.get(),
          u"{[outside 2.5] [submap {[foo 3.5] [bar 3.75] [ccc 5.0] [ddd 6.0]}]}");
  }
}

TEST_CASE("token-list records at the edges", "[vdl_parser]") {
  auto parser = parserOn(
      u"{[abc {[a 5] [b 5] [c 5]}] [flagged {[flag true] [other false] [n 2]}] "
      u"[flagged2 {[flag true] [sub {[deep true]}]}]}");

  SECTION("an undefined list gives the empty record") {
    // Even an undefined list gives all four keys, with tokens an empty list, so a reader can index
    // the record without testing for them first.
    U_val record = Vdl_tokens::computeTokenListProperties(parser->vocabulary(), U_val());
    CHECK(shown(record) == "{[product {}] [first {}] [firstToken {}] [tokens []]}");
  }
  SECTION("numbers and lists in the list pass; tokens keeps them all") {
    // Merging also turns the numbers into reals: the dictionary's 5 comes out as 5.0.
    U_val list = U::read(u"[abc 7 [x] unknown]");
    U_val record = Vdl_tokens::computeTokenListProperties(parser->vocabulary(), list);
    CHECK(shown(record) ==
          "{[product {[a 5.0] [b 5.0] [c 5.0]}] [first {[a 5.0] [b 5.0] [c 5.0]}] [firstToken {}] "
          "[tokens [abc 7 [x] unknown]]}");
    // The very list given, shared.
    CHECK(record[S::tokens.get()].getArrayZ() == list.getArrayZ());
  }
  SECTION("firstToken names the first term that set a flag, at every depth") {
    // Flags that are false get no entry, which is why other is absent. In the product the flags
    // drop out, but the submap that held one stays behind as an empty map.
    U_val record = Vdl_tokens::computeTokenListProperties(parser->vocabulary(), tokenList(u"flagged flagged2"));
    CHECK(shown(record[S::firstToken.get()]) == "{[flag flagged] [sub {[deep flagged2]}]}");
    CHECK(shown(record[S::product.get()]) == "{[n 2.0] [sub {}]}");
  }
  SECTION("the record of one term shares its property map") {
    U_val record = Vdl_tokens::termProperties(parser->vocabulary(), U::internSymbol(u"abc"));
    // Equal pointers mean that first is the dictionary's own map and not a copy, so writing into
    // the record of a single term would change the vocabulary.
    CHECK(record[S::first.get()].getMapZ() == parser->vocabulary().vdlProps()->mapAtKey(U::internSymbol(u"abc")));
    CHECK(shown(Vdl_tokens::termProperties(parser->vocabulary(), U::internSymbol(u"nothing"))) ==
          "{[product {}] [first {}] [firstToken {}] [tokens []]}");
    CHECK(shown(Vdl_tokens::termProperties(parser->vocabulary(), nullptr)) ==
          "{[product {}] [first {}] [firstToken {}] [tokens []]}");
  }
  SECTION("merging never changes the dictionary") {
    // Because records can share maps with the dictionary, a merge that wrote into its earlier
    // operand would show up here. The list starts with a term that has a submap and repeats abc to
    // reach both depths.
    std::string before = shown(U_val(parser->vocabulary().vdlProps()));
    Vdl_tokens::computeTokenListProperties(parser->vocabulary(), tokenList(u"flagged2 flagged abc abc"));
    CHECK(shown(U_val(parser->vocabulary().vdlProps())) == before);
  }
}

TEST_CASE("mergePropertyMaps by mode and kind", "[vdl_parser]") {
  // MergeFirst keeps the earlier value of a shared key; MergeProduct multiplies numbers and drops
  // what is not a number, so 2 * 4 gives 8.0 and b disappears. An earlier true meeting a later
  // number is allowed in both modes, unlike the reverse order in the next test case.
  struct Case {
    const char16_t* earlier;
    const char16_t* later;
    int mode;
    const char* expected;
  } cases[] = {
      {u"{[a true]}", u"{[a 2]}", Vdl_tokens::MergeFirst, "{[a true]}"},
      {u"{[a true]}", u"{[a 2]}", Vdl_tokens::MergeProduct, "{}"},
      {u"{[a 2] [b x]}", u"{[c 3] [a 4]}", Vdl_tokens::MergeProduct, "{[a 8.0] [c 3.0]}"},
      {u"{[a 2] [b x]}", u"{[c 3] [a 4]}", Vdl_tokens::MergeFirst, "{[a 2.0] [b x] [c 3.0]}"},
      {u"{[m {[x 2]}]}", u"{[m {[x 3] [y [1 2]]}]}", Vdl_tokens::MergeFirst, "{[m {[x 2.0] [y [1 2]]}]}"},
      {u"{}", u"{[s sym]}", Vdl_tokens::MergeFirst, "{[s sym]}"},
  };
  for (const Case& c : cases) {
    INFO(u8(c.earlier) << " with " << u8(c.later) << " mode " << c.mode);
    U_val earlier = U::read(c.earlier);
    U_val later = U::read(c.later);
    std::string earlierBefore = shown(earlier);
    CHECK(shown(Vdl_tokens::mergePropertyMaps(earlier, later, c.mode)) == c.expected);
    CHECK(shown(earlier) == earlierBefore);
  }
}

TEST_CASE("merging a number with another kind stops the program", "[vdl_parser]") {
  struct Case {
    const char16_t* earlier;
    const char16_t* later;
    int mode;
  } cases[] = {
      {u"{[a 2]}", u"{[a true]}", Vdl_tokens::MergeFirst},
      {u"{[a 2]}", u"{[a true]}", Vdl_tokens::MergeProduct},
      {u"{[a {[b 1]}]}", u"{[a 3]}", Vdl_tokens::MergeFirst},
  };
  for (const Case& c : cases) {
    INFO(u8(c.earlier) << " with " << u8(c.later));
    // The merge ends the process it runs in, so it is run in a child whose end and error output
    // the test can examine. The third row shows that a map meeting a number is as fatal as a
    // number meeting a flag.
    ChildResult result =
        runInChild([&] { Vdl_tokens::mergePropertyMaps(U::read(c.earlier), U::read(c.later), c.mode); });
    CHECK(result.aborted());
    CHECK(result.err.find("can't merge token properties with different types\nav: ") != std::string::npos);
  }
}

TEST_CASE("records cut to a few keys merge at those keys as the whole records do", "[vdl_parser]") {
  PlatformScope scope;
  Vdl_builder builder;
  REQUIRE(builder.init(scope.platform) == 0);
  std::shared_ptr<Vdl_parser> parser = builder.parser();
  REQUIRE(parser);
  const Vdl_vocabulary& vocab = parser->vocabulary();
  // Token lists of the shipped terms and of the test terms, with nested
  // maps, products, first values and flags on both sides of each merge.
  const char16_t* const lists[] = {u"red peony",
                                   u"gold willow with crackling tail",
                                   u"blue strobe comet",
                                   u"test_submap_foo_350_bar_375_ccc_500 test_submap_foo_200_bar_300_ddd_600",
                                   u"test_abc5 test_acd9",
                                   u"flagged2 flagged abc abc",
                                   u""};
  for (const char16_t* text : lists) {
    U_val record = Vdl_tokens::computeTokenListProperties(vocab, tokenList(text));
    for (Vdl_vocabulary::SystemRecord which : {Vdl_vocabulary::SystemDefault, Vdl_vocabulary::SystemIsShell}) {
      const U_val system = vocab.systemRecord(which);
      const U_val whole = Vdl_tokens::mergeTokenListProperties(record, system);
      // Every key of the merged maps, each alone, and a key neither holds.
      for (U_symbol* part : {S::product.get(), S::first.get(), S::firstToken.get()}) {
        // The list is seeded with the key that neither side holds, so the comparison also covers a
        // lookup that finds nothing in either record.
        std::vector<U_symbol*> keys{S::isWith.get()};
        for (U_mapIterator it = whole[part].getMapZ()->begin(); !it.atEnd(); it.next())
          if (it.getKey().isSymbol()) keys.push_back(it.getKey().getSymbolZ());
        for (U_symbol* key : keys) {
          INFO(u8(text) << ": " << u8(part->name_) << " " << u8(key->name_));
          // Both operands are cut to the one key before they are merged. The result has to agree
          // with the full merge at that key, since a caller that needs few keys could otherwise
          // get another answer from the cheaper way.
          const U_val cut = Vdl_tokens::mergeTokenListProperties(Vdl_tokens::newRecordOfKeys(record, {key}),
                                                                 Vdl_tokens::newRecordOfKeys(system, {key}));
          CHECK(shown(U_val::access(U_val(), cut, {U_val(part), U_val(key)})) ==
                shown(U_val::access(U_val(), whole, {U_val(part), U_val(key)})));
          // Agreement alone would also hold if newRecordOfKeys cut nothing; the length shows that
          // the other keys are gone.
          CHECK(cut[part].getMapZ()->length() <= 1);
        }
      }
      // The cut applies to the three maps only; the token list of the record stays whole.
      CHECK(shown(Vdl_tokens::newRecordOfKeys(whole, {S::tip.get()})[S::tokens.get()]) ==
            shown(whole[S::tokens.get()]));
    }
  }
}
