// Curves, size scaling, shot ballistics and launch entries, on the shipped
// vocabulary and on small dictionaries of their own.
#include <cmath>
#include <vector>

#include "vdl/stars/vdl_stars.h"
#include "vdl/timing/vdl_shell_ballistics.h"
#include "vdl/tokens/vdl_tokens.h"
#include "vdl_test_support.h"

namespace {

U_symbol* sym(const char16_t* name) { return U::internSymbol(name); }

// Keys come out in the map's own iteration order, each printed by shown, so comparing the result
// with a vector pins the order of the keys and rules out extra ones, not just missing ones.
std::vector<std::string> keysOf(const U_val& map) {
  std::vector<std::string> keys;
  for (U_mapIterator it = map.getMapZ()->begin(); !it.atEnd(); it.next()) keys.push_back(shown(it.getKey()));
  return keys;
}

// The clause's properties with the defaults, resolved at the size.
U_val productProps(const Vdl_parser& parser, const char16_t* clause, double size) {
  // The clause's own properties are merged with the SystemDefault record before newProductProps
  // resolves the result at the size. Tests that care about the defaults alone pass an empty
  // clause.
  U_val record = Vdl_tokens::mergeTokenListProperties(
      Vdl_tokens::computeTokenListProperties(parser.vocabulary(), tokenList(clause)),
      parser.vocabulary().systemRecord(Vdl_vocabulary::SystemDefault));
  return Vdl_stars::newProductProps(record, size);
}

// Sets the three keys these tests start from. Further inputs such as prefire, duration or
// launchDuration are added afterwards with setAtKey, so each test shows which of them it depends
// on.
U_val launchParams(const char16_t* category, double height, double caliber) {
  return U_val::newMap(
      {S::shot_category.get(), U_val(sym(category)), S::height.get(), U_val(height), S::caliber.get(), U_val(caliber)});
}

}  // namespace

// A curve is a flat list of x y pairs. Outside its range the nearest end value holds, so [0 1 10
// 3] gives 1 at -5 and 3 at 20. In between it is linear: at 2.5 the result is 1 + 2 * 0.25 = 1.5.
// An odd number left at the end is ignored, and a list without one full pair gives 0.
TEST_CASE("curve values", "[vdl_launch]") {
  struct Case {
    const char16_t* curve;
    double x;
    double expected;
  } cases[] = {
      {u"[0 1 10 3]", -5, 1},        {u"[0 1 10 3]", 0, 1},       {u"[0 1 10 3]", 5, 2}, {u"[0 1 10 3]", 10, 3},
      {u"[0 1 10 3]", 20, 3},        {u"[4 7]", -100, 7},         {u"[4 7]", 100, 7},    {u"[0 1 10 3 20]", 30, 3},
      {u"[0 1 10 3 20]", 5, 2},      {u"[0 0 1 10 2 0]", 1.5, 5}, {u"[]", 3, 0},         {u"[5]", 3, 0},
      {u"[0 1.0 10 3.0]", 2.5, 1.5},
  };
  for (const Case& c : cases) {
    INFO(u8(c.curve) << " at " << c.x);
    CHECK(Vdl_stars::interpolatedCurveValue(c.x, U::read(c.curve)) == Approx(c.expected));
  }
}

// At size 5.0 the curve [0 1 10 3] yields 2, so emitSize 2 becomes 4.0, and a missing emitSize
// counts as 1 and becomes 2.0. The curve table itself is absent from the result. A nested map is
// scaled by its own table: k is 2 * 0.5 = 1.0.
TEST_CASE("size scaling", "[vdl_launch]") {
  struct Case {
    const char16_t* properties;
    const char* expected;
  } cases[] = {
      {u"{[emitSize 2] [particleSizeCurveTable {[emitSize [0 1 10 3]]}]}", "{[emitSize 4.0]}"},
      {u"{[particleSizeCurveTable {[emitSize [0 1 10 3]]}]}", "{[emitSize 2.0]}"},
      {u"{[a 3] [b x] [c [1 2]]}", "{[a 3.0] [b x] [c [1 2]]}"},
      // A curve named for a property that is not a number gives way to it.
      {u"{[b x] [particleSizeCurveTable {[b [0 1 10 3]]}]}", "{[b x]}"},
      {u"{[m {[k 2] [particleSizeCurveTable {[k [0 0 10 1]]}]}]}", "{[m {[k 1.0]}]}"},
  };
  for (const Case& c : cases) {
    INFO(u8(c.properties));
    // The comparison is on printed text, so it also pins the number kind: a plain 3 turns into
    // 3.0, while the integers inside the list [1 2] stay as they are.
    CHECK(shown(Vdl_stars::newCaliberScaledProps(U::read(c.properties), 5.0)) == c.expected);
  }
}

