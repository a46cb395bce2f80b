// The mode switches read from the environment.
#include "u/base/u_mode_switches.h"

#include <cstdlib>
#include <cstring>

namespace {

bool switchIsOn(const char* name) {
  const char* v = std::getenv(name);
  return v && std::strcmp(v, "1") == 0;
}

}  // namespace

bool U::isAdminMode() { return switchIsOn("CORVEL3D_ADMIN_MODE"); }
bool U::isQuorvMode() { return switchIsOn("CORVEL3D_QUORV_MODE"); }
