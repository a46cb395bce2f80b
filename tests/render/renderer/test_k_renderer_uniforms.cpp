// The uniform binder: a test program declaring every standard uniform, the
// samplers of the built-in textures and a few tunables, bound from draw
// parameters, a render scene, a show's settings and the render
// configuration, its uniforms read back with glGetUniform* and its texture
// units with glGet*. GL scenarios run in child processes.
#include <catch.hpp>

#include <glad/gl.h>

#include <glm/gtc/matrix_transform.hpp>

#include "pass_test_support.h"
#include "render/definitions/vey_particle_definition.h"
#include "render/gl/k_hot_reload_program.h"
#include "render/particles/vey_particle_static_data.h"
#include "render/proxy/k_render_object_cache.h"
#include "render/renderer/vey_show_settings_api.h"
#include "render_gl_support.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

namespace {

// The draw supplies no vertex data, so aVertexPosition takes GL's constant attribute value, by
// default the origin, and the point lands in the middle of the target.
const char kVertex[] = "in vec3 aVertexPosition;\nvoid main() { gl_Position = vec4(aVertexPosition, 1.0); }\n";
// Each uniform feeds the output colour because GLSL compilers drop unused ones, and a dropped
// uniform has location -1 and cannot be read back. One component, such as uSunColor.x, keeps the
// whole vector active. A uniform added here must also join the sum in main.
const char kFragment[] =
    "uniform vec2 uFramebufferSize;\nuniform float uSparkMinContribution;\nuniform float uCameraExposureStops;\n"
    "uniform float uCameraFovY;\nuniform float uEffectScaleIntensity;\nuniform float R_reflectionIntensity;\n"
    "uniform float uTimeInstant;\nuniform uint uIsInReflection;\nuniform mat4 ProjMat;\nuniform mat4 ViewMat;\n"
    "uniform vec3 uSunDirection;\nuniform vec3 uSunColor;\nuniform vec4 uDebugMouse;\nuniform vec3 uAmbientColor;\n"
    "uniform vec3 uWindVelocity;\nuniform float uBreakFlashIntensity;\n"
    "uniform sampler2D uCurveTexture;\nuniform sampler2D uBlackbodyTexture;\n"
    "uniform sampler2DArray uSparkTextureArray;\nuniform sampler2D uSparkTextureIntensityRadiuses;\n"
    "uniform samplerBuffer uSparkTextureIntensityMaxes;\nuniform sampler2D uSpectralRgbTexture;\n"
    "uniform float R_test_tunable;\nuniform bool R_test_switch;\nuniform float R_unset_tunable;\n"
    "uniform float uPerDraw;\nout vec4 fragColor;\n"
    "void main() {\n"
    "  float s = uFramebufferSize.x + uSparkMinContribution + uCameraExposureStops + uCameraFovY +\n"
    "            uEffectScaleIntensity + R_reflectionIntensity + uTimeInstant + float(uIsInReflection) +\n"
    "            ProjMat[0][0] + ViewMat[3][0] + uSunDirection.x + uSunColor.x + uDebugMouse.x + uAmbientColor.x +\n"
    "            uWindVelocity.x + uBreakFlashIntensity + R_test_tunable + float(R_test_switch) +\n"
    "            R_unset_tunable + uPerDraw;\n"
    "  fragColor = vec4(s) + texture(uCurveTexture, vec2(0.5)) + texture(uBlackbodyTexture, vec2(0.5)) +\n"
    "              texture(uSparkTextureArray, vec3(0.5, 0.5, 1.0)) +\n"
    "              texture(uSparkTextureIntensityRadiuses, vec2(0.5)) +\n"
    "              texelFetch(uSparkTextureIntensityMaxes, 0) + texture(uSpectralRgbTexture, vec2(0.5));\n"
    "}\n";

// Stands in for a show whose settings a test edits between two bindings. A name missing from the
// map counts as no setting, and the binder goes on to its next source.
class FixedShowSettings : public Vey_showSettingsApi {
 public:
  void settingValueOf(U_val* out, U_symbol* name) override { *out = settings_.getMapZ()->valAtKey(name); }
  U_val settings_ = U_val::newMap();
};

using F = std::vector<float>;

U_val sym(const char16_t* name) { return U_val(U::internSymbol(name)); }
U_val list(std::initializer_list<U_val> values) { return U_val::newArray(values); }

// Holds a renderer with the test program in use and a target to draw on. Build it inside runWithGl
// and after the platform, because the constructor already makes GL objects. The readers ask GL for
// the program's stored values, so they show what satisfyUniforms really sent.
struct UniformScene {
  explicit UniformScene(K_platformApi* platform) : renderer(platform) {
    makeReadyForPasses(renderer);
    program = renderer.programInfo(list({U_val(u"gpu/u.vert"), U_val(u"gpu/u.frag")}), U_val());
    // A shader that fails to compile stops the test here, before its uniforms could be mistaken
    // for badly bound ones.
    REQUIRE(renderer.useProgram(program));
    // Width and height differ, so swapping them would show in uFramebufferSize.
    target = getOrCreateRenderTarget(cache.getMapZ(), S::n_main.get(), S::base.get(), 8, 4, GL_RGBA32F);
  }
  GLuint id() { return program->getProgram()->id_; }
  std::vector<float> floats(const char* name, int count = 1) { return uniformFloats(id(), name, count); }
  // Also reads bools, which GL converts to 0 or 1. If the uniform is missing, the query raises an
  // error and leaves 12345 in place, so a missing name cannot pass for a plausible 0.
  GLuint uint(const char* name) {
    GLuint value = 12345;
    glGetUniformuiv(id(), glGetUniformLocation(id(), name), &value);
    return value;
  }
  // A sampler uniform's value is the index of its texture unit. The starting -1 is no valid unit,
  // so a failed query cannot look like unit 0.
  GLint unitOf(const char* name) {
    GLint value = -1;
    glGetUniformiv(id(), glGetUniformLocation(id(), name), &value);
    return value;
  }
  // Draws one point, which fails when two sampler types share a unit.
  void draw() {
    bindFbo(*target);
    // A core profile refuses to draw without a bound vertex array. This one has no attributes
    // enabled, so no buffer is needed.
    glBindVertexArray(renderer.empty_vao_->id_);
    // GL checks samplers against units at the draw call, not when the unit numbers are set, so
    // reading the uniforms back would not reveal a clash.
    glDrawArrays(GL_POINTS, 0, 1);
  }

