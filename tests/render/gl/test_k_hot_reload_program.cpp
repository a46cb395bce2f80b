// Shader programs from the application's gpu files: the stages' file lists,
// the cache of descriptions, building at the first use, the compiler's and
// linker's messages, uniform lookup, and rebuilding when a file changes or
// is replaced by an editor. The shader files are fixtures written into a
// scratch application folder.
#include <catch.hpp>

#include <chrono>
#include <regex>
#include <thread>

#include "render/gl/k_hot_reload_program.h"
#include "render_gl_support.h"
#include "render_test_platform.h"
#include "u/value/u_intern.h"

namespace {

// Writes small shader files into a scratch folder, makes program descriptions from them and checks
// what gets built, what is logged and when a program is replaced. The tests that need GL put their
// steps in a lambda for runWithGl, which hands back the lines logged meanwhile, so the log is
// compared after the steps have finished. A description starts without a program, and getProgram
// or a uniform lookup builds it. The rebuild test depends on its order of steps: build, edit,
// wait, use again.
const char kVertex[] =
    "in vec3 aVertexPosition;\nout vec4 vOut;\nvoid main() { vOut = vec4(aVertexPosition, 1.0); gl_Position = vOut; "
    "}\n";
// Main reads both uniforms, because a linker may drop an unused one and its location would then be
// -1.
const char kFragment[] =
    "out vec4 fragColor;\nuniform vec4 tint;\nuniform vec4 colors[3];\nvoid main() { fragColor = tint + colors[1]; "
    "}\n";
// Declares no colors array, so looking up colors[0] tells a program built from this text from one
// built from kFragment.
const char kOtherFragment[] = "out vec4 fragColor;\nuniform vec4 tint;\nvoid main() { fragColor = tint * 2.0; }\n";

U_val names(std::initializer_list<const char16_t*> files) {
  U_val list = U_val::newArray();
  for (const char16_t* file : files) list.setAtIndex(list.length(), U_val(file));
  return list;
}

std::vector<std::string> texts(const U_val& list) {
  std::vector<std::string> out;
  for (uint32_t i = 0; i < list.length(); ++i) out.push_back(list[int(i)].toStdString());
  return out;
}

// The five common files come first and the stage's own after them, so {"gpu/a.vert"} gives six
// full paths.
std::vector<std::string> commonThen(const ShaderFolder& folder, std::initializer_list<const char*> own) {
  std::vector<std::string> out;
  for (const char* common :
       {"gpu/prelude.glsl", "gpu/vertex_defs.glsl", "gpu/oclColor.glsl", "gpu/common.glsl", "gpu/random.glsl"})
    out.push_back(folder.path(common));
  for (const char* file : own) out.push_back(folder.path(file));
  return out;
}

// Sleeps a little over a second between the edits and the next uses, so that those uses look at
// the files again instead of at remembered times.
void waitPastFileTimeCache() { std::this_thread::sleep_for(std::chrono::milliseconds(1100)); }

// Goes to stderr, where it is collected with the logged lines, so events can be placed before or
// after a step.
void mark(const char* phase) { std::fprintf(stderr, "phase %s\n", phase); }

}  // namespace

TEST_CASE("A description's stages list the common files, then the pass's files by extension", "[render_programs]") {
  ShaderFolder folder;
  K_platformHolder<RenderTestPlatform> platform(new RenderTestPlatform(folder.root()));
  using List = std::vector<std::string>;
  // An empty list means the program has no such stage: a .glsl file joins each stage that has a
  // file of its own but starts none, as the second row shows.
  struct Case {
    U_val files;
    List vertex, geometry, fragment;
  };
  const Case cases[] = {
      {names({u"gpu/a.vert", u"gpu/b.frag"}), commonThen(folder, {"gpu/a.vert"}), List(),
       commonThen(folder, {"gpu/b.frag"})},
      {names({u"gpu/x.vert", u"gpu/util.glsl"}), commonThen(folder, {"gpu/x.vert", "gpu/util.glsl"}), List(), List()},
      {names({u"gpu/x.vert", u"gpu/y.geom", u"gpu/z.frag", u"gpu/u.glsl"}),
       commonThen(folder, {"gpu/x.vert", "gpu/u.glsl"}), commonThen(folder, {"gpu/y.geom", "gpu/u.glsl"}),
       commonThen(folder, {"gpu/z.frag", "gpu/u.glsl"})},
  };
  for (const Case& c : cases) {
    INFO(c.files);
    HotReloadProgramInfo info(platform.get(), c.files, U_val());
    CHECK(texts(info.vertexFiles_) == c.vertex);
    CHECK(texts(info.geometryFiles_) == c.geometry);
    CHECK(texts(info.fragmentFiles_) == c.fragment);
    CHECK_FALSE(info.program_);  // nothing is built when made
  }
  // An extension that fits no stage aborts the process, so the constructor runs in a child and the
  // message is read from its error output.
  ChildResult run = runInChild([&] { HotReloadProgramInfo(platform.get(), names({u"gpu/x.txt"}), U_val()); });
  CHECK(run.aborted());
  CHECK(run.err.find("can't decide how to handle shader_filename gpu/x.txt") != std::string::npos);
}

