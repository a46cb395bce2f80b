// The info records' equality and texts, and the block's ids and texture
// buffer.
#include "render/particles/vey_particle_infos.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "k/util/k_fireworks_util.h"
#include "k/util/k_log_printf.h"
#include "u/base/u_log.h"

namespace {

// Neither less than the other: a NaN is equal to anything.
bool same(float a, float b) { return !(a < b) && !(b < a); }
// Vectors compare component by component, so a NaN in one component matches while a difference in
// another still separates the two.
bool same(const glm::vec2& a, const glm::vec2& b) { return same(a.x, b.x) && same(a.y, b.y); }
bool same(const glm::vec3& a, const glm::vec3& b) { return same(a.x, b.x) && same(a.y, b.y) && same(a.z, b.z); }
bool same(const glm::vec4& a, const glm::vec4& b) { return same(glm::vec3(a), glm::vec3(b)) && same(a.w, b.w); }

// The leading space lets the records chain fields straight after their opening name. The overloads
// pick the formatting from the member's type, so changing a field from int32_t to float also
// changes its text.
std::string field(const char* name, const std::string& value) { return std::string(" :") + name + " " + value; }
std::string field(const char* name, float v) { return field(name, floatToStdString(v)); }
std::string field(const char* name, int32_t v) { return field(name, intToStdString(v)); }
std::string field(const char* name, const glm::vec2& v) { return field(name, vec2ToStdString(v)); }
std::string field(const char* name, const glm::vec3& v) { return field(name, vec3ToStdString(v)); }

// The id of the first used entry that matches, else of a new one; with the
// kind full, the kind's last record (the first time logged).
template <class Info>
int32_t addInfo(Info* entries, int32_t* count, int32_t kind, const Info& info, bool* overflowLogged) {
  // A linear search over at most 64 entries. Spark record 3 has the id 1 * 64 + 3 = 67.
  for (int32_t i = 0; i < *count; ++i)
    if (entries[i].matches(info)) return kind * C_MaxParticleInfos + i;
  // Tested only after the search, so a full kind still returns the right id for a record it
  // already holds.
  if (*count + 1 > C_MaxParticleInfos) return InfosBlockManager::overflowId(kind, overflowLogged);
  entries[*count] = info;
  // The id uses the count before the increment, which is the index just written.
  return kind * C_MaxParticleInfos + (*count)++;
}

// One texel of the infos buffer.
struct Texels {
  // Only a reference: the vector must outlive this and must already have its full size, since put
  // writes without growing it.
  std::vector<float>& floats;
  int32_t row;
  void put(int32_t k, float x, float y, float z, float w) {
    // A row is 32 texels of 4 floats, or 128 floats. Texel 6 of row 2 starts at float (2 * 32 + 6)
    // * 4 = 280.
    float* t = floats.data() + (size_t(row) * 32 + size_t(k)) * 4;
    t[0] = x;
    t[1] = y;
    t[2] = z;
    t[3] = w;
  }
  void put(int32_t k, const glm::vec4& v) { put(k, v.x, v.y, v.z, v.w); }
  void put(int32_t k, const glm::vec3& v) { put(k, v.x, v.y, v.z, 0.0f); }
  void put(int32_t k, const glm::vec2& v) { put(k, v.x, v.y, 0.0f, 0.0f); }
  // A scalar fills all four components, so it can be read from any of them; vectors pad with zeros
  // instead.
  void put(int32_t k, float v) { put(k, v, v, v, v); }
  // Curve ids, styles and flags travel as floats too, which hold whole numbers exactly up to 2^24.
  void put(int32_t k, int32_t v) { put(k, float(v)); }
};

}  // namespace

// Decides whether two records share an id. A new field has to be added here as well, or records
// differing only in it would merge into the first one stored.
bool SparkInfo::matches(const SparkInfo& o) const {
  return same(aColor, o.aColor) && same(aSparkScaleIntensity, o.aSparkScaleIntensity) &&
         same(aRadiusGaussian, o.aRadiusGaussian) && aIntensityCurve == o.aIntensityCurve &&
         aSparkFlags == o.aSparkFlags;
}

std::string SparkInfo::text() const {
  return "(SparkInfo" + field("aColor", aColor) + field("aSparkScaleIntensity", aSparkScaleIntensity) +
         field("aRadiusGaussian", aRadiusGaussian) + field("aIntensityCurve", aIntensityCurve) +
         field("aSparkFlags", aSparkFlags) + ")";
}

// Covers the record alone. The light that goes with a smoke record is kept outside it and compared
// in addSmokeInfo.
bool SmokeInfo::matches(const SmokeInfo& o) const {
  return same(aSmokeDensity, o.aSmokeDensity) && same(aSmokePuffStartSize, o.aSmokePuffStartSize) &&
         same(aSmokePuffEndSize, o.aSmokePuffEndSize) && same(aSmokePuffEndSizeTime, o.aSmokePuffEndSizeTime) &&
         aSmokePuffSizeCurve == o.aSmokePuffSizeCurve;
}

