// Vey_timelinePainter: the layers of a timeline's image and the render pass
// that draws them in order. It draws what the timeline's model holds (the
// visible window, the rows, the ruler of the span, the buttons) and what its
// input keeps of the pointer (the hover, the drag) into the image pixmap, or
// through the canvas for texts: the render pass with the clock and hover
// labels (vey_timeline_painter_render.cpp), the fixed furniture
// (vey_timeline_painter.cpp: background, ruler, cursor, buttons, labels), the
// events, moment flags, camera keys and unplaced rows
// (vey_timeline_painter_events.cpp) and the songs
// (vey_timeline_painter_songs.cpp). It keeps the dot and mark images it
// stamps (vey_timeline_painter_images.cpp), each made for one height, and the
// counts of what the last pass drew.
//
// The timeline owns it and hands it out (painter()); everything runs on the
// UI thread.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "app/timeline/vey_timeline_draw_types.h"
#include "app/views/vey_shape_painter.h"
#include "k/pixmap/k_pixmap.h"
#include "u/value/u_val.h"

class K_canvasApi;
class U_map;
class U_symbol;
class Vey_appApi;
class Vey_designWindow;
class Vey_show;
class Vey_timeline;
struct Vey_eventGeometry;
struct Vey_representedEvent;

class Vey_timelinePainter {
 public:
  static constexpr int kDotSlots = 40;

  Vey_timelinePainter(Vey_timeline* timeline, Vey_appApi* app, Vey_show* show, Vey_designWindow* designWindow);
  ~Vey_timelinePainter();
  Vey_timelinePainter(const Vey_timelinePainter&) = delete;
  Vey_timelinePainter& operator=(const Vey_timelinePainter&) = delete;

  // ---- The render pass and its labels (vey_timeline_painter_render.cpp)
  // Draws the whole image into the canvas: 1, with the image left invalid,
  // when the canvas has no size or its pixels cannot be locked.
  int render(K_canvasApi* canvas, double dpi);
  // The place of a clock text of that width in an image of that size.
  void clockLabelPlacement(int width, int height, int textWidth, Vey_clockPlacement* out) const;
  // The hover-time label of the show's hovered item (absent without one);
  // outClockText gets the tooltip when no time can be found for it.
  int clockLabel(int width, int height, double dpi, double priceOfRange, Vey_hoverTimeLabel* out,
                 std::u16string* outClockText);
  // The hovered event's label: its text, font size and measures.
  void hoveredEventLabel(K_canvasApi* canvas, int height, Vey_eventLabel* out);
  // The close button is disabled without an edit group in the script
  // table's filter.
  void updateFilterButton();
  // What the last render placed of the clock.
  const Vey_clockPlacement& lastClock() const { return lastClock_; }
  bool lastClockShown() const { return lastClockShown_; }
  const std::u16string& lastClockText() const { return lastClockText_; }

  // ---- The fixed furniture (vey_timeline_painter.cpp)
  // Every layer draws into the image pixmap (W x H, the metrics of H laid out
  // first) or, for texts, through the canvas. Colours rgb(...) carry alpha 0.
  void drawBackground(const K_pixmap& image);
  // Ticks and, for major ticks, up to capacity labels; 0.
  int drawRulerTicks(const K_pixmap& image, Vey_rulerLabel* labels, int capacity, int* outCount);
  // 1 when no frame rate applies, else 0 (even when nothing is drawn).
  int drawFrameTicks(const K_pixmap& image);
  // The text of a ruler label ms after the show start, with or without its
  // unit, on a major grid of majorMs; empty when it does not fit 11 units.
  static void rulerLabelText(char16_t out[Vey_rulerLabel::kCapacity + 1], int64_t ms, bool units, int64_t majorMs);
  void drawRulerLabels(K_canvasApi* canvas, const Vey_rulerLabel* labels, int count, int height);
  void drawCurrentTimeCursor(const K_pixmap& image);
  // Places the buttons (their rectangles stay with the timeline's buttons
  // for the hit tests) and draws them.
  void drawButtons(const K_pixmap& image);
  void drawZoomIndicator(const K_pixmap& image);
  void drawEditGroupLabel(K_canvasApi* canvas, int height);
  void drawHoverLabel(K_canvasApi* canvas, const Vey_eventLabel& label);
  // The label font (a family of the canvas's fonts).
  U_symbol* labelFont() const { return font_; }

  // ---- Events, moments, camera keys (vey_timeline_painter_events.cpp)
  // The show's hovered item as the layers read it.
  Vey_timelineHover showHover();
  // The event and flag layers walk only the events whose bars can reach
  // the visible span, found in the draw index (the events' time reaches,
  // their moment numbers and the show-wide counts, made again when the
  // events' generation moves).
  // hoveredPosition: the sid of the position the 3D view hovers (-1 none).
  void drawEvents(const K_pixmap& image, int hoveredPosition, const Vey_timelineHover& hover, Vey_eventLabel* label,
                  bool dotsMode);
  void stampEventDot(const K_pixmap& image, int x, int y, int state, int caliberClass);
  // 1 when no rows are laid out; drawnTimes maps each moment time walked
  // (the times whose flags can show) to its flag's event.
  int drawMomentFlags(const K_pixmap& image, std::map<int32_t, Vey_drawnMoment>* drawnTimes, int hoveredPosition,
                      const Vey_timelineHover& hover);
  bool cameraKeysShown();
  void drawCameraKeys(const K_pixmap& image);
  // The marks of the script table's rows that are not events.
  void drawUnplacedRows(const K_pixmap& image);
  // The hit tests' part of the draw index: the events [*outFirst, *outEnd)
  // whose bars can meet the visible span (the others have no geometry), for
  // the events of that generation; 1 when the events have no index.
  int eventsInView(const std::vector<Vey_representedEvent*>& events, int generation, size_t* outFirst, size_t* outEnd);
  // Of the index-th event in view: whether it follows an earlier event of
  // its group or chain, and its geometry from its indexed reach.
  bool followsLink(size_t index) const { return index_.follower[index] != 0; }
  int indexedGeometry(const Vey_representedEvent& event, size_t index, int lanes, double pixelsPerMs,
                      Vey_eventGeometry* out);
  // What the last passes counted: events, unplaced rows, selected events,
  // and the selected events' price sum.
  void eventCounts(int* outEvents, int* outUnplacedRows, int* outSelectedEvents, double* outPriceSum) const;

