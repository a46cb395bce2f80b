// Built-in self-tests of launch definitions built from prepared shot
// descriptions on the shipped vocabulary: flowers along a shell's rise, the
// heights of layered mines, and the rising tail a shell drags up once.
#include <string>
#include <vector>

#include "u/base/u_unit_test.h"
#include "u/value/u_symbols.h"
#include "vdl/stars/vdl_launch_defs.h"
#include "vdl/vdl_self_test_support.h"
#include "vdl/vdl_value_access.h"

using Vdl_selfTest::newPieceParams;
using Vdl_selfTest::newShotDesc;
using Vdl_selfTest::newShotPartDesc;
using Vdl_selfTest::withShippedParser;
using Vdl_value::at;
using Vdl_value::numberOr;

namespace {

constexpr double kCaliber = 0.075;
constexpr double kHeight = 90.0;

// The launch definitions of the shot's only launch description.
U_val launchDefsOf(Vdl_parser& parser, const char16_t* category, const char16_t* tokens) {
  U_val shot = newShotDesc({newShotPartDesc(category, tokens, kCaliber, kHeight)});
  uint32_t tweak = 0;
  Vdl_launchDefs::buildLaunchDefs(parser.vocabulary(), tweak, U_val::newMap(),
                                  newPieceParams(category, kCaliber, kHeight), shot);
  return at(shot, S::shot_part_descs.get(), U_val(0), S::launch_descs.get(), U_val(0), S::launch_defs.get());
}

double spawnNumber(const U_val& launchDefs, int index, U_symbol* key) {
  return numberOr(at(launchDefs, U_val(index), S::spawn_info.get(), key), -1.0);
}

// Each launch duration over the first one's.
int expectFractions(const U_val& launchDefs, const std::vector<double>& fractions, const char16_t* label) {
  int failures = U_selfTest::expectInt(int(launchDefs.length()), int(fractions.size()), label);
  const double base = spawnNumber(launchDefs, 0, S::launchDuration.get());
  failures += U_selfTest::expect(base > 0, label);
  int i = 0;
  for (double f : fractions) {
    if (i < int(launchDefs.length()))
      failures += U_selfTest::expectNear(spawnNumber(launchDefs, i, S::launchDuration.get()) / base, f, 1e-9, label);
    ++i;
  }
  return failures;
}

// Whether the launch star rises on its own fuse (a helix emitter) rather
// than dragging a rising effect up.
bool risesOnFuse(const U_val& launchDef) {
  U_val emitters = at(launchDef, S::launch_star_record.get(), S::emitter_infos.get());
  for (uint32_t i = 0; emitters.isArray() && i < emitters.length(); ++i)
    if (at(emitters, U_val(int(i)), S::emit_props.get(), S::emitStyle.get()) == U_val(S::helix.get())) return true;
  return false;
}

int expectFuse(const U_val& launchDef, bool fuse, const char16_t* label) {
  int failures = U_selfTest::expect(risesOnFuse(launchDef) == fuse, label);
  // Either way the star trails something up.
  failures +=
      U_selfTest::expect(at(launchDef, S::launch_star_record.get(), S::emitter_infos.get()).length() > 0, label);
  return failures;
}

}  // namespace

int Vdl_parser::testIfRisingIsFlower() {
  return withShippedParser([](Vdl_parser& parser) {
    int failures = 0;
    // A flowers clause counted three times: three more entries after the
    // star, a quarter, a half and three quarters up the rise.
    failures += expectFractions(launchDefsOf(parser, u"shell", u"[red peony wi rising_flowers three_times]"),
                                {1.0, 0.25, 0.5, 0.75}, u"three counted flowers");
    // Without a count the vocabulary's default (3) holds.
    failures += expectFractions(launchDefsOf(parser, u"shell", u"[red peony wi rising_flowers]"),
                                {1.0, 0.25, 0.5, 0.75}, u"the default count of flowers");
    // A tentative rising effect that would be a flower is the flowers clause:
    // the star gets no rising tail, only its fuse.
    U_val flower = launchDefsOf(parser, u"shell", u"[red peony wi flower twice]");
    failures += expectFractions(flower, {1.0, 1.0 / 3, 2.0 / 3}, u"a rising flower twice");
    failures += expectFuse(at(flower, U_val(0)), true, u"a flower is no rising tail");
    return failures;
  });
}

int Vdl_parser::testMinesAndBouquets() {
  return withShippedParser([](Vdl_parser& parser) {
    int failures = 0;
    struct Case {
      const char16_t* tokens;
      std::vector<double> heights;
    } cases[] = {
        // Before the first layer word 60 %, the first layer 80 %, the second
        // the whole height.
        {u"[red wi layer blue wi layer green]", {0.6, 0.8, 1.0}},
        {u"[red wi blue]", {1.0, 1.0}},
        {u"[layer red wi layer blue]", {0.8, 1.0}},
        // Six layer words: the low layers stay at a fifth of the height
        // instead of bursting at or below the ground.
        {u"[red wi layer red wi layer red wi layer red wi layer red wi layer red wi layer red]",
         {0.2, 0.2, 0.2, 0.4, 0.6, 0.8, 1.0}},
    };
    for (const Case& c : cases) {
      U_val defs = launchDefsOf(parser, u"mine", c.tokens);
      failures += U_selfTest::expectInt(int(defs.length()), int(c.heights.size()), c.tokens);
      int i = 0;
      for (double h : c.heights) {
        failures += U_selfTest::expectNear(spawnNumber(defs, i, S::height.get()), h * kHeight, 1e-9, c.tokens);
        ++i;
      }
      // A mine breaks where it starts.
      failures += U_selfTest::expectNear(spawnNumber(defs, 0, S::launchDuration.get()), 0.0, 0.0, c.tokens);
    }
    return failures;
  });
}

int Vdl_parser::testTailAndPearl() {
  return withShippedParser([](Vdl_parser& parser) {
    int failures = 0;
    // A shell of three breaks from one sub-shot with a tail: only the first
    // break's star drags the tail up; the others rise on their fuse.
    U_val three = launchDefsOf(parser, u"shell", u"[triple_break red peony wi gold tail]");
    failures += expectFractions(three, {1.0, 2.0, 3.0}, u"three breaks");
    failures += expectFuse(at(three, U_val(0)), false, u"the first break drags the tail");
    failures += expectFuse(at(three, U_val(1)), true, u"the second break rises on its fuse");
    failures += expectFuse(at(three, U_val(2)), true, u"the third break rises on its fuse");
    // A shot word's default tail phrase serves when no clause is a tail.
    failures += expectFuse(at(launchDefsOf(parser, u"shell", u"[red peony rising_tail]"), U_val(0)), false,
                           u"a default tail phrase");
    failures += expectFuse(at(launchDefsOf(parser, u"shell", u"[red peony]"), U_val(0)), true, u"no tail");
    // A rising effect, a to-word and a final shape: the shape's star is
    // carried up by the rising effect, which leaves no launch of its own.
    U_val carried = launchDefsOf(parser, u"shell", u"[red comet to blue ring]");
    failures += U_selfTest::expectInt(int(carried.length()), 1, u"one launch for a comet to a ring");
    failures += expectFuse(at(carried, U_val(0)), false, u"the comet carries the ring up");
    return failures;
  });
}

U_REGISTER_SELF_TEST(Vdl_parser, testIfRisingIsFlower);
U_REGISTER_SELF_TEST(Vdl_parser, testMinesAndBouquets);
U_REGISTER_SELF_TEST(Vdl_parser, testTailAndPearl);
