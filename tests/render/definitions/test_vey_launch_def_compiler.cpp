// The launch-definition compiler: programs once per launch definition info,
// launches in order, break flashes, the stops on hand-built definitions, and
// every benchmark description from text to launches.
#include <catch.hpp>

#include <fstream>
#include <set>

#include "child_process.h"
#include "particle_definition_support.h"
#include "render/definitions/vey_launch_def_compiler.h"
#include "render/definitions/vey_particle_definition.h"
#include "render/definitions/vey_particle_definition_builder.h"
#include "render/particles/vey_lifetime_program.h"
#include "render/particles/vey_particle_static_data.h"
#include "test_support.h"
#include "u/text/u_reader.h"

namespace {

// A hand-built definition: one product of one spark shell, placed count
// times at x = 0, 1, ...; its launch instance fires shots times.
struct HandBuilt {
  // Filled in by hand instead of by the builder, so that a test can give the compiler values of
  // its own choosing.
  std::shared_ptr<Vey_particleDefinition> definition = Vey_particleDefinition::make();
  // These two maps stay reachable from the definition: a test changes launch before compiling, or
  // reads from def what the compiler stored, and both sides must see the same map.
  U_val def;
  U_val launch;
  HandBuilt(int count, int shots, double flashIntensity = 0, double flashDuration = 0) {
    definition->particle_static_data_ = std::make_shared<Vey_particleStaticData>();
    // The spark's animation below refers to this curve by name, so the name must match in both
    // places.
    definition->particle_static_data_->addNamedCurve(U::read(u"[glow [0 1] [1 0]]"));
    U_val spawn = U::read(
        u"{[risingMotion default] [rotateShotAngleOffsetHack false] [windFriction 0.1] [launchSpeed 40] "
        u"[launchDuration 3] [launchDurationKappa 0.1]}");
    spawn.setAtKey(S::breakFlashIntensity.get(), U_val(flashIntensity));
    spawn.setAtKey(S::breakFlashDuration.get(), U_val(flashDuration));
    U_val star = U::read(
        u"{[emitter_infos []] [break_infos []] [particle_infos [{[t SparkProps] [color [1 0 0]] [intensity 2] "
        u"[radiusGaussian [0.01 0]] [animation glow]}]]}");
    // The program starts out undefined; compile() puts it here, and a later compile finds it and
    // uses it again.
    def = U_val::newMap(
        {S::spawn_info.get(), spawn, S::launch_star_record.get(), star, S::lifetime_program.get(), U_val()});
    launch = U::read(
        u"{[randomSeedOffset 1] [launchTime 0.5] [launchTimeDelta 0.25] [launchAngle 0] [launchAngleDelta 0] "
        u"[launchDefIndex 0]}");
    launch.setAtKey(S::numInstances.get(), U_val(shots));
    U_val info = U_val::newMap({S::itemDefProps.get(), U_val::newMap(), S::launchDefInfos.get(), U_val::newArray({def}),
                                S::launchInstances.get(), U_val::newArray({launch})});
    // Every placement shares the one info, and so the one def. A definition of 2 placements with 2
    // shots each therefore gives 4 launches but a single program.
    for (int k = 0; k < count; ++k) {
      U_val pos = U_val::newArray({U_val(double(k)), U_val(0.0), U_val(0.0)});
      definition->item_instances_.push_back(
          U_val::newMap({S::pos.get(), pos, S::ori.get(), U_val::newArray(1.0, 0.0, 0.0, 0.0), S::timeOffset.get(),
                         U_val(0.0), S::randomSeed.get(), U_val(0), S::itemInfo.get(), info}));
      // Repeated for each placement, so that this list runs in step with item_instances_.
      definition->item_infos_.push_back(info);
    }
  }
  // The default is an empty map. A test that compares exact break times passes one with the random
  // variations switched off.
  void compile(const U_val& randomness = U_val::newMap()) {
    Vey_launchDefCompiler(nullptr).compile(definition, randomness);
  }
};

}  // namespace

TEST_CASE("Shots of a launch instance follow one another and share one program", "[launch_compiler]") {
  HandBuilt h(1, 3);
  h.compile();
  const auto& launches = h.definition->compiled_launches_;
  REQUIRE(launches.size() == 3);
  for (size_t j = 0; j < 3; ++j) {
    // This compares pointers: the shots must share one program object, not merely hold equal ones.
    CHECK(launches[j].program == launches[0].program);
    // With the placement's randomSeed 0 and a randomSeedOffset of 1, the three shots get the seeds
    // 1000, 1100 and 1200, so shots that share a program still differ in their random values.
    CHECK(launches[j].randomSeed == int32_t(1000 + 100 * j));
  }
  REQUIRE(launches[0].program);
  // The star has a single particle info, a spark, which becomes a single instruction.
  CHECK(launches[0].program->programs[C_ParticleKind_Spark].instructions.size() == 1);
  CHECK(h.definition->break_flashes_.empty());
}

