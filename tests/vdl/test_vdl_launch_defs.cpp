// Launch definitions of prepared shot descriptions on the shipped
// vocabulary: parts, sub-shots, the categories' clause parsers and the star
// record of every launch definition.
#include <vector>

#include "vdl/stars/vdl_launch_defs.h"
#include "vdl/vdl_self_test_support.h"
#include "vdl/vdl_value_access.h"
#include "vdl_test_support.h"

using Vdl_value::at;
using Vdl_value::numberOr;

namespace {

// Builds launch definitions from small hand-made shot descriptions and checks their spawn info and
// star records. A case makes parts, joins them into a shot and hands the shot to buildLaunchDefs,
// which writes the definitions into that same shot; they are then read back by part and launch
// description, so the build has to come first. Parts and piece parameters use the same 0.075 and
// 90.0. Some sections call a clause parser directly and look at the entry it returns, before a
// star record is made from it.
U_val partOf(const char16_t* category, const char16_t* tokens, int numLaunchDescs = 1) {
  return Vdl_selfTest::newShotPartDesc(category, tokens, 0.075, 90.0, numLaunchDescs);
}

U_val shotOf(std::initializer_list<U_val> parts) { return Vdl_selfTest::newShotDesc(parts); }

// The duration is left undefined unless a case gives one, which lets a section tell a piece's
// duration from one found in the tokens.
U_val pieceParams(const char16_t* category, const U_val& duration = U_val()) {
  return Vdl_selfTest::newPieceParams(category, 0.075, 90.0, duration);
}

// Walks from the shot to the part, to its launch description and to the definitions there. Both
// indexes count from 0.
U_val defsOf(const U_val& shot, int part = 0, int launchDesc = 0) {
  return at(shot, S::shot_part_descs.get(), U_val(part), S::launch_descs.get(), U_val(launchDesc),
            S::launch_defs.get());
}

// A missing number reads as -1, because 0.0 is a real speed and a real duration in the sections
// below.
double spawn(const U_val& defs, int index, U_symbol* key) {
  return numberOr(at(defs, U_val(index), S::spawn_info.get(), key), -1.0);
}

}  // namespace

