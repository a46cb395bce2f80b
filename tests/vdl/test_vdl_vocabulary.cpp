// The shipped vocabulary (app/vdl_props.txt) and the loader's checks. Every
// parser issue that adds words extends the first case.
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "child_process.h"
#include "u/value/u_read_budget.h"
#include "vdl/rows/vdl_rows.h"
#include "vdl/stars/vdl_stars.h"
#include "vdl/tokens/vdl_tokens.h"
#include "vdl/vdl_functions.h"
#include "vdl/vdl_value_access.h"
#include "vdl/vocabulary/vdl_vocabulary_check.h"
#include "vdl_test_support.h"

using Vdl_value::at;

namespace {

U_symbol* sym(const char16_t* name) { return U::internSymbol(name); }

// The macros of the settings list, defined below for this one inclusion, stamp each setting with
// one of these kinds, and hasKind turns the kind into a test on the shipped value. A new kind
// needs a macro there, a value here and a case in hasKind.
enum SettingKind { IntSetting, RealSetting, SymbolSetting, ListSetting, CurveSetting };

// The macros build name by joining an empty u"" literal with the stringised macro argument, so it
// is spelled exactly as in the settings list and can be interned as the key to look up.
struct Setting {
  const char16_t* name;
  SettingKind kind;
};

// The one list of settings, as the parser reads them.
const Setting kSettings[] = {
#define VDL_INT_SETTING(name) {u"" #name, IntSetting},
#define VDL_REAL_SETTING(name) {u"" #name, RealSetting},
#define VDL_SYMBOL_SETTING(name) {u"" #name, SymbolSetting},
#define VDL_LIST_SETTING(name) {u"" #name, ListSetting},
#define VDL_CURVE_SETTING(name) {u"" #name, CurveSetting},
#include "vdl/vocabulary/vdl_vocabulary_settings.inc"
#undef VDL_INT_SETTING
#undef VDL_REAL_SETTING
#undef VDL_SYMBOL_SETTING
#undef VDL_LIST_SETTING
#undef VDL_CURVE_SETTING
};

// A curve is a flat list of x and y in turn, at least two points long, whose x strictly increase.
// [0 1 0.5 0 1 1] has the x 0, 0.5 and 1 and passes; [0 1 0 2] fails at index 2, where 0 does not
// exceed 0.
bool isCurve(const U_val& v) {
  // A text is an array too, so it has to be ruled out before its length is taken for a count of
  // numbers.
  if (!v.isArray() || v.getArrayZ()->isString() || v.length() < 4 || v.length() % 2 != 0) return false;
  double previous = 0;
  for (uint32_t i = 0; i < v.length(); ++i) {
    double d = 0;
    if (v.getArrayZ()->getDoubleAtIndex(i, &d) != Ok || !v[int(i)].isNumber()) return false;
    // The negated comparison also refuses an x that is not a number in the floating-point sense,
    // which d <= previous would let through. The first x has nothing before it and may have any
    // value.
    if (i % 2 == 0 && i > 0 && !(d > previous)) return false;
    if (i % 2 == 0) previous = d;
  }
  return true;
}

// CurveSetting is handled by the default branch, so a kind added without a case of its own would
// be tested as a curve.
bool hasKind(const U_val& v, SettingKind kind) {
  switch (kind) {
    case IntSetting: return v.isInt();
    case RealSetting: return v.isNumber();
    case SymbolSetting: return v.isSymbol();
    case ListSetting: return v.isArray() && !v.getArrayZ()->isString();
    default: return isCurve(v);
  }
}

// The shipped vocabulary's text with one piece of it replaced.
std::string shippedWith(const std::string& piece, const std::string& replacement) {
  std::string text = fileText(sourceTreeFile("app/vdl_props.txt"));
  // Only the first occurrence is replaced, so a piece has to be long enough to single out the
  // entry meant. When the shipped file no longer contains it, the test case ends here instead of
  // going on with an unchanged vocabulary.
  size_t at = text.find(piece);
  REQUIRE(at != std::string::npos);
  return text.replace(at, piece.size(), replacement);
}

// A vocabulary file in a scratch folder, read by a builder in its place.
struct ScratchVocabulary {
  // folder has to stay declared before path, because members are initialised in this order and
  // path is built from it. Each object makes its own folder, so test cases do not read one
  // another's files.
  std::string folder = newScratchFolder();
  std::string path = folder + "/vdl_props.txt";
  void write(const std::string& text) const { writeText(path, text); }
  // Writes the text, loads it with a new builder (which must accept the
  // call) and hands back the parser the builder holds afterwards.
  std::shared_ptr<Vdl_parser> parserAfterWriting(K_platformApi* platform, const std::string& text) const {
    write(text);
    // A named string holds the wide path, so the pointer given to the builder stays valid through
    // init.
    const std::u16string widePath = wide(path);
    Vdl_builder builder;
    builder.setVdlPropsPathname(widePath.c_str());
    // init also returns 0 for a refused file as long as a good vocabulary was loaded from this
    // path before. A test of a bad file therefore loads a good one first; without one, this
    // REQUIRE would fail.
    REQUIRE(builder.init(platform) == 0);
    // The builder ends with this function. The parser lives on through its shared pointer, and
    // with it the vocabulary it reads.
    return builder.parser();
  }
};

}  // namespace

