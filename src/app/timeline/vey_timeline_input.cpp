// Vey_timelineInput: the pointer events of the timeline's canvas node. A
// press decides what it hits (grip, camera key, button, event, moment flag,
// background) and starts the drag of it; the release ends the drag or takes
// a part dropped from a parts list; the wheel zooms around the pointer (with
// Control it steps the time); a right press opens the context menu of what
// lies under it. The per-move work of the drags is
// vey_timeline_input_drags.cpp.
#include <algorithm>
#include <cmath>

#include "app/show/vey_app_api.h"
#include "app/show/vey_represented_views.h"
#include "app/show/vey_show.h"
#include "app/timeline/vey_timeline_input.h"
#include "k/dom/k_dom_api.h"
#include "k/dom/k_input_event.h"
#include "k/platform/k_platform_api.h"
#include "k/table/k_table.h"
#include "u/array/u_array.h"
#include "u/base/u_base.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

constexpr uint32_t kShift = 1, kControl = 2;

U_val quoted(const U_val& value) { return U_val::newArray({U_val(S::quote.get()), value}); }

}  // namespace

void Vey_timelineInput::sound(U_symbol* name) {
  if (app_) app_->playUiSound(name);
}

// Null when there is no show or no session of that kind, so callers test the result before using
// it.
K_table* Vey_timelineInput::tableOfKind(int kind) {
  Vey_editSessionApi* s = sessionOfKind(kind);
  return s ? s->table() : nullptr;
}

Vey_editSessionApi* Vey_timelineInput::sessionOfKind(int kind) {
  return show_ ? show_->tables().session(kind) : nullptr;
}

// The pointer position is stored before the node is measured, so it holds even on failure. Origin
// and size can be relied on only after Ok.
int Vey_timelineInput::measureNode(Pointer* p, const glm::dvec2& at) {
  p->at = at;
  if (!timeline_.canvasNode() || nodeBorderBoxRect(timeline_.canvasNode(), &p->origin, &p->size, 0) != Ok) return 1;
  return Ok;
}

// Drag starts call this before show_->updateHoveredItem, so the show finds nothing hovered. A flag
// that must stay lit, such as gripHovered_, has to be set after this call, since everything is
// cleared here.
void Vey_timelineInput::resetHoverValues() {
  hoveredSid_ = hoveredTime_ = hoveredMomentTime_ = -1;
  hoveredPosition_ = hoveredGroup_ = nullptr;
  hoveredChainRef_ = 0;
  hoveredDescription_ = U_val();
  gripHovered_ = bottomStripHovered_ = false;
  hoveredSongSid_ = -1;
  hoveredSongPart_ = 0;
  hoveredCameraKey_ = -1;
}

// Gives an empty value only for a press spent on closing a menu or chooser; every other event
// answers true.
U_val Vey_timelineInput::handleDomEvent(U_map* event) {
  U_symbol* type = eventType(event);
  const bool press = type == S::buttonDown.get() || type == S::rightButtonDown.get();
  // A press that closes an open menu or chooser is only that.
  U_symbol* menu = nullptr;
  if (press && app_ && app_->openContextMenuType(&menu) == Ok) {
    app_->closeContextMenuOrChooser();
    return U_val();
  }
  glm::dvec2 at(0, 0);
  eventPosition(event, &at);
  int32_t notches = 0;
  if (type == S::scrollWheelDelta.get()) eventDataInt2(event, &notches);
  Pointer p;
  const bool measured = measureNode(&p, at) == Ok;
  const uint32_t modifiers = eventModifiers(event);
  // Stepping the time with Control and the wheel uses only the notches, so it goes on without a
  // measured node. Everything else needs the node's rectangle and ends here.
  if (!measured && !(type == S::scrollWheelDelta.get() && (modifiers & kControl))) return U_val(true);
  return handlePointer(type, modifiers, p, notches);
}

