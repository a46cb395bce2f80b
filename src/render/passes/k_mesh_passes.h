// The triangle geometry of a render scene (its triangle3ds: sky dome,
// ground, terrain, water, markers, site models) drawn by two passes.
//
// drawMeshEntries draws every entry into the base target of the params
// (main/base, or reflect/base for the mirrored copy) with the mesh program;
// an entry's drawFlags choose its blending (0x1 alpha, else 0x2 additive),
// fog (0x4), depth writes (0x8 none), lighting (0x20), alpha test (0x40),
// polygon offset (0x100), the satellite image projected onto it (0x200),
// the launch positions' shadows (0x400), whether the mirrored copy leaves
// it out (0x800) and self-lighting (0x1000). It answers Err, drawing
// nothing, when the mesh program cannot be used.
//
// drawWaterReflection draws the reflective entries (0x80) once more into
// the frame's base target, adding the mirrored frame (reflect/base) seen
// through the water. It sets every GL state it depends on, so its result
// does not depend on the passes before it; without a usable program it
// draws nothing (the program's failure is left flagged for the tone map).
//
// meshPassInputs tells what the mesh pass's picture of the params depends
// on, as a value that compares equal (==) for two frames only when the pass
// draws the same colours and depths: the program, the target's size (given),
// the camera, the entries (with the generations of their buffers and textures)
// and the scene's fog, light, launch positions and satellite image. It is
// undefined when the program cannot be used, or reads a uniform the pass
// does not set from these (one that may change from frame to frame, as the
// time). A movie's frames with a still camera draw the same meshes each
// time: keepMeshes, after the mesh passes of a frame whose inputs ([main,
// mirrored or undefined]) equal the frame before's, copies the base targets
// (colour and depth); restoreKeptMeshes puts that copy into the base
// targets of a later frame of the same inputs instead of the clear and the
// draws, and answers whether it did. Inputs that differ let the copy go.
//
// Malformed entries (a drawFlags that is no integer, a colour of fewer than
// four numbers, a missing vertex buffer) and a scene without
// representedPositions or satdata while entries are drawn stop the program:
// the producers build these values. UI thread only, GL context current.
#pragma once

#include <memory>

#include "k/platform/k_renderer_api.h"
#include "u/script/u_task.h"
#include "u/value/u_val.h"

class FboInfo;
class RendererPassApi;

// With draw false the pass sets the GL state it would leave, and draws
// nothing (the pixels came from restoreKeptMeshes).
Result2 drawMeshEntries(RendererPassApi& renderer, const U_val& renderCache, const DrawParams& params,
                        bool draw = true);
U_val meshPassInputs(RendererPassApi& renderer, const DrawParams& params, int32_t width, int32_t height);
bool restoreKeptMeshes(const U_val& renderCache, const U_val& inputs);
void keepMeshes(const U_val& renderCache, const U_val& inputs);
void drawWaterReflection(RendererPassApi& renderer, const U_val& renderCache, const DrawParams& params,
                         const std::shared_ptr<FboInfo>& baseTarget);
