// Frame tasks: an empty scene in one step, the progressive steps of a
// budget, the targets' sizes, the mirrored params, the render scene's
// contract, and the long exposure's sub-frames (each millisecond once, in
// an order that changes, with seeds of any sign, and the exposure brought
// into range), and an interface layer that draws nothing left out of the
// glow and the tone map, and auras that drew nothing left out of the frame.
#include <catch.hpp>

#include <algorithm>
#include <climits>
#include <cmath>

#include "../passes/particle_pass_support.h"
#include "render/models/k_render_scene_defaults.h"
#include "render/renderer/k_renderer.h"
#include "u/text/u_writer.h"

namespace {

U_val sceneWithout(const U_val& scene = U_val::newMap()) {
  scene.setAtKey(S::drawSmoke.get(), U_val(false));
  scene.setAtKey(S::drawReflections.get(), U_val(false));
  return scene;
}

// A camera 100 m south of the origin looking north.
void addCamera(const U_val& scene) {
  scene.setAtKey(S::cameraPos.get(), numbers({0, 0, 100}));
  scene.setAtKey(S::cameraOri.get(), U_val::newArray(1.0, 0.0, 0.0, 0.0));
  scene.setAtKey(S::camera_fovy.get(), U_val(60.0));
  scene.setAtKey(S::z_near.get(), U_val(1.0));
  scene.setAtKey(S::z_far.get(), U_val(1000.0));
}

std::shared_ptr<FboInfo> outputOf(const std::shared_ptr<U_task>& task) {
  std::shared_ptr<FboInfo> fbo;
  REQUIRE(fboInfoFromVal(task->state_[U_val(S::output_fbo.get())], &fbo) == Ok);
  return fbo;
}

std::shared_ptr<FboInfo> outputOf(const U_val& result) {
  std::shared_ptr<FboInfo> fbo;
  REQUIRE(fboInfoFromVal(result[U_val(S::output_fbo.get())], &fbo) == Ok);
  return fbo;
}

double sumOf(FboInfo& target) {
  double sum = 0;
  for (float f : target.readColorPixels(0)) sum += f;
  return sum;
}

// Steps the task one at a time; the number of the step that completed it.
int stepsToComplete(const std::shared_ptr<U_task>& task, int limit = 100000) {
  for (int n = 1; n <= limit; ++n)
    if (task->promise_->poll(1)) return n;
  return -1;
}

// A lifetime program of one spark kind with the given number of particles.
std::shared_ptr<LifetimeProgram> sparksOf(int32_t particles) {
  ProgramBuilder b;
  SparkInfo big = redSpark();
  big.aRadiusGaussian = glm::vec2(2.0f, 0.0f);
  int32_t spark = b.infos().addSparkInfo(big);
  return b.kind(C_ParticleKind_Spark, particles, 0, {op(C_op_draw, float(spark))}).done();
}

// A platform whose seeds are the given sequence, over and over.
class SeededPlatform : public RenderTestPlatform {
 public:
  SeededPlatform(const std::string& folder, std::vector<int32_t> seeds)
      : RenderTestPlatform(folder), seeds_(std::move(seeds)) {}
  int newRandomSeed() override { return seeds_[next_++ % seeds_.size()]; }