U_val Vey_timelineInput::handlePointer(U_symbol* type, uint32_t modifiers, const Pointer& p, int notches) {
  if (type == S::scrollWheelDelta.get()) return wheel(modifiers, p, notches);
  if (type == S::rightButtonDown.get() || type == S::buttonDown.get()) {
    // Comes before the drag test, so a second button pressed during a drag still pauses playback
    // although it starts nothing.
    if (host_) {
      host_->pausePlayback();
      host_->endSpecialInteractionMode();
    }
    // A drag in progress keeps its state and its frozen rows; the second press is swallowed.
    if (dragMode_ != DragNone) return U_val(true);
    timeline_.unfreezeRows();
    return type == S::rightButtonDown.get() ? pressRight(p) : pressLeft(modifiers, p);
  }
  if (type == S::buttonStateUp.get()) return release(p);
  if (type == S::cursorPosition.get()) {
    // An event that repeats the last position does not arm the timer, but the drag step below
    // still runs, since the modifiers may have changed.
    if (p.at != lastPointer_) {
      lastPointer_ = p.at;
      if (host_) host_->armTickTimer();
    }
    lastRect_ = p;
    haveRect_ = true;
    const bool fast = (modifiers & kShift) != 0;
    // Range and event drags keep the hover up to date while they move. The song, camera key and
    // pan drags do not, so what their press left in the hover values stays.
    switch (dragMode_) {
      case DragNone: updateHover(p.at, p.origin, p.size); break;
      case DragCursor: scrubStep(0, p, fast, true); break;
      case DragRange:
        rangeSelectStep(p, fast);
        updateHover(p.at, p.origin, p.size);
        break;
      case DragEvents:
        dragEventsStep(p, fast);
        updateHover(p.at, p.origin, p.size);
        break;
      case DragSongStart: dragRowTimesStep(Vey_tables::KindSongs, S::startTime.get(), true, p, fast); break;
      case DragSongCrop: dragSongCropStep(p, fast); break;
      case DragSongFade: dragSongFadeStep(p, fast); break;
      case DragCameraKey: dragRowTimesStep(Vey_tables::KindCamera, S::keyFrameTime.get(), false, p, fast); break;
      case DragPan: panStep(p, fast); break;
      default: break;
    }
    // Runs in every drag mode. A pressed toolbar button starts no drag, so this call is what
    // follows the pointer on and off it.
    updateButtonHover(p);
    return U_val(true);
  }
  return U_val(true);
}

// ---- The wheel ----------------------------------------------------------------------------

