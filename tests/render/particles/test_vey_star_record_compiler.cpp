// The star-record compiler: draw, emit and break instructions, their
// particle counts and depths, merging, and the records' ids.
#include <catch.hpp>

#include <string>

#include "child_process.h"
#include "k/k_test_support.h"
#include "render/particles/vey_particle_static_data.h"
#include "render/particles/vey_star_record_compiler.h"
#include "u/text/u_reader.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

namespace {

using Instruction = LifetimeProgram::Instruction;

// Widens byte by byte, which is right only for ASCII; here it is given numbers turned into text.
std::u16string u16(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

// Holds the curve table and the compile state that points into it. A copy's staticData would still
// point at the original's table, so use each object in place. Records collect in compile.infos, so
// a test that counts them or reads their ids should start with a fresh one.
struct Compile {
  Vey_particleStaticData data;
  StarRecordCompile compile;
  Compile() {
    // The spark and smoke texts below name glow as their animation, and looking up an undefined
    // curve stops the program.
    data.addNamedCurve(U::read(u"[glow [0 1] [1 0]]"));
    compile.staticData = &data;
  }
  // Speed and duration come last here but go first into compileStarRecord. They describe the body
  // that carries the star: an emitter's child count depends on both.
  std::shared_ptr<LifetimeProgram> star(const char16_t* text, int depth = 2, float speed = 3, float duration = 2) {
    U_val record = U::read(text);
    REQUIRE(record.isMap());
    return compileStarRecord(compile, speed, duration, record, depth);
  }
};

// Writes each instruction as {opcode a b c}, for example {4 64 0 0} for a C_op_draw of record 64.
// Operands are floats cut to int, so a fraction would not show up in these lists.
std::string listOf(const LifetimeProgram::ParticleProgram& p) {
  std::string out;
  for (const Instruction& i : p.instructions)
    out += "{" + std::to_string(int(i.opcode)) + " " + std::to_string(int(i.a)) + " " + std::to_string(int(i.b)) + " " +
           std::to_string(int(i.c)) + "}";
  return out;
}

// Only the red channel varies, so two sparks with the same red are equal records and share an id.
// The argument is pasted in as text and must read as a number.
std::u16string spark(const char16_t* red) {
  return std::u16string(u"{[t SparkProps] [color [") + red +
         u" 0 0]] [intensity 2] [radiusGaussian [0.01 0.001]] "
         u"[animation glow]}";
}

// The particles come first among the arguments but second in the record. Each argument is the
// inside of a list, so several entries are joined with spaces and an empty string gives an empty
// list.
std::u16string starOf(const std::u16string& particles, const std::u16string& emitters = u"",
                      const std::u16string& breaks = u"") {
  return u"{[emitter_infos [" + emitters + u"]] [particle_infos [" + particles + u"]] [break_infos [" + breaks + u"]]}";
}

// The child is one complete star record, as starOf makes it. The tests count on the rate of 40,
// the lifetime of 1.5 with spread 0.5 and the angle of 5, so changing one of them changes their
// expected numbers.
std::u16string emitterOf(const std::u16string& child, const char16_t* style = u"uniform") {
  return u"{[t EmitterInfo] [emit_props {[childDurationGaussian [1.5 0.5]] [childWindFrictionGaussian [0.1 0]] "
         u"[childInitialSpeedGaussian [2 0]] [emitVelTaper 0] [emitDiscRadius 0] [emitInheritVelocityGaussian [0 0]] "
         u"[emitRate 40] [emitRateAnimation C_EmitCurve_Linear] [emitAngleDegreesSigma 5] [emitStyle " +
         std::u16string(style) + u"]}] [emit_star_record " + child + u"]}";
}

// Unlike an emitter, a break takes a list of star records and shares its directions out among
// them. The lifetime of 2 with spread 0.25, the speed of 20 and the friction of 0.1 come back in
// the expected values of the tests.
std::u16string breakOf(int children, const std::u16string& records, const char16_t* shape = u"sphere") {
  return u"{[break_props {[childDurationGaussian [2 0.25]] [childWindFrictionGaussian [0.1 0]] "
         u"[childInitialSpeedGaussian [20 0]] [breakInheritVelocityGaussian [0 0]] [breakRandomTweak 7] "
         u"[breakShape " +
         std::u16string(shape) + u"] [numChildren " + u16(std::to_string(children)) + u"]}] [break_star_records [" +
         records + u"]]}";
}

}  // namespace

TEST_CASE("Sparks draw in the spark kind above depth 0 and in trails below", "[star_records]") {
  Compile c;
  auto deep = c.star(starOf(spark(u"1")).c_str(), 2);
  // Spark records are numbered from 64, so 64 is the first one and 65 the next distinct one.
  CHECK(listOf(deep->programs[C_ParticleKind_Spark]) == "{4 64 0 0}");
  CHECK(deep->programs[C_ParticleKind_Spark].n_particles == 1);
  CHECK(deep->programs[C_ParticleKind_Trail].instructions.empty());
  auto shallow = c.star(starOf(spark(u"1")).c_str(), 0);
  CHECK(listOf(shallow->programs[C_ParticleKind_Trail]) == "{4 64 0 0}");
  CHECK(shallow->programs[C_ParticleKind_Spark].instructions.empty());
}

TEST_CASE("Several particles of one star branch by their counts", "[star_records]") {
  Compile c;
  auto equal = c.star(starOf(spark(u"1") + u" " + spark(u"1")).c_str());
  // A branch's first operand is the particle count of the part right behind it and its second that
  // part's instruction count: here one particle and one instruction. Both draws name record 64,
  // since the sparks are equal.
  CHECK(listOf(equal->programs[C_ParticleKind_Spark]) == "{0 1 1 0}{4 64 0 0}{4 64 0 0}");
  CHECK(equal->programs[C_ParticleKind_Spark].n_particles == 2);
  Compile d;
  auto three = d.star(starOf(spark(u"1") + u" " + spark(u"0.5") + u" " + spark(u"0.25")).c_str());
  // Built from the left: the first two sparks form a part of 2 particles and 3 instructions, their
  // own branch included, and the third spark follows it. That gives {0 2 3 0} in front.
  CHECK(listOf(three->programs[C_ParticleKind_Spark]) == "{0 2 3 0}{0 1 1 0}{4 64 0 0}{4 65 0 0}{4 66 0 0}");
  CHECK(three->programs[C_ParticleKind_Spark].n_particles == 3);
}

TEST_CASE("An emitter emits its rate over the carrier's life, fewer per second when fast", "[star_records]") {
  struct Row {
    float speed;
    // A rate of 40 over a carrier's life of 2 s makes 80 children at speed 3. At speed 44 half as
    // many are left.
    int children;
  } rows[] = {{3, 80}, {44, 40}};
  for (const Row& row : rows) {
    Compile c;
    auto p = c.star(starOf(u"", emitterOf(starOf(spark(u"1")))).c_str(), 2, row.speed, 2);
    const LifetimeProgram::ParticleProgram& trail = p->programs[C_ParticleKind_Trail];
    // The carrier is compiled at depth 2, yet the emitted sparks land in the trail kind. The last
    // operand of the emit instruction is the child count.
    CHECK(listOf(trail) == "{3 0 1 " + std::to_string(row.children) + "}{4 64 0 0}");
    CHECK(trail.n_particles == row.children);
    // The longest child life is taken as the mean plus three spreads: 1.5 + 3 * 0.5 = 3 s.
    CHECK(trail.max_child_duration == Approx(3 * 0.5 + 1.5));
    CHECK(c.compile.infos->count(C_ParticleKind_Emitr) == 1);
  }
  SECTION("fountain is a style; an unknown one stops the program") {
    Compile c;
    c.star(starOf(u"", emitterOf(starOf(spark(u"1")), u"fountain")).c_str());
    CHECK(c.compile.infos->block().emitters[0].aEmitStyle == C_EmitStyle_Fountain);
    // The argument is the emitAngleDegreesSigma of 5 from emitterOf.
    CHECK(c.compile.infos->block().emitters[0].aEmitStyleArg0 == 5.0f);
    // An unknown style ends the process, so this compile runs in a child.
    ChildResult result = runInChild([&] { c.star(starOf(u"", emitterOf(starOf(spark(u"1")), u"wobbly")).c_str()); });
    CHECK(result.aborted());
    CHECK(result.err.find("Expected one of ('helix 'uniform 'turbulent), got wobbly") != std::string::npos);
  }
}

TEST_CASE("A break multiplies its child by the pattern's directions", "[star_records]") {
  Compile c;
  auto p = c.star(starOf(u"", u"", breakOf(30, starOf(spark(u"1")))).c_str());
  const LifetimeProgram::ParticleProgram& sparks = p->programs[C_ParticleKind_Spark];
  // One instruction covers all 30 children. The count shows in n_particles and in the stored
  // directions, one for each child.
  CHECK(listOf(sparks) == "{2 0 1 0}{4 64 0 0}");
  CHECK(sparks.n_particles == 30);
  CHECK(p->break_directions.size() == 30);
  CHECK(sparks.max_child_duration == Approx(3 * 0.25 + 2));

  // Catch runs the test case from the top for each section, so the sections build their own
  // Compile and share no records.
  SECTION("more than four children lower the depth, four or fewer keep it") {
    Compile a;
    // Each break of 30 takes one from the depth: 2 becomes 1 and then 0, where sparks are drawn as
    // trails. There are 30 * 30 = 900 of them.
    auto big = a.star(starOf(u"", u"", breakOf(30, starOf(u"", u"", breakOf(30, starOf(spark(u"1")))))).c_str());
    CHECK(big->programs[C_ParticleKind_Trail].n_particles == 900);
    CHECK(big->programs[C_ParticleKind_Spark].n_particles == 0);
    Compile b;
    // The outer break of 4 keeps the depth at 2 and the inner one lowers it to 1, still above 0,
    // so the 4 * 30 = 120 sparks stay in the spark kind.
    auto small = b.star(starOf(u"", u"", breakOf(4, starOf(u"", u"", breakOf(30, starOf(spark(u"1")))))).c_str());
    CHECK(small->programs[C_ParticleKind_Spark].n_particles == 120);
    CHECK(small->programs[C_ParticleKind_Trail].n_particles == 0);
  }
  SECTION("two sphere breaks get tweaks 10000 apart") {
    Compile d;
    d.star(starOf(u"", u"", breakOf(30, starOf(spark(u"1"))) + u" " + breakOf(30, starOf(spark(u"1")))).c_str());
    // Both breaks are written alike, with tweak 7, yet each has its own record, because the second
    // one's tweak is moved.
    REQUIRE(d.compile.infos->count(C_ParticleKind_Emitr) == 2);
    CHECK(d.compile.infos->block().emitters[1].aBreakRandomTweak -
              d.compile.infos->block().emitters[0].aBreakRandomTweak ==
          10000);
  }
  SECTION("a record whose group is empty is left out") {
    U_val shape(S::sphere.get());
    auto groups = breakPattern(shape.getSymbolZ(), 2, 1);
    // Checks the premise first: one direction dealt to two groups leaves the second group empty.
    REQUIRE(groups.size() == 2);
    REQUIRE(groups[1].empty());
    Compile e;
    auto q = e.star(starOf(u"", u"", breakOf(1, starOf(spark(u"1")) + u" " + starOf(spark(u"0.5")))).c_str());
    // Only the first star's spark is left, with no branch, since there is nothing to choose
    // between.
    CHECK(listOf(q->programs[C_ParticleKind_Spark]) == "{2 0 1 0}{4 64 0 0}");
  }
  SECTION("a break without stars contributes nothing and the compile goes on") {
    Compile f;
    // The empty break stands beside a spark, which must come through unchanged and without any
    // directions stored.
    auto r = f.star(starOf(spark(u"1"), u"", breakOf(30, u"")).c_str());
    CHECK(listOf(r->programs[C_ParticleKind_Spark]) == "{4 64 0 0}");
    CHECK(r->break_directions.empty());
  }
}

TEST_CASE("Merging shifts the other program's break directions behind the target's", "[star_records]") {
  Compile c;
  auto target = newEmptyProgram(c.compile);
  // Five placeholder directions, so that the shift differs from the 0 it would be with an empty
  // target.
  target->break_directions.assign(5, glm::vec4(0, 1, 0, 0));
  target->programs[C_ParticleKind_Spark].instructions = {{C_op_draw, 64, 0, 0}};
  target->programs[C_ParticleKind_Spark].n_particles = 1;
  auto other = c.star(starOf(u"", u"", breakOf(30, starOf(spark(u"1")))).c_str());
  mergeProgram(*target, *other);
  // The break's last operand is where its directions start: 0 in its own program, 5 behind the
  // target's five. The branch in front covers the target's single draw, one particle in one
  // instruction.
  CHECK(listOf(target->programs[C_ParticleKind_Spark]) == "{0 1 1 0}{4 64 0 0}{2 0 1 5}{4 64 0 0}");
  CHECK(target->programs[C_ParticleKind_Spark].n_particles == 31);
  CHECK(target->break_directions.size() == 35);
}

TEST_CASE("A 65th distinct spark reuses the last record and logs once per compile", "[star_records]") {
  Compile c;
  std::u16string sparks;
  // Counting from 100 keeps three digits, so all 66 reds differ. Counting from 0 would make 0.1
  // and 0.10, the same colour twice.
  for (int k = 0; k < 66; ++k) sparks += spark(u16("0." + std::to_string(100 + k)).c_str()) + u" ";
  LogCapture log;
  auto p = c.star(starOf(sparks).c_str());
  CHECK(p->programs[C_ParticleKind_Spark].n_particles == 66);
  CHECK(c.compile.infos->count(C_ParticleKind_Spark) == 64);
  // The 64 records have the ids 64 to 127. The 65th and 66th sparks both draw with 127, and no
  // particle is dropped.
  CHECK(p->programs[C_ParticleKind_Spark].instructions.back().a == 127.0f);
  size_t first = log.text().find("num_infos <= C_MaxParticleInfos");
  REQUIRE(first != std::string::npos);
  // Two sparks overflow but the message appears once, so a search from just behind the first hit
  // must find nothing.
  CHECK(log.text().find("num_infos <= C_MaxParticleInfos", first + 1) == std::string::npos);
}

TEST_CASE("Smoke records carry the light of the stars round them", "[star_records]") {
  const std::u16string smoke =
      u"{[t SmokeProps] [density 0.5] [startSize 1] [endSize 3] [duration 2] [puffSizeAnimation glow]}";
  // Spark colours are display colours: a star's light is 0.5 decoded
  // (0.214) times the intensity 2.
  const float red = 0.2140411f * 2;
  struct Case {
    const char* what;
    std::u16string star;
    bool trailed;  // the smoke has its star's light
    bool burst;    // and its burst's: the light of every star of the break
  };
  const Case cases[] = {
      {"a star trailing smoke", starOf(spark(u"0.5"), emitterOf(starOf(smoke))), true, false},
      {"a star of a break trailing smoke",
       starOf(u"", u"", breakOf(8, starOf(spark(u"0.5"), emitterOf(starOf(smoke))))), true, true},
      {"smoke a break throws out among its stars",
       starOf(u"", u"", breakOf(8, starOf(spark(u"0.5")) + u" " + starOf(smoke))), false, true},
      // A shell's break smoke is a break of its own beside its stars'.
      {"the break smoke of a burst",
       starOf(u"", u"", breakOf(8, starOf(smoke)) + u" " + breakOf(8, starOf(spark(u"0.5")))), false, true},
      {"smoke with no burning star near", starOf(smoke), false, false},
  };
  for (const Case& c : cases) {
    INFO(c.what);
    Compile compile;
    auto program = compile.star(c.star.c_str());
    // Exactly one smoke record, so index 0 in the reads below is the one meant.
    REQUIRE(compile.compile.infos->count(C_ParticleKind_Smoke) == 1);
    // The break's stars: as many as its sparks.
    const float stars = float(program->programs[C_ParticleKind_Spark].n_particles);
    // The light of the star that trails the smoke, kept apart from that of the whole burst: smoke
    // thrown out by the break itself has only the second.
    const glm::vec3 star = compile.compile.infos->smokeStarLight(0);
    const glm::vec3 burst = compile.compile.infos->smokeBurstLight(0);
    CHECK(star.x == Approx(c.trailed ? red : 0.0f).margin(1e-5));
    // The light of one star times the number of stars. That number is read from the program
    // because it isn't always 8: where sparks and smoke share one break, the sparks get only part
    // of its directions.
    CHECK(burst.x == Approx(c.burst ? red * stars : 0.0f).margin(1e-5));
    // With no stars the expected burst would be 0 and the comparison above would prove nothing.
    if (c.burst) CHECK(stars >= 1);
    // The burst's stars fly out as the break of breakOf throws them: at
    // 20 m/s, friction 0.1, burning 2 s give or take 0.25 s.
    const glm::vec4 flight = compile.compile.infos->smokeBurstStars(0);
    const glm::vec4 thrown = c.burst ? glm::vec4(20.0f, 0.1f, 2.0f, 0.25f) : glm::vec4(0.0f);
    for (int k = 0; k < 4; ++k) CHECK(flight[k] == Approx(thrown[k]));
    // The sparks have only a red part, so green or blue here would mean light from somewhere else.
    for (const glm::vec3& light : {star, burst}) {
      CHECK(light.y == 0.0f);
      CHECK(light.z == 0.0f);
    }
    // The lights leave the compile as they were.
    CHECK(compile.compile.smokeStarLight == glm::vec3(0.0f));
    CHECK(compile.compile.smokeBurstLight == glm::vec3(0.0f));
    CHECK(compile.compile.smokeBurstStars == glm::vec4(0.0f));
  }
  // Two stars of different colours trailing the same smoke: two records.
  Compile two;
  two.star(starOf(u"", u"",
                  breakOf(8, starOf(spark(u"0.5"), emitterOf(starOf(smoke))) + u" " +
                                 starOf(spark(u"1"), emitterOf(starOf(smoke)))))
               .c_str());
  // The smoke is written alike in both stars, but its light is part of the record: red 0.5 gives
  // about 0.43 and red 1 gives 2, so the two can't share one.
  CHECK(two.compile.infos->count(C_ParticleKind_Smoke) == 2);
}
