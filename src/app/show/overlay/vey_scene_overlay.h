// Vey_sceneOverlay: the geometry a show draws over its 3D site view, its
// position rulers (measurements between selected launch positions, their
// heights above the ground, alignment guides while a position is dragged,
// the reference square) and the rotation widget of the position being
// turned. The design view asks for a build when its inputs change; the show
// renderer copies the last build into every render scene of the show under
// sceneRulerLines and sceneRulerTriangles. The texts of the rulers are
// world-anchored labels the view turns into its own overlay labels.
//
// Each show owns one overlay, made by its constructor. UI thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "u/math/u_math.h"
#include "u/value/u_val.h"

class Vey_show;
struct Vey_representedModel;
struct Vey_representedPosition;

// One text of the overlay anchored to a world point, as the view's 3D
// labels take it: style, anchor (1 left edge, 2 centred, 4 right edge),
// scale and the offsets in label heights.
struct Vey_overlayLabel {
  std::u16string text;
  int32_t style = 0;
  int32_t anchor = 2;
  U_dvec3 world;
  double scale = 0.8;
  bool scaleRelative = true;
  double offsetX = 0, offsetY = 0.5;
};

// What a build is asked to draw, and from what.
struct Vey_overlayRequest {
  const std::vector<Vey_representedPosition*>* positions = nullptr;
  const std::vector<Vey_representedModel*>* models = nullptr;
  U_dvec3 eye;
  U_fori orientation;
  double fieldOfView = 60;
  double canvasPoints[2] = {0, 0};
  // A position drag that turns the position instead of moving it, with
  // the drag's current heading and rotation.
  bool rotatingDrag = false;
  double dragHeading = 0;
  U_fori dragRotation;
  bool rotateMode = false;
  int32_t draggedSid = -1;
  int32_t widgetTargetSid = -1;
  // The per-show referencePosition (null for none).
  U_symbol* referenceName = nullptr;
  bool hide = false;
  // Bit 1 the rulers, bit 2 the rotation widget.
  int32_t what = 0;
  // The rotate-position mode's axis: 1 heading, 2 pitch, 3 roll; 0 outside.
  int32_t axisKind = 0;
  // The pointer is on the widget's handle, or turns it: a brighter needle.
  bool widgetHighlighted = false;
  // The ring a rotating drag holds (zone of ringHit; 0 none).
  int32_t draggedRing = 0;
  // The pointer of a rotating drag (points of the canvas): the needle
  // reaches out to it when it lies beyond the needle's own length.
  bool hasPointer = false;
  double pointer[2] = {0, 0};
  // Distances in feet instead of metres.
  bool imperial = false;
};

// The four lists a build fills: 32-byte vertices (r g b a, x y z, 0) and
// 32-bit indices, for the triangles and for the lines.
struct Vey_overlayLists {
  std::vector<float> triangleVertices;
  std::vector<uint32_t> triangleIndices;
  std::vector<float> lineVertices;
  std::vector<uint32_t> lineIndices;
  using Colour = std::array<float, 4>;
  uint32_t lineVertexCount() const { return uint32_t(lineVertices.size() / 8); }
  uint32_t triangleVertexCount() const { return uint32_t(triangleVertices.size() / 8); }
  void addLineVertex(const U_dvec3& p, const float* colour);
  void addTriangleVertex(const U_dvec3& p, const float* colour);
};

class Vey_sceneOverlay {
 public:
  static constexpr int kFloatsPerVertex = 8;
  // Shorter lines than this are not drawn.
  static constexpr double kMinLineLength = 0.1;

  explicit Vey_sceneOverlay(Vey_show* show) : show_(show) {}
  Vey_show* show() const { return show_; }

  // Both geometries made afresh (undefined when their lists stay empty)
  // and the labels replaced; buildCount_ counts every request, built or
  // not.
  void build(const Vey_overlayRequest& request, std::vector<Vey_overlayLabel>* labels);
  // The scene map gets sceneRulerLines and sceneRulerTriangles; the build
  // count when asked. Ok.
  int addToRenderScene(const U_val& scene, int* outCount) const;
  int32_t buildCount() const { return buildCount_; }
  const U_val& sceneRulerLines() const { return sceneRulerLines_; }
  const U_val& sceneRulerTriangles() const { return sceneRulerTriangles_; }

  // A line when it is longer than kMinLineLength: Ok; 1 and nothing added
  // otherwise (a NaN end counts as too short).
  static int addLine(Vey_overlayLists& lists, const U_dvec3& from, const U_dvec3& to, const float* colour);
  // A vertical double arrow from the top point down to the ground height,
  // its heads b long and turned to face the eye; nothing when the arrow
  // has no room between its heads.
  static void addHeightArrow(Vey_overlayLists& lists, const U_dvec3& top, double ground, double b, const float* colour,
                             const U_dvec3& eye);

  // The rulers of the selected positions (vey_position_rulers.cpp).
  void addPositionRulers(Vey_overlayLists& lists, const Vey_overlayRequest& request,
                         std::vector<Vey_overlayLabel>* labels);

  // ---- The rotation widget (vey_rotation_widget_drawing.cpp) ----
  // One ring of the widget: a strip split at 0 and the current angle,
  // ticks, and on the main ring the needle with its head and label.
  struct Ring {
    U_dvec3 centre;
    U_fori frame;
    double heading = 0, pitch = 0;
    int axisKind = 0;
    U_dvec3 eye;
    double current = 0;
    // A and B along the longer arc (inner, outer edge), C and D the shorter.
    std::array<float, 4> colours[4];
    std::array<float, 4> tickColour;
    double inner = 0, outer = 0;
    double tickStep = 22.5;
    int majorEvery = 0;
    double minorFrom = 0, minorTo = 0, majorFrom = 0, majorTo = 0;
    bool needle = false;
    double needleFrom = 0, needleTo = 0;
    double arrowLength = 0, arrowWidth = 0;
    std::array<float, 4> needleColour;
    // The target's marker size.
    double size = 1;
  };
  static void addRing(Vey_overlayLists& lists, const Ring& ring, std::vector<Vey_overlayLabel>* labels);
  // The widget around the request's target position: Ok, or 1 when there
  // is no target.
  int addRotationWidget(Vey_overlayLists& lists, const Vey_overlayRequest& request,
                        std::vector<Vey_overlayLabel>* labels);
  // The rotation of the represented model the position's modelRef names;
  // the identity without one.
  static U_fori modelFrame(const Vey_representedPosition& position, const std::vector<Vey_representedModel*>* models);

 private:
  Vey_show* show_;
  int32_t buildCount_ = 0;
  U_val sceneRulerLines_;
  U_val sceneRulerTriangles_;
};

namespace Vey_overlayColours {
inline constexpr float kAxisBlue[4] = {0.6f, 1.05f, 1.575f, 1};
inline constexpr float kHeightOrange[4] = {1.725f, 1.2f, 0.45f, 1};
inline constexpr float kLineGreen[4] = {0.45f, 1.725f, 0.6f, 1};
inline constexpr float kGuideYellow[4] = {1.575f, 1.575f, 0.6f, 1};
}  // namespace Vey_overlayColours

// A distance as the rulers write it: whole metres ("20 m") or feet
// ("66 ft"), at most 19 characters.
std::u16string vey_overlayDistanceText(double meters, bool imperial);
// The text cut to at most 19 characters, never inside a surrogate pair.
std::u16string vey_overlayCutText(std::u16string text);