 private:
  std::vector<int32_t> seeds_;
  size_t next_ = 0;
};

// The particle counts of the draws of a long exposure whose window holds
// the 12 milliseconds 1989 to 2000, one launch per millisecond visible only
// then with 1 + (ms - 1989) particles: so each draw names its sub-frame.
// Also the accumulated counts as they grow.
struct ExposureRun {
  std::vector<int32_t> subFrames;
  std::vector<int32_t> counts;
};

ExposureRun runTwelveMilliseconds(SceneFixture& s) {
  std::vector<CompiledLaunch> launches;
  for (int32_t ms = 1989; ms <= 2000; ++ms)
    launches.push_back(launchOf(sparksOf(1 + ms - 1989), ms * 0.001, 0.0005, glm::vec3(0), glm::vec3(0), 0.0,
                                C_EmitFlag_MotionStatic));
  U_val scene = sceneWithout(particleScene(launches));
  addCamera(scene);
  scene.setAtKey(S::cameraExposureDuration.get(), U_val(0.0105));
  DrawParams params = s.params(scene);
  params.time = 2.0;
  ExposureRun run;
  DrawRecorder draws;
  std::shared_ptr<U_task> task = s.renderer.createFrameTask(params, s.cache);
  for (int n = 0; n < 10000 && !task->promise_->poll(1); ++n) {
    U_val count = task->state_.getMapZ()->valAtKey(S::accumulated_frame_count.get());
    if (count.isInt() && (run.counts.empty() || run.counts.back() != count.getIntZ()))
      run.counts.push_back(count.getIntZ());
  }
  REQUIRE(task->isComplete());
  for (const RecordedDraw& d : recordedDraws())
    if (d.mode == GL_POINTS) run.subFrames.push_back(1989 + d.count - 1);
  return run;
}

}  // namespace

TEST_CASE("A frame without particles, meshes or interface completes in one step on the cleared base target",
          "[frames]") {
  GpuFolder folder;
  runWithScene(folder, 32, 16, [&](SceneFixture& s) {
    // Something left in the base target from before: the frame clears it.
    fillTarget(*s.base, std::vector<float>(32 * 16 * 4, 3.0f));
    std::shared_ptr<U_task> first = s.renderer.createFrameTask(s.params(sceneWithout()), s.cache);
    REQUIRE(outputOf(first) == renderTargetAt(s.cache.getMapZ(), S::n_main.get(), S::base.get()));
    REQUIRE(first->state_[U_val(S::render_id.get())] == U_val(s.renderer.renderCount_));
    REQUIRE(stepsToComplete(first) == 1);
    REQUIRE(first->getResult().isOk());
    REQUIRE(first->getResult().value_.isUndefined());
    REQUIRE(sumOf(*outputOf(first)) == 0.0);
    REQUIRE_FALSE(first->state_.getMapZ()->containsKey(S::accumulated_frame_count.get()));

    std::shared_ptr<U_task> second = s.renderer.createFrameTask(s.params(sceneWithout()), s.cache);
    REQUIRE(second->state_[U_val(S::render_id.get())].getIntZ() ==
            first->state_[U_val(S::render_id.get())].getIntZ() + 1);
  });
}

TEST_CASE("With a budget of one draw call, k launches complete at step k + 1 and show the frame so far", "[frames]") {
  GpuFolder folder;
  folder.writeRenderConfig(
      "[R_progressive_render_draw_calls_per_step 1] [draw_spark_auras false] [draw_reflection false]");
  runWithScene(folder, 64, 64, [&](SceneFixture& s) {
    for (int k : {1, 3}) {
      INFO("launches " << k);
      std::vector<CompiledLaunch> launches;
      for (int i = 0; i < k; ++i)
        launches.push_back(
            launchOf(sparksOf(1), 0, 10, glm::vec3(-20 + 20 * i, 0, 0), glm::vec3(0), 0.0, C_EmitFlag_MotionStatic));
      U_val scene = sceneWithout(particleScene(launches));
      addCamera(scene);
      DrawParams params = s.params(scene);
      params.time = 1.0;
      std::shared_ptr<U_task> task = s.renderer.createFrameTask(params, s.cache);
      std::shared_ptr<FboInfo> out = outputOf(task);
      double before = 0;
      DrawRecorder draws;
      for (int step = 1; step <= k; ++step) {
        REQUIRE_FALSE(task->promise_->poll(1));
        INFO("draws " << draws.count());
        // Each step has drawn one more spark into the frame.
        double now = sumOf(*out);
        REQUIRE(now > before);
        before = now;
      }
      REQUIRE(task->promise_->poll(1));
      REQUIRE(sumOf(*out) == Approx(before));
    }
  });
}

