// The particle info records: ids, sharing of equal records, the debug texts,
// the limit per kind and the texture-buffer layout.
#include <catch.hpp>

#include <cmath>
#include <cstring>
#include <glm/vec4.hpp>
#include <limits>
#include <vector>

#include "child_process.h"
#include "k/k_test_support.h"
#include "render/particles/vey_particle_infos.h"

namespace {

// Checks the manager that collects particle records by kind, gives out their ids and packs them
// into one buffer of float texels for the GPU. An id is 64 times the kind plus the record's index
// within that kind, and adding an equal record gives back the earlier id. The tests add records
// first and ask for the buffer afterwards, an order that matters because the buffer is built on
// the first request and then kept. The helpers here supply a known spark record and read one texel
// back out of the packed bytes.
SparkInfo exampleSpark() {
  SparkInfo s;
  s.aColor = glm::vec3(1.0f, 0.5f, 0.0f);
  s.aSparkScaleIntensity = 2.0f;
  s.aRadiusGaussian = glm::vec2(0.02f, 0.005f);
  s.aIntensityCurve = 2;
  s.aSparkFlags = C_SparkFlag_LoopingIntensity;
  return s;
}

// Texel k of row r of a buffer of four-float texels.
glm::vec4 texel(const RenderBufferProxy& buffer, int row, int k) {
  glm::vec4 t;
  // A row is 32 texels of 16 bytes, 512 bytes in all; row 2, texel 5 starts at byte (64 + 5) x 16
  // = 1104. Copying the bytes avoids any demand on their alignment.
  std::memcpy(&t, buffer.data_.data() + (size_t(row) * 32 + size_t(k)) * 16, 16);
  return t;
}

}  // namespace

TEST_CASE("The first record of each kind gets its kind's first id", "[particle_infos]") {
  // The kinds are added out of order to show that an id depends on the kind and not on when the
  // record came.
  InfosBlockManager m;
  CHECK(m.addSmokeInfo(SmokeInfo()) == 128);
  CHECK(m.addFlameInfo(FlameInfo()) == 192);
  CHECK(m.addEmitterInfo(EmitterInfo()) == 0);
  CHECK(m.addSparkInfo(exampleSpark()) == 64);
  for (int kind : {0, 1, 2, 3}) CHECK(m.count(kind) == 1);
  // Trails have no records of their own and count 0.
  CHECK(m.count(C_ParticleKind_Trail) == 0);
  SmokeInfo other;
  other.aSmokeDensity = 0.5f;
  // Second in its kind: 128 + 1.
  CHECK(m.addSmokeInfo(other) == 129);
}

TEST_CASE("Equal records share an id; any differing field makes a new one", "[particle_infos]") {
  InfosBlockManager m;
  CHECK(m.addSparkInfo(exampleSpark()) == 64);
  // The same id and an unchanged count: the record was found and not stored twice.
  CHECK(m.addSparkInfo(exampleSpark()) == 64);
  CHECK(m.count(C_ParticleKind_Spark) == 1);
  SparkInfo flagged = exampleSpark();
  flagged.aSparkFlags = 0;
  CHECK(m.addSparkInfo(flagged) == 65);
  CHECK(m.count(C_ParticleKind_Spark) == 2);

  EmitterInfo e;
  e.aBreakRandomTweak = 7;
  CHECK(m.addEmitterInfo(e) == 0);
  EmitterInfo tweaked = e;
  tweaked.aBreakRandomTweak = 8;
  CHECK(m.addEmitterInfo(tweaked) == 1);
  EmitterInfo styled = e;
  styled.aEmitStyleArg0 = 0.5f;
  CHECK(m.addEmitterInfo(styled) == 2);
  // The unused word is not compared.
  EmitterInfo padded = e;
  // This word only fills up the record. The result is id 0, though two further emitters have been
  // stored since.
  padded.unused_ = 99;
  CHECK(m.addEmitterInfo(padded) == 0);
}

