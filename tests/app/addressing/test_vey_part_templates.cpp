// Part templates from typed descriptions (the shipped vocabulary's parser),
// part types of part-type cells, rack part rows and nominal durations.
#include <catch.hpp>

#include <string>

#include "app/addressing/vey_part_templates.h"
#include "k/win32/k_win32_platform.h"
#include "test_support.h"
#include "u/self_test_table.h"
#include "u/text/u_reader.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"
#include "vdl/vdl_builder.h"

using namespace Vey_functions;

namespace {

// A builder of the shipped vocabulary on the desktop platform.
struct ShippedBuilder {
  // This struct owns the platform: the builder is initialised with it and the destructor gives it
  // back.
  K_platformApi* platform = newWin32Platform();
  Vdl_builder builder;
  ShippedBuilder() {
    // A failed REQUIRE throws out of the constructor, so no test goes on with a half-made builder.
    // The platform comes first because init receives it.
    REQUIRE(platform);
    REQUIRE(builder.init(platform) == 0);
  }
  ~ShippedBuilder() { K_platformApi::releasePlatform(&platform); }
  // A copy would hold the same platform pointer, and its destructor would release that platform a
  // second time.
  ShippedBuilder(const ShippedBuilder&) = delete;
  ShippedBuilder& operator=(const ShippedBuilder&) = delete;
};

std::string textAt(const U_val& map, U_symbol* key) {
  U_val v = U_val::access(U_val(), map, {U_val(key)});
  if (v.isSymbol()) return u8(v.getSymbolZ()->name_);
  const char16_t* units = v.stringOrArrayStringBuffer();
  return units ? u8(units) : std::string("<none>");
}

// Wraps partTypeFromDescription for the table below. The result starts as the error symbol, so a
// call that returned 0 without writing would show as "error" and not pass for "undefined".
std::string partTypeOf(const char16_t* text) {
  U_val out(S::error.get());
  // An unknown word is not a failure of the call: "zzz" also returns 0 and is told apart only by
  // the :hint symbol in the result.
  REQUIRE(partTypeFromDescription(&out, text) == 0);
  return out.isUndefined() ? "undefined" : u8(out.getSymbolZ()->name_);
}

}  // namespace

TEST_CASE("Built-in self-test of part templates", "[selfTests]") {
  static const SelfTestEntry kTests[] = {
      {u"Vey_functions::testnewPartTemplateFromInputDescription()", &testnewPartTemplateFromInputDescription},
  };
  checkSelfTests(kTests);
}

// Each row gives a typed text and the exact vdl, part type and sometimes description expected of
// it. Where a cake text states no shot count the vdl has 10 shots, even if the row string is as
// short as "ab". Letters go to the colours in order, (a) Red + (b) Blue, unless the text assigns
// them itself, as the row with (d) to (a) does.
TEST_CASE("part templates: texts and part types of typed descriptions", "[addressing][partTemplates]") {
  ShippedBuilder shipped;
  struct Case {
    const char16_t* description;
    const char* vdl;
    const char* description2;  // null: not checked
    const char* partType;
  };
  const Case cases[] = {
      {u"5 shot peony", "5 Shot Peony Cake (1 Row)", nullptr, "cake"},
      {u"1 shot candle peony", "Peony Candle", nullptr, "single_shot"},
      {u"candle peony", "Peony Candle", nullptr, "single_shot"},
      {u"5 shot candle peony", "5 Shot Peony Candle", nullptr, "candle"},
      {u"1 shot peony", "Peony Single Shot", nullptr, "single_shot"},
      // "single shot" as "1 shot", however it is written and in each
      // language that has the words.
      {u"SINGLE SHOT Peony", "Peony Single Shot", "Peony Single Shot", "single_shot"},
      {u"single-shot peony", "Peony Single Shot", nullptr, "single_shot"},
      {u"tir unique pivoine", "Peony Single Shot", "Pivoine Single Shot", "single_shot"},
      {u"tiro unico peonia", "Peony Single Shot", "Peonia Single Shot", "single_shot"},
      {u"disparo unico peonia", "Peony Single Shot", "Peonia Single Shot", "single_shot"},
      {u"einzelschuss paeonie", "Peony Single Shot", "Paeonie Single Shot", "single_shot"},
      {u"Red + blue Cake 1 row fan Row 1 ab", "10 Shot Cake (a) Red + (b) Blue Fan, 1 Row (ab)",
       "10 Shot Cake Red + Blue Fan", "cake"},
      {u"Red + blue Cake 1 Row ab", "10 Shot Cake (a) Red + (b) Blue, 1 Row (ab)", "10 Shot Cake Red + Blue", "cake"},
      {u"Red + blue Cake Row 1 ab", "10 Shot Cake (a) Red + (b) Blue, 1 Row (ab)", "10 Shot Cake Red + Blue", "cake"},
      {u"Red + blue Cake 1 row fnr", "10 Shot Cake Red + Blue Fnr (1 Row)", "10 Shot Cake Red + Blue Fnr", "cake"},
      {u"red (d) + blue  (c) + yellow (b) + green (a) cake rows aaa bbb bd bb",
       "10 Shot Cake (d) Red + (c) Blue + (b) Yellow + (a) Green, 4 Rows, Row 1 (aaa), Row 2 (bbb), Row 3 (bd), Row 4 "
       "(bb)",
       "10 Shot Cake (d) Red + (c) Blue + (b) Yellow + (a) Green", "cake"},
  };
  for (const Case& c : cases) {
    INFO(u8(c.description));
    U_val t = newPartTemplateFromInputDescription(shipped.builder, c.description);
    // The vdl is in English whatever language was typed, while the description keeps the typed
    // word: "tir unique pivoine" gives "Peony Single Shot" here and "Pivoine Single Shot" below.
    CHECK(textAt(t, S::vdl.get()) == c.vdl);
    // The null test must come first, since comparing a std::string with a null pointer is
    // undefined.
    if (c.description2) CHECK(textAt(t, S::description.get()) == c.description2);
    // The shot count and the words decide together: "5 shot peony" is a cake, "5 shot candle
    // peony" a candle, and "1 shot candle peony" a single shot.
    CHECK(textAt(t, S::partType.get()) == c.partType);
  }
}

