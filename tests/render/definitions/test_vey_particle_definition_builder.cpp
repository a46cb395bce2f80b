// The builder: launch times, events without a description, shared parses and
// item infos, undefined parses, logging, and item infos of the wrong shape.
#include <catch.hpp>

#include <algorithm>

#include "k/files/k_file_val_provider.h"
#include "particle_definition_support.h"
#include "render/definitions/vey_particle_definition.h"
#include "render/definitions/vey_particle_definition_builder.h"
#include "u/text/u_writer.h"

namespace {

// Tests that need a second good parse change the caliber and keep this text.
const char16_t kCake[] = u"1000 shot 5s red chrys cake";

// A platform whose parse cache parses through a counting double that
// forwards to the shipped parser.
struct BuilderFixture {
  // The order of the members matters, as C++ initialises them in the order they are declared: the
  // cache takes its function from the parser, and the platform takes the cache.
  CountingParser parser;
  std::shared_ptr<Vey_parseCache> cache = std::make_shared<Vey_parseCache>(parser.function());
  ParticlePlatform platform{cache};
  Vdl_builder vdl;
  // The real parser can be set only here, because the Vdl_builder needs the finished platform for
  // its init. No event may be parsed through the cache before this has run.
  BuilderFixture() {
    REQUIRE(vdl.init(platform.platform()) == 0);
    parser.real = vdl.parser();
  }
  // Every build gets a new builder, so whatever two builds share must live in the platform or its
  // cache and not in the builder.
  Vey_particleDefinitionBuilder builder() { return Vey_particleDefinitionBuilder(platform.platform()); }
  int build(const std::shared_ptr<Vey_particleDefinition>& definition, std::vector<const Vey_particleEvent*> events) {
    return builder().addEvents(definition, events);
  }
};

size_t occurrences(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

}  // namespace

TEST_CASE("The launch time is the action time less the internal delay, never before 0", "[particle_builder]") {
  // The action time is unsigned and the delay signed. For 5000 and 7000 a plain 32-bit unsigned
  // subtraction would wrap to a huge time instead of going below 0, so the row expects 0.0. A
  // delay of -1 means none and must not add a millisecond.
  struct Row {
    uint32_t action;
    int32_t delay;
    double seconds;
  } rows[] = {{5000, 1500, 3.5}, {5000, -1, 5.0}, {5000, 7000, 0.0}, {0, 1500, 0.0}, {5000, 5000, 0.0}};
  for (const Row& row : rows) {
    Vey_particleEvent e = eventOf(kCake);
    e.actionTime = row.action;
    e.internalDelay = row.delay;
    INFO(row.action << " " << row.delay);
    CHECK(Vey_particleDefinitionBuilder::launchSeconds(e) == Approx(row.seconds));
  }
}

TEST_CASE("The builder makes one item instance per event with a description", "[particle_builder]") {
  BuilderFixture f;
  auto definition = Vey_particleDefinition::make();
  Vey_particleEvent none = eventOf(nullptr);

  SECTION("events without description add nothing, yet the static data is set") {
    CHECK(f.build(definition, {&none, &none}) == 0);
    CHECK(definition->item_infos_.empty());
    CHECK(definition->item_instances_.empty());
    // A definition without any item must still carry its static data, so setting it cannot depend
    // on finding a description.
    CHECK(definition->particle_static_data_);
    CHECK(f.parser.runs == 0);
  }

  SECTION("the cake reaches the parser with its numbers and becomes one item instance") {
    Vey_particleEvent cake = eventOf(kCake);
    // The events without a description stand on both sides of the cake, so skipping one must
    // neither end the loop nor leave a gap in the lists.
    CHECK(f.build(definition, {&none, &cake, &none}) == 0);
    REQUIRE(definition->item_instances_.size() == 1);
    REQUIRE(definition->item_infos_.size() == 1);
    REQUIRE(f.parser.inputs.size() == 1);
    CHECK(shown(f.parser.inputs[0]) ==
          "{[caliber 0.0254] [duration undefined] [height 100.0] [prefire undefined] [numDevices 1]}");
    U_val instance = definition->item_instances_[0];
    CHECK(shown(instance[S::pos.get()]) == "[0.0 0.0 0.0]");
    CHECK(shown(instance[S::ori.get()]) == "[1.0 0.0 0.0 0.0]");
    CHECK(instance[S::timeOffset.get()].doublePermissiveZ() == 0.0);
    CHECK(instance[S::randomSeed.get()] == U_val(0));
    U_val parse = instance[S::parse.get()];
    // This request is answered from the cache, which shows that the instance holds the cached map
    // and not a copy. The parser's inputs are counted before it, so it cannot disturb that check.
    CHECK(parse.getMapZ() == f.cache->parse(&cake).getMapZ());
    CHECK(instance[S::itemInfo.get()].getMapZ() == parse[S::itemInfo.get()].getMapZ());
    CHECK(definition->item_infos_[0].getMapZ() == parse[S::itemInfo.get()].getMapZ());
    CHECK(Vey_particleDefinitionBuilder::itemInfoFault(definition->item_infos_[0]).empty());
  }

  SECTION("equal events share one parse and one item info; another caliber gets its own") {
    Vey_particleEvent a = eventOf(kCake, 0.075);
    Vey_particleEvent b = eventOf(kCake, 0.075);
    // Time, position and seed belong to the instance and not to the parse, so changing them must
    // not cause another parser run.
    b.actionTime = 2000;
    b.position = U_dvec3{1, 2, 3};
    b.randomSeed = 7;
    Vey_particleEvent c = eventOf(kCake, 0.1);
    CHECK(f.build(definition, {&a, &b, &c}) == 0);
    REQUIRE(definition->item_instances_.size() == 3);
    CHECK(f.parser.runs == 2);
    const std::vector<U_val>& infos = definition->item_infos_;
    // The list of item infos has one entry per instance, at the same index. Equal events therefore
    // repeat the same map in it instead of shortening the list.
    CHECK(infos[0].getMapZ() == infos[1].getMapZ());
    CHECK(infos[0].getMapZ() != infos[2].getMapZ());
    U_val second = definition->item_instances_[1];
    CHECK(second[S::parse.get()].getMapZ() == definition->item_instances_[0][S::parse.get()].getMapZ());
    CHECK(shown(second[S::pos.get()]) == "[1.0 2.0 3.0]");
    CHECK(second[S::timeOffset.get()].doublePermissiveZ() == Approx(2.0));
    CHECK(second[S::randomSeed.get()] == U_val(7));
  }
}

TEST_CASE("An undefined parse ends the build and is not parsed again", "[particle_builder]") {
  BuilderFixture f;
  f.parser.undefinedFor = {u"no such product"};
  Vey_particleEvent first = eventOf(kCake);
  Vey_particleEvent bad = eventOf(u"no such product");
  Vey_particleEvent third = eventOf(kCake, 0.1);
  auto definition = Vey_particleDefinition::make();
  // The build stops at the bad event and returns 1. What was added before it stays, and the third
  // event is never reached, so its caliber of 0.1 causes no run.
  CHECK(f.build(definition, {&first, &bad, &third}) == 1);
  CHECK(definition->item_instances_.size() == 1);
  CHECK(definition->item_infos_.size() == 1);
  CHECK(f.parser.runs == 2);
  auto again = Vey_particleDefinition::make();
  CHECK(f.build(again, {&first, &bad, &third}) == 1);
  CHECK(again->item_instances_.size() == 1);
  // The second build finds both the good parse and the undefined one in the cache, so the count
  // stays at 2.
  CHECK(f.parser.runs == 2);
}

TEST_CASE("The item info is logged once per new item info when asked", "[particle_builder]") {
  BuilderFixture f;
  K_fileProviders::setRenderConfigOverride(*f.platform.platform(), S::log_compiled_launch_defs.get(), U_val(true));
  Vey_particleEvent a = eventOf(kCake);
  Vey_particleEvent b = eventOf(kCake);
  Vey_particleEvent c = eventOf(kCake, 0.1);
  LogCapture log;
  CHECK(f.build(Vey_particleDefinition::make(), {&a, &b, &c}) == 0);
  CHECK(f.build(Vey_particleDefinition::make(), {&a}) == 0);
  // Of the four events built, only the calibers of a and c bring a new item info, so each heading
  // appears twice. The second build logs nothing, although its definition is new.
  for (const char* line : {"ro->vdl_:", "parse:\n", "item_info:\n"}) CHECK(occurrences(log.text(), line) == 2);
  // The maps in the pretty form, one entry a line; the form is put back.
  CHECK(occurrences(log.text(), "] \n [") > 0);
  // The pretty form is a setting outside the builder, so leaving it on would change how later
  // values print.
  CHECK_FALSE(U::printPretty());
  K_fileProviders::setRenderConfigOverride(*f.platform.platform(), S::log_compiled_launch_defs.get(), U_val(false));
  LogCapture quiet;
  // The caliber of 0.2 has not been parsed before, so the silence comes from the switch and not
  // from a cached item info.
  Vey_particleEvent d = eventOf(kCake, 0.2);
  CHECK(f.build(Vey_particleDefinition::make(), {&d}) == 0);
  CHECK_FALSE(quiet.contains("item_info:"));
}

TEST_CASE("After a clear the event is parsed again; a definition built before keeps its map", "[particle_builder]") {
  BuilderFixture f;
  Vey_particleEvent cake = eventOf(kCake);
  auto before = Vey_particleDefinition::make();
  REQUIRE(f.build(before, {&cake}) == 0);
  // Holding the old parse keeps its map alive, so the pointer comparisons below cannot be fooled
  // by a reused address.
  U_val oldParse = before->item_instances_[0][S::parse.get()];
  f.cache->clear();
  auto after = Vey_particleDefinition::make();
  REQUIRE(f.build(after, {&cake}) == 0);
  CHECK(f.parser.runs == 2);
  CHECK(after->item_instances_[0][S::parse.get()].getMapZ() != oldParse.getMapZ());
  CHECK(before->item_instances_[0][S::parse.get()].getMapZ() == oldParse.getMapZ());
  CHECK(oldParse.getMapZ()->containsKey(S::itemInfo.get()));
}

namespace {

// An item info of one launch definition and one launch instance, with one
// key of the instance (or of the info) replaced.
U_val itemInfoWith(U_symbol* key, const U_val& value, bool ofInstance) {
  U_val spawn = U_val::newMap({S::launchSpeed.get(), U_val(10.0)});
  U_val def = U_val::newMap({S::spawn_info.get(), spawn, S::launch_star_record.get(), U_val::newMap()});
  U_val launch = U_val::newMap({S::launchDefIndex.get(), U_val(0), S::numInstances.get(), U_val(1)});
  U_val info = U_val::newMap({S::itemDefProps.get(), U_val::newMap(), S::launchDefInfos.get(), U_val::newArray({def}),
                              S::launchInstances.get(), U_val::newArray({launch})});
  // The launch map is already inside info at this point. The change still reaches it because
  // copies of a U_val refer to the same map. A null key leaves the info well formed.
  if (key) (ofInstance ? launch : info).setAtKey(key, value);
  return info;
}

}  // namespace

TEST_CASE("An item info of the wrong shape leaves its event out with one log line", "[particle_builder]") {
  // Each row breaks one thing. With a single launch definition only index 0 is valid, so 1 is
  // already past the end. The types count as well: 0.0 and 2.0 are refused although their values
  // would fit as integers.
  struct Row {
    const char* what;
    U_symbol* key;
    U_val value;
    bool ofInstance;
  } rows[] = {
      {"launchDefIndex past the end", S::launchDefIndex.get(), U_val(1), true},
      {"launchDefIndex negative", S::launchDefIndex.get(), U_val(-1), true},
      {"launchDefIndex a real", S::launchDefIndex.get(), U_val(0.0), true},
      {"numInstances too many", S::numInstances.get(), U_val(100001), true},
      {"numInstances a real", S::numInstances.get(), U_val(2.0), true},
      {"launchInstances not an array", S::launchInstances.get(), U_val::newMap(), false},
      {"launchDefInfos not an array", S::launchDefInfos.get(), U_val(3), false},
      {"spawn_info not a map", S::launchDefInfos.get(),
       U_val::newArray({U_val::newMap({S::spawn_info.get(), U_val(1)})}), false},
  };
  // The unchanged info has no fault, so any fault found in the rows comes from the replaced key.
  // The next check fixes the limit: 100000 instances pass, 100001 do not.
  CHECK(Vey_particleDefinitionBuilder::itemInfoFault(itemInfoWith(nullptr, U_val(), false)).empty());
  CHECK(Vey_particleDefinitionBuilder::itemInfoFault(itemInfoWith(S::numInstances.get(), U_val(100000), true)).empty());
  for (const Row& row : rows) {
    INFO(row.what);
    CHECK_FALSE(Vey_particleDefinitionBuilder::itemInfoFault(itemInfoWith(row.key, row.value, row.ofInstance)).empty());
    // A new fixture, and with it a new cache, is needed for each row. The odd event looks the same
    // every time, so a shared cache would return the first row's answer to all the others.
    BuilderFixture f;
    f.parser.answerFor = u"odd product";
    f.parser.answer = U_val::newMap({S::itemInfo.get(), itemInfoWith(row.key, row.value, row.ofInstance)});
    Vey_particleEvent good = eventOf(kCake);
    Vey_particleEvent odd = eventOf(u"odd product");
    auto definition = Vey_particleDefinition::make();
    LogCapture log;
    // Unlike an undefined parse, a misshapen item info does not end the build: the result is 0,
    // and the good event after it is still added.
    CHECK(f.build(definition, {&odd, &good}) == 0);
    CHECK(definition->item_instances_.size() == 1);
    CHECK(definition->item_infos_.size() == 1);
    CHECK(occurrences(log.text(), "addEvents(): left out odd product") == 1);
  }
}
