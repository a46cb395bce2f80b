// Draw steps: a test program's uniforms read back with glGetUniform*, the GL
// state a step sets read back with glGet*, the step that draws nothing and
// so touches nothing, texture entries with and without a source, the stops
// on unknown vocabulary, the filter names of the render configuration and
// the transform matrix. GL scenarios run in child processes.
#include <catch.hpp>

#include <glad/gl.h>

#include <glm/gtc/matrix_transform.hpp>

#include "k/k_test_support.h"
#include "render/draw/k_draw_step.h"
#include "render/gl/k_fbo_info.h"
#include "render/gl/k_fullscreen_quad.h"
#include "render/gl/k_hot_reload_program.h"
#include "render/gl/k_render_values.h"
#include "render/proxy/k_proxy_values.h"
#include "render/proxy/k_render_object_cache.h"
#include "render/proxy/k_render_proxy.h"
#include "render/renderer/k_renderer.h"
#include "render_gl_support.h"
#include "render_test_platform.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

namespace {

// No array feeds the position here. GL supplies 0, 0, 0 for an attribute without an enabled array,
// so the point falls at the centre and covers the single pixel of the 1 x 1 target.
const char kVertex[] =
    "in vec3 aVertexPosition;\nvoid main() { gl_Position = vec4(aVertexPosition, 1.0); gl_PointSize = 1.0; }\n";
// Every uniform kind a step sets, a buffer texture and a 2D texture.
const char kFragment[] =
    "uniform int uCount;\nuniform uint uFlag;\nuniform float uScale;\nuniform vec3 uOffset;\n"
    "uniform samplerBuffer uInfos;\nuniform sampler2D uImage;\nout vec4 fragColor;\n"
    "void main() {\n"
    "  fragColor = vec4(uOffset * uScale, float(uCount) + float(uFlag)) + texelFetch(uInfos, 0) +\n"
    "              texture(uImage, vec2(0.5));\n"
    "}\n";

// Wraps the interned symbol, not a string: the filter test below relies on the two being told
// apart even when they are spelled alike.
U_val sym(const char16_t* name) { return U_val(U::internSymbol(name)); }

U_val list(std::initializer_list<U_val> values) { return U_val::newArray(values); }

// The program, a 1 x 1 target bound, and the vertex array to draw with.
struct StepScene {
  // Needs a current GL context and a platform whose root already holds both shader files. A
  // program that fails to become current ends the scenario here, before a check could blame the
  // draw step.
  explicit StepScene(K_platformApi* platform) : renderer(platform) {
    RendererFullscreenQuad quad;
    makeFullscreenQuad(quad);
    // The local quad ends with the constructor, so the renderer takes over the vertex array that
    // step() later puts under the vao key.
    renderer.empty_vao_ = quad.empty_vao_;
    program = renderer.programInfo(list({U_val(u"gpu/step.vert"), U_val(u"gpu/step.frag")}), U_val());
    REQUIRE(renderer.useProgram(program));
    target = getOrCreateRenderTarget(cache.getMapZ(), S::n_main.get(), S::base.get(), 1, 1, GL_RGBA32F);
    // Making a new target leaves the caller's framebuffer bound, so the target has to be bound by
    // hand or the point would be drawn elsewhere.
    bindFbo(*target);
    infos = newRenderBufferProxy(u"test infos");
    // Sixteen bytes make one RGBA32F texel. 0.25 here and 0.125 below differ, so a missing texture
    // shows in the sum of the pixel.
    const float texel[4] = {0.25f, 0.25f, 0.25f, 0.25f};
    infos->setData(sizeof texel, texel);
    image = newRenderTexture2dProxy(u"test image");
    const float pixel[4] = {0.125f, 0.125f, 0.125f, 0.125f};
    image->setData(GL_RGBA32F, 1, 1, GL_RGBA, GL_FLOAT, sizeof pixel, pixel);
    // A 1 x 1 image is its whole mip chain, so there is nothing to generate, and nearest filtering
    // returns the texel unchanged.
    image->generateMipmaps_ = false;
    image->minFilter_ = GL_NEAREST;
  }

