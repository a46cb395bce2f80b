// Built-in self-tests of the part templates, the Galaxis block reader and
// dragging a pose with its parent.
#include <string>

#include "app/addressing/vey_arrangement.h"
#include "app/addressing/vey_galaxis_import.h"
#include "app/addressing/vey_part_templates.h"
#include "k/platform/desktop/k_desktop_platform.h"
#include "k/platform/k_platform_api.h"
#include "u/base/u_unit_test.h"
#include "u/text/u_self_test_checks.h"
#include "u/value/u_symbols.h"
#include "vdl/vdl_builder.h"

namespace Vey_functions {

// Each test adds up what expect returns and goes on after a failed check, so one failure does not
// hide the later ones; a sum of zero is a pass.
U_REGISTER_SELF_TEST(Vey_functions, testnewPartTemplateFromInputDescription);
U_REGISTER_SELF_TEST(Vey_functions, testReadFieldsAndExtend);
U_REGISTER_SELF_TEST(Vey_functions, testDragWorldPosOri);

namespace {

using U_selfTest::expect;

// A value that is missing or not a symbol reads as the empty text. A check that some word is
// absent would therefore also pass on a template without that key.
std::u16string nameAt(const U_val& map, U_symbol* key) {
  U_val v = U_val::access(U_val(), map, {U_val(key)});
  return v.isSymbol() ? v.getSymbolZ()->name_ : u"";
}

// Builds the template once and checks its canonical text, then its part type unless partType is
// null. Both checks carry the description as their label, so a failure names the input but not
// which of the two went wrong.
int templateIs(Vdl_builder& builder, const char16_t* description, const char16_t* vdl, U_symbol* partType) {
  U_val t = newPartTemplateFromInputDescription(builder, description);
  int failures = expect(nameAt(t, S::vdl.get()) == vdl, description);
  if (partType)
    failures += expect(U_val::access(U_val(), t, {U_val(S::partType.get())}) == U_val(partType), description);
  return failures;
}

// One call of readFieldsAndExtend and what it must give: the status returned, the count stored and
// the text appended. A count of -1 means the count was left untouched, since the loop starts it at
// that value.
struct FieldsCase {
  const char16_t* input;
  int32_t inFields;
  bool trim;
  const char16_t* emptyToken;
  int status;
  int32_t count;
  std::u16string output;
};

// A difference equal to the tolerance still counts as near. Both comparisons are false for NaN, so
// a NaN result fails the check.
bool near(double a, double b, double tolerance) { return a - b <= tolerance && b - a <= tolerance; }

}  // namespace

int testnewPartTemplateFromInputDescription() {
  K_platformApi* platform = K_desktopPlatform::newPlatform();
  if (!platform) return 1;
  int failures = 0;
  {
    // The builder has a block of its own, so it and the templates made with it are destroyed
    // before releasePlatform is called.
    Vdl_builder builder;
    builder.init(platform);
    failures += expect(builder.parser() != nullptr, u"the shipped vocabulary");
    // The canonical text and the part type (null: not checked) of typed
    // descriptions; "single shot" is a piece word as "1 shot" is.
    struct TemplateCase {
      const char16_t* description;
      const char16_t* vdl;
      U_symbol* partType;
    };
    // With one shot the type is single_shot even where the text says Candle. Five shots of a
    // candle have the type candle, and five shots without a piece word become a cake of one row.
    const TemplateCase templates[] = {
        {u"single_shot bb peony", u"Peony Single Shot", nullptr},
        {u"1 shot peony", u"Peony Single Shot", S::single_shot.get()},
        {u"1 shot single shot peony", u"Peony Single Shot", S::single_shot.get()},
        {u"single shot peony", u"Peony Single Shot", S::single_shot.get()},
        {u"1 shot candle peony", u"Peony Candle", S::single_shot.get()},
        {u"candle peony", u"Peony Candle", S::single_shot.get()},
        {u"5 shot candle peony", u"5 Shot Peony Candle", S::candle.get()},
        {u"5 shot peony", u"5 Shot Peony Cake (1 Row)", S::cake.get()},
    };
    for (const TemplateCase& c : templates) failures += templateIs(builder, c.description, c.vdl, c.partType);

    // Both texts of cakes with rows and labels.
    struct TextsCase {
      const char16_t* description;
      const char16_t* vdl;
      const char16_t* display;
    };
    // The display text leaves the rows out. Labels that were typed, such as (d) Red, stay in it,
    // while the (a) and (b) that the canonical text gives to unlabelled colours do not. The 10
    // shots are not a count of row letters: the row ab has two.
    const TextsCase texts[] = {
        {u"red (d) + blue  (c) + yellow (b) + green (a) cake rows aaa bbb bd bb",
         u"10 Shot Cake (d) Red + (c) Blue + (b) Yellow + (a) Green, 4 Rows, Row 1 (aaa), Row 2 (bbb), Row 3 (bd), Row "
         u"4 (bb)",
         u"10 Shot Cake (d) Red + (c) Blue + (b) Yellow + (a) Green"},
        {u"Red + blue Cake 1 Row ab", u"10 Shot Cake (a) Red + (b) Blue, 1 Row (ab)", u"10 Shot Cake Red + Blue"},
        {u"Red + blue Cake Row 1 ab", u"10 Shot Cake (a) Red + (b) Blue, 1 Row (ab)", u"10 Shot Cake Red + Blue"},
        {u"Red + blue Cake 1 row Row 1 ab", u"10 Shot Cake (a) Red + (b) Blue, 1 Row (ab)", u"10 Shot Cake Red + Blue"},
        {u"Red + blue Cake 1 row fan Row 1 ab", u"10 Shot Cake (a) Red + (b) Blue Fan, 1 Row (ab)",
         u"10 Shot Cake Red + Blue Fan"},
        {u"Red + blue Cake 1 row fnr", u"10 Shot Cake Red + Blue Fnr (1 Row)", u"10 Shot Cake Red + Blue Fnr"},
    };
    for (const TextsCase& c : texts) {
      U_val t = newPartTemplateFromInputDescription(builder, c.description);
      failures += expect(nameAt(t, S::vdl.get()) == c.vdl, c.description);
      failures += expect(nameAt(t, S::description.get()) == c.display, c.description);
    }
    U_val rows = newPartTemplateFromInputDescription(
        builder, u"red (d) + blue  (c) + yellow (b) + green (a) cake 4 row aa bb bd bb");
    failures += expect(
        nameAt(rows, S::vdl.get()).find(u", Row 1 (aa), Row 2 (bb), Row 3 (bd), Row 4 (bb)") != std::u16string::npos,
        u"rows written after a row count");

    // A part number before a colon and size marks never reach the texts.
    U_val inches = newPartTemplateFromInputDescription(builder, u" apple :  3\" red peony");
    const std::u16string inchesVdl = nameAt(inches, S::vdl.get());
    failures += expect(U_val::access(U_val(), inches, {U_val(S::numDevices.get())}) == U_val(1), u"one device");
    failures += expect(!inches.getMapZ()->containsKey(S::partNumber.get()), u"no part number");
    // The text must exist first, as an empty one would hold neither mark and pass.
    failures += expect(!inchesVdl.empty() && inchesVdl.find(u'3') == std::u16string::npos &&
                           inchesVdl.find(u'"') == std::u16string::npos,
                       u"no size marks in the text");
    U_val quotes = newPartTemplateFromInputDescription(builder, u" apple :  3' ' banana peony");
    // The first letter is left out of the search, so the word is found whether capitalised or not;
    // the search for "ow" below does the same for Row.
    failures += expect(nameAt(quotes, S::vdl.get()).find(u"anana") == std::u16string::npos, u"no banana");
    // The display text keeps the label (a), the word Apple and the Fan written among the rows, and
    // drops the row numbers and shot letters.
    U_val labelled = newPartTemplateFromInputDescription(
        builder, u" apple : cake peony (a)  (3 Rows, Fan, Row 1,2,3 (3.2/abababa/FNT))");
    const std::u16string display = nameAt(labelled, S::description.get());
    failures += expect(display == u"10 Shot Cake (a) Apple Peony Fan", u"labelled cake's display text");
    failures += expect(display.find(u"ababa") == std::u16string::npos && display.find(u"row") == std::u16string::npos,
                       u"no rows in the display text");
    failures += expect(nameAt(labelled, S::vdl.get()).find(u"ow") != std::u16string::npos, u"rows in the vdl");
    // Whitespace alone gives an empty map, not an undefined value.
    failures += expect(newPartTemplateFromInputDescription(builder, u" \t\n").getMapZ()->count_ == 0, u"blank");
  }
  K_platformApi::releasePlatform(&platform);

  // Part types of part-type texts.
  struct PartTypeCase {
    const char16_t* text;
    U_val partType;
  };
  const PartTypeCase partTypes[] = {
      {u"ss", U_val(S::single_shot.get())},     {u"cake (3 rows)", U_val(S::kw_hint.get())},
      {u"roman", U_val(S::candle.get())},       {u"rocket", U_val(S::rocket.get())},
      {u"not", U_val(S::not_an_effect.get())},  {u" \t", U_val()},
      {u"p\u00e9ony", U_val(S::kw_hint.get())},
  };
  for (const PartTypeCase& c : partTypes) {
    // Starts from error, which no case expects, so a call that reports success without storing an
    // answer fails, even for the blank text.
    U_val out(S::error.get());
    failures += expect(partTypeFromDescription(&out, c.text) == 0 && U_val::equalShallow(out, c.partType), c.text);
  }
  return failures;
}

int testReadFieldsAndExtend() {
  const std::u16string lf = u"\n";
  auto lfs = [](size_t n) { return std::u16string(n, u'\n'); };
  // The input is 3 rows of inFields fields, each field ending in a separator; output rows have 4
  // fields, so 3 rows give 12 separators. The first two inputs have too few separators and fail.
  // The count runs up to the last row with content, and trim cuts the output there: a count of 2
  // leaves 8 separators. The token 0 counts as empty in that search but stays in the rows that are
  // kept.
  const FieldsCase cases[] = {
      {u"", 1, true, nullptr, 1, -1, u""},
      {u"hello", 1, false, nullptr, 1, -1, u""},
      {u"\n\n\n", 1, true, nullptr, 0, 0, u""},
      {u"\n\n\n", 1, false, nullptr, 0, 0, lfs(12)},
      {u"hello\n\n\n", 1, false, nullptr, 0, 1, u"hello" + lfs(12)},
      {u"\n\n\n\n\n\n", 2, false, nullptr, 0, 0, lfs(12)},
      {u"\nhello\n\n\n\n\n", 2, false, nullptr, 0, 1, lf + u"hello" + lfs(11)},
      {u"\n\nhello\n\n\n\n", 2, false, nullptr, 0, 2, lfs(4) + u"hello" + lfs(8)},
      {u"\n\nhello\n\n\n\n", 2, true, nullptr, 0, 2, lfs(4) + u"hello" + lfs(4)},
      {u"0\n0\nhello\n\n0\n0\n", 2, true, u"0", 0, 2, u"0\n0\n\n\nhello\n\n\n\n"},
  };
  int failures = 0;
  for (const FieldsCase& c : cases) {
    // The earlier text must survive, since output is appended, and a failed call must add nothing
    // to it.
    std::u16string out = u"kept";
    int32_t count = -1;
    int status = readFieldsAndExtend(&out, &count, u'\n', 4, c.input, c.inFields, 3, c.trim, c.emptyToken);
    failures += expect(status == c.status && count == c.count && out == u"kept" + c.output, c.input);
  }
  return failures;
}

int testDragWorldPosOri() {
  U_fori before, after, unrotated;
  U_math::quaternionFromHprDegrees(before, 90, 0, 0);
  U_math::quaternionFromHprDegrees(after, 90, 90, 0);
  U_dvec3 p{20, 0, 0};
  U_fori q = unrotated;
  // The pose lies 10 along x from its parent. The parent's turn swings that offset to -10 along y,
  // so from the new place at y = 100 the pose ends at 90, itself rolled by -90 degrees.
  dragWorldPosOriLocal(&p, &q, {10, 0, 0}, before, {0, 100, 0}, after);
  double h = 0, pitch = 0, r = 0;
  U_math::hprDegreesFromQuaternion(q, h, pitch, r);
  int failures = expect(near(p.x, 0, 0.01) && near(p.y, 90, 0.01) && near(p.z, 0, 0.01), u"dragged position");
  failures += expect(near(h, 0, 1) && near(pitch, 0, 1) && near(r, -90, 1), u"dragged orientation");

  p = {20, 0, 0};
  // The first call wrote its answer through both pointers, so position and orientation are set
  // back before the second.
  q = unrotated;
  // The parent keeps its orientation here, so the places simply add and subtract: 20 + 100 - 10 =
  // 110 on x, 100 on y and 0 - 10 = -10 on z.
  dragWorldPosOri(&p, &q, {100, 0, 0}, unrotated, {10, 0, 0}, before, {0, 100, 0}, before, {0, 0, 10}, unrotated);
  U_math::hprDegreesFromQuaternion(q, h, pitch, r);
  failures += expect(near(p.x, 110, 0.01) && near(p.y, 100, 0.01) && near(p.z, -10, 0.01), u"framed position");
  failures += expect(near(h, 0, 1) && near(pitch, 0, 1) && near(r, 0, 1), u"framed orientation");
  return failures;
}

}  // namespace Vey_functions
