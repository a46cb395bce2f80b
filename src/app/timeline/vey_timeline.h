// Vey_timeline: the model of the strip below a show's 3D view, where the
// show's events, songs and camera key frames lie against time. It keeps the
// visible window of show time (span and left edge), the current time (kept
// inside the show and snapped to its frame rate), the layout metrics of an
// image height, the ruler row of a span, the row of each event, the numbered
// moments, the hit tests of a pointer and the time range selected.
//
// Times: show times are unsigned milliseconds from the show start; a
// timeline coordinate is a show time plus kOffsetMs, so the view may start up
// to an hour before the show. Every computation on them runs in signed 64-bit
// and is clamped before it is stored, so no subtraction wraps.
//
// One timeline per design window, which owns it; everything runs on the UI
// thread. The image is drawn by its painter (Vey_timelinePainter,
// painter(): the render pass and its layers), which reads the model. The
// pointer's hover, drags and selections are its input (Vey_timelineInput,
// input()), which reads and moves the model.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "app/show/vey_design_window.h"
#include "app/timeline/vey_timeline_draw_types.h"
#include "app/timeline/vey_timeline_host.h"
#include "app/timeline/vey_timeline_painter.h"
#include "k/pixmap/k_pixmap_loader.h"
#include "k/platform/k_callback_handler_api.h"
#include "k/platform/k_handle_dom_event_api.h"
#include "u/math/u_math.h"
#include "u/value/u_object_api.h"
#include "u/value/u_val.h"

class K_canvasApi;
class K_domApi;
class K_table;
class Vey_appApi;
class Vey_editSessionApi;
class Vey_parseCache;
class Vey_show;
class Vey_timelineInput;
struct Vey_representedEvent;
struct Vey_representedSong;
struct Vey_loadedAudioResource;

// One row of the ruler table: from which span on the row applies, the
// intervals of its major, medium and minor ticks (ms) and on which n-th major
// tick a label carries its unit.
struct Vey_rulerRow {
  uint32_t threshold;
  uint32_t major;
  uint32_t medium;
  uint32_t minor;
  uint32_t unitsEvery;
};

// The measures of a timeline image of one height (all in pixels).
struct Vey_timelineMetrics {
  int bandHeight = 0;  // the top band (flags, buttons) and the bottom band (ruler)
  int gripHeight = 0;  // the current-time cursor's grips at top and bottom
  int zoomBarWidth = 0;
  int buttonGap = 0;
  int bandEdge = 0;
  int flagWidth = 0;  // a moment flag
  int lanesHeight = 0;
  int midline = 0;
  int majorTickHeight = 0;
  int mediumTickHeight = 0;
  int minorTickHeight = 0;
  int labelHeight = 0;  // 0: the ruler draws no labels
  int labelBaseline = 0;
  int songStripTop = 0;  // the two song lines
  int songStripBottom = 0;
  bool tallerThan49 = false;
  bool smallIcons = false;  // below 200: the buttons use the "tiny_" icons
  bool tallerThan119 = false;
  double dpi = 96;
  // The ruler of the span: row, tick unit, ticks per medium and major tick,
  // units on every n-th label; the frame length numFrame / denFrame ms, both
  // -1 when no frame ticks are drawn.
  int rulerRow = 0;
  int tickUnitMs = 0;
  int ticksPerMedium = 0;
  int ticksPerMajor = 0;
  int labelUnitsEvery = 0;
  int frameMsNum = -1;
  int frameMsDen = -1;
};

// A toolbar button of the top band.
struct Vey_timelineButton {
  bool pressed = false;  // shown pressed; while armed, whether the pointer is over it
  bool armed = false;    // the mouse went down on it
  bool hovered = false;
  bool hidden = false;
  bool disabled = false;  // the close button without an edit group to close
  int index = 0;
  int normalIcon = 0;
  int downIcon = 0;
  double x = 0, y = 0, width = 0, height = 0;  // placed rectangle, canvas pixels
  bool placed = false;
};

