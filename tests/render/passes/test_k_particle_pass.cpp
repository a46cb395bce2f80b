// The particle pass: which launches a kind draws when (counted by
// drawLaunches' answer), the cursor and the budget, the texture units of a
// launch, the sub-passes' targets, the aura addition, and the physics
// stage's positions captured by transform feedback against the shell
// ballistics, a ring break and a static launch.
#include <catch.hpp>

#include <cmath>
#include <tuple>
#include <vector>

#include "particle_pass_support.h"
#include "render/models/k_render_scene_defaults.h"
#include "render/proxy/k_render_object_cache.h"
#include "render/renderer/k_renderer.h"
#include "vdl/timing/vdl_shell_ballistics.h"

namespace {

// Calls drawLaunches directly, without the sub-passes around it. The order of the members matters:
// they are initialised in this order, and both program and step are made from s.
struct Launches {
  SceneFixture& s;
  std::shared_ptr<HotReloadProgramInfo> program;
  U_val step;

  explicit Launches(SceneFixture& fixture)
      : s(fixture),
        program(s.renderer.programInfo(particleProgramFiles(ParticleProgramKind::Sparks, false), U_val())),
        step(newParticleSubPassStep(s.renderer, ParticleSubPassStep::Sprites, U_val::newMap())) {
    // drawLaunches is called with the program already in use and the target bound; both are set
    // once here and stay for the draws that follow.
    REQUIRE(s.renderer.useProgram(program));
    bindFbo(*s.base);
  }
  // The cursor goes in as the first launch to visit and comes back as the first one not visited.
  // The default budget of 100 is far above the launches of the scenes here, so it limits nothing
  // unless a test passes its own.
  int32_t draw(const U_val& scene, double time, int32_t& cursor, int32_t budget = 100, int32_t kind = 1) {
    DrawParams params = s.params(scene);
    // Set before the uniforms are filled in, because the shader and the choice of active launches
    // must work from the same time.
    params.time = time;
    s.renderer.satisfyUniforms(program, s.base, &params);
    return drawLaunches(s.renderer, params, kind, program, cursor, step, budget);
  }
};

// The binding is kept per texture unit, so the unit is made active first, and it stays active
// afterwards. An answer of 0 means that no buffer texture is bound there.
GLint bufferTextureOn(int32_t unit) {
  glActiveTexture(GLenum(GL_TEXTURE0 + unit));
  GLint bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_BUFFER, &bound);
  return bound;
}

}  // namespace

TEST_CASE("A launch is drawn from its start until its longest child has died, and not with no particles", "[passes]") {
  GpuFolder folder;
  runWithScene(folder, 16, 16, [&](SceneFixture& s) {
    Launches launches(s);
    // Starts at 10, flies for 2 s, and its children live up to 3 s more, so it ends at 10 + 2 + 3
    // = 15.
    U_val scene = particleScene({launchOf(singleDrawProgram(C_ParticleKind_Spark, 3.0f), 10, 2)});
    struct Case {
      double time;
      int32_t draws;
    };
    // The start belongs to the active time and the end does not: 10.0 draws, 14.999 still draws,
    // 15.0 no longer does.
    for (const Case& c : {Case{9.999, 0}, Case{10.0, 1}, Case{12.5, 1}, Case{14.999, 1}, Case{15.0, 0}}) {
      INFO("time " << c.time);
      int32_t cursor = 0;
      REQUIRE(launches.draw(scene, c.time, cursor) == c.draws);
      // The launch counts as visited whether or not it was drawn, so the cursor moves past it in
      // the inactive cases too.
      REQUIRE(cursor == 1);
    }
    // The trail row of that program has no particles: active, yet skipped.
    int32_t cursor = 0;
    DrawRecorder draws;
    REQUIRE(launches.draw(scene, 11.0, cursor, 100, C_ParticleKind_Trail) == 0);
    REQUIRE(draws.count() == 0);
    // The one draw is of the row's particles, as points.
    std::shared_ptr<LifetimeProgram> ten =
        ProgramBuilder().kind(C_ParticleKind_Spark, 10, 0, {op(C_op_draw, 64)}).done();
    cursor = 0;
    // The answer counts draw calls, not particles: one launch gives 1, while the recorded call
    // holds its 10 points.
    REQUIRE(launches.draw(particleScene({launchOf(ten, 0, 5)}), 1.0, cursor) == 1);
    REQUIRE(draws.count() == 1);
    REQUIRE(recordedDraws()[0].mode == GL_POINTS);
    REQUIRE(recordedDraws()[0].count == 10);
    // No definition, or a value of another kind under its key: nothing.
    cursor = 0;
    REQUIRE(launches.draw(U_val::newMap(), 1.0, cursor) == 0);
    REQUIRE(launches.draw(U_val::newMap({S::particle_definition, U_val(3)}), 1.0, cursor) == 0);
    // With no definition there are no launches to visit, so the cursor stays at 0, unlike the
    // inactive launch above, which moves it on.
    REQUIRE(cursor == 0);
  });
}