// A NaN field counts as equal to anything, and the search runs from the kind's first entry, so the
// result can be another record than the one the copy was made from.
TEST_CASE("A NaN field matches the first used entry whose other fields are equal", "[particle_infos]") {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  InfosBlockManager m;
  SparkInfo first = exampleSpark();
  SparkInfo second = exampleSpark();
  second.aSparkScaleIntensity = 3.0f;
  CHECK(m.addSparkInfo(first) == 64);
  CHECK(m.addSparkInfo(second) == 65);
  SparkInfo withNan = second;
  withNan.aSparkScaleIntensity = nan;
  // withNan is a copy of the second spark, but its one differing field is now NaN. Entry 64
  // already matches and 65 is not reached.
  CHECK(m.addSparkInfo(withNan) == 64);
  withNan.aRadiusGaussian.y = nan;
  CHECK(m.addSparkInfo(withNan) == 64);
  withNan.aIntensityCurve = 3;  // ints compare exactly
  // The curve 3 differs from the 2 of both stored sparks, so NaN elsewhere does not help and a
  // third record is made.
  CHECK(m.addSparkInfo(withNan) == 66);

  SmokeInfo smoke;
  smoke.aSmokePuffEndSize = 2.0f;
  CHECK(m.addSmokeInfo(smoke) == 128);
  smoke.aSmokePuffEndSize = nan;
  CHECK(m.addSmokeInfo(smoke) == 128);
}

TEST_CASE("Records print their fields in order", "[particle_infos]") {
  CHECK(exampleSpark().text() ==
        "(SparkInfo :aColor (1 0.5 0) :aSparkScaleIntensity 2 :aRadiusGaussian (0.02 0.005) :aIntensityCurve 2 "
        ":aSparkFlags 8)");
  // Filled by position, so this also pins the order of the fields in the struct, which is the
  // order in which they print.
  SmokeInfo smoke{0.25f, 1.0f, 3.5f, 2.0f, 5};
  CHECK(smoke.text() ==
        "(SmokeInfo :aSmokeDensity 0.25 :aSmokePuffStartSize 1 :aSmokePuffEndSize 3.5 :aSmokePuffEndSizeTime 2 "
        ":aSmokePuffSizeCurve 5)");
  FlameInfo flame{0.5f, 1.5f, 10, 11, 12};
  CHECK(flame.text() ==
        "(FlameInfo :aFlamePuffStartSize 0.5 :aFlamePuffEndSize 1.5 :aFlamePuffSizeCurve 10 :aFlamePuffTempCurve 11 "
        ":aFlamePuffAlphaCurve 12)");
  EmitterInfo e;
  e.aEmitLifetimeGaussian = glm::vec2(2.5f, 0.5f);
  e.aEmitVelGaussian = glm::vec2(30.0f, 3.0f);
  e.aEmitCurve = 4;
  e.aEmitStyle = C_EmitStyle_Break;
  // Flags are printed as one number: the two bits here add up to 264.
  e.aEmitFlags = C_EmitFlag_RandomizeBreakPatternOrientation | C_EmitFlag_Whirl;
  e.aBreakRandomTweak = 10001;
  CHECK(e.text() ==
        "(EmitterInfo :aEmitLifetimeGaussian (2.5 0.5) :aEmitWindFrictionGaussian (0 0) :aEmitVelGaussian (30 3) "
        ":aEmitInheritVelocityGaussian (0 0) :aEmitVelTaper 0 :aEmitDiscRadius 0 :aEmitCurve 4 :aEmitStyle 3 "
        ":aEmitStyleArg0 0 :aEmitFlags 264 :aBreakRandomTweak 10001)");
}

