// Hand-built particle definitions for the particle pass's tests: lifetime
// programs of one kind made of a few instructions, launches of them, and the
// render scene that carries the definition. Positions are captured by
// transform feedback of the physics stage's vPosition.
#pragma once

#include <glad/gl.h>

#include <memory>
#include <vector>

#include "render/definitions/vey_particle_definition.h"
#include "render/particles/vey_lifetime_program.h"
#include "render/particles/vey_particle_infos.h"
#include "render/particles/vey_particle_static_data.h"
#include "render/passes/k_particle_pass.h"
#include "scene_pass_support.h"

using Instruction = LifetimeProgram::Instruction;

inline Instruction op(int32_t opcode, float a, float b = 0, float c = 0) { return Instruction{float(opcode), a, b, c}; }

// A red spark of radius 0.1 m at full intensity for its whole life.
inline SparkInfo redSpark() {
  SparkInfo spark;
  spark.aColor = glm::vec3(1, 0, 0);
  spark.aSparkScaleIntensity = 1.0f;
  spark.aRadiusGaussian = glm::vec2(0.1f, 0.0f);
  spark.aIntensityCurve = Vey_particleStaticData::C_Curve_One;
  return spark;
}

// Children thrown at speed 20 (no spread), inheriting their parent's whole
// velocity, living 3 s.
inline EmitterInfo plainBreak() {
  EmitterInfo e;
  e.aEmitLifetimeGaussian = glm::vec2(3.0f, 0.0f);
  e.aEmitWindFrictionGaussian = glm::vec2(0.001f, 0.0f);
  e.aEmitVelGaussian = glm::vec2(20.0f, 0.0f);
  e.aEmitInheritVelocityGaussian = glm::vec2(1.0f, 0.0f);
  e.aEmitStyle = C_EmitStyle_Break;
  return e;
}

struct ProgramBuilder {
  std::shared_ptr<LifetimeProgram> program = std::make_shared<LifetimeProgram>();
  ProgramBuilder() { program->infos_block_manager = std::make_shared<InfosBlockManager>(); }
  InfosBlockManager& infos() { return *program->infos_block_manager; }
  ProgramBuilder& kind(int32_t k, int32_t particles, float maxChild, std::vector<Instruction> instructions) {
    LifetimeProgram::ParticleProgram& row = program->programs[k];
    row.n_particles = particles;
    row.max_child_duration = maxChild;
    row.instructions = std::move(instructions);
    return *this;
  }
  std::shared_ptr<LifetimeProgram> done() {
    program->uploadBuffers();
    return program;
  }
};

// A shell's spark kind: the launched body itself drawn as one spark.
inline std::shared_ptr<LifetimeProgram> singleDrawProgram(int32_t kind = C_ParticleKind_Spark, float maxChild = 0) {
  ProgramBuilder b;
  int32_t spark = b.infos().addSparkInfo(redSpark());
  return b.kind(kind, 1, maxChild, {op(C_op_draw, float(spark))}).done();
}

// A break of the shape into count red sparks, one star.
inline std::shared_ptr<LifetimeProgram> breakProgram(const char16_t* shape, int32_t count, const EmitterInfo& emitter) {
  ProgramBuilder b;
  int32_t spark = b.infos().addSparkInfo(redSpark());
  int32_t breakId = b.infos().addEmitterInfo(emitter);
  std::vector<std::vector<glm::vec4>> directions = breakPattern(U::internSymbol(shape), 1, count);
  b.program->break_directions = directions[0];
  const int32_t n = int32_t(directions[0].size());
  const float maxChild = 3.0f * emitter.aEmitLifetimeGaussian.y + emitter.aEmitLifetimeGaussian.x;
  return b
      .kind(C_ParticleKind_Spark, n, maxChild,
            {op(C_op_break_sphere, float(breakId), 1, 0), op(C_op_draw, float(spark))})
      .done();
}