TEST_CASE("launch definitions of shot parts", "[vdl_launch_defs]") {
  uint32_t tweak = 0;
  // Catch runs the case from the top for each section, so each one starts with its own parser and
  // a tweak of 0.
  ShippedParser shipped;
  Vdl_parser& parser = *shipped.parser;

  SECTION("a launch definition holds the entry's spawn info and the star record of its particle") {
    U_val shot = shotOf({partOf(u"shell", u"[red peony]")});
    Vdl_launchDefs::buildLaunchDefs(parser.vocabulary(), tweak, U_val::newMap(), pieceParams(u"shell"), shot);
    U_val defs = defsOf(shot);
    REQUIRE(defs.length() == 1);
    U_val def = at(defs, U_val(0));
    CHECK(shown(at(def, S::spawn_info.get(), S::shot_category.get())) == "shell");
    CHECK(shown(at(def, S::launch_star_record.get(), S::t.get())) == "StarRecord");
    // The key is held with an undefined value, so its presence and its value are checked apart.
    CHECK(def.getMapZ()->containsKey(U_val(S::lifetime_program.get())));
    CHECK(at(def, S::lifetime_program.get()).isUndefined());
    // The shell breaks: its star record holds a break with children.
    U_val breaks = at(def, S::launch_star_record.get(), S::break_infos.get());
    REQUIRE(breaks.length() >= 1);
    CHECK(at(breaks, U_val(0), S::break_star_records.get()).length() >= 1);
    // The part keeps its first entry's launch speed.
    U_val part = at(shot, S::shot_part_descs.get(), U_val(0));
    CHECK(numberOr(at(part, S::launchSpeed.get()), -1) == Approx(spawn(defs, 0, S::launchSpeed.get())));
    // Also guards the check above, which would pass on two missing speeds since both would read as
    // -1.
    CHECK(spawn(defs, 0, S::launchSpeed.get()) > 0);
  }

  SECTION("the second of two parts rises at 0.95 of the first's speed, without a duration") {
    U_val shot = shotOf({partOf(u"shell", u"[red peony]"), partOf(u"shell", u"[blue peony]")});
    // The part reached through at is the one inside the shot, so the new key is there when the
    // shot is built.
    at(shot, S::shot_part_descs.get(), U_val(1)).setAtKey(U_val(S::tokens_duration.get()), U_val(4.0));
    Vdl_launchDefs::buildLaunchDefs(parser.vocabulary(), tweak, U_val::newMap(), pieceParams(u"shell", U_val(3.0)),
                                    shot);
    const double first = spawn(defsOf(shot, 0), 0, S::launchSpeed.get());
    CHECK(spawn(defsOf(shot, 1), 0, S::launchSpeed.get()) == Approx(0.95 * first));
    U_val second = at(shot, S::shot_part_descs.get(), U_val(1));
    // The second part takes neither the 4.0 of its own tokens nor the 3.0 of the piece. The first
    // part does take the 3.0, as checked last.
    CHECK(at(second, S::duration.get()).isUndefined());
    CHECK(numberOr(at(second, S::primary_part_launch_speed_fraction.get()), 0) == 0.95);
    CHECK(numberOr(at(shot, S::shot_part_descs.get(), U_val(0), S::duration.get()), 0) == 3.0);
  }

  SECTION("when the first part makes no entry, the second's speed is 0.0") {
    U_val shot = shotOf({partOf(u"shell", u"[shell]"), partOf(u"shell", u"[blue peony]")});
    Vdl_launchDefs::buildLaunchDefs(parser.vocabulary(), tweak, U_val::newMap(), pieceParams(u"shell"), shot);
    // The word shell alone leaves nothing to launch, so the first part ends with an empty list and
    // gets no launch speed.
    CHECK(defsOf(shot, 0).length() == 0);
    CHECK(at(shot, S::shot_part_descs.get(), U_val(0), S::launchSpeed.get()).isUndefined());
    REQUIRE(defsOf(shot, 1).length() == 1);
    // The second speed is a fraction of the first one. With no first speed it is stored as 0.0,
    // and not left out, which would read as -1.
    CHECK(spawn(defsOf(shot, 1), 0, S::launchSpeed.get()) == 0.0);
  }

  SECTION("sub-shots: a shot word's minimum count repeats them in turn") {
    struct Case {
      const char16_t* tokens;
      // Launch durations as fractions of the flight of a single sub-shot. Three breaks spread
      // evenly over one flight, giving 1/3, 2/3 and 1. Two sub-shots instead burst at the full
      // flight and at 1.15 of it.
      std::vector<double> fractions;
      std::vector<const char*> tokensOfStars;
    } cases[] = {
        {u"[triple_break red + blue]", {1.0 / 3, 2.0 / 3, 1.0}, {"[red]", "[blue]", "[red]"}},
        {u"[red + blue]", {1.0, 1.15}, {"[red]", "[blue]"}},
        {u"[peanut red]", {1.0, 1.15}, {"[red]", "[red]"}},
        {u"[red]", {1.0}, {"[red]"}},
    };
    for (const auto& c : cases) {
      INFO(u8(c.tokens));
      U_val shot = shotOf({partOf(u"shell", c.tokens)});
      Vdl_launchDefs::buildLaunchDefs(parser.vocabulary(), tweak, U_val::newMap(), pieceParams(u"shell"), shot);
      U_val defs = defsOf(shot);
      // The sub-shots are repeated in turn until the minimum is reached: triple_break with red and
      // blue gives red, blue, red, and peanut with red alone gives red twice.
      REQUIRE(defs.length() == c.fractions.size());
      // The whole flight of a single sub-shot of the same description.
      U_val single = shotOf({partOf(u"shell", u"[red]")});
      Vdl_launchDefs::buildLaunchDefs(parser.vocabulary(), tweak, U_val::newMap(), pieceParams(u"shell"), single);
      const double whole = spawn(defsOf(single), 0, S::launchDuration.get());
      for (size_t i = 0; i < c.fractions.size(); ++i) {
        INFO(i);
        CHECK(spawn(defs, int(i), S::launchDuration.get()) == Approx(c.fractions[i] * whole));
        // Reads the tokens of the first star in the first break. The shot word is gone from them:
        // triple_break and peanut set the count and do not reach the stars.
        U_val star = at(defs, int(i), S::launch_star_record.get(), S::break_infos.get(), U_val(0),
                        S::break_star_records.get(), U_val(0), S::tokens.get());
        CHECK(shown(star) == c.tokensOfStars[i]);
      }
    }
  }

  SECTION("a trailing plus word makes an empty sub-shot, parsed as a plain shell") {
    U_val shot = shotOf({partOf(u"shell", u"[red peony +]")});
    Vdl_launchDefs::buildLaunchDefs(parser.vocabulary(), tweak, U_val::newMap(), pieceParams(u"shell"), shot);
    // The empty text after the plus still counts as a sub-shot. This differs from a part whose
    // tokens are all shot words, which makes none.
    CHECK(defsOf(shot).length() == 2);
  }

  SECTION("every launch description gets its own definitions") {
    U_val shot = shotOf({partOf(u"shell", u"[red peony]", 3)});
    Vdl_launchDefs::buildLaunchDefs(parser.vocabulary(), tweak, U_val::newMap(), pieceParams(u"shell"), shot);
    for (int k = 0; k < 3; ++k) {
      INFO(k);
      REQUIRE(defsOf(shot, 0, k).length() == 1);
      // The random group id is the index of the launch description, so the three sets carry 0, 1
      // and 2.
      CHECK(spawn(defsOf(shot, 0, k), 0, S::randomGroupId.get()) == k);
    }
  }

  SECTION("categories without a clause parser, and parts of only shot words, make nothing") {
    for (const char16_t* category : {u"flame", u"other", u"rocket"}) {
      INFO(u8(category));
      U_val shot = shotOf({partOf(category, u"[red peony]", 2)});
      Vdl_launchDefs::buildLaunchDefs(parser.vocabulary(), tweak, U_val::newMap(), pieceParams(category), shot);
      // The list is there but empty, for both launch descriptions. Code that reads it finds a
      // length of 0 and not an undefined value.
      CHECK(shown(defsOf(shot, 0, 0)) == "[]");
      CHECK(shown(defsOf(shot, 0, 1)) == "[]");
    }
    // Peanut asks for two sub-shots, but once it is taken out there are no tokens left to repeat.
    U_val shot = shotOf({partOf(u"shell", u"[peanut]")});
    Vdl_launchDefs::buildLaunchDefs(parser.vocabulary(), tweak, U_val::newMap(), pieceParams(u"shell"), shot);
    CHECK(shown(defsOf(shot)) == "[]");
  }
}

