// The particle info records the graphics card looks up by info id (kind
// number times 64 plus the record's index): how a spark glows, how a smoke or
// flame puff grows, how an emitter throws out its children. A compile's
// InfosBlockManager keeps one record per distinct property set in a fixed
// 10240-byte InfosBlock and lays the block out, once, as a texture buffer of
// four-float texels.
#pragma once

#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <memory>
#include <string>

#include "render/particles/vey_particle_kinds.h"
#include "render/proxy/k_render_proxy.h"

// At most this many distinct records of one kind in a block.
constexpr int32_t C_MaxParticleInfos = 64;

// aSparkFlags: the intensity curve loops.
constexpr int32_t C_SparkFlag_LoopingIntensity = 8;

// aEmitFlags of a break emitter (the motion bits also mark launches).
enum : int32_t {
  C_EmitFlag_ReorientGravity = 1,
  C_EmitFlag_Serpent = 2,
  C_EmitFlag_Spinner = 4,
  C_EmitFlag_Whirl = 8,
  C_EmitFlag_Meteor = 16,
  C_EmitFlag_Swimming = 32,
  C_EmitFlag_MotionStatic = 64,
  C_EmitFlag_Whistle = 128,
  C_EmitFlag_RandomizeBreakPatternOrientation = 256,
};

// aEmitStyle.
enum : int32_t {
  C_EmitStyle_Uniform = 0,
  C_EmitStyle_Turbulent = 1,
  C_EmitStyle_Helix = 2,
  C_EmitStyle_Break = 3,
  C_EmitStyle_Fountain = 4,
};

struct SparkInfo {
  glm::vec3 aColor = glm::vec3(0.0f);
  float aSparkScaleIntensity = 1.0f;
  glm::vec2 aRadiusGaussian = glm::vec2(0.0f);  // (mean, sigma)
  int32_t aIntensityCurve = 0;
  int32_t aSparkFlags = 0;

  // Field by field; floats are equal when neither is less (a NaN matches).
  bool matches(const SparkInfo& other) const;
  // "(SparkInfo :aColor (1 0.5 0) :aSparkScaleIntensity 2 ...)".
  std::string text() const;
};

struct SmokeInfo {
  float aSmokeDensity = 0.0f;
  float aSmokePuffStartSize = 0.0f;
  float aSmokePuffEndSize = 0.0f;
  float aSmokePuffEndSizeTime = 0.0f;
  int32_t aSmokePuffSizeCurve = 0;
  int32_t unused_[3] = {};

  bool matches(const SmokeInfo& other) const;
  std::string text() const;
};

struct FlameInfo {
  float aFlamePuffStartSize = 0.0f;
  float aFlamePuffEndSize = 0.0f;
  int32_t aFlamePuffSizeCurve = 0;
  int32_t aFlamePuffTempCurve = 0;
  int32_t aFlamePuffAlphaCurve = 0;
  int32_t unused_[3] = {};

  bool matches(const FlameInfo& other) const;
  std::string text() const;
};

struct EmitterInfo {
  glm::vec2 aEmitLifetimeGaussian = glm::vec2(0.0f);
  glm::vec2 aEmitWindFrictionGaussian = glm::vec2(0.0f);
  glm::vec2 aEmitVelGaussian = glm::vec2(0.0f);
  glm::vec2 aEmitInheritVelocityGaussian = glm::vec2(0.0f);
  float aEmitVelTaper = 0.0f;
  float aEmitDiscRadius = 0.0f;
  int32_t aEmitCurve = 0;
  int32_t aEmitStyle = 0;
  float aEmitStyleArg0 = 0.0f;
  int32_t aEmitFlags = 0;
  int32_t aBreakRandomTweak = 0;
  int32_t unused_ = 0;

  bool matches(const EmitterInfo& other) const;
  std::string text() const;
};

static_assert(sizeof(SparkInfo) == 32 && sizeof(SmokeInfo) == 32 && sizeof(FlameInfo) == 32);
static_assert(sizeof(EmitterInfo) == 64);

struct InfosBlock {
  SparkInfo sparks[C_MaxParticleInfos];
  SmokeInfo smokes[C_MaxParticleInfos];
  FlameInfo flames[C_MaxParticleInfos];
  EmitterInfo emitters[C_MaxParticleInfos];
};
static_assert(sizeof(InfosBlock) == 10240);

class InfosBlockManager {
 public:
  // A zeroed block.
  InfosBlockManager();

  // The id of the first used entry equal to the record, else of a new entry
  // holding it. A 65th distinct record of a kind (a description with very
  // many colours) gets the kind's last record instead; the first time in a
  // manager's life logs "num_infos <= C_MaxParticleInfos".
  int32_t addSparkInfo(const SparkInfo& info);
  // A smoke record with the linear light of the burning stars that light
  // its puffs (none by default): the star that trails it, and the whole
  // burst it flies in, whose stars fly out from the break point as
  // burstStars says: their speed (m/s), their wind friction, and the mean
  // and deviation of the seconds they burn. Two records differing only in
  // their light are two entries.
  int32_t addSmokeInfo(const SmokeInfo& info, const glm::vec3& starLight = glm::vec3(0.0f),
                       const glm::vec3& burstLight = glm::vec3(0.0f), const glm::vec4& burstStars = glm::vec4(0.0f));
  int32_t addFlameInfo(const FlameInfo& info);
  int32_t addEmitterInfo(const EmitterInfo& info);

  // The block laid out as texels of four floats, 32 texels a row, row i
  // holding the records of index i of every kind. Built on the first call:
  // records added later are not in it.
  std::shared_ptr<RenderBufferProxy> infosTextureBuffer();

  int32_t count(int32_t kind) const { return counts_[kind]; }
  // The id of the kind's last record, logging the overflow once per flag.
  static int32_t overflowId(int32_t kind, bool* overflowLogged);
  const InfosBlock& block() const { return *block_; }
  // The star and burst light of a smoke record's index (0 to 63).
  const glm::vec3& smokeStarLight(int32_t index) const { return smokeStarLights_[index]; }
  const glm::vec3& smokeBurstLight(int32_t index) const { return smokeBurstLights_[index]; }
  const glm::vec4& smokeBurstStars(int32_t index) const { return smokeBurstStars_[index]; }

  std::shared_ptr<RenderBufferProxy> infos_texture_buffer_;
  int32_t counts_[C_NumParticleKinds] = {};
  std::shared_ptr<InfosBlock> block_;
  // Beside the block, which keeps its layout: the light each smoke record's
  // puffs get from their stars.
  glm::vec3 smokeStarLights_[C_MaxParticleInfos] = {};
  glm::vec3 smokeBurstLights_[C_MaxParticleInfos] = {};
  glm::vec4 smokeBurstStars_[C_MaxParticleInfos] = {};
  bool overflowLogged_ = false;
};