TEST_CASE("the shipped vocabulary", "[vdl_vocabulary]") {
  PlatformScope scope;
  // The capture has to exist before init, or an ERROR line of the loader would be missed by the
  // section that looks for one. The test framework runs this part again for each section, so every
  // section has its own builder and log.
  LogCapture log;
  Vdl_builder builder;
  REQUIRE(builder.init(scope.platform) == 0);
  std::shared_ptr<Vdl_parser> parser = builder.parser();
  REQUIRE(parser);
  U_map* dictionary = parser->vocabulary().vdlProps();
  REQUIRE(dictionary);

  SECTION("every entry is a pair with a key of its own") {
    // Starting from -1 tells a check that counted no faults from one that never set the count.
    int faults = -1;
    REQUIRE(checkVdlPropsLines(scope.platform, u"app/vdl_props.txt", true, &faults) == 0);
    CHECK(faults == 0);
  }
  SECTION("the loader's checks pass, and every key is lower case") {
    std::u16string fault;
    CHECK(Vdl_vocabulary::check(U_val(dictionary), &fault) == 0);
    INFO(u8(fault));
    CHECK(fault.empty());
    CHECK(!log.contains("ERROR"));
  }
  SECTION("the 97 settings, each of its kind") {
    U_map* settings = dictionary->mapAtKey(S::SYSTEM_PROPERTIES.get());
    REQUIRE(settings);
    // The number is fixed on purpose of the check: adding or removing a line of the settings list
    // has to be followed here, and the vocabulary has to supply the new setting with its kind.
    CHECK(sizeof(kSettings) / sizeof(kSettings[0]) == 97);
    int curves = 0;
    for (const Setting& s : kSettings) {
      INFO(u8(s.name));
      CHECK(hasKind(settings->valAtKey(sym(s.name)), s.kind));
      // The comparison adds 1 for each curve, so 28 of the 97 settings have to be curves. A curve
      // declared under another macro would change this sum even if its value happened to pass.
      curves += s.kind == CurveSetting;
    }
    CHECK(curves == 28);
    // Every subtype named in each language, the rack's among them.
    U_map* subtypes = settings->mapAtKey(sym(u"subtypeTranslations"));
    REQUIRE(subtypes);
    for (const char16_t* subtype : {u"shell", u"cake", u"candle", u"rack", u"other"}) {
      INFO(u8(subtype));
      U_map* names = subtypes->mapAtKey(sym(subtype));
      REQUIRE(names);
      for (const char16_t* language : {u"english", u"french", u"spanish", u"portuguese", u"german"})
        CHECK(names->symbolAtKey(sym(language)));
    }
  }
  SECTION("what the effect builders and the renderer read") {
    std::u16string fault;
    // This runs the same check that the fault tables further down drive with damaged texts; the
    // lookups after it state directly which maps and numbers have to be there.
    CHECK(Vdl_vocabulary::checkEffectTables(U_val(dictionary), &fault) == 0);
    INFO(u8(fault));
    U_map* defaults = dictionary->mapAtKey(sym(u"SYSTEM_default"));
    REQUIRE(defaults);
    for (const char16_t* key :
         {u"tip", u"charcoalTrail", u"passiveTrail", u"activeTrail", u"fuseTrail", u"fountainTrail", u"report",
          u"breakFlash", u"reportCrackle", u"particleSizeCurveTable"}) {
      INFO(u8(key));
      CHECK(defaults->mapAtKey(sym(key)) != nullptr);
    }
    for (const char16_t* key : {u"shell", u"mamaShell", u"splittingStar", u"mine", u"reportCrackle"}) {
      INFO(u8(key));
      REQUIRE(defaults->mapAtKey(sym(key)));
      // The duration has to be a real: written as 1 without a point it reads as an integer and is
      // refused, as the case of splittingStar further down shows. The star size may be either kind
      // of number.
      CHECK(defaults->mapAtKey(sym(key))->valAtKey(sym(u"breakChildDuration")).isDouble());
      CHECK(defaults->mapAtKey(sym(key))->valAtKey(sym(u"starSize")).isNumber());
    }
    for (const char16_t* key : {u"shell", u"rising", u"mine", u"ground", u"rocket"}) {
      INFO(u8(key));
      REQUIRE(defaults->mapAtKey(sym(key)));
      CHECK(defaults->mapAtKey(sym(key))->valAtKey(sym(u"effectHeight")).isDouble());
      // The range is open at 0 and closed at 1, the same limits that checkEffectTables applies
      // when it refuses 0.0 and 1.5 further down.
      double r = 1.0;
      defaults->mapAtKey(sym(key))->doubleAtKeyPermissive(sym(u"speedReductionAtApogee"), &r);
      CHECK(r > 0);
      CHECK(r <= 1);
    }
    for (const char16_t* record :
         {u"SYSTEM_isShell", u"SYSTEM_isFountain", u"SYSTEM_isInducedTip", u"SYSTEM_isInclusionBreak"}) {
      INFO(u8(record));
      CHECK(dictionary->mapAtKey(sym(record)) != nullptr);
    }
    // The renderer's names: the curve of every default animation, and a
    // colour of three numbers for every colour the builders can produce.
    U_map* settings = dictionary->mapAtKey(S::SYSTEM_PROPERTIES.get());
    U_val named = settings->valAtKey(sym(u"namedCurves"));
    REQUIRE(named.isArray());
    // These four names are accepted although namedCurves does not list them; the names the
    // vocabulary itself defines are added after them.
    std::vector<std::string> curveNames = {"zero", "one", "gaussian", "gaussian_sigma"};
    // Each entry of namedCurves is a list that starts with the curve's name, followed by its
    // points.
    for (uint32_t i = 0; i < named.length(); ++i) curveNames.push_back(shown(named[int(i)][0]));
    // Inside this section the lambda hides the function of the same name above: it asks whether a
    // symbol names a known curve, not whether a value is a list of points. A null symbol counts as
    // unknown.
    auto isCurve = [&](U_symbol* name) {
      return name && std::find(curveNames.begin(), curveNames.end(), shown(U_val(name))) != curveNames.end();
    };
    // A default that names no known curve would leave an effect with an animation that cannot be
    // looked up. The last name, constant, is no setting of the vocabulary but is needed all the
    // same.
    for (U_symbol* name :
         {parser->vocabulary().tipAnimationDefault(), parser->vocabulary().shellTipAnimationDefault(),
          parser->vocabulary().flashAnimationDefault(), parser->vocabulary().smokePuffSizeAnimationDefault(),
          parser->vocabulary().smokeDecimationAnimationDefault(),
          parser->vocabulary().breakSmokePuffSizeAnimationDefault(),
          parser->vocabulary().breakSmokeDecimationAnimationDefault(), sym(u"constant")}) {
      INFO(shown(U_val(name)));
      CHECK(isCurve(name));
    }
    U_map* colors = settings->mapAtKey(sym(u"colorMap"));
    REQUIRE(colors);
    for (const char16_t* color :
         {u"gold", u"gold_tip", u"silver", u"white", u"pink", u"red", u"blue", u"green", u"yellow", u"charcoal"}) {
      INFO(u8(color));
      U_val rgb = colors->valAtKey(sym(color));
      REQUIRE(rgb.isArray());
      CHECK(rgb.length() == 3);
    }
  }
  SECTION("the values later examples rely on, as the parser reads them") {
    // Other examples compute with these values, so changing one in the shipped file changes their
    // expected results too. The row limit is checked as a range, 1 to 7, and not as one number.
    CHECK(parser->vocabulary().cakeOrCandleNumShotsDefault() == 10);
    CHECK(parser->vocabulary().instantaneousShotDurationDefault() == 1.0);
    CHECK(parser->vocabulary().cakeFanFullSpreadDegreesDefault() == 60.0);
    CHECK(parser->vocabulary().maxShotsPerRowIfUnspecified() >= 1);
    CHECK(parser->vocabulary().maxShotsPerRowIfUnspecified() <= 7);
    CHECK(parser->vocabulary().chainLengthDefault() > 0);
    CHECK(parser->vocabulary().shellSizeShellHeightCurveTable() != nullptr);
    // Symbols are interned, so comparing the two pointers compares the names.
    CHECK(parser->vocabulary().smokeEmitRateAnimationDefault() == sym(u"C_EmitCurve_Linear"));
  }
  SECTION("the system terms and the test terms") {
    for (const char16_t* term : {u"SYSTEM_default", u"SYSTEM_isShell", u"SYSTEM_isFountain", u"SYSTEM_isInclusionBreak",
                                 u"SYSTEM_isInducedTip", u"SYSTEM_isCakeOrCandle"}) {
      INFO(u8(term));
      CHECK(dictionary->mapAtKey(sym(term)) != nullptr);
    }
    // The comparison is by printed text, so the kind of number counts as well: the terms hold the
    // integer 5, whereas the merged records of the token tests show 5.0.
    struct Term {
      const char16_t* name;
      const char* properties;
    } terms[] = {
        {u"test_foo_050_bar_075", "{[foo 0.5] [bar 0.75]}"},
        {u"test_foo_300_bar_600", "{[foo 3.0] [bar 6.0]}"},
        {u"test_abc5", "{[a 5] [b 5] [c 5]}"},
        {u"test_acd9", "{[a 9] [c 9] [d 9]}"},
        {u"test_submap_foo_350_bar_375_ccc_500", "{[outside 2.5] [submap {[foo 3.5] [bar 3.75] [ccc 5.0]}]}"},
        {u"test_submap_foo_200_bar_300_ddd_600", "{[outside 3.5] [submap {[foo 2.0] [bar 3.0] [ddd 6.0]}]}"},
    };
    for (const Term& t : terms) {
      INFO(u8(t.name));
      CHECK(shown(dictionary->valAtKey(sym(t.name))) == t.properties);
    }
  }
  SECTION("units, piece words and joining words") {
    // The whole property map is compared, so an additional property on one of these words fails as
    // surely as a missing one. The factors are metres per unit: an inch is 0.0254 and a foot
    // 0.3048. Inches and millimetres give a calibre, feet a height.
    struct Term {
      const char16_t* name;
      const char* properties;
    } terms[] = {
        {u"in", "{[isPieceTokenIfFollowsNumber true] [isPartToken true] [caliberMeters 0.0254]}"},
        {u"mm", "{[isPieceTokenIfFollowsNumber true] [isPartToken true] [caliberMeters 0.001]}"},
        {u"ft", "{[isPieceTokenIfFollowsNumber true] [isPartToken true] [heightMeters 0.3048]}"},
        {u"s", "{[isPieceTokenIfFollowsNumber true] [isPartToken true] [isSeconds true]}"},
        {u"prefire", "{[isPieceTokenIfFollowsNumber true] [prefireSeconds 1.0]}"},
        {u"foot", "{[translation ft]}"},
        {u"inch", "{[translation in]}"},
        {u"/", "{[isSlash true]}"},
        {u"*", "{[isAsterisk true]}"},
        {u"+", "{[isPlus true]}"},
        {u"&", "{[isAmpersand true]}"},
        {u"and", "{[isAnd true]}"},
        {u"to", "{[isTo true]}"},
        {u"wi", "{[isWith true]}"},
    };
    for (const Term& t : terms) {
      INFO(u8(t.name));
      CHECK(shown(dictionary->valAtKey(sym(t.name))) == t.properties);
    }
    // Each word has to be a piece word and also carry the property that tells which piece it is,
    // since isPieceToken alone would not tell a cake from a candle.
    struct Piece {
      const char16_t* name;
      const char16_t* property;
    } pieces[] = {{u"shot", u"isShot"},          {u"row", u"isRow"},          {u"cake", u"impliesCake"},
                  {u"candle", u"impliesCandle"}, {u"chain", u"impliesChain"}, {u"fan", u"isPieceToken"}};
    for (const Piece& p : pieces) {
      INFO(u8(p.name));
      CHECK(Vdl_tokens::tokenHasProperty(parser->vocabulary(), U_val(sym(p.name)), S::isPieceToken.get()));
      CHECK(Vdl_tokens::tokenHasProperty(parser->vocabulary(), U_val(sym(p.name)), sym(p.property)));
    }
    CHECK(Vdl_tokens::tokenHasProperty(parser->vocabulary(), U_val(sym(u"row")),
                                       S::impliesRemainingTokensAreRowDescriptionAndNotToBeTranslated.get()));
    // A part's effect text drops its shot and row words, not its cake word.
    for (const char16_t* part : {u"shot", u"row", u"tir", u"tiros", u"schuss"})
      CHECK(Vdl_tokens::tokenHasProperty(parser->vocabulary(), U_val(sym(part)), S::isPartToken.get()));
    CHECK_FALSE(Vdl_tokens::tokenHasProperty(parser->vocabulary(), U_val(sym(u"cake")), S::isPartToken.get()));
    // "single shot" is a piece and part word that the parse reads as
    // "1 shot"; in the other languages it translates to it.
    CHECK(shown(dictionary->valAtKey(sym(u"single_shot"))) ==
          "{[isPieceToken true] [isPartToken true] [translation [1 shot]] [reformulation true]}");
    for (const char16_t* single : {u"tir_unique", u"tiro_unico", u"disparo_unico", u"einzelschuss"}) {
      INFO(u8(single));
      CHECK(dictionary->mapAtKey(sym(single)));
      // The path goes from the dictionary through the word to its translation; a missing step
      // gives the undefined default, which is unequal to the symbol and fails the check.
      CHECK(U_val::access(U_val(), U_val(dictionary), {U_val(sym(single)), U_val(S::translation.get())}) ==
            U_val(S::single_shot.get()));
      CHECK(Vdl_tokens::tokenHasProperty(parser->vocabulary(), U_val(sym(single)), S::isPieceToken.get()));
    }
    for (const char16_t* term : {u"gold_tip", u"slightly_thin_flow", u"slightly_thick_sparks", u"slightly_big", u"red",
                                 u"peony", u"crackle_flowers", u"no_trail"}) {
      INFO(u8(term));
      CHECK(dictionary->mapAtKey(sym(term)) != nullptr);
    }
    // These two have to stay out of the vocabulary. The category test of the token lists uses pony
    // as a word without effect, and that example would lose its point if the word became a term.
    CHECK(dictionary->mapAtKey(sym(u"pony")) == nullptr);
    CHECK(dictionary->mapAtKey(sym(u"slightly_banana")) == nullptr);
  }
  SECTION("the words of shot categories, each row's assignment") {
    // The lacks column matters as much as has: these words decide a shot's category, and a
    // property too many can decide it wrongly. Ring defines only the final petal shape and peony
    // only the default one, while crossette alone among the petal words here is also ambiguous
    // about being aerial.
    struct Term {
      const char16_t* name;
      std::vector<const char16_t*> has;
      std::vector<const char16_t*> lacks;
    } terms[] = {
        {u"ring", {u"definesFinalPetalShape"}, {u"definesDefaultPetalShape"}},
        {u"chrysanthemum", {u"definesDefaultPetalShape"}, {u"impliesAerialAmbiguous"}},
        {u"brocade", {u"definesDefaultPetalShape"}, {u"impliesAerialAmbiguous"}},
        {u"willow", {u"definesDefaultPetalShape"}, {u"impliesAerialAmbiguous"}},
        {u"peony", {u"definesDefaultPetalShape"}, {u"impliesAerialAmbiguous"}},
        {u"crossette", {u"definesDefaultPetalShape", u"impliesAerialAmbiguous"}, {}},
        {u"comet", {u"impliesRisingCategoryConditionally"}, {}},
        {u"rising", {u"impliesRisingCategoryConditionally"}, {}},
        {u"tail", {u"impliesRisingCategoryConditionally"}, {}},
        {u"mine", {u"impliesMineConditionally"}, {}},
        {u"aerial", {u"isAerialDesignation"}, {}},
        {u"salute", {u"impliesSalute"}, {}},
        {u"report", {u"impliesReport"}, {u"impliesSalute"}},
    };
    for (const Term& t : terms) {
      INFO(u8(t.name));
      for (const char16_t* p : t.has)
        CHECK(Vdl_tokens::tokenHasProperty(parser->vocabulary(), U_val(sym(t.name)), sym(p)));
      for (const char16_t* p : t.lacks)
        CHECK_FALSE(Vdl_tokens::tokenHasProperty(parser->vocabulary(), U_val(sym(t.name)), sym(p)));
    }
    // Colour words decide no category: red alone rises in a cake.
    for (const char16_t* color : {u"red", u"blue", u"green", u"yellow", u"gold", u"silver"}) {
      INFO(u8(color));
      U_map* properties = dictionary->mapAtKey(sym(color));
      REQUIRE(properties);
      // Every key of the colour is examined, so a property added later is caught without being
      // listed here. rfind with position 0 tests for the prefix "implies"; the petal shapes are
      // looked for anywhere in the key, because they follow "definesDefault" or "definesFinal".
      for (U_mapIterator it = properties->begin(); !it.atEnd(); it.next()) {
        std::string key = shown(it.getKey());
        CHECK(key.rfind("implies", 0) != 0);
        CHECK(key.find("PetalShape") == std::string::npos);
        CHECK(key != "isAerialDesignation");
      }
    }
  }
  SECTION("the words of phrases") {
    // The three transition words differ in their starting state: crossette has none of the
    // from-properties, shuttle starts from dark, and cycas is thick with a trail. Gold and silver
    // are trail colours and expressly not tip colours, so an entry that claimed both would fail.
    struct Term {
      const char16_t* name;
      std::vector<const char16_t*> has;
      std::vector<const char16_t*> lacks;
    } terms[] = {
        {u"crossette", {u"requiresTransition"}, {u"fromDarkDefault", u"fromThick", u"fromTrail"}},
        {u"shuttle", {u"requiresTransition", u"fromDarkDefault"}, {u"fromThick"}},
        {u"cycas", {u"requiresTransition", u"fromThick", u"fromTrail"}, {u"fromDarkDefault"}},
        {u"crackle_flowers", {u"impliesReport"}, {u"isTipColor", u"isTrailColor"}},
        {u"strobing", {u"isTipExtra"}, {u"isTrailColor", u"isTrailExtra"}},
        {u"flashing", {u"isTipExtra"}, {u"isTrailColor", u"isTrailExtra"}},
        {u"gold", {u"isTrailColor"}, {u"isTipColor", u"isTipExtra"}},
        {u"silver", {u"isTrailColor"}, {u"isTipColor", u"isTipExtra"}},
        {u"crackling", {u"isTrailExtra"}, {u"isTipColor", u"isTipExtra", u"isTrailColor"}},
        {u"no_trail", {u"isTrailCanceller"}, {}},
        {u"pistil", {u"insidePetal"}, {}},
        {u"thick", {u"isTrailAdjustment"}, {u"isTipExtra", u"isTipColor"}},
    };
    for (const Term& t : terms) {
      INFO(u8(t.name));
      for (const char16_t* p : t.has)
        CHECK(Vdl_tokens::tokenHasProperty(parser->vocabulary(), U_val(sym(t.name)), sym(p)));
      for (const char16_t* p : t.lacks)
        CHECK_FALSE(Vdl_tokens::tokenHasProperty(parser->vocabulary(), U_val(sym(t.name)), sym(p)));
    }
    for (const char16_t* color : {u"red", u"blue", u"green", u"yellow"})
      CHECK(Vdl_tokens::tokenHasProperty(parser->vocabulary(), U_val(sym(color)), S::isTipColor.get()));
    U_val colors;
    // Status 0 says that the term has the property. The value has to be a list of at least three
    // entries, each itself a tip colour, because a word such as variegated stands for several
    // colours at once.
    REQUIRE(Vdl_tokens::tokenProperty(parser->vocabulary(), U_val(sym(u"variegated")), S::multipleTipColors.get(),
                                      &colors) == 0);
    REQUIRE(colors.isArray());
    CHECK(colors.length() >= 3);
    for (uint32_t i = 0; i < colors.length(); ++i)
      CHECK(Vdl_tokens::tokenHasProperty(parser->vocabulary(), colors[int(i)], S::isTipColor.get()));
  }
  SECTION("words of other languages translate to terms") {
    int french = 0, spanish = 0;
    for (U_mapIterator it = dictionary->begin(); !it.atEnd(); it.next()) {
      U_val value = it.getValue();
      // Entries without a language are passed over; every tagged one is checked below, whatever
      // its language, although only French and Spanish are counted.
      if (!value.isMap() || !value.getMapZ()->containsKey(S::language.get())) continue;
      U_val language = value.getMapZ()->valAtKey(S::language.get());
      french += language == U_val(sym(u"french"));
      spanish += language == U_val(sym(u"spanish"));
      U_val translation = value.getMapZ()->valAtKey(S::translation.get());
      INFO(shown(it.getKey()));
      // The translation has to be one symbol that is itself a term. A list would stop the test
      // case here, and a misspelt target would fail the lookup after it.
      REQUIRE(translation.isSymbol());
      CHECK(dictionary->mapAtKey(translation.getSymbolZ()) != nullptr);
    }
    // The lower bounds keep the loop from passing when it skipped everything, for instance after a
    // change of the language key.
    CHECK(french >= 2);
    CHECK(spanish >= 2);
  }
  SECTION("the words of breaks, colours, tips and trails") {
    struct Term {
      const char16_t* name;
      std::vector<const char16_t*> has;
    } terms[] = {
        {u"ring", {u"outsidePetal", u"definesFinalPetalShape"}},
        {u"pistil", {u"insidePetal"}},
        {u"shell_of_shells", {u"impliesShellOfShells"}},
        {u"splitting", {u"impliesSplittingStar"}},
        {u"same_color", {u"isSameColor"}},
        {u"horsetail", {u"moreLikelyHasTrailThanTip"}},
        {u"white", {u"isTipColor"}},
        {u"pink", {u"isTipColor"}},
        {u"gold", {u"isTrailColor", u"convertsToTipColor"}},
        {u"silver", {u"isTrailColor", u"convertsToTipColor"}},
        {u"charcoal", {u"isCharcoalTrailColor"}},
        {u"glitter", {u"impliesActiveTrail"}},
        {u"bright", {u"isTipAdjustment"}},
        {u"dark", {u"isTipAdjustment"}},
        {u"chrysanthemum", {u"impliesTrail"}},
    };
    for (const Term& t : terms) {
      INFO(u8(t.name));
      for (const char16_t* p : t.has)
        CHECK(Vdl_tokens::tokenHasProperty(parser->vocabulary(), U_val(sym(t.name)), sym(p)));
    }
    // A word that makes trails more likely than tips is no trail or extra word itself.
    CHECK(Vdl_stars::newTrailTokensAndTipExtrasAndSmokeExtras(parser->vocabulary(), tokenList(u"horsetail")).length() ==
          0);
  }
  SECTION("the words of shots, mines, fountains, flowers and tails") {
    // The values are compared as printed text because their kinds differ: a flag, a count and a
    // phrase all fit the same column. flower and rising appear with a tentative and a conditional
    // property respectively, and the two are not interchangeable.
    struct Term {
      const char16_t* name;
      const char16_t* property;
      const char* value;
    } terms[] = {
        {u"shell", u"isShotToken", "true"},
        {u"peanut", u"minSubShots", "2"},
        {u"triple_break", u"minSubShots", "3"},
        {u"+", u"isPlus", "true"},
        {u"layer", u"mineLayer", "true"},
        {u"fountain", u"impliesFountain", "true"},
        {u"gerb", u"impliesFountain", "true"},
        {u"twice", u"numTimes", "2"},
        {u"three_times", u"numTimes", "3"},
        {u"rising_flowers", u"impliesRisingFlowers", "true"},
        {u"flower", u"ifRisingIsFlower", "true"},
        {u"flower", u"impliesSubsidiaryRisingEffectTentatively", "true"},
        {u"tail", u"impliesSubsidiaryRisingEffectConditionally", "true"},
        {u"rising", u"impliesSubsidiaryRisingEffectConditionally", "true"},
        {u"rising_tail", u"defaultTailPhrase", "[gold tail]"},
    };
    for (const Term& t : terms) {
      INFO(u8(t.name) << " " << u8(t.property));
      U_val value;
      REQUIRE(Vdl_tokens::tokenProperty(parser->vocabulary(), U_val(sym(t.name)), sym(t.property), &value) == 0);
      CHECK(shown(value) == t.value);
    }
    // The general default is the silver tail, while the term rising_tail brings its own phrase,
    // [gold tail]; both are fixed so that neither is taken for the other.
    CHECK(shown(U_val(parser->vocabulary().tailPhraseDefault())) == "[silver tail]");
    U_map* defaults = dictionary->mapAtKey(sym(u"SYSTEM_default"));
    REQUIRE(defaults);
    CHECK(shown(at(U_val(defaults), sym(u"ground"), sym(u"defaultLaunchDuration"))) == "20.0");
    // The shot words are no effect words: nothing but their shot properties.
    for (const char16_t* word : {u"peanut", u"triple_break"}) CHECK(dictionary->mapAtKey(sym(word))->length() == 2);
  }
  SECTION("the row words and the firing-pattern codes") {
    for (const char16_t* word : {u"row", u"/", u"*"}) CHECK(dictionary->mapAtKey(sym(word)) != nullptr);
    CHECK(Vdl_tokens::tokenHasProperty(parser->vocabulary(), U_val(sym(u"row")), S::isRow.get()));
    CHECK(Vdl_tokens::tokenHasProperty(parser->vocabulary(), U_val(sym(u"row")),
                                       S::impliesSomethingAboutRemainingTokens.get()));
    CHECK(Vdl_tokens::tokenHasProperty(parser->vocabulary(), U_val(sym(u"/")), S::isSlash.get()));
    CHECK(Vdl_tokens::tokenHasProperty(parser->vocabulary(), U_val(sym(u"*")), S::isAsterisk.get()));
    int codes = 0;
    for (U_mapIterator it = dictionary->begin(); !it.atEnd(); it.next()) {
      // The presence of isFiringPattern makes an entry a code, so the codes are found by their
      // property and need no list of names here.
      if (!it.getValue().isMap() || !it.getValue().getMapZ()->containsKey(U_val(S::isFiringPattern.get()))) continue;
      ++codes;
      const std::string code = shown(it.getKey());
      INFO(code);
      // The next checks read the third letter, so a code of another length has to end the test
      // case first.
      REQUIRE(code.size() == 3);
      CHECK(Vdl_functions::isFiringPatternCode(wide(code).c_str()));
      U_val term = it.getKey();
      CHECK(Vdl_tokens::tokenHasProperty(parser->vocabulary(), term, S::impliesRowFiringPatterns.get()));
      // The spelling and the properties have to agree in both directions: a third letter t means
      // all at once, and a beginning of st means straight up. fnl has neither, so it must carry
      // neither property.
      CHECK(Vdl_tokens::tokenHasProperty(parser->vocabulary(), term, S::allAtOnce.get()) == (code[2] == 't'));
      CHECK(Vdl_tokens::tokenHasProperty(parser->vocabulary(), term, S::straightUp.get()) ==
            (code.compare(0, 2, "st") == 0));
      // A code names itself for odd and for even rows, so it gives the same pattern to each row.
      // fan differs: it carries no code of its own but names fnl for the odd rows and fnr for the
      // even ones.
      CHECK(at(it.getValue(), S::oddRowFiringPattern.get()) == term);
      CHECK(at(it.getValue(), S::evenRowFiringPattern.get()) == term);
    }
    CHECK(codes == 23);
    U_val fan(sym(u"fan"));
    CHECK(Vdl_tokens::tokenHasProperty(parser->vocabulary(), fan, S::impliesRowFiringPatterns.get()));
    CHECK(!Vdl_tokens::tokenHasProperty(parser->vocabulary(), fan, S::isFiringPattern.get()));
    for (U_symbol* key : {S::oddRowFiringPattern.get(), S::evenRowFiringPattern.get()}) {
      U_val code;
      REQUIRE(Vdl_tokens::tokenProperty(parser->vocabulary(), fan, key, &code) == 0);
      CHECK(Vdl_rows::isFiringPatternToken(parser->vocabulary(), code));
    }
  }
  SECTION("the literal-word markers") {
    // The normaliser writes such markers into the text, for example lita for a lone a and litdapos
    // for d'. Each needs an entry, or the marker would be an unknown word in the token list.
    for (const char16_t* marker : {u"lita", u"lite", u"liti", u"lity", u"litz", u"litw", u"lito", u"litdapos"}) {
      INFO(u8(marker));
      CHECK(dictionary->mapAtKey(sym(marker)) != nullptr);
    }
  }
}

