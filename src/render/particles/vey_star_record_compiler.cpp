// The star-record compiler and LifetimeProgram::compile.
#include "render/particles/vey_star_record_compiler.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "k/files/k_file_val_provider.h"
#include "k/platform/k_platform_api.h"
#include "k/platform/support/k_vector_values.h"
#include "k/util/k_log_printf.h"
#include "render/particles/vey_particle_static_data.h"
#include "u/base/u_base.h"
#include "u/base/u_log.h"
#include "u/value/u_symbols.h"

namespace {

using Instruction = LifetimeProgram::Instruction;

// A required value of a particle record: a failed conversion is an assertion
// with the expression's text.
#define CONVERT_OR_ASSERT(out, value, text) \
  do { \
    if (convert_from_uval(out, value) != Ok) \
      ::U::triggerAssert(__FILE__, __LINE__, u"BAD U_VERIFY: " text "\nPut breakpoint in U::triggerAssert().\n"); \
  } while (0)
// The same for emitters and breaks, which stop through die.
#define CONVERT_OR_DIE(out, value, text) \
  do { \
    if (convert_from_uval(out, value) != Ok) die("%s", text); \
  } while (0)

// Hands U_val() to access as the fallback, so callers test the type of what comes back before they
// use it.
U_val valAt(const U_val& map, U_symbol* key) { return U_val::access(U_val(), map, {U_val(key)}); }

// A number or 0.
float numberOr0(const U_val& map, U_symbol* key) {
  // A value of another type reads as 0 too, without a stop. Fields that must be present go through
  // CONVERT_OR_ASSERT or CONVERT_OR_DIE instead.
  U_val v = valAt(map, key);
  return v.isNumber() ? float(v.doublePermissiveZ()) : 0.0f;
}

// Stops without static data, and getCurveId stops on an unknown name, so an id that comes back
// names a real row of the curve table.
int32_t curveId(const StarRecordCompile& c, const U_val& name) {
  int32_t id = 0;
  if (!c.staticData) U_PANIC(u"a particle compile without static data");
  c.staticData->getCurveId(name.getSymbolZ(), &id);
  return id;
}

// Without static data this answers false rather than stopping. The spark branch of
// getParticleInfoId asks curveId about the same name first, so the stop happens there.
bool curveLooping(const StarRecordCompile& c, const U_val& name) {
  bool looping = false;
  if (c.staticData) c.staticData->getCurveLooping(name.getSymbolZ(), &looping);
  return looping;
}

// Needs no static data: the ids are constants that hold because the table builds its ten built-in
// curves first, in id order. Named curves of the effect properties are not accepted here and end
// in the panic.
int32_t emitCurveOf(const U_val& name) {
  U_symbol* s = name.isSymbol() ? name.getSymbolZ() : nullptr;
  if (s == S::C_EmitCurve_Taper1.get()) return Vey_particleStaticData::C_EmitCurve_Taper1;
  if (s == S::C_EmitCurve_Linear.get()) return Vey_particleStaticData::C_EmitCurve_Linear;
  if (s == S::C_EmitCurve_Linear20.get()) return Vey_particleStaticData::C_EmitCurve_Linear20;
  if (s == S::C_EmitCurve_Farfalle.get()) return Vey_particleStaticData::C_EmitCurve_Farfalle;
  if (s == S::C_EmitCurve_Spinner.get()) return Vey_particleStaticData::C_EmitCurve_Spinner;
  if (s == S::C_EmitCurve_GroundStrobe.get()) return Vey_particleStaticData::C_EmitCurve_GroundStrobe;
  U_PANIC(u"Expected C_EmitCurve_*, got ~p", name);
}

// Turns the emit properties into the record for C_op_emit. The gaussian fields are pairs, mean in
// x and deviation in y; compileParticleInfoToLifetimeProgram reads the speed and lifetime pairs
// back from the result to size the child program.
EmitterInfo emitterOf(const U_val& props) {
  EmitterInfo pi;
  CONVERT_OR_DIE(pi.aEmitLifetimeGaussian, valAt(props, S::childDurationGaussian.get()),
                 "Ok == convert_from_uval(&pi.aEmitLifetimeGaussian, emit_props->valAtKey(S::childDurationGaussian))");
  CONVERT_OR_DIE(
      pi.aEmitWindFrictionGaussian, valAt(props, S::childWindFrictionGaussian.get()),
      "Ok == convert_from_uval(&pi.aEmitWindFrictionGaussian, emit_props->valAtKey(S::childWindFrictionGaussian))");
  CONVERT_OR_DIE(pi.aEmitVelGaussian, valAt(props, S::childInitialSpeedGaussian.get()),
                 "Ok == convert_from_uval(&pi.aEmitVelGaussian, emit_props->valAtKey(S::childInitialSpeedGaussian))");
  CONVERT_OR_DIE(pi.aEmitVelTaper, valAt(props, S::emitVelTaper.get()),
                 "Ok == convert_from_uval(&pi.aEmitVelTaper, emit_props->valAtKey(S::emitVelTaper))");
  CONVERT_OR_DIE(pi.aEmitDiscRadius, valAt(props, S::emitDiscRadius.get()),
                 "Ok == convert_from_uval(&pi.aEmitDiscRadius, emit_props->valAtKey(S::emitDiscRadius))");
  CONVERT_OR_DIE(pi.aEmitInheritVelocityGaussian, valAt(props, S::emitInheritVelocityGaussian.get()),
                 "Ok == convert_from_uval(&pi.aEmitInheritVelocityGaussian, "
                 "emit_props->valAtKey(S::emitInheritVelocityGaussian))");
  // Stops on a missing or unknown curve symbol, since emitCurveOf has no default.
  pi.aEmitCurve = emitCurveOf(valAt(props, S::emitRateAnimation.get()));
  U_val style = valAt(props, S::emitStyle.get());
  U_symbol* s = style.isSymbol() ? style.getSymbolZ() : nullptr;
  if (s == S::uniform.get()) {
    pi.aEmitStyle = C_EmitStyle_Uniform;
  } else if (s == S::turbulent.get()) {
    pi.aEmitStyle = C_EmitStyle_Turbulent;
  } else if (s == S::helix.get()) {
    pi.aEmitStyle = C_EmitStyle_Helix;
    // aEmitStyleArg0 means something different by style: the spin rate for a helix, the angle's
    // deviation in degrees for a fountain. Uniform and turbulent leave it at the record's default.
    CONVERT_OR_DIE(pi.aEmitStyleArg0, valAt(props, S::emitHelixSpinRate.get()),
                   "Ok == convert_from_uval(&pi.aEmitStyleArg0, emit_props->valAtKey(S::emitHelixSpinRate))");
  } else if (s == S::fountain.get()) {
    pi.aEmitStyle = C_EmitStyle_Fountain;
    CONVERT_OR_DIE(pi.aEmitStyleArg0, valAt(props, S::emitAngleDegreesSigma.get()),
                   "Ok == convert_from_uval(&pi.aEmitStyleArg0, emit_props->valAtKey(S::emitAngleDegreesSigma))");
  } else {
    U_PANIC(u"Expected one of ('helix 'uniform 'turbulent), got ~p", style);
  }
  return pi;
}

// An absent or unknown motion gives 0, which sets no flag; it does not stop as an unknown emit
// curve does.
int32_t motionBitOf(const U_val& motion) {
  U_symbol* s = motion.isSymbol() ? motion.getSymbolZ() : nullptr;
  if (s == S::serpent.get()) return C_EmitFlag_Serpent;
  if (s == S::spinner.get()) return C_EmitFlag_Spinner;
  if (s == S::whirl.get()) return C_EmitFlag_Whirl;
  if (s == S::meteor.get()) return C_EmitFlag_Meteor;
  if (s == S::swimming.get()) return C_EmitFlag_Swimming;
  if (s == S::whistle.get()) return C_EmitFlag_Whistle;
  return 0;
}

// Depends only on the properties and the break's index. compileStarRecord relies on that: it
// builds the record once to weigh the break's light and again to store it, and the two must agree.
EmitterInfo breakEmitterOf(const U_val& props, int32_t breakIndex) {
  EmitterInfo e;
  CONVERT_OR_DIE(e.aEmitLifetimeGaussian, valAt(props, S::childDurationGaussian.get()),
                 "Ok == convert_from_uval(&emit_info.aEmitLifetimeGaussian, break_props.at(S::childDurationGaussian))");
  CONVERT_OR_DIE(
      e.aEmitWindFrictionGaussian, valAt(props, S::childWindFrictionGaussian.get()),
      "Ok == convert_from_uval(&emit_info.aEmitWindFrictionGaussian, break_props.at(S::childWindFrictionGaussian))");
  CONVERT_OR_DIE(e.aEmitVelGaussian, valAt(props, S::childInitialSpeedGaussian.get()),
                 "Ok == convert_from_uval(&emit_info.aEmitVelGaussian, break_props.at(S::childInitialSpeedGaussian))");
  CONVERT_OR_DIE(e.aEmitInheritVelocityGaussian, valAt(props, S::breakInheritVelocityGaussian.get()),
                 "Ok == convert_from_uval(&emit_info.aEmitInheritVelocityGaussian, "
                 "break_props.at(S::breakInheritVelocityGaussian))");
  e.aEmitStyle = C_EmitStyle_Break;
  e.aEmitStyleArg0 = numberOr0(props, S::breakGhostArgument.get());
  // The two flags have opposite defaults: an absent breakReorientGravity leaves its flag off, an
  // absent randomizeBreakPatternOrientation sets its flag.
  if (U_val::access(U_val(false), props, {U_val(S::breakReorientGravity.get())}).isTruthy())
    e.aEmitFlags |= C_EmitFlag_ReorientGravity;
  if (U_val::access(U_val(true), props, {U_val(S::randomizeBreakPatternOrientation.get())}).isTruthy())
    e.aEmitFlags |= C_EmitFlag_RandomizeBreakPatternOrientation;
  e.aEmitFlags |= motionBitOf(valAt(props, S::breakMotion.get()));
  int32_t tweak = 0;
  CONVERT_OR_DIE(tweak, valAt(props, S::breakRandomTweak.get()),
                 "Ok == convert_from_uval(&breakRandomTweak, break_props.at(S::breakRandomTweak))");
  U_val shape = props[S::breakShape.get()];
  U_VERIFY(shape.isSymbol());
  // Sphere breaks of one star that carry the same tweak still get different numbers: with a tweak
  // of 7, break 0 keeps 7 and break 2 gets 20007. Other shapes keep the tweak as written.
  if (shape.getSymbolZ() == S::sphere.get()) tweak += 10000 * breakIndex;
  e.aBreakRandomTweak = tweak;
  return e;
}

std::string formattedC(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string formattedC(const char* format, ...) {
  char line[128];
  va_list args;
  va_start(args, format);
  int n = vsnprintfC(line, sizeof line, format, args);
  va_end(args);
  // A formatting failure, reported as a negative count, gives empty text instead of the unset
  // buffer.
  return n < 0 ? std::string() : std::string(line);
}

// Null for a record without a symbol under t. The compile functions then match no kind and reach
// their panic, while starRecordLight passes over the record.
U_symbol* kindOf(const U_val& info) {
  U_val t = valAt(info, S::t.get());
  return t.isSymbol() ? t.getSymbolZ() : nullptr;
}

// The sRGB curve's linear light of a display level (as gpu/common.glsl).
float decoded(float level) {
  // Negative levels count as black. Levels above 1 are not capped and go on growing along the
  // power curve; 0.5 decodes to about 0.214.
  const float c = std::max(level, 0.0f);
  return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

}  // namespace

glm::vec3 starRecordLight(const U_val& star) {
  glm::vec3 light(0.0f);
  U_val particles = valAt(star, S::particle_infos.get());
  // The array test sits in the loop condition, so a record without a particle list gives zero
  // light instead of stopping.
  for (uint32_t i = 0; particles.isArray() && i < particles.length(); ++i) {
    U_val info = particles[U_val(int(i))];
    if (kindOf(info) != S::SparkProps.get()) continue;
    glm::vec3 color(0.0f);
    // A spark whose colour does not convert is only left out of the light here; getParticleInfoId
    // is where it stops the program.
    if (convert_from_uval(color, valAt(info, S::color.get())) != Ok) continue;
    const float intensity = numberOr0(info, S::intensity.get());
    const glm::vec3 own = glm::vec3(decoded(color.x), decoded(color.y), decoded(color.z)) * std::max(intensity, 0.0f);
    // Brightness is the plain sum of the three channels. The comparison is strict, so the first of
    // two equally bright sparks wins and a spark of zero intensity never replaces the zero start.
    if (own.x + own.y + own.z > light.x + light.y + light.z) light = own;
  }
  return light;
}

// The partial programs of one compile share one infos block. That is why record ids inside their
// instructions stay valid when mergeProgram moves the instructions into another program.
std::shared_ptr<LifetimeProgram> newEmptyProgram(StarRecordCompile& compile) {
  auto program = std::make_shared<LifetimeProgram>();
  program->infos_block_manager = compile.infos;
  return program;
}

// Stores the record in the infos block and returns the id that C_op_draw carries. Emitters are not
// handled here: they are stored with addEmitterInfo, and one passed in reaches the panic.
int32_t getParticleInfoId(StarRecordCompile& compile, const U_val& info) {
  U_symbol* kind = kindOf(info);
  if (kind == S::SparkProps.get()) {
    SparkInfo pi;
    CONVERT_OR_ASSERT(pi.aColor, valAt(info, S::color.get()),
                      "Ok == convert_from_uval(&pi.aColor, map->valAtKey(S::color))");
    CONVERT_OR_ASSERT(pi.aSparkScaleIntensity, valAt(info, S::intensity.get()),
                      "Ok == convert_from_uval(&pi.aSparkScaleIntensity, map->valAtKey(S::intensity))");
    CONVERT_OR_ASSERT(pi.aRadiusGaussian, valAt(info, S::radiusGaussian.get()),
                      "Ok == convert_from_uval(&pi.aRadiusGaussian, map->valAtKey(S::radiusGaussian))");
    U_val animation = valAt(info, S::animation.get());
    pi.aIntensityCurve = curveId(compile, animation);
    // The looping flag belongs to the curve, not to the spark, so it is looked up by the same name
    // as the curve id.
    pi.aSparkFlags = curveLooping(compile, animation) ? C_SparkFlag_LoopingIntensity : 0;
    // addSparkInfo keeps the same ids, and reuses the last record past 64.
    return compile.infos->addSparkInfo(pi);
  }
  if (kind == S::FlameProps.get()) {
    FlameInfo pi;
    // Missing flame sizes read as 0, while the three curve names are required because curveId has
    // no fallback.
    pi.aFlamePuffStartSize = numberOr0(info, S::flamePuffStartSize.get());
    pi.aFlamePuffEndSize = numberOr0(info, S::flamePuffEndSize.get());
    pi.aFlamePuffSizeCurve = curveId(compile, valAt(info, S::flamePuffSizeCurve.get()));
    pi.aFlamePuffTempCurve = curveId(compile, valAt(info, S::flamePuffTempCurve.get()));
    pi.aFlamePuffAlphaCurve = curveId(compile, valAt(info, S::flamePuffAlphaCurve.get()));
    return compile.infos->addFlameInfo(pi);
  }
  if (kind == S::SmokeProps.get()) {
    SmokeInfo pi;
    CONVERT_OR_ASSERT(pi.aSmokeDensity, valAt(info, S::density.get()),
                      "Ok == convert_from_uval(&pi.aSmokeDensity, map->valAtKey(S::density))");
    CONVERT_OR_ASSERT(pi.aSmokePuffStartSize, valAt(info, S::startSize.get()),
                      "Ok == convert_from_uval(&pi.aSmokePuffStartSize, map->valAtKey(S::startSize))");
    CONVERT_OR_ASSERT(pi.aSmokePuffEndSize, valAt(info, S::endSize.get()),
                      "Ok == convert_from_uval(&pi.aSmokePuffEndSize, map->valAtKey(S::endSize))");
    CONVERT_OR_ASSERT(pi.aSmokePuffEndSizeTime, valAt(info, S::duration.get()),
                      "Ok == convert_from_uval(&pi.aSmokePuffEndSizeTime, map->valAtKey(S::duration))");
    pi.aSmokePuffSizeCurve = curveId(compile, valAt(info, S::puffSizeAnimation.get()));
    // The smoke record takes the light held in the compile state at this moment, so this must run
    // while compileStarRecord has that state set for the star being compiled. The same smoke
    // properties under two stars can carry different lights.
    return compile.infos->addSmokeInfo(pi, compile.smokeStarLight, compile.smokeBurstLight, compile.smokeBurstStars);
  }
  U_PANIC(u"getParticleInfoId(): unimplemented for ~p", info);
}

// The leaf of the program tree: one draw instruction in one of the kind lists, standing for one
// particle. Emitters and breaks further out multiply that 1. Ids and counts travel as floats,
// which hold whole numbers exactly up to 16777216.
std::shared_ptr<LifetimeProgram> newDrawProgram(StarRecordCompile& compile, const U_val& info, int kind) {
  int32_t id = getParticleInfoId(compile, info);
  auto program = newEmptyProgram(compile);
  program->programs[kind].instructions.push_back(Instruction{float(C_op_draw), float(id), 0.0f, 0.0f});
  program->programs[kind].n_particles = 1;
  return program;
}

// speed and duration describe the star that carries this record. Only the emitter branch uses
// them, to work out how many children are emitted; the draw kinds ignore them.
std::shared_ptr<LifetimeProgram> compileParticleInfoToLifetimeProgram(StarRecordCompile& compile, float speed,
                                                                      float duration, const U_val& info, int depth) {
  U_symbol* kind = kindOf(info);
  if (kind == S::SparkProps.get())
    return newDrawProgram(compile, info, depth > 0 ? C_ParticleKind_Spark : C_ParticleKind_Trail);
  if (kind == S::SmokeProps.get()) return newDrawProgram(compile, info, C_ParticleKind_Smoke);
  if (kind == S::FlameProps.get()) return newDrawProgram(compile, info, C_ParticleKind_Flame);
  if (kind == S::EmitterInfo.get()) {
    U_val props = info[S::emit_props.get()];
    U_VERIFY(props.isMap());
    EmitterInfo record = emitterOf(props);
    int32_t id = compile.infos->addEmitterInfo(record);
    U_val rateValue = valAt(props, S::emitRate.get());
    float rate = rateValue.isNumber() ? float(rateValue.doublePermissiveZ()) : 0.0f;
    // Above a speed of 5 the rate grows in proportion to speed, with 88 leaving it unchanged: a
    // rate of 100 at speed 44 becomes 50. At 5 or below the rate is used as written.
    if (speed > 5.0f) rate = rate * speed / 88.0f;
    // Rounds towards zero: 1.5 seconds at a rate of 3 gives 4 children, and a product below 1
    // gives none.
    int32_t count = int32_t(duration * rate);
    float cs = record.aEmitVelGaussian.x;
    float cu = record.aEmitLifetimeGaussian.x;
    float cv = record.aEmitLifetimeGaussian.y;
    // The emitted star gets the mean child speed and mean lifetime as its own speed and duration,
    // so a nested emitter's count follows from the means. Depth 0 sends its sparks to the trail
    // kind.
    auto program = compileStarRecord(compile, cs, cu, info[S::emit_star_record.get()], 0);
    for (LifetimeProgram::ParticleProgram& p : program->programs) {
      // Kinds the child does not draw stay empty; an emit instruction there would have nothing to
      // multiply.
      if (p.n_particles == 0) continue;
      // Taken before the multiplication below, since the instruction needs the size of one child,
      // not of the whole output.
      int32_t perChild = p.n_particles;
      // Adds the longest likely child life, the mean plus three deviations: a mean of 2 and a
      // deviation of 0.5 add 3.5 seconds. It is a sum because the child's own content comes on top
      // of this stage.
      p.max_child_duration += float(3.0 * double(cv) + double(cu));
      p.n_particles *= count;
      // b and c let the shader tell the emitted children apart and find the
      // fraction its emit curve needs.
      p.instructions.insert(p.instructions.begin(),
                            Instruction{float(C_op_emit), float(id), float(perChild), float(count)});
    }
    return program;
  }
  U_PANIC(u"compileParticleInfoToLifetimeProgram(): unimplemented for ~p", info);
}

// Compiles emitters, particles and breaks into separate parts and merges them in that order. The
// smoke lights in the compile state act as a stack: set for the nested calls and put back
// afterwards, so a caller finds them as it left them.
std::shared_ptr<LifetimeProgram> compileStarRecord(StarRecordCompile& compile, float speed, float duration,
                                                   const U_val& star, int depth) {
  std::vector<std::shared_ptr<LifetimeProgram>> parts;
  U_val emitters = star[S::emitter_infos.get()];
  U_val particles = star[S::particle_infos.get()];
  U_val breaks = star[S::break_infos.get()];
  U_VERIFY(emitters.isArray() && particles.isArray() && breaks.isArray());
  // A star's smoke is lit by the star (the record an emitter emits keeps
  // the light of the star that emits it).
  const glm::vec3 outerLight = compile.smokeStarLight;
  const glm::vec3 outerBurst = compile.smokeBurstLight;
  const glm::vec3 ownLight = starRecordLight(star);
  // A record without sparks keeps the light it inherited, so smoke emitted as its own star is
  // still lit by the star that emits it.
  if (ownLight != glm::vec3(0.0f)) compile.smokeStarLight = ownLight;
  for (uint32_t i = 0; i < emitters.length(); ++i)
    parts.push_back(compileParticleInfoToLifetimeProgram(compile, speed, duration, emitters[U_val(int(i))], depth));
  for (uint32_t i = 0; i < particles.length(); ++i)
    parts.push_back(compileParticleInfoToLifetimeProgram(compile, speed, duration, particles[U_val(int(i))], depth));
  // Put back before the breaks: their stars must not inherit the light of this star, which has
  // ended by then.
  compile.smokeStarLight = outerLight;
  // The breaks of a star all burst where the star ends: the smoke of each
  // (its stars' trails, and the break smoke a shell throws out beside its
  // stars) is lit by the stars of all of them, which fly out as the
  // brightest break's stars do.
  glm::vec3 burst(0.0f);
  glm::vec4 burstStars(0.0f);
  float brightest = 0.0f;
  // A pass of its own, because the smoke of the first break already needs the light of the last.
  // It stores nothing in the infos block; ids are handed out only in the second pass.
  for (uint32_t j = 0; j < breaks.length(); ++j) {
    U_val b = breaks[U_val(int(j))];
    U_val props = b[S::break_props.get()];
    U_val records = b[S::break_star_records.get()];
    if (!props.isMap() || !records.isArray() || records.length() == 0 || !props[S::numChildren.get()].isInt())
      continue;  // the loop below stops on a malformed break
    const EmitterInfo record = breakEmitterOf(props, int32_t(j));
    const auto groups = breakPattern(props[S::breakShape.get()].getSymbolZ(), int32_t(records.length()),
                                     props[S::numChildren.get()].getIntZ());
    // Weighs a record's light by the number of its directions: with groups of 30 and 10, the break
    // gives 30 times the first record's light plus 10 times the second's.
    glm::vec3 light(0.0f);
    for (size_t g = 0; g < groups.size() && g < records.length(); ++g)
      light += starRecordLight(records[U_val(int(g))]) * float(groups[g].size());
    burst += light;
    // Starts from 0 and compares strictly, so breaks without light leave burstStars at zero and
    // the first of equally bright breaks is kept.
    if (light.x + light.y + light.z > brightest) {
      brightest = light.x + light.y + light.z;
      burstStars = glm::vec4(record.aEmitVelGaussian.x, record.aEmitWindFrictionGaussian.x,
                             record.aEmitLifetimeGaussian.x, record.aEmitLifetimeGaussian.y);
    }
  }
  // Saved for the same reason as outerBurst: this star may itself be flying in an outer break
  // whose values the caller still needs.
  const glm::vec4 outerStars = compile.smokeBurstStars;
  for (uint32_t j = 0; j < breaks.length(); ++j) {
    U_val b = breaks[U_val(int(j))];
    U_val props = b[S::break_props.get()];
    U_val records = b[S::break_star_records.get()];
    U_VERIFY(props.isMap());
    U_VERIFY(records.isArray());
    EmitterInfo record = breakEmitterOf(props, int32_t(j));
    int32_t id = compile.infos->addEmitterInfo(record);
    // The children compile with the mean speed and mean lifetime of the break as their own speed
    // and duration, as an emitter's child does.
    float cs = record.aEmitVelGaussian.x;
    float cu = record.aEmitLifetimeGaussian.x;
    float cv = record.aEmitLifetimeGaussian.y;
    U_val numChildren = props[S::numChildren.get()];
    U_VERIFY(numChildren.isInt());
    int32_t n = numChildren.getIntZ();
    // With no star there is no child to feed a direction to.
    if (records.length() == 0) continue;
    auto groups = breakPattern(props[S::breakShape.get()].getSymbolZ(), int32_t(records.length()), n);
    // Set again for each break, since it is put back after the children are compiled. A break
    // nested inside a child replaces it for its own stars and restores it on return.
    compile.smokeBurstLight = burst;
    compile.smokeBurstStars = burstStars;
    std::vector<std::shared_ptr<LifetimeProgram>> children;
    // A record is compiled once, however many children use it; the count comes in through the
    // break instruction. From depth 2, a break of 100 gives depth 1, where sparks are still of the
    // spark kind, and a break of 50 inside it gives depth 0, the trail kind. A break of 4 keeps
    // the depth.
    for (uint32_t r = 0; r < records.length(); ++r)
      children.push_back(compileStarRecord(compile, cs, cu, records[U_val(int(r))], n > 4 ? depth - 1 : depth));
    compile.smokeBurstLight = outerBurst;
    compile.smokeBurstStars = outerStars;
    // The pattern may return a number of groups other than the number of records; only indices
    // present in both are used.
    for (size_t g = 0; g < groups.size() && g < children.size(); ++g) {
      // A record that got no directions has no children, so its program is dropped.
      if (groups[g].empty()) continue;
      LifetimeProgram& p = *children[g];
      // The child may already hold directions for its own nested breaks. Appending behind them
      // keeps their offsets valid, and off marks where this break's run starts.
      int32_t off = int32_t(p.break_directions.size());
      p.break_directions.insert(p.break_directions.end(), groups[g].begin(), groups[g].end());
      for (LifetimeProgram::ParticleProgram& k : p.programs) {
        int32_t c = k.n_particles;
        if (c == 0) continue;
        // Same scheme as for an emitter, with the group's size as the multiplier: 3 particles a
        // child and 20 directions make 60. The shared offset works for the different kinds because
        // they index one direction list.
        k.instructions.insert(k.instructions.begin(),
                              Instruction{float(C_op_break_sphere), float(id), float(c), float(off)});
        k.n_particles = c * int32_t(groups[g].size());
        k.max_child_duration += float(3.0 * double(cv) + double(cu));
      }
      parts.push_back(children[g]);
    }
  }
  auto result = newEmptyProgram(compile);
  // mergeProgram shifts direction offsets as it appends, so the offsets written above may be
  // relative to the part they were built in.
  for (const auto& p : parts) mergeProgram(*result, *p);
  return result;
}

void mergeProgram(LifetimeProgram& target, const LifetimeProgram& other) {
  // Must be read before the append below, as it is the distance by which the other program's
  // directions move.
  int32_t off = int32_t(target.break_directions.size());
  target.break_directions.insert(target.break_directions.end(), other.break_directions.begin(),
                                 other.break_directions.end());
  for (int k = 0; k < C_NumParticleKinds; ++k) {
    LifetimeProgram::ParticleProgram& t = target.programs[k];
    const LifetimeProgram::ParticleProgram& o = other.programs[k];
    if (!t.instructions.empty() && !o.instructions.empty()) {
      // A front branch whose a still equals the particle count already separates everything the
      // target holds. This happens when the part merged last added instructions but no particles;
      // otherwise the count has outgrown a and a new branch is needed.
      bool branched =
          t.instructions[0].opcode == float(C_op_branch_particles) && t.instructions[0].a == float(t.n_particles);
      if (!branched)
        t.instructions.insert(t.instructions.begin(), Instruction{float(C_op_branch_particles), float(t.n_particles),
                                                                  float(t.instructions.size()), 0.0f});
    }
    for (Instruction ins : o.instructions) {
      // Break offsets are positions in the direction list, so they do move: behind 40 directions,
      // an offset of 12 becomes 52. The loop works on a copy, leaving the other program unchanged.
      if (ins.opcode == float(C_op_break_sphere)) ins.c += float(off);
      t.instructions.push_back(ins);
    }
    t.n_particles += o.n_particles;
    // The two sides exist next to each other, so the longer one counts; durations are added only
    // when a stage is nested.
    t.max_child_duration = std::max(t.max_child_duration, o.max_child_duration);
  }
}

std::shared_ptr<LifetimeProgram> LifetimeProgram::compile(K_platformApi* platform,
                                                          std::shared_ptr<Vey_particleStaticData> staticData,
                                                          const U_val& launchDefInfo) {
  double started = U::nowSeconds();
  StarRecordCompile parameters;
  // The caller's table comes first, the platform's second. With neither, the compile still runs
  // until a record names a curve, where curveId stops it.
  if (!staticData && platform) staticData = platform->particleStaticData();
  // A borrowed pointer: the shared pointer staticData keeps the table alive until the compile
  // returns.
  parameters.staticData = staticData.get();
  U_val spawn = launchDefInfo[S::spawn_info.get()];
  U_val speedValue = spawn[S::launchSpeed.get()];
  U_val durationValue = spawn[S::launchDuration.get()];
  // A missing launch speed or duration reads as 0. A duration of 0 makes the emitters directly on
  // the launch star emit nothing.
  float speed = speedValue.isNumber() ? float(speedValue.doublePermissiveZ()) : 0.0f;
  float duration = durationValue.isNumber() ? float(durationValue.doublePermissiveZ()) : 0.0f;
  // Depth 2 lets sparks stay in the spark kind through one level of large breaks; those of the
  // second level count as trails.
  auto program = compileStarRecord(parameters, speed, duration, launchDefInfo[S::launch_star_record.get()], 2);
  // Done once, on the finished program; the partial programs merged into it are never uploaded.
  program->uploadBuffers();
  // Stays false without a platform, so such a compile logs nothing.
  U_val log(false);
  if (platform)
    K_fileProviders::renderConfigSetting(*platform, &log, S::base.get(), S::log_compiled_launch_defs.get(),
                                         U_val(true));
  if (log.isTruthy()) {
    U_LOG(U_val::newTextFromUtf8(
        formattedC("LifetimeProgram compile took %.2fms", (U::nowSeconds() - started) * 1000.0).c_str()));
    std::string text = program->text();
    size_t start = 0;
    // The limit includes the text's length, so text ending in a line break logs one last empty
    // line. At the end, start becomes size + 1 and the loop stops.
    while (start <= text.size()) {
      size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      U_LOG(U_val::newTextFromUtf8(text.substr(start, end - start).c_str()));
      start = end + 1;
    }
  }
  return program;
}