  // Declared first, so it is destroyed last: the target, the cache and the program handle are
  // released while the renderer still exists.
  Renderer renderer;
  std::shared_ptr<HotReloadProgramInfo> program;
  U_val cache = U_val::newMap();
  std::shared_ptr<FboInfo> target;
};

// A program that samples none of the built-in textures.
const char kPlainFragment[] =
    "uniform float uTimeInstant;\nout vec4 fragColor;\nvoid main() { fragColor = vec4(uTimeInstant); }\n";

class UniformFolder : public GpuFolder {
 public:
  UniformFolder() {
    write("gpu/u.vert", kVertex);
    write("gpu/u.frag", kFragment);
    write("gpu/plain.frag", kPlainFragment);
    // R_unset_tunable and R_reflectionIntensity have no entry here, and the log counts below
    // depend on that. uCameraFovY is 33 so that a value from the configuration can be told from
    // the default of 60.
    writeRenderConfig(
        "[R_test_tunable 2.5] [R_test_switch true] [R_break_flash_near 200.0] [R_break_flash_far 1000.0] "
        "[R_break_flash_world_brightness 2] [uCameraFovY 33.0]");
  }
};

// GL answers a binding query for the active unit, so the unit is selected first, and it stays
// selected afterwards. Each unit keeps a separate binding per texture type, so the binding asked
// for must match the sampler's type.
GLint boundOnUnit(GLenum unit, GLenum binding) {
  glActiveTexture(unit);
  GLint bound = -1;
  glGetIntegerv(binding, &bound);
  return bound;
}

}  // namespace

