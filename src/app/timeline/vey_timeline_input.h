// Vey_timelineInput: the pointer on a timeline's canvas node. It keeps what
// lies under the pointer (the hover), the drag under way with its mode, and
// what the rubber band chose so far; it turns presses, moves, releases, the
// wheel and dropped parts into the timeline model's changes and the show's
// edits, each edit drag one undo step through the protocol the views share
// (app/views/vey_undo_replace_drag.h).
//
// Presses, releases, the wheel, drops and the toolbar buttons are
// vey_timeline_input.cpp; the drag modes and the step each move makes in them
// vey_timeline_input_drags.cpp; the hover vey_timeline_input_hover.cpp; the
// selections by moment, under a song and by range
// vey_timeline_input_select.cpp.
//
// Its timeline owns it and hands it out (input()); the painter reads the
// hover and the drag from it. Everything runs on the UI thread.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "app/timeline/vey_timeline.h"
#include "app/views/vey_undo_replace_drag.h"
#include "u/math/u_math.h"
#include "u/value/u_val.h"

class K_table;
class U_map;
class U_symbol;
class Vey_appApi;
class Vey_designWindow;
class Vey_editSessionApi;
class Vey_show;
class Vey_timelineHost;
struct Vey_hoverResult;

class Vey_timelineInput {
 public:
  using enum Vey_timeline::DragMode;
  using enum Vey_timeline::SnapMode;
  using enum Vey_timeline::SongPart;
  using enum Vey_timeline::ButtonIndex;
  static constexpr int64_t kOffsetMs = Vey_timeline::kOffsetMs;
  static constexpr size_t kHoverTooltipCapacity = 50;  // units, the terminator included

  Vey_timelineInput(Vey_timeline& timeline, Vey_appApi* app, Vey_show* show, Vey_designWindow* designWindow)
      : timeline_(timeline), app_(app), show_(show), designWindow_(designWindow) {}
  Vey_timelineInput(const Vey_timelineInput&) = delete;
  Vey_timelineInput& operator=(const Vey_timelineInput&) = delete;

  // The window and application services of the input (null: none).
  void setHost(Vey_timelineHost* host) { host_ = host; }

  // ---- Pointer events (vey_timeline_input.cpp) ------------------------------------
  // The node's border box and the pointer, in document units.
  struct Pointer {
    glm::dvec2 at{0, 0};
    glm::dvec2 origin{0, 0};
    glm::dvec2 size{0, 0};
    bool inside() const {
      return at.x >= origin.x && at.x < origin.x + size.x && at.y >= origin.y && at.y < origin.y + size.y;
    }
  };
  // The pointer input of the canvas node (buttonDown, rightButtonDown,
  // buttonStateUp, scrollWheelDelta, cursorPosition): undefined when a
  // press only closed a context menu or chooser, else true.
  U_val handleDomEvent(U_map* event);
  U_val handlePointer(U_symbol* type, uint32_t modifiers, const Pointer& p, int wheelNotches);
  void fireReleasedButtons();
  void updateButtonHover(const Pointer& p);
  bool hitButton(const Pointer& p, int index) const;
  bool inBottomStrip(double y) const;

  // ---- Drags (vey_timeline_input_drags.cpp) ----------------------------------------
  // What a press recorded for the drag under way.
  struct DragState {
    double pressX = 0;
    bool moved = false;
    bool copy = false;
    bool copied = false;  // the copy of a copy drag was made (its own undo step)
    bool pressedOnSelected = false;
    bool onMoment = false;
    int pressedSid = -1;
    int32_t pressedTime = 0;
    int64_t pressTime = 0;
    int64_t dragTime = 0;
    int64_t offset = 0;
    bool endSide = false;
    int32_t limit = 0;
    int64_t panStart = 0;
    int64_t panCurrent = 0;
    double panPressDx = 0;
    double marginLeft = 0, marginRight = 0;
    int snapState = 0;
    int editedKind = 0;
    int undoDepth = -1;
    int removedCount = 0;
    bool kerchunk = false;
    U_dvec3 camera{0, 0, 0}, lookAt{0, 0, 0};
    // The selected moments at the press (all, and those with a part), and
    // the part-less rows the last move removed.
    std::set<int32_t> pressMoments, pressMomentsWithPart;
    U_val removedRows;
  };
  const DragState& drag() const { return drag_; }
  int dragMode() const { return dragMode_; }
  // Enters a drag mode: the table windows hold their redraws during edit
  // drags, the hover is re-evaluated, the 3D view drops its time overlays,
  // the edge margins are stored and the sid caches freeze (mode 0 thaws
  // them). No effect when the mode is unchanged.
  void setDragMode(int mode);
  // True while a drag edits rows (neither idle, the cursor nor a pan).
  bool isEditDrag() const { return dragMode_ != DragNone && dragMode_ != DragCursor && dragMode_ != DragPan; }
  bool dragMoved() const { return dragMoved_; }
  void setDragMoved(bool moved) { dragMoved_ = moved; }
  void beginEventDrag(bool pressedOnSelected, int sid, int32_t time, const Pointer& p, bool copy, bool onMoment);
  void clickToTime(bool moved, const Pointer& p);
  void scrubStep(double grabOffset, const Pointer& p, bool fast, bool margins);
  void rangeSelectStep(const Pointer& p, bool fast);
  void dragEventsStep(const Pointer& p, bool fast);
  void dragRowTimesStep(int kind, U_symbol* property, bool eventsFollow, const Pointer& p, bool fast);
  void dragSongCropStep(const Pointer& p, bool fast);
  void dragSongFadeStep(const Pointer& p, bool fast);
  void dragSongStep(const Pointer& p, bool fast, const std::function<int(Vey_editSessionApi*, int32_t)>& edit);
  void panStep(const Pointer& p, bool fast);
  void endCursorDrag();
  void endEventDrag();
  void endRowTimeDrag(int kind);
  void endCameraKeyDrag();
  void endPan(const Pointer& p);

