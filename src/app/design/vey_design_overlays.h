// Vey_designOverlays: what the 3D site view draws over the show once the
// show renderer has put the show into the frame's scene (the camera planes
// and fog, the position markers, the selection rectangle, the labels, the
// overlay buttons, the clock and the developer's slider panel), and the
// text labels it draws: the statistics box, the captions under the preset
// and group buttons, the position, hover and flash labels, their textures
// and which of them lies under the pointer. The labels are its own; the
// frame's camera, canvas, textures and buttons it reads from the view that
// owns it. The drawing is in vey_design_overlays.cpp, the labels in
// _labels.cpp and their hit test in _label_hits.cpp. UI thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "u/value/u_val.h"

class K_canvasApi;
class U_symbol;
class Vey_appApi;
class Vey_designView;
class Vey_show;
struct RenderTexture2dProxy;
struct Vey_representedEvent;

class Vey_designOverlays {
 public:
  // One text label over the picture (its texture made when its text
  // changed): kind 1 anchored to a world point, 2 to a screen point (in
  // pixels), 3 a statistics line, 4 a preset caption, 5 a group caption.
  // Anchor: 1 left edge, 2 centred, 3 centred but never left of x = 8, 4
  // right edge.
  struct ToolTip {
    int32_t kind = 2;
    int32_t anchor = 1;
    int32_t line = -1;
    bool fixedSize = false;
    int32_t textureWidth = 0;  // pixels of the text in the texture
    int32_t textureHeight = 24;
    double world[3] = {0, 0, 0};
    double screenX = 0, screenY = 0;
    double scale = 1;
    bool scaleRelative = true;
    double offsetX = 0, offsetY = 0;
    double pixelOffsetX = 0, pixelOffsetY = 0;
    int32_t sid = -1;
    std::shared_ptr<RenderTexture2dProxy> renderTexture_;
    // 1 when the labelled thing is selected (captions always): the later
    // of two equally near 3D labels wins a hit only when selected.
    int32_t selected = 0;
    int32_t style = 1;  // colour scheme 1 to 8
    bool notPickable = false;
    int32_t presetSid = -1;    // a preset caption's preset
    U_symbol* name = nullptr;  // a caption's button label
    double created = 0;        // seconds of the platform clock
    int32_t textHash = 0;
    std::u16string text;  // at most kTextCapacity - 1 units, cut at a whole character
    static constexpr uint32_t kTextCapacity = 128;
    void setText(const char16_t* value);
  };
  using LabelList = std::vector<std::unique_ptr<ToolTip>>;
  // The label colour schemes: background, text and the alpha added to the
  // brightness of each pixel.
  struct LabelStyle {
    uint32_t background;
    uint32_t text;
    uint32_t alpha;
  };

  Vey_designOverlays(Vey_designView& view, Vey_appApi* app, Vey_show* show);
  ~Vey_designOverlays();
  Vey_designOverlays(const Vey_designOverlays&) = delete;
  Vey_designOverlays& operator=(const Vey_designOverlays&) = delete;

  // ---- The view's drawing (vey_design_overlays.cpp) --------------------------
  // Camera planes, fog, markers, selection rectangle, labels, buttons, the
  // clock and the slider panel into the frame's scene (a map whose
  // triangle3ds is a map).
  void addOverlaysToScene(K_canvasApi* canvas, const U_val& renderSettings);
  void addPositionMarkers(const U_val& renderSettings);
  void addSelectionRectangle();
  void addLabels(bool hideClock);
  void addButtons(bool hideLock);
  void addDebugSliders();
  // Appends the rectangles of one label list to the array.
  void appendLabelRects(const U_val& out, const LabelList& labels);
  // Ok and the pixel rectangle (left, top, width, height) of a world label
  // for the frame's camera; 1 when the anchor is behind the camera.
  int placeLabel(const ToolTip& label, double* outRect);

