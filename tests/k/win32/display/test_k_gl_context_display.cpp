// The master GL context on an X display (GLX, under the virtual server). The
// scenarios run in child processes of their own, each with its own
// connection to the display: the parent never opens one (a connection
// shared across a fork breaks both sides).
#include <catch.hpp>

#include <cstdlib>

#include "../gl_test_support.h"
#include "display_test_support.h"
#include "k/win32/linux/k_linux_gl.h"

TEST_CASE("On a display the master context is a GLX core context", "[display][gl]") {
  REQUIRE(std::getenv("DISPLAY"));
  checkMasterContextStart();
  checkContextServices();
}

TEST_CASE("On a display GL errors are fatal only where dying is switched on", "[display][gl]") {
  REQUIRE(std::getenv("DISPLAY"));
  checkGlErrorIsFatal(true);
  checkGlErrorIsFatal(false);
  checkGlErrorsWithoutDying();
}

TEST_CASE("Without GLX_ARB_create_context the GL start fails once and asks the user once; Cancel ends the program",
          "[display][gl]") {
  REQUIRE(std::getenv("DISPLAY"));
  checkMissingCoreContextExtension("GLAD_GLX_ARB_create_context");
  checkBadGpuCancelEndsTheProcess();
}

TEST_CASE("On a display the GL object audit names objects the renderer does not hold", "[display][gl]") {
  REQUIRE(std::getenv("DISPLAY"));
  checkObjectAudit();
}

TEST_CASE("The master drawable is a hidden window; the virtual server offers no swap control", "[display][gl]") {
  REQUIRE(std::getenv("DISPLAY"));
  ChildResult run = runInChild([] {
    K_linuxGl::Drawable drawable = 0;
    printFact("opened", K_linuxGl::openMasterDrawable(&drawable));
    printFact("window", hexWindow(drawable));
    printFact("swap", K_linuxGl::setSwapInterval(drawable, 1));
  });
  INFO(run.err);
  CHECK(run.status == 0);
  std::vector<std::string> lines = logLineTexts(run.err);
  CHECK(fact(lines, "opened") == "");
  CHECK(fact(lines, "window") != "0x0");
  CHECK(fact(lines, "swap") == "0");
}