TEST_CASE("A 65th distinct record of a kind reuses the kind's last record, logged once", "[particle_infos]") {
  InfosBlockManager m;
  // Curves 0 to 63 make 64 different records, which fill ids 128 to 191.
  for (int i = 0; i < C_MaxParticleInfos; ++i) {
    SmokeInfo s;
    s.aSmokePuffSizeCurve = i;
    REQUIRE(m.addSmokeInfo(s) == 128 + i);
  }
  SmokeInfo repeat;
  repeat.aSmokePuffSizeCurve = 63;
  // Equal to the last stored record, so it is found by the search and needs no room even though
  // the kind is full.
  CHECK(m.addSmokeInfo(repeat) == 191);
  CHECK(m.count(C_ParticleKind_Smoke) == 64);
  // Started after the filling, so only the two records that do not fit can log here.
  LogCapture log;
  for (int extra : {64, 65}) {
    SmokeInfo s;
    s.aSmokePuffSizeCurve = extra;
    CHECK(m.addSmokeInfo(s) == 191);
  }
  CHECK(m.count(C_ParticleKind_Smoke) == 64);
  // The overflowing records get id 191, but the record stored there keeps its own values.
  CHECK(m.block().smokes[63].aSmokePuffSizeCurve == 63);
  size_t first = log.text().find("num_infos <= C_MaxParticleInfos");
  REQUIRE(first != std::string::npos);
  // The search goes on behind the first hit: two records overflowed and the message came once.
  CHECK(log.text().find("num_infos <= C_MaxParticleInfos", first + 1) == std::string::npos);
  // Other kinds keep their own room.
  CHECK(m.addFlameInfo(FlameInfo()) == 192);
}

TEST_CASE("The infos buffer lays records out by index, row by row", "[particle_infos]") {
  InfosBlockManager m;
  SparkInfo sparks[3] = {exampleSpark(), exampleSpark(), exampleSpark()};
  // Each spark needs a difference, or the three would share one id and fill one row.
  sparks[1].aIntensityCurve = 5;
  sparks[2].aColor = glm::vec3(0.25f, 0.75f, 1.0f);
  for (const SparkInfo& s : sparks) m.addSparkInfo(s);
  SmokeInfo smoke{0.25f, 1.0f, 3.5f, 2.0f, 6};
  m.addSmokeInfo(smoke);

  std::shared_ptr<RenderBufferProxy> buffer = m.infosTextureBuffer();
  REQUIRE(buffer);
  CHECK((std::u16string(buffer->name_) == u"InfosBlockManager::infos_texture_buffer_"));
  // There are as many rows as the fullest kind has records: 3 sparks give 3 x 32 x 16 = 1536
  // bytes.
  REQUIRE(buffer->data_.size() == 1536);  // 96 texels
  CHECK(buffer->generation_ == 1);
  for (int row = 0; row < 3; ++row) {
    INFO("row " << row);
    const SparkInfo& s = sparks[row];
    // Vectors are filled up with zeros, while single numbers and integers, as below, are repeated
    // in all four channels.
    CHECK(texel(*buffer, row, 1) == glm::vec4(s.aColor, 0.0f));
    CHECK(texel(*buffer, row, 2) == glm::vec4(s.aRadiusGaussian, 0.0f, 0.0f));
    CHECK(texel(*buffer, row, 3) == glm::vec4(float(s.aIntensityCurve)));
    CHECK(texel(*buffer, row, 4) == glm::vec4(s.aSparkScaleIntensity));
    CHECK(texel(*buffer, row, 5) == glm::vec4(float(s.aSparkFlags)));
  }
  // The texel order is not the struct's order: density is the first field of SmokeInfo but lies at
  // texel 10.
  CHECK(texel(*buffer, 0, 6) == glm::vec4(2.0f));    // end size time
  CHECK(texel(*buffer, 0, 7) == glm::vec4(6.0f));    // size curve
  CHECK(texel(*buffer, 0, 8) == glm::vec4(1.0f));    // start size
  CHECK(texel(*buffer, 0, 9) == glm::vec4(3.5f));    // end size
  CHECK(texel(*buffer, 0, 10) == glm::vec4(0.25f));  // density
  // Everything else is zero.
  for (int row = 0; row < 3; ++row)
    for (int k = 0; k < 32; ++k) {
      const bool spark = k >= 1 && k <= 5;
      // There is one smoke, so its texels are used in row 0 and stay zero in rows 1 and 2.
      const bool smokeTexel = row == 0 && k >= 6 && k <= 10;
      if (spark || smokeTexel) continue;
      INFO("row " << row << " texel " << k);
      CHECK(texel(*buffer, row, k) == glm::vec4(0.0f));
    }

  // Built once: a later record stays out, and the same proxy comes back.
  m.addSparkInfo(SparkInfo());
  std::shared_ptr<RenderBufferProxy> again = m.infosTextureBuffer();
  // The same proxy at generation 1: nothing was built or uploaded again. All records must
  // therefore be added before the first request.
  CHECK(again == buffer);
  CHECK(again->data_.size() == 1536);
  CHECK(again->generation_ == 1);
}

