// Values and tables made at start-up.
#include "u/base/u_startup_tables.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>

#include "os/os_ids.h"

namespace {

// Gives out values held in statics: the thread id and the curve constant are set during static
// initialisation, the failure text and the memo on first use. Both attribute functions read one
// table, so enumeration and lookup agree. The two volume functions are inverses through a shared
// constant.
const uint32_t gMainThreadId = static_cast<uint32_t>(Os::threadId());

struct AttribEntry {
  const char* name;
  int location;
};
constexpr AttribEntry kAttribLocations[] = {
    {"aVertexPosition", 0}, {"aPos0", 1}, {"aColor", 2}, {"aDiffuseUV", 3},
    {"aNormal", 4},         {"aPos", 5},  {"aStrokeWidth", 6},
};

std::map<const void*, bool>& visibilityMemo() {
  static std::map<const void*, bool> memo;
  return memo;
}

}  // namespace

uint32_t U::mainThreadId() { return gMainThreadId; }

int U::attribLocation(const char* name) {
  for (const AttribEntry& e : kAttribLocations)
    if (std::strcmp(e.name, name) == 0) return e.location;
  // The 17 fixed characters, at most 120 of the name and the NUL fit in 160, so a long name is cut
  // short.
  char text[160];
  std::snprintf(text, sizeof text, "unhandled attrib %.120s", name);
  char16_t wide[160];
  size_t i = 0;
  for (; text[i]; ++i) wide[i] = static_cast<unsigned char>(text[i]);
  wide[i] = 0;
  U_PANIC(U_val(static_cast<const char16_t*>(wide)));
}

void U::forEachAttribLocation(const std::function<void(const char*, int)>& fn) {
  for (const AttribEntry& e : kAttribLocations) fn(e.name, e.location);
}

U_val& U::glInitFailure() {
  static U_val failure;
  return failure;
}

void U::markGlInitFailure(const U_val& text) { glInitFailure() = text; }

bool U::memoElementVisible(const void* handle, const std::function<bool()>& compute) {
  auto& memo = visibilityMemo();
  auto it = memo.find(handle);
  if (it != memo.end()) return it->second;
  // The entry is stored only after compute returns, so a compute that throws leaves nothing behind
  // and the next call runs it again.
  bool visible = compute();
  memo.emplace(handle, visible);
  return visible;
}

const double U::volumeCurveConstant = std::pow(1.2, 16.0) - 1.0;

// Volume 0.5 gives (1.2^8 - 1) / 17.49, about 0.19; 0 gives 0 and 1 gives 1.
double U::amplitudeFromVolume(double volume) { return (std::pow(1.2, 16.0 * volume) - 1.0) / volumeCurveConstant; }

double U::volumeFromAmplitude(double amplitude) {
  return std::log(amplitude * volumeCurveConstant + 1.0) / (16.0 * std::log(1.2));
}