TEST_CASE("the line check counts bad entries", "[vdl_vocabulary]") {
  PlatformScope scope;
  ScratchVocabulary file;
  std::u16string path = wide(file.path);
  // Status 1 means that no pairs could be read at all, and faults is then not compared. With
  // status 0 each bad entry counts once: in the second row these are the number as key, the
  // repeated red and the bare x; in the third the text as key, the [blue] without a value and the
  // empty pair.
  struct Case {
    const char* text;
    int status;
    int faults;
  } cases[] = {
      {"// a comment\n{[red] [blue {}]}", 0, 0},
      {"{[3 red] [red {}] [red {[x 1]}] x}", 0, 3},
      {"{[\"text\" 1] [blue {}] [blue] []}", 0, 3},
      {"no braces", 1, 0},
      {"} reversed {", 1, 0},
      {"{[red \"unterminated}", 1, 0},
  };
  for (const Case& c : cases) {
    INFO(c.text);
    file.write(c.text);
    int faults = -1;
    CHECK(checkVdlPropsLines(scope.platform, path.c_str(), false, &faults) == c.status);
    if (c.status == 0) CHECK(faults == c.faults);
  }
  int faults = -1;
  CHECK(checkVdlPropsLines(scope.platform, u"/no/such/vdl_props.txt", false, &faults) == 1);
}

