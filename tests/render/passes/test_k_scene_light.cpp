// The light of the scene's particles and surfaces: a smoke puff returns no
// more than a white surface facing the sun, and more the higher its light
// response, and thins out over its whole life; smoke round burning stars
// is lit by them in their colour, and hides less of a bright sky behind it
// than it covers;
// colours written for the display (a spark record's colour, a mesh's
// texels) are lit as the linear light they stand for, so that an
// unsaturated one shows after the tone map as written.
#include <catch.hpp>

#include <cmath>
#include <vector>

#include <glm/geometric.hpp>

#include "particle_pass_support.h"
#include "render/gl/k_render_values.h"
#include "render/models/k_render_scene_defaults.h"
#include "render/passes/k_mesh_passes.h"
#include "render/proxy/k_proxy_values.h"
#include "render/proxy/k_render_proxy.h"
#include "render/renderer/k_renderer.h"

namespace {

constexpr int32_t kSide = 8;

// A scene lit by the ambient grey and a grey sun on the +z side (the side
// the test quads face) or, with sunBehind, on the -z side.
U_val lightOnly(double ambient, double sun, bool sunBehind = false) {
  U_val sunLight =
      U_val::newMap({S::pos, numbers({0, 0, sunBehind ? -1.0 : 1.0}), S::diffuse, numbers({sun, sun, sun, 0})});
  return U_val::newMap(
      {S::ambient_color, numbers({ambient, ambient, ambient, 0}), S::light, U_val::newMap({S::sun, sunLight})});
}

void copyLight(const U_val& from, const U_val& to) {
  for (U_symbol* key : {S::ambient_color.get(), S::light.get()})
    to.setAtKey(key, U_val::access(U_val(), from, U_val(key)));
}

// The red a lit white quad (flag 0x20) filling the target shows.
float whiteSurface(SceneFixture& s, const U_val& light) {
  U_val scene = meshScene({meshEntry(0x20, bufferOf(quadVertices(-1, -1, 1, 1, 0)))});
  copyLight(light, scene);
  bindAndClearFbo(*s.base);
  REQUIRE(drawMeshEntries(s.renderer, s.cache, s.params(scene)).isOk());
  return texel(s.base->readColorPixels(0), kSide, kSide / 2, kSide / 2)[0];
}

// A smoke puff of density 0.5 and a life of 4 s standing in front of the
// camera: its colour and opacity at the time.
glm::vec4 smokePuff(SceneFixture& s, const U_val& light, double response, double time) {
  ProgramBuilder b;
  SmokeInfo puff;
  puff.aSmokeDensity = 0.5f;
  puff.aSmokePuffStartSize = puff.aSmokePuffEndSize = 1.0f;
  puff.aSmokePuffEndSizeTime = 1.0f;
  puff.aSmokePuffSizeCurve = Vey_particleStaticData::C_Curve_One;
  const int32_t id = b.infos().addSmokeInfo(puff);
  U_val scene = particleScene({launchOf(b.kind(C_ParticleKind_Smoke, 1, 0, {op(C_op_draw, float(id))}).done(), 0, 4,
                                        glm::vec3(0, 0, -10), glm::vec3(0, 1, 0), 0.0, C_EmitFlag_MotionStatic)});
  copyLight(light, scene);
  scene.setAtKey(S::smokeLightResponse.get(), U_val(response));
  std::vector<float> c = captureVaryings(s, scene, C_ParticleKind_Smoke, time, U_val::newArray({U_val(u"vSmokeColor")}),
                                         4, false, ParticleProgramKind::Smoke, ParticleSubPassStep::Smoke);
  return glm::vec4(c[0], c[1], c[2], c[3]);
}

// The light the puff returns (its colour over its opacity) early in its
// life.
glm::vec3 smokeLight(SceneFixture& s, const U_val& light, double response) {
  const glm::vec4 c = smokePuff(s, light, response, 0.5);
  REQUIRE(c.a > 0.0f);
  return glm::vec3(c) / c.a;
}

// The sRGB curve's linear light of a display level.
double decoded(double level) { return level <= 0.04045 ? level / 12.92 : std::pow((level + 0.055) / 1.055, 2.4); }

// A puff with the star and burst light in its record: thrown out by a
// break of a body standing still 10 m ahead (flying at the speed), or
// emitted at the start of the life of a star standing there that burns for
// starSeconds, flying away from it at the speed (after a break there when
// broken). Its light (colour over opacity) at the time, and its distance
// from the star.
struct LitPuff {
  glm::vec3 light;
  float distance;
};
enum class Puff { Trailed, TrailedInBurst, ThrownOut };
LitPuff starLitSmoke(SceneFixture& s, const U_val& light, const glm::vec3& starLight, const glm::vec3& burstLight,
                     Puff kind, float speed, double starSeconds, double time,
                     const glm::vec4& burstStars = glm::vec4(0.0f)) {
  ProgramBuilder b;
  SmokeInfo puff;
  puff.aSmokeDensity = 0.5f;
  puff.aSmokePuffStartSize = puff.aSmokePuffEndSize = 1.0f;
  puff.aSmokePuffEndSizeTime = 1.0f;
  puff.aSmokePuffSizeCurve = Vey_particleStaticData::C_Curve_One;
  const int32_t smoke = b.infos().addSmokeInfo(puff, starLight, burstLight, burstStars);
  EmitterInfo emitter;
  emitter.aEmitLifetimeGaussian = glm::vec2(10.0f, 0.0f);
  emitter.aEmitWindFrictionGaussian = glm::vec2(0.0001f, 0.0f);
  emitter.aEmitVelGaussian = glm::vec2(speed, 0.0f);
  emitter.aEmitCurve = Vey_particleStaticData::C_EmitCurve_Linear;
  const int32_t emit = b.infos().addEmitterInfo(emitter);
  // A break that leaves its star where the body broke, burning for
  // starSeconds.
  EmitterInfo still;
  still.aEmitLifetimeGaussian = glm::vec2(float(starSeconds), 0.0f);
  still.aEmitWindFrictionGaussian = glm::vec2(0.0001f, 0.0f);
  still.aEmitStyle = C_EmitStyle_Break;
  const int32_t breakId = b.infos().addEmitterInfo(kind == Puff::ThrownOut ? emitter : still);
  b.program->break_directions = {glm::vec4(1, 0, 0, 0)};
  std::vector<Instruction> program = {op(C_op_draw, float(smoke))};
  if (kind != Puff::ThrownOut) program.insert(program.begin(), op(C_op_emit, float(emit), 1, 1));
  if (kind != Puff::Trailed) program.insert(program.begin(), op(C_op_break_sphere, float(breakId), 1, 0));
  // The body breaks at once: its star's life starts at 0 as the trailed
  // star's does.
  const double launch = kind == Puff::Trailed ? starSeconds : 1e-4;
  U_val scene = particleScene({launchOf(b.kind(C_ParticleKind_Smoke, 1, 20, program).done(), 0, launch,
                                        glm::vec3(0, 0, -10), glm::vec3(0, 0, 0), 0.0, C_EmitFlag_MotionStatic)});
  copyLight(light, scene);
  std::vector<float> c = captureVaryings(s, scene, C_ParticleKind_Smoke, time,
                                         U_val::newArray({U_val(u"vSmokeColor"), U_val(u"vPosition")}), 7, false,
                                         ParticleProgramKind::Smoke, ParticleSubPassStep::Smoke);
  REQUIRE(c[3] > 0.0f);
  return {glm::vec3(c[0], c[1], c[2]) / c[3], glm::length(glm::vec3(c[4], c[5], c[6]) - glm::vec3(0, 0, -10))};
}

}  // namespace