TEST_CASE("part templates: sizes, devices, braced suffixes and blanks", "[addressing][partTemplates]") {
  ShippedBuilder shipped;
  // An inch sign and a number the parser cannot use stay out of the text.
  U_val apple = newPartTemplateFromInputDescription(shipped.builder, u" apple :  3\" red peony");
  // The 3 must not turn into a device count, nor the word before the colon into a part number.
  CHECK(U_val::access(U_val(), apple, {U_val(S::numDevices.get())}) == U_val(1));
  CHECK(U_val::access(U_val(), apple, {U_val(S::partNumber.get())}).isUndefined());
  std::string vdl = textAt(apple, S::vdl.get());
  INFO(vdl);
  CHECK(vdl.find('3') == std::string::npos);
  CHECK(vdl.find('"') == std::string::npos);
  // The search leaves out the first letter so that it finds both "banana" and "Banana"; the vdl
  // capitalises words.
  CHECK(textAt(newPartTemplateFromInputDescription(shipped.builder, u" apple :  3' ' banana peony"), S::vdl.get())
            .find("anana") == std::string::npos);

  // Millimetres when the text names them, else inches to the hundredth.
  U_val mm = newPartTemplateFromInputDescription(shipped.builder, u"75mm red peony");
  REQUIRE(U_val::access(U_val(), mm, {U_val(S::size.get())}).isNumber());
  // 75 mm is 75 x 1000 = 75000 and 3 inches below are 3 x 25400 = 76200. The expected values carry
  // a further .2 for sizes in millimetres and .1 for sizes in inches.
  CHECK(U_val::access(U_val(), mm, {U_val(S::size.get())}).doublePermissiveZ() == Approx(75000.2));
  U_val inches = newPartTemplateFromInputDescription(shipped.builder, u"3 in red peony");
  REQUIRE(U_val::access(U_val(), inches, {U_val(S::size.get())}).isNumber());
  CHECK(U_val::access(U_val(), inches, {U_val(S::size.get())}).doublePermissiveZ() == Approx(76200.1));

  // The language guess, a duration in steps of 10 ms and a height to the tenth.
  CHECK(textAt(inches, S::languageGuess.get()) == "english");
  // The text states no duration, so only the type and the 10 ms step can be checked, not a value.
  REQUIRE(U_val::access(U_val(), inches, {U_val(S::duration.get())}).isInt());
  CHECK(U_val::access(U_val(), inches, {U_val(S::duration.get())}).getIntZ() % 10 == 0);
  REQUIRE(U_val::access(U_val(), inches, {U_val(S::height.get())}).isNumber());
  double height = U_val::access(U_val(), inches, {U_val(S::height.get())}).doublePermissiveZ();
  // Ten times the height must already be a whole number: 76.2 gives 762 on both sides, but 76.25
  // would give 762.5 against 763. Approx is needed because tenths have no exact binary form.
  CHECK(height * 10 == Approx(std::floor(height * 10 + 0.5)));

  // A braced block is cut out and put back at the end of the vdl.
  U_val braced = newPartTemplateFromInputDescription(shipped.builder, u"red peony {abc}");
  std::string bracedVdl = textAt(braced, S::vdl.get());
  // The suffix " {abc}" is six characters with its blank, so a longer vdl proves that some text
  // stands in front of it.
  CHECK(bracedVdl.size() > 6);
  CHECK(bracedVdl.substr(bracedVdl.size() - 6) == " {abc}");

  // Cakes list their components' part types.
  U_val cake = newPartTemplateFromInputDescription(shipped.builder, u"5 shot peony");
  // rfind with start position 0 can match only at the beginning, so this is a prefix test; the
  // component types after "cake" are left open.
  CHECK(textAt(cake, S::formattedPartTypeAndComponentTypes.get()).rfind("cake", 0) == 0);
  CHECK(textAt(newPartTemplateFromInputDescription(shipped.builder, u"1 shot candle peony"),
               S::formattedPartTypeAndComponentTypes.get())
            .rfind("single_shot", 0) == 0);
  // A plain "red peony" has no components to list, so the key is absent. The temporary template
  // lives until the end of the whole expression, which keeps the map pointer valid through the
  // chain.
  CHECK(newPartTemplateFromInputDescription(shipped.builder, u"red peony")
            .getMapZ()
            ->valAtKey(S::formattedPartTypeAndComponentTypes.get())
            .isUndefined());

  // Blank texts give an empty map, not an undefined value, so a caller can look up keys without
  // testing the type first.
  for (const char16_t* blank : {u"", u"  ", u"\t\n "}) {
    U_val empty = newPartTemplateFromInputDescription(shipped.builder, blank);
    REQUIRE(empty.isMap());
    CHECK(empty.getMapZ()->count_ == 0);
  }
  // A builder that was never initialised gives the same empty map as a blank text.
  Vdl_builder noParser;
  CHECK(newPartTemplateFromInputDescription(noParser, u"red peony").getMapZ()->count_ == 0);
}

