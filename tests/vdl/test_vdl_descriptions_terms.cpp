// Term recognition and missing row numbers: compact row words, the word a
// vocabulary word stands for, and the rewrites on small dictionaries.
#include "vdl/descriptions/vdl_descriptions.h"
#include "vdl/vdl_functions.h"
#include "vdl_test_support.h"

// Checks the scanner for compact row words, the lookup of the word behind a translation, and the
// functions that add row numbers or a with-word. The first cases use dictionaries of a few
// entries, so that an expected result follows from entries in plain sight. The last case uses the
// shipped vocabulary and compares the lists of one shared TokenLists with lists read singly from
// the same text. Returned lists are emptied between requests there, because a later request must
// not see what a caller did to an earlier list.
TEST_CASE("compact row words of two components", "[vdl_terms]") {
  struct Case {
    const char16_t* word;
    int run;  // -1: refused
  } cases[] = {
      {u"ab", 2},         {u"a", -1},       {u"a*", 1},        {u"ab/fnt", 2},   {u"ab/fnt*", 2},
      {u"ab/fnt/1.5", 2}, {u"ab/xyz", -1},  {u"ab/6/fnt", -1}, {u"2/2in/ab", 2}, {u"2/ab", 2},
      {u"2/2", -1},       {u"2/2mm/ab", 2}, {u"2/2/ab", 2},    {u"ab/2.0", 2},   {u"ab/2.0*", 2},
      {u"abc", -1},       {u"ab/FNT", -1},  {u"ab/fn", -1},    {u"", -1},        {u"ab/fnt/", -1},
  };
  for (const Case& c : cases) {
    std::u16string word(c.word);
    // Starts at 7, a value no case expects, so a refused word must be seen to set -1 and not just
    // leave the number alone.
    int run = 7;
    // With 2 and 2 as bounds, ab passes while a and abc are refused. The starred a* passes with a
    // run of 1.
    bool accepted = Vdl_functions::scanRowDescriptionWord(word.c_str(), word.size(), nullptr, 2, 2, &run);
    INFO(u8(c.word));
    CHECK(accepted == (c.run >= 0));
    CHECK(run == c.run);
  }
  int run = 0;
  // Declared labels count beside a and b; the length bounds the word.
  CHECK(Vdl_functions::scanRowDescriptionWord(u"abk", 3, u"k", 2, 2, &run));
  // The declared k joins a and b, so the run is 3. Without declared labels the three letters abc
  // are refused, as the last check shows.
  CHECK(run == 3);
  // The length of 2 ends the scan before the space, so the rest of the text plays no part.
  CHECK(Vdl_functions::scanRowDescriptionWord(u"ab cd", 2, nullptr, 2, 2, &run));
  CHECK(run == 2);
  CHECK_FALSE(Vdl_functions::scanRowDescriptionWord(u"abc", 3, nullptr, 2, 2, &run));
}

TEST_CASE("the word a vocabulary word stands for", "[vdl_terms]") {
  auto parser = parserOn(
      u"{[rouge {[language french] [translation red]}] [red {[isTipColor true]}] "
      u"[several {[translation [first second]]}] [first {[translation one]}] [none {[translation []]}] "
      u"[loop {[translation [loop2]]}] [loop2 {[translation [loop]]}]}");
  auto word = [&](const char16_t* w) {
    return shown(Vdl_descriptions::translatedWord(parser->vocabulary(), U_val(U::internSymbol(w))));
  };
  CHECK(word(u"rouge") == "red");
  CHECK(word(u"red") == "red");
  CHECK(word(u"unknown") == "unknown");
  // A list of translations is followed by its first word, and the lookup goes on from there:
  // several leads to first, and first leads to one.
  CHECK(word(u"several") == "one");
  // An empty translation list leads nowhere, so the word stands for itself.
  CHECK(word(u"none") == "none");
  // A cycle ends instead of running for ever.
  std::string cycled = word(u"loop");
  // Either word is accepted, since the rule is that the lookup ends, not where in the circle it
  // stops.
  CHECK((cycled == "loop" || cycled == "loop2"));
  // A value that is not a symbol comes back unchanged.
  CHECK(shown(Vdl_descriptions::translatedWord(parser->vocabulary(), U_val(3))) == "3");
}