TEST_CASE("The budget bounds the draws and the cursor resumes at the first launch not visited", "[passes]") {
  GpuFolder folder;
  runWithScene(folder, 16, 16, [&](SceneFixture& s) {
    Launches launches(s);
    std::shared_ptr<LifetimeProgram> program = singleDrawProgram();
    // A has not started; B, C and D are active.
    U_val scene = particleScene(
        {launchOf(program, 50, 2), launchOf(program, 0, 10), launchOf(program, 0, 10), launchOf(program, 0, 10)});
    int32_t cursor = 0;
    // A is passed over without using up any budget, so a budget of 3 still reaches B, C and D and
    // leaves the cursor at the end of the list.
    REQUIRE(launches.draw(scene, 1.0, cursor, 3) == 3);
    REQUIRE(cursor == 4);
    // Called again at the end of the list, it draws nothing and leaves the cursor where it is.
    REQUIRE(launches.draw(scene, 1.0, cursor, 3) == 0);
    REQUIRE(cursor == 4);
    cursor = 0;
    // A is skipped, B and C use up the budget, and the cursor stops at index 3, which is D. The
    // next call takes up D alone.
    REQUIRE(launches.draw(scene, 1.0, cursor, 2) == 2);
    REQUIRE(cursor == 3);
    REQUIRE(launches.draw(scene, 1.0, cursor, 2) == 1);
    REQUIRE(cursor == 4);
  });
}

TEST_CASE("A launch's texture buffers: instructions on 8, infos on 10, break directions or instructions on 7",
          "[passes]") {
  GpuFolder folder;
  runWithScene(folder, 16, 16, [&](SceneFixture& s) {
    Launches launches(s);
    // The cache gives back the same texture for the same buffer and format, so asking it again
    // after the draw yields the id that the draw must have bound.
    GlRenderObjectCache& objects = *s.renderer.glRenderObjectCache_;
    std::shared_ptr<LifetimeProgram> plain = singleDrawProgram();
    REQUIRE_FALSE(plain->break_directions_buffer);
    int32_t cursor = 0;
    REQUIRE(launches.draw(particleScene({launchOf(plain, 0, 5)}), 1.0, cursor) == 1);
    const GLint instructions =
        GLint(objects.bufferTextureFor(plain->programs[C_ParticleKind_Spark].instructions_buffer, GL_RGBA32F)->id_);
    REQUIRE(bufferTextureOn(8) == instructions);
    // This program has no break directions, so unit 7 holds the instructions as well.
    REQUIRE(bufferTextureOn(7) == instructions);
    REQUIRE(bufferTextureOn(10) ==
            GLint(objects.bufferTextureFor(plain->infos_block_manager->infosTextureBuffer(), GL_RGBA32F)->id_));

    std::shared_ptr<LifetimeProgram> ring = breakProgram(u"ring", 8, plainBreak());
    cursor = 0;
    // Drawn at 1.5, after the shell's break at 1. Unit 7 still held the plain program's
    // instructions from the draw above, so it has to change to the ring's directions.
    REQUIRE(launches.draw(particleScene({launchOf(ring, 0, 1)}), 1.5, cursor) == 1);
    REQUIRE(bufferTextureOn(7) == GLint(objects.bufferTextureFor(ring->break_directions_buffer, GL_RGBA32F)->id_));
  });
}