U_val Vey_timelineInput::wheel(uint32_t modifiers, const Pointer& p, int v) {
  if (modifiers & kControl) {
    const int64_t old = timeline_.currentTime();
    // The snap goes the same way as the step, so rounding to a frame does not pull the time back
    // against the wheel.
    timeline_.stepCurrentTimeByUnits(v, 5, true, v < 0 ? SnapDown : SnapUp);
    // Moves the visible start by as much as the time really changed, which keeps the time's place
    // on the canvas. If the time goes from 12000 to 12200, a start of 10000 is asked to become
    // 10200. The result is held at kOffsetMs or above.
    timeline_.setVisibleStart(
        std::max<int64_t>(int64_t(timeline_.visibleStart()) + int64_t(timeline_.currentTime()) - old, kOffsetMs), true,
        0, 0, true, true);
    return U_val(true);
  }
  // Zero or negative notches zoom without moving the time to the pointer; only positive ones go
  // through the anchoring below.
  if (v <= 0) {
    bool changed = false;
    timeline_.zoomBy(-v, &changed);
    return U_val(true);
  }
  const double dx = p.at.x - p.origin.x;
  const double p_ = p.size.x > 0 ? p.size.x / timeline_.visibleSpan() : 0;
  // The pointer's place in the coordinate of visibleStart, where the show begins at kOffsetMs.
  // With a width of 800 and a span of 4000, p_ is 0.2; a dx of 100 is then 500 ms, and a start of
  // 10000 gives 10500. A zero width gives the visible start itself.
  const int64_t c = int64_t(timeline_.visibleStart()) + int64_t(std::floor(std::max(p_ > 0 ? dx / p_ : 0, 0.0) + 0.5));
  // A pointer before the show's beginning or past its end first shifts the view by exactly the
  // distance missing, so that this end lands under it. The limits on the new start can cut the
  // shift short.
  const int64_t duration = timeline_.durationMs();
  // The nearer show end comes under the pointer first.
  if (c < kOffsetMs)
    timeline_.setVisibleStart(
        std::min<int64_t>(int64_t(timeline_.visibleStart()) + (kOffsetMs - c), duration + kOffsetMs - 1), false, 0, 0,
        true, true);
  else if (c > duration + kOffsetMs && c < int64_t(timeline_.visibleStart()) + timeline_.visibleSpan())
    timeline_.setVisibleStart(std::clamp<int64_t>(int64_t(timeline_.visibleStart()) - (c - duration - kOffsetMs), 0,
                                                  duration + kOffsetMs - 1),
                              false, 0, 0, true, true);
  // zoomBy takes no position, so the current time is put under the pointer before it. The same
  // pixel may stand for another time after the zoom, which is why the time is read and set again.
  timeline_.setCurrentTime(timeline_.timeOfPixel(dx, p.size.x), true, SnapNearest);
  bool changed = false;
  timeline_.zoomBy(-v, &changed);
  timeline_.setCurrentTime(timeline_.timeOfPixel(dx, p.size.x), true, SnapNearest);
  return U_val(true);
}

// ---- Presses -------------------------------------------------------------------------------

U_val Vey_timelineInput::pressRight(const Pointer& p) {
  double grab = 0;
  if (timeline_.hitCurrentTimeGrip(&grab, p.at.x, p.origin.x, p.size.x, p.at.y, p.origin.y, p.size.y))
    return U_val(true);
  int keySid = -1, keyTime = 0;
  if (timeline_.hitTestCameraKeys(&keySid, &keyTime, nullptr, nullptr, p.at, p.origin, p.size) == Ok && keySid >= 0) {
    if (host_) host_->clearDesignViewCameraOverride();
    if (K_table* songs = tableOfKind(Vey_tables::KindSongs)) {
      K_tableChangeScope scope(songs);
      songs->unselectAll();
    }
    return U_val(true);
  }
  U_val context;
  int sid = -1, time = 0, chainRef = 0;
  U_symbol *position = nullptr, *group = nullptr;
  U_val description;
  timeline_.hitTestEvents(&sid, &position, &time, &description, &group, &chainRef, p.at, p.origin, p.size);
  int songSid = -1, part = 0, side = 0, audio = 0, played = 0;
  // Tested only when no event was hit, so an event lying over a song gets the menu.
  if (sid < 0) timeline_.hitTestSongs(&songSid, &part, &side, &audio, &played, p.at, p.origin, p.size);
  if (sid >= 0 || songSid >= 0) {
    if (host_) host_->clearDesignViewCameraOverride();
    context = U_val::newMap({U_val(S::contextType.get()), U_val(sid >= 0 ? S::event.get() : S::song.get()),
                             U_val(S::sid.get()), U_val(int32_t(sid >= 0 ? sid : songSid))});
  } else if (p.inside()) {
    // The menu receives the time under the pointer as it was at the press. Outside the canvas the
    // context stays empty and no menu opens.
    context = U_val::newMap({U_val(S::contextType.get()), U_val(S::timeline.get()), U_val(S::timeMs.get()),
                             U_val(int32_t(timeline_.timeOfPixel(p.at.x - p.origin.x, p.size.x)))});
  }
  if (context.isMap() && app_) {
    K_windowApi* window = designWindow_ ? designWindow_->designViewWindow() : nullptr;
    // The pointer in the window's pixels, then on the screen.
    glm::dvec2 pixels = p.at * (timeline_.metrics().dpi / 72.0), screen = pixels;
    if (timeline_.document() && timeline_.document()->pointsToWindowPixels(&pixels, p.at) == Ok &&
        timeline_.document()->clientToScreen(&screen, pixels) != Ok)
      screen = pixels;
    app_->openContextMenu(context.getMapZ(), window, screen, 0.0);  // the menu's own width
  }
  return U_val(true);
}