TEST_CASE("shot ballistics", "[vdl_launch]") {
  // The friction curve has 0.002 at both ends, so the caliber does not influence the friction. The
  // mine record has no launchDurationScale, which is why its times below are compared unscaled.
  auto parser = parserOn(
      u"{[SYSTEM_PROPERTIES {[particleSizeWindFrictionCurveTable [0 0.002 1 0.002]]}]"
      u" [SYSTEM_default {[shell {[launchDurationScale 2.0] [launchDurationKappa 0.1] [speedReductionAtApogee 1.0]}]"
      u"                  [mine {[speedReductionAtApogee 7.0]}]}]}");
  U_val props = productProps(*parser, u"", 0.1);
  double speed = 0, time = 0;
  // Reference speed and time for height 100 at friction 0.002. Catch runs the test case from the
  // top for each section, so a section may overwrite these variables without disturbing the
  // others.
  shellBallistics::launchSpeedForHeight(100, 0.002, 0.0, &speed, &time);

  SECTION("a shell without prefire flies to its apex; its duration is scaled") {
    U_val params = launchParams(u"shell", 100, 0.1);
    Vdl_stars::addShotBallistics(parser->vocabulary(), params, props);
    CHECK(shown(U_val::newArray({params[S::windFriction.get()]})) == "[0.002]");
    CHECK(params[S::launchSpeed.get()].getDoubleZ() == Approx(speed));
    // The shell record's launchDurationScale of 2.0 doubles the flight time but leaves launchSpeed
    // alone. With nothing following the launch here, the total duration is the same number.
    CHECK(params[S::launchDuration.get()].getDoubleZ() == Approx(2 * time));
    CHECK(params[S::totalDurationAllSegments.get()].getDoubleZ() == Approx(2 * time));
    CHECK(params[S::launchDurationKappa.get()].getDoubleZ() == Approx(0.1));
    CHECK(params[S::launchSpeedKappa.get()].getDoubleZ() == 0.0);
  }
  SECTION("a shell with prefire is at the height after exactly that time") {
    U_val params = launchParams(u"shell", 100, 0.1);
    params.setAtKey(U_val(S::prefire.get()), U_val(2.5));
    Vdl_stars::addShotBallistics(parser->vocabulary(), params, props);
    // The prefire is taken over exactly; the scale of 2.0 is not applied, or this would be 5.0.
    // The launch speed is what adapts.
    CHECK(params[S::launchDuration.get()].getDoubleZ() == 2.5);
    double h = 0;
    // Feeds the computed speed back into the ballistics for 2.5 at the same friction. The height
    // must come back to within 0.5 of the 100 asked for.
    shellBallistics::heightReachedWithin(params[S::launchSpeed.get()].getDoubleZ(), 2.5, 0.002, &h);
    CHECK(std::fabs(h - 100) < 0.5);
  }
  SECTION("for other categories the duration fixes the time, not the prefire") {
    U_val params = launchParams(u"mine", 100, 0.1);
    params.setAtKey(U_val(S::prefire.get()), U_val(2.5));
    Vdl_stars::addShotBallistics(parser->vocabulary(), params, props);
    // The mine's apogee reduction of 7 is clamped to 1: it flies to its apex.
    CHECK(params[S::launchDuration.get()].getDoubleZ() == Approx(time));
    // An explicit duration becomes the launch duration unchanged, whereas the prefire of 2.5 above
    // had no effect on a mine.
    U_val timed = launchParams(u"mine", 100, 0.1);
    timed.setAtKey(U_val(S::duration.get()), U_val(3.0));
    Vdl_stars::addShotBallistics(parser->vocabulary(), timed, props);
    CHECK(timed[S::launchDuration.get()].getDoubleZ() == 3.0);
  }
  SECTION("keys the caller set are kept") {
    U_val params = launchParams(u"shell", 100, 0.1);
    params.setAtKey(U_val(S::launchSpeed.get()), U_val(12.5));
    // The friction curve would give 0.002, so a surviving 0.0 shows that a key already present
    // wins, even when its value is zero.
    params.setAtKey(U_val(S::windFriction.get()), U_val(0.0));
    Vdl_stars::addShotBallistics(parser->vocabulary(), params, props);
    CHECK(params[S::launchSpeed.get()].getDoubleZ() == 12.5);
    CHECK(params[S::windFriction.get()].getDoubleZ() == 0.0);
    // The duration is still computed when the speed is preset. It follows from the height and the
    // kept friction of 0.0, not from the speed of 12.5, and the shell's scale of 2.0 still
    // applies.
    shellBallistics::launchSpeedForHeight(100, 0.0, 0.0, &speed, &time);
    CHECK(params[S::launchDuration.get()].getDoubleZ() == Approx(2 * time));
  }
}