  // A step of every kind of entry; draws one point unless drawCalls says.
  U_val step(const U_val& drawCalls) const {
    // Each entry is the type word, the uniform's name and its values. The values mix integers and
    // reals on purpose, 7.9 for an int uniform among them. The last two entries give the samplers
    // units 8 and 3, which must match the units in the texture entries below.
    U_val uniforms =
        list({list({S::Uniform1i, sym(u"uCount"), U_val(7.9)}), list({S::Uniform1ui, sym(u"uFlag"), U_val(1)}),
              list({S::Uniform1f, sym(u"uScale"), U_val(0.5)}),
              list({S::Uniform3f, sym(u"uOffset"), U_val(1), U_val(2.0), U_val(3)}),
              list({S::Uniform1f, sym(u"uNotInTheProgram"), U_val(3.0)}),
              list({S::Uniform1i, sym(u"uInfos"), U_val(8)}), list({S::Uniform1i, sym(u"uImage"), U_val(3)})});
    // An entry is target, unit and source; the buffer texture adds its internal format, 34836,
    // which is GL_RGBA32F. The two units must differ, because GL refuses a draw whose samplers of
    // different types share one unit.
    U_val textures = list({list({S::GL_TEXTURE_BUFFER_, U_val(8), valFromBufferProxy(infos), U_val(34836)}),
                           list({S::GL_TEXTURE_2D_, U_val(3), valFromTexture2dProxy(image)})});
    // The number 1 stands beside the booleans to show that it switches a capability on as well.
    U_val enables =
        U_val::newMap({S::GL_BLEND_, U_val(true), S::GL_DEPTH_TEST_, U_val(false), S::GL_CULL_FACE_, U_val(1)});
    // BlendFunc 1, 1 is GL_ONE for source and destination. The shader_filenames entry sets no GL
    // state, and it must pass without the stop that an unknown word such as LineWidth causes.
    U_val states =
        U_val::newMap({S::BlendFunc, list({U_val(1), U_val(1)}), S::DepthMask, U_val(0x100), S::PolygonOffset,
                       list({U_val(2), U_val(3)}), S::shader_filenames, list({U_val(u"gpu/step.vert")})});
    return U_val::newMap({S::uniforms, uniforms, S::textures, textures, S::enables, enables, S::states, states,
                          S::draw_calls, drawCalls, S::vao, valFromVertexArray(renderer.empty_vao_)});
  }

  // A draw call is the call's word, the primitive mode, the first vertex and the count.
  U_val onePoint() const { return list({list({S::DrawArrays, S::GL_POINTS_, U_val(0), U_val(1)})}); }

  GLint programId() const { return GLint(program->getProgram()->id_); }
  GLint location(const char* name) const { return glGetUniformLocation(GLuint(programId()), name); }

  Renderer renderer;
  std::shared_ptr<HotReloadProgramInfo> program;
  U_val cache = U_val::newMap();
  std::shared_ptr<FboInfo> target;
  std::shared_ptr<RenderBufferProxy> infos;
  std::shared_ptr<RenderTexture2dProxy> image;
};

// Starts at -1 so that a query which GL rejects, and which therefore writes nothing, does not look
// like a valid 0.
GLint integer(GLenum name) {
  GLint value = -1;
  glGetIntegerv(name, &value);
  return value;
}

// GL answers a binding query for the active unit only, so the unit is switched for the query and
// then put back. The checks that GL_TEXTURE1 stays active through both rounds of the no-draw test
// depend on that.
GLint boundOnUnit(GLenum unit, GLenum binding) {
  GLint active = integer(GL_ACTIVE_TEXTURE);
  glActiveTexture(unit);
  GLint bound = integer(binding);
  glActiveTexture(GLenum(active));
  return bound;
}

class StepFolder : public ShaderFolder {
 public:
  // The files have to be written before a StepScene is built, since its constructor loads the
  // program from them.
  StepFolder() {
    write("gpu/step.vert", kVertex);
    write("gpu/step.frag", kFragment);
  }
};

}  // namespace