TEST_CASE("ground, mine and rising clauses", "[vdl_launch_defs]") {
  uint32_t tweak = 0;
  ShippedParser shipped;
  Vdl_parser& parser = *shipped.parser;

  SECTION("a fountain sits at the launch point for its duration and emits its stars") {
    U_val shot = shotOf({partOf(u"ground", u"[gold fountain]")});
    at(shot, S::shot_part_descs.get(), U_val(0)).setAtKey(U_val(S::tokens_duration.get()), U_val(20.0));
    Vdl_launchDefs::buildLaunchDefs(parser.vocabulary(), tweak, U_val::newMap(), pieceParams(u"ground"), shot);
    U_val defs = defsOf(shot);
    REQUIRE(defs.length() == 1);
    // The speed is stored as 0.0; a missing one would read as -1 and fail.
    CHECK(spawn(defs, 0, S::launchSpeed.get()) == 0.0);
    CHECK(spawn(defs, 0, S::launchDuration.get()) == 20.0);
    U_val emitter = at(defs, U_val(0), S::launch_star_record.get(), S::emitter_infos.get(), U_val(0));
    CHECK(shown(at(emitter, S::t.get())) == "EmitterInfo");
    // It emits for its emit-duration scale times the flight to the effect
    // height, not for the 20 s.
    const double emitFor = numberOr(at(emitter, S::emit_props.get(), S::childDurationGaussian.get(), U_val(0)), -1);
    // The lower bound rules out the -1 of a missing number, which would pass the upper bound
    // alone.
    CHECK(emitFor > 0);
    CHECK(emitFor < 20.0);
    CHECK(shown(at(emitter, S::emit_star_record.get(), S::t.get())) == "StarRecord");
  }

  SECTION("a fountain without a duration takes the vocabulary's default") {
    // Two with-words in a row do not make an empty clause between them, so the result is three
    // definitions and not four.
    U_val shot = shotOf({partOf(u"ground", u"[red wi blue wi wi green]")});
    Vdl_launchDefs::buildLaunchDefs(parser.vocabulary(), tweak, U_val::newMap(), pieceParams(u"ground"), shot);
    U_val defs = defsOf(shot);
    CHECK(defs.length() == 3);
    CHECK(spawn(defs, 0, S::launchDuration.get()) == 20.0);
  }

  SECTION("fountain colours are tip colours unless the clause speaks of a trail") {
    // The clause parser is called directly here, so the stars are found in the particle's emit
    // list and not in a star record.
    U_val tip =
        Vdl_launchDefs::parseGroundClause(parser.vocabulary(), U_val(), pieceParams(u"ground"), U::read(u"[gold]"));
    U_val trail = Vdl_launchDefs::parseGroundClause(parser.vocabulary(), U_val(), pieceParams(u"ground"),
                                                    U::read(u"[gold chrysanthemum]"));
    auto starTokens = [](const U_val& entry) {
      return shown(
          at(entry, S::particle.get(), S::emitList.get(), U_val(0), S::emitChildren.get(), U_val(0), S::tokens.get()));
    };
    // Plain gold is turned into gold_tip. With chrysanthemum in the clause the colour belongs to
    // the trail and stays gold.
    CHECK(starTokens(tip).find("gold_tip") != std::string::npos);
    CHECK(starTokens(trail).find("gold") != std::string::npos);
    // Needed beside the line above, because a search for gold also succeeds inside gold_tip.
    CHECK(starTokens(trail).find("gold_tip") == std::string::npos);
  }

  SECTION("mine layers and the mine's break") {
    U_val shot = shotOf({partOf(u"mine", u"[red wi layer blue wi layer green]")});
    Vdl_launchDefs::buildLaunchDefs(parser.vocabulary(), tweak, U_val::newMap(), pieceParams(u"mine"), shot);
    U_val defs = defsOf(shot);
    REQUIRE(defs.length() == 3);
    // The layers climb in clause order up to the full height: 54, 72 and 90 for the three of them.
    const double heights[] = {0.6 * 90, 0.8 * 90, 90};
    for (int i = 0; i < 3; ++i) {
      CHECK(spawn(defs, i, S::height.get()) == Approx(heights[i]));
      // Both values have to be stored as zero; left out, they would read as -1.
      CHECK(spawn(defs, i, S::launchDuration.get()) == 0.0);
      CHECK(spawn(defs, i, S::launchDurationKappa.get()) == 0.0);
      CHECK(at(defs, U_val(i), S::launch_star_record.get(), S::break_infos.get()).length() == 1);
    }
  }

  SECTION("a mine's children share its duration between the phrases before a report") {
    U_val params = U_val::newMap(
        {S::shot_category.get(), U_val(S::mine.get()), S::caliber.get(), U_val(0.075), S::height.get(), U_val(30.0)});
    auto childDuration = [&](const char16_t* clause) {
      U_val entry = Vdl_launchDefs::parseMineClause(parser.vocabulary(), U_val(), params, 1, 0, U::read(clause));
      // The entry comes straight from the clause parser, so the duration is read from the
      // particle's break list. A missing one gives -1, which the check on the whole duration rules
      // out.
      return numberOr(at(entry, S::particle.get(), S::breakList.get(), U_val(0), S::breakChildDuration.get()), -1);
    };
    const double whole = childDuration(u"[red]");
    CHECK(whole > 0);
    // Three phrases joined by "to" get a third each.
    CHECK(childDuration(u"[red to green to blue]") == Approx(whole / 3));
    // The report is not counted as a phrase, so red keeps the whole duration and not half of it.
    CHECK(childDuration(u"[red to report]") == Approx(whole));
    // One map serves the calls above, so a parser that wrote into its parameters would change the
    // later results. The print shows that the map is as it was made.
    CHECK(shown(params) == "{[shot_category mine] [caliber 0.075] [height 30.0]}");
  }

  SECTION("a rising effect climbs per colour segment, a splitting star for 0.6 of its flight") {
    U_val params = U_val::newMap(
        {S::shot_category.get(), U_val(S::rising.get()), S::caliber.get(), U_val(0.05), S::height.get(), U_val(40.0)});
    auto climb = [&](const char16_t* clause) {
      // The rising parser puts the climb time into the spawn info of the entry it returns, and the
      // lambda reads it from there.
      U_val entry = Vdl_launchDefs::parseRisingClause(parser.vocabulary(), U_val::newMap(), params, U::read(clause));
      return numberOr(at(entry, S::spawn_info.get(), S::launchDuration.get()), -1);
    };
    const double whole = climb(u"[red comet]");
    CHECK(whole > 0);
    // Splitting shortens the climb to 0.6 of that of a plain comet at the same height and caliber.
    CHECK(climb(u"[red splitting]") == Approx(0.6 * whole));
    // Red and green make two segments and the report adds none, so the climb is half and not a
    // third.
    CHECK(climb(u"[red to green to report]") == Approx(whole / 2));
  }
}