  // ---- Labels (vey_design_overlays_labels.cpp, _label_hits.cpp) -----
  // Styles 1 to 8; false (and nothing changed) for any other.
  static bool labelStyle(int32_t style, LabelStyle* out);
  static constexpr int32_t kLabelCanvasWidth = 256;
  static constexpr int32_t kLabelCanvasHeight = 32;
  static constexpr uint32_t kStatisticsCapacity = 100;  // with the terminator
  // Makes the textures of every label without one, position labels first
  // and group captions last; the canvas comes from the application's main
  // window and is made again when its language changed. Labels stay
  // without a texture when there is no canvas.
  void renderLabelTextures();
  // The statistics lines from the timeline's counts, rebuilt when they,
  // the price setting or the window's language changed.
  void refreshStatistics();
  // Sets statistics line 0 to 3 (style 2, kind 3), or removes it for an
  // empty text.
  void setStatisticsLine(int32_t line, const char16_t* text);
  // The captions under the preset and group buttons (all but the add
  // buttons), rebuilt when the table, the canvas size or the caption under
  // the pointer changed.
  void refreshPresetCaptions(int32_t width, int32_t height);
  void refreshGroupCaptions(int32_t width, int32_t height);
  // The captions the hover tracking found under the pointer.
  void setHoveredCaptions(int32_t presetSid, U_symbol* group) {
    hoveredCaptionPreset_ = presetSid;
    hoveredCaptionGroup_ = group;
  }
  // The position labels: every represented position with the application's
  // option on, else the hovered position alone.
  void refreshPositionLabels();
  // The hover list emptied when the hovered event or what it shows changed;
  // the label itself comes from the hover handling's maker.
  void refreshHoverLabel();
  using HoverLabelMaker = void (*)(Vey_designView* view, int32_t eventIndex, void* context);
  void setHoverLabelMaker(HoverLabelMaker maker, void* context) {
    hoverLabelMaker_ = maker;
    hoverLabelContext_ = context;
  }
  // A flash label at a screen point (pixels, anchor 2, style 5); the same
  // text again keeps its label with a new creation time.
  ToolTip* flashLabel(const char16_t* text, double x, double y);
  // The flash label itself, without the sound: one label per text, which
  // the same text again only restarts.
  ToolTip* placeFlashLabel(const double* screenPoint, const char16_t* text, double scale, int32_t anchor,
                           int32_t style);
  // Drops the flash labels 0.75 s old or older; true when any was.
  bool expireFlashLabels();
  static constexpr double kFlashSeconds = 0.75;
  // Ok and the label of the list under the cursor (points of the canvas):
  // the first screen label, else the 3D label nearest the eye; 1 for none.
  int labelAt(const double* cursorPoints, LabelList& list, ToolTip** out);
  int32_t widestStatisticsWidth() const { return widestStatisticsWidth_; }
  int32_t labelCanvasesMade() const { return labelCanvasesMade_; }

  // The label lists, in the order the frame draws them.
  LabelList& overlayLabels() { return overlayLabels_; }
  LabelList& positionLabels() { return positionLabels_; }
  LabelList& hoverLabels() { return hoverLabels_; }
  LabelList& flashLabels() { return flashLabels_; }
  LabelList& presetLabels() { return presetLabels_; }
  LabelList& groupLabels() { return groupLabels_; }
  LabelList& statisticsLabels() { return statisticsLabels_; }
  void setWidestStatisticsWidth(int32_t width) { widestStatisticsWidth_ = width; }
  // Every label and the label canvas let go (the view's destruction does
  // it before it lets go of its textures).
  void releaseLabels();

 private:
  Vey_designView& view_;
  Vey_appApi* app_;
  Vey_show* show_;
  LabelList positionLabels_, overlayLabels_, flashLabels_, statisticsLabels_, presetLabels_, groupLabels_, hoverLabels_;
  int32_t widestStatisticsWidth_ = 0;
  // The marker points the frame's representedPositions point at; rebuilt
  // with each frame, before the host gets the frame that reads them.
  std::vector<std::array<double, 3>> markerPoints_;
  // The label canvas and the colours of the last label drawn on it.
  K_canvasApi* labelCanvas_ = nullptr;
  U_symbol* labelCanvasLanguage_ = nullptr;
  int32_t labelCanvasesMade_ = 0;
  LabelStyle labelColours_ = {0xFF000000u, 0xFFFFFFFFu, 0};
  // The inputs of the last statistics, caption and hover-label builds.
  std::vector<double> statisticsKey_;
  std::vector<double> presetCaptionKey_, groupCaptionKey_;
  std::vector<double> hoverLabelKey_;
  std::vector<double> positionLabelKey_;
  int32_t hoveredCaptionPreset_ = -1;
  U_symbol* hoveredCaptionGroup_ = nullptr;
  HoverLabelMaker hoverLabelMaker_ = nullptr;
  void* hoverLabelContext_ = nullptr;
};