TEST_CASE("the loader's checks name the fault", "[vdl_vocabulary]") {
  // The limit lies between 99 and 100 characters: the full string is refused, and the one
  // shortened by a character passes.
  std::u16string longKey(100, u'x');
  // The rows on property a protect the merge of token properties, which stops the program when a
  // number meets another kind. Flags, symbols and lists may share a name, as the row with true,
  // sym and [1 2] shows. Nested properties are named by their path, such as s.b. Translations are
  // followed through lists as well, and reaching s from two sides is no cycle.
  struct Case {
    std::u16string text;
    const char* fault;  // null: passes
  } cases[] = {
      {u"{[red {[isTipColor true]}] [SYSTEM_PROPERTIES {[chainLengthDefault 3]}]}", nullptr},
      {u"[red]", "does not read as a map of terms"},
      {u"{[red 3]}", "term red is not a map"},
      {u"{[SYSTEM_PROPERTIES 3]}", "term SYSTEM_PROPERTIES is not a map"},
      {u"{[" + longKey + u" {}]}", "has a key of 100 or more characters"},
      {u"{[" + longKey.substr(1) + u" {}]}", nullptr},
      {u"{[2 {}]}", "has a key that is not a symbol: 2"},
      {u"{[p {[a 2]}] [q {[a true]}]}", "property a is a number in p but neither number nor map in q"},
      {u"{[p {[a {[b 2]}]}] [q {[a 2]}]}", "property a is a map in p but a number in q"},
      {u"{[p {[s {[b x]}]}] [q {[s {[b 2.5]}]}]}", "property s.b is neither number nor map in p but a number in q"},
      {u"{[p {[a 2]}] [q {[a 2.5]}] [r {[a x]} ]}", "property a is a number in p but neither number nor map in r"},
      {u"{[p {[a true]}] [q {[a sym]}] [r {[a [1 2]]}]}", nullptr},
      {u"{[p {[translation q]}] [q {[translation [r]]}] [r {[translation p]}]}", "translation cycle: p -> q -> r -> p"},
      {u"{[p {[translation p]}]}", "translation cycle: p -> p"},
      {u"{[p {[translation q]}] [q {[translation [r s]]}] [s {}] [x {[translation s]}]}", nullptr},
  };
  for (const Case& c : cases) {
    INFO(u8(c.text));
    std::u16string fault;
    CHECK(Vdl_vocabulary::check(U::read(c.text.c_str()), &fault) == (c.fault ? 1 : 0));
    // Only the beginning has to match, so a message may go on after the part given in the table.
    if (c.fault) CHECK(u8(fault).find(c.fault) == 0);
  }
}