TEST_CASE("A draw step sets its uniforms, textures, switches and states, then draws", "[draw_step]") {
  StepFolder folder;
  std::vector<std::string> lines = runWithGl([&] {
    // Declared before the scene, so it is destroyed after it: the scene's renderer is built on
    // this platform's pointer.
    K_platformHolder<RenderTestPlatform> platform(new RenderTestPlatform(folder.root()));
    StepScene scene(platform.get());
    executeDrawStep(scene.renderer, scene.program, scene.step(scene.onePoint()));

    GLuint id = GLuint(scene.programId());
    // The start values differ from the expected ones, so a query that writes nothing fails its
    // check.
    GLint count = -1, infosUnit = -1, imageUnit = -1;
    GLuint flag = 0;
    GLfloat scale = 0, offset[3] = {};
    glGetUniformiv(id, scene.location("uCount"), &count);
    glGetUniformuiv(id, scene.location("uFlag"), &flag);
    glGetUniformfv(id, scene.location("uScale"), &scale);
    glGetUniformfv(id, scene.location("uOffset"), offset);
    glGetUniformiv(id, scene.location("uInfos"), &infosUnit);
    glGetUniformiv(id, scene.location("uImage"), &imageUnit);
    REQUIRE(count == 7);  // a real is truncated
    REQUIRE(flag == 1);
    REQUIRE(scale == 0.5f);
    REQUIRE(offset[0] == 1.0f);
    REQUIRE(offset[1] == 2.0f);
    REQUIRE(offset[2] == 3.0f);
    REQUIRE(infosUnit == 8);
    REQUIRE(imageUnit == 3);

    // The proxy's buffer texture, as RGBA32F, on unit 8; the image on unit 3.
    GLint buffer = boundOnUnit(GL_TEXTURE8, GL_TEXTURE_BINDING_BUFFER);
    // Asking the cache again for the same proxy and format must return the texture the step bound;
    // a texture made anew per request would have another id.
    REQUIRE(buffer == GLint(scene.renderer.glRenderObjectCache_->bufferTextureFor(scene.infos, GL_RGBA32F)->id_));
    // The level query reads the texture of the active unit, so unit 8 is made active and stays so.
    glActiveTexture(GL_TEXTURE8);
    GLint format = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_BUFFER, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
    REQUIRE(format == GL_RGBA32F);
    REQUIRE(boundOnUnit(GL_TEXTURE3, GL_TEXTURE_BINDING_2D) ==
            GLint(scene.renderer.glRenderObjectCache_->texture2dFor(scene.image)->id_));

    REQUIRE(glIsEnabled(GL_BLEND));
    REQUIRE_FALSE(glIsEnabled(GL_DEPTH_TEST));
    REQUIRE(glIsEnabled(GL_CULL_FACE));
    // Both factors are one, so the point is added to what the target holds instead of replacing
    // it.
    REQUIRE(integer(GL_BLEND_SRC_RGB) == GL_ONE);
    REQUIRE(integer(GL_BLEND_DST_RGB) == GL_ONE);
    // Only the low byte of DepthMask counts: 0x100 turns writes off.
    GLboolean depthWrites = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    REQUIRE(depthWrites == GL_FALSE);
    GLfloat factor = 0, units = 0;
    glGetFloatv(GL_POLYGON_OFFSET_FACTOR, &factor);
    glGetFloatv(GL_POLYGON_OFFSET_UNITS, &units);
    REQUIRE(factor == 2.0f);
    REQUIRE(units == 3.0f);
    REQUIRE(integer(GL_VERTEX_ARRAY_BINDING) == GLint(scene.renderer.empty_vao_->id_));

    // The point landed: offset × scale, count + flag, and both textures,
    // added onto the cleared target.
    std::vector<float> pixel = scene.target->readColorPixels(0);
    // Red is 1 × 0.5 + 0.25 + 0.125 = 0.875, and alpha is 7 + 1 + 0.375 = 8.375. Values above 1
    // survive because the target stores floats.
    REQUIRE(pixel[0] == Approx(0.5 + 0.25 + 0.125));
    REQUIRE(pixel[1] == Approx(1.0 + 0.25 + 0.125));
    REQUIRE(pixel[2] == Approx(1.5 + 0.25 + 0.125));
    REQUIRE(pixel[3] == Approx(8.0 + 0.25 + 0.125));
  });
  // A uniform the program lacks is passed over without a word.
  CHECK_FALSE(hasLineContaining(lines, "uNotInTheProgram"));
  CHECK_FALSE(hasLineContaining(lines, "empty texture entry"));
}

