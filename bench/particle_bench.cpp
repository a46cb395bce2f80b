// The particle pass's frames per second on EGL surfaceless GL (no display
// needed): frames of 1280 x 720 showing N spark particles, N / 1000 launches
// of a 1000-star sphere break seen mid-burst from 300 m. Each frame is a
// frame task polled to completion with a draw-call budget as large as the
// launches, then the tone map and glFinish. Prints the median frames per
// second of 20 frames after 3 warm-ups for each N and, beside it in the
// same run, the reference: a bare additive point-sprite fill of the same
// count and sizes (each spark's smallest sprite into a frame-sized target
// and, when auras are on, its aura into the aura target), the frame rate a
// trivial shader gets from the same pixels, and the particle frame's rate
// as a share of it. Targets: up to 10,000 sparks at least 30 frames a
// second; from 100,000 on at least 0.8 of the bare fill's rate (a frame
// of few sparks is mostly the frame's fixed passes, which the bare fill
// does not have). Run with env -u DISPLAY:
//   particle_bench [N ...]      (default 10000 100000 1000000)
// The application folder is a scratch folder that links the source tree's
// gpu and textures folders and holds the shipped render configuration with
// the larger budget. With PARTICLE_BENCH_PHASES set, each frame also waits
// for the graphics work after its preparation and after its particle steps,
// and the medians of the three phases (preparation, particle steps, tone
// map) are printed before the frame rate: slower frames, but where the time
// goes.
#include <glad/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "k/files/k_posix_files.h"
#include "k/platform/desktop/k_gl_context.h"
#include "k/platform/k_platform_api.h"
#include "k/platform/k_platform_services.h"
#include "render/definitions/vey_particle_definition.h"
#include "render/gl/k_fbo_info.h"
#include "render/models/k_render_scene_defaults.h"
#include "render/particles/vey_lifetime_program.h"
#include "render/particles/vey_particle_infos.h"
#include "render/particles/vey_particle_kinds.h"
#include "render/particles/vey_particle_static_data.h"
#include "render/renderer/k_renderer.h"
#include "u/base/u_log.h"
#include "u/script/u_task.h"
#include "u/text/u_string.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

namespace {

constexpr int32_t kWidth = 1280, kHeight = 720;
constexpr int32_t kStars = 1000;

class BenchPlatform : public K_platformApi {
 public:
  explicit BenchPlatform(const std::string& folder) : folder_(U_string::fromUtf8String(folder)) {}
  const char16_t* appDirectoryPath() override { return folder_.c_str(); }
  int uncachedFileModTime(uint64_t* out, const char16_t* pathname) override { return K_posix::modTime(out, pathname); }