TEST_CASE("Draw parameters and their render scene give the standard uniforms", "[uniforms]") {
  UniformFolder folder;
  runWithGl([&] {
    K_platformHolder<RenderTestPlatform> platform(new RenderTestPlatform(folder.root()));
    UniformScene s(platform.get());
    // The low 32 bits hold 8 and the high 32 bits hold 4, the target's width and height. The cast
    // comes before the shift because shifting a 32-bit int by 32 is undefined.
    DrawParams params((uint64_t(4) << 32) | 8);
    params.time = 3.25;
    params.isInReflection = true;
    params.viewMatrix = glm::translate(glm::mat4(1.0f), glm::vec3(7, 8, 9));
    params.projectionMatrix = glm::scale(glm::mat4(1.0f), glm::vec3(0.5f, 2.0f, 3.0f));
    params.render_scene = U_val::newMap(
        {S::light, U_val::newMap({S::sun, U_val::newMap({S::pos, list({U_val(0), U_val(0), U_val(5)})})}),
         S::ambient_color, list({U_val(0.1), U_val(0.2), U_val(0.3)}), S::cameraExposureStops, U_val(1.5),
         S::effectIntensity, U_val(2), S::debug_mouse, list({U_val(1), U_val(2), U_val(3), U_val(4.5)}),
         S::wind_velocity, list({U_val(1), U_val(-2), U_val(3)}), S::R_sparkMinContribution, U_val(0.002)});
    s.renderer.satisfyUniforms(s.program, s.target, &params);
    s.draw();

    REQUIRE(s.floats("uFramebufferSize", 2) == F({8, 4}));
    REQUIRE(s.floats("uSparkMinContribution")[0] == 0.002f);
    // The sun at (0, 0, 5) gives its direction towards the origin at unit length. Negated zeros
    // still compare equal to 0.
    REQUIRE(s.floats("uSunDirection", 3) == F({0, 0, -1}));
    // The scene's sun has a position but names no colour.
    REQUIRE(s.floats("uSunColor", 3) == F({10, 0, 10}));
    // Three numbers are not a colour of four: zeros.
    REQUIRE(s.floats("uAmbientColor", 3) == F({0, 0, 0}));
    // Absent from the scene: 60, whatever the configuration holds.
    REQUIRE(s.floats("uCameraFovY")[0] == 60.0f);
    REQUIRE(s.floats("uCameraExposureStops")[0] == 1.5f);
    REQUIRE(s.floats("uEffectScaleIntensity")[0] == 2.0f);
    // Neither the scene nor the configuration names this one, yet with draw parameters it gets 1.
    // Without parameters it is reported as unsatisfied, as the next test counts.
    REQUIRE(s.floats("R_reflectionIntensity")[0] == 1.0f);
    REQUIRE(s.floats("uTimeInstant")[0] == 3.25f);
    REQUIRE(s.uint("uIsInReflection") == 1);
    REQUIRE(s.floats("uDebugMouse", 4) == F({1, 2, 3, 4.5f}));
    REQUIRE(s.floats("uWindVelocity", 3) == F({1, -2, 3}));
    std::vector<float> view = s.floats("ViewMat", 16), projection = s.floats("ProjMat", 16);
    // Matrices read back column by column, so elements 12 to 14 are the translation in the fourth
    // column. The scale sits on the diagonal, at 0, 5 and 10.
    REQUIRE(std::vector<float>(view.begin() + 12, view.begin() + 15) == F({7, 8, 9}));
    REQUIRE(projection[0] == 0.5f);
    REQUIRE(projection[5] == 2.0f);
    REQUIRE(projection[10] == 3.0f);
    // The spark tables were made for the scene's minimum contribution.
    REQUIRE(s.renderer.sparkIntensityParameter_ == 0.002);

    // Four numbers: their first three. Three for the mouse: zeros.
    params.render_scene.setAtKey(S::ambient_color, list({U_val(0.5), U_val(0.25), U_val(1), U_val(9)}));
    params.render_scene.setAtKey(S::debug_mouse, list({U_val(1), U_val(2), U_val(3)}));
    params.render_scene.setAtKey(S::camera_fovy, U_val(45));
    s.renderer.satisfyUniforms(s.program, s.target, &params);
    REQUIRE(s.floats("uAmbientColor", 3) == F({0.5f, 0.25f, 1}));
    // The earlier 1, 2, 3, 4.5 are gone: a list of the wrong length sends zeros and does not leave
    // the old value standing.
    REQUIRE(s.floats("uDebugMouse", 4) == F({0, 0, 0, 0}));
    REQUIRE(s.floats("uCameraFovY")[0] == 45.0f);
  });
}