TEST_CASE("The sub-passes draw into their targets: mirrored ones into reflect/base, auras and smoke never",
          "[passes]") {
  GpuFolder folder;
  runWithScene(folder, 16, 16, [&](SceneFixture& s) {
    // Both extra targets are put into the cache before the pass runs, under the names it finds
    // them by. Their framebuffer ids are later compared with the recorded ones.
    std::shared_ptr<FboInfo> reflect = s.target(S::reflect, S::base, 16, 16);
    std::shared_ptr<FboInfo> aura = s.target(S::n_main, S::aura, 4, 4);
    // Static so that the observer can fill it without a capture. It gets one entry for each draw
    // call, in the order in which the calls are made.
    static std::vector<GLint> framebuffers;
    framebuffers.clear();
    setGlDrawObserver([](const char*, uint32_t, int32_t) {
      GLint bound = 0;
      glad_glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
      framebuffers.push_back(bound);
    });
    // One launch with every kind.
    ProgramBuilder b;
    // One particle of each kind, so that no sub-pass is left out for want of particles.
    for (int32_t kind = 1; kind < C_NumParticleKinds; ++kind) b.kind(kind, 1, 0, {op(C_op_draw, 64)});
    U_val scene = particleScene({launchOf(b.done(), 0, 10)});
    scene.setAtKey(S::R_drawTrailSparkAuras.get(), U_val(true));
    DrawParams frame = s.params(scene), mirrored = s.params(scene);
    frame.time = mirrored.time = 1.0;
    mirrored.isInReflection = true;
    // One cursor for each sub-pass, all starting at the first launch, since each sub-pass walks
    // the launch list on its own.
    int32_t cursors[kParticleSubPassCount] = {};
    REQUIRE(drawParticleSubPasses(s.renderer, s.cache, frame, mirrored, {true, true, true}, cursors, 100) == 9);
    setGlDrawObserver(nullptr);
    const GLint base = GLint(s.base->fbo_->id_), mirror = GLint(reflect->fbo_->id_), glow = GLint(aura->fbo_->id_);
    // The order of the sub-passes: sparks and trails at 0 to 3, each drawn to the frame and then
    // to its mirror, auras at 4 and 5, flames at 6 with their mirror at 7, and smoke at 8.
    REQUIRE((framebuffers == std::vector<GLint>{base, mirror, base, mirror, glow, glow, base, mirror, base}));
    for (int32_t cursor : cursors) REQUIRE(cursor == 1);

    // Switched off, the mirrored sub-passes, auras and smoke draw nothing;
    // the budget ends a step.
    int32_t fresh[kParticleSubPassCount] = {};
    // Of the nine, three mirrored sub-passes, two aura ones and the smoke fall away, which leaves
    // sub-passes 0, 2 and 6.
    REQUIRE(drawParticleSubPasses(s.renderer, s.cache, frame, mirrored, {}, fresh, 100) == 3);
    int32_t budgeted[kParticleSubPassCount] = {};
    // The budget is shared by all sub-passes, not given to each: the first four use it up, so
    // cursor 3 has moved on and cursor 4 has not.
    REQUIRE(drawParticleSubPasses(s.renderer, s.cache, frame, mirrored, {true, true, true}, budgeted, 4) == 4);
    REQUIRE(budgeted[3] == 1);
    REQUIRE(budgeted[4] == 0);
  });
}

