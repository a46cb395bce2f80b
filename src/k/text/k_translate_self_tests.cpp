// Built-in self-tests of the translation tables, holes and phrases.
#include "k/text/k_translate.h"
#include "u/base/u_log.h"
#include "u/base/u_unit_test.h"
#include "u/text/u_reader.h"
#include "u/text/u_self_test_checks.h"

namespace K_translate {

namespace {

// A table from the text form of a phrase map.
U_map* newTable(const char16_t* phrases) {
  U_val map = U::read(phrases);
  // Phrases that do not read as a map give an empty table, so the mistake shows up as failed
  // comparisons in the cases.
  return newTranslationTable(map.isMap() ? map.u_.map : nullptr);
}

struct Case {
  const char16_t* text;
  const char16_t* expected;
};

// Each text through translate (phrase false) or translatePhrase (true).
int runCases(const char16_t* phrases, const Case* cases, size_t n, bool phrase) {
  // All cases of a run share one table, so results stored by an earlier case are still there for
  // the later ones.
  U_map* table = newTable(phrases);
  int status = 0;
  // Stops at the first mismatch, whose nonzero status becomes the result; the table is released
  // either way.
  for (size_t i = 0; i < n && status == 0; ++i) {
    if (phrase) {
      U_array* out = translatePhrase(cases[i].text, table);
      status = testWcscmp(out->stringBuffer(), cases[i].expected);
      // translatePhrase returns a new array that must be released for each case, while translate
      // returns an interned text that needs no release.
      U_array::release(out);
    } else {
      status = testWcscmp(translate(cases[i].text, table), cases[i].expected);
    }
  }
  U_map::release(table);
  return status;
}

// The undefined value makes "||grape" an entry that only loses its bars.
const char16_t* kFruit = u"{[\"||apple\" \"pomme\"] [\"||grape\" undefined] [\"||twinkie\" \"Sponge Cake\"]}";
// The keys are the literal pieces beside a hole, such as ") grape", not whole texts, because each
// piece is looked up by itself.
const char16_t* kHoles =
    u"{[\"||apple\" \"pomme\"] [\") grape\" \") grapesy\"] [\"||Unhide columns (\" \"Unhidesy columnssy (\"]}";
// The phrases overlap on purpose: "a", "a b" and "a b c" each have their own translation, so the
// output shows which length was chosen.
const char16_t* kLetters =
    u"{[\"Effect Time\" \"EFFECT TIME\"] [\"Effect\" \"EFFECT\"] [\"a b c\" \"A B C\"] [\"a b\" \"a2 b2\"] "
    u"[\"b c\" \"b2 c2\"] [\"a\" \"a1\"] [\"b\" \"b1\"] [\"c\" \"c1\"]}";

}  // namespace

int testTranslation() {
  const Case words[] = {{u"peach", u"peach"}, {u"||apple", u"pomme"}, {u"||grape", u"grape"}};
  const Case phrases[] = {{u"grape and ||apple pie", u"grape and pomme pie"},
                          {u"   grape  and     ||apple      pie  ", u"   grape  and     pomme      pie  "}};
  if (countWords(u"  dog    ") != 1 || countWords(u"      ") != 0 || countWords(u"  dog cow    ") != 2) return 1;
  // The bitwise or runs both sets even when the first one fails, and the result is 0 only if both
  // pass.
  return runCases(kFruit, words, 3, false) | runCases(kFruit, phrases, 2, true);
}

int testTranslationHoles() {
  // "||Hide columns (" and "||(" have no entries and only lose their bars. The hole "apple" stays
  // as it is because the entry is for "||apple".
  const Case cases[] = {
      {u"||Unhide columns ({{7}})", u"Unhidesy columnssy (7)"},
      {u"||Hide columns ({{7}})", u"Hide columns (7)"},
      {u"||Unhide columns ({{||apple}})", u"Unhidesy columnssy (pomme)"},
      {u"||Unhide columns ({{||apple}}) grape", u"Unhidesy columnssy (pomme) grapesy"},
      {u"||Hide columns ({{||apple}}) grape", u"Hide columns (pomme) grapesy"},
      {u"||({{||apple}}) grape", u"(pomme) grapesy"},
      {u"||({{apple}}) grape", u"(apple) grapesy"},
  };
  return runCases(kHoles, cases, sizeof cases / sizeof cases[0], false);
}

int testFindingLongestTranslatedSequence() {
  // In "a b a b c" the first hit grows to "a b" and ends there, since "a b a" has no entry; the
  // search resumes at the second "a" and reaches "a b c".
  const Case cases[] = {{u"Effect Time", u"EFFECT TIME"},
                        {u"  Effect Time  ", u"  EFFECT TIME  "},
                        {u"a b c a b c", u"A B C A B C"},
                        {u"  a b a b c  ", u"  a2 b2 A B C  "}};
  return runCases(kLetters, cases, sizeof cases / sizeof cases[0], true);
}

int testMultiWordSequnce() {
  // "Effect" has no entry of its own here, so the phrase is found only because the table's limit
  // of two words allows a second try.
  const Case cases[] = {
      {u"Effect Time", u"EFFECT TIME"},
      {u"   Effect Time", u"   EFFECT TIME"},
      {u"   Effect Time   ", u"   EFFECT TIME   "},
      {u"foo   Effect Time  foo ", u"foo   EFFECT TIME  foo "},
      {u"foo   Effect Time   Effect Time  foo   Effect Time ", u"foo   EFFECT TIME   EFFECT TIME  foo   EFFECT TIME "}};
  return runCases(u"{[\"Effect Time\" \"EFFECT TIME\"]}", cases, sizeof cases / sizeof cases[0], true);
}

int testWordAtEnd() {
  // "Effect Effect" has no entry, so the first word is replaced alone and the second is free to
  // begin "Effect Time". A phrase ending in "Effect" checks that extending a hit stops at the last
  // word.
  const Case cases[] = {{u"Effect Effect Time", u"EFFECT EFFECT TIME"},
                        {u"   Effect Time   Effect", u"   EFFECT TIME   EFFECT"},
                        {u"foo   Effect Time  foo Effect Effect ", u"foo   EFFECT TIME  foo EFFECT EFFECT "}};
  return runCases(u"{[\"Effect Time\" \"EFFECT TIME\"] [\"Effect\" \"EFFECT\"]}", cases, sizeof cases / sizeof cases[0],
                  true);
}

}  // namespace K_translate

U_REGISTER_SELF_TEST(K_translate, testTranslation);
U_REGISTER_SELF_TEST(K_translate, testTranslationHoles);
U_REGISTER_SELF_TEST(K_translate, testFindingLongestTranslatedSequence);
U_REGISTER_SELF_TEST(K_translate, testMultiWordSequnce);
U_REGISTER_SELF_TEST(K_translate, testWordAtEnd);
