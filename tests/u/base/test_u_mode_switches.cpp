// The mode switches read from the environment.
#include <catch.hpp>

#include <stdlib.h>

#include "u/base/u_mode_switches.h"

// Gives both switches each value in turn and expects them on for exactly "1", so "11" and "1 "
// with its trailing blank stay off.
TEST_CASE("environment switches count only the value 1", "[u_mode_switches]") {
  struct Case {
    const char* value;  // null: unset
    bool on;
  } cases[] = {{nullptr, false}, {"", false}, {"0", false}, {"11", false}, {"1 ", false}, {"true", false}, {"1", true}};
  for (const Case& c : cases) {
    INFO((c.value ? c.value : "<unset>"));
    for (const char* name : {"CORVEL3D_ADMIN_MODE", "CORVEL3D_QUORV_MODE"}) {
      if (c.value) setenv(name, c.value, 1);
      else unsetenv(name);
    }
    CHECK(U::isAdminMode() == c.on);
    CHECK(U::isQuorvMode() == c.on);
  }
  // The last case leaves both variables at 1, which later tests in this process would inherit.
  unsetenv("CORVEL3D_ADMIN_MODE");
  unsetenv("CORVEL3D_QUORV_MODE");
}