TEST_CASE("A product compiles once, and compiling again repeats the launches", "[launch_compiler]") {
  HandBuilt h(2, 2, 3.0, 0.5);
  h.compile();
  std::shared_ptr<LifetimeProgram> program = h.def[S::lifetime_program.get()].getSharedPtrZ<LifetimeProgram>();
  REQUIRE(h.definition->compiled_launches_.size() == 4);
  for (const CompiledLaunch& r : h.definition->compiled_launches_) CHECK(r.program == program);
  // Copies, because the second compile writes to the same members. Equality afterwards also shows
  // that the results were replaced: appending would have left 8 launches instead of 4.
  auto launches = h.definition->compiled_launches_;
  auto flashes = h.definition->break_flashes_;
  h.compile();
  // The same pointer as before means that the program was taken from def and not built anew.
  CHECK(h.def[S::lifetime_program.get()].getSharedPtrZ<LifetimeProgram>() == program);
  CHECK(h.definition->compiled_launches_ == launches);
  CHECK(h.definition->break_flashes_ == flashes);
}

TEST_CASE("Break flashes sit at the launch when both their numbers are positive", "[launch_compiler]") {
  SECTION("no duration, no flash") {
    // The intensity is positive here, so the zero duration alone must hold the flash back.
    HandBuilt h(1, 1, 2.0, 0.0);
    h.compile();
    CHECK(h.definition->break_flashes_.empty());
  }
  SECTION("a flash at the launch's position at its break, equal times in launch order") {
    HandBuilt h(2, 1, 2.0, 0.5);
    // With these variations off, both placements break at the same moment, which the check of the
    // order among equal times depends on.
    U_val off = U::read(
        u"{[breakTimeRandomness false] [cakeTimeRandomness false] [launchAngleRandomness false] "
        u"[launchSpeedRandomness false]}");
    h.compile(off);
    REQUIRE(h.definition->break_flashes_.size() == 2);
    // The flashes are keyed by break time, which is the launch time plus the duration.
    auto it = h.definition->break_flashes_.begin();
    const CompiledLaunch& first = h.definition->compiled_launches_[0];
    CHECK(it->first == first.t0 + first.duration);
    CHECK(it->second.intensity == 2.0);
    CHECK(it->second.duration == 0.5);
    CHECK(it->second.pos == glm::vec3(0, 0, 0));
    ++it;
    // The second flash has the first launch's time as its key, so only the launch order can put x
    // = 0 before x = 1.
    CHECK(it->first == first.t0 + first.duration);
    CHECK(it->second.pos == glm::vec3(1, 0, 0));
  }
}

TEST_CASE("A launch definition index out of range stops a hand-built compile", "[launch_compiler]") {
  // The list holds one definition, so 1 is the first index past its end. The index -1 must fail
  // with the same message, as it does when an int is compared with an unsigned length: 4294967295
  // < 1 is false.
  for (int index : {1, -1}) {
    HandBuilt h(1, 1);
    h.launch.setAtKey(S::launchDefIndex.get(), U_val(index));
    // The failed check aborts the process, so the compile runs in a child whose end and error
    // output can be examined.
    ChildResult result = runInChild([&] { h.compile(); });
    INFO(index);
    CHECK(result.aborted());
    // The text is the condition as written in the compiler, so renaming a variable there means
    // changing it here too.
    CHECK(result.err.find("launch_instance.at(S::launchDefIndex).getIntZ() < launch_def_infos.length()") !=
          std::string::npos);
  }
}

TEST_CASE("Every benchmark description builds and compiles to its instances' launches", "[launch_compiler]") {
  ParticlePlatform platform;
  std::ifstream in(sourceTreeFile("bench/data/vdl_descriptions.txt"));
  std::vector<Vey_particleEvent> events;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    Vey_particleEvent e = eventOf(U_string::fromUtf8String(line).c_str(), 0.075, -1);
    events.push_back(e);
  }
  // Without this, a data file that is missing or nearly empty would let the comparisons below pass
  // with nothing tested.
  REQUIRE(events.size() > 10);
  std::vector<const Vey_particleEvent*> pointers;
  // The addresses are taken only once events is complete, since a push_back that grows the vector
  // moves its elements and would leave earlier pointers dangling.
  for (const Vey_particleEvent& e : events) pointers.push_back(&e);
  auto definition = Vey_particleDefinition::make();
  CHECK(platform.platform()->particleDefinitionBuilder()->addEvents(definition, pointers) == 0);
  CHECK(definition->item_instances_.size() == events.size());
  platform.platform()->launchDefCompiler()->compile(definition, U_val::newMap());
  // The expected number is counted from the builder's output: each launch instance adds its
  // numInstances. Two instances of 3 and 5 shots, for example, would call for 8 launches.
  size_t expected = 0;
  for (const U_val& info : definition->item_infos_) {
    U_val launches = info[S::launchInstances.get()];
    for (uint32_t i = 0; i < launches.length(); ++i)
      expected += size_t(launches[U_val(int(i))][S::numInstances.get()].getIntZ());
  }
  CHECK(definition->compiled_launches_.size() == expected);
  for (const CompiledLaunch& r : definition->compiled_launches_) REQUIRE(r.program);
}