  // ---- Hover (vey_timeline_input_hover.cpp) ----------------------------------------
  // What lies under a pointer (document units, the node's origin and size):
  // kept, and the show told when it changed.
  int updateHover(const glm::dvec2& pointer, const glm::dvec2& origin, const glm::dvec2& size);
  // The hovered event or moment with its tooltip and the cursor (platform
  // cursor numbers); 1 when nothing of the timeline is under the pointer.
  int hoveredItem(int* outSid, U_symbol** outPosition, U_symbol** outGroup, int* outChainRef, int* outTime,
                  std::u16string* outText, int* outCursor);
  // The hovered item (left as it is when nothing of the timeline is under
  // the pointer).
  void hover(Vey_hoverResult* result);
  // When idle: a pointer outside the node clears the hover.
  void refreshHover();
  int hoveredSid() const { return hoveredSid_; }
  int hoveredMomentTime() const { return hoveredMomentTime_; }
  // What the layers read of the pointer and the drags (the hover update and
  // the press handler set them).
  void setGripHovered(bool hovered) { gripHovered_ = hovered; }
  void setHoveredCameraKey(int sid) { hoveredCameraKey_ = sid; }
  void setHoveredSong(int sid) { hoveredSongSid_ = sid; }
  void setMomentDragSid(int sid) { momentDragSid_ = sid; }
  void setFadeDragOutEnd(bool outEnd) { fadeDragOutEnd_ = outEnd; }
  bool gripHovered() const { return gripHovered_; }
  int hoveredCameraKey() const { return hoveredCameraKey_; }
  int hoveredSongSid() const { return hoveredSongSid_; }
  int momentDragSid() const { return momentDragSid_; }
  bool fadeDragOutEnd() const { return fadeDragOutEnd_; }

  // ---- Selections (vey_timeline_input_select.cpp) ----------------------------------
  int selectEventsAtTime(int32_t time, bool extend, bool* outAllWereSelected);
  // With songsDragAlongEventsWhenMoved and audio for the song: selects the
  // events that play under it, then the rest of every chain partly
  // selected; 1 otherwise.
  int selectEventsUnderSong(int songSid);
  int selectEventsInRange(bool* outChanged);
  int selectSongsInRange(bool* outChanged);
  // A range selection starts: nothing chosen by the band yet.
  void clearRangeSelection() {
    bandEvents_.clear();
    bandSongs_.clear();
  }

 private:
  using Events = Vey_timeline::Events;
  int measureNode(Pointer* p, const glm::dvec2& at);
  U_val pressRight(const Pointer& p);
  U_val pressLeft(uint32_t modifiers, const Pointer& p);
  U_val release(const Pointer& p);
  U_val wheel(uint32_t modifiers, const Pointer& p, int notches);
  void dropPart(const Pointer& p);
  void sound(U_symbol* name);
  void resetHoverValues();
  void endDragEdit();
  // The rubber-band slide of the view under a pointer inside the node.
  void slideRubberBand(const Pointer& p);
  int64_t edgeStep(bool fast) const;
  K_table* tableOfKind(int kind);
  Vey_editSessionApi* sessionOfKind(int kind);

  Vey_timeline& timeline_;
  Vey_appApi* app_;
  Vey_show* show_;
  Vey_designWindow* designWindow_;
  Vey_timelineHost* host_ = nullptr;
  int dragMode_ = DragNone;
  DragState drag_;
  Vey_undoReplaceDrag edit_;
  bool dragMoved_ = false;
  glm::dvec2 lastPointer_{-1e300, -1e300};
  Pointer lastRect_;
  bool haveRect_ = false;
  // Hover (stored by the hover update).
  int hoveredSid_ = -1;
  int hoveredTime_ = -1;
  U_symbol* hoveredPosition_ = nullptr;
  int hoveredButton_ = -1;
  U_symbol* hoveredGroup_ = nullptr;
  int hoveredChainRef_ = 0;
  int hoveredMomentTime_ = -1;
  U_val hoveredDescription_;
  int hoveredSongPart_ = 0;
  bool bottomStripHovered_ = false;
  std::u16string hoverText_;
  int hoveredCameraKey_ = -1;
  bool gripHovered_ = false;
  int hoveredSongSid_ = -1;
  int momentDragSid_ = -1;
  bool fadeDragOutEnd_ = false;
  // What the rubber band selected so far: event and song sids.
  std::map<int, bool> bandEvents_;
  std::map<int, bool> bandSongs_;
};
