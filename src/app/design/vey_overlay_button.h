// Vey_overlayButton: one round icon button drawn over the 3D view, and the
// pure geometry of the three button bars (the control bar at the bottom,
// the camera-preset column at the right edge, the position-group column at
// the left): the icon size and style chosen from the canvas height, the
// placement of each button, and the circular hit test. Nothing here reads
// the show or the view; Vey_designView feeds in its lit indices and draws
// what comes out.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

struct U_symbol;

struct Vey_overlayButton {
  // The placements: bottom centre row, bottom-left row, bottom-right row,
  // top-right row, right column, left column.
  enum Placement : int32_t {
    BottomCentre = 0,
    BottomLeft = 1,
    BottomRight = 2,
    TopRight = 3,
    RightColumn = 4,
    LeftColumn = 5
  };
  // What a release on the button does: pick a pointer tool, a camera
  // preset or a position group, toggle playback, or run a one-shot command.
  enum Action : int32_t { SelectTool = 0, SelectPreset = 1, SelectGroup = 2, Toggle = 3, OneShot = 4 };

  int32_t id = 0;
  int32_t icon = 0;        // index into the view's icon table, normal look
  int32_t iconDown = 0;    // pressed or selected look
  int32_t iconInUse = -1;  // chosen by the last layout; -1 for an unknown placement
  double x = 0, y = 0;     // top-left corner in canvas pixels
  double offsetX = 0, offsetY = 0;
  double width = 0, height = 0;
  bool laidOut = false;
  double inset = 0;  // transparent border of the icon as a fraction of its size
  int32_t placement = BottomCentre;
  int32_t presetSid = -1;
  int32_t sizeClass = 1;
  int32_t action = SelectTool;
  bool toggled = false;
  bool active = false;
  U_symbol* label = nullptr;
};

using Vey_buttonBar = std::vector<std::unique_ptr<Vey_overlayButton>>;

namespace Vey_overlayButtons {

// Icon table indices the buttons use; the large look of index i is i + 24.
enum Icon : int32_t {
  IconSelection = 4,
  IconMove = 6,
  IconRotate = 8,
  IconCamera = 10,
  IconAddPreset = 12,
  IconPositionGroup = 14,
  IconAddGroup = 16,
  IconLocked = 18,
  IconUnlocked = 20,
  IconRewind = 22,
  IconPlay = 24,
  kLargeIconOffset = 24
};

// The control bar's ids.
enum ControlId : int32_t { ToolSelection = 0, ToolMove = 1, ToolRotate = 2, PositionsLock = 3, Rewind = 4, Play = 5 };

// Icon size, style and spacing for a canvas height in pixels.
struct Metrics {
  double size = 16;
  bool large = false;
  double gap = 0;     // negative: icons overlap
  double margin = 0;  // from the canvas edge
  double inset = 0;
  double pitch = 0;
  int32_t capacity = 1;  // buttons per column at the pitch
  // The columns' buttons carry captions under their icons: their pitch
  // leaves a caption's height between an icon and the next one's, so that
  // no caption runs under the next button.
  double columnPitch = 0;
  int32_t columnCapacity = 1;
};
Metrics metricsFor(double height);

// The scale of a column button's caption (of a label texture 32 pixels
// high) for the button's size and inset.
double captionScale(double size, double inset);

// The lit index of each bar: a button whose id equals its bar's lit index
// shows its down icon while laid out (actions 0 to 2).
struct LitIndices {
  int32_t control = -1;
  int32_t preset = 0;
  int32_t group = -1;
};

// The control bar as the view builds it once: three tools, the lock,
// rewind and play.
Vey_buttonBar controlBar();

// Lays out one bar for a canvas of w x h pixels.
void layoutBar(Vey_buttonBar& bar, double w, double h, const LitIndices& lit);

// The button is laid out and the pixel point lies within its circle.
bool hit(const Vey_overlayButton& button, double xPixels, double yPixels);

}  // namespace Vey_overlayButtons
