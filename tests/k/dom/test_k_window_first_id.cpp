// Window ids come from one counter of the process that starts at 1. CTest
// runs this file's case in a process of its own, where no window was made
// before it.
#include <catch.hpp>

#include "k/platform/k_null_platform.h"
#include "k/window/k_window_api.h"

TEST_CASE("The first window of a process is number 1, the next 2", "[window]") {
  K_platformHolder<K_nullPlatform> platform(K_nullPlatform::create());
  K_windowApi* first = platform->createWindow(false, 0, nullptr);
  K_windowApi* second = platform->createWindow(false, 0, nullptr);
  REQUIRE((first && second));
  CHECK(first->id() == 1);
  CHECK(second->id() == 2);
  K_releaseWindow(&second);
  K_releaseWindow(&first);
}