TEST_CASE("A frame's own draw calls a step end it in fewer steps with the same picture", "[frames]") {
  GpuFolder folder;
  folder.writeRenderConfig(
      "[R_progressive_render_draw_calls_per_step 1] [draw_spark_auras true] [R_sparkSpriteMinPixels 2.0] "
      "[R_sparkAuraScale 4.0] [R_sparkAuraIntensity 0.5]");
  runWithScene(folder, 48, 32, [&](SceneFixture& s) {
    // Five launches, drawn as sprites and as auras: a step of three draw
    // calls ends within a sub-pass and the next step goes on from there.
    std::vector<CompiledLaunch> launches;
    for (int i = 0; i < 5; ++i)
      launches.push_back(launchOf(sparksOf(2), 0, 10, glm::vec3(-20 + 10 * i, 5 * (i % 2), 0), glm::vec3(0), 0.0,
                                  C_EmitFlag_MotionStatic));
    U_val scene = sceneWithout(particleScene(launches));
    addCamera(scene);
    auto frame = [&](int32_t perStep, int* steps) {
      DrawParams params = s.params(scene);
      params.time = 1.0;
      params.drawCallsPerStep = perStep;
      std::shared_ptr<U_task> task = s.renderer.createFrameTask(params, s.cache);
      *steps = stepsToComplete(task);
      return outputOf(task)->readColorPixels(0);
    };
    int settingSteps = 0, threeSteps = 0, allSteps = 0;
    const std::vector<float> bySetting = frame(0, &settingSteps);
    const std::vector<float> byThree = frame(3, &threeSteps);
    const std::vector<float> byAll = frame(1000, &allSteps);
    double light = 0;
    for (float f : bySetting) light += double(f);
    REQUIRE(light > 0);
    CHECK(byThree == bySetting);
    CHECK(byAll == bySetting);
    // Ten draw calls or more: one a step, then three, then all in one.
    CHECK(settingSteps >= 11);
    CHECK(threeSteps < settingSteps);
    CHECK(threeSteps > 1);
    CHECK(allSteps == 1);
  });
}

TEST_CASE("The aura and reflection targets follow their down-sample shifts", "[frames]") {
  GpuFolder folder;
  folder.writeRenderConfig("[spark_aura_downsamples 1] [reflection_downsamples 1]");
  runWithScene(folder, 100, 50, [&](SceneFixture& s) {
    U_val scene = sceneWithout();
    scene.setAtKey(S::drawReflections.get(), U_val(true));
    // A line in the interface layer, whose glow target is of the frame's size.
    std::vector<float> v;
    pushLineVertex(v, -40, 0, 0, 4, 0, 0);
    pushLineVertex(v, 40, 0, 0, 4, 0, 0);
    scene.setAtKey(S::ui3d.get(), uiNode(S::lines, bufferOf(v)));
    std::shared_ptr<U_task> task = s.renderer.createFrameTask(s.params(scene), s.cache);
    U_map* cache = s.cache.getMapZ();
    std::shared_ptr<FboInfo> aura = renderTargetAt(cache, S::n_main.get(), S::aura.get());
    std::shared_ptr<FboInfo> reflect = renderTargetAt(cache, S::reflect.get(), S::base.get());
    CHECK(aura->width_ == 64);
    CHECK(aura->height_ == 64);
    CHECK(reflect->width_ == 50);
    CHECK(reflect->height_ == 25);
    CHECK(renderTargetAt(cache, S::n_main.get(), S::small_blur_out.get())->width_ == 100);
    REQUIRE(stepsToComplete(task) == 1);
  });
}