TEST_CASE("row numbers of a small vocabulary", "[vdl_terms]") {
  auto parser = parserOn(u"{[torta {[language spanish] [translation cake]}] [cake {[impliesCake true]}]}");
  auto rewritten = [&](const char16_t* text) {
    U_val out(false, Vdl_descriptions::newAddMissingRowNumbers(parser->vocabulary(), text));
    return u8(out.stringOrArrayStringBuffer());
  };
  // The cake word may come through a translation.
  CHECK(rewritten(u"torta aa") == "torta row 1 aa");
  // The row letters must follow the cake word; ahead of it they are left alone.
  CHECK(rewritten(u"aa torta") == "aa torta");
  // The plural is not in the dictionary, so it does not count as a cake word and no row number is
  // added.
  CHECK(rewritten(u"tortas aa") == "tortas aa");
  // The tab and the line break survive, so the new words are put into the text and the text is not
  // rebuilt from tokens. The single b is no row word and gets no number.
  CHECK(rewritten(u"cake\taa\nb") == "cake\trow 1 aa\nb");
}

TEST_CASE("the with-word of a pistil on a small vocabulary", "[vdl_terms]") {
  auto parser = parserOn(
      u"{[pistil {[insidePetal true] [definesDefaultPetalShape true]}] [with {[isWith true]}] "
      u"[peony {[definesDefaultPetalShape true]}] [red {[isTipColor true]}]}");
  auto fixed = [&](const char16_t* text) {
    U_val list = U::read(text);
    Vdl_descriptions::fixPistilWithoutWith(parser->vocabulary(), list);
    return shown(list);
  };
  // The with-word goes before the colour of the pistil, not directly before the word pistil, so
  // that red stays with it. In the next check a with-word earlier in the list is enough to stop
  // this.
  CHECK(fixed(u"[red peony red pistil]") == "[red peony wi red pistil]");
  CHECK(fixed(u"[red with peony red pistil]") == "[red with peony red pistil]");
  // A pistil at the start has nothing before it to be joined to.
  CHECK(fixed(u"[pistil red]") == "[pistil red]");
}

TEST_CASE("token lists of one text equal the single reads", "[vdl_terms]") {
  ShippedParser shipped;
  const Vdl_vocabulary& vocab = shipped.parser->vocabulary();
  struct Ask {
    bool drop, translate;
    int mode;
  };
  // The part template's order first, then each list asked for again.
  const Ask asks[] = {{true, true, 2},  {false, false, 1}, {true, true, 0},   {true, true, 0},
                      {false, true, 0}, {true, false, 1},  {false, false, 1}, {true, true, 2}};
  const char16_t* texts[] = {
      u"",
      u"3 in red peony with green pistil",
      u"red peony blargh zzz Qwerty",
      u"25 shot cake red to green comet, row 1 ab",
      u"gold willow [2 3] and blue",
      u"rouge pivoine w/ crackling",
      u"crossette chain of 5",
      u"mine 2 x 3\" silver ( a ) crackle",
  };
  for (const char16_t* text : texts) {
    for (bool ready : {false, true}) {
      INFO(u8(text) << (ready ? " (ready)" : ""));
      // One object serves all the requests below, while the single reads start from the text each
      // time.
      Vdl_descriptions::TokenLists lists(vocab, ready, text);
      for (const Ask& a : asks) {
        INFO("drop " << a.drop << " translate " << a.translate << " mode " << a.mode);
        U_val shared = lists.newRecognizedTokens(a.drop, a.translate, a.mode);
        U_val single = Vdl_descriptions::newRecognizedTokens(vocab, ready, text, a.drop, a.translate, a.mode);
        REQUIRE(shared.isArray());
        CHECK(shown(shared) == shown(single));
        // A list handed out is the caller's: emptying it, and anything it
        // holds, changes no later list.
        for (uint32_t i = 0; i < shared.length(); ++i)
          if (shared[int(i)].isArray()) shared[int(i)].getArrayZ()->setLength(0);
        shared.getArrayZ()->setLength(0);
      }
      U_val unknown = lists.newUnrecognizedTokens();
      CHECK(shown(unknown) == shown(Vdl_descriptions::newUnrecognizedTokens(vocab, ready, text)));
      // Emptied before the same list is asked for again, so the next check fails if both requests
      // share one array.
      unknown.getArrayZ()->setLength(0);
      CHECK(shown(lists.newUnrecognizedTokens()) == shown(Vdl_descriptions::newUnrecognizedTokens(vocab, ready, text)));
    }
  }
  // The unknown words really are dropped, from both lists that drop them.
  Vdl_descriptions::TokenLists lists(vocab, false, u"red peony blargh");
  CHECK(shown(lists.newUnrecognizedTokens()) == "[blargh]");
  CHECK(shown(lists.newRecognizedTokens(true, true, 0)).find("blargh") == std::string::npos);
  CHECK(shown(lists.newRecognizedTokens(true, true, 2)).find("blargh") == std::string::npos);
  // Without the drop flag blargh stays, which shows that its absence from the lists above comes
  // from the flag.
  CHECK(shown(lists.newRecognizedTokens(false, false, 1)).find("blargh") != std::string::npos);
}