TEST_CASE("Link logs are logged unless empty, the lone unread-position warning, or switched off", "[render_programs]") {
  const std::string warning = "WARNING: Output of vertex shader 'vPosition' not read by fragment shader";
  REQUIRE(warning.size() == 72);
  // The third row begins with the known warning and is still logged, so the whole text must match
  // and not just its start. The last two rows differ in the switch alone.
  struct Case {
    std::string log;
    bool switchedOn;
    bool logged;
  };
  const Case cases[] = {
      {"", true, false},
      {warning, true, false},
      {warning + "\nerror: something else", true, true},
      {"error: linking failed", true, true},
      {"error: linking failed", false, false},
  };
  for (const Case& c : cases) {
    INFO(c.log << " / " << c.switchedOn);
    CHECK(shouldLogLinkLog(c.log, c.switchedOn) == c.logged);
  }
}

TEST_CASE("The cache shares a description per file list and varyings, built at its first use", "[render_programs]") {
  ShaderFolder folder;
  folder.write("gpu/a.vert", kVertex);
  folder.write("gpu/b.frag", kFragment);
  std::vector<std::string> lines = runWithGl([&] {
    K_platformHolder<RenderTestPlatform> platform(new RenderTestPlatform(folder.root()));
    HotReloadCache cache;
    auto first = cache.programInfo(platform.get(), names({u"gpu/a.vert", u"gpu/b.frag"}), U_val());
    // A second array with the same names finds the same description, so the key is the content of
    // the lists and not the array object.
    REQUIRE(cache.programInfo(platform.get(), names({u"gpu/a.vert", u"gpu/b.frag"}), U_val()) == first);
    U_val varyings = names({u"vOut"});
    auto feedback = cache.programInfo(platform.get(), names({u"gpu/a.vert", u"gpu/b.frag"}), varyings);
    // Varyings are set before linking and shape the program, hence the same files with varyings
    // need a description of their own.
    REQUIRE(feedback != first);
    REQUIRE_FALSE(first->program_);
    REQUIRE_FALSE(feedback->program_);
    std::shared_ptr<GLProgram> program = first->getProgram();
    REQUIRE(program);
    REQUIRE(glIsProgram(program->id_) == GL_TRUE);
    REQUIRE_FALSE(feedback->program_);
    // The lookup alone triggers the build; no getProgram call comes before it.
    REQUIRE(feedback->uniformLocation(U::internSymbol(u"tint")) >= 0);
    REQUIRE(feedback->program_);
    GLint count = 0;
    glGetProgramiv(feedback->program_->id_, GL_TRANSFORM_FEEDBACK_VARYINGS, &count);
    REQUIRE(count == 1);
    // The attribute locations of the renderer's table are bound before linking.
    REQUIRE(glGetAttribLocation(program->id_, "aVertexPosition") == 0);
    REQUIRE(first->getProgram() == program);
  });
  std::regex linkTime("glLinkProgram time [0-9]+\\.[0-9][0-9]ms");
  int links = 0;
  for (const std::string& line : lines) links += std::regex_match(line, linkTime);
  // One link for each of the two descriptions: the second getProgram on first reused its program.
  CHECK(links == 2);
}