TEST_CASE("launch entries", "[vdl_launch]") {
  ShippedParser shipped;
  Vdl_parser& parser = *shipped.parser;
  U_val particle = U_val::newMap({S::tokens.get(), tokenList(u"red")});

  SECTION("a shell's spawn info: sixteen keys in order, break flash and sounds") {
    U_val params = launchParams(u"shell", 100.0, 0.075);
    U_val props = productProps(parser, u"red peony", 0.075);
    // Has to run before newLaunchEntry, which copies launchSpeed from params into the spawn info
    // and takes the break sound's delay from launchDuration.
    Vdl_stars::addShotBallistics(parser.vocabulary(), params, props);
    U_val entry = Vdl_stars::newLaunchEntry(parser.vocabulary(), params, props, particle);
    CHECK(keysOf(entry) == (std::vector<std::string>{"spawn_info", "particle"}));
    U_val spawn = entry[S::spawn_info.get()];
    CHECK(keysOf(spawn) ==
          (std::vector<std::string>{"shot_category", "caliber", "launchDuration", "launchDurationKappa", "launchSpeed",
                                    "launchSpeedKappa", "rotateShotAngleOffsetHack", "launchAngleOffset",
                                    "launchAngleDegreesSigma", "height", "windFriction", "randomGroupId",
                                    "breakFlashIntensity", "breakFlashDuration", "risingMotion", "sound_infos"}));
    CHECK(spawn[S::breakFlashIntensity.get()].getDoubleZ() == 1.0);
    CHECK(spawn[S::breakFlashDuration.get()].getDoubleZ() == 0.041666666666666664);
    CHECK(shown(spawn[S::risingMotion.get()]) == "default");
    // Only the kind is checked, so the test does not depend on which group number the entry
    // receives.
    CHECK(spawn[S::randomGroupId.get()].isInt());
    CHECK(spawn[S::launchSpeed.get()] == params[S::launchSpeed.get()]);
    U_val sounds = spawn[S::sound_infos.get()];
    REQUIRE(sounds.length() == 2);
    CHECK(shown(sounds[0]) ==
          "{[name \"launch\"] [delay 0.0] [delayRandomScale 0.01] [duration 0.0] "
          "[soundType launch] [secondaryType default] [caliber 0.075]}");
    // The break sound waits for the whole launch duration, and its random scale is a tenth of that
    // delay. The launch sound, with a delay of 0.0, has 0.01 instead.
    const double L = params[S::launchDuration.get()].getDoubleZ();
    CHECK(shown(sounds[1][S::name.get()]) == "\"shell break\"");
    CHECK(sounds[1][S::delay.get()].getDoubleZ() == L);
    CHECK(sounds[1][S::delayRandomScale.get()].getDoubleZ() == Approx(0.1 * L));
    CHECK(shown(sounds[1][S::secondaryType.get()]) == "shell_break");
    CHECK(entry[S::particle.get()] == particle);
  }
  SECTION("a ground entry has the fountain sound and no launch sound") {
    U_val params = launchParams(u"ground", 8.0, 0.02);
    // Set by hand, as addShotBallistics is not called here. For a ground entry the value ends up
    // as the length of the fountain sound rather than as a delay, and the launchSpeed nobody set
    // comes out as 0.0.
    params.setAtKey(U_val(S::launchDuration.get()), U_val(20.0));
    U_val spawn = Vdl_stars::newLaunchEntry(parser.vocabulary(), params, productProps(parser, u"", 0.02),
                                            particle)[S::spawn_info.get()];
    U_val sounds = spawn[S::sound_infos.get()];
    REQUIRE(sounds.length() == 1);
    CHECK(shown(sounds[0][S::name.get()]) == "\"fountain\"");
    CHECK(sounds[0][S::duration.get()].getDoubleZ() == 20.0);
    CHECK(spawn[S::breakFlashIntensity.get()].getDoubleZ() == 0.0);
    CHECK(spawn[S::breakFlashDuration.get()].getDoubleZ() == 0.0);
    CHECK(spawn[S::launchSpeed.get()].getDoubleZ() == 0.0);
  }
  SECTION("a rocket's break sound; a rising report") {
    // No launchDuration is set, yet the break sound is still made. The category picks its
    // secondary type: rocket_break here, shell_break for a shell.
    U_val rocket = launchParams(u"rocket", 80.0, 0.05);
    U_val sounds = Vdl_stars::newLaunchEntry(parser.vocabulary(), rocket, productProps(parser, u"", 0.05),
                                             particle)[S::spawn_info.get()][S::sound_infos.get()];
    REQUIRE(sounds.length() == 1);
    CHECK(shown(sounds[0][S::name.get()]) == "\"shell break\"");
    CHECK(shown(sounds[0][S::secondaryType.get()]) == "rocket_break");
    U_val rising = launchParams(u"rising", 40.0, 0.02);
    U_val risingSounds =
        Vdl_stars::newLaunchEntry(parser.vocabulary(), rising, productProps(parser, u"red report", 0.02),
                                  particle)[S::spawn_info.get()][S::sound_infos.get()];
    REQUIRE(risingSounds.length() == 2);
    CHECK(shown(risingSounds[0][S::name.get()]) == "\"launch\"");
    CHECK(shown(risingSounds[1][S::name.get()]) == "\"rising report\"");
  }
}

