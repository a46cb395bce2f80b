// The normaliser on long texts and the lone-letter markers.
#include "vdl/tokens/vdl_tokens.h"
#include "vdl_test_support.h"

TEST_CASE("marking lone letters keeps the whole description", "[vdl_parser]") {
  PlatformScope scope;
  Vdl_builder builder;
  REQUIRE(builder.init(scope.platform) == 0);
  std::shared_ptr<Vdl_parser> parser = builder.parser();
  // A letter that starts the text is not alone: the xx keeps every a lone.
  std::u16string text = u"xx ";
  for (int i = 0; i < 150; ++i) text += u"a b ";
  text += u"red peony";
  U_array* ready = Vdl_tokens::newReadyToReadString(parser->vocabulary(), false, text.c_str(), true, true);
  // The text is copied out before the array is released, because the buffer belongs to the array
  // and the caller has to give that back.
  std::string out = u8(ready->stringBuffer());
  U_array::release(ready);
  // Each a became lita, each b a blank, and the end survived.
  CHECK(out.size() >= 150 * 5 + 9);
  CHECK(out.find("xx lita") == 0);
  CHECK(out.rfind("red peony") == out.size() - 9);
  size_t count = 0;
  for (size_t at = out.find("lita"); at != std::string::npos; at = out.find("lita", at + 1)) ++count;
  CHECK(count == 150);
}

TEST_CASE("markLoneLetter marks letters standing alone before the rows", "[vdl_parser]") {
  // Status 1 means that something was marked, 0 that nothing was. A letter at the very start or
  // end is not alone, a capital counts like the small letter, a tilde becomes a blank, and marking
  // stops at row. With a capacity of 8 the result is cut to seven characters and the terminator.
  struct Case {
    const char16_t* text;
    size_t capacity;
    int status;
    const char* expected;
  } cases[] = {
      {u"x a a y", 64, 1, "x lita lita y"},          {u"x A y ~z", 64, 1, "x lita y  z"}, {u"a x a", 64, 0, "a x a"},
      {u"x a row 1 a b", 64, 1, "x lita row 1 a b"}, {u"x a y", 8, 1, "x lita "},         {u"xa ay", 64, 0, "xa ay"},
  };
  for (const Case& c : cases) {
    INFO(u8(c.text));
    // The buffer never has fewer than 64 units, even when the call is told 8, so a write beyond
    // the stated capacity would show in the comparison instead of damaging memory.
    std::vector<char16_t> buffer(std::max<size_t>(c.capacity, 64), 0);
    std::u16string text(c.text);
    std::copy(text.begin(), text.end(), buffer.begin());
    CHECK(Vdl_tokens::markLoneLetter(buffer.data(), c.capacity, u'a', u"lita") == c.status);
    CHECK(u8(buffer.data()) == c.expected);
  }
}

TEST_CASE("the normaliser never fails, whatever it is given", "[vdl_parser]") {
  PlatformScope scope;
  Vdl_builder builder;
  REQUIRE(builder.init(scope.platform) == 0);
  std::shared_ptr<Vdl_parser> parser = builder.parser();
  // Among these are an empty text, unclosed quotes and brackets, a number too large for a double,
  // a character of two UTF-16 units, and factors whose product exceeds a signed 64-bit integer.
  const char16_t* texts[] = {u"",
                             u"'",
                             u"\"",
                             u">>>>",
                             u"a a a a",
                             u"row",
                             u"(((",
                             u"3x",
                             u"*",
                             u"/*/*/*",
                             u"w/ w/ w/",
                             u"1e999 shot",
                             u"\U0001F600 peony",
                             u"d'or d'",
                             u"99999999999x99999999"};
  for (const char16_t* text : texts) {
    // The three low bits of flags stand for the three switches, so each text is tried with all
    // eight combinations.
    for (int flags = 0; flags < 8; ++flags) {
      INFO(u8(text) << " flags " << flags);
      U_array* ready = Vdl_tokens::newReadyToReadString(parser->vocabulary(), flags & 1, text, flags & 2, flags & 4);
      REQUIRE(ready);
      CHECK(ready->isString());
      U_array::release(ready);
    }
  }
  // One text shows two readings of the apostrophe: after the d it gives the marker litdapos, after
  // the x it gives ft.
  CHECK(u8(U_val(false, Vdl_tokens::newReadyToReadString(parser->vocabulary(), false, u"la d'or x'", false, true))
               .getWcsPermissive()) == "la litdapos or x ft");
}

TEST_CASE("seconds words become s, the short ones only after a boundary", "[vdl_parser]") {
  // A word becomes s and blanks in its own space: the seven letters of seconds turn into s and six
  // blanks, the nine of sekundami into a blank, s and seven blanks. A digit or a full stop before
  // sec is boundary enough, the letters of insect are not, and capitals do not match.
  struct Case {
    const char16_t* text;
    const char* expected;  // the length never changes
  } cases[] = {
      {u"3 seconds", "3 s      "},
      {u"3seconde red", "3s       red"},
      {u"2 sec", "2 s  "},
      {u"sec", "s  "},
      {u"2.sec", "2.s  "},
      {u"insect", "insect"},
      {u"2 segundos y 2seg", "2 s        y 2s  "},
      {u"5 sekundami", "5  s       "},
      {u"1 \u0441\u0435\u043A", "1 s  "},
      {u"", ""},
      {u"s", "s"},
      {u"SEC", "SEC"},
  };
  for (const Case& c : cases) {
    INFO(u8(c.text));
    std::u16string text(c.text);
    // The size passed counts the terminator as well, hence the + 1.
    CHECK(Vdl_tokens::convertSecondsWordsToS(text.data(), text.size() + 1) == 0);
    CHECK(u8(text.c_str()) == c.expected);
  }
  CHECK(Vdl_tokens::convertSecondsWordsToS(nullptr, 0) == 1);
}