inline CompiledLaunch launchOf(const std::shared_ptr<LifetimeProgram>& program, double t0, double duration,
                               glm::vec3 pos = glm::vec3(0), glm::vec3 vel = glm::vec3(0, 40, 0),
                               double windFriction = 0.003, int32_t motionFlags = 0) {
  CompiledLaunch launch;
  launch.randomSeed = 1234;
  launch.pos = pos;
  launch.vel = vel;
  launch.t0 = t0;
  launch.duration = duration;
  launch.windFriction = windFriction;
  launch.gravityFactor = (motionFlags & C_EmitFlag_MotionStatic) ? 0.0 : 1.0;
  launch.motionFlags = motionFlags;
  launch.program = program;
  return launch;
}

inline U_val particleScene(std::vector<CompiledLaunch> launches) {
  std::shared_ptr<Vey_particleDefinition> definition = Vey_particleDefinition::make();
  definition->particle_static_data_ = std::make_shared<Vey_particleStaticData>();
  definition->compiled_launches_ = std::move(launches);
  return U_val::newMap({S::particle_definition, U_val(definition)});
}

// The floats of the varyings of the kind's particles at the time (interleaved,
// floatsPerParticle each), through the program (the sparks' unless given)
// and its sub-pass step, rasterising nothing.
inline std::vector<float> captureVaryings(SceneFixture& s, const U_val& scene, int32_t kind, double time,
                                          const U_val& varyings, int32_t floatsPerParticle,
                                          bool disableMotionPaths = false,
                                          ParticleProgramKind programKind = ParticleProgramKind::Sparks,
                                          ParticleSubPassStep stepKind = ParticleSubPassStep::Sprites) {
  std::shared_ptr<HotReloadProgramInfo> program =
      s.renderer.programInfo(particleProgramFiles(programKind, disableMotionPaths), varyings);
  REQUIRE(s.renderer.useProgram(program));
  bindFbo(*s.base);
  DrawParams params = s.params(scene);
  params.time = time;
  s.renderer.satisfyUniforms(program, s.base, &params);
  std::shared_ptr<Vey_particleDefinition> definition;
  REQUIRE(particleDefinitionFromVal(scene.getMapZ()->valAtKey(S::particle_definition.get()), &definition) == Ok);
  const int32_t count = definition->compiled_launches_[0].program->programs[kind].n_particles;
  const GLsizeiptr bytes = GLsizeiptr(count) * floatsPerParticle * GLsizeiptr(sizeof(float));
  GLuint buffer = 0;
  glGenBuffers(1, &buffer);
  glBindBuffer(GL_TRANSFORM_FEEDBACK_BUFFER, buffer);
  glBufferData(GL_TRANSFORM_FEEDBACK_BUFFER, bytes, nullptr, GL_STATIC_READ);
  glBindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, 0, buffer);
  glEnable(GL_RASTERIZER_DISCARD);
  glBeginTransformFeedback(GL_POINTS);
  int32_t cursor = 0;
  const int32_t drawn =
      drawLaunches(s.renderer, params, kind, program, cursor, newParticleSubPassStep(s.renderer, stepKind, scene), 1);
  glEndTransformFeedback();
  glDisable(GL_RASTERIZER_DISCARD);
  REQUIRE(drawn == 1);
  std::vector<float> floats(static_cast<size_t>(bytes) / sizeof(float));
  glGetBufferSubData(GL_TRANSFORM_FEEDBACK_BUFFER, 0, bytes, floats.data());
  glBindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, 0, 0);
  glDeleteBuffers(1, &buffer);
  return floats;
}

// The world positions of the kind's particles at the time.
inline std::vector<glm::vec3> capturePositions(SceneFixture& s, const U_val& scene, int32_t kind, double time,
                                               bool disableMotionPaths = false) {
  std::vector<float> floats =
      captureVaryings(s, scene, kind, time, U_val::newArray({U_val(u"vPosition")}), 3, disableMotionPaths);
  std::vector<glm::vec3> positions;
  for (size_t i = 0; i + 2 < floats.size(); i += 3) positions.emplace_back(floats[i], floats[i + 1], floats[i + 2]);
  return positions;
}
