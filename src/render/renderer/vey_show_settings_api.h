// What the uniform binder reads of a show: its per-show settings by name.
// The renderer cannot see the show document, which lives above it; the show
// implements this face, and the show renderer puts a pointer to the face
// (a pointer value, never read from outside) under the render scene's show
// key, so that a show's own setting of a shader tunable beats the render
// scene and the render configuration.
#pragma once

#include "u/value/u_val.h"

class U_symbol;

class Vey_showSettingsApi {
 public:
  virtual ~Vey_showSettingsApi() = default;
  // A copy of the setting's value; undefined when the show has none.
  virtual void settingValueOf(U_val* out, U_symbol* name) = 0;
};