TEST_CASE("A draw step without draw calls touches nothing, not even its uniforms", "[draw_step]") {
  StepFolder folder;
  runWithGl([&] {
    K_platformHolder<RenderTestPlatform> platform(new RenderTestPlatform(folder.root()));
    StepScene scene(platform.get());
    // Unit 1 is neither GL's default nor a unit the step uses, so a change of the active unit by
    // the step would show.
    glActiveTexture(GL_TEXTURE1);
    // An empty list and an undefined value both count as having no draw calls; everything else in
    // the step stays filled in.
    for (const U_val& drawCalls : {U_val::newArray(), U_val()}) {
      U_val step = scene.step(drawCalls);
      executeDrawStep(scene.renderer, scene.program, step);
      GLuint id = GLuint(scene.programId());
      GLint count = -1;
      // The nines cannot be mistaken for the zero that GL gives a uniform when its program is
      // linked.
      GLfloat offset[3] = {9, 9, 9};
      glGetUniformiv(id, scene.location("uCount"), &count);
      glGetUniformfv(id, scene.location("uOffset"), offset);
      REQUIRE(count == 0);
      REQUIRE(offset[0] == 0.0f);
      REQUIRE(integer(GL_ACTIVE_TEXTURE) == GL_TEXTURE1);
      REQUIRE(boundOnUnit(GL_TEXTURE8, GL_TEXTURE_BINDING_BUFFER) == 0);
      REQUIRE(boundOnUnit(GL_TEXTURE3, GL_TEXTURE_BINDING_2D) == 0);
      REQUIRE_FALSE(glIsEnabled(GL_BLEND));
      REQUIRE_FALSE(glIsEnabled(GL_CULL_FACE));
      // Starts as the opposite of the expected value, so the GL_TRUE checked below must come from
      // GL. Had the step's DepthMask of 0x100 been applied, it would be GL_FALSE.
      GLboolean depthWrites = GL_FALSE;
      glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
      REQUIRE(depthWrites == GL_TRUE);
      REQUIRE(integer(GL_BLEND_DST_RGB) == GL_ZERO);
      // A point drawn with this step's uniforms and textures would have left 8.375 in alpha.
      REQUIRE(scene.target->readColorPixels(0)[3] == 0.0f);
    }
  });
}

TEST_CASE("A texture entry without a source is logged and unbinds its unit", "[draw_step]") {
  StepFolder folder;
  std::vector<std::string> lines = runWithGl([&] {
    K_platformHolder<RenderTestPlatform> platform(new RenderTestPlatform(folder.root()));
    StepScene scene(platform.get());
    // The lists inside the step are changed in place, so the entry pushed next is part of what
    // executeDrawStep reads.
    U_val step = scene.step(scene.onePoint());
    // The image's unit first holds the image, then the entry without a source.
    step.at(S::textures.get()).getArrayZ()->push(list({S::GL_TEXTURE_2D_, U_val(3), U_val()}));
    executeDrawStep(scene.renderer, scene.program, step);
    // Entries take effect in order: the image is bound to unit 3 first, then the last entry puts 0
    // there. Unit 8 keeps its texture, so one empty entry does not undo the others.
    REQUIRE(boundOnUnit(GL_TEXTURE3, GL_TEXTURE_BINDING_2D) == 0);
    REQUIRE(boundOnUnit(GL_TEXTURE8, GL_TEXTURE_BINDING_BUFFER) != 0);
  });
  CHECK(countContaining(lines, "empty texture entry [GL_TEXTURE_2D_ 3 undefined]") == 1);
}

