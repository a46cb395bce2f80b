// The web service's addresses.
#include "k/session/k_web_service.h"

#include <cstdlib>

#include "u/base/u_base.h"

// Reads the environment anew for each address, so a change takes effect with the next one.
const char16_t* const K_webService::kDefaultBaseAddress = u"https://api.corvel3d.com";

U_val K_webService::apiUrlFor(const char16_t* path) {
  const char* fromEnvironment = std::getenv("CORVEL3D_API_BASE");
  // Only an unset variable picks the default; an empty one counts as set.
  U_val base = fromEnvironment ? U_val::newTextFromUtf8(fromEnvironment) : U_val::newText(kDefaultBaseAddress);
  return U_val::newFormatted(u"~p~p", base, U_val(path ? path : u""));
}
