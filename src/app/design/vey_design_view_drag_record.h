// Vey_viewDragRecord: what a press in the 3D site view records for the drag
// it starts, and what the per-move and release steps read. One block per
// drag state; a start writes every field of its own state.
#pragma once

#include <cstdint>

#include "app/design/vey_drag_geometry.h"
#include "u/math/u_math.h"
#include "u/value/u_val.h"

// A press turns into a drag this far (points) from where it was made.
constexpr double kViewDragStartDistance = 2.5;
// A point inside the canvas of the given size (points, from its top left).
inline bool insideCanvas(const double* p, const double* size) {
  return p[0] >= 0 && p[1] >= 0 && p[0] < size[0] && p[1] < size[1];
}

struct Vey_viewDragRecord {
  // State 1: the camera drag; its kind 1 orbit, 2 dolly, 3 pan, 4 walk.
  struct Camera {
    Vey_dragGeometry::CameraDragStart start;
    double localPressPoint[2] = {0, 0};
    bool moved = false;
    int32_t kind = 1;
  };
  // State 2: a position moved or turned.
  struct Position {
    double pressPoint[2] = {0, 0}, localPressPoint[2] = {0, 0};
    bool moved = false, copyFirst = false, vertical = false, rotate = false, wasSelected = false;
    int32_t sid = -1;
    int32_t undoCount = 0;
    U_dvec3 positionPoint;
    double markerSize = 0;
    U_dvec3 startEye;
    U_fori startOrientation;
    double angles[3] = {0, 0, 0};
    U_fori positionOrientation;
    int32_t rotateAxis = 0;
    U_dvec3 surfacePoint;
    U_dvec3 dragPlaneNormal{0, 1, 0};
    int32_t modelIndex = -1;
    double canvasPress[2] = {0, 0}, canvasSize[2] = {0, 0};
    U_dvec3 pressSurfacePoint, pressSurfaceNormal{0, 1, 0};
    int32_t handleIndex = 1;
  };
  // State 3: a model moved or turned.
  struct Model {
    double pressPoint[2] = {0, 0}, localPressPoint[2] = {0, 0};
    bool moved = false, copyFirst = false, rotate = false, wasSelected = false;
    int32_t sid = -1;
    int32_t undoCount = 0;
    U_dvec3 grabPoint, modelPoint;
    U_dvec3 startEye;
    U_fori startOrientation;
    U_dvec3 dragPlaneNormal{0, 1, 0};
  };
  // States 4 and 5: an effect dragged to a new position, or turned on its
  // angle ring.
  struct Effect {
    double pressPoint[2] = {0, 0}, localPressPoint[2] = {0, 0};
    bool control = false, wasSelected = false, moved = false;
    int32_t sid = -1;
    int32_t undoCount = 0;
    Vey_dragGeometry::EffectRing ring;  // point, pan, tilt, orientation, choice
    double angles[3] = {0, 0, 0};       // pan, tilt, spin
    U_dvec3 launchPoint;
    double pressOffset[2] = {0, 0};
    // The position the last move made on the ground or a model (-1 none);
    // the next move's undo takes it away again.
    int32_t createdPositionSid = -1;
  };
  // State 6: a press on the ground with a terrain tool.
  struct Terrain {
    float groundHeight = 0;
    int32_t toolDistance = 0;
    double localPressPoint[2] = {0, 0}, canvasSize[2] = {0, 0};
  };
  // State 7: the selection rectangle.
  struct Rectangle {
    double anchor[2] = {0, 0}, corner[2] = {0, 0}, canvasSize[2] = {0, 0};
    bool addToSelection = false, drawn = false;
    int32_t unselectedAtStart = 0;
    int32_t startRotationWidgetSid = -1;
    U_val eventsAtStart, positionsAtStart;
    U_val eventsWorking, positionsWorking;
  };

  Camera camera;
  Position position;
  Model model;
  Effect effect;
  Terrain terrain;
  Rectangle rectangle;
};