std::string SmokeInfo::text() const {
  return "(SmokeInfo" + field("aSmokeDensity", aSmokeDensity) + field("aSmokePuffStartSize", aSmokePuffStartSize) +
         field("aSmokePuffEndSize", aSmokePuffEndSize) + field("aSmokePuffEndSizeTime", aSmokePuffEndSizeTime) +
         field("aSmokePuffSizeCurve", aSmokePuffSizeCurve) + ")";
}

bool FlameInfo::matches(const FlameInfo& o) const {
  return same(aFlamePuffStartSize, o.aFlamePuffStartSize) && same(aFlamePuffEndSize, o.aFlamePuffEndSize) &&
         aFlamePuffSizeCurve == o.aFlamePuffSizeCurve && aFlamePuffTempCurve == o.aFlamePuffTempCurve &&
         aFlamePuffAlphaCurve == o.aFlamePuffAlphaCurve;
}

std::string FlameInfo::text() const {
  return "(FlameInfo" + field("aFlamePuffStartSize", aFlamePuffStartSize) +
         field("aFlamePuffEndSize", aFlamePuffEndSize) + field("aFlamePuffSizeCurve", aFlamePuffSizeCurve) +
         field("aFlamePuffTempCurve", aFlamePuffTempCurve) + field("aFlamePuffAlphaCurve", aFlamePuffAlphaCurve) + ")";
}

// The curve, style, flags and tweak are integers and must be exactly equal; the floats and
// Gaussian pairs go through same. The unused word takes no part.
bool EmitterInfo::matches(const EmitterInfo& o) const {
  return same(aEmitLifetimeGaussian, o.aEmitLifetimeGaussian) &&
         same(aEmitWindFrictionGaussian, o.aEmitWindFrictionGaussian) && same(aEmitVelGaussian, o.aEmitVelGaussian) &&
         same(aEmitInheritVelocityGaussian, o.aEmitInheritVelocityGaussian) && same(aEmitVelTaper, o.aEmitVelTaper) &&
         same(aEmitDiscRadius, o.aEmitDiscRadius) && aEmitCurve == o.aEmitCurve && aEmitStyle == o.aEmitStyle &&
         same(aEmitStyleArg0, o.aEmitStyleArg0) && aEmitFlags == o.aEmitFlags &&
         aBreakRandomTweak == o.aBreakRandomTweak;
}

std::string EmitterInfo::text() const {
  return "(EmitterInfo" + field("aEmitLifetimeGaussian", aEmitLifetimeGaussian) +
         field("aEmitWindFrictionGaussian", aEmitWindFrictionGaussian) + field("aEmitVelGaussian", aEmitVelGaussian) +
         field("aEmitInheritVelocityGaussian", aEmitInheritVelocityGaussian) + field("aEmitVelTaper", aEmitVelTaper) +
         field("aEmitDiscRadius", aEmitDiscRadius) + field("aEmitCurve", aEmitCurve) + field("aEmitStyle", aEmitStyle) +
         field("aEmitStyleArg0", aEmitStyleArg0) + field("aEmitFlags", aEmitFlags) +
         field("aBreakRandomTweak", aBreakRandomTweak) + ")";
}

InfosBlockManager::InfosBlockManager() : block_(std::make_shared<InfosBlock>()) {
  // Zero throughout, the unused words and the default intensity included:
  // the block's digest names its contents.
  std::memset(static_cast<void*>(block_.get()), 0, sizeof(InfosBlock));
}

// Every add method passes the same overflowLogged_, so one manager logs once in total, not once
// per kind.
int32_t InfosBlockManager::addSparkInfo(const SparkInfo& info) {
  return addInfo(block_->sparks, &counts_[C_ParticleKind_Spark], C_ParticleKind_Spark, info, &overflowLogged_);
}

// Does the work of addInfo by hand because a smoke entry is spread over four arrays: the record in
// the block and three kinds of light beside it. One index ties them together, so they must be
// searched and written as a unit.
int32_t InfosBlockManager::addSmokeInfo(const SmokeInfo& info, const glm::vec3& starLight, const glm::vec3& burstLight,
                                        const glm::vec4& burstStars) {
  int32_t& count = counts_[C_ParticleKind_Smoke];
  for (int32_t i = 0; i < count; ++i)
    if (block_->smokes[i].matches(info) && same(smokeStarLights_[i], starLight) &&
        same(smokeBurstLights_[i], burstLight) && same(smokeBurstStars_[i], burstStars))
      return C_ParticleKind_Smoke * C_MaxParticleInfos + i;
  // The light passed in is dropped here: the caller gets the last entry's id, with that entry's
  // own record and light.
  if (count + 1 > C_MaxParticleInfos) return overflowId(C_ParticleKind_Smoke, &overflowLogged_);
  // All four parts go to the same index before the count moves on; a part left out would keep its
  // zeros and then fail to match on the next identical call.
  block_->smokes[count] = info;
  smokeStarLights_[count] = starLight;
  smokeBurstLights_[count] = burstLight;
  smokeBurstStars_[count] = burstStars;
  return C_ParticleKind_Smoke * C_MaxParticleInfos + count++;
}

