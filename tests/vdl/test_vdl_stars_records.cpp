// Star records and particle infos: what the renderer reads of a star
// description, on a dictionary holding only a colour map.
#include <string>

#include "vdl/stars/vdl_stars.h"
#include "vdl/vdl_value_access.h"
#include "vdl_test_support.h"

using Vdl_value::at;

namespace {

// The three colours matter to the expectations below: pink is what a tip without a sparkColor
// gets, red what an emitted spark without an emitColor gets. White is written with integers, which
// shows that colour lists are passed on without conversion.
std::unique_ptr<Vdl_parser> colorParser() {
  return parserOn(u"{[SYSTEM_PROPERTIES {[colorMap {[pink [1.0 0.5 0.7]] [red [1.0 0.1 0.1]] [white [1 1 1]]}]}]}");
}

// The search resumes one character after each hit, so overlapping matches count too: "aa" occurs
// twice in "aaa". The local variable at is a position and hides the Vdl_value::at function used
// elsewhere.
size_t occurrences(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// A break info with children, of the shape given ("" for none).
std::u16string breakInfo(const std::u16string& shape, int children = 3) {
  // The count is written as a single digit, so children must lie between 0 and 9. An empty shape
  // leaves the breakShape key out altogether, which is how the tests reach the default shape.
  std::u16string text = u"{[breakNumChildren " + std::u16string(1, char16_t(u'0' + children)) +
                        u"] [randomizeBreakPatternOrientation true] [breakChildren [{[tip {}]}]]";
  if (!shape.empty()) text += u" [breakShape " + shape + u"]";
  return text + u"}";
}

}  // namespace

// The counter tweak is passed by reference and advanced by the breaks that use it, so the order of
// calls within a section matters. Each section starts again from 0.
TEST_CASE("break records", "[vdl_star_records]") {
  uint32_t tweak = 0;
  auto parser = colorParser();
  SECTION("sphere breaks count on; other shapes and flashes take 0") {
    // The joined string is a temporary that lives until the end of the statement, so the pointer
    // from c_str stays valid while U::read parses it.
    U_val star = U::read((u"{[breakList [" + breakInfo(u"sphere") + breakInfo(u"cone") + breakInfo(u"") +
                          breakInfo(u"sphere") + u"]] [flash {[flashDuration 0.1]}]}")
                             .c_str());
    U_val record = Vdl_stars::newStarRecord(parser->vocabulary(), tweak, star);
    U_val breaks = at(record, S::break_infos.get());
    REQUIRE(breaks.length() == 5);
    // The first sphere takes 0 and moves the counter to 1. The cone writes 0 and leaves the
    // counter alone. The break without a shape counts as a sphere and takes 1, the next sphere
    // takes 2, and the flash, appended after the list, writes 0.
    const char* tweaks[] = {"0", "0", "1", "2", "0"};
    const char* shapes[] = {"sphere", "cone", "sphere", "sphere", "sphere"};
    for (int i = 0; i < 5; ++i) {
      INFO(i);
      CHECK(shown(at(breaks, U_val(i), S::break_props.get(), S::breakRandomTweak.get())) == tweaks[i]);
      CHECK(shown(at(breaks, U_val(i), S::break_props.get(), S::breakShape.get())) == shapes[i]);
    }
    // Three of the five breaks advanced the counter: the two spheres and the break whose shape
    // defaulted to sphere.
    CHECK(tweak == 3);
    // Each child is a star record of its own.
    CHECK(shown(at(breaks, U_val(0), S::break_star_records.get(), U_val(0), S::t.get())) == "StarRecord");
  }
  SECTION("a break without children is dropped and takes no count") {
    // The first break has a child count of 0 and the second has no breakNumChildren at all. Both
    // are dropped, and the sphere that remains still gets tweak 0, so neither of them advanced the
    // counter.
    U_val star = U::read((u"{[breakList [" + breakInfo(u"sphere", 0) + u"{[randomizeBreakPatternOrientation true]}" +
                          breakInfo(u"sphere") + u"]]}")
                             .c_str());
    U_val breaks = at(Vdl_stars::newStarRecord(parser->vocabulary(), tweak, star), S::break_infos.get());
    REQUIRE(breaks.length() == 1);
    CHECK(shown(at(breaks, U_val(0), S::break_props.get(), S::breakRandomTweak.get())) == "0");
  }
  SECTION("the break properties, kappas times means") {
    // Each pair is a mean and a deviation, the deviation being mean times kappa: duration 2 * 0.5
    // = 1.0 and speed 10.0 * 0.1 = 1.0. Without a kappa the deviation is 0.0. The child count 12.7
    // is cut to 12, and the missing shape becomes sphere.
    U_val info = U::read(
        u"{[breakChildDuration 2] [breakChildDurationKappa 0.5] [breakChildWindFriction 1.5] [breakSpeed 10.0] "
        u"[breakSpeedKappa 0.1] [breakInheritVelocity 0.5] [breakGhostArgument 3] [breakNumChildren 12.7] "
        u"[breakMotion spin] [breakReorientGravity true] [randomizeBreakPatternOrientation false] "
        u"[breakChildren []]}");
    // An empty breakChildren list is accepted here and gives empty star records, even though
    // numChildren is 12.
    CHECK(shown(Vdl_stars::newBreakRecord(parser->vocabulary(), tweak, info)) ==
          "{[break_props {[childDurationGaussian [2.0 1.0]] [childWindFrictionGaussian [1.5 0.0]] "
          "[childInitialSpeedGaussian [10.0 1.0]] [breakInheritVelocityGaussian [0.5 0.0]] [breakShape sphere] "
          "[breakGhostArgument 3.0] [breakMotion spin] [numChildren 12] [breakReorientGravity true] "
          "[randomizeBreakPatternOrientation false] [breakRandomTweak 0]}] [break_star_records []]}");
  }
  SECTION("a child count beyond the integers stops at the largest one") {
    // The count is stored as a 32-bit signed integer, so the value is held at 2147483647 before
    // the conversion; casting an out-of-range double to int is undefined in C++.
    U_val info =
        U::read(u"{[breakNumChildren 99999999999.5] [randomizeBreakPatternOrientation true] [breakChildren []]}");
    CHECK(shown(at(Vdl_stars::newBreakRecord(parser->vocabulary(), tweak, info), S::break_props.get(),
                   S::numChildren.get())) == "2147483647");
  }
  SECTION("the counter wraps around instead of overflowing") {
    // The largest unsigned value is written to the record as the signed integer -1. Advancing it
    // wraps to 0, which is well defined for unsigned arithmetic, and the following break then
    // takes 0.
    tweak = 0xFFFFFFFFu;
    U_val info = U::read(breakInfo(u"sphere").c_str());
    CHECK(shown(at(Vdl_stars::newBreakRecord(parser->vocabulary(), tweak, info), S::break_props.get(),
                   S::breakRandomTweak.get())) == "-1");
    CHECK(tweak == 0);
    CHECK(shown(at(Vdl_stars::newBreakRecord(parser->vocabulary(), tweak, info), S::break_props.get(),
                   S::breakRandomTweak.get())) == "0");
  }
  SECTION("a flash is a break into one motionless child that looks like the flash") {
    // This call takes no counter, in line with the tweak of 0 in its record. The flash has no
    // flashDurationKappa, and the expected deviation equals the mean, so a missing kappa acts as 1
    // here.
    U_val record = Vdl_stars::newFlashBreakRecord(parser->vocabulary(),
                                                  U::read(u"{[flashDuration 0.1] [sparkColor white] [sparkSize 2]}"));
    CHECK(shown(at(record, S::break_props.get())) ==
          "{[childDurationGaussian [0.1 0.1]] [childWindFrictionGaussian [0.0 0.0]] "
          "[childInitialSpeedGaussian [0.0 0.0]] [breakInheritVelocityGaussian [0.0 0.0]] [breakShape sphere] "
          "[breakGhostArgument 0.0] [breakMotion default] [numChildren 1] [breakReorientGravity false] "
          "[randomizeBreakPatternOrientation false] [breakRandomTweak 0]}");
    U_val child = at(record, S::break_star_records.get(), U_val(0));
    // The radius is half the spark size: 2 gives 1.0. The colour keeps the integers of the
    // dictionary's white.
    CHECK(shown(at(child, S::particle_infos.get(), U_val(0), S::radiusGaussian.get())) == "[1.0 0.0]");
    CHECK(shown(at(child, S::particle_infos.get(), U_val(0), S::color.get())) == "[1 1 1]");
    // With an explicit kappa the deviation is 0.2 * 0.5 = 0.1.
    CHECK(shown(at(Vdl_stars::newFlashBreakRecord(parser->vocabulary(),
                                                  U::read(u"{[flashDuration 0.2] [flashDurationKappa 0.5]}")),
                   S::break_props.get(), S::childDurationGaussian.get())) == "[0.2 0.1]");
  }
}

TEST_CASE("emitter infos", "[vdl_star_records]") {
  uint32_t tweak = 0;
  auto parser = colorParser();
  SECTION("an empty emit description") {
    // Nearly everything falls back to zero. The exceptions are emitVelTaper with 0.1, the linear
    // rate curve and the uniform style, so these three defaults are pinned along with the key
    // order.
    CHECK(shown(Vdl_stars::newEmitProps(parser->vocabulary(), U_val::newMap())) ==
          "{[t EmitProps] [childDurationGaussian [0.0 0.0]] [childWindFrictionGaussian [0.0 0.0]] "
          "[childInitialSpeedGaussian [0.0 0.0]] [emitInheritVelocityGaussian [0.0 0.0]] [emitVelTaper 0.1] "
          "[emitDiscRadius 0.0] [emitAngleDegreesSigma 0.0] [emitRate 0.0] [emitRateAnimation C_EmitCurve_Linear] "
          "[emitHelixSpinRate 0.0] [emitStyle uniform]}");
  }
  SECTION("durations with and without a kappa; symbols only as symbols") {
    // The deviation is 2.0 * 0.25 = 0.5. When the kappa is missing it is 0.0, unlike the flash
    // duration, where a missing kappa makes the deviation as large as the mean.
    CHECK(shown(at(
              Vdl_stars::newEmitProps(parser->vocabulary(), U::read(u"{[emitDuration 2.0] [emitDurationKappa 0.25]}")),
              S::childDurationGaussian.get())) == "[2.0 0.5]");
    CHECK(shown(at(Vdl_stars::newEmitProps(parser->vocabulary(), U::read(u"{[emitDuration 2.0]}")),
                   S::childDurationGaussian.get())) == "[2.0 0.0]");
    // The style is given as a string, not as a symbol, so it is ignored and uniform stands. The
    // rate animation is a real symbol and is kept.
    U_val props = Vdl_stars::newEmitProps(parser->vocabulary(),
                                          U::read(u"{[emitStyle \"helix\"] [emitRateAnimation C_EmitCurve_Taper1]}"));
    CHECK(shown(at(props, S::emitStyle.get())) == "uniform");
    CHECK(shown(at(props, S::emitRateAnimation.get())) == "C_EmitCurve_Taper1");
  }
  SECTION("without children the emitter emits plain sparks") {
    // The emitted star is made up around a single spark: emitSize 0.2 becomes the radius 0.1, and
    // emitIntensity 2 is stored as 2.0. The expected text has no tokens key, since no star
    // description stands behind this record.
    U_val info = Vdl_stars::newEmitterInfo(parser->vocabulary(), tweak,
                                           U::read(u"{[emitColor red] [emitSize 0.2] [emitIntensity 2]}"));
    CHECK(shown(at(info, S::t.get())) == "EmitterInfo");
    CHECK(shown(at(info, S::emit_star_record.get())) ==
          "{[t StarRecord] [particle_infos [{[t SparkProps] [color [1.0 0.1 0.1]] [animation constant] "
          "[intensity 2.0] [blurIntensity 0.0] [radiusGaussian [0.1 0.0]]}]] [emitter_infos []] [break_infos []]}");
  }
  SECTION("with one child the emitter emits that star") {
    // The child goes through the same conversion as a top-level star: its tokens are carried over
    // and its tip becomes the one particle info.
    U_val info = Vdl_stars::newEmitterInfo(parser->vocabulary(), tweak,
                                           U::read(u"{[emitChildren [{[tokens [red]] [tip {[sparkColor red]}]}]]}"));
    CHECK(shown(at(info, S::emit_star_record.get(), S::tokens.get())) == "[red]");
    CHECK(at(info, S::emit_star_record.get(), S::particle_infos.get()).length() == 1);
  }
}

TEST_CASE("star records", "[vdl_star_records]") {
  uint32_t tweak = 0;
  auto parser = colorParser();
  SECTION("a star with only a tip") {
    U_val record =
        Vdl_stars::newStarRecord(parser->vocabulary(), tweak, U::read(u"{[tokens [red]] [tip {[sparkColor red]}]}"));
    CHECK(shown(at(record, S::tokens.get())) == "[red]");
    CHECK(at(record, S::particle_infos.get()).length() == 1);
    CHECK(at(record, S::emitter_infos.get()).length() == 0);
    CHECK(at(record, S::break_infos.get()).length() == 0);
  }
  SECTION("emitters of the list first, the smoke emitter last") {
    // Because smokeIncludesEmitter is true, the smoke becomes an emitter instead of a particle
    // info. That gives three emitters from a list of two, and no particles at all.
    U_val record = Vdl_stars::newStarRecord(
        parser->vocabulary(), tweak,
        U::read(u"{[emitList [{[emitStyle helix]} {[emitStyle uniform]}]] [smokeDensity 0.3] "
                u"[smokeIncludesEmitter true] [smokePuffSizeAnimation one] [smokeDecimationAnimation one] "
                u"[smokeEmitRateAnimation C_EmitCurve_Linear] [smokeDuration 2.0] [smokeEmitRate 20]}"));
    U_val emitters = at(record, S::emitter_infos.get());
    REQUIRE(emitters.length() == 3);
    // The smoke emitter is recognised by its turbulent style, which neither of the listed emitters
    // uses.
    const char* styles[] = {"helix", "uniform", "turbulent"};
    for (int i = 0; i < 3; ++i)
      CHECK(shown(at(emitters, U_val(i), S::emit_props.get(), S::emitStyle.get())) == styles[i]);
    CHECK(at(record, S::particle_infos.get()).length() == 0);
  }
  // A density of zero, below zero or of a kind that is not a number yields no smoke; integers and
  // doubles both count. As smokeIncludesEmitter is not set, the smoke lands among the particle
  // infos and adds no emitter.
  SECTION("smoke only with a positive density") {
    const char16_t* smoke = u"[smokePuffSizeAnimation one] [smokeDecimationAnimation one]";
    struct Case {
      const char16_t* density;
      size_t particles;
    } cases[] = {{u"0", 0}, {u"-1.0", 0}, {u"\"much\"", 0}, {u"0.5", 1}, {u"2", 1}};
    for (const Case& c : cases) {
      INFO(u8(c.density));
      // The density is wrapped in a std::u16string because two plain character pointers cannot be
      // joined with +.
      std::u16string text = u"{[smokeDensity " + std::u16string(c.density) + u"] " + smoke + u"}";
      U_val record = Vdl_stars::newStarRecord(parser->vocabulary(), tweak, U::read(text.c_str()));
      CHECK(at(record, S::particle_infos.get()).length() == c.particles);
      CHECK(at(record, S::emitter_infos.get()).length() == 0);
    }
  }
  SECTION("a star without tokens") {
    U_val record = Vdl_stars::newStarRecord(parser->vocabulary(), tweak, U_val::newMap());
    // A star description without tokens still produces the key, holding an undefined value, while
    // newEmptyStarRecord leaves the key out. Checking containsKey is what tells the two apart, and
    // it matters to code that iterates over the record or prints it.
    CHECK(record.getMapZ()->containsKey(U_val(S::tokens.get())));
    CHECK(at(record, S::tokens.get()).isUndefined());
    CHECK(!Vdl_stars::newEmptyStarRecord(parser->vocabulary()).getMapZ()->containsKey(U_val(S::tokens.get())));
  }
}

TEST_CASE("particle infos", "[vdl_star_records]") {
  auto parser = colorParser();
  SECTION("a flame tip") {
    // The capture has to exist before the call whose messages are counted.
    LogCapture log;
    // The name flamecolor_tip selects a flame instead of a spark. It is not in the colour map, and
    // no colour appears in the result.
    CHECK(shown(Vdl_stars::newTipParticleInfo(parser->vocabulary(), U::read(u"{[sparkColor flamecolor_tip]}"))) ==
          "{[t FlameProps] [flamePuffStartSize 1.0] [flamePuffEndSize 4.0] [flamePuffSizeCurve one] "
          "[flamePuffTempCurve one] [flamePuffAlphaCurve one]}");
    CHECK(occurrences(log.text(), "build FlameProps from") == 1);
    CHECK(log.contains("vdl_parser["));
  }
  SECTION("spark tips") {
    // The empty tip pins the defaults: pink, intensity and blur 1.0, radius 0.0. In the second
    // case size 0.04 is halved to the radius 0.02, and the kappa 0.5 gives the deviation 0.01. The
    // intensity stays the integer 2, whereas an emitted spark's intensity is converted to a
    // double.
    struct Case {
      const char16_t* tip;
      const char* info;
    } cases[] = {
        {u"{}",
         "{[t SparkProps] [color [1.0 0.5 0.7]] [animation constant] [intensity 1.0] [blurIntensity 1.0] "
         "[radiusGaussian [0.0 0.0]]}"},
        {u"{[sparkColor red] [sparkSize 0.04] [sparkSizeKappa 0.5] [sparkIntensity 2] [sparkAnimation tipFade]}",
         "{[t SparkProps] [color [1.0 0.1 0.1]] [animation tipFade] [intensity 2] [blurIntensity 1.0] "
         "[radiusGaussian [0.02 0.01]]}"},
    };
    for (const Case& c : cases) {
      INFO(u8(c.tip));
      CHECK(shown(Vdl_stars::newTipParticleInfo(parser->vocabulary(), U::read(c.tip))) == c.info);
    }
  }
  SECTION("an emitted spark") {
    // The defaults differ from those of a tip: red instead of pink, and intensity and blur 0.0
    // instead of 1.0.
    CHECK(shown(Vdl_stars::newEmittedSparkInfo(parser->vocabulary(), U_val::newMap())) ==
          "{[t SparkProps] [color [1.0 0.1 0.1]] [animation constant] [intensity 0.0] [blurIntensity 0.0] "
          "[radiusGaussian [0.0 0.0]]}");
  }
  SECTION("a colour the table lacks") {
    LogCapture log;
    // An unknown colour does not fail; it yields a fixed stand-out colour and logs one message
    // naming the colour.
    CHECK(shown(Vdl_stars::colorFromName(parser->vocabulary(), U_val(U::internSymbol(u"mauve")))) == "[10.0 0.0 10.0]");
    CHECK(occurrences(log.text(), "no color named 'mauve'") == 1);
    // This dictionary has a token called red but no colour map. The token does not help, and a
    // missing map gives the same fallback as a missing name.
    auto bare = parserOn(u"{[red {[isTipColor true]}]}");
    CHECK(shown(Vdl_stars::colorFromName(bare->vocabulary(), U_val(S::red.get()))) == "[10.0 0.0 10.0]");
  }
  SECTION("smoke, with and without its emitter") {
    U_val star = U::read(
        u"{[smokeDensity 0.3] [smokePuffSizeAnimation growth] [smokeDecimationAnimation thin] [smokeStartSize 1] "
        u"[smokeEndSize 4.0] [smokeDuration 3.0] [smokeEmitRate 20] [smokeEmitRateAnimation C_EmitCurve_Linear]}");
    const char* smoke =
        "{[t SmokeProps] [density 0.3] [startSize 1.0] [endSize 4.0] [duration 3.0] [puffSizeAnimation growth] "
        "[decimationAnimation thin]}";
    CHECK(shown(Vdl_stars::newSmokeInfo(parser->vocabulary(), star)) == smoke);
    // Changes the same star in place, so the second call differs from the first by this one key.
    // The result is then an emitter info wrapped around the smoke.
    star.setAtKey(U_val(S::smokeIncludesEmitter.get()), U_val(true));
    U_val emitter = Vdl_stars::newSmokeInfo(parser->vocabulary(), star);
    // The child duration and the rate come from smokeDuration and smokeEmitRate; the friction 0.06
    // and the speed 1.0 do not come from the star. Some zeros print as plain 0 where newEmitProps
    // prints 0.0, so the text pins their kind as well.
    CHECK(shown(at(emitter, S::emit_props.get())) ==
          "{[t EmitProps] [childDurationGaussian [3.0 0.0]] [childWindFrictionGaussian [0.06 0.0]] "
          "[childInitialSpeedGaussian [1.0 0.0]] [emitInheritVelocityGaussian [0.0 0.0]] [emitVelTaper 0.1] "
          "[emitDiscRadius 0] [emitAngleDegreesSigma 0] [emitRate 20.0] [emitRateAnimation C_EmitCurve_Linear] "
          "[emitHelixSpinRate 0] [emitStyle turbulent]}");
    // The emitted star holds exactly the smoke props that stood alone before, so the same expected
    // text serves both cases.
    CHECK(shown(at(emitter, S::emit_star_record.get(), S::particle_infos.get())) == std::string("[") + smoke + "]");
  }
  SECTION("smoke whose animations are no names takes the shipped curves") {
    // Found by the vocabulary fuzz target: a vocabulary edited so, aborted.
    U_val star = U::read(
        u"{[smokePuffSizeAnimation 3] [smokeDecimationAnimation \"thin\"] [smokeIncludesEmitter true] "
        u"[smokeEmitRateAnimation [1 2]]}");
    // The star has no smokeDensity, yet smoke is built: the density test belongs to newStarRecord,
    // and newSmokeInfo does not repeat it.
    U_val emitter = Vdl_stars::newSmokeInfo(parser->vocabulary(), star);
    const std::string smoke = shown(at(emitter, S::emit_star_record.get(), S::particle_infos.get()));
    // A number and a string are not symbols, so both animations fall back to the named curves.
    // Searching for this fragment leaves the remaining smoke properties open.
    CHECK(smoke.find("[puffSizeAnimation smokePuffGrowth] [decimationAnimation smokeDecimation]") != std::string::npos);
    // The list [1 2] is no symbol either, so the emit rate falls back to the linear curve, just as
    // in an empty emit description.
    CHECK(shown(at(emitter, S::emit_props.get(), S::emitRateAnimation.get())) == "C_EmitCurve_Linear");
  }
}