  // ---- Songs (vey_timeline_painter_songs.cpp)
  // clockLeft..clockRight: the clock label's box in the top band, which the
  // song outlines keep clear of (empty when left >= right).
  void drawSongs(const K_pixmap& image, int clockLeft, int clockRight);
  void outlineSongClip(const K_pixmap& image, int clockLeft, int clockRight, int start, int end, int fadeInEnd,
                       int fadeOutStart, int y, uint32_t colour, bool highlighted);
  void drawFadeRamp(const K_pixmap& image, int x, int count, bool rising);

  // ---- Dot and mark images (vey_timeline_painter_images.cpp)
  // The dot of a state (0 plain, 1 highlighted, 2 hovered, 3 both) and a
  // caliber class for an image height, into a slot of the cache; 1 when the
  // painter cannot make it.
  int makeDotImage(int slot, Vey_shapePainter* maker, int height, int state, int caliberClass);
  // The cursor cap and the two unplaced-row marks, unless made for the
  // current band height.
  void makeMarkImages();
  const K_pixmap& dotImage(int slot) const { return dots_[size_t(slot)]; }
  bool dotValid(int slot) const { return dotValid_[size_t(slot)]; }
  int dotCacheHeight() const { return dotCacheHeight_; }
  const K_pixmap& capImage() const { return marks_[0]; }
  const K_pixmap& rowMarkImage(bool selected) const { return marks_[selected ? 2 : 1]; }
  int marksBandHeight() const { return marksBand_; }

 private:
  // What the event layers need of all the events, for one generation of
  // them: per event (in the events' order) its time reach, the prefix
  // maximum of the bars' right ends and the suffix minimum of their left
  // ends (show ms plus the timeline's offset; an event that cannot be drawn
  // reaches from INT64_MAX to INT64_MIN and counts for neither),
  // whether it follows an earlier event of its group or chain, and the
  // moment number reached after it; the counts of the whole show.
  struct DrawIndex {
    int generation = -1;
    bool chainsAsRows = false;
    bool rowsLaidOut = false;
    std::vector<int64_t> left;
    std::vector<int64_t> right;
    std::vector<int64_t> rightMax;
    std::vector<int64_t> leftMin;
    std::vector<char> follower;
    std::vector<int> momentNumber;
    // The row each event was laid out in, of that layout of the rows.
    int rowsLayout = -1;
    std::vector<int> row;
    int selectedCount = 0;
    double priceSum = 0;
    std::map<U_symbol*, int> groupMembers;
    std::map<int, int> chainMembers;
    std::unordered_set<const U_map*> eventRows;
  };
  // The index of the current events, made again when stale; null when the
  // events cannot be read.
  const DrawIndex* drawIndex(const std::vector<Vey_representedEvent*>& events, int generation);
  // The events [*outFirst, *outEnd) whose bars can meet the visible span.
  void visibleEvents(size_t* outFirst, size_t* outEnd) const;
  // The x of the index-th event's flag (its geometry's action x); 1 when
  // its bar cannot meet the visible span.
  int flagColumn(const Vey_representedEvent& event, size_t index, double pixelsPerMs, int* outX) const;
  // What one moment flag draws, or the mark a hovered follower leaves in
  // the bottom band; and what of it a later flag covers.
  struct FlagMark {
    int x = 0;
    bool follower = false;
    uint32_t line = 0, flag = 0, digits = 0;
    int columnHeight = 0;
    bool partless = false;  // the small mark below a flag of a row without a part
    int number = 0;
    int clipRight = 0;  // the flag and its point are drawn left of this column
    bool lineCovered = false, markCovered = false;
  };
  void freeDots();
  void freeMarks();
  void storeCounts(int events, int selected, double priceSum);
  // The palette row of a caliber class (taken modulo 10).
  static void paletteOf(int caliberClass, uint32_t out[4]);
  Vey_shapePainter* painter();
  static int measureWidth(K_canvasApi* canvas, const std::u16string& text);

  // The model drawn; it owns the painter.
  Vey_timeline* timeline_;
  Vey_appApi* app_;
  Vey_show* show_;
  Vey_designWindow* designWindow_;
  U_symbol* font_ = nullptr;
  Vey_shapePainter ownPainter_;
  K_pixmap dots_[kDotSlots];
  bool dotValid_[kDotSlots] = {};
  int dotCacheHeight_ = -1;
  K_pixmap marks_[3];
  int marksBand_ = -1;
  int counts_[3] = {0, 0, 0};
  double priceSum_ = 0;
  DrawIndex index_;
  // The places in the table's shown copies of the rows that are not
  // events, for one copy of the rows (held here), its length and data
  // change, and one generation of the events.
  struct UnplacedIndex {
    bool valid = false;
    U_val rows;
    uint32_t length = 0;
    int dataChanges = -1;
    int generation = -1;
    std::vector<uint32_t> at;
  };
  UnplacedIndex unplaced_;
  std::vector<FlagMark> flagMarks_;
  Vey_clockPlacement lastClock_;
  bool lastClockShown_ = false;
  std::u16string lastClockText_;
};