TEST_CASE("Uniforms are found by name, arrays by their bare name; a missing one is -1", "[render_programs]") {
  ShaderFolder folder;
  folder.write("gpu/a.vert", kVertex);
  folder.write("gpu/b.frag", kFragment);
  runWithGl([&] {
    K_platformHolder<RenderTestPlatform> platform(new RenderTestPlatform(folder.root()));
    HotReloadProgramInfo info(platform.get(), names({u"gpu/a.vert", u"gpu/b.frag"}), U_val());
    GLint tint = info.uniformLocation(U::internSymbol(u"tint"));
    // Checked first, since two failed lookups would also be equal, both being -1.
    REQUIRE(tint >= 0);
    REQUIRE(tint == glGetUniformLocation(info.program_->id_, "tint"));
    REQUIRE(info.arrayUniformLocation(U::internSymbol(u"colors")) ==
            glGetUniformLocation(info.program_->id_, "colors[0]"));
    REQUIRE(info.arrayUniformLocation(U::internSymbol(u"colors")) >= 0);
    REQUIRE(info.uniformLocation(U::internSymbol(u"missing")) == -1);
    REQUIRE(info.arrayUniformLocation(U::internSymbol(u"missing")) == -1);
  });
}

TEST_CASE("Compile and link messages are logged under their files, link messages only when switched on",
          "[render_programs]") {
  ShaderFolder folder;
  // The fragment stage reads what the vertex stage does not write: a link error.
  folder.write("gpu/a.vert", "in vec3 aVertexPosition;\nvoid main() { gl_Position = vec4(aVertexPosition, 1.0); }\n");
  // vMissing is used in the output, so it stays an active input and the link has to fail.
  folder.write("gpu/b.frag", "in vec4 vMissing;\nout vec4 fragColor;\nvoid main() { fragColor = vMissing; }\n");
  folder.write("gpu/bad.frag", "out vec4 fragColor;\nvoid main() { fragColor = ; }\n");
  auto scenario = [&] {
    K_platformHolder<RenderTestPlatform> platform(new RenderTestPlatform(folder.root()));
    HotReloadProgramInfo link(platform.get(), names({u"gpu/a.vert", u"gpu/b.frag"}), U_val());
    REQUIRE(link.getProgram());  // installed although it did not link
    HotReloadProgramInfo compile(platform.get(), names({u"gpu/a.vert", u"gpu/bad.frag"}), U_val());
    REQUIRE(compile.getProgram());
  };
  std::vector<std::string> lines = runWithGl(scenario);
  std::string vertex = folder.path("gpu/a.vert");
  // Two link lines are expected, because the program with the fragment that fails to compile
  // cannot link either. A missing geometry stage shows as (no geom).
  const std::vector<std::string> linkLines = {"***** (" + vertex + ":(no geom):" + folder.path("gpu/b.frag") + ")",
                                              "***** (" + vertex + ":(no geom):" + folder.path("gpu/bad.frag") + ")"};
  CHECK(linesStartingWith(lines, {"***** ("}) == linkLines);
  // The compile message: the file's line, the compiler's lines, the closing line.
  std::vector<std::string> compile = linesStartingWith(lines, {"***** " + folder.path("gpu/bad.frag")});
  CHECK(compile.size() == 1);
  auto start = std::find(lines.begin(), lines.end(), "***** " + folder.path("gpu/bad.frag"));
  REQUIRE(start != lines.end());
  REQUIRE(start + 2 < lines.end());
  CHECK(start[1].find("error") != std::string::npos);
  CHECK(std::find(start + 1, lines.end(), "*****") != lines.end());

  // Written before the second run, which makes a new platform. The setting removes the link lines,
  // while the compile message must still appear once.
  folder.write("app/render_config.txt", "{[base {[log_shader_compiler_info_log false]}]}");
  lines = runWithGl(scenario);
  CHECK(linesStartingWith(lines, {"***** ("}).empty());
  CHECK(linesStartingWith(lines, {"***** " + folder.path("gpu/bad.frag")}).size() == 1);
}