TEST_CASE("A smoke puff returns no more light than a white surface facing the sun, the more the higher its response",
          "[passes][physics_shader]") {
  GpuFolder folder;
  runWithScene(folder, kSide, kSide, [&](SceneFixture& s) {
    // The default scene's light: ambient 0.2 and a sun of 128/255.
    const U_val light = lightOnly(0.2, 128.0 / 255.0), shade = lightOnly(0.2, 128.0 / 255.0, true);
    const float inSun = whiteSurface(s, light), inShade = whiteSurface(s, shade);
    INFO("white surface in the sun " << inSun << ", in the shade " << inShade);
    REQUIRE(inShade > 0.0f);
    REQUIRE(inSun > inShade);

    // Of the sun's part of a white surface's light, the share a puff of
    // the response returns: at least, at most.
    struct Case {
      double response, least, most;
    };
    const Case cases[] = {
        {-5.0, 0.0, 0.0},   // a negative response counts as none: the ambient light only
        {0.0, 0.0, 0.0},    // the render scene's default
        {10.0, 0.3, 0.6},   // thin smoke
        {45.0, 0.9, 1.0},   // thick smoke, which once returned five times a white surface's light
        {1e9, 0.999, 1.0},  // however large, no more than the white surface
    };
    float previous = 0.0f;
    for (const Case& c : cases) {
      INFO("response " << c.response);
      const glm::vec3 puff = smokeLight(s, light, c.response);
      CHECK(puff.g == Approx(puff.r));
      CHECK(puff.b == Approx(puff.r));
      const double share = (double(puff.r) - inShade) / (double(inSun) - inShade);
      INFO("puff " << puff.r << ", share of the sun " << share);
      CHECK(share >= c.least - 1e-4);
      CHECK(share <= c.most + 1e-4);
      CHECK(puff.r >= previous);
      previous = puff.r;
    }
  });
}