TEST_CASE("a broken vocabulary is refused and the last good one kept", "[vdl_vocabulary]") {
  PlatformScope scope;
  ScratchVocabulary file;
  std::u16string path = wide(file.path);
  auto parse = [&](const std::string& text) { return file.parserAfterWriting(scope.platform, text); };
  // The good file says 4 where the shipped one says 3, so a later 4 can only come from the
  // vocabulary kept from this file, not from shipped values.
  std::string good = shippedWith("[chainLengthDefault 3]", "[chainLengthDefault 4]");
  std::shared_ptr<Vdl_parser> first = parse(good);
  REQUIRE(first->vocabulary().chainLengthDefault() == 4);

  // The rows reach the different stages of loading: text that does not read as a map, faults found
  // among the terms, and settings or curve names that the effect tables refuse. At each stage the
  // outcome has to be the same.
  struct Case {
    std::string text;
    const char* logged;
  } cases[] = {
      {good.substr(0, good.size() / 2), "does not read as a map of terms"},
      {"{[red 3]}", "term red is not a map"},
      {"{[p {[a 2]}] [q {[a true]}]}", "property a is a number in p"},
      {"{[p {[translation q]}] [q {[translation p]}]}", "translation cycle: p -> q -> p"},
      {"[only a list]", "does not read as a map of terms"},
      {"{[SYSTEM_PROPERTIES {[chainLengthDefault 6]}] [red {[isTipColor true]}]}", "setting "},
      {shippedWith("[tipAnimationDefault tipFade]", "[tipAnimationDefault tipFadez]"), "curve tipFadez"},
  };
  for (const Case& c : cases) {
    INFO(c.text);
    LogCapture log;
    std::shared_ptr<Vdl_parser> later = parse(c.text);
    CHECK(log.contains("ERROR: " + file.path + " " + c.logged));
    CHECK(later->vocabulary().chainLengthDefault() == 4);
    // The same pointer means that the earlier dictionary itself is still in use, not an equal one
    // that was read again.
    CHECK(later->vocabulary().vdlProps() == first->vocabulary().vdlProps());
  }
  // A file that has vanished is treated like a broken one: it gets a message of its own, and the
  // builder goes on with the last good vocabulary of this path.
  std::filesystem::remove(file.path);
  {
    LogCapture log;
    Vdl_builder builder;
    builder.setVdlPropsPathname(path.c_str());
    REQUIRE(builder.init(scope.platform) == 0);
    CHECK(log.contains("ERROR: " + file.path + " cannot be read"));
    CHECK(builder.parser()->vocabulary().chainLengthDefault() == 4);
  }
  // A good file again is taken up.
  std::shared_ptr<Vdl_parser> updated = parse(shippedWith("[chainLengthDefault 3]", "[chainLengthDefault 5]"));
  CHECK(updated->vocabulary().chainLengthDefault() == 5);
}

TEST_CASE("hostile vocabulary files are refused and the parse stays as it was", "[vdl_vocabulary]") {
  PlatformScope scope;
  ScratchVocabulary file;
  const std::string good = fileText(sourceTreeFile("app/vdl_props.txt"));
  std::shared_ptr<Vdl_parser> first = file.parserAfterWriting(scope.platform, good);
  REQUIRE(first);
  const U_val description = U_val::newText(u"red peony");
  // The printed parse of one description serves as the yardstick: after each hostile file the new
  // parser has to give exactly this text.
  const std::string before = shown(first->parse(description, U_val()));
  std::string utf16;  // little endian without a mark
  for (char c : good) {
    utf16 += c;
    utf16 += '\0';
  }
  std::string controls;
  for (int i = 1; i < 32; ++i) controls += char(i);
  std::string manyTerms = "{";
  for (int i = 0; i < 100000; ++i) manyTerms += "[t" + std::to_string(i) + " {[isTipColor true]}]";
  manyTerms += "}";
  struct Case {
    // Null marks the one text that is accepted: the shipped vocabulary in UTF-16, recognised
    // although it has no mark.
    const char* what;
    std::string text;
    const char* logged;
  };
  // The lengths 16 and 23 are passed because these texts contain zero bytes, at which a plain C
  // string would end. 1e400 exceeds the range of a double, and the reader refuses the whole file
  // for it instead of storing an infinity. The last text adds 8 << 20 = 8,388,608 blanks to a good
  // vocabulary, so only its size is at fault.
  const Case cases[] = {
      {"empty", "", "does not read as a map of terms"},
      {"a quarter", good.substr(0, good.size() / 4), "does not read as a map of terms"},
      {"a half", good.substr(0, good.size() / 2), "does not read as a map of terms"},
      {"three quarters", good.substr(0, good.size() * 3 / 4), "does not read as a map of terms"},
      {"a PNG", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), "does not read as a map of terms"},
      {"a zip", std::string("PK\x03\x04\x14\0\0\0\x08\0vdl_props.txt", 23), "does not read as a map of terms"},
      {"UTF-16 without a mark", utf16, nullptr},
      {"only control characters", controls, "does not read as a map of terms"},
      {"a text for a number", shippedWith("[chainLengthDefault 3]", "[chainLengthDefault \"3\"]"), "setting "},
      {"a map for a number", shippedWith("[chainLengthDefault 3]", "[chainLengthDefault {[a 1]}]"), "setting "},
      {"a number of 10^400", shippedWith("[chainLengthDefault 3]", "[chainLengthDefault 1e400]"),
       "does not read as a map of terms (line 16)"},
      {"100,000 terms without the system records", manyTerms, "ERROR"},
      {"a file over the size limit", good + std::string(8 << 20, ' '), "is larger than"},
  };
  // kept is the dictionary in force. A refused file must leave it in place; the accepted one
  // replaces it, and the rows after that are compared with the replacement.
  U_map* kept = first->vocabulary().vdlProps();
  for (const Case& c : cases) {
    INFO(c.what);
    LogCapture log;
    std::shared_ptr<Vdl_parser> later = file.parserAfterWriting(scope.platform, c.text);
    REQUIRE(later);
    INFO(log.text());
    if (c.logged) {
      CHECK(log.contains("ERROR: " + file.path));
      CHECK(log.contains(c.logged));
      CHECK(later->vocabulary().vdlProps() == kept);
    } else {
      kept = later->vocabulary().vdlProps();
    }
    // This holds for the accepted text too, since it spells the same vocabulary in another
    // encoding.
    CHECK(shown(later->parse(description, U_val())) == before);
  }
}