TEST_CASE("The auras are added onto the frame, and a cleared aura target leaves it unchanged", "[passes]") {
  GpuFolder folder;
  // Without blending between neighbouring texels, each texel of the 2 x 2 aura target covers
  // exactly 4 x 4 pixels of the 8 x 8 frame. A smooth filter would spread the light across the
  // border checked below.
  folder.writeRenderConfig("[spark_aura_mag_filter GL_NEAREST_]");
  runWithScene(folder, 8, 8, [&](SceneFixture& s) {
    std::shared_ptr<FboInfo> aura = s.target(S::n_main, S::aura, 2, 2);
    std::vector<float> frame(8 * 8 * 4);
    // Multiples of 0.25 from 0 to 1 are exact in a float, and so are their sums with whole
    // numbers, which lets the checks use plain equality. A period of 5 against 4 channels makes
    // neighbouring pixels differ.
    for (size_t i = 0; i < frame.size(); ++i) frame[i] = float(i % 5) * 0.25f;
    fillTarget(*s.base, frame);
    addSparkAuras(s.renderer, s.cache);
    REQUIRE(s.base->readColorPixels(0) == frame);
    // One aura texel of four covers a quarter of the frame.
    fillTarget(*aura, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 0});
    addSparkAuras(s.renderer, s.cache);
    std::vector<float> added = s.base->readColorPixels(0);
    for (int32_t y = 0; y < 8; ++y)
      for (int32_t x = 0; x < 8; ++x) {
        const float* was = texel(frame, 8, x, y);
        const float* now = texel(added, 8, x, y);
        const bool lit = x >= 4 && y >= 4;
        REQUIRE(now[0] == was[0] + (lit ? 1.0f : 0.0f));
        REQUIRE(now[2] == was[2] + (lit ? 3.0f : 0.0f));
      }
  });
}

TEST_CASE("A launched body is where the shell ballistics put it", "[passes][physics_shader]") {
  GpuFolder folder;
  runWithScene(folder, 16, 16, [&](SceneFixture& s) {
    U_val scene = particleScene({launchOf(singleDrawProgram(), 5, 4, glm::vec3(3, 0, -2))});
    // Has to describe the same launch as the scene: the same place, a climb at 40, gravity and
    // drag. The two are worked out separately, one by the shader and one by advanceShellFlight,
    // and are meant to agree.
    shellBallistics::ShellFlightState start;
    start.pos[0] = 3;
    start.pos[2] = -2;
    start.vel[1] = 40;
    start.acc[1] = -9.8f;
    start.drag = 0.003f;
    // All three times lie within the launch's 4 s of flight, so what is captured is the shell's
    // own path before its break.
    for (float dt : {1.0f, 2.0f, 3.0f}) {
      INFO("t0 + " << dt);
      glm::vec3 p = capturePositions(s, scene, C_ParticleKind_Spark, 5.0 + dt)[0];
      shellBallistics::ShellFlightState expected = shellBallistics::advanceShellFlight(start, dt);
      REQUIRE(std::fabs(p.y - expected.pos[1]) < 0.01f);
      // The shell is sent straight up, so gravity and drag act along y alone and x and z keep
      // their starting values.
      REQUIRE(p.x == Approx(3.0f));
      REQUIRE(p.z == Approx(-2.0f));
    }
    // A static launch stays where it stands.
    U_val still = particleScene(
        {launchOf(singleDrawProgram(), 0, 10, glm::vec3(1, 2, 3), glm::vec3(0, 1, 0), 0.0, C_EmitFlag_MotionStatic)});
    // Compared exactly: the launch has an upward velocity of 1, but with the static flag nothing
    // may be added to its position, early or late in its 10 s.
    for (double t : {0.5, 4.0, 9.0})
      REQUIRE(capturePositions(s, still, C_ParticleKind_Spark, t)[0] == glm::vec3(1, 2, 3));
  });
}