TEST_CASE("The mirrored params flip the winding and see the point mirrored in y = -0.5", "[frames]") {
  DrawParams params;
  params.frontFace = GL_CW;
  CHECK(mirroredDrawParams(params).frontFace == GL_CCW);
  params.frontFace = GL_CCW;
  DrawParams mirrored = mirroredDrawParams(params);
  CHECK(mirrored.frontFace == GL_CW);
  CHECK(mirrored.isInReflection);
  params.viewMatrix = viewMatrix(U_dvec3{3, 40, 200}, U_fori{0.96, 0.2, 0.1, 0.05});
  params.projectionMatrix = perspectiveMatrix(1.5f, 60.0f, 1.0f, 1000.0f);
  mirrored = mirroredDrawParams(params);
  for (glm::vec3 p : {glm::vec3(0, 0, 0), glm::vec3(10, 20, -30), glm::vec3(-5, -0.5f, 7)}) {
    glm::vec4 seen = params.projectionMatrix * mirrored.viewMatrix * glm::vec4(p, 1);
    glm::vec4 direct = params.projectionMatrix * params.viewMatrix * glm::vec4(p.x, -1 - p.y, p.z, 1);
    for (int c = 0; c < 4; ++c) CHECK(seen[c] == Approx(direct[c]).margin(1e-3));
  }
}

TEST_CASE("A render scene without drawSmoke stops the program while smoke is on", "[frames]") {
  GpuFolder folder;
  checkStopsWithGl(
      [&] {
        K_platformHolder<RenderTestPlatform> platform(new RenderTestPlatform(folder.root()));
        SceneFixture s(platform.get(), 8, 8);
        U_val scene = U_val::newMap({S::drawReflections.get(), U_val(false)});
        s.renderer.createFrameTask(s.params(scene), s.cache);
      },
      "U_val::operator[] key");
}

TEST_CASE("A long exposure's window is its whole milliseconds, truncated", "[frames]") {
  CHECK(longExposureMilliseconds(1.0007, 0.0003) == std::vector<int32_t>{1000});
  std::vector<int32_t> twelve = longExposureMilliseconds(2.0, 0.0105);
  REQUIRE(twelve.size() == 12);
  CHECK(twelve.front() == 1989);
  CHECK(twelve.back() == 2000);
  CHECK(longExposureMilliseconds(2.0, 2.0).size() == 2001);
  CHECK(longExposureMilliseconds(5.0, -0.5).empty());
  CHECK(longExposureMilliseconds(20.0, 10.0).size() == 10001);
}

TEST_CASE("A long exposure renders each millisecond once, in random order, and counts them", "[frames]") {
  GpuFolder folder;
  runWithScene(folder, 16, 16, [&](SceneFixture& s) {
    // One sub-frame: 1.0007 s less 0.3 ms is the millisecond 1000.
    U_val scene = sceneWithout(
        particleScene({launchOf(sparksOf(1), 1.0, 0.0002, glm::vec3(0), glm::vec3(0), 0.0, C_EmitFlag_MotionStatic),
                       launchOf(sparksOf(2), 1.0005, 0.01, glm::vec3(0), glm::vec3(0), 0.0, C_EmitFlag_MotionStatic)}));
    addCamera(scene);
    scene.setAtKey(S::cameraExposureDuration.get(), U_val(0.0003));
    DrawParams params = s.params(scene);
    params.time = 1.0007;
    const int32_t framesBefore = s.renderer.renderCount_;
    DrawRecorder draws;
    std::shared_ptr<U_task> task = s.renderer.createFrameTask(params, s.cache);
    REQUIRE(outputOf(task) == renderTargetAt(s.cache.getMapZ(), S::n_main.get(), S::accum.get()));
    REQUIRE(U::waitForTask(task).isOk());
    CHECK(s.renderer.renderCount_ == framesBefore + 1);
    CHECK(task->state_[U_val(S::accumulated_frame_count.get())] == U_val(1));
    size_t pointDraws = 0;
    for (const RecordedDraw& d : recordedDraws())
      if (d.mode == GL_POINTS) {
        ++pointDraws;
        CHECK(d.count == 1);
      }
    CHECK(pointDraws == 1);
    draws.clear();

    ExposureRun first = runTwelveMilliseconds(s);
    ExposureRun second = runTwelveMilliseconds(s);
    std::vector<int32_t> expected;
    for (int32_t ms = 1989; ms <= 2000; ++ms) expected.push_back(ms);
    std::vector<int32_t> counts;
    for (int32_t n = 1; n <= 12; ++n) counts.push_back(n);
    for (const ExposureRun* run : {&first, &second}) {
      std::vector<int32_t> sorted = run->subFrames;
      std::sort(sorted.begin(), sorted.end());
      CHECK(sorted == expected);
      CHECK(run->counts == counts);
    }
    CHECK(first.subFrames != expected);
    CHECK(first.subFrames != second.subFrames);
  });
}