TEST_CASE("part templates: the explicit duration handed out", "[addressing][partTemplates]") {
  ShippedBuilder shipped;
  // The error symbol marks the output as not yet written. The text states no duration, so the
  // check asks only that the call replaced the marker, whatever the value.
  U_val explicitDuration(S::error.get());
  newPartTemplateFromInputDescription(shipped.builder, u"red peony", &explicitDuration);
  CHECK(explicitDuration != U_val(S::error.get()));
  // The early way out for a blank text must write the output too, or the caller would keep the
  // value of an earlier call.
  U_val stale(S::error.get());
  newPartTemplateFromInputDescription(shipped.builder, u"", &stale);
  CHECK(stale.isUndefined());
}

TEST_CASE("part types of part-type texts", "[addressing][partTemplates]") {
  struct Case {
    const char16_t* text;
    const char* partType;
  };
  // The table below stores c_str() pointers into these two strings, so they must be declared
  // before it and stay unchanged while it is used.
  const std::u16string longText(100, u'x');
  // 98 blanks and 4 letters make 102 characters, more than the 100 of longText, and still mean
  // cake: leading blanks do not count against the text.
  const std::u16string paddedCake = std::u16string(98, u' ') + u"cake";
  // Blanks in front and letter case are ignored, but the rest must match as a whole: "  SS" is a
  // single shot, while "ssx" and "cake (5)" give :hint. A blank text is a third outcome,
  // undefined, and not a hint.
  const Case cases[] = {
      {u"ss", "single_shot"},      {u"  SS", "single_shot"},
      {u"ssx", ":hint"},           {u"cake (5)", ":hint"},
      {u"Cake", "cake"},           {u"single", "single_shot"},
      {u"roman", "candle"},        {u"Bundle", "candle"},
      {u"peony", "shell"},         {u"crossette", "shell"},
      {u"fountain", "ground"},     {u"lance", "other_effect"},
      {u"rocket", "rocket"},       {u"mine", "mine"},
      {u"meteor", "comet"},        {u"not", "not_an_effect"},
      {u"flame", "flame"},         {u"rack", "rack"},
      {u"zzz", ":hint"},           {u"", "undefined"},
      {u" \t\n", "undefined"},     {u"caf\u00e9 cake", ":hint"},
      {longText.c_str(), ":hint"}, {paddedCake.c_str(), "cake"},
  };
  for (const Case& c : cases) {
    INFO(u8(c.text));
    CHECK(partTypeOf(c.text) == c.partType);
  }

  U_val args = U::read(u"[\"roman candle\" ignored]");
  // Only the first element counts; the second is there to show that it has no effect.
  CHECK(readOptionalPartType(args.getArrayZ()) == U_val(S::candle.get()));
  args = U::read(u"[\"  \" ignored]");
  CHECK(readOptionalPartType(args.getArrayZ()).isUndefined());
  args = U::read(u"[cake ignored]");
  // The element must be a text. The symbol cake gives :hint although the text "cake" would be
  // recognised, and so does the number 5 below.
  CHECK(readOptionalPartType(args.getArrayZ()) == U_val(S::kw_hint.get()));
  args = U::read(u"[5 ignored]");
  CHECK(readOptionalPartType(args.getArrayZ()) == U_val(S::kw_hint.get()));
}