TEST_CASE("a parser keeps the vocabulary it was made with when the builder loads another", "[vdl_vocabulary]") {
  PlatformScope scope;
  ScratchVocabulary file;
  std::u16string path = wide(file.path);
  Vdl_builder builder;
  builder.setVdlPropsPathname(path.c_str());
  file.write(shippedWith("[chainLengthDefault 3]", "[chainLengthDefault 4]"));
  REQUIRE(builder.init(scope.platform) == 0);
  std::shared_ptr<Vdl_parser> first = builder.parser();
  // A second owner is held here, so the addresses compared after the reload still belong to a
  // living object and cannot have been used again for the new one.
  std::shared_ptr<const Vdl_vocabulary> vocabulary = builder.vocabulary();
  REQUIRE(vocabulary);
  CHECK(&first->vocabulary() == vocabulary.get());
  U_map* dictionary = first->vocabulary().vdlProps();
  U_val description = U_val::newText(u"3\" red peony with gold tail");
  std::string before = shown(first->parse(description, U_val()));

  file.write(shippedWith("[chainLengthDefault 3]", "[chainLengthDefault 5]"));
  // init is called a second time on the same builder. It has to make a new parser and a new
  // vocabulary, because changing the old ones would alter results under whoever still holds them.
  REQUIRE(builder.init(scope.platform) == 0);
  CHECK(builder.parser() != first);
  CHECK(builder.parser()->vocabulary().chainLengthDefault() == 5);
  CHECK(builder.vocabulary() != vocabulary);
  // The earlier parser still reads the vocabulary it was made with.
  CHECK(&first->vocabulary() == vocabulary.get());
  CHECK(first->vocabulary().vdlProps() == dictionary);
  CHECK(first->vocabulary().chainLengthDefault() == 4);
  CHECK(vocabulary->chainLengthDefault() == 4);
  // The parse is repeated after the reload because equal addresses and settings do not by
  // themselves show that parsing still reads the old vocabulary.
  CHECK(shown(first->parse(description, U_val())) == before);
}

TEST_CASE("without any good vocabulary the builder makes no parser and the program goes on", "[vdl_vocabulary]") {
  // A path no builder loaded before: no last good vocabulary to fall back on.
  ScratchVocabulary file;
  file.write("{[blue {}]\n [red 3]}");
  std::u16string path = wide(file.path);
  // The child keeps a possible panic away from the test program. It reports what init returned and
  // whether there is a parser through its error output, which the parent reads afterwards.
  ChildResult result = runInChild([&] {
    K_platformApi* platform = newAppFolderPlatform();
    Vdl_builder builder;
    builder.setVdlPropsPathname(path.c_str());
    const int status = builder.init(platform);
    // Nothing to parse with, and every caller of parser() copes with that.
    std::fprintf(stderr, "init %d parser %d\n", status, builder.parser() ? 1 : 0);
    // _Exit runs no destructors or exit handlers, so the output is flushed first and the child
    // does not go on into the rest of the test program.
    std::fflush(stderr);
    std::_Exit(0);
  });
  INFO(result.err);
  CHECK_FALSE(result.aborted());
  CHECK(result.err.find("U_PANIC") == std::string::npos);
  CHECK(result.err.find("ERROR: " + file.path +
                        " term red is not a map (line 2); effect descriptions are not parsed until the file is "
                        "mended") != std::string::npos);
  CHECK(result.err.find("init 1 parser 0") != std::string::npos);
}

// Every builder reads the vocabulary (the renderer's, the show's, the
// previewer's): a damaged file is told about once, not once per builder,
// and again when its bytes change.
TEST_CASE("a damaged vocabulary is logged once however many builders read it", "[vdl_vocabulary]") {
  PlatformScope scope;
  ScratchVocabulary file;
  const std::u16string path = wide(file.path);
  // The builders are made and destroyed one after another, so what prevents the repeated message
  // cannot be kept in a builder. The result counts those that got a parser, which must be none
  // here.
  auto initCount = [&](int builders) {
    int made = 0;
    for (int i = 0; i < builders; ++i) {
      Vdl_builder builder;
      builder.setVdlPropsPathname(path.c_str());
      builder.init(scope.platform);
      made += builder.parser() ? 1 : 0;
    }
    return made;
  };
  auto count = [](const LogCapture& log, const std::string& part) {
    size_t n = 0;
    for (size_t at = log.text().find(part); at != std::string::npos; at = log.text().find(part, at + 1)) ++n;
    return n;
  };
  const std::string mended = "effect descriptions are not parsed until the file is mended";
  file.write("{[SYSTEM_PROPERTIES {[namedCurves [[constant [0 1");
  {
    LogCapture log;
    CHECK(initCount(3) == 0);
    CHECK(count(log, mended) == 1);
  }
  // The file is still bad but its bytes are different, so the message is due once more, and again
  // only once for both builders.
  file.write("[not a map]");
  {
    LogCapture log;
    CHECK(initCount(2) == 0);
    CHECK(count(log, mended) == 1);
  }
}

TEST_CASE("settings and counts of the wrong kind or range are refused on the line they stand", "[vdl_vocabulary]") {
  PlatformScope scope;
  ScratchVocabulary file;
  auto load = [&](const std::string& text) { return file.parserAfterWriting(scope.platform, text); };
  std::shared_ptr<Vdl_parser> good = load(shippedWith("[chainLengthDefault 3]", "[chainLengthDefault 4]"));
  REQUIRE(good->vocabulary().chainLengthDefault() == 4);
  // These values are well formed, so the reader accepts them and the fault is one of kind or
  // range. Counts go from 0 to 1000, and both 1000 and 0 pass. A count need not be whole: 2.5
  // passes where -1.5 is refused.
  struct Case {
    const char* piece;
    const char* replacement;
    const char* fault;  // null: passes
  } cases[] = {
      {"[chainLengthDefault 3]", "[chainLengthDefault \"three\"]",
       "setting chainLengthDefault is not a finite number: \"three\""},
      {"[rowDurationDefault 2.0]", "[rowDurationDefault two]",
       "setting rowDurationDefault is not a finite number: two"},
      {"[cakeOrCandleNumShotsDefault 10]", "[cakeOrCandleNumShotsDefault 2147483647]",
       "cakeOrCandleNumShotsDefault 2147483647 (SYSTEM_PROPERTIES.cakeOrCandleNumShotsDefault) is not a count from 0 "
       "to 1000"},
      {"[cakeOrCandleNumShotsDefault 10]", "[cakeOrCandleNumShotsDefault -10]", "cakeOrCandleNumShotsDefault -10"},
      {"[breakSmokeNumChildrenDefault 8]", "[breakSmokeNumChildrenDefault -1.5]", "breakSmokeNumChildrenDefault -1.5"},
      {"[tipAnimationDefault tipFade]", "[tipAnimationDefault 3]", "setting tipAnimationDefault is not a symbol: 3"},
      {"[tailPhraseDefault [silver tail]]", "[tailPhraseDefault \"silver tail\"]",
       "setting tailPhraseDefault is not a list: \"silver tail\""},
      {"[twice {[numTimes 2]}]", "[twice {[numTimes -2]}]", "numTimes -2 (twice.numTimes) is not a count"},
      {"[peanut {[isShotToken true] [minSubShots 2]}]", "[peanut {[isShotToken true] [minSubShots 2147483647]}]",
       "minSubShots 2147483647 (peanut.minSubShots)"},
      {"[breakNumChildren 12]", "[breakNumChildren -12]", "breakNumChildren -12"},
      // At the limits, and a real count, pass.
      {"[cakeOrCandleNumShotsDefault 10]", "[cakeOrCandleNumShotsDefault 1000]", nullptr},
      {"[chainLengthDefault 3]", "[chainLengthDefault 0]", nullptr},
      {"[twice {[numTimes 2]}]", "[twice {[numTimes 2.5]}]", nullptr},
  };
  const std::string shipped = fileText(sourceTreeFile("app/vdl_props.txt"));
  for (const Case& c : cases) {
    INFO(c.piece << " -> " << c.replacement);
    std::string text = shippedWith(c.piece, c.replacement);
    std::u16string fault;
    std::vector<U_val> where;
    U_val vocabulary = U::read(wide(text).c_str());
    // The first check has to pass, which shows that the fault is left to checkEffectTables and is
    // not found earlier for another reason.
    REQUIRE(Vdl_vocabulary::check(vocabulary, &fault) == 0);
    CHECK(Vdl_vocabulary::checkEffectTables(vocabulary, &fault, &where) == (c.fault ? 1 : 0));
    INFO(u8(fault));
    // Rows that pass are not loaded: they would replace the vocabulary that the rows after them
    // expect to be kept.
    if (!c.fault) continue;
    CHECK(u8(fault).find(c.fault) == 0);
    // Through the loader: the ERROR line names the line, the vocabulary
    // loaded before stays.
    const size_t at = shipped.find(c.piece);
    // The line is 1 plus the number of line breaks before the piece. It is counted in the shipped
    // text, which serves for the changed one too because everything before the piece is the same.
    const int line = 1 + int(std::count(shipped.begin(), shipped.begin() + long(at), '\n'));
    LogCapture log;
    std::shared_ptr<Vdl_parser> later = load(text);
    // The complete message is compared: the path, the fault exactly as the check worded it, the
    // line, and what happens to the vocabulary in use.
    CHECK(log.contains("ERROR: " + file.path + " " + u8(fault) + " (line " + std::to_string(line) +
                       "); keeping the vocabulary that was loaded before"));
    CHECK(later->vocabulary().vdlProps() == good->vocabulary().vdlProps());
    CHECK(later->vocabulary().chainLengthDefault() == 4);
  }
}