// Each kind of target is tried in turn and returns once hit, so the order of the blocks decides
// what a press means where things overlap. The script table may be null; the drag still starts
// then, without any selection.
U_val Vey_timelineInput::pressLeft(uint32_t modifiers, const Pointer& p) {
  const bool shift = (modifiers & kShift) != 0, control = (modifiers & kControl) != 0;
  K_table* script = timeline_.scriptTable();
  auto unselectSongs = [&] {
    if (K_table* songs = tableOfKind(Vey_tables::KindSongs)) {
      K_tableChangeScope scope(songs);
      songs->unselectAll();
    }
  };
  // a. The current-time grip.
  double grab = 0;
  if (timeline_.hitCurrentTimeGrip(&grab, p.at.x, p.origin.x, p.size.x, p.at.y, p.origin.y, p.size.y)) {
    setDragMode(DragCursor);
    resetHoverValues();
    // Has to follow resetHoverValues, which clears this flag too.
    gripHovered_ = true;
    if (script) script->clearLastIndicatedRow();
    if (show_) show_->updateHoveredItem();
    return U_val(true);
  }
  // b. A camera key (hidden keys answer too).
  int keySid = -1, keyTime = 0;
  U_dvec3 camera{0, 0, 0}, lookAt{0, 0, 0};
  if (timeline_.hitTestCameraKeys(&keySid, &keyTime, &camera, &lookAt, p.at, p.origin, p.size) == Ok && keySid >= 0) {
    if (host_) host_->clearDesignViewCameraOverride();
    unselectSongs();
    K_table* keys = tableOfKind(Vey_tables::KindCamera);
    K_rowStoreApi* store = keys ? keys->rowStore() : nullptr;
    bool selected = false;
    // Read before anything is changed: the old state picks the sound, the toggle's direction and
    // pressedOnSelected.
    if (store) store->isSidSelected(keySid, &selected);
    if (shift) {
      if (keys) {
        K_tableChangeScope scope(keys);
        // The map goes from sid to the wanted state. It names just this key, so Shift toggles it
        // beside the other selected keys, and no drag starts.
        U_val selection = U_val::newMap();
        selection.getMapZ()->setAtKey(int32_t(keySid), U_val(!selected));
        keys->applySelectionMap(selection.getMapZ());
      }
      sound(selected ? S::altMouseDown.get() : S::mouseDown.get());
      return U_val(true);
    }
    // Begins from a fresh record so that no offset, limit or copy flag of the previous drag
    // carries over.
    drag_ = DragState();
    drag_.pressX = p.at.x;
    drag_.copy = control;
    drag_.pressedOnSelected = selected;
    drag_.pressedSid = keySid;
    drag_.pressedTime = keyTime;
    drag_.camera = camera;
    drag_.lookAt = lookAt;
    // The frame nearest to the pointer, not the key's own time, which is kept apart in
    // pressedTime.
    drag_.offset =
        timeline_.snapTimeToFrame(uint32_t(timeline_.timeOfPixel(p.at.x - p.origin.x, p.size.x)), SnapNearest);
    // A key that is already selected leaves the whole selection as it is and makes no sound. An
    // unselected one replaces the selection.
    if (!selected && keys) {
      K_tableChangeScope scope(keys);
      keys->unselectAll();
      U_val selection = U_val::newMap();
      selection.getMapZ()->setAtKey(int32_t(keySid), U_val(true));
      keys->applySelectionMap(selection.getMapZ());
      sound(S::mouseDown.get());
    }
    setDragMode(DragCameraKey);
    return U_val(true);
  }
  // c. A toolbar button (the close button is disabled without an edit
  // group to leave).
  for (int index : {int(ButtonClose), int(ButtonMinus), int(ButtonPlus), int(ButtonInsert), int(ButtonTabLeft),
                    int(ButtonTabRight)})
    if (hitButton(p, index)) {
      // A disabled button still takes the press, so nothing lying under it reacts.
      if (timeline_.buttons()[size_t(index)].disabled) return U_val(true);
      // The drag mode stays DragNone. updateButtonHover then tracks the pointer, and
      // fireReleasedButtons acts when the button is let go.
      timeline_.setButtonState(index, true, true);
      return U_val(true);
    }
  // d. An event.
  int sid = -1, time = 0, chainRef = 0;
  U_symbol *position = nullptr, *group = nullptr;
  U_val description;
  timeline_.hitTestEvents(&sid, &position, &time, &description, &group, &chainRef, p.at, p.origin, p.size);
  if (sid >= 0) {
    if (host_) host_->clearDesignViewCameraOverride();
    K_rowStoreApi* store = script ? script->rowStore() : nullptr;
    bool selected = false;
    if (store) store->isSidSelected(sid, &selected);
    if (shift) {
      if (script) {
        K_tableChangeScope scope(script);
        timeline_.selectEventWithLinks(sid, !selected);
      }
      sound(selected ? S::altMouseDown.get() : S::mouseDown.get());
      return U_val(true);
    }
    unselectSongs();
    if (script) {
      K_tableChangeScope scope(script);
      // Pressing an event outside the selection drops the old selection first; pressing one inside
      // it keeps the others. Links are added in both cases.
      if (!selected) script->unselectAll();
      timeline_.selectEventWithLinks(sid, true);
    }
    if (!selected) sound(S::mouseDown.get());
    beginEventDrag(selected, sid, time, p, control, false);
    return U_val(true);
  }
  // e. A moment flag.
  int momentTime = -1, momentSid = -1;
  timeline_.hitTestMomentFlags(&momentTime, &momentSid, p.at, p.origin, p.size);
  if (momentTime >= 0) {
    if (host_) host_->clearDesignViewCameraOverride();
    bool all = false;
    if (shift) {
      if (script) {
        // The flag all plays the part that selected plays for a single event: it picks the sound
        // here, and below it is passed on to the drag.
        K_tableChangeScope scope(script);
        selectEventsAtTime(momentTime, true, &all);
      }
      sound(all ? S::altMouseDown.get() : S::mouseDown.get());
      return U_val(true);
    }
    unselectSongs();
    if (script) {
      K_tableChangeScope scope(script);
      selectEventsAtTime(momentTime, false, &all);
    }
    if (!all) sound(S::mouseDown.get());
    beginEventDrag(all, momentSid, momentTime, p, control, true);
    return U_val(true);
  }
  // f. A song, unless the songs are locked in place.
  int songSid = -1, part = 0, side = 0, audio = 0, played = 0;
  // With locked songs the test is skipped and songSid stays -1, so the press falls through to the
  // background and can pan or select a range.
  if (!(show_ && show_->settings().songsLockedInPlace()))
    timeline_.hitTestSongs(&songSid, &part, &side, &audio, &played, p.at, p.origin, p.size);
  if (songSid >= 0) {
    K_table* songs = tableOfKind(Vey_tables::KindSongs);
    K_rowStoreApi* store = songs ? songs->rowStore() : nullptr;
    bool selected = false;
    if (store) store->isSidSelected(songSid, &selected);
    // With alone set, the other songs are unselected first; without it only this song's state
    // changes.
    auto selectSong = [&](bool alone, bool select) {
      if (!songs) return;
      K_tableChangeScope scope(songs);
      if (alone) songs->unselectAll();
      U_val selection = U_val::newMap();
      selection.getMapZ()->setAtKey(int32_t(songSid), U_val(select));
      songs->applySelectionMap(selection.getMapZ());
    };
    auto clearScript = [&] {
      if (!script) return;
      K_tableChangeScope scope(script);
      script->unselectAll();
    };
    if (shift) {
      selectSong(false, !selected);
      // Adding a song with Shift also selects the events under it. Taking it away leaves the
      // script's selection alone.
      if (!selected) selectEventsUnderSong(songSid);
      sound(selected ? S::altMouseDown.get() : S::mouseDown.get());
      return U_val(true);
    }
    drag_ = DragState();
    drag_.pressX = p.at.x;
    drag_.pressedOnSelected = selected;
    drag_.pressedSid = songSid;
    const int64_t pointerTime = timeline_.timeOfPixel(p.at.x - p.origin.x, p.size.x);
    int mode = DragSongStart;
    // The body drag starts from a time snapped to a frame and may copy. Crop and fade drags keep
    // the pointer's exact time and never set copy.
    if (part == SongBody) {
      drag_.copy = control;
      drag_.offset = timeline_.snapTimeToFrame(uint32_t(pointerTime), SnapNearest);
      if (!selected) selectSong(true, true);
      // The order matters: clearing after selectEventsUnderSong would throw away the events just
      // selected.
      clearScript();
      selectEventsUnderSong(songSid);
      if (!selected) sound(S::mouseDown.get());
    } else {
      mode = part == SongCrop ? DragSongCrop : DragSongFade;
      drag_.offset = pointerTime;
      drag_.endSide = side == 1;
      // The hit test reports both lengths; a crop is bounded by the audio value, a fade by the
      // played one.
      drag_.limit = part == SongCrop ? audio : played;
      // A crop or fade always narrows the selection to the pressed song, even when several were
      // selected.
      selectSong(true, true);
      sound(S::mouseDown.get());
      clearScript();
      if (mode == DragSongFade && !selected) selectEventsUnderSong(songSid);
    }
    setDragMode(mode);
    // Song drags do not refresh the hover while moving, so it is cleared once here and the show is
    // told.
    resetHoverValues();
    if (show_) show_->updateHoveredItem();
    return U_val(true);
  }
  // g. The background: a range selection or a pan.
  if (host_) host_->clearDesignViewCameraOverride();
  unselectSongs();
  const bool strip = inBottomStrip(p.at.y - p.origin.y);
  drag_ = DragState();
  drag_.pressX = p.at.x;
  // Shift, Control or a press in the bottom strip selects a range; a plain press elsewhere pans.
  if (shift || control || strip) {
    timeline_.pullShowEndUnderPointer(p.at, p.origin, p.size);
    setDragMode(DragRange);
    dragMoved_ = false;
    resetHoverValues();
    bottomStripHovered_ = strip;
    if (show_) show_->updateHoveredItem();
    clearRangeSelection();
    // Only Shift inside the strip keeps the selected events. Shift above the strip, Control alone
    // or a plain strip press clears them.
    if (script && !(shift && strip)) {
      K_tableChangeScope scope(script);
      script->unselectAll();
    }
  } else {
    setDragMode(DragPan);
    // The view and the current time are first moved down to whole frames. panStart and panCurrent
    // are read back afterwards, so the pan counts from the snapped values rather than those before
    // the press.
    timeline_.setVisibleStart(timeline_.snapCoordinateToFrame(timeline_.visibleStart(), SnapDown), true, 0, 0, true,
                              true);
    timeline_.setCurrentTime(timeline_.snapTimeToFrame(timeline_.currentTime(), SnapDown), false, SnapDown);
    drag_.panPressDx = p.at.x - p.origin.x;
    drag_.panStart = timeline_.visibleStart();
    drag_.panCurrent = timeline_.currentTime();
    resetHoverValues();
    if (script) script->clearLastIndicatedRow();
    if (show_) show_->updateHoveredItem();
  }
  // Reached by both background drags. Presses on events, flags and songs return earlier and leave
  // the camera keys' selection as it was.
  if (K_table* keys = tableOfKind(Vey_tables::KindCamera)) {
    K_tableChangeScope scope(keys);
    keys->unselectAll();
  }
  return U_val(true);
}