TEST_CASE("Seeds of any sign choose a sub-frame inside the list", "[frames]") {
  GpuFolder folder;
  runWithGl([&] {
    // After the millisecond clock wraps the seed is negative.
    K_platformHolder<SeededPlatform> platform(
        new SeededPlatform(folder.root(), {INT32_MIN, -1, -7, INT32_MIN + 5, -123456789}));
    SceneFixture s(platform.get(), 16, 16);
    ExposureRun run = runTwelveMilliseconds(s);
    std::sort(run.subFrames.begin(), run.subFrames.end());
    REQUIRE(run.subFrames.size() == 12);
    for (int32_t i = 0; i < 12; ++i) CHECK(run.subFrames[size_t(i)] == 1989 + i);
  });
}

TEST_CASE("A negative exposure completes at once on the cleared target; one out of range is brought in", "[frames]") {
  GpuFolder folder;
  std::vector<std::string> lines = runWithScene(folder, 16, 16, [&](SceneFixture& s) {
    U_val scene = sceneWithout();
    scene.setAtKey(S::cameraExposureDuration.get(), U_val(-0.25));
    std::shared_ptr<U_task> task = s.renderer.createFrameTask(s.params(scene), s.cache);
    std::shared_ptr<FboInfo> accum = outputOf(task);
    fillTarget(*accum, std::vector<float>(16 * 16 * 4, 0.0f));
    REQUIRE(stepsToComplete(task) == 1);
    REQUIRE(sumOf(*accum) == 0.0);
    REQUIRE_FALSE(task->state_.getMapZ()->containsKey(S::accumulated_frame_count.get()));

    // A NaN from a show file renders the one millisecond at the frame's time.
    scene.setAtKey(S::cameraExposureDuration.get(), U_val(std::nan("")));
    task = s.renderer.createFrameTask(s.params(scene), s.cache);
    REQUIRE(U::waitForTask(task).isOk());
    CHECK(task->state_[U_val(S::accumulated_frame_count.get())] == U_val(1));
    // A huge one is cut to 10 s: the task starts without making millions.
    scene.setAtKey(S::cameraExposureDuration.get(), U_val(1e300));
    task = s.renderer.createFrameTask(s.params(scene), s.cache);
    REQUIRE_FALSE(task->promise_->poll(3));
  });
  CHECK(hasLineContaining(lines, "is no number; taken as 0"));
  CHECK(hasLineContaining(lines, "is out of range; taken as 10"));
}