TEST_CASE("Without draw parameters only the target size, the minimum contribution, textures and tunables are set",
          "[uniforms]") {
  UniformFolder folder;
  // The scenario runs in a child process, so its variables are lost when it ends. The log lines
  // come back for the checks below.
  std::vector<std::string> lines = runWithGl([&] {
    K_platformHolder<RenderTestPlatform> platform(new RenderTestPlatform(folder.root()));
    UniformScene s(platform.get());
    s.renderer.satisfyUniforms(s.program, s.target, nullptr);
    s.draw();
    REQUIRE(s.floats("uFramebufferSize", 2) == F({8, 4}));
    REQUIRE(s.floats("uSparkMinContribution")[0] == 0.001f);
    // A tunable of the configuration's name gets its number, or 1 for true.
    REQUIRE(s.floats("R_test_tunable")[0] == 2.5f);
    REQUIRE(s.uint("R_test_switch") == 1);
    // Without parameters the scene's uniforms fall to the general rule: the
    // configuration names uCameraFovY, nothing names the others.
    REQUIRE(s.floats("uCameraFovY")[0] == 33.0f);
    // Nothing was sent for this and the next two, so they still hold the zeros GL gives uniforms
    // at linking.
    REQUIRE(s.floats("uTimeInstant")[0] == 0.0f);
    REQUIRE(s.floats("uSunColor", 3) == F({0, 0, 0}));
    REQUIRE(s.floats("uBreakFlashIntensity")[0] == 0.0f);
    REQUIRE(s.unitOf("uBlackbodyTexture") == 0);
    // No definition: its sampler stays on unit 0, a 2D unit like its own.
    REQUIRE(s.unitOf("uCurveTexture") == 0);
    // Without a target the size is left as it was.
    s.renderer.satisfyUniforms(s.program, nullptr, nullptr);
    REQUIRE(s.floats("uFramebufferSize", 2) == F({8, 4}));
  });
  // Two calls of satisfyUniforms, one line each.
  CHECK(countContaining(lines, "can't satisfy uniform R_unset_tunable") == 2);
  CHECK(countContaining(lines, "can't satisfy uniform R_reflectionIntensity") == 2);
  // Several uniforms starting with u, uPerDraw among them, also got no value, but they are passed
  // over silently.
  CHECK_FALSE(hasLineContaining(lines, "can't satisfy uniform u"));
}

TEST_CASE("A render configuration without its base section only leaves the tunables unsatisfied", "[uniforms]") {
  // The first text is well formed but has no base section; the second never closes its brackets.
  for (const char* config : {"{[other {[R_test_tunable 2.5]}]}\n", "{[base {[R_test_tunable 2.5]\n"}) {
    INFO(config);
    UniformFolder folder;
    // Written before the platform is made, this replaces the configuration from the folder's
    // constructor, which would have given 2.5.
    folder.write("app/render_config.txt", config);
    std::vector<std::string> lines = runWithGl([&] {
      K_platformHolder<RenderTestPlatform> platform(new RenderTestPlatform(folder.root()));
      UniformScene s(platform.get());
      DrawParams params;
      s.renderer.satisfyUniforms(s.program, s.target, &params);
      s.draw();
      REQUIRE(s.floats("R_test_tunable")[0] == 0.0f);
      REQUIRE(s.floats("uCameraFovY")[0] == 60.0f);
    });
    CHECK(countContaining(lines, "can't satisfy uniform R_test_tunable") == 1);
  }
}