// ---- Releases and drops -----------------------------------------------------------------------

void Vey_timelineInput::dropPart(const Pointer& p) {
  K_platformApi* platform = app_ ? app_->platform() : nullptr;
  U_symbol* type = nullptr;
  U_val data;
  if (!platform || platform->dragPayload(&type, &data) != Ok) return;
  // A payload of another type gives no command and no sound; it is only cleared at the end.
  if (type == S::corvelPart.get()) {
    K_table* script = timeline_.scriptTable();
    int sid = -1, time = 0, chainRef = 0;
    U_symbol *position = nullptr, *group = nullptr;
    U_val description;
    timeline_.hitTestEvents(&sid, &position, &time, &description, &group, &chainRef, p.at, p.origin, p.size);
    int momentTime = -1, momentSid = -1;
    if (sid < 0) timeline_.hitTestMomentFlags(&momentTime, &momentSid, p.at, p.origin, p.size);
    // The payload goes quoted: the queue evaluates its commands, and the
    // part row must arrive as itself, not run as code.
    U_val command;
    // The command carries the part but no sid, so the group under the pointer is selected before
    // the command is queued.
    if (sid >= 0) {
      if (script) {
        K_tableChangeScope scope(script);
        script->unselectAll();
        timeline_.selectEventWithGroup(sid, true);
      }
      command = U_val::newArray({U_val(S::replacePart.get()), quoted(data)});
    } else if (momentTime >= 0 || p.inside()) {
      // A drop on a flag takes the flag's own time, not the pointer's: released a few pixels
      // beside the centre of a flag at 12000, the part is still added at 12000.
      if (momentTime >= 0) {
        if (script) {
          K_tableChangeScope scope(script);
          selectEventsAtTime(momentTime, false, nullptr);
        }
        time = momentTime;
      } else {
        time = int(timeline_.timeOfPixel(p.at.x - p.origin.x, p.size.x));
      }
      command =
          U_val::newArray({U_val(S::addEvent.get()), quoted(data), U_val(S::kw_timeMs.get()), U_val(int32_t(time))});
    }
    // A drop outside the canvas that hits neither event nor flag leaves the command unset and is
    // answered with the cancel sound.
    if (command.isArray() && app_) {
      app_->enqueueCommand(command);
      sound(S::operation.get());
    } else {
      sound(S::cancel.get());
    }
  }
  platform->clearDragPayload();
  if (app_) app_->nudgeCursor();
}