TEST_CASE("Auras that drew nothing are not added, and a frame after lit auras shows none of their glow", "[frames]") {
  GpuFolder folder;
  folder.writeRenderConfig(
      "[draw_spark_auras true] [spark_aura_mag_filter GL_NEAREST_] [R_sparkSpriteMinPixels 2.0] [R_sparkAuraScale 4.0] "
      "[R_sparkAuraIntensity 0.5] "
      "[R_progressive_render_draw_calls_per_step 100]");
  runWithScene(folder, 32, 32, [&](SceneFixture& s) {
    // One wide spark in front of the camera, alive in the launch's first
    // second only.
    U_val scene = sceneWithout(
        particleScene({launchOf(sparksOf(1), 0, 1, glm::vec3(0), glm::vec3(0), 0.0, C_EmitFlag_MotionStatic)}));
    addCamera(scene);
    U_map* cache = s.cache.getMapZ();
    auto blank = [&] { return cache->valAtKey(Renderer::blankAuraKey()).isTruthy(); };
    // The frame at the time: its picture and its full-frame draws (the
    // aura addition's strip among them).
    auto frame = [&](double time, std::vector<float>* picture) {
      DrawParams params = s.params(scene);
      params.time = time;
      DrawRecorder draws;
      std::shared_ptr<U_task> task = s.renderer.createFrameTask(params, s.cache);
      REQUIRE(U::waitForTask(task).isOk());
      *picture = outputOf(task)->readColorPixels(0);
      size_t strips = 0;
      for (const RecordedDraw& d : recordedDraws()) strips += d.mode == GL_TRIANGLE_STRIP ? 1 : 0;
      return strips;
    };
    auto light = [](const std::vector<float>& picture) {
      double sum = 0;
      for (float f : picture) sum += double(f);
      return sum;
    };
    std::vector<float> lit, dark, darkAgain, litAgain;
    const size_t litStrips = frame(0.5, &lit);
    std::shared_ptr<FboInfo> aura = renderTargetAt(cache, S::n_main.get(), S::aura.get());
    REQUIRE(aura);
    CHECK_FALSE(blank());
    CHECK(sumOf(*aura) > 0);
    CHECK(light(lit) > 0);
    CHECK(litStrips >= 1);
    // The spark has died: the aura target is cleared, nothing is added, and
    // no glow of the lit frame is left in the picture.
    const size_t darkStrips = frame(5.0, &dark);
    CHECK(blank());
    CHECK(sumOf(*aura) == 0.0);
    CHECK(light(dark) == 0.0);
    CHECK(darkStrips == litStrips - 1);
    // Dark again, on a target known to hold its clear.
    frame(5.0, &darkAgain);
    CHECK(darkAgain == dark);
    // Lit again: the auras are drawn and added as the first time.
    frame(0.5, &litAgain);
    CHECK_FALSE(blank());
    CHECK(litAgain == lit);
  });
}

TEST_CASE("A frame whose interface layer cannot be drawn still completes, without its glow", "[frames]") {
  GpuFolder folder;
  folder.breakFile("shader_line.frag");
  runWithScene(folder, 16, 16, [&](SceneFixture& s) {
    std::shared_ptr<U_task> task = s.renderer.createFrameTask(s.params(sceneWithout()), s.cache);
    REQUIRE(stepsToComplete(task) == 1);
    REQUIRE_FALSE(s.cache.getMapZ()->valAtKey(S::n_main.get()).getMapZ()->containsKey(S::ui3d.get()));
    // The failed use is left for the tone map, which shows its signal.
    std::vector<float> out =
        outputOf(s.renderer.tonemap(s.cache, task->state_[U_val(S::output_fbo.get())], U_val(1.0), 1.0))
            ->readColorPixels(0);
    CHECK(texel(out, 16, 8, 8)[2] == 1.0f);
  });
}

