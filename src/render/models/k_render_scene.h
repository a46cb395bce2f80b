// Reading the render scene, the value map that describes one frame: its
// numbers (an integer or a real; another kind reads as 0, an absent key as
// its default) and its switches (by truth; absent is false). The keys and
// their defaults are listed where they are read; the transform values of
// the scene's meshes and interface nodes are read by
// transformMatrixFromValue (render/draw/k_draw_step.h).
#pragma once

#include "u/value/u_val.h"

class U_symbol;

double renderSceneNumber(const U_val& scene, U_symbol* key, double defaultValue);
bool renderSceneFlag(const U_val& scene, U_symbol* key);