 private:
  std::u16string folder_;
};

// A number of the shipped render configuration's text ("[key value]"), or
// the default when the key is not there.
double configNumber(const std::string& text, const std::string& key, double dflt) {
  const size_t at = text.find("[" + key + " ");
  return at == std::string::npos ? dflt : std::atof(text.c_str() + at + key.size() + 2);
}

bool configTrue(const std::string& text, const std::string& key) {
  return text.find("[" + key + " true]") != std::string::npos;
}

// The scratch application folder; the budget is the larger of the launches.
std::string makeAppFolder(int32_t budget, std::string* config) {
  namespace fs = std::filesystem;
  fs::path folder = fs::temp_directory_path() / ("particle_bench_" + std::to_string(budget));
  fs::remove_all(folder);
  fs::create_directories(folder / "app");
  fs::create_directory_symlink(fs::path(CORVEL_SOURCE_DIR) / "gpu", folder / "gpu");
  fs::create_directory_symlink(fs::path(CORVEL_SOURCE_DIR) / "textures", folder / "textures");
  std::ifstream in(fs::path(CORVEL_SOURCE_DIR) / "app" / "render_config.txt");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string key = "[R_progressive_render_draw_calls_per_step 1]";
  size_t at = text.find(key);
  if (at != std::string::npos)
    text.replace(at, key.size(), "[R_progressive_render_draw_calls_per_step " + std::to_string(budget) + "]");
  std::ofstream(folder / "app" / "render_config.txt") << text;
  *config = text;
  return folder.string();
}

// A 1000-star sphere break of white sparks, the stars living 4 s.
std::shared_ptr<LifetimeProgram> sphereBreak() {
  auto program = std::make_shared<LifetimeProgram>();
  program->infos_block_manager = std::make_shared<InfosBlockManager>();
  SparkInfo spark;
  spark.aColor = glm::vec3(1, 0.8f, 0.6f);
  spark.aSparkScaleIntensity = 1.0f;
  spark.aRadiusGaussian = glm::vec2(0.1f, 0.0f);
  spark.aIntensityCurve = Vey_particleStaticData::C_Curve_One;
  const int32_t sparkId = program->infos_block_manager->addSparkInfo(spark);
  EmitterInfo burst;
  burst.aEmitLifetimeGaussian = glm::vec2(4.0f, 0.0f);
  burst.aEmitWindFrictionGaussian = glm::vec2(0.5f, 0.0f);
  burst.aEmitVelGaussian = glm::vec2(40.0f, 0.0f);
  burst.aEmitStyle = C_EmitStyle_Break;
  const int32_t breakId = program->infos_block_manager->addEmitterInfo(burst);
  program->break_directions = breakPattern(U::internSymbol(u"sphere"), 1, kStars)[0];
  LifetimeProgram::ParticleProgram& row = program->programs[C_ParticleKind_Spark];
  row.n_particles = int32_t(program->break_directions.size());
  row.max_child_duration = 4.0f;
  row.instructions = {LifetimeProgram::Instruction{float(C_op_break_sphere), float(breakId), 1, 0},
                      LifetimeProgram::Instruction{float(C_op_draw), float(sparkId), 0, 0}};
  program->uploadBuffers();
  return program;
}

// The render scene of count launches side by side, breaking at 1 s.
U_val sceneOf(int32_t launches, const std::shared_ptr<LifetimeProgram>& program) {
  std::shared_ptr<Vey_particleDefinition> definition = Vey_particleDefinition::make();
  definition->particle_static_data_ = std::make_shared<Vey_particleStaticData>();
  for (int32_t i = 0; i < launches; ++i) {
    CompiledLaunch launch;
    launch.randomSeed = 1000 + i;
    launch.pos = glm::vec3(float(i % 40) * 10.0f - 200.0f, 0, -float(i / 40) * 10.0f);
    launch.vel = glm::vec3(0, 40, 0);
    launch.t0 = 0;
    launch.duration = 1.0;
    launch.windFriction = 0.003;
    launch.gravityFactor = 1.0;
    launch.program = program;
    definition->compiled_launches_.push_back(launch);
  }
  U_val scene = newDefaultRenderScene();
  scene.setAtKey(S::particle_definition.get(), U_val(definition));
  scene.setAtKey(S::drawSmoke.get(), U_val(false));
  scene.setAtKey(S::drawReflections.get(), U_val(false));
  scene.setAtKey(S::cameraPos.get(), U_val::newArray({U_val(0.0), U_val(40.0), U_val(300.0)}));
  return scene;
}

// The processor time of the calling thread, which a software renderer's
// vertex stages use.
double threadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

double framesPerSecond(Renderer& renderer, const U_val& scene, const U_val& cache) {
  DrawParams params((uint64_t(uint32_t(kHeight)) << 32) | uint32_t(kWidth));
  params.render_scene = scene;
  params.time = 2.0;  // a second into the burst
  std::vector<double> seconds;
  // The frame's preparation, its particle steps and its tone map.
  const bool phases = std::getenv("PARTICLE_BENCH_PHASES") != nullptr;
  std::vector<double> phaseSeconds[3], threadSeconds;
  for (int frame = 0; frame < 23; ++frame) {
    const double start = U::nowSeconds(), threadStart = threadCpuSeconds();
    std::shared_ptr<U_task> task = renderer.createFrameTask(params, cache);
    if (phases) glFinish();
    const double prepared = U::nowSeconds();
    while (!task->promise_->poll(1000)) {}
    if (phases) glFinish();
    const double drawn = U::nowSeconds();
    renderer.tonemap(cache, task->state_[U_val(S::output_fbo.get())], U_val(1.0), 1.0);
    glFinish();
    const double end = U::nowSeconds();
    if (frame < 3) continue;
    threadSeconds.push_back(threadCpuSeconds() - threadStart);
    seconds.push_back(end - start);
    phaseSeconds[0].push_back(prepared - start);
    phaseSeconds[1].push_back(drawn - prepared);
    phaseSeconds[2].push_back(end - drawn);
  }
  if (phases) {
    for (std::vector<double>& phase : phaseSeconds) std::sort(phase.begin(), phase.end());
    std::sort(threadSeconds.begin(), threadSeconds.end());
    const size_t middle = seconds.size() / 2;
    std::printf(
        "  medians: preparation %.1f ms, particle steps %.1f ms, tone map %.1f ms; this thread's processor time "
        "%.1f ms a frame (the vertex stages run here)\n",
        phaseSeconds[0][middle] * 1e3, phaseSeconds[1][middle] * 1e3, phaseSeconds[2][middle] * 1e3,
        threadSeconds[middle] * 1e3);
  }
  std::sort(seconds.begin(), seconds.end());
  return 1.0 / seconds[seconds.size() / 2];
}

// The reference fill: n points of the given sides in pixels, spread over
// the middle of the picture, added with a Gaussian fall-off into cleared
// floating-point targets, with a program of its own and one draw call each.
class BareFill {
 public:
  BareFill(int32_t sprite, int32_t aura, uint32_t auraShift) : sprite_(sprite), aura_(aura) {
    const char* vertex =
        "#version 330 core\n"
        "uniform float uPixels;\n"
        "void main() {\n"
        "  float i = float(gl_VertexID);\n"
        "  gl_Position = vec4(fract(i * 0.6180340) * 1.2 - 0.6, fract(i * 0.7548777) * 1.2 - 0.6, 0.5, 1.0);\n"
        "  gl_PointSize = uPixels;\n"
        "}\n";
    const char* fragment =
        "#version 330 core\n"
        "out vec4 fragColor;\n"
        "void main() {\n"
        "  vec2 p = gl_PointCoord * 2.0 - 1.0;\n"
        "  float d2 = dot(p, p);\n"
        "  if (d2 > 1.0) discard;\n"
        "  fragColor = vec4(vec3(0.01 * exp(-4.0 * d2)), 0.0);\n"
        "}\n";
    program_ = glCreateProgram();
    for (auto [kind, source] : {std::pair{GL_VERTEX_SHADER, vertex}, std::pair{GL_FRAGMENT_SHADER, fragment}}) {
      GLuint shader = glCreateShader(kind);
      glShaderSource(shader, 1, &source, nullptr);
      glCompileShader(shader);
      glAttachShader(program_, shader);
      glDeleteShader(shader);
    }
    glLinkProgram(program_);
    GLint linked = 0;
    glGetProgramiv(program_, GL_LINK_STATUS, &linked);
    if (!linked) std::fprintf(stderr, "the reference fill's program did not link\n");
    pixelsAt_ = glGetUniformLocation(program_, "uPixels");
    glGenVertexArrays(1, &vao_);
    base_.allocate(u"bare_fill_base", kWidth, kHeight, GL_RGBA32F);
    if (aura_ > 0)
      auraTarget_.allocate(u"bare_fill_aura", std::max(64, kWidth >> auraShift), std::max(64, kHeight >> auraShift),
                           GL_RGBA32F);
  }
  ~BareFill() {
    glDeleteProgram(program_);
    glDeleteVertexArrays(1, &vao_);
  }