TEST_CASE("A tunable comes from the show's setting, else the render scene, else the configuration", "[uniforms]") {
  UniformFolder folder;
  std::vector<std::string> lines = runWithGl([&] {
    K_platformHolder<RenderTestPlatform> platform(new RenderTestPlatform(folder.root()));
    UniformScene s(platform.get());
    FixedShowSettings show;
    DrawParams params;
    // A void pointer forgets its type, so the object is first cast to the interface, the type it
    // must be cast back to. The scene does not own it, so show must outlive each binding that uses
    // params.
    params.render_scene = U_val::newMap({S::show, U_val(static_cast<void*>(static_cast<Vey_showSettingsApi*>(&show)))});
    s.renderer.satisfyUniforms(s.program, s.target, &params);
    // The show is present but has no such setting, and neither has the scene, so the configuration
    // answers.
    REQUIRE(s.floats("R_test_tunable")[0] == 2.5f);
    params.render_scene.setAtKey(sym(u"R_test_tunable"), U_val(4));
    params.render_scene.setAtKey(sym(u"R_test_switch"), U_val(false));
    s.renderer.satisfyUniforms(s.program, s.target, &params);
    REQUIRE(s.floats("R_test_tunable")[0] == 4.0f);
    // False is a value, not an absence: the scene's false beats the configuration's true.
    REQUIRE(s.uint("R_test_switch") == 0);
    show.settings_.setAtKey(sym(u"R_test_tunable"), U_val(-1.25));
    show.settings_.setAtKey(sym(u"R_unset_tunable"), U_val(u"not a number"));
    s.renderer.satisfyUniforms(s.program, s.target, &params);
    REQUIRE(s.floats("R_test_tunable")[0] == -1.25f);
    // A defined value of another kind sends 0.
    REQUIRE(s.floats("R_unset_tunable")[0] == 0.0f);
    // A render scene that is no map is no source.
    params.render_scene = U_val(3);
    // The show was reached through the scene, so its -1.25 is lost too and the configuration's 2.5
    // returns.
    s.renderer.satisfyUniforms(s.program, s.target, &params);
    REQUIRE(s.floats("R_test_tunable")[0] == 2.5f);
  });
  // Four calls but three lines: in the third call the show held a string for this name, which
  // counts as a value and sends 0 without a report.
  CHECK(countContaining(lines, "can't satisfy uniform R_unset_tunable") == 3);
}

