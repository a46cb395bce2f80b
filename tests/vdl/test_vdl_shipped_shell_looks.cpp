// What the shipped vocabulary makes of the shells a designer names most:
// the star records of a 3" peony, willow and crossette burst as those
// shells do. Trails are seen (their sparks have light), a willow's stars
// burn long and leave charcoal trails that hang, and a crossette throws few
// stars that fly a while and then split into four flying apart fast. A
// rising shell leaves a tail that is seen too.
#include <string>
#include <vector>

#include "vdl/parse/vdl_parse.h"
#include "vdl/vdl_value_access.h"
#include "vdl_test_support.h"

namespace {

using Vdl_value::at;

// The first star of the shell's first break (its stars' break), and the
// break's own properties.
struct Burst {
  U_val props;
  U_val star;
};

Burst burstOf(Vdl_parser& parser, const char16_t* description) {
  U_val parse = parser.parse(U_val::newText(description), U_val());
  U_val info = Vdl_parse::newItemInfo(parse);
  U_val launch = at(info, S::launchDefInfos.get())[0];
  U_val breaks = at(launch, S::launch_star_record.get(), S::break_infos.get());
  REQUIRE(breaks.isArray());
  REQUIRE(breaks.length() >= 1);
  U_val records = at(breaks[0], S::break_star_records.get());
  REQUIRE(records.length() >= 1);
  return {at(breaks[0], S::break_props.get()), records[0]};
}

double mean(const U_val& props, U_symbol* key) { return at(props, key)[0].doublePermissiveZ(); }

// The spark records a star's emitters emit (its trails), with the emitter's
// properties.
struct Trail {
  U_val emit;
  U_val spark;
};

std::vector<Trail> trailsOf(const U_val& star) {
  std::vector<Trail> out;
  U_val emitters = at(star, S::emitter_infos.get());
  for (uint32_t i = 0; i < emitters.length(); ++i) {
    U_val particles = at(emitters[int(i)], S::emit_star_record.get(), S::particle_infos.get());
    for (uint32_t j = 0; j < particles.length(); ++j)
      if (shown(at(particles[int(j)], S::t.get())) == "SparkProps")
        out.push_back({at(emitters[int(i)], S::emit_props.get()), particles[int(j)]});
  }
  return out;
}

}  // namespace

TEST_CASE("The shipped shells burst as their names say", "[vdl_parse]") {
  ShippedParser shipped;
  Vdl_parser& parser = *shipped.parser;
  const Burst peony = burstOf(parser, u"3\" Red Peony");
  const Burst willow = burstOf(parser, u"3\" Green Willow");
  const Burst crossette = burstOf(parser, u"3\" Gold Crossette");
  const double peonyBurns = mean(peony.props, S::childDurationGaussian.get());
  const int peonyStars = at(peony.props, S::numChildren.get()).getIntZ();
  INFO("a peony's stars: " << peonyStars << ", burning " << peonyBurns << " s");
  REQUIRE(peonyStars >= 80);
  CHECK(trailsOf(peony.star).empty());

  SECTION("a rising shell without a rising effect leaves a gold tail that is seen") {
    U_val parse = parser.parse(U_val::newText(u"3\" Red Peony"), U_val());
    U_val launch = at(Vdl_parse::newItemInfo(parse), S::launchDefInfos.get())[0];
    const std::vector<Trail> tails = trailsOf(at(launch, S::launch_star_record.get()));
    REQUIRE(tails.size() == 1);
    CHECK(shown(at(tails[0].spark, S::color.get())) == "[1.0 0.62 0.2]");
    // The tail's sparks once had no light: a shell rose unseen.
    CHECK(at(tails[0].spark, S::intensity.get()).doublePermissiveZ() > 0.1);
  }

  SECTION("a willow's stars burn long and leave charcoal trails that hang a while") {
    CHECK(mean(willow.props, S::childDurationGaussian.get()) >= 1.4 * peonyBurns);
    const std::vector<Trail> trails = trailsOf(willow.star);
    REQUIRE(trails.size() == 1);
    const Trail& t = trails[0];
    // Gold, not the stars' green.
    CHECK(shown(at(t.spark, S::color.get())) == "[1.0 0.62 0.2]");
    // The trail's sparks once had no light: the trail was never seen.
    CHECK(at(t.spark, S::intensity.get()).doublePermissiveZ() > 0.1);
    CHECK(mean(t.emit, S::childDurationGaussian.get()) >= 2.0);
    // Stopped at once by the air, they hang where the star left them.
    CHECK(mean(t.emit, S::childWindFrictionGaussian.get()) >= 1.0);
  }

  SECTION("a crossette's few stars fly a while, then split into four flying apart fast") {
    const int stars = at(crossette.props, S::numChildren.get()).getIntZ();
    CHECK(stars >= 16);
    CHECK(stars <= 40);
    // The split comes about half way through the burst's time, not after a
    // fifth of it (its pieces then died before they could be told apart).
    const double before = mean(crossette.props, S::childDurationGaussian.get());
    CHECK(before >= 0.4 * peonyBurns);
    U_val splits = at(crossette.star, S::break_infos.get());
    REQUIRE(splits.length() == 1);
    U_val split = at(splits[0], S::break_props.get());
    CHECK(at(split, S::numChildren.get()).getIntZ() == 4);
    CHECK(mean(split, S::childInitialSpeedGaussian.get()) >= 12.0);
    CHECK(mean(split, S::childDurationGaussian.get()) >= 1.0);
    // Gold: the stars and their pieces trail gold sparks that are seen.
    U_val piece = at(splits[0], S::break_star_records.get())[0];
    for (const U_val& star : {crossette.star, piece}) {
      const std::vector<Trail> trails = trailsOf(star);
      REQUIRE(trails.size() == 1);
      CHECK(at(trails[0].spark, S::intensity.get()).doublePermissiveZ() > 0.1);
    }
  }
}

// A gerb stands on the ground and throws its sparks up in a narrow spray
// that climbs to the part's height and falls back a little before it dies.
// Its trail once threw them all round (its style did not read its angle),
// under a drag that stopped them within a hundredth of a second, so that
// each lived a tenth of one: a few sparse specks low over the ground.
TEST_CASE("The shipped gerb sprays its sparks up, and they live to be seen", "[vdl_parse]") {
  ShippedParser shipped;
  U_val parse = shipped.parser->parse(U_val::newText(u"Gold Gerb 30s"), U_val());
  U_val launch = at(Vdl_parse::newItemInfo(parse), S::launchDefInfos.get())[0];
  U_val emitters = at(launch, S::launch_star_record.get(), S::emitter_infos.get());
  REQUIRE(emitters.length() == 1);
  U_val emit = at(emitters[0], S::emit_props.get());
  CHECK(shown(at(emit, S::emitStyle.get())) == "fountain");
  const double spread = at(emit, S::emitAngleDegreesSigma.get()).doublePermissiveZ();
  CHECK(spread > 0.0);
  CHECK(spread <= 20.0);
  CHECK(mean(emit, S::childDurationGaussian.get()) >= 0.5);
  CHECK(mean(emit, S::childInitialSpeedGaussian.get()) <= 100.0);
  // Sparks all of one speed stall at one height, in a flat cap.
  CHECK(at(emit, S::childInitialSpeedGaussian.get())[1].doublePermissiveZ() > 0.0);
}