TEST_CASE("The infos buffer holds flames and emitters at their texels", "[particle_infos]") {
  InfosBlockManager m;
  FlameInfo flame{0.5f, 1.5f, 10, 11, 12};
  m.addFlameInfo(flame);
  EmitterInfo e;
  // The values run from 1 to 15 without a repeat, so two swapped fields or components show up.
  e.aEmitLifetimeGaussian = glm::vec2(1, 2);
  e.aEmitWindFrictionGaussian = glm::vec2(3, 4);
  e.aEmitVelGaussian = glm::vec2(5, 6);
  e.aEmitInheritVelocityGaussian = glm::vec2(7, 8);
  e.aEmitVelTaper = 9;
  e.aEmitDiscRadius = 10;
  e.aEmitCurve = 11;
  e.aEmitStyle = 12;
  e.aEmitStyleArg0 = 13;
  e.aEmitFlags = 14;
  e.aBreakRandomTweak = 15;
  // A default emitter takes index 0 and moves the numbered one to row 1, which tests the row
  // offset too.
  m.addEmitterInfo(EmitterInfo());
  m.addEmitterInfo(e);
  std::shared_ptr<RenderBufferProxy> buffer = m.infosTextureBuffer();
  // Two emitters and one flame: two rows of 512 bytes.
  REQUIRE(buffer->data_.size() == 2 * 512);
  CHECK(texel(*buffer, 0, 11) == glm::vec4(0.5f));
  CHECK(texel(*buffer, 0, 12) == glm::vec4(1.5f));
  CHECK(texel(*buffer, 0, 13) == glm::vec4(10.0f));
  CHECK(texel(*buffer, 0, 14) == glm::vec4(11.0f));
  CHECK(texel(*buffer, 0, 15) == glm::vec4(12.0f));
  CHECK(texel(*buffer, 1, 11) == glm::vec4(0.0f));  // one flame only
  CHECK(texel(*buffer, 1, 16) == glm::vec4(1, 2, 0, 0));
  CHECK(texel(*buffer, 1, 17) == glm::vec4(3, 4, 0, 0));
  CHECK(texel(*buffer, 1, 18) == glm::vec4(5, 6, 0, 0));
  CHECK(texel(*buffer, 1, 19) == glm::vec4(7, 8, 0, 0));
  // The seven single-number fields lie in struct order: texel 20 holds 9 (aEmitVelTaper) and texel
  // 26 holds 15 (aBreakRandomTweak).
  for (int k = 20; k <= 26; ++k) CHECK(texel(*buffer, 1, k) == glm::vec4(float(k - 11)));
  // The last five texels of a row are unused and zero.
  for (int k = 27; k < 32; ++k) CHECK(texel(*buffer, 1, k) == glm::vec4(0.0f));
}

TEST_CASE("A block with no records gives an empty buffer, not a null one", "[particle_infos]") {
  InfosBlockManager m;
  std::shared_ptr<RenderBufferProxy> buffer = m.infosTextureBuffer();
  REQUIRE(buffer);
  CHECK(buffer->data_.empty());
  CHECK(buffer->generation_ == 1);
  // The empty buffer is kept as well: a second request gives the same proxy and does not build
  // another.
  CHECK(m.infosTextureBuffer() == buffer);
  // Every byte of a new block is zero.
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&m.block());
  // Both vectors must agree in length too, so this also fixes the block's size at 10240 bytes.
  // Padding bytes are included in the check.
  CHECK(std::vector<uint8_t>(bytes, bytes + sizeof(InfosBlock)) == std::vector<uint8_t>(10240, 0));
}