  // The median frames per second of 20 fills of n points after 3 warm-ups.
  double framesPerSecond(int32_t n) {
    std::vector<double> seconds;
    for (int frame = 0; frame < 23; ++frame) {
      const double start = U::nowSeconds();
      glUseProgram(program_);
      glBindVertexArray(vao_);
      glEnable(GL_PROGRAM_POINT_SIZE);
      glDisable(GL_DEPTH_TEST);
      fill(base_, sprite_, n);
      if (aura_ > 0) fill(auraTarget_, aura_, n);
      glFinish();
      if (frame >= 3) seconds.push_back(U::nowSeconds() - start);
    }
    std::sort(seconds.begin(), seconds.end());
    return 1.0 / seconds[seconds.size() / 2];
  }

 private:
  void fill(FboInfo& target, int32_t pixels, int32_t n) {
    bindAndClearFbo(target);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glUniform1f(pixelsAt_, float(pixels));
    glDrawArrays(GL_POINTS, 0, n);
  }

  int32_t sprite_, aura_;
  GLuint program_ = 0, vao_ = 0;
  GLint pixelsAt_ = -1;
  FboInfo base_, auraTarget_;
};

}  // namespace

int main(int argc, char** argv) {
  std::vector<int32_t> counts;
  for (int i = 1; i < argc; ++i) counts.push_back(std::max(kStars, std::atoi(argv[i])));
  if (counts.empty()) counts = {10000, 100000, 1000000};
  K_platformServices& services = K_platformServices::installed();
  installGlContextServices(services);
  K_glContext* master = services.masterGlContext ? services.masterGlContext() : nullptr;
  if (!master) {
    std::fprintf(stderr, "no master GL context\n");
    return 1;
  }
  services.makeGlContextCurrent(master);
  const int32_t largest = *std::max_element(counts.begin(), counts.end()) / kStars;
  std::string config;
  K_platformHolder<BenchPlatform> platform(new BenchPlatform(makeAppFolder(largest, &config)));
  Renderer renderer(platform.get());
  if (!U::waitForTask(renderer.getResetTask(), 300.0).isOk()) {
    std::fprintf(stderr, "the renderer did not start\n");
    return 1;
  }
  std::shared_ptr<LifetimeProgram> program = sphereBreak();
  // The sparks are far smaller than a pixel from 300 m: each is drawn as
  // the smallest sprite, and its aura that many times wider.
  const double minPixels = std::max(1.0, configNumber(config, "R_sparkSpriteMinPixels", 1.0));
  const int32_t sprite = int32_t(std::lround(minPixels));
  const int32_t aura =
      configTrue(config, "draw_spark_auras")
          ? int32_t(std::lround(minPixels * std::max(1.0, configNumber(config, "R_sparkAuraScale", 1.0))))
          : 0;
  BareFill bare(sprite, aura, uint32_t(configNumber(config, "spark_aura_downsamples", 0.0)) & 31u);
  std::printf("%d x %d, median of 20 frames after 3 warm-ups; reference: bare fill of %d px sprites", kWidth, kHeight,
              sprite);
  if (aura > 0) std::printf(" and %d px auras", aura);
  std::printf("\n");
  for (int32_t n : counts) {
    U_val cache = U_val::newMap();
    const double fps = framesPerSecond(renderer, sceneOf(n / kStars, program), cache);
    const double bareFps = bare.framesPerSecond(n);
    const bool few = n <= 10000;
    const bool slow = few ? fps < 30.0 : fps < 0.8 * bareFps;
    std::printf(
        "N = %8d sparks  %7.2f frames/s  %8.1f ms/frame   bare fill %7.2f frames/s  %8.1f ms/frame  %.2fx"
        "  (target %s)%s\n",
        n, fps, 1000.0 / fps, bareFps, 1000.0 / bareFps, fps / bareFps,
        few ? "at least 30 frames/s" : "at least 0.8x the bare fill", slow ? "  SLOW" : "");
  }
  return 0;
}