TEST_CASE("A frame whose interface layer draws nothing leaves it and its glow out, with the same picture", "[frames]") {
  GpuFolder folder;
  folder.writeRenderConfig("[small_blur_config {[stages [{[t BlurStage] [downsamples 1] [radius 3.0] [tint 0.6]}]]}]");
  runWithScene(folder, 32, 32, [&](SceneFixture& s) {
    // A red line across the middle, 100 m ahead of the camera.
    std::vector<float> v;
    pushLineVertex(v, -40, 0, 0, 4, 0, 0);
    pushLineVertex(v, 40, 0, 0, 4, 0, 0);
    const U_val line = uiNode(S::lines, bufferOf(v));
    U_map* cache = s.cache.getMapZ();
    auto frame = [&](const U_val& ui, std::vector<float>* picture) {
      U_val scene = sceneWithout();
      addCamera(scene);
      scene.setAtKey(S::ui3d.get(), ui);
      DrawRecorder draws;
      std::shared_ptr<U_task> task = s.renderer.createFrameTask(s.params(scene), s.cache);
      REQUIRE(U::waitForTask(task).isOk());
      const size_t made = draws.count();
      // The inputs a canvas hands the tone map: the frame, the layer, its glow.
      U_val inputs = U_val::newArray({task->state_[U_val(S::output_fbo.get())]});
      for (U_symbol* name : {S::ui3d.get(), S::small_blur_out.get()})
        inputs.push(U_val::access(U_val(), s.cache, U_val(S::n_main.get()), U_val(name))[3]);
      *picture = outputOf(s.renderer.tonemap(s.cache, inputs, numbers({1, 1, 1}), 1.0))->readColorPixels(0);
      return made;
    };
    std::vector<float> lit, blank, litAgain;
    const size_t litDraws = frame(line, &lit);
    CHECK_FALSE(cache->valAtKey(Renderer::blankUi3dKey()).isTruthy());
    const double glow = sumOf(*renderTargetAt(cache, S::n_main.get(), S::small_blur_out.get()));
    CHECK(glow > 0);
    // Nothing in the tree: no blur, and the picture is the frame's alone.
    const size_t blankDraws = frame(U_val::newMap(), &blank);
    CHECK(cache->valAtKey(Renderer::blankUi3dKey()).isTruthy());
    CHECK(blankDraws < litDraws);
    // The same inputs tone-mapped where nothing is known blank: the same
    // picture, so leaving them out changed nothing (and no glow of the
    // earlier line was left in it).
    U_val scratch = U_val::newMap();
    U_val all = U_val::newArray();
    for (U_symbol* name : {S::base.get(), S::ui3d.get(), S::small_blur_out.get()})
      all.push(U_val::access(U_val(), s.cache, U_val(S::n_main.get()), U_val(name))[3]);
    CHECK(outputOf(s.renderer.tonemap(scratch, all, numbers({1, 1, 1}), 1.0))->readColorPixels(0) == blank);
    double blankSum = 0, litSum = 0;
    for (float f : blank) blankSum += f;
    for (float f : lit) litSum += f;
    CHECK(blankSum < litSum);
    // Blank again, on a layer and glow already known to hold their clear.
    std::vector<float> blankAgain;
    frame(U_val::newMap(), &blankAgain);
    CHECK(blankAgain == blank);
    // The line back: its layer and glow are drawn and added again.
    frame(line, &litAgain);
    CHECK_FALSE(cache->valAtKey(Renderer::blankUi3dKey()).isTruthy());
    CHECK(litAgain == lit);
  });
}