TEST_CASE("a vocabulary file is read only up to its size limit", "[vdl_vocabulary]") {
  PlatformScope scope;
  ScratchVocabulary file;
  auto load = [&](const std::string& text) { return file.parserAfterWriting(scope.platform, text); };
  std::string good = shippedWith("[chainLengthDefault 3]", "[chainLengthDefault 4]");
  REQUIRE(load(good)->vocabulary().chainLengthDefault() == 4);
  // The shipped file and a comment that takes it past the limit.
  std::string padding = "// " + std::string(size_t(Vdl_vocabulary::kMaxFileBytes), 'x') + "\n";
  LogCapture log;
  std::shared_ptr<Vdl_parser> later = load(padding + shippedWith("[chainLengthDefault 3]", "[chainLengthDefault 5]"));
  CHECK(log.contains("ERROR: " + file.path + " is larger than " + std::to_string(Vdl_vocabulary::kMaxFileBytes) +
                     " bytes; keeping the vocabulary that was loaded before"));
  CHECK(later->vocabulary().chainLengthDefault() == 4);
  int faults = -1;
  // The line check keeps to the same limit and reports the file as unreadable with status 1.
  CHECK(checkVdlPropsLines(scope.platform, wide(file.path).c_str(), false, &faults) == 1);
}

namespace {

// Six megabytes, below the size limit, that spell out three million maps.
std::string vocabularyOfManyMaps() {
  std::string text = "{[chainLengthDefault 5] [padding [";
  // Three million pairs of braces take 6,000,000 characters; the other 100 leave room for the
  // opening and closing text, so the string need not grow while it is filled.
  text.reserve(6'000'100);
  for (int i = 0; i < 3'000'000; ++i) text += "{}";
  return text + "]]}";
}

// The budget applies to later reads as well, so the destructor sets it back to 0 even when a
// failed REQUIRE leaves the scope early. Without that the small budget would refuse files in other
// test cases.
struct BudgetOf {
  explicit BudgetOf(uint64_t bytes) { U::setReadBudgetBytes(bytes); }
  ~BudgetOf() { U::setReadBudgetBytes(0); }
};

}  // namespace

TEST_CASE("a vocabulary file that spells out more values than the read budget is refused", "[vdl_vocabulary]") {
  PlatformScope scope;
  ScratchVocabulary file;
  auto load = [&](const std::string& text) { return file.parserAfterWriting(scope.platform, text); };
  REQUIRE(load(shippedWith("[chainLengthDefault 3]", "[chainLengthDefault 4]"))->vocabulary().chainLengthDefault() ==
          4);
  std::shared_ptr<Vdl_parser> later;
  LogCapture log;
  {
    // 32 << 20 is 33,554,432 bytes, about eleven for each of the three million maps. The file
    // passes the size limit, so it has to be the budget that refuses it.
    BudgetOf budget(32u << 20);
    later = load(vocabularyOfManyMaps());
  }
  // The checks stand outside the block, after the small budget has ended; later and log are
  // declared before it for that reason.
  CHECK(log.contains("ERROR: " + file.path + " cannot be read: " + u8(U::kReadBudgetError) +
                     "; keeping the vocabulary that was loaded before"));
  CHECK(later->vocabulary().chainLengthDefault() == 4);
}

TEST_CASE("at the first start the default read budget refuses a vocabulary before memory runs out",
          "[vdl_vocabulary]") {
  ScratchVocabulary file;
  file.write(vocabularyOfManyMaps());
  std::u16string path = wide(file.path);
  // The memory limit below holds for the whole process, so it is set in a child and ends with it.
  ChildResult result = runInChild([&] {
    K_platformApi* platform = newAppFolderPlatform();
    // What the child maps now and half a gigabyte: the maps would take more.
    struct rlimit limit {};
    REQUIRE(getrlimit(RLIMIT_AS, &limit) == 0);
    uint64_t mapped = 0;
    std::ifstream status("/proc/self/status");
    // The line gives the size in kilobytes after the seven characters of "VmSize:"; stoull skips
    // the blanks before the number and stops at the unit.
    for (std::string line; std::getline(status, line);)
      if (line.rfind("VmSize:", 0) == 0) mapped = std::stoull(line.substr(7)) * 1024;
    REQUIRE(mapped > 0);
    // The limit is set relative to what is mapped already, since a fixed number could lie below
    // it. 512 << 20 is 536,870,912 bytes, about 179 for each map. Only the soft limit changes.
    limit.rlim_cur = mapped + (uint64_t(512) << 20);
    REQUIRE(setrlimit(RLIMIT_AS, &limit) == 0);
    Vdl_builder builder;
    builder.setVdlPropsPathname(path.c_str());
    const int initialized = builder.init(platform);
    std::fprintf(stderr, "init %d parser %d\n", initialized, builder.parser() ? 1 : 0);
    std::fflush(stderr);
    std::_Exit(0);
  });
  INFO(result.err);
  // The child has to end by itself and not by a signal, as it would after running out of memory
  // and aborting.
  CHECK(WIFEXITED(result.status));
  CHECK(result.err.find("ERROR: " + file.path + " cannot be read: " + u8(U::kReadBudgetError) +
                        "; effect descriptions are not parsed until the file is mended") != std::string::npos);
  CHECK(result.err.find("init 1 parser 0") != std::string::npos);
}

TEST_CASE("the loader names the line of what it refuses", "[vdl_vocabulary]") {
  struct Case {
    const char16_t* text;
    std::vector<const char16_t*> where;
    int line;
  } cases[] = {
      {u"{[a {}]\n[b 3]}", {u"b"}, 2},
      {u"// a comment {[x 1]}\n{[a {}]\n [b {[c 1]\n     [d {[e 2]}]}]}", {u"b", u"d", u"e"}, 4},
      {u"{[a {}]\n [b {[c 1]}]}", {u"b", u"missing"}, 2},
      {u"{[a {}]}", {u"missing"}, 0},
      {u"{[a {}]}", {}, 0},
      {u"{[a \"[b\" {}]\n[b {}]}", {u"b"}, 2},
  };
  for (const Case& c : cases) {
    INFO(u8(c.text));
    std::vector<U_val> where;
    for (const char16_t* key : c.where) where.push_back(U_val(U::internSymbol(key)));
    CHECK(Vdl_vocabulary::lineOfEntry(c.text, where) == c.line);
  }
}

