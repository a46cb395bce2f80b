// Vey_designHover: the hover of the 3D site view. As the pointer moves
// without a drag, what lies under it chooses the cursor, plays the hover
// sounds, lights markers and labels and becomes the show's hovered item;
// the captions under the preset and group buttons and the rotation
// handle's light follow it too. It owns what is hovered and the status the
// show reads of it; the picks, the buttons, the drag, the labels and the
// redraws it reaches through the view that owns it. Defined in
// vey_design_hover.cpp. UI thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class U_symbol;
class Vey_appApi;
class Vey_designView;
class Vey_show;
struct Vey_representedEvent;

class Vey_designHover {
 public:
  Vey_designHover(Vey_designView& view, Vey_appApi* app, Vey_show* show);
  Vey_designHover(const Vey_designHover&) = delete;
  Vey_designHover& operator=(const Vey_designHover&) = delete;

  // What lies under the point of the canvas of that size (points): the
  // cursor kind, the hovered items, their sounds and labels; the show then
  // takes the hovered item.
  void updateHover(const double* point, const double* canvasSize, bool shift);
  // updateHover at the point with the last frame's canvas size; 1 before
  // the first frame.
  int updateHoverAtLastPosition(const double* point);
  void clearHover();
  static int32_t cursorKindForTool(int32_t tool);
  // The pointer went elsewhere in the window: the hover ends when the view
  // has one.
  void pointerLeft();
  // What the show reads of the hover: 1 when nothing is hovered and the
  // cursor is the arrow.
  int hoveredItemForShow(int32_t* outEvent, U_symbol** outGroup, int32_t* outChain, char16_t* text, size_t capacity,
                         int32_t* outCursorKind);
  // The hover label of the represented event at the index.
  void addHoverLabel(int32_t eventIndex, bool selected, const std::vector<Vey_representedEvent*>* events);
  // The overlay button under the point: its index and bar (-1 for none),
  // and the preset or group caption under it.
  int32_t buttonUnderPointer(const double* point, int* outBar);
  int32_t presetCaptionUnderPointer(const double* point);
  U_symbol* groupCaptionUnderPointer(const double* point);
  // A press finds the captions under it afresh: the preset caption's
  // preset (-1 for none), then, when there is none, the group caption's
  // name (null for none).
  int32_t pressPresetCaption(const double* point) {
    clickedPresetCaption_ = presetCaptionUnderPointer(point);
    return clickedPresetCaption_;
  }
  U_symbol* pressGroupCaption(const double* point) {
    clickedGroupCaption_ = groupCaptionUnderPointer(point);
    return clickedGroupCaption_;
  }

  // ---- What is hovered -----------------------------------------------------------
  int32_t cursorKind() const { return cursorKind_; }
  int32_t hoveredEvent() const { return hoveredEvent_; }
  int32_t hoveredEventPart() const { return hoveredEventPart_; }
  int32_t hoveredPosition() const { return hoveredPosition_; }
  int32_t hoveredModel() const { return hoveredModel_; }
  bool dropOnGround() const { return dropOnGround_ != 0; }
  bool originFigureHovered() const { return originFigureHovered_ != 0; }
  bool handleHighlighted() const { return handleHighlighted_ != 0; }
  int32_t statusEvent() const { return statusEvent_; }
  const std::u16string& statusText() const { return statusText_; }
  // The preset and group captions under the pointer at the last move.
  int32_t clickedPresetCaption() const { return clickedPresetCaption_; }
  U_symbol* clickedGroupCaption() const { return clickedGroupCaption_; }
  // What the drag handling sets, for the drawing.
  void setHoveredEvent(int32_t index) { hoveredEvent_ = index; }
  void setHoveredPosition(int32_t sid) { hoveredPosition_ = sid; }
  void setHoveredModel(int32_t sid) { hoveredModel_ = sid; }
  void setOriginFigureHovered(bool on) { originFigureHovered_ = on ? 1 : 0; }

 private:
  // A log line naming what the hover now holds.
  void logHover();

  Vey_designView& view_;
  Vey_appApi* app_;
  Vey_show* show_;
  int32_t hoveredEvent_ = -1;
  int32_t hoveredEventPart_ = 0;
  int32_t hoveredPosition_ = -1;
  uint8_t dropOnGround_ = 0;
  int32_t hoveredModel_ = -1;
  uint8_t originFigureHovered_ = 0;
  uint8_t hoverShift_ = 0;
  int32_t statusEvent_ = -1;
  int32_t cursorKind_ = 1;
  U_symbol* statusGroup_ = nullptr;
  int32_t statusChain_ = 0;
  std::u16string statusText_;
  int32_t lastHoverPick_ = -1, lastTool_ = -1;
  int32_t clickedPresetCaption_ = -1, previousPresetCaption_ = -1;
  U_symbol* clickedGroupCaption_ = nullptr;
  U_symbol* previousGroupCaption_ = nullptr;
  uint8_t handleHighlighted_ = 0;
};
