// Rack descriptions: the effect part types, pin order, row length,
// structures and size fits. Row groups, angle lists, tubes in rows, fanned
// and adjustable racks and the part types racks take are checked by the rack
// self-tests (test_vey_rack_function_self_tests.cpp).
#include <catch.hpp>

#include <string>
#include <vector>

#include "app/addressing/racks/vey_rack_description.h"
#include "test_support.h"
#include "u/text/u_reader.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

using namespace Vey_rackDescriptions;

namespace {

// Interning gives one pointer per name, so the checks below can compare symbols with a plain ==.
U_symbol* sym(const char16_t* name) { return U::internSymbol(name); }

}  // namespace

TEST_CASE("effect part types", "[addressing][racks]") {
  CHECK(isEffectPartType(sym(u"flame")));
  CHECK_FALSE(isEffectPartType(sym(u"rack")));
  CHECK_FALSE(isEffectPartType(nullptr));
  CHECK(isFiredEffectPartType(sym(u"shell")));
  // A flame is an effect part type but not a fired one, so this predicate is narrower than
  // isEffectPartType.
  CHECK_FALSE(isFiredEffectPartType(sym(u"flame")));
  CHECK_FALSE(isFiredEffectPartType(sym(u"not_an_effect")));
  CHECK_FALSE(isNotCakeRackPartType(sym(u"cake_or_ground")));
  CHECK(isNotCakeRackPartType(sym(u"candle")));
}

TEST_CASE("pin order and row length", "[addressing][racks]") {
  CHECK(rackPinOrderFromDescription(nullptr) == sym(u"anyOrder"));
  CHECK(rackPinOrderFromDescription(u"sequential_by_rows") == sym(u"sequentialByRows"));
  CHECK(rackPinOrderFromDescription(u"x sequential_across_rows") == sym(u"sequentialAcrossRows"));
  CHECK(rackPinOrderFromDescription(u"sequential_for_each_row") == sym(u"sequentialForEachRow"));
  // The bare word names no order and gives anyOrder, although isSequential accepts it further
  // down.
  CHECK(rackPinOrderFromDescription(u"sequential") == sym(u"anyOrder"));

  // Two rows of three tubes.
  const char16_t* across = u"sequential_across_rows (3) (3)";
  struct Case {
    const char16_t* text;
    int32_t position;
    uint32_t tube;
    bool fits;
  };
  // Positions and tubes count from 0: tubes 0 to 2 are the first row, 3 to 5 the second. By rows,
  // position 4 takes tube 4. Across rows, position 2 returns to the first row for its second tube,
  // 1. For each row, position 1 means the second tube of a row, so 4 fits and 5 does not. Without
  // one of these order words, without a text, or at position -1, tube 5 is accepted.
  const Case cases[] = {
      {u"sequential_by_rows (3) (3)", 4, 4, true},
      {u"sequential_by_rows (3) (3)", 4, 3, false},
      {across, 0, 0, true},
      {across, 1, 3, true},  // tube 3 is the first of the second row
      {across, 2, 1, true},
      {across, 2, 3, false},
      {u"sequential_for_each_row (3) (3)", 1, 4, true},
      {u"sequential_for_each_row (3) (3)", 1, 5, false},
      {u"sequential (3) (3)", 1, 5, true},
      {u"(3) (3)", 1, 5, true},
      {nullptr, 1, 5, true},
      {across, -1, 5, true},
  };
  for (const Case& c : cases) {
    INFO((c.text ? u8(c.text) : "<none>") << " position " << c.position << " tube " << c.tube);
    CHECK(tubeFitsSequentialOrder(c.text, 6, c.position, c.tube) == c.fits);
  }

  struct Length {
    const char16_t* text;
    const char16_t* symbol;
  };
  // A blank before the number is accepted and dropped from the symbol. 610, 210 and a missing
  // number give rowLengthNull, not the nearest length.
  const Length lengths[] = {
      {u"row_mm200", u"row_mm200"},     {u"row_mm 425 x", u"row_mm425"},  {u"row_mm600", u"row_mm600"},
      {u"row_mm610", u"rowLengthNull"}, {u"row_mm210", u"rowLengthNull"}, {u"row_mm", u"rowLengthNull"},
      {u"cake", u"rowLengthNull"},
  };
  for (const Length& l : lengths) {
    INFO(u8(l.text));
    CHECK(rowLengthFromDescription(l.text) == sym(l.symbol));
  }
  CHECK(rowLengthFromDescription(nullptr) == sym(u"rowLengthNull"));
  CHECK(hasRowLength(u"x row_mm9"));
  CHECK(isSequential(u"sequential"));

  // The text holds a row length and no order word, so the answer turns on the flags alone: false,
  // true lets the row length count, true, false does not.
  U_val rack = U::read(u"{[vdl \"row_mm300\"]}");
  CHECK(isSequentialOrRowLength(rack.getMapZ(), false, true));
  CHECK_FALSE(isSequentialOrRowLength(rack.getMapZ(), true, false));
}

TEST_CASE("rack structures and size fits", "[addressing][racks]") {
  for (uint32_t index = 0; index <= 10; ++index) {
    INFO("index " << index);
    RackStructureFlags flags;
    REQUIRE(rackStructureFlagsFromIndex(index, &flags) == Ok);
    CHECK(rackStructureIndexFromFlags(flags) == index);
  }
  RackStructureFlags flags;
  flags.candle = true;
  // 11 is the first index past the range. The candle flag set beforehand would reveal a write made
  // on failure.
  CHECK(rackStructureFlagsFromIndex(11, &flags) == 1);
  CHECK(flags.candle);  // untouched
  // The same object still has candle set, so this also shows that a successful call clears old
  // flags.
  REQUIRE(rackStructureFlagsFromIndex(5, &flags) == Ok);
  CHECK(flags.cakeOrGround);
  CHECK(flags.adjustableTubeAngle);
  CHECK_FALSE(flags.candle);
  // Posts win over everything else.
  RackStructureFlags mixed;
  mixed.cakeOrGround = true;
  mixed.pitchablePosts = true;
  CHECK(rackStructureIndexFromFlags(mixed) == 10);

  struct Sizes {
    double effect, rack;
    bool fits;
  };
  // Smaller is not enough: 0.05 does not fit 0.075. The upper limit for a 0.075 rack lies between
  // 0.0787 and 0.0788. A rack size of 0 takes the 0.3 effect, while an effect size of exactly 0 is
  // refused and 0.0000001 is not.
  const Sizes sizes[] = {
      {0.075, 0.075, true}, {0.075, 0.0762, true}, {0.05, 0.075, false},   {0.3, 0, true},
      {0, 0.075, false},    {0.0787, 0.075, true}, {0.0788, 0.075, false}, {0.0000001, 0.075, true},
  };
  for (const Sizes& s : sizes) {
    INFO(s.effect << " in " << s.rack);
    CHECK(sizesCompatible(s.effect, s.rack) == s.fits);
  }
}