// Cursor, range and pan drags leave their mode before their ending work runs; event, song start
// and camera key drags finish while the mode is still set. All of them then share the steps after
// the switch.
U_val Vey_timelineInput::release(const Pointer& p) {
  switch (dragMode_) {
    case DragNone: dropPart(p); break;
    case DragCursor:
      setDragMode(DragNone);
      endCursorDrag();
      break;
    case DragRange:
      setDragMode(DragNone);
      clickToTime(drag_.moved, p);
      break;
    case DragEvents: endEventDrag(); break;
    case DragSongStart: endRowTimeDrag(Vey_tables::KindSongs); break;
    case DragSongFade: timeline_.requestRedraw(); break;
    case DragCameraKey: endCameraKeyDrag(); break;
    case DragPan:
      setDragMode(DragNone);
      endPan(p);
      break;
    default: break;
  }
  endDragEdit();
  // Needed for the cases that did not reset the mode themselves; otherwise the next press would be
  // taken for one made during a drag.
  setDragMode(DragNone);
  fireReleasedButtons();
  timeline_.unfreezeRows();
  return U_val(true);
}

// ---- Buttons ------------------------------------------------------------------------------

bool Vey_timelineInput::hitButton(const Pointer& p, int index) const {
  if (index < 0 || index >= int(timeline_.buttons().size())) return false;
  const Vey_timelineButton& b = timeline_.buttons()[size_t(index)];
  if (!b.placed) return false;
  const double scale = timeline_.metrics().dpi / 72.0;
  const double x = (p.at.x - p.origin.x) * scale, y = (p.at.y - p.origin.y) * scale;
  if (x < b.x || y < b.y) return false;
  const double r = b.width / 2, cx = b.x + r, cy = b.y + r;
  return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
}