TEST_CASE("Unknown words in a draw step stop the program with their message", "[draw_step]") {
  StepFolder folder;
  struct Case {
    const char* what;
    // Changes one thing in an otherwise valid step, so the expected message can only come from
    // that change. The scene is passed for cases that need a real source.
    std::function<void(StepScene&, U_val&)> spoil;
    std::string message;
  };
  const Case cases[] = {
      {"uniform type",
       [](StepScene&, U_val& step) {
         // uScale exists in the program, so a lookup that finds no uniform cannot hide the unknown
         // type.
         step.at(S::uniforms.get()).getArrayZ()->push(list({sym(u"Uniform2f"), sym(u"uScale"), U_val(1), U_val(2)}));
       },
       "unhandled uniform type Uniform2f"},
      {"texture target",
       [](StepScene& scene, U_val& step) {
         // The source is a real image and unit 2 is free, which leaves the target word as the only
         // thing wrong.
         step.at(S::textures.get())
             .getArrayZ()
             ->push(list({sym(u"GL_TEXTURE_3D_"), U_val(2), valFromTexture2dProxy(scene.image)}));
       },
       "unhandled gl_target_from_symbol GL_TEXTURE_3D_"},
      {"state", [](StepScene&, U_val& step) { step.at(S::states.get()).setAtKey(sym(u"LineWidth"), U_val(2)); },
       "unhandled state LineWidth"},
      {"draw call",
       [](StepScene&, U_val& step) {
         // The replacement list is not empty; an empty one would make the step return before it
         // read any word.
         step.setAtKey(S::draw_calls, list({list({sym(u"DrawElements"), S::GL_POINTS_, U_val(0), U_val(1)})}));
       },
       "unhandled draw_call DrawElements"},
      {"capability",
       [](StepScene&, U_val& step) { step.at(S::enables.get()).setAtKey(sym(u"GL_STENCIL_TEST_"), U_val(true)); },
       "unhandled gl_capability_from_symbol GL_STENCIL_TEST_"},
      {"primitive mode",
       [](StepScene&, U_val& step) {
         step.setAtKey(S::draw_calls, list({list({S::DrawArrays, sym(u"GL_LINES_"), U_val(0), U_val(2)})}));
       },
       "unhandled gl_primitive_mode_from_symbol GL_LINES_"},
  };
  for (const Case& c : cases) {
    INFO(c.what);
    // Each stop ends its process, so every case builds its own scene and step inside the child,
    // and no case sees another's changes.
    checkStopsWithGl(
        [&] {
          K_platformHolder<RenderTestPlatform> platform(new RenderTestPlatform(folder.root()));
          StepScene scene(platform.get());
          U_val step = scene.step(scene.onePoint());
          c.spoil(scene, step);
          executeDrawStep(scene.renderer, scene.program, step);
        },
        c.message);
  }
}