int32_t InfosBlockManager::addFlameInfo(const FlameInfo& info) {
  return addInfo(block_->flames, &counts_[C_ParticleKind_Flame], C_ParticleKind_Flame, info, &overflowLogged_);
}

int32_t InfosBlockManager::addEmitterInfo(const EmitterInfo& info) {
  return addInfo(block_->emitters, &counts_[C_ParticleKind_Emitr], C_ParticleKind_Emitr, info, &overflowLogged_);
}

// Call this after the compile has added its last record, as the result is kept and later calls
// return it without looking at the counts.
std::shared_ptr<RenderBufferProxy> InfosBlockManager::infosTextureBuffer() {
  if (infos_texture_buffer_) return infos_texture_buffer_;
  // One row per index, enough for the fullest kind: 3 sparks and 5 emitters need 5 rows. Trails
  // have no count here because they use spark records.
  const int32_t n = std::max({counts_[C_ParticleKind_Emitr], counts_[C_ParticleKind_Spark],
                              counts_[C_ParticleKind_Smoke], counts_[C_ParticleKind_Flame]});
  // Zero filled, so texels 0, 30 and 31, and the parts of a row whose kind has fewer records, read
  // as zeros.
  std::vector<float> floats(size_t(n) * 32 * 4, 0.0f);
  for (int32_t i = 0; i < n; ++i) {
    Texels row{floats, i};
    // Each kind owns its own texel numbers, so records of different kinds with the same index
    // share a row. An info id modulo 64 is the row to read.
    if (i < counts_[C_ParticleKind_Spark]) {
      const SparkInfo& s = block_->sparks[i];
      // The texel numbers are a contract with whatever reads the buffer. They do not follow the
      // order of the struct's fields: the intensity scale, second in SparkInfo, goes to texel 4.
      row.put(1, s.aColor);
      row.put(2, s.aRadiusGaussian);
      row.put(3, s.aIntensityCurve);
      row.put(4, s.aSparkScaleIntensity);
      row.put(5, s.aSparkFlags);
    }
    if (i < counts_[C_ParticleKind_Smoke]) {
      const SmokeInfo& s = block_->smokes[i];
      row.put(6, s.aSmokePuffEndSizeTime);
      row.put(7, s.aSmokePuffSizeCurve);
      row.put(8, s.aSmokePuffStartSize);
      row.put(9, s.aSmokePuffEndSize);
      row.put(10, s.aSmokeDensity);
      // The light comes from the side arrays and sits after the emitter's texels 16 to 26, apart
      // from the other smoke values.
      row.put(27, smokeStarLights_[i]);
      row.put(28, smokeBurstLights_[i]);
      row.put(29, smokeBurstStars_[i]);
    }
    if (i < counts_[C_ParticleKind_Flame]) {
      const FlameInfo& f = block_->flames[i];
      row.put(11, f.aFlamePuffStartSize);
      row.put(12, f.aFlamePuffEndSize);
      row.put(13, f.aFlamePuffSizeCurve);
      row.put(14, f.aFlamePuffTempCurve);
      row.put(15, f.aFlamePuffAlphaCurve);
    }
    if (i < counts_[C_ParticleKind_Emitr]) {
      const EmitterInfo& e = block_->emitters[i];
      row.put(16, e.aEmitLifetimeGaussian);
      row.put(17, e.aEmitWindFrictionGaussian);
      row.put(18, e.aEmitVelGaussian);
      row.put(19, e.aEmitInheritVelocityGaussian);
      row.put(20, e.aEmitVelTaper);
      row.put(21, e.aEmitDiscRadius);
      row.put(22, e.aEmitCurve);
      row.put(23, e.aEmitStyle);
      row.put(24, e.aEmitStyleArg0);
      row.put(25, e.aEmitFlags);
      row.put(26, e.aBreakRandomTweak);
    }
  }
  infos_texture_buffer_ = newRenderBufferProxy(u"InfosBlockManager::infos_texture_buffer_");
  // The size is in bytes, 512 for each row; with no records at all it is zero.
  infos_texture_buffer_->setData(uint32_t(floats.size() * sizeof(float)), floats.data());
  return infos_texture_buffer_;
}

int32_t InfosBlockManager::overflowId(int32_t kind, bool* overflowLogged) {
  if (!*overflowLogged) {
    U_LOG(u"num_infos <= C_MaxParticleInfos");
    *overflowLogged = true;
  }
  // The last id of the kind's range, for example 127 for sparks and 191 for smoke, so an
  // overflowing record still refers to an entry of its own kind.
  return kind * C_MaxParticleInfos + C_MaxParticleInfos - 1;
}