TEST_CASE("A ring break's children lie on a circle in the vertical plane, 45 degrees apart",
          "[passes][physics_shader]") {
  GpuFolder folder;
  runWithScene(folder, 16, 16, [&](SceneFixture& s) {
    // The shell breaks at 2 and the capture is at 2.5, so the children have been spreading for
    // half a second.
    U_val scene = particleScene({launchOf(breakProgram(u"ring", 8, plainBreak()), 0, 2)});
    std::vector<glm::vec3> p = capturePositions(s, scene, C_ParticleKind_Spark, 2.5);
    REQUIRE(p.size() == 8);
    glm::vec3 centre(0);
    // The children stand evenly around the circle, so their mean is its centre, and movement they
    // share shifts the centre without changing the shape.
    for (const glm::vec3& q : p) centre += q / 8.0f;
    // The break point: the shell's place at its break, risen 2 s.
    shellBallistics::ShellFlightState start;
    start.vel[1] = 40;
    start.acc[1] = -9.8f;
    start.drag = 0.003f;
    // At the break the shell is still climbing, at about 40 - 9.8 * 2 = 20.4 before drag. The
    // children take on some of that, so the ring's centre has risen above the break point.
    REQUIRE(centre.y > shellBallistics::advanceShellFlight(start, 2.0f).pos[1]);
    const float radius = glm::length(p[0] - centre);
    // Rules out children that have not spread at all, for which the cosine below would divide by
    // zero.
    REQUIRE(radius > 5.0f);
    for (size_t i = 0; i < 8; ++i) {
      INFO("child " << i);
      glm::vec3 d = p[i] - centre;
      REQUIRE(std::fabs(d.z) < 1e-3f);
      REQUIRE(glm::length(d) == Approx(radius).epsilon(1e-4));
      // The remainder pairs the last child, 7, with child 0, so that the circle is checked all the
      // way round.
      glm::vec3 next = p[(i + 1) % 8] - centre;
      const float cosine = glm::dot(d, next) / (glm::length(d) * glm::length(next));
      // The cosine of 45 degrees is the square root of one half, about 0.7071; eight equal steps
      // of 45 make up the full 360.
      REQUIRE(cosine == Approx(std::sqrt(0.5f)).epsilon(1e-4));
    }
  });
}

TEST_CASE("Each rising motion has a visible path of its own, which disable-motion-paths straightens",
          "[passes][physics_shader]") {
  GpuFolder folder;
  runWithScene(folder, 16, 16, [&](SceneFixture& s) {
    std::shared_ptr<LifetimeProgram> program = singleDrawProgram();
    // Gives the place of the program's single particle at time t of a 5 s climb. With straight
    // set, the capture is told to leave out the motion paths.
    auto at = [&](int32_t flags, double t, bool straight = false) {
      return capturePositions(s,
                              particleScene({launchOf(program, 0, 5, glm::vec3(0), glm::vec3(0, 40, 0), 0.003, flags)}),
                              C_ParticleKind_Spark, t, straight)[0];
    };
    const glm::vec3 plain = at(0, 1.3);
    // Starts with the plain path, so each motion has to differ from the plain one as well as from
    // the motions tested before it. With five motions that makes 15 pairs.
    std::vector<glm::vec3> seen{plain};
    for (int32_t flags :
         {C_EmitFlag_Serpent, C_EmitFlag_Spinner, C_EmitFlag_Whirl, C_EmitFlag_Swimming, C_EmitFlag_Whistle}) {
      INFO("motion " << flags);
      const glm::vec3 moved = at(flags, 1.3);
      for (const glm::vec3& other : seen) REQUIRE(glm::length(moved - other) > 2e-3f);
      seen.push_back(moved);
      // The same flags with the motion paths disabled must lead back to the plain path, which
      // shows that the flag alone made the difference.
      REQUIRE(glm::length(at(flags, 1.3, true) - plain) < 1e-4f);
    }
  });
}

TEST_CASE("A spark's intensity follows its curve over its life, or loops it each second with flag 8",
          "[passes][physics_shader]") {
  GpuFolder folder;
  runWithScene(folder, 16, 16, [&](SceneFixture& s) {
    // Builds a fresh program for each call and returns the red part of the spark's colour. The id
    // from addSparkInfo goes into the draw instruction as a float, which is how the instruction
    // finds this spark's data.
    auto redAt = [&](int32_t sparkFlags, double age) {
      ProgramBuilder b;
      SparkInfo spark = redSpark();
      spark.aIntensityCurve = Vey_particleStaticData::C_Curve_Gaussian;
      spark.aSparkFlags = sparkFlags;
      int32_t id = b.infos().addSparkInfo(spark);
      // Standing still in front of the camera, so that only the curve
      // changes its light.
      U_val scene = particleScene({launchOf(b.kind(C_ParticleKind_Spark, 1, 0, {op(C_op_draw, float(id))}).done(), 0, 4,
                                            glm::vec3(0, 0, -10), glm::vec3(0, 1, 0), 0.0, C_EmitFlag_MotionStatic)});
      return captureVaryings(s, scene, C_ParticleKind_Spark, age, U_val::newArray({U_val(u"vSparkColor")}), 3)[0];
    };
    const float looped = redAt(C_SparkFlag_LoopingIntensity, 0.25);
    // Without this check, a spark that gave no light at all would pass the two comparisons that
    // follow.
    REQUIRE(looped > 0.0f);
    // The times 0.25, 1.25 and 2.25 lie at the same point of a one-second loop, so the light must
    // be equal.
    REQUIRE(redAt(C_SparkFlag_LoopingIntensity, 1.25) == Approx(looped).epsilon(1e-5));
    REQUIRE(redAt(C_SparkFlag_LoopingIntensity, 2.25) == Approx(looped).epsilon(1e-5));
    const float once = redAt(0, 0.25);
    // Without the loop the curve runs once: in a launch of 4 s, 0.25 is a sixteenth of the way and
    // 1.25 five sixteenths, so the light must differ.
    REQUIRE(std::fabs(redAt(0, 1.25) - once) > 1e-3f);
  });
}