TEST_CASE("Filter names of the render configuration become GL filters; others are logged as nearest", "[draw_step]") {
  struct Case {
    U_val value;
    uint32_t filter;
    const char* logged;  // null: nothing logged
  };
  // The last four rows show that only the exact symbols count: a string of the same spelling, a
  // symbol without the final underscore, undefined, and 9729, the value of GL_LINEAR itself, all
  // give nearest.
  const Case cases[] = {
      {S::GL_LINEAR_, GL_LINEAR, nullptr},
      {S::GL_NEAREST_, GL_NEAREST, nullptr},
      {S::GL_LINEAR_MIPMAP_LINEAR_, GL_LINEAR_MIPMAP_LINEAR, nullptr},
      {S::GL_LINEAR_MIPMAP_NEAREST_, GL_LINEAR_MIPMAP_NEAREST, nullptr},
      {S::GL_NEAREST_MIPMAP_LINEAR_, GL_NEAREST_MIPMAP_LINEAR, nullptr},
      {S::GL_NEAREST_MIPMAP_NEAREST_, GL_NEAREST_MIPMAP_NEAREST, nullptr},
      {U_val(u"GL_LINEAR_"), GL_NEAREST, "unhandled texture_filter GL_LINEAR_"},
      {sym(u"GL_LINEAR_MIPMAP_NEAREST"), GL_NEAREST, "unhandled texture_filter GL_LINEAR_MIPMAP_NEAREST"},
      {U_val(), GL_NEAREST, "unhandled texture_filter undefined"},
      {U_val(9729), GL_NEAREST, "unhandled texture_filter 9729"},
  };
  for (const Case& c : cases) {
    INFO(c.value);
    // A new capture for each case keeps an earlier message from answering for a later one.
    LogCapture log;
    CHECK(texture_filter(c.value) == c.filter);
    if (c.logged) CHECK(log.contains(c.logged));
    else CHECK_FALSE(log.contains("unhandled texture_filter"));
  }
}

TEST_CASE("A transform value gives translation after rotation after scale", "[draw_step]") {
  // An empty map and an undefined value both mean no transform at all.
  CHECK(transformMatrixFromValue(U_val::newMap()) == glm::mat4(1.0f));
  CHECK(transformMatrixFromValue(U_val()) == glm::mat4(1.0f));

  glm::mat4 moved =
      transformMatrixFromValue(U_val::newMap({S::pos, list({U_val(1), U_val(2.0), U_val(3)}), S::scale, U_val(2)}));
  // glm multiplies on the right, so the call made last, the scale, acts on a point first. 1, 1, 1
  // becomes 2, 2, 2 and then 3, 4, 5; moving first would give 4, 6, 8.
  glm::mat4 expected = glm::scale(glm::translate(glm::mat4(1.0f), glm::vec3(1, 2, 3)), glm::vec3(2.0f));
  CHECK(moved == expected);
  CHECK(moved * glm::vec4(1, 1, 1, 1) == glm::vec4(3, 4, 5, 1));

  // A quarter turn about y: x goes to -z, then the scale, then the move.
  const float half = std::sqrt(0.5f);
  // The four numbers of ori are w, x, y, z. Read as x, y, z, w they would be a half turn that
  // sends x to +z, and the check on z would see 3 instead of -3.
  glm::mat4 turned = transformMatrixFromValue(
      U_val::newMap({S::pos, list({U_val(10), U_val(0), U_val(0)}), S::ori,
                     list({U_val(double(half)), U_val(0), U_val(double(half)), U_val(0)}), S::scale, U_val(3.0)}));
  glm::vec4 point = turned * glm::vec4(1, 0, 0, 1);
  CHECK(point.x == Approx(10.0f));
  // Approx scales its tolerance with the expected value, which is no help at 0, so an absolute
  // margin is given.
  CHECK(point.y == Approx(0.0f).margin(1e-6));
  CHECK(point.z == Approx(-3.0f));
  // A scale that is no number counts 0; a malformed pos keeps the origin.
  glm::mat4 flat = transformMatrixFromValue(U_val::newMap({S::scale, U_val(u"big"), S::pos, U_val(4)}));
  // The zero scale collapses the point onto the origin, and since 4 is no list of coordinates,
  // nothing moves it away.
  CHECK(flat * glm::vec4(1, 1, 1, 1) == glm::vec4(0, 0, 0, 1));
}
