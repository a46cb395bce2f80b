// The master GL context without an X display: an EGL surfaceless context
// (Mesa's software renderer). Each scenario runs in a child process, where
// the master context is made anew; DISPLAY is cleared there first.
#include <catch.hpp>

#include <cstdlib>

#include "gl_test_support.h"
#include "k/win32/linux/k_linux_gl.h"

namespace {

// Runs before anything in the child asks for the display.
struct NoDisplay {
  NoDisplay() { unsetenv("DISPLAY"); }
};

}  // namespace

TEST_CASE("Without a display the master context is a surfaceless EGL core context", "[win32][gl]") {
  NoDisplay none;
  checkMasterContextStart();
  checkContextServices();
}

TEST_CASE("GL errors are fatal only where dying is switched on; the shipped program runs on", "[win32][gl]") {
  NoDisplay none;
  checkGlErrorIsFatal(true);
  checkGlErrorIsFatal(false);
  checkGlErrorsWithoutDying();
}

TEST_CASE("Without core contexts the GL start fails once and asks the user once; Cancel ends the program",
          "[win32][gl]") {
  NoDisplay none;
  checkMissingCoreContextExtension("GLAD_EGL_VERSION_1_5");
  checkBadGpuCancelEndsTheProcess();
}

TEST_CASE("The GL object audit names objects the renderer does not hold", "[win32][gl]") {
  NoDisplay none;
  checkObjectAudit();
}

TEST_CASE("A context describes itself by its two handles", "[win32][gl]") {
  K_glContext context;
  CHECK(context.isNull());
  context.native_ctx_ = reinterpret_cast<void*>(0x10);
  context.hdc_ = 0x20;
  CHECK(context.describe() == "(K_glContext 0x10 :hdc_ 0x20)");
  // Before any GL start nothing is current, and clearing is harmless.
  K_glContext::clearCurrent();
  CHECK(K_glContext::getCurrent(true).isNull());
}

TEST_CASE("The GL call log switches each name their own kind of call", "[win32][gl]") {
  struct Case {
    const char* name;
    uint32_t kinds;
  };
  // clang-format off
  const Case cases[] = {
      {"glGenBuffers", LogGlObjectCreation}, {"glCreateShader", LogGlObjectCreation},
      {"glGenerateMipmap", 0},  // makes no object
      {"glBufferData", LogGlDataStoreCreation}, {"glTexImage2D", LogGlDataStoreCreation},
      {"glCompressedTexImage2D", LogGlDataStoreCreation},
      {"glBufferSubData", LogGlDataUpload}, {"glTexSubImage2D", LogGlDataUpload},
      {"glCompressedTexSubImage3D", LogGlDataUpload},
      {"glGetIntegerv", LogGlGet}, {"glReadPixels", LogGlGet},
      {"glDrawArrays", 0}, {"glUseProgram", 0},
  };
  // clang-format on
  for (const Case& c : cases) {
    INFO(c.name);
    CHECK(glCallLogKinds(c.name) == c.kinds);
  }
}

TEST_CASE("Without a display there is no swap control", "[win32][gl]") {
  ChildResult run = runInChild([] {
    unsetenv("DISPLAY");
    K_linuxGl::Drawable drawable = 1;
    printFact("opened", K_linuxGl::openMasterDrawable(&drawable));
    printFact("drawable", std::to_string(drawable));
    printFact("swap", K_linuxGl::setSwapInterval(drawable, 1));
  });
  INFO(run.err);
  CHECK(run.status == 0);
  std::vector<std::string> lines = logLineTexts(run.err);
  CHECK(fact(lines, "opened") == "");
  CHECK(fact(lines, "drawable") == "0");
  CHECK(fact(lines, "swap") == "0");
}