TEST_CASE("A sub-pass whose program cannot be used is left out, and the program goes on", "[passes]") {
  GpuFolder folder;
  folder.breakFile("shader_sparkBillboardPoints.frag");
  runWithScene(folder, 16, 16, [&](SceneFixture& s) {
    ProgramBuilder b;
    for (int32_t kind = 1; kind < C_NumParticleKinds; ++kind) b.kind(kind, 1, 0, {op(C_op_draw, 64)});
    U_val scene = particleScene({launchOf(b.done(), 0, 10)});
    DrawParams frame = s.params(scene);
    frame.time = 1.0;
    // The same parameters serve as the frame's and the mirrored ones below, which does no harm
    // because the mirrored sub-passes are switched off.
    int32_t cursors[kParticleSubPassCount] = {};
    DrawRecorder draws;
    // Only the flames and the smoke are drawn; the sparks' cursors stay.
    REQUIRE(drawParticleSubPasses(s.renderer, s.cache, frame, frame, {false, false, true}, cursors, 100) == 2);
    REQUIRE(draws.count() == 2);
    // A sub-pass that cannot use its program visits no launch, so the cursors of the sparks at 0
    // and the trails at 2 stay put, while those of the flames at 6 and the smoke at 8 move on.
    REQUIRE(cursors[0] == 0);
    REQUIRE(cursors[2] == 0);
    REQUIRE(cursors[6] == 1);
    REQUIRE(cursors[8] == 1);
    REQUIRE(anyGlUseProgramFailed());
  });
}

namespace {

// Counts the draws made with either of two programs while it lives.
struct CapturedDraws {
  // Static because the observer has no capture to reach an object through. Both ids have to be
  // filled in before a counter is made, since the observer compares them with the program in use
  // at each draw.
  static inline GLuint programs[2] = {};
  static inline int32_t count = 0;
  CapturedDraws() {
    count = 0;
    setGlDrawObserver([](const char*, uint32_t, int32_t) {
      GLint current = 0;
      glad_glGetIntegerv(GL_CURRENT_PROGRAM, &current);
      if (GLuint(current) == programs[0] || GLuint(current) == programs[1]) ++count;
    });
  }
  // Takes the observer out again. It is set through the same call as DrawRecorder's, so the two
  // should not be alive at the same time.
  ~CapturedDraws() { setGlDrawObserver(nullptr); }
  // A copy's destructor would take the observer out while the original is still counting.
  CapturedDraws(const CapturedDraws&) = delete;
  CapturedDraws& operator=(const CapturedDraws&) = delete;
};

// What one rendering left behind: the texels of the three targets, all its draw calls, and how
// many of those were made with the programs that read the capture.
struct SubPassFrame {
  std::vector<float> base, reflect, aura;
  int32_t draws = 0, capturedDraws = 0;
};

}  // namespace

