// The table of vertex attribute locations.
#include "u/base/u_vertex_attribs.h"

#include <cstdio>
#include <cstring>

#include "u/value/u_val.h"

namespace {

// Maps attribute names to fixed locations by a linear, case-sensitive search of one constant
// table, which the enumeration walks in table order. A name the table lacks gets its message built
// in local buffers and ends in U_PANIC.
struct AttribEntry {
  const char* name;
  int location;
};
constexpr AttribEntry kAttribLocations[] = {
    {"aVertexPosition", 0}, {"aPos0", 1}, {"aColor", 2},       {"aDiffuseUV", 3},
    {"aNormal", 4},         {"aPos", 5},  {"aStrokeWidth", 6},
};

}  // namespace

int U::attribLocation(const char* name) {
  for (const AttribEntry& e : kAttribLocations)
    if (std::strcmp(e.name, name) == 0) return e.location;
  char text[160];
  std::snprintf(text, sizeof text, "unhandled attrib %.120s", name);
  char16_t wide[160];
  size_t i = 0;
  // Going through unsigned char keeps bytes above 127 from becoming sign-extended 16-bit units.
  for (; text[i]; ++i) wide[i] = static_cast<unsigned char>(text[i]);
  wide[i] = 0;
  U_PANIC(U_val(static_cast<const char16_t*>(wide)));
}

void U::forEachAttribLocation(const std::function<void(const char*, int)>& fn) {
  for (const AttribEntry& e : kAttribLocations) fn(e.name, e.location);
}