TEST_CASE("rack part templates", "[addressing][partTemplates]") {
  // The description comes from the symbol passed in, while the vdl is the typed text with the
  // blanks around it removed.
  U_val rack = newRackPartTemplate(u"  10 tubes  ", U::internSymbol(u"My rack"));
  CHECK(textAt(rack, S::description.get()) == "My rack");
  CHECK(U_val::access(U_val(), rack, {U_val(S::partType.get())}) == U_val(S::rack.get()));
  CHECK(textAt(rack, S::vdl.get()) == "10 tubes");
  REQUIRE(U_val::access(U_val(), rack, {U_val(S::numTubes.get())}).isInt());
  REQUIRE(U_val::access(U_val(), rack, {U_val(S::size.get())}).isNumber());
  // Three inches when the description names no size.
  CHECK(U_val::access(U_val(), rack, {U_val(S::size.get())}).doublePermissiveZ() == Approx(76200.1));

  // A count and a size written in front of the structure are the rack's.
  struct Counted {
    const char16_t* description;
    int numTubes;
    double size;
  } counted[] = {{u"50mm 3 tubes", 3, 50000.2},
                 {u"50mm (3) (4)", 7, 50000.2},
                 {u"1 tube", 1, 76200.1},
                 {u"(3 x 40mm 5 10 15) (4 x 40mm)", 7, 40000.2}};
  for (const Counted& c : counted) {
    INFO(u8(c.description));
    // The tube counts of all groups are added: "(3) (4)" gives 3 + 4 = 7. In "(3 x 40mm 5 10 15)
    // (4 x 40mm)" the numbers after the size are not tubes, so the sum is 7 again. "1 tube" names
    // no size and falls back to three inches.
    U_val part = newRackPartTemplate(c.description, nullptr);
    CHECK(U_val::access(U_val(), part, {U_val(S::numTubes.get())}) == U_val(c.numTubes));
    CHECK(U_val::access(U_val(), part, {U_val(S::size.get())}).doublePermissiveZ() == Approx(c.size));
  }

  U_val blank = newRackPartTemplate(u" ", nullptr);
  CHECK(U_val::access(U_val(), blank, {U_val(S::description.get())}).isUndefined());
  CHECK(textAt(blank, S::vdl.get()).empty());
  CHECK(U_val::access(U_val(), blank, {U_val(S::numTubes.get())}).isUndefined());
  // The three-inch default applies only when there is a description; a blank one leaves the size
  // undefined.
  CHECK(U_val::access(U_val(), blank, {U_val(S::size.get())}).isUndefined());
}

TEST_CASE("nominal durations of descriptions", "[addressing][partTemplates]") {
  ShippedBuilder shipped;
  // Starting from -5 makes an output that was never written fail both checks below, as it is
  // neither positive nor a multiple of 10.
  int32_t ms = -5;
  REQUIRE(nominalDurationFromDescription(&ms, shipped.builder, u"red peony", -1) == 0);
  CHECK(ms > 0);
  CHECK(ms % 10 == 0);
  // A stated duration of 1.234 s, to the nearest 10 ms.
  REQUIRE(nominalDurationFromDescription(&ms, shipped.builder, u"1.234s red comet", -1) == 0);
  CHECK(ms == 1230);
  REQUIRE(nominalDurationFromDescription(&ms, shipped.builder, u"1.235s red comet", 3) == 0);
  // 1.235 s lies halfway between 1230 and 1240 ms and goes up, while 1.234 s above goes down to
  // 1230.
  CHECK(ms == 1240);
  U_val stated = newPartTemplateFromInputDescription(shipped.builder, u"1.234s red comet");
  // The template must round a stated duration just as nominalDurationFromDescription does, so that
  // both report 1230 for the same text.
  CHECK(stated.getMapZ()->valAtKey(S::duration.get()) == U_val(1230));
  Vdl_builder noParser;
  int32_t untouched = -5;
  CHECK(nominalDurationFromDescription(&untouched, noParser, u"red peony", -1) == 1);
  // On failure the output keeps its old value, so the return code alone tells whether it may be
  // used.
  CHECK(untouched == -5);
}