TEST_CASE("Sparks drawn again from their capture light the frame, its mirror and the auras as the physics does",
          "[passes]") {
  GpuFolder folder;
  folder.writeRenderConfig("[R_sparkSpriteMinPixels 2.0] [R_sparkAuraScale 3.0] [R_sparkAuraIntensity 0.5]");
  runWithScene(folder, 64, 48, [&](SceneFixture& s) {
    std::shared_ptr<FboInfo> reflect = s.target(S::reflect, S::base, 32, 24);
    std::shared_ptr<FboInfo> aura = s.target(S::n_main, S::aura, 16, 12);
    // Stars of varied radii breaking from the shell, each trailing sparks
    // released over its life; the first shell's stars are meteors.
    auto shell = [](int32_t starFlags) {
      ProgramBuilder b;
      SparkInfo star = redSpark();
      star.aRadiusGaussian = glm::vec2(0.4f, 0.15f);
      SparkInfo trail = redSpark();
      trail.aColor = glm::vec3(0.2f, 0.9f, 0.4f);
      const int32_t starId = b.infos().addSparkInfo(star), trailId = b.infos().addSparkInfo(trail);
      EmitterInfo burst = plainBreak();
      burst.aEmitFlags = starFlags;
      const int32_t breakId = b.infos().addEmitterInfo(burst);
      EmitterInfo shed;
      shed.aEmitLifetimeGaussian = glm::vec2(0.8f, 0.2f);
      shed.aEmitWindFrictionGaussian = glm::vec2(0.01f, 0.0f);
      shed.aEmitVelGaussian = glm::vec2(2.0f, 0.5f);
      shed.aEmitCurve = Vey_particleStaticData::C_Curve_Gaussian;
      const int32_t shedId = b.infos().addEmitterInfo(shed);
      constexpr int32_t kStars = 40, kTrails = 6;
      b.program->break_directions = breakPattern(U::internSymbol(u"sphere"), 1, kStars)[0];
      // Taken from the directions that the pattern really gave, not from the number asked for, so
      // the particle counts below match them even if the two differ.
      const int32_t stars = int32_t(b.program->break_directions.size());
      b.kind(C_ParticleKind_Spark, stars, 3.5f,
             {op(C_op_break_sphere, float(breakId), 1, 0), op(C_op_draw, float(starId))});
      // Six trailing sparks for each star, the ratio that the capture's counts are checked against
      // at the end.
      b.kind(C_ParticleKind_Trail, stars * kTrails, 3.5f,
             {op(C_op_break_sphere, float(breakId), kTrails, 0), op(C_op_emit, float(shedId), 1, kTrails),
              op(C_op_draw, float(trailId))});
      return b.done();
    };
    // The middle launch is not active at the frame's time: the last one's
    // sparks follow the first's in the capture.
    U_val scene = particleScene({launchOf(shell(C_EmitFlag_Meteor), 0, 1, glm::vec3(-20, 0, 0), glm::vec3(0, 20, 0)),
                                 launchOf(shell(0), 30, 1, glm::vec3(0, 0, 0), glm::vec3(0, 20, 0)),
                                 launchOf(shell(0), 0.2, 1, glm::vec3(20, 0, 0), glm::vec3(0, 20, 0))});
    scene.setAtKey(S::R_drawTrailSparkAuras.get(), U_val(true));
    DrawParams frame = s.params(scene);
    // The first shell broke at 1 and the last at 1.2, and their sparks live up to 3.5 s, so both
    // are active. The middle one starts only at 30.
    frame.time = 1.6;
    frame.viewMatrix = viewMatrix(U_dvec3{0, 0, 100}, U_fori::identity());
    frame.projectionMatrix = perspectiveMatrix(64.0f / 48.0f, 60.0f, 1.0f, 1000.0f);
    const DrawParams mirrored = mirroredDrawParams(frame);
    // The bool serves as the index too: slot 0 is the program for the sprites, slot 1 the one for
    // the auras.
    for (bool auras : {false, true})
      CapturedDraws::programs[auras] =
          s.renderer.programInfo(capturedSparkProgramFiles(auras), U_val())->getProgram()->id_;
    // Renders the same frame into three freshly cleared targets, with fresh cursors. A null
    // pointer means that each draw runs the physics; otherwise the captures are used. The targets
    // are read back before the next rendering clears them.
    auto render = [&](SparkCaptures* captures) {
      for (const std::shared_ptr<FboInfo>& target : {s.base, reflect, aura}) bindAndClearFbo(*target);
      CapturedDraws counted;
      int32_t cursors[kParticleSubPassCount] = {};
      SubPassFrame out;
      out.draws =
          drawParticleSubPasses(s.renderer, s.cache, frame, mirrored, {true, true, false}, cursors, 1000, captures);
      out.capturedDraws = CapturedDraws::count;
      out.base = s.base->readColorPixels(0);
      out.reflect = reflect->readColorPixels(0);
      out.aura = aura->readColorPixels(0);
      return out;
    };
    const SubPassFrame physics = render(nullptr);
    REQUIRE(physics.capturedDraws == 0);
    SparkCaptures captures;
    // Both captures are prepared for the frame's time before the rendering that fills and reads
    // them.
    for (int32_t kind : {C_ParticleKind_Spark, C_ParticleKind_Trail})
      prepareSparkCapture(*captures.of(kind), frame, kind);
    const SubPassFrame replayed = render(&captures);
    // Two active launches: their mirrored sprites and auras of both kinds
    // came from the capture, which holds every spark of theirs, the last
    // launch's after the first's.
    REQUIRE(replayed.capturedDraws == 8);
    REQUIRE(replayed.draws == physics.draws);
    SparkCapture& stars = *captures.of(C_ParticleKind_Spark);
    const int32_t perShell = shell(0)->programs[C_ParticleKind_Spark].n_particles;
    REQUIRE(stars.complete);
    REQUIRE(stars.used == 2 * perShell);
    // Where each launch's sparks begin in the capture, by launch index. The inactive one has -1
    // and takes up no room, so the third begins right after the first's.
    REQUIRE((stars.firsts == std::vector<int32_t>{0, -1, perShell}));
    REQUIRE(captures.of(C_ParticleKind_Trail)->complete);
    REQUIRE(captures.of(C_ParticleKind_Trail)->used == 6 * stars.used);
    for (const auto& [name, was, now] :
         {std::tuple{"frame", &physics.base, &replayed.base}, std::tuple{"mirror", &physics.reflect, &replayed.reflect},
          std::tuple{"auras", &physics.aura, &replayed.aura}}) {
      INFO(name);
      // Two black images would be equal as well, so the physics rendering must first be shown to
      // hold some light.
      double light = 0;
      for (float v : *was) light += double(v);
      REQUIRE(light > 0);
      // Exact equality, without a margin: sparks read from the capture must give the same float in
      // each channel as sparks worked out anew.
      REQUIRE(*now == *was);
    }

    // A definition changed under the capture: a launch it holds nothing of,
    // or more sparks than it holds, is left out of the reading draws.
    std::shared_ptr<Vey_particleDefinition> changed;
    // The pointer leads to the definition that the scene holds, so the changes below are seen by
    // the draw through frame, while the capture still describes the old state.
    REQUIRE(particleDefinitionFromVal(scene.getMapZ()->valAtKey(S::particle_definition.get()), &changed) == Ok);
    // Launch 1 is now active at 1.6, but the capture has -1 for it and so nothing to draw.
    changed->compiled_launches_[1].t0 = 0.5;
    // Launch 2 gets a program of its own with one star more than was captured; reading that many
    // would run past its share of the capture.
    changed->compiled_launches_[2].program = shell(0);
    changed->compiled_launches_[2].program->programs[C_ParticleKind_Spark].n_particles += 1;
    std::shared_ptr<HotReloadProgramInfo> reader = s.renderer.programInfo(capturedSparkProgramFiles(false), U_val());
    REQUIRE(s.renderer.useProgram(reader));
    bindFbo(*s.base);
    s.renderer.satisfyUniforms(reader, s.base, &frame);
    int32_t cursor = 0;
    DrawRecorder draws;
    // Launch 0 alone still matches the capture and is drawn with its own number of stars. The two
    // left out count as visited, so the cursor ends at 3.
    REQUIRE(drawLaunches(s.renderer, frame, C_ParticleKind_Spark, reader, cursor,
                         newParticleSubPassStep(s.renderer, ParticleSubPassStep::Sprites, scene), 100, &stars,
                         SparkCaptureUse::Read) == 1);
    REQUIRE(cursor == 3);
    REQUIRE(draws.count() == 1);
    REQUIRE(recordedDraws()[0].count == perShell);
  });
}
