// Vey_designTrajectories: the effects' flight paths in the 3D site view.
// While the show stands, each selected, hovered or flying effect gets a
// dotted straight line from its launch point to its burst point; the same
// pass keeps one pick record per path whose launch point lies on the
// screen (the effect pick and the rectangle selection read them) and tells
// the automatic framing whether the tops of newly added effects are in the
// picture. It owns the dots, the pick records and the burst heights; the
// frame's camera, the hover, the drag and the timeline it reads from the
// view that owns it. Defined in vey_design_trajectories.cpp. UI thread
// only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "app/design/vey_trajectory_pick_record.h"
#include "u/math/u_math.h"

class Vey_appApi;
class Vey_designView;
class Vey_show;
struct RenderBufferProxy;
struct Vey_representedEvent;

class Vey_designTrajectories {
 public:
  // The flight paths as dots: one vertex buffer of camera-facing triangles
  // (kFloatsPerVertex floats a vertex: x y z, three zeros, the dot
  // parameters, r g b a in 0..1), and the inputs of the build that made it.
  struct Dots {
    std::shared_ptr<RenderBufferProxy> renderTexture_;
    std::vector<float> vertices;
    std::vector<double> key;
  };
  static constexpr int kFloatsPerVertex = 12;
  // Samples along a path from the launch point (0) to the burst point.
  static constexpr int kSamples = 29;
  // Dot kinds: the burst point, and the points along the way.
  static constexpr int kBurstDot = 2;
  static constexpr int kPathDot = 3;
  // The frame's camera as the dots face it.
  struct Camera {
    U_dvec3 eye, right, up;
    U_fori orientation;
    double fieldOfView = 60;
    double viewportHeight = 0;  // pixels
    double pixelsPerInch = 96;
  };

  Vey_designTrajectories(Vey_designView& view, Vey_appApi* app, Vey_show* show);
  Vey_designTrajectories(const Vey_designTrajectories&) = delete;
  Vey_designTrajectories& operator=(const Vey_designTrajectories&) = delete;

  // Called once a frame after the camera is published: builds the dots and
  // the pick records afresh when anything they are made from changed (true
  // then).
  bool refresh(double widthPoints, double heightPoints);
  // The dots and pick records of the events; playing and the pointer over
  // the statistics box as the frame found them.
  void build(const std::vector<Vey_representedEvent*>* events, double widthPoints, double heightPoints, bool playing,
             bool pointerInBox);
  // One triangle facing the camera around the point, 3 to 12 points across
  // for size 1 (the burst dot larger, unselected path dots smaller, hot dots
  // larger still).
  static void addDot(std::vector<float>& vertices, const Camera& camera, const U_dvec3& point, const float colour[4],
                     double size, int kind, bool hot, bool selected);
  // How high the event's effect bursts above its launch point, in metres:
  // 0 for effects that do not fly, else the piece's height (100 when its
  // parse gives none), at least 3.
  double burstHeight(const Vey_representedEvent& event);

  const Dots& dots() const { return dots_; }
  int32_t buildCount() const { return builds_; }
  // The show time (ms) of the last build; -1 before the first and after
  // invalidate, which has the next refresh build afresh.
  int32_t timeMs() const { return timeMs_; }
  void invalidate() { timeMs_ = -1; }
  // One record per trajectory of the last build whose launch point lay on
  // the screen, in the order of the represented events; emptied at each
  // build, its storage kept.
  const std::vector<Vey_trajectoryPickRecord>& picks() const { return picks_; }
  std::vector<Vey_trajectoryPickRecord>& picks() { return picks_; }

 private:
  Vey_designView& view_;
  Vey_appApi* app_;
  Vey_show* show_;
  int32_t timeMs_ = -1;
  std::vector<Vey_trajectoryPickRecord> picks_;
  Dots dots_;
  int32_t builds_ = 0;
  // Burst heights by event index, for the events generation they were read
  // at (NaN: not read yet).
  std::vector<double> burstHeights_;
  int burstHeightsGeneration_ = -1;
};