TEST_CASE("The built-in textures sit on their units, and a definition adds its curves and break flashes",
          "[uniforms]") {
  UniformFolder folder;
  runWithGl([&] {
    K_platformHolder<RenderTestPlatform> platform(new RenderTestPlatform(folder.root()));
    UniformScene s(platform.get());
    std::shared_ptr<Vey_particleDefinition> definition = Vey_particleDefinition::make();
    definition->particle_static_data_ = std::make_shared<Vey_particleStaticData>();
    BreakFlash flash;
    flash.time = 1.0;
    flash.intensity = 4.0;
    flash.duration = 2.0;
    definition->break_flashes_.emplace(flash.time, flash);
    DrawParams params;
    params.time = 1.5;
    params.render_scene =
        U_val::newMap({S::particle_definition, U_val(definition), S::cameraPos, list({U_val(0), U_val(10), U_val(0)})});
    s.renderer.satisfyUniforms(s.program, s.target, &params);
    s.draw();

    // Half a second into a flash of 2 s and 4 within near: 3, times the
    // configuration's brightness 2.
    REQUIRE(s.floats("uBreakFlashIntensity")[0] == Approx(6.0));
    GlRenderObjectCache& objects = *s.renderer.glRenderObjectCache_;
    struct Unit {
      const char* sampler;
      GLint unit;
      GLenum binding;
      GLint texture;
    };
    // Two sampler types may not share a unit, so the array on 4 and the buffer on 12 stay apart
    // from the 2D textures. With a definition present, uCurveTexture moves from unit 0 to 9.
    const Unit units[] = {
        {"uBlackbodyTexture", 0, GL_TEXTURE_BINDING_2D,
         GLint(objects.texture2dFor(s.renderer.blackbody_texture_)->id_)},
        {"uSparkTextureArray", 4, GL_TEXTURE_BINDING_2D_ARRAY,
         GLint(objects.texture2dArrayFor(s.renderer.spark_texture_array_)->id_)},
        {"uCurveTexture", 9, GL_TEXTURE_BINDING_2D,
         GLint(objects.texture2dFor(definition->particle_static_data_->curve_texture_)->id_)},
        {"uSparkTextureIntensityRadiuses", 11, GL_TEXTURE_BINDING_2D,
         GLint(objects.texture2dFor(s.renderer.spark_texture_intensity_radiuses_)->id_)},
        {"uSparkTextureIntensityMaxes", 12, GL_TEXTURE_BINDING_BUFFER,
         GLint(objects.bufferTextureFor(s.renderer.spark_texture_intensity_maxes_, GL_R32F)->id_)},
        {"uSpectralRgbTexture", 15, GL_TEXTURE_BINDING_2D,
         GLint(objects.texture2dFor(s.renderer.spectral_rgb_texture_)->id_)},
    };
    for (const Unit& unit : units) {
      INFO(unit.sampler);
      REQUIRE(s.unitOf(unit.sampler) == unit.unit);
      // An empty unit reports texture 0, so an id of 0 here would let the next check pass with
      // nothing bound.
      REQUIRE(unit.texture != 0);
      REQUIRE(boundOnUnit(GL_TEXTURE0 + GLenum(unit.unit), unit.binding) == unit.texture);
    }
    // Past the flash's first second nothing is left of it.
    params.time = 2.5;
    s.renderer.satisfyUniforms(s.program, s.target, &params);
    // The time is 1.5 s into a flash of 2 s, so its duration is not yet over. A straight fade
    // would still leave a quarter of 4, times 2, which is 2; the cutoff after one second makes it
    // 0.
    REQUIRE(s.floats("uBreakFlashIntensity")[0] == 0.0f);
  });
}

TEST_CASE("The spark intensity tables are made for the first program that reads them, not before", "[uniforms]") {
  UniformFolder folder;
  std::vector<std::string> lines = runWithGl([&] {
    K_platformHolder<RenderTestPlatform> platform(new RenderTestPlatform(folder.root()));
    UniformScene s(platform.get());
    std::shared_ptr<HotReloadProgramInfo> plain =
        s.renderer.programInfo(list({U_val(u"gpu/u.vert"), U_val(u"gpu/plain.frag")}), U_val());
    REQUIRE(s.renderer.useProgram(plain));
    DrawParams params;
    params.time = 0.5;
    s.renderer.satisfyUniforms(plain, s.target, &params);
    // Shows that the binding did its work, so the empty tables below are not the result of a call
    // that did nothing.
    REQUIRE(uniformFloats(plain->getProgram()->id_, "uTimeInstant", 1)[0] == 0.5f);
    // The scene's constructor has already put the program that reads the tables in use. That alone
    // does not make them; binding its uniforms does.
    REQUIRE_FALSE(s.renderer.spark_texture_intensity_radiuses_);
    REQUIRE_FALSE(s.renderer.spark_texture_intensity_maxes_);
    // The plain program was in use until now, and the draw at the end needs the one that samples
    // the tables.
    REQUIRE(s.renderer.useProgram(s.program));
    s.renderer.satisfyUniforms(s.program, s.target, &params);
    REQUIRE(s.renderer.spark_texture_intensity_radiuses_);
    REQUIRE(s.renderer.spark_texture_intensity_maxes_);
    s.draw();
  });
  CHECK(countContaining(lines, "updateSparkTextureIntensities") == 1);
}