TEST_CASE("A smoke puff thins out over its whole life", "[passes][physics_shader]") {
  GpuFolder folder;
  runWithScene(folder, kSide, kSide, [&](SceneFixture& s) {
    const U_val light = lightOnly(0.2, 128.0 / 255.0);
    // A puff that kept its density until late in its life drew a star's
    // trail, puffs overlapping several deep, as one opaque streak.
    struct Case {
      double time, least, most;  // opacity, of the record's 0.5
    };
    const Case cases[] = {{0.01, 0.49, 0.5}, {1.0, 0.2, 0.4}, {2.0, 0.08, 0.2}, {3.0, 0.0, 0.06}};
    float previous = 1.0f;
    for (const Case& c : cases) {
      INFO("at " << c.time << " s of 4");
      const float opacity = smokePuff(s, light, 0.0, c.time).a;
      CHECK(opacity >= c.least);
      CHECK(opacity <= c.most);
      CHECK(opacity < previous);
      previous = opacity;
    }
  });
}

TEST_CASE("A puff in front of a bright sky hides under half of what it covers", "[passes]") {
  GpuFolder folder;
  runWithScene(folder, kSide, kSide, [&](SceneFixture& s) {
    // A whole puff (every texel of its shape at one), far denser than it
    // can cover, filling the view 10 m ahead, in a scene with no light at
    // all: what reaches the eye is only the sky's light that it lets by.
    s.renderer.puff_texture_ = smallTexture(u"test puff", 1.0f);
    ProgramBuilder b;
    SmokeInfo puff;
    puff.aSmokeDensity = 8.0f;
    puff.aSmokePuffStartSize = puff.aSmokePuffEndSize = 100.0f;
    puff.aSmokePuffEndSizeTime = 1.0f;
    puff.aSmokePuffSizeCurve = Vey_particleStaticData::C_Curve_One;
    const int32_t id = b.infos().addSmokeInfo(puff);
    U_val scene = particleScene({launchOf(b.kind(C_ParticleKind_Smoke, 1, 0, {op(C_op_draw, float(id))}).done(), 0, 4,
                                          glm::vec3(0, 0, -10), glm::vec3(0, 0, 0), 0.0, C_EmitFlag_MotionStatic)});
    copyLight(lightOnly(0.0, 0.0), scene);
    DrawParams frame = s.params(scene);
    frame.time = 0.5;
    frame.viewMatrix = viewMatrix(U_dvec3{0, 0, 0}, U_fori::identity());
    frame.projectionMatrix = perspectiveMatrix(1.0f, 60.0f, 1.0f, 1000.0f);
    DrawParams mirrored = frame;
    mirrored.isInReflection = true;
    // An evening sky's orange, in linear light.
    const float sky[3] = {0.4f, 0.12f, 0.05f};
    bindAndClearFbo(*s.base);
    glClearColor(sky[0], sky[1], sky[2], 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    int32_t cursors[kParticleSubPassCount] = {};
    REQUIRE(drawParticleSubPasses(s.renderer, s.cache, frame, mirrored, {false, false, true}, cursors, 1000) > 0);
    const std::vector<float> pixels = s.base->readColorPixels(0);
    const float* seen = texel(pixels, kSide, kSide / 2, kSide / 2);
    for (int c = 0; c < 3; ++c) {
      INFO("channel " << c << ": " << seen[c] << " of the sky's " << sky[c]);
      // A puff that hid all it covered left the sky black behind it: a dark
      // streak over an evening sky.
      CHECK(seen[c] >= 0.4f * sky[c]);
      // It still hides some of it: it is smoke, not glass.
      CHECK(seen[c] <= 0.7f * sky[c]);
    }
  });
}

TEST_CASE("A spark's light is its display colour decoded, in that colour's proportions", "[passes][physics_shader]") {
  GpuFolder folder;
  runWithScene(folder, kSide, kSide, [&](SceneFixture& s) {
    ProgramBuilder b;
    SparkInfo spark = redSpark();
    spark.aColor = glm::vec3(0.5f, 0.25f, 1.0f);
    const int32_t id = b.infos().addSparkInfo(spark);
    U_val scene = particleScene({launchOf(b.kind(C_ParticleKind_Spark, 1, 0, {op(C_op_draw, float(id))}).done(), 0, 4,
                                          glm::vec3(0, 0, -10), glm::vec3(0, 1, 0), 0.0, C_EmitFlag_MotionStatic)});
    std::vector<float> c =
        captureVaryings(s, scene, C_ParticleKind_Spark, 0.5, U_val::newArray({U_val(u"vSparkColor")}), 3);
    REQUIRE(c[2] > 0.0f);
    CHECK(c[0] / c[2] == Approx(decoded(0.5)).epsilon(1e-4));
    CHECK(c[1] / c[2] == Approx(decoded(0.25)).epsilon(1e-4));
  });
}

TEST_CASE("A spark smaller than the smallest point keeps its core's brightness", "[passes][physics_shader]") {
  GpuFolder folder;
  runWithScene(folder, kSide, kSide, [&](SceneFixture& s) {
    // The colour a spark of the radius 10 m ahead is drawn in, and the share
    // of the point its own size fills.
    auto drawn = [&](float radius) {
      ProgramBuilder b;
      SparkInfo spark = redSpark();
      spark.aRadiusGaussian = glm::vec2(radius, 0.0f);
      const int32_t id = b.infos().addSparkInfo(spark);
      U_val scene = particleScene({launchOf(b.kind(C_ParticleKind_Spark, 1, 0, {op(C_op_draw, float(id))}).done(), 0, 4,
                                            glm::vec3(0, 0, -10), glm::vec3(0, 1, 0), 0.0, C_EmitFlag_MotionStatic)});
      return captureVaryings(s, scene, C_ParticleKind_Spark, 0.5,
                             U_val::newArray({U_val(u"vSparkColor"), U_val(u"vSparkCoreShare")}), 4);
    };
    const std::vector<float> large = drawn(2.0f), tiny = drawn(0.02f);
    REQUIRE(large[0] > 0.0f);
    CHECK(large[3] == Approx(1.0f));
    // Thinned by its share of the point, a far star was a dim speck; its
    // light gathers toward the centre instead.
    CHECK(tiny[0] == Approx(large[0]));
    CHECK(tiny[3] < 1.0f);
    CHECK(tiny[3] >= 0.5f);
  });
}

TEST_CASE("A self-lit textured quad shows its image's dark colours as written after the tone map",
          "[passes][tonemap]") {
  GpuFolder folder;
  runWithScene(folder, kSide, kSide, [&](SceneFixture& s) {
    const uint8_t written[4] = {60, 30, 15, 255};
    std::shared_ptr<RenderTexture2dProxy> image = newRenderTexture2dProxy(u"test dark image");
    image->setData(GL_RGBA8, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, sizeof written, written);
    image->generateMipmaps_ = false;
    image->minFilter_ = GL_NEAREST;
    U_val entry = meshEntry(0x1000, bufferOf(quadVertices(-1, -1, 1, 1, 0)));
    entry.setAtKey(S::textureDiffuse.get(), valFromTexture2dProxy(image));
    bindAndClearFbo(*s.base);
    REQUIRE(drawMeshEntries(s.renderer, s.cache, s.params(meshScene({entry}))).isOk());
    // Lit by nothing but itself, the quad holds the image's linear light.
    // The pixels are kept: texel points into them.
    const std::vector<float> litPixels = s.base->readColorPixels(0);
    const float* lit = texel(litPixels, kSide, kSide / 2, kSide / 2);
    for (int c = 0; c < 3; ++c) CHECK(lit[c] == Approx(decoded(written[c] / 255.0)).margin(1e-4));

    std::shared_ptr<FboInfo> shown;
    REQUIRE(fboInfoFromVal(s.renderer.tonemap(s.cache, U_val(s.base), U_val(1.0), 1.0)[U_val(S::output_fbo.get())],
                           &shown) == Ok);
    const std::vector<float> shownPixels = shown->readColorPixels(0);
    const float* t = texel(shownPixels, kSide, kSide / 2, kSide / 2);
    for (int c = 0; c < 3; ++c) {
      INFO("channel " << c << ": shown " << t[c] * 255.0f << ", written " << int(written[c]));
      CHECK(std::fabs(t[c] * 255.0f - written[c]) <= 2.0f);
    }
  });
}

TEST_CASE("Smoke round burning stars is lit by them, in their colour, less the farther it drifts",
          "[passes][physics_shader]") {
  GpuFolder folder;
  runWithScene(folder, kSide, kSide, [&](SceneFixture& s) {
    const U_val light = lightOnly(0.2, 128.0 / 255.0);
    // A red star's linear light, and its burst's; the ambient grey alone
    // is the baseline.
    const glm::vec3 red(2.0f, 0.1f, 0.05f), burst(40.0f, 2.0f, 1.0f), none(0.0f);
    const glm::vec3 ambient = starLitSmoke(s, light, none, none, Puff::Trailed, 0.0f, 2.0, 0.5).light;
    REQUIRE(ambient.r > 0.0f);
    CHECK(ambient.g == Approx(ambient.r));
    CHECK(ambient.b == Approx(ambient.r));
    // The share of a star's light at a distance: a quarter at the star,
    // falling with the square of the distance beyond 1.5 m.
    auto share = [](double metres) { return 0.25 / (1 + (metres / 1.5) * (metres / 1.5)); };
    struct Case {
      const char* what;
      Puff kind;
      float speed;
      double time;
      bool burning;
    };
    // The burst's stars fly out at 20 m/s with hardly any drag and burn
    // for 2 s (give or take 0.25 s).
    const glm::vec4 stars(20.0f, 0.0001f, 2.0f, 0.25f);
    const Case cases[] = {
        {"at its burning star", Puff::Trailed, 0.0f, 0.5, true},
        {"drifted from its star", Puff::Trailed, 4.0f, 0.5, true},
        {"after its star burnt out", Puff::Trailed, 0.0f, 2.5, false},
        {"trailed by a star of a burst", Puff::TrailedInBurst, 0.0f, 0.5, true},
        {"thrown out among a break's stars", Puff::ThrownOut, 6.0f, 0.5, true},
        {"thrown out, the break's stars farther out", Puff::ThrownOut, 6.0f, 1.0, true},
        {"thrown out, after the break's stars burnt out", Puff::ThrownOut, 6.0f, 2.6, false},
    };
    for (const Case& c : cases) {
      INFO(c.what);
      const LitPuff puff = starLitSmoke(s, light, red, burst, c.kind, c.speed, 2.0, c.time, stars);
      INFO("distance " << puff.distance << " m");
      if (c.speed > 0) CHECK(puff.distance > 1.0f);
      glm::vec3 expected = ambient;
      // A trailed puff: its star's light (the star stands still where the
      // body stood). In a burst also the burst's, as far as its star stands
      // from the break point: the star and its puff fall together from it.
      if (c.burning && c.kind == Puff::Trailed) expected += red * float(share(puff.distance));
      if (c.burning && c.kind == Puff::TrailedInBurst)
        expected += red * float(share(0.0)) + burst * float(share(puff.distance));
      // Thrown out (the break smoke of a shell): the burst's, from the
      // sphere of its stars round the break point (radius 20 m/s times the
      // time, the drag being slight), on average as far as the root of
      // the radius squared plus the puff's distance from the centre
      // squared. The break smoke once got no light of its burst at all.
      if (c.burning && c.kind == Puff::ThrownOut) {
        const double radius = 20.0 * c.time;
        expected += burst * float(share(std::sqrt(radius * radius + puff.distance * puff.distance)));
      }
      for (int k = 0; k < 3; ++k) CHECK(puff.light[k] == Approx(expected[k]).epsilon(0.02).margin(1e-5));
    }
    // Lit in the star's colour: red leads.
    const glm::vec3 lit = starLitSmoke(s, light, red, none, Puff::Trailed, 0.0f, 2.0, 0.5).light;
    CHECK(lit.r > 2.0f * lit.g);
  });
}