TEST_CASE("A layer that has had nothing to draw gets no target and no glow, with the frame's own picture", "[frames]") {
  // Empty groups and lists and a disabled transform over a line draw
  // nothing: a movie's or an icon's frames (written to files) make neither
  // target (two frames of floats with their depth); a canvas's make both
  // from the first frame, as the blank-layer test shows. The first frame with a line makes them,
  // and a blank frame after it keeps them, holding their clear.
  GpuFolder folder;
  folder.writeRenderConfig("[small_blur_config {[stages [{[t BlurStage] [downsamples 1] [radius 3.0] [tint 0.6]}]]}]");
  runWithScene(folder, 32, 32, [&](SceneFixture& s) {
    std::vector<float> v;
    pushLineVertex(v, -40, 0, 0, 4, 0, 0);
    pushLineVertex(v, 40, 0, 0, 4, 0, 0);
    const U_val line = uiNode(S::lines, bufferOf(v));
    const U_val disabled =
        U_val::newMap({S::t.get(), U_val(S::transform.get()), S::disabled.get(), U_val(true), S::child.get(), line});
    const U_val nothing = U_val::newArray({U_val::newMap(), U_val::newArray(), disabled});
    U_map* cache = s.cache.getMapZ();
    auto kept = [&](U_symbol* name) {
      return U_val::access(U_val(), s.cache, U_val(S::n_main.get()), U_val(name)).isArray();
    };
    // The picture as a canvas makes it: the frame, and the layer and its
    // glow where they are kept.
    auto frame = [&](const U_val& ui) {
      U_val scene = sceneWithout();
      addCamera(scene);
      scene.setAtKey(S::ui3d.get(), ui);
      DrawParams params = s.params(scene);
      params.layerTargetsWhenDrawn = true;
      std::shared_ptr<U_task> task = s.renderer.createFrameTask(params, s.cache);
      REQUIRE(U::waitForTask(task).isOk());
      U_val inputs = U_val::newArray({task->state_[U_val(S::output_fbo.get())]});
      U_val scales = numbers({1});
      for (U_symbol* name : {S::ui3d.get(), S::small_blur_out.get()}) {
        if (!kept(name)) continue;
        inputs.push(U_val::access(U_val(), s.cache, U_val(S::n_main.get()), U_val(name))[3]);
        scales.push(U_val(1.0));
      }
      return outputOf(s.renderer.tonemap(s.cache, inputs, scales, 1.0))->readColorPixels(0);
    };
    const std::vector<float> none = frame(nothing);
    CHECK(cache->valAtKey(Renderer::blankUi3dKey()).isTruthy());
    CHECK_FALSE(kept(S::ui3d.get()));
    CHECK_FALSE(kept(S::small_blur_out.get()));
    // The frame beside a layer and a glow of zeros tone-maps to the same
    // picture: leaving them out changed nothing.
    U_val all = U_val::newArray({U_val::access(U_val(), s.cache, U_val(S::n_main.get()), U_val(S::base.get()))[3]});
    for (const char16_t* name : {u"zero layer", u"zero glow"}) {
      auto zeros = std::make_shared<FboInfo>();
      zeros->allocate(name, 32, 32, GL_RGBA32F);
      fillTarget(*zeros, std::vector<float>(32 * 32 * 4, 0.0f));
      all.push(U_val(zeros));
    }
    U_val scratch = U_val::newMap();
    CHECK(outputOf(s.renderer.tonemap(scratch, all, numbers({1, 1, 1}), 1.0))->readColorPixels(0) == none);
    // A line: both are made, and the line and its glow are in the picture.
    const std::vector<float> lit = frame(line);
    CHECK(kept(S::ui3d.get()));
    CHECK(kept(S::small_blur_out.get()));
    CHECK(sumOf(*renderTargetAt(cache, S::n_main.get(), S::small_blur_out.get())) > 0);
    CHECK(lit != none);
    // Nothing to draw again: they are kept, holding their clear, and the
    // picture is the first one.
    CHECK(frame(nothing) == none);
    CHECK(kept(S::ui3d.get()));
    CHECK(sumOf(*renderTargetAt(cache, S::n_main.get(), S::small_blur_out.get())) == 0);
  });
}

TEST_CASE("With log_scene on, a frame logs its render scene in the pretty form and puts the form back", "[frames]") {
  GpuFolder folder;
  folder.writeRenderConfig("[log_scene true]");
  std::vector<std::string> lines = runWithScene(folder, 8, 8, [&](SceneFixture& s) {
    U::setPrintPretty(0);
    U_val scene = sceneWithout();
    addCamera(scene);
    s.renderer.createFrameTask(s.params(scene), s.cache);
    REQUIRE_FALSE(U::printPretty());
  });
  // One entry a line, each after the first indented by one.
  auto header = std::find(lines.begin(), lines.end(), "Render::createRenderSceneTask() drawParams.render_scene:");
  REQUIRE(lines.end() - header >= 3);
  CHECK(header[1] == "{[drawSmoke false] ");
  CHECK(header[2] == " [drawReflections false] ");
}
