// Built-in self-tests of the part templates, the Galaxis block reader and
// dragging a pose with its parent.
#include <string>

#include "app/addressing/vey_arrangement.h"
#include "app/addressing/vey_galaxis_import.h"
#include "app/addressing/vey_part_templates.h"
#include "k/platform/k_platform_api.h"
#include "k/win32/k_win32_platform.h"
#include "u/base/u_unit_test.h"
#include "u/text/u_self_test_checks.h"
#include "u/value/u_symbols.h"
#include "vdl/vdl_builder.h"

namespace Vey_functions {

U_REGISTER_SELF_TEST(Vey_functions, testnewPartTemplateFromInputDescription);
U_REGISTER_SELF_TEST(Vey_functions, testReadFieldsAndExtend);
U_REGISTER_SELF_TEST(Vey_functions, testDragWorldPosOri);

namespace {

using U_selfTest::expect;

std::u16string nameAt(const U_val& map, U_symbol* key) {
  U_val v = U_val::access(U_val(), map, {U_val(key)});
  return v.isSymbol() ? v.getSymbolZ()->name_ : u"";
}

int templateIs(Vdl_builder& builder, const char16_t* description, const char16_t* vdl, U_symbol* partType) {
  U_val t = newPartTemplateFromInputDescription(builder, description);
  int failures = expect(nameAt(t, S::vdl.get()) == vdl, description);
  if (partType)
    failures += expect(U_val::access(U_val(), t, {U_val(S::partType.get())}) == U_val(partType), description);
  return failures;
}

struct FieldsCase {
  const char16_t* input;
  int32_t inFields;
  bool trim;
  const char16_t* emptyToken;
  int status;
  int32_t count;
  std::u16string output;
};

bool near(double a, double b, double tolerance) { return a - b <= tolerance && b - a <= tolerance; }

}  // namespace

int testnewPartTemplateFromInputDescription() {
  K_platformApi* platform = newWin32Platform();
  if (!platform) return 1;
  int failures = 0;
  {
    Vdl_builder builder;
    builder.init(platform);
    failures += templateIs(builder, u"5 shot peony", u"5 Shot Peony Cake (1 Row)", S::cake.get());
    failures += templateIs(builder, u"1 shot candle peony", u"Peony Candle", S::single_shot.get());
    failures += templateIs(builder, u"5 shot candle peony", u"5 Shot Peony Candle", S::candle.get());
    U_val t = newPartTemplateFromInputDescription(builder, u"Red + blue Cake 1 row fan Row 1 ab");
    failures += expect(nameAt(t, S::vdl.get()) == u"10 Shot Cake (a) Red + (b) Blue Fan, 1 Row (ab)", u"fan vdl");
    failures += expect(nameAt(t, S::description.get()) == u"10 Shot Cake Red + Blue Fan", u"fan description");
    failures += expect(newPartTemplateFromInputDescription(builder, u" \t\n").getMapZ()->count_ == 0, u"blank");
  }
  K_platformApi::releasePlatform(&platform);
  return failures;
}

int testReadFieldsAndExtend() {
  const std::u16string lf = u"\n";
  auto lfs = [](size_t n) { return std::u16string(n, u'\n'); };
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
  dragWorldPosOriLocal(&p, &q, {10, 0, 0}, before, {0, 100, 0}, after);
  double h = 0, pitch = 0, r = 0;
  U_math::hprDegreesFromQuaternion(q, h, pitch, r);
  int failures = expect(near(p.x, 0, 0.01) && near(p.y, 90, 0.01) && near(p.z, 0, 0.01), u"dragged position");
  failures += expect(near(h, 0, 1) && near(pitch, 0, 1) && near(r, -90, 1), u"dragged orientation");

  p = {20, 0, 0};
  q = unrotated;
  dragWorldPosOri(&p, &q, {100, 0, 0}, unrotated, {10, 0, 0}, before, {0, 100, 0}, before, {0, 0, 10}, unrotated);
  U_math::hprDegreesFromQuaternion(q, h, pitch, r);
  failures += expect(near(p.x, 110, 0.01) && near(p.y, 100, 0.01) && near(p.z, -10, 0.01), u"framed position");
  failures += expect(near(h, 0, 1) && near(pitch, 0, 1) && near(r, 0, 1), u"framed orientation");
  return failures;
}

}  // namespace Vey_functions