TEST_CASE("the effect-table check names what the builders and the renderer would miss", "[vdl_vocabulary]") {
  // A map renamed by an added x counts as missing. Emit rates and other animations draw on
  // separate sets of names: tipFade is a named curve and still no emit rate, while gaussian_sigma
  // suits an animation. Some pieces include a neighbouring entry, which narrows down the
  // occurrence that shippedWith replaces. Colours used by terms, colour words and the builders all
  // need an entry in colorMap.
  struct Case {
    const char* piece;
    const char* replacement;
    const char* fault;  // null: passes
  } cases[] = {
      {"[tip {[sparkIntensity 1.0]", "[tipx {[sparkIntensity 1.0]", "SYSTEM_default lacks the map tip"},
      {"[fuseTrail {", "[fuseTrailx {", "SYSTEM_default lacks the map fuseTrail"},
      {"[mamaShell {", "[mamaShellx {", "SYSTEM_default lacks the break definition mamaShell"},
      {"[rocket {", "[rocketx {", "SYSTEM_default lacks the launch map rocket"},
      {"[emitRateAnimation C_EmitCurve_Taper1]", "[emitRateAnimation tipFade]", "emitRateAnimation tipFade"},
      {"[emitStyle turbulent]", "[emitStyle swirl]", "emitStyle swirl"},
      {"[emitStyle turbulent]", "[emitStyle fountain]", nullptr},
      {"[smokeEmitRateAnimationDefault C_EmitCurve_Linear]", "[smokeEmitRateAnimationDefault tipFade]",
       "smokeEmitRateAnimationDefault tipFade (SYSTEM_PROPERTIES.smokeEmitRateAnimationDefault)"},
      {"[smokeless {[isSmokeExtra true]", "[smokeless {[smokeEmitRateAnimationAdjustment strobe] [isSmokeExtra true]",
       "smokeEmitRateAnimationAdjustment strobe (smokeless.smokeEmitRateAnimationAdjustment)"},
      {"[emitSparkAnimation strobe]", "[emitSparkAnimation strobes]", "curve strobes"},
      {"[tipAnimationDefault tipFade]", "[tipAnimationDefault gaussian_sigma]", nullptr},
      {"[constant [0 1] [1 1]]", "[constant [0 1] [1]]", "namedCurves entry constant"},
      {"[constant [0 1] [1 1]]", "[constantly [0 1] [1 1]]", "curve constant (the builders' default)"},
      {"[strobe [0 1] [0.5 1] [0.51 0] [1 0] looping]", "[strobe [0 1] looping]", nullptr},
      {"[sparkColor white] [flashDuration 0.1]", "[sparkColor mauve] [flashDuration 0.1]", "colour mauve"},
      {"[gold_tip [1.0 0.75 0.35]]", "[gold_tip [1.0 0.75]]", "colorMap gold_tip is not three numbers"},
      {"[pink [1.0 0.5 0.7]]", "", "colour pink"},
      {"[yellow [1.0 0.9 0.15]]", "", "colour yellow (a colour word)"},
      {"[speedReductionAtApogee 0.9] [launchAngleDegreesSigma 2.0]",
       "[speedReductionAtApogee 0.0] [launchAngleDegreesSigma 2.0]",
       "speedReductionAtApogee of shell is not in (0, 1]"},
      {"[speedReductionAtApogee 1.0]", "[speedReductionAtApogee 1.5]", "speedReductionAtApogee of ground"},
      {"[effectHeight 30.0]", "[effectHeight 30]", "launch map mine lacks a real effectHeight"},
      {"[starSize 0.5] [breakChildDuration 0.8]", "[starSize 0.5] [breakChildDuration 1]",
       "break definition splittingStar lacks a real breakChildDuration"},
      {"[SYSTEM_isInducedTip {", "[SYSTEM_isInducedTipx {", "lacks the record SYSTEM_isInducedTip"},
      {"[evenRowFiringPattern fnr]", "[evenRowFiringPattern fnz]", "row firing pattern fnz (fan.evenRowFiringPattern)"},
      {"[oddRowFiringPattern fnl]", "[oddRowFiringPattern \"fnl\"]", "row firing pattern "},
      {"[oddRowFiringPattern fnl]", "[oddRowFiringPattern red]", "row firing pattern red"},
      {"[defaultTailPhrase [gold tail]]", "[defaultTailPhrase gold]", "defaultTailPhrase of rising_tail"},
      {"[particleSizeSmokeDensityCurveTable [0.001 0.03 0.005 0.06 0.01 0.09 0.02 0.12]]",
       "[particleSizeSmokeDensityCurveTable [low high]]", "setting particleSizeSmokeDensityCurveTable is not a curve"},
  };
  for (const Case& c : cases) {
    INFO(c.piece << " -> " << c.replacement);
    std::string text = shippedWith(c.piece, c.replacement);
    std::u16string fault;
    U_val vocabulary = U::read(wide(text).c_str());
    // Each changed text still has to pass the general check, so that what is refused afterwards is
    // refused for the effect tables alone.
    REQUIRE(Vdl_vocabulary::check(vocabulary, &fault) == 0);
    CHECK(Vdl_vocabulary::checkEffectTables(vocabulary, &fault) == (c.fault ? 1 : 0));
    INFO(u8(fault));
    if (c.fault) CHECK(u8(fault).find(c.fault) == 0);
  }
  std::u16string fault;
  // checkEffectTables may be called on any value read, so it has to answer a list with a message
  // and not rely on check having run before.
  CHECK(Vdl_vocabulary::checkEffectTables(U::read(u"[1 2]"), &fault) == 1);
  CHECK(u8(fault) == "does not read as a map of terms");
}

TEST_CASE("named curves the renderer could not sample are refused, and the vocabulary before stays",
          "[vdl_vocabulary]") {
  PlatformScope scope;
  ScratchVocabulary file;
  auto load = [&](const std::string& text) { return file.parserAfterWriting(scope.platform, text); };
  std::shared_ptr<Vdl_parser> good = load(shippedWith("[chainLengthDefault 3]", "[chainLengthDefault 4]"));
  REQUIRE(good->vocabulary().chainLengthDefault() == 4);
  // A list one past the renderer's room for named curves, and one at it.
  auto curves = [](int n) {
    std::string list;
    for (int i = 0; i < n; ++i) list += " [c" + std::to_string(i) + " [0 1] [1 0]]";
    return list;
  };
  const U_val shippedProps = U::read(wide(fileText(sourceTreeFile("app/vdl_props.txt"))).c_str());
  // The shipped curves are counted at run time, so adding one to the vocabulary does not upset the
  // two lists made below.
  const int shippedCurves = int(shippedProps[U_val(sym(u"SYSTEM_PROPERTIES"))][U_val(sym(u"namedCurves"))].length());
  REQUIRE(shippedCurves > 0);
  // The replacement opens the list and puts new curves before the shipped ones. Were 14 shipped
  // and 1014 allowed, 1001 new ones would make 1015, one too many, while the second text would add
  // 1000 and just fit.
  const std::string tooMany = "[namedCurves [" + curves(Vdl_vocabulary::kMaxNamedCurves + 1 - shippedCurves);
  const std::string asMany = "[namedCurves [" + curves(Vdl_vocabulary::kMaxNamedCurves - shippedCurves);
  // One control point is enough, but looping alone is none. The x must strictly increase: 0.8
  // after 0.8 is refused just like 0.8 after 0.9. The word looping may stand between points
  // without disturbing the order.
  struct Case {
    std::string piece;
    std::string replacement;
    const char* fault;  // null: passes
  } cases[] = {
      {"[constant [0 1] [1 1]]", "[constant looping]", "namedCurves entry constant has no control point"},
      {"[tipFade [0 1] [0.8 0.9] [1 0]]", "[tipFade [0 1] [0.8 0.9] [0.8 0]]",
       "namedCurves entry tipFade has control points whose x do not increase"},
      {"[tipFade [0 1] [0.8 0.9] [1 0]]", "[tipFade [0.9 1] [0.8 0.9] [1 0]]",
       "namedCurves entry tipFade has control points whose x do not increase"},
      {"[tipFade [0 1] [0.8 0.9] [1 0]]", "[tipFade [0 1] looping [0.8 0.9] [1 0]]", nullptr},
      {"[tipFade [0 1] [0.8 0.9] [1 0]]", "[tipFade [2 1]]", nullptr},
      {"[namedCurves [", tooMany, "namedCurves lists more than 1014 curves"},
      {"[namedCurves [", asMany, nullptr},
  };
  const std::string shipped = fileText(sourceTreeFile("app/vdl_props.txt"));
  const size_t at = shipped.find("[namedCurves [");
  REQUIRE(at != std::string::npos);
  // Faults inside a curve are reported on the line where namedCurves begins, so one line number
  // serves all the rows.
  const int line = 1 + int(std::count(shipped.begin(), shipped.begin() + long(at), '\n'));
  for (const Case& c : cases) {
    // The lists with many curves are very long, so only the first 80 characters go into the
    // message of a failed check.
    INFO(c.piece << " -> " << c.replacement.substr(0, 80));
    std::string text = shippedWith(c.piece, c.replacement);
    std::u16string fault;
    U_val vocabulary = U::read(wide(text).c_str());
    REQUIRE(Vdl_vocabulary::check(vocabulary, &fault) == 0);
    CHECK(Vdl_vocabulary::checkEffectTables(vocabulary, &fault) == (c.fault ? 1 : 0));
    INFO(u8(fault));
    if (!c.fault) continue;
    // Here the whole message has to match, not only its beginning, because the same text is then
    // expected inside the loader's ERROR line.
    CHECK(u8(fault) == c.fault);
    LogCapture log;
    std::shared_ptr<Vdl_parser> later = load(text);
    CHECK(log.contains("ERROR: " + file.path + " " + c.fault + " (line " + std::to_string(line) +
                       "); keeping the vocabulary that was loaded before"));
    CHECK(later->vocabulary().vdlProps() == good->vocabulary().vdlProps());
  }
}