TEST_CASE("An edited file rebuilds its program at the next use; a replaced or missing one keeps the last",
          "[render_programs]") {
  ShaderFolder folder;
  folder.write("gpu/a.vert", kVertex);
  for (const char* name : {"gpu/edited.frag", "gpu/fixed.frag", "gpu/same.frag", "gpu/replaced.frag"})
    folder.write(name, kFragment);
  // Replaces the good text just written, so this program starts out broken and the later edit
  // repairs it.
  folder.write("gpu/fixed.frag", "out vec4 fragColor;\nvoid main() { fragColor = ; }\n");
  std::vector<std::string> lines = runWithGl([&] {
    K_platformHolder<RenderTestPlatform> platform(new RenderTestPlatform(folder.root()));
    auto info = [&](const char16_t* fragment) {
      return std::make_shared<HotReloadProgramInfo>(platform.get(), names({u"gpu/a.vert", fragment}), U_val());
    };
    auto edited = info(u"gpu/edited.frag"), fixed = info(u"gpu/fixed.frag"), same = info(u"gpu/same.frag"),
         replaced = info(u"gpu/replaced.frag"), missing = info(u"gpu/missing.frag");
    std::shared_ptr<GLProgram> editedFirst = edited->getProgram(), fixedFirst = fixed->getProgram(),
                               sameFirst = same->getProgram(), replacedFirst = replaced->getProgram();
    REQUIRE(editedFirst);
    REQUIRE(fixedFirst);  // a program that did not compile is installed all the same
    // A file missing at the first build gives no program, and no failure.
    REQUIRE_FALSE(missing->getProgram());
    REQUIRE(missing->uniformLocation(U::internSymbol(u"tint")) == -1);
    // The third use without a program; the log still expects one line for this file, so the
    // failure is not reported again at each use.
    REQUIRE_FALSE(missing->getProgram());
    REQUIRE(edited->getProgram() == editedFirst);
    mark("edit");
    folder.write("gpu/edited.frag", kOtherFragment);
    // touchLater must come after the write, since writing sets the file's modification time again.
    folder.touchLater("gpu/edited.frag");
    folder.write("gpu/fixed.frag", kFragment);
    folder.touchLater("gpu/fixed.frag");
    // An editor's save: the file is deleted, then a new one renamed into place.
    std::filesystem::remove(folder.path("gpu/replaced.frag"));
    waitPastFileTimeCache();
    mark("reload");
    std::shared_ptr<GLProgram> editedSecond = edited->getProgram();
    REQUIRE(editedSecond);
    REQUIRE(editedSecond != editedFirst);
    REQUIRE(edited->uniformLocation(U::internSymbol(u"colors[0]")) == -1);  // the new program's uniforms
    REQUIRE(edited->getProgram() == editedSecond);
    std::shared_ptr<GLProgram> fixedSecond = fixed->getProgram();
    REQUIRE(fixedSecond != fixedFirst);
    GLint linked = 0;
    glGetProgramiv(fixedSecond->id_, GL_LINK_STATUS, &linked);
    REQUIRE(linked == GL_TRUE);
    REQUIRE(same->getProgram() == sameFirst);
    REQUIRE(replaced->getProgram() == replacedFirst);
    // Used twice while the file is gone: the program stays and the log gets a single line for both
    // uses.
    REQUIRE(replaced->getProgram() == replacedFirst);
    mark("renamed");
    // Written under another name and renamed, so the watched path never holds a half-written file.
    folder.write("gpu/replaced.tmp", kOtherFragment);
    std::filesystem::rename(folder.path("gpu/replaced.tmp"), folder.path("gpu/replaced.frag"));
    folder.touchLater("gpu/replaced.frag");
    // No wait comes before this use: a file last found missing has to be noticed as soon as it is
    // back.
    std::shared_ptr<GLProgram> replacedSecond = replaced->getProgram();
    REQUIRE(replacedSecond);
    REQUIRE(replacedSecond != replacedFirst);
    folder.write("gpu/missing.frag", kFragment);
    // The first build of this program happens here, so no invalidating line is expected for it.
    REQUIRE(missing->getProgram());
  });
  // Keeps three kinds of line and drops the rest, such as link times, so the list below is exact
  // in content and order.
  std::vector<std::string> events =
      linesStartingWith(lines, {"phase ", "invalidating because file has changed: ", "shader file unavailable"});
  const std::vector<std::string> expected = {
      "shader file unavailable, the program stays as it was until it can be read: " + folder.path("gpu/missing.frag"),
      "phase edit",
      "phase reload",
      "invalidating because file has changed: " + folder.path("gpu/edited.frag"),
      "invalidating because file has changed: " + folder.path("gpu/fixed.frag"),
      "shader file unavailable, the program stays as it was until it can be read: " + folder.path("gpu/replaced.frag"),
      "phase renamed",
      "invalidating because file has changed: " + folder.path("gpu/replaced.frag"),
  };
  CHECK(events == expected);
}
