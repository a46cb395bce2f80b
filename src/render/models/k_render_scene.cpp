// The render scene's numbers and switches.
#include "render/models/k_render_scene.h"

// Both readers use one keyed lookup and then coerce its result; a key stored as undefined gives
// the default, just as an absent one does.
double renderSceneNumber(const U_val& scene, U_symbol* key, double defaultValue) {
  U_val value = U_val::access(U_val(), scene, U_val(key));
  if (value.isUndefined()) return defaultValue;
  double number = 0;
  return value.doublePermissive(&number) == Ok ? number : 0.0;
}

bool renderSceneFlag(const U_val& scene, U_symbol* key) { return U_val::access(U_val(), scene, U_val(key)).isTruthy(); }