// A null sound in the dictionary switches that sound off. The token quiet silences the shot and
// the shell default silences the break, so the shell is left with its crackle alone.
TEST_CASE("launch entries from a vocabulary of its own", "[vdl_launch]") {
  auto parser = parserOn(
      u"{[quiet {[shotSound null]}] [swishing {[risingMotion swish]}]"
      u" [SYSTEM_default {[shell {[actionTimeSound crackle] [breakSound null]}] [mine {[actionTimeSound hiss]}]}]}");
  U_val particle = U_val::newMap();
  // Returns the whole spawn_info map, from which callers take sound_infos or risingMotion. The
  // launch duration is fixed at 2.0, so expected delays can be read off directly.
  auto soundsOf = [&](const char16_t* category, const char16_t* clause) {
    U_val params = launchParams(category, 50.0, 0.05);
    params.setAtKey(U_val(S::launchDuration.get()), U_val(2.0));
    return Vdl_stars::newLaunchEntry(parser->vocabulary(), params, productProps(*parser, clause, 0.05),
                                     particle)[S::spawn_info.get()];
  };
  U_val shell = soundsOf(u"shell", u"quiet")[S::sound_infos.get()];
  REQUIRE(shell.length() == 1);
  // The delay is the launch duration of 2.0 and the random scale a tenth of it, 0.2. This sound
  // has no name key, unlike the launch and break sounds of the shipped vocabulary.
  CHECK(shown(shell[0]) ==
        "{[delay 2.0] [delayRandomScale 0.2] [duration 0.0] [soundType crackle] "
        "[secondaryType default] [caliber 0.05]}");
  U_val mine = soundsOf(u"mine", u"")[S::sound_infos.get()];
  REQUIRE(mine.length() == 2);
  // The mine's second sound starts at once although launchDuration is 2.0, and so gets the random
  // scale 0.01 that goes with a zero delay.
  CHECK(shown(mine[1][S::delay.get()]) == "0.0");
  CHECK(shown(mine[1][S::delayRandomScale.get()]) == "0.01");
  CHECK(shown(soundsOf(u"rising", u"swishing")[S::risingMotion.get()]) == "swish");
  // The same clause has no effect here: the risingMotion of a token reaches a rising entry, while
  // a mine keeps default.
  CHECK(shown(soundsOf(u"mine", u"swishing")[S::risingMotion.get()]) == "default");
}