// An armed button follows the pointer: sliding off lifts it, sliding back presses it again. The
// sound is played only for such a change, while a plain hover change just redraws. Both happen at
// most once per move, however many buttons changed.
void Vey_timelineInput::updateButtonHover(const Pointer& p) {
  bool changed = false, pressedChanged = false;
  for (Vey_timelineButton& b : timeline_.buttons()) {
    const bool hit = hitButton(p, b.index);
    if (b.hovered != hit) b.hovered = hit, changed = true;
    if (b.armed && b.pressed != hit) b.pressed = hit, changed = pressedChanged = true;
  }
  if (pressedChanged) sound(S::hoverOn.get());
  if (changed) timeline_.requestRedraw();
}

void Vey_timelineInput::fireReleasedButtons() {
  bool fired = false;
  for (Vey_timelineButton& b : timeline_.buttons()) {
    if (!b.armed) continue;
    const bool fire = b.pressed;
    // Both flags are cleared before the action runs, so the button is already at rest during it. A
    // button armed but left by the pointer is disarmed here without acting.
    b.armed = b.pressed = false;
    if (!fire) continue;
    fired = true;
    switch (b.index) {
      case ButtonClose:
        if (Vey_editSessionApi* s = sessionOfKind(Vey_tables::KindScript)) s->viewEdits().popEditGroup();
        break;
      case ButtonPlus:
      case ButtonMinus: {
        // Plus and minus take the same number of zoom steps in opposite directions. Only zooming
        // out is limited, and that limit needs the start the wider view would have, so
        // anchoredVisibleStart is worked out from the old span and the new one.
        int64_t span = int64_t(timeline_.zoomedSpan(timeline_.visibleSpan(), b.index == ButtonPlus ? -6 : 6));
        if (b.index == ButtonMinus)
          span = timeline_.limitZoomOutSpan(
              span,
              timeline_.anchoredVisibleStart(timeline_.visibleSpan(), span, timeline_.currentTime(),
                                             timeline_.visibleStart()),
              timeline_.currentTime());
        bool changed = false;
        timeline_.zoomAroundCurrentTime(span, &changed);
        timeline_.setVisibleSpan(timeline_.visibleSpan(), timeline_.visibleStart(), false, false);
        break;
      }
      case ButtonInsert:
        timeline_.reapplyVisibleRange();
        if (host_) host_->addEventApi(U_val::newArray({U_val(1), U_val(S::kw_ignorePositions.get())}));
        sound(S::operation.get());
        break;
      case ButtonTabLeft:
      case ButtonTabRight:
        // The sound tells of a real move; with no moment to step to there is none, but the visible
        // range is applied again either way.
        if (timeline_.stepToMoment(b.index == ButtonTabRight) == Ok) sound(S::cursorMovement.get());
        timeline_.reapplyVisibleRange();
        break;
      default: break;
    }
  }
  // One sound and one redraw for the whole release, on top of the sound of the button's own
  // action.
  if (fired) {
    sound(S::hoverOn.get());
    timeline_.requestRedraw();
  }
}

// Takes y in points from the canvas top and compares in pixels. The upper edge belongs to the
// strip and the lower does not: with a midline of 40 and a minor tick height of 6, it covers 74 up
// to but not including 80.
bool Vey_timelineInput::inBottomStrip(double y) const {
  const double Y = y * timeline_.metrics().dpi / 72.0;
  return 2.0 * timeline_.metrics().midline - timeline_.metrics().minorTickHeight <= Y &&
         Y < 2.0 * timeline_.metrics().midline;
}