// What binds events into one bar: a group symbol, else (unless chains are
// drawn as rows) a chain number; undefined for neither.
struct Vey_linkKey {
  U_symbol* group = nullptr;
  int chainRef = 0;
  bool defined() const { return group || chainRef; }
  bool operator<(const Vey_linkKey& o) const {
    return group != o.group ? std::less<U_symbol*>()(group, o.group) : chainRef < o.chainRef;
  }
};

// The time a bar spans: from start (show ms) for length ms.
struct Vey_timeSpan {
  int32_t start = 0;
  int32_t length = 0;
};

// Pixel places of an event (or of its bar) in an image.
struct Vey_eventGeometry {
  int startX = 0;
  int launchX = 0;
  int endX = 0;
  int actionX = 0;
  int y = 0;
};

class Vey_timeline : public K_callbackHandlerApi,
                     public U_objectApi,
                     public K_handleDomEventApi,
                     public Vey_timelineApi {
 public:
  static constexpr int64_t kOffsetMs = 3600000;
  static constexpr uint32_t kMinSpan = 500;
  static constexpr uint32_t kMaxSpan = 86400000;
  static constexpr int kRowSlot = 2730;
  static constexpr int kRowSlots = 12;
  static constexpr int kRowRange = 32760;
  static constexpr int32_t kDefaultEventDurationMs = 3000;
  static constexpr uint32_t kRulerRows = 19;
  // Drag modes.
  enum DragMode : int {
    DragNone = 0,
    DragCursor = 1,
    DragRange = 2,
    DragEvents = 3,
    DragSongStart = 4,
    DragSongCrop = 5,
    DragSongFade = 6,
    DragCameraKey = 7,
    DragPan = 8
  };
  // Snapping modes.
  enum SnapMode : int { SnapNearest = 1, SnapUp = 2, SnapDown = 3 };
  // Parts of a song hit.
  enum SongPart : int { SongBody = 4, SongCrop = 5, SongFade = 6 };
  enum ButtonIndex : int { ButtonClose, ButtonPlus, ButtonMinus, ButtonInsert, ButtonTabLeft, ButtonTabRight };

  Vey_timeline(Vey_appApi* app, Vey_show* show, Vey_designWindow* designWindow);
  ~Vey_timeline() override;
  Vey_timeline(const Vey_timeline&) = delete;
  Vey_timeline& operator=(const Vey_timeline&) = delete;

  // ---- Interfaces -------------------------------------------------------
  // Only updateCanvas (the argument a canvas pointer or undefined): renders
  // when the image is invalid, the size cannot be read or it changed, and
  // answers ok; any other subject answers error (status 1) and draws
  // nothing.
  int handleCallback(U_val* out, int32_t id, U_symbol* subject, const U_val& argument) override;
  // Only handleDomEventApi; copying is refused.
  void* queryInterface(U_symbol* interfaceName, U_map* map, void* object) override;
  int copyObject(U_map*, void*, void**, U_objectApi**) override { return 1; }
  // The pointer input of the canvas node (buttonDown, rightButtonDown,
  // buttonStateUp, scrollWheelDelta, cursorPosition): undefined when a
  // press only closed a context menu or chooser, else true.
  U_val handleDomEvent(U_map* event) override;
  // The show's face.
  int currentTimeMs() override { return int(currentTime_); }
  void requestRedraw() override;
  void reapplyVisibleRangeAllowingOverscroll() override;
  int setVisibleRange(int32_t spanMs, int32_t startTimeMs, bool allow) override;
  void zoomBySteps(int steps) override { zoomBy(steps, nullptr); }
  int setVisibleSpanMs(int32_t spanMs) override { return setVisibleSpan(spanMs, visibleStart_, false, false); }
  // The hovered item (left as it is when nothing of the timeline is under
  // the pointer).
  void hover(Vey_hoverResult* result) override;
  int interactionMode() override;
  U_val lastTriggeredEventSids(int32_t timeMs) override;
  U_val eventSidsAtTime(int32_t timeMs) override;

  // ---- State ------------------------------------------------------------
  uint32_t currentTime() const { return currentTime_; }
  uint32_t visibleSpan() const { return visibleSpan_; }
  uint32_t visibleStart() const { return visibleStart_; }
  bool imageValid() const { return imageValid_; }
  bool layoutValid() const { return layoutValid_; }
  int renderRequests() const { return renderRequests_; }
  const Vey_timelineMetrics& metrics() const { return metrics_; }
  const std::vector<Vey_timelineButton>& buttons() const { return buttons_; }
  // The painter places the buttons as it draws them.
  std::vector<Vey_timelineButton>& buttons() { return buttons_; }
  int imageWidth() const { return imageWidth_; }
  int imageHeight() const { return imageHeight_; }
  void setImageSize(int width, int height) {
    imageWidth_ = width;
    imageHeight_ = height;
  }
  uint32_t durationMs();
  K_table* scriptTable();
  K_pixmapLoader& iconLoader() { return iconLoader_; }
  U_map* scriptObjectMap() const { return scriptObject_; }
  int rangeStart() const { return rangeStart_; }
  int rangeEnd() const { return rangeEnd_; }
  void setRange(int start, int end) {
    rangeStart_ = start;
    rangeEnd_ = end;
  }
  void eventCounts(int* outEvents, int* outUnplacedRows, int* outSelectedEvents, double* outPriceSum) const override;
  // The document that holds the canvas node, and the node (the design
  // window's timeline node; may be null).
  void setDocument(K_domApi* document) { document_ = document; }
  void setCanvasNode(U_map* node) { canvasNode_ = node; }
  K_domApi* document() const { return document_; }
  U_map* canvasNode() const { return canvasNode_; }
  // The window and application services of the input (null: none).
  void setHost(Vey_timelineHost* host);
  // The pointer's hover, drags and selections.
  Vey_timelineInput& input() { return *input_; }
  const Vey_timelineInput& input() const { return *input_; }
  // The parse cache of event descriptions (null: the platform's).
  void setParseCache(std::shared_ptr<Vey_parseCache> cache) { parseCache_ = std::move(cache); }

  // ---- Coordinates, metrics and the ruler --------------------------------
  // floor((t + kOffsetMs - start) * width / span + 0.5).
  int64_t pixelOfTime(int64_t showTime, double width) const;
  // The show time under a pointer x of a node width w, at least 0.
  int64_t timeOfPixel(double x, double width) const;
  // The metrics of an image height (and the ruler of the current span and
  // the show's time format); sets layoutValid.
  void computeLayoutMetrics(int width, int height, double dpi);
  // The image the events lie in: its size (hit tests fail while either is
  // 0), with the metrics of its height.
  void prepareImage(int width, int height, double dpi);
  static const Vey_rulerRow* rulerTable();
  // The row of a span: how many thresholds (rows 0 to 17) it reaches.
  static uint32_t rulerRowOfSpan(uint64_t span);
  // The icon file index of a button's look.
  int buttonIcon(int button, bool down) const;

  // ---- Zoom --------------------------------------------------------------
  int zoomBy(int steps, bool* outChanged);
  // floor(span * 1.1^steps) (0.9090909090909091^-steps for negative steps).
  static uint64_t zoomedSpan(uint32_t span, int steps);
  static int64_t anchoredVisibleStart(int64_t oldSpan, int64_t newSpan, int64_t currentTime, int64_t visibleStart);
  int64_t limitZoomOutSpan(int64_t span, int64_t start, int64_t currentTime);
  void cursorEdgeFractions(double* outLeft, double* outRight) const;

  // ---- Current time, visible range, snapping -------------------------------
  uint32_t snapTimeToFrame(uint32_t time, int mode);
  int64_t snapCoordinateToFrame(int64_t coordinate, int mode);
  int setCurrentTime(int64_t time, bool snap, int mode);
  int setCurrentTimeAnchored(int64_t time, bool snap, int mode, double leftFraction, double rightFraction) override;
  int moveCurrentTime(int64_t time, bool keepVisible, double leftFraction, double rightFraction);
  int setVisibleStart(int64_t coordinate, bool keepCurrentTimeInside, double leftFraction, double rightFraction,
                      bool allowBeforeZero, bool allowPastEnd);
  int setVisibleSpan(int64_t span, int64_t coordinate, bool allowBeforeZero, bool allowPastEnd);
  void reapplyVisibleRange();
  int zoomAroundCurrentTime(int64_t span, bool* outChanged);
  int scrollBy(int64_t deltaMs, bool allowBeyondEnds);
  int scrollTo(int64_t time, bool allowBeyondEnds);
  // Under a range-selection press: a pointer before the show start or after
  // its end (inside the view) pulls the show's edge under the pointer.
  int pullShowEndUnderPointer(const glm::dvec2& pointer, const glm::dvec2& nodeOrigin, const glm::dvec2& nodeSize);
  bool isAtStart() const { return currentTime_ == 0; }
  bool isAtEnd() override;
  // The current time's offset in the visible span over the span, 0 before it.
  double playheadFraction() override;
  void refreshSpan() override { reapplyVisibleRange(); }
  void rightMarginFraction(double* outFraction) const;
  // The document's horizontal scroll bar (the bar's panel) follows the
  // range; minThumb is the thumb's least share of the bar.
  int updateScrollBar(U_map* bar, double minThumb);
  // What the bar shows: the thumb's offset and the total, in ms (the thumb
  // is the span).
  void scrollBarMeasures(int64_t* outOffset, int64_t* outTotal);

  // ---- Steps of the current time (vey_timeline_steps.cpp) ------------------
  // The current time moved by n ruler units: the tick unit, or 1 ms when the
  // threshold reaches the unit and the snap rate is 1000. 1 before the
  // layout exists.
  int stepCurrentTimeByUnits(int n, int threshold, bool snap, int snapMode);
  // By n medium (or major) ruler intervals; 1 before the layout exists.
  int stepCurrentTimeByTicks(int n, bool major, bool snap, int snapMode);
  int moveCurrentTimeBy(int64_t deltaMs, bool snap, int snapMode);
  // A new canvas node (classes topLevel and timeline) whose input events
  // reach handleDomEvent and whose paints reach the timeline; it becomes the
  // timeline's own canvas node. Null without a document.
  U_map* newCanvasNode();

  // ---- Rows, moments and hit tests ----------------------------------------
  using Events = std::vector<Vey_representedEvent*>;
  static Vey_linkKey linkKey(const Vey_representedEvent& event, bool chainsAsRows);
  bool chainsAsRows();
  // Rows (when asked) and spans of the events with a part number.
  void layoutRows(std::map<int, int>* outRowOfSid, std::map<Vey_linkKey, Vey_timeSpan>* outSpanOfKey,
                  bool* outChainsAsRows, const Events& events);
  // The cached rows, rebuilt when the events' generation or the setting
  // moved (unless frozen); 1 when the events cannot be read.
  int ensureRows();
  const std::map<int, int>& rowOfSid() const { return rowOfSid_; }
  // Moves each time the rows are laid out again.
  int rowsLayoutCount() const { return rowsLayouts_; }
  const std::map<Vey_linkKey, Vey_timeSpan>& spanOfKey() const { return spanOfKey_; }
  void setRowsFrozen(bool frozen) { rowsFrozen_ = frozen; }
  // The times the event's bar (or its link's bar) spans, each plus
  // kOffsetMs: its bar starts at *outLeft and its line ends at *outRight; 1
  // when it cannot be drawn (its effect does not parse, its link has no
  // span). They do not depend on the visible span.
  int eventTimeReach(const Vey_representedEvent& event, bool chainsAsRows, int64_t* outLeft, int64_t* outRight);
  // 0 when the event (or its bar) is in view, 1 otherwise.
  int eventGeometry(const Vey_representedEvent& event, int lanes, double pixelsPerMs, bool chainsAsRows,
                    Vey_eventGeometry* out);
  // As eventGeometry, with the reach eventTimeReach gave.
  int geometryInReach(const Vey_representedEvent& event, int64_t left, int64_t right, int lanes, double pixelsPerMs,
                      bool chainsAsRows, Vey_eventGeometry* out);
  // As geometryInReach, for an event laid out in that row.
  int geometryInReachAtRow(const Vey_representedEvent& event, int64_t left, int64_t right, int row, int lanes,
                           double pixelsPerMs, bool chainsAsRows, Vey_eventGeometry* out);
  // The y of a row in an image with lanes pixels between the bands.
  int rowY(int row, int lanes) const;
  int lanesPixels() const;
  // Each answers 1 before an image was drawn, -1 for a pointer outside the
  // node, else 0 with what lies under it (sid -1 for nothing).
  int hitTestEvents(int* outSid, U_symbol** outPosition, int* outTime, U_val* outDescription, U_symbol** outGroup,
                    int* outChainRef, const glm::dvec2& pointer, const glm::dvec2& nodeOrigin,
                    const glm::dvec2& nodeSize);
  int hitTestMomentFlags(int* outTime, int* outSid, const glm::dvec2& pointer, const glm::dvec2& nodeOrigin,
                         const glm::dvec2& nodeSize);
  int hitTestCameraKeys(int* outSid, int* outTime, U_dvec3* outCamera, U_dvec3* outLookAt, const glm::dvec2& pointer,
                        const glm::dvec2& nodeOrigin, const glm::dvec2& nodeSize);
  // The leading events (the first of each group and chain, and every other
  // event), in order.
  static std::vector<Vey_representedEvent*> leadingEvents(const Events& events);
  // The distinct action times of the leading events, in order.
  std::vector<int32_t> momentTimes();
  // Mode 0: the first moment at or after the time; 1: the moment at it or
  // the last before. 1 when there is none.
  int findMoment(int mode, int64_t time, int* outIndex, int32_t* outTime);
  int stepToMoment(bool forward);
  int setEventSelectionWithLinks(const Events& events, int sid, bool select, bool includeChains);
  int selectEventWithLinks(int sid, bool select);
  int setEventSelectionWithGroup(const Events& events, int sid, bool select);
  int selectEventWithGroup(int sid, bool select);
  static void appendLinkedSids(const Events& events, const Vey_representedEvent& event, std::vector<int>* out);
  U_val linkedSidsOfMomentAt(int32_t time);
  void selectedMomentTimes(std::map<int32_t, bool>* outAll, std::map<int32_t, bool>* outWithPart);
  // A copy drag starts: the rows are frozen (laid out first when they were
  // not), the selected events are duplicated through the script session (one
  // undo step; the copies end selected) and each copy takes the row of a
  // source event with its action time, part number and corresponding group,
  // each source serving once. 1, with nothing changed, when no event is
  // selected or the session duplicates nothing.
  int duplicateSelectedEventsKeepingRows();

  // ---- Buttons, grip, songs, snapping to events --------------------------
  void setButtonState(int index, bool armed, bool pressed);
  bool hitCurrentTimeGrip(double* outDx, double x, double left, double width, double y, double top, double height);
  int hitTestSongs(int* outSid, int* outPart, int* outSide, int* outAudioLength, int* outPlayedLength,
                   const glm::dvec2& pointer, const glm::dvec2& nodeOrigin, const glm::dvec2& nodeSize);
  void songPixelExtents(int64_t start, int64_t playedLength, int64_t fadeIn, int64_t fadeOut, double pixelsPerMs,
                        int* outLeft, int* outRight, int* outFadeInEnd, int* outFadeOutStart) const;
  // 0 and the time of the nearest event within 6 pixels; 1 otherwise.
  int snapToNearestEvent(int64_t time, int32_t* outSnapped, double pixelsPerMs, bool skipSelected);

  // ---- The painter (Vey_timelinePainter) and what its layers read ---------
  static constexpr int kRulerLabelCapacity = 100;
  Vey_timelinePainter& painter() { return painter_; }
  void setButtonHovered(int index, bool hovered);
  void setButtonHidden(int index, bool hidden);
  bool rowsChainAsRows() const { return rowsChainsAsRows_; }
  // The image of that canvas size now shows the model.
  void markDrawn(int width, int height);
  // The canvas size of the last image drawn (0 x 0 before any).
  void drawnCanvasSize(int32_t* outWidth, int32_t* outHeight) const {
    *outWidth = drawnCanvasSize_[0];
    *outHeight = drawnCanvasSize_[1];
  }

  // ---- Times as text, events at a time, the caches (vey_timeline_events_at.cpp,
  // vey_timeline_node.cpp)
  // A time in the show's format, without a zero remainder after a timecode
  // of the snap rate.
  std::u16string timeText(int32_t ms);
  // The events at the latest action time at or before the time (a chained
  // event only as its chain's first with collapseChains).
  U_val latestEventSidsAtOrBefore(int32_t time, bool collapseChains);
  // The same, and the linked sids of the moment at the time, each kept for
  // its time and the state of the rows; frozen while a drag runs.
  U_val cachedLatestEventSids(int32_t time);
  U_val cachedGroupSidsAt(int32_t time);
  void freezeSidCaches(bool frozen);
  // A drag mode starts or ends: both caches are dropped, and each frozen as
  // asked.
  void resetSidCaches(bool freezeGroups, bool freezeLatest);
  // Empties the cache of latest-event sids and suspends it.
  void suspendLatestSidsCache();
  // Scrolls the script table to the last event at the current time.
  void revealCurrentEventsInTable();
  // The rows of a generation of the events: rebuilt unless frozen (then
  // only the spans); refreshSpanCache rebuilds the spans alone.
  int updateRowCaches();
  int refreshSpanCache();
  // While dragging, rows stay where they are: freezeRows lays them out
  // first when they were not frozen; unfreezeRows ends it and redraws.
  void freezeRows();
  void unfreezeRows();

  // ---- What the input asks of the model ------------------------------------
  double snapRate();
  // The redraw after a change, unless a nested call already asked for one
  // since before was read.
  void redrawUnlessRequestedSince(int before);
  void notifyShow();
  Vey_parseCache* parseCache();
  // A pointer inside the node in image pixels: 0; -1 outside; 1 before an
  // image was drawn.
  int imagePixelOf(const glm::dvec2& pointer, const glm::dvec2& origin, const glm::dvec2& size, int64_t* outX,
                   int64_t* outY) const;
  // The played length and audio length of a song (1 without audio).
  int songLengths(const Vey_representedSong& song, int* outAudio, int* outPlayed);
  // The next render draws the image anew.
  void invalidateImage() { imageValid_ = false; }

 private:
  int applySelection(U_map* selection);

  int renderRequests_ = 0;
  Vey_show* show_;
  Vey_appApi* app_;
  K_domApi* document_ = nullptr;
  U_map* canvasNode_ = nullptr;
  int drawnCanvasSize_[2] = {0, 0};
  int drawnCurrentTime_ = 0;
  int drawnVisibleSpan_ = 0;
  uint32_t currentTime_ = 5000;
  int imageWidth_ = 0;
  int imageHeight_ = 0;
  uint32_t visibleSpan_ = 30000;
  uint32_t visibleStart_ = uint32_t(kOffsetMs);
  bool imageValid_ = false;
  Vey_timelineMetrics metrics_;
  bool layoutValid_ = false;
  Vey_designWindow* designWindow_;
  U_map* scriptObject_ = nullptr;
  int rangeStart_ = 0;
  int rangeEnd_ = 0;
  std::map<int, int> rowOfSid_;
  std::map<Vey_linkKey, Vey_timeSpan> spanOfKey_;
  int rowsGeneration_ = -1;
  int rowsLayouts_ = 0;
  int spansGeneration_ = -1;
  bool rowsChainsAsRows_ = false;
  bool rowsFrozen_ = false;
  Vey_sidCache latestCache_;
  Vey_sidCache groupCache_;
  std::vector<Vey_timelineButton> buttons_;
  K_pixmapLoader iconLoader_;
  std::shared_ptr<Vey_parseCache> parseCache_;
  // The pointer's input; it reads the model and the painter.
  std::unique_ptr<Vey_timelineInput> input_;
  // Last: it reads the timeline while it lets go of its images.
  Vey_timelinePainter painter_;
};
