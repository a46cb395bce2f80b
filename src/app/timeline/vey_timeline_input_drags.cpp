// Vey_timelineInput: the drag modes and the step each pointer move makes in
// them: scrubbing the current time, selecting a range, moving events, songs
// and camera keys, cropping and fading songs, and panning. Edit drags go
// through the undo-and-replace protocol (app/views/vey_undo_replace_drag.h),
// so each leaves one undo step.
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

#include "app/show/vey_app_api.h"
#include "app/show/vey_represented_views.h"
#include "app/show/vey_show.h"
#include "app/timeline/vey_timeline_input.h"
#include "k/table/k_row_store_api.h"
#include "k/table/k_table.h"
#include "u/array/u_array.h"
#include "u/base/u_base.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// Share of the visible span kept as a margin at either edge while scrubbing. With 10000 ms visible
// it is 650 ms.
constexpr double kMargin = 0.065;

// The pointer has left the node sideways or moved 6 units from the press.
bool movedFromPress(const Vey_timelineInput::Pointer& p, double pressX) {
  // Only sideways travel counts, so a purely vertical move stays a click. With a press at 100, a
  // pointer at 94 or 106 has moved and one at 105 has not.
  return p.at.x < p.origin.x || p.at.x >= p.origin.x + p.size.x || std::fabs(p.at.x - pressX) >= 6;
}

// Walks the assembled rows because scrolling needs the row's place in that list, not its sid. A
// null table, or a sid that is not listed, leaves the view as it is.
void scrollTableToSid(K_table* table, int sid) {
  U_array* rows = table ? table->assembledRows() : nullptr;
  for (uint32_t i = 0; rows && i < rows->length(); ++i) {
    U_map* row = rows->mapAtIndexZ(i);
    int32_t rowSid = -1;
    if (row && row->intAtKeyPermissive(S::sid.get(), &rowSid) == Ok && rowSid == sid) {
      table->scrollRowIntoView(int32_t(i), false);
      return;
    }
  }
}

}  // namespace

void Vey_timelineInput::setDragMode(int mode) {
  if (mode == dragMode_) return;
  dragMode_ = mode;
  if (host_) host_->holdTableRedraws(mode != DragNone && mode != DragCursor && mode != DragPan);
  // Re-evaluates the hover from the last rectangle kept, since a mode change need not come with a
  // pointer event. dragMode_ is already the new one here.
  if (haveRect_) updateHover(lastRect_.at, lastRect_.origin, lastRect_.size);
  if (host_) host_->invalidateTimeOverlays();
  // Writes into drag_, where the steps read the margins for as long as the mode lasts. Code that
  // resets drag_ has to carry them over.
  timeline_.cursorEdgeFractions(&drag_.marginLeft, &drag_.marginRight);
  // Freezing and thawing drop the cached lists: the next query computes.
  timeline_.resetSidCaches(mode != DragNone, mode >= DragRange && mode <= DragCameraKey);
}

// How far one step beyond an edge goes: 2% of the visible span, rounded, and three times that when
// fast. A span of 10000 ms gives 200 or 600; a span under 25 ms rounds to 0.
int64_t Vey_timelineInput::edgeStep(bool fast) const {
  const int64_t e = int64_t(std::floor(timeline_.visibleSpan() * 0.02 + 0.5));
  return fast ? 3 * e : e;
}

void Vey_timelineInput::endDragEdit() { edit_.end(); }

// Pulls the view back when the pointer is over the empty stretch before time 0 or after the end,
// so that this limit comes to lie under the pointer. Anywhere else it changes nothing.
void Vey_timelineInput::slideRubberBand(const Pointer& p) {
  if (!(p.size.x > 0)) return;
  const double pxms = p.size.x / timeline_.visibleSpan();
  // The view start is a coordinate, which is a time plus kOffsetMs; durationMs is a plain time.
  // The offset has to be added or removed whenever the two meet.
  const int64_t vs = timeline_.visibleStart(), D = timeline_.durationMs();
  const int64_t c = vs + int64_t(std::floor(std::max((p.at.x - p.origin.x) / pxms, 0.0) + 0.5));
  int64_t start = vs;
  // With the view starting at kOffsetMs - 300 and the pointer 100 ms into it, the new start is
  // kOffsetMs - 100, which puts time 0 exactly under the pointer.
  if (c < kOffsetMs) start = kOffsetMs - (c - vs);
  else if (c > D + kOffsetMs && c < vs + timeline_.visibleSpan()) start = D + kOffsetMs - (c - vs);
  else return;
  // Keeps the start at least 1 ms before the end of the timeline, which matters when the pointer
  // is at the very left of the node.
  start = std::min<int64_t>(start, D + kOffsetMs - 1);
  if (start != vs) {
    timeline_.setVisibleStart(start, false, 0, 0, true, true);
    timeline_.requestRedraw();
  }
}

// ---- Presses that start drags and the click ------------------------------------------------------

void Vey_timelineInput::beginEventDrag(bool pressedOnSelected, int sid, int32_t time, const Pointer& p, bool copy,
                                       bool onMoment) {
  // The margins are saved across the reset because setDragMode returns early, without storing them
  // again, if the mode is already DragEvents.
  const double marginLeft = drag_.marginLeft, marginRight = drag_.marginRight;
  drag_ = DragState();
  drag_.marginLeft = marginLeft, drag_.marginRight = marginRight;
  drag_.pressX = p.at.x;
  drag_.pressedOnSelected = pressedOnSelected;
  drag_.pressedSid = sid;
  drag_.pressedTime = time;
  drag_.copy = copy;
  drag_.onMoment = onMoment;
  // Snapped to a frame like the pointer time in the later steps, so the distance between the two
  // starts from a frame time.
  drag_.pressTime =
      timeline_.snapTimeToFrame(uint32_t(timeline_.timeOfPixel(p.at.x - p.origin.x, p.size.x)), SnapNearest);
  drag_.dragTime = drag_.pressTime;
  // The moments are recorded as they are at the press, because each later move passes them on
  // together with the whole offset from the press. Entries mapped to false are left out.
  std::map<int32_t, bool> all, withPart;
  timeline_.selectedMomentTimes(&all, &withPart);
  for (const auto& [moment, on] : all)
    if (on) drag_.pressMoments.insert(moment);
  for (const auto& [moment, on] : withPart)
    if (on) drag_.pressMomentsWithPart.insert(moment);
  edit_.end();
  // Comes after drag_ is filled, since entering the mode re-evaluates the hover and stores the
  // margins in drag_. The edit itself opens only once the pointer has moved far enough.
  setDragMode(DragEvents);
  if (show_) show_->updateHoveredItem();
}

// Ends a press that may have been a click. The range is cleared either way; the current time and
// the selection change only if the pointer did not move.
void Vey_timelineInput::clickToTime(bool moved, const Pointer& p) {
  timeline_.setRange(0, 0);
  timeline_.invalidateImage();
  if (!moved) {
    K_table* script = timeline_.scriptTable();
    if (script) {
      K_tableChangeScope scope(script);
      // Without margins the edge zones have zero width, so a click close to an edge sets the time
      // under the pointer instead of stepping from the edge.
      scrubStep(0, p, false, false);
      script->unselectAll();
    } else {
      scrubStep(0, p, false, false);
    }
    timeline_.revealCurrentEventsInTable();
  }
  timeline_.requestRedraw();
}

// ---- Steps ---------------------------------------------------------------------------------------

void Vey_timelineInput::scrubStep(double grab, const Pointer& p, bool fast, bool margins) {
  if (!(p.size.x > 0)) return;
  const double W = p.size.x, pxms = W / timeline_.visibleSpan(), dx = p.at.x - p.origin.x;
  const int64_t span = timeline_.visibleSpan(), vs = timeline_.visibleStart(), D = timeline_.durationMs(),
                e = edgeStep(fast);
  // The margin in ms, and below it the same in node units: 10000 ms shown across 1000 units give
  // 650 ms and a zone of 65 units.
  const int64_t n = margins ? int64_t(std::floor(span * kMargin + 0.5)) : 0;
  const double zone = double(n) * pxms;
  const int64_t c = vs + int64_t(std::floor(std::max((dx - grab) / pxms, 0.0) + 0.5));
  const int64_t t = std::max<int64_t>(c - kOffsetMs, 0), s = std::max<int64_t>(vs - kOffsetMs, 0);
  // Before time 0 with the current time already there, or in the visible space after the end,
  // there is no time left to scrub to: only the view slides.
  if ((c < kOffsetMs && timeline_.currentTime() == 0) || (c > D + kOffsetMs && c < vs + span)) {
    slideRubberBand(p);
    return;
  }
  if (dx < zone) {
    // Close to the start of the timeline the pointer's own time is used. Further in, the time goes
    // one edge step into the margin: a view from 20000 ms with a margin of 650 and a step of 200
    // gives 20450.
    if (t < n) {
      timeline_.setCurrentTimeAnchored(t, true, SnapNearest, kMargin, kMargin);
    } else {
      timeline_.moveCurrentTime(timeline_.snapTimeToFrame(uint32_t(std::max<int64_t>(s + n - e, 0)), SnapNearest), true,
                                kMargin, kMargin);
      // Here and below, moveCurrentTime is followed by notifyShow, while the anchored setter is
      // called without it.
      timeline_.notifyShow();
    }
    // The view start is read again because the calls above may have moved it. With the pointer
    // left of the node and the lead-in showing, the current time is pinned to 0.
    if (dx < 0 && int64_t(timeline_.visibleStart()) < kOffsetMs) {
      timeline_.setVisibleSpan(timeline_.visibleSpan(), timeline_.visibleStart(), false, false);
      timeline_.moveCurrentTime(0, true, kMargin, kMargin);
      timeline_.notifyShow();
    }
  } else if (dx > W - zone) {
    // Mirror of the left zone: a view from 20000 to 30000 ms with a margin of 650 and a step of
    // 200 gives 29550, unless the pointer's time is within a margin of the end.
    if (t + n < D) {
      timeline_.moveCurrentTime(
          timeline_.snapTimeToFrame(uint32_t(std::max<int64_t>(s + span - n + e, 0)), SnapNearest), true, kMargin,
          kMargin);
      timeline_.notifyShow();
    } else {
      timeline_.setCurrentTimeAnchored(t, true, SnapNearest, kMargin, kMargin);
    }
    if (dx >= W && int64_t(timeline_.visibleStart()) + span > D + kOffsetMs) {
      timeline_.setVisibleSpan(timeline_.visibleSpan(), timeline_.visibleStart(), false, false);
      timeline_.moveCurrentTime(D, true, kMargin, kMargin);
      timeline_.notifyShow();
    }
  } else {
    timeline_.setCurrentTimeAnchored(t, true, SnapNearest, kMargin, kMargin);
  }
}

void Vey_timelineInput::rangeSelectStep(const Pointer& p, bool fast) {
  if (!(p.size.x > 0)) return;
  const double W = p.size.x, pxms = W / timeline_.visibleSpan(), dx = p.at.x - p.origin.x;
  const int64_t span = timeline_.visibleSpan(), D = timeline_.durationMs(), e = edgeStep(fast);
  const int64_t s = std::max<int64_t>(int64_t(timeline_.visibleStart()) - kOffsetMs, 0);
  // Returns the time of a nearby event if there is one, else the time unchanged.
  auto snapped = [&](int64_t t) {
    int32_t out = 0;
    return timeline_.snapToNearestEvent(t, &out, pxms, false) == Ok ? int64_t(out) : t;
  };
  const int before[2] = {timeline_.rangeStart(), timeline_.rangeEnd()};
  if (!drag_.moved) {
    if (!movedFromPress(p, drag_.pressX)) return;
    // The range starts where the button went down, not where the pointer passed the threshold, so
    // the first few units are not lost. Later moves change only the end.
    timeline_.setRange(int(snapped(std::min<int64_t>(timeline_.timeOfPixel(drag_.pressX - p.origin.x, W), D))),
                       timeline_.rangeEnd());
    // No return here, unlike in the edit drags: the same move goes on to set the end of the range.
    drag_.moved = dragMoved_ = true;
  }
  int64_t end = 0;
  if (dx < 0) {
    end = snapped(std::max<int64_t>(s - e, 0));
    // The view follows the new end: past the left edge it starts at that time, past the right edge
    // it is placed so that the time lies a full span after its start.
    timeline_.setVisibleStart(end + kOffsetMs, true, drag_.marginLeft, drag_.marginRight, false, true);
  } else if (dx >= W) {
    end = snapped(std::min<int64_t>(s + span + e, D));
    timeline_.setVisibleStart(end + kOffsetMs - span, true, drag_.marginLeft, drag_.marginRight, true, false);
  } else {
    // Slides before the time is read, because the slide changes which time lies under the pointer.
    slideRubberBand(p);
    end = snapped(timeline_.timeOfPixel(dx, W));
  }
  timeline_.setRange(timeline_.rangeStart(), int(end));
  bool events = false, songs = false;
  // Counted after setRange, so it tells whether the selection calls asked for a redraw themselves.
  // If the range alone changed and they did not, one is requested below.
  const int requests = timeline_.renderRequests();
  selectEventsInRange(&events);
  selectSongsInRange(&songs);
  if (events || songs ||
      ((before[0] != timeline_.rangeStart() || before[1] != timeline_.rangeEnd()) &&
       requests == timeline_.renderRequests()))
    timeline_.requestRedraw();
}

// Moves the selected events. The first move past the threshold only opens the edit; each later one
// replaces the previous step with the whole offset from the press, so offsets never add up.
void Vey_timelineInput::dragEventsStep(const Pointer& p, bool fast) {
  Vey_editSessionApi* session = sessionOfKind(Vey_tables::KindScript);
  K_table* table = session ? session->table() : nullptr;
  // Shared exit for a failed step: closes the edit, returns to idle and thaws the rows that a
  // plain move froze.
  auto endDrag = [&] {
    endDragEdit();
    setDragMode(DragNone);
    timeline_.unfreezeRows();
  };
  if (!drag_.moved) {
    if (!movedFromPress(p, drag_.pressX)) return;
    if (drag_.copy) {
      // Made before the edit begins, so the copy is an undo step of its own that later moves do
      // not undo. endRowTimeDrag joins it with the move.
      drag_.copied = timeline_.duplicateSelectedEventsKeepingRows() == Ok;
      sound(S::operation.get());
    } else {
      timeline_.freezeRows();
      sound(S::softCorkPop.get());
    }
    drag_.moved = true;
    edit_.begin(table);
    // A step with offset 0 shows whether the rows can be edited at all before the pointer's offset
    // is applied.
    if (!session ||
        edit_.step([&] { return session->viewEdits().offsetSelectedTimes(0, S::actionTime.get(), false); }) != Ok) {
      endDrag();
      return;
    }
    drag_.undoDepth = edit_.depth();
    hoveredSid_ = -1;
    return;
  }
  if (!(p.size.x > 0)) return;
  const double W = p.size.x, pxms = W / timeline_.visibleSpan(), dx = p.at.x - p.origin.x;
  const int64_t span = timeline_.visibleSpan(), e = edgeStep(fast);
  const int64_t s = std::max<int64_t>(int64_t(timeline_.visibleStart()) - kOffsetMs, 0);
  int64_t t = 0;
  if (dx < 0) {
    t = std::max<int64_t>(s - e, 0);
    timeline_.setVisibleStart(t + kOffsetMs, true, drag_.marginLeft, drag_.marginRight, false, false);
    // State 0 means no snapping was tried. Coming back inside, a snap still sounds, but a miss
    // does not play the release sound.
    drag_.snapState = 0;
  } else if (dx >= W) {
    t = s + span + e;
    timeline_.setVisibleStart(int64_t(timeline_.visibleStart()) + e, true, drag_.marginLeft, drag_.marginRight, false,
                              false);
    drag_.snapState = 0;
  } else {
    slideRubberBand(p);
    const int64_t c = timeline_.snapCoordinateToFrame(
        int64_t(timeline_.visibleStart()) + int64_t(std::floor(std::max(dx / pxms, 0.0) + 0.5)), SnapNearest);
    t = std::max<int64_t>(c - kOffsetMs, 0);
    // The pressed event lands on a nearby event exactly.
    const int64_t landing = t + drag_.pressedTime - drag_.pressTime;
    int32_t snapped = 0;
    const int state = timeline_.snapToNearestEvent(landing, &snapped, pxms, true) == Ok ? 2 : 1;
    if (state == 2) t += snapped - landing;
    // Sounds play only when the state changes, not on every move that stays snapped.
    if (state == 2 && drag_.snapState != 2) sound(S::softHoverOn.get());
    if (state == 1 && drag_.snapState == 2) sound(S::softHoverOff.get());
    drag_.snapState = state;
  }
  drag_.dragTime = t;
  const int64_t delta = t - drag_.pressTime;
  // The rows the last move removed are back after its undo: not selected.
  U_val previous = drag_.removedRows;
  auto change = [&] {
    // Has to run inside the step, after the previous one was undone, because only then are the
    // removed rows back. They would otherwise return selected and be shifted along with the moved
    // events.
    if (previous.isArray() && previous.getArrayZ()->length() && table && table->rowStore())
      table->rowStore()->setRowsSelected(previous.getArrayZ(), false);
    if (session->viewEdits().offsetSelectedTimes(delta, S::actionTime.get(), false) != Ok) return 1;
    U_val removed = U_val::newArray();
    int32_t count = 0;
    // Runs after the shift and within the same step, so the next undo restores the overwritten
    // events together with the old times. The count also decides the sound at the end of the drag.
    session->viewEdits().removeEventsOverwrittenByMove(removed.getArrayZ(), &count, drag_.pressMoments,
                                                       drag_.pressMomentsWithPart, int32_t(delta));
    drag_.removedRows = removed;
    drag_.removedCount = count;
    return Ok;
  };
  if (edit_.step(change) != Ok) endDrag();
}

// The same protocol for rows of another table, with the script's selected events shifted by the
// same amount when eventsFollow is set.
void Vey_timelineInput::dragRowTimesStep(int kind, U_symbol* property, bool eventsFollow, const Pointer& p, bool fast) {
  Vey_editSessionApi* session = sessionOfKind(kind);
  Vey_editSessionApi* script = sessionOfKind(Vey_tables::KindScript);
  K_table* table = session ? session->table() : nullptr;
  auto endDrag = [&] {
    endDragEdit();
    setDragMode(DragNone);
    timeline_.unfreezeRows();
  };
  auto shift = [&](int64_t delta) {
    // Only this table's result decides whether the step succeeded; the result of the script's
    // shift is not looked at.
    if (session->viewEdits().offsetSelectedTimes(delta, property, false) != Ok) return 1;
    if (eventsFollow && script) script->viewEdits().offsetSelectedTimes(delta, S::actionTime.get(), false);
    return Ok;
  };
  if (!drag_.moved) {
    if (!movedFromPress(p, drag_.pressX)) return;
    if (!session || !table) return endDrag();
    if (drag_.copy) {
      const int before = table->rowStore()->numUndoSteps();
      session->duplicateSelectedRows(true, nullptr, nullptr, false, false, false);
      if (eventsFollow) timeline_.duplicateSelectedEventsKeepingRows();
      // Duplicating may push several undo steps. They are counted and merged, say from 7 to 9 and
      // back to 8, because the end of the drag joins exactly two steps: one copy and one move.
      const int pushed = table->rowStore()->numUndoSteps() - before;
      if (pushed > 1) table->rowStore()->combineUndoSteps(uint32_t(pushed));
      drag_.copied = pushed > 0;
      sound(S::operation.get());
    } else if (eventsFollow) {
      timeline_.freezeRows();
    }
    drag_.moved = true;
    edit_.begin(table);
    if (edit_.step([&] { return shift(0); }) != Ok) return endDrag();
    drag_.undoDepth = edit_.depth();
    return;
  }
  if (!(p.size.x > 0)) return;
  const double W = p.size.x, dx = p.at.x - p.origin.x;
  const int64_t span = timeline_.visibleSpan(), e = edgeStep(fast), D = timeline_.durationMs();
  const int64_t s = std::max<int64_t>(int64_t(timeline_.visibleStart()) - kOffsetMs, 0);
  int64_t t = 0;
  if (dx < 0) {
    // May be negative here; the view start limits it on its own and the time is clamped to the
    // timeline's length further down.
    t = s - e;
    timeline_.setVisibleStart(std::max<int64_t>(t, 0) + kOffsetMs, true, drag_.marginLeft, drag_.marginRight, false,
                              false);
  } else if (dx >= W) {
    t = s + span + e;
    timeline_.setVisibleStart(s + e + kOffsetMs, true, drag_.marginLeft, drag_.marginRight, false, false);
  } else {
    slideRubberBand(p);
    t = timeline_.timeOfPixel(dx, W);
  }
  t = timeline_.snapTimeToFrame(uint32_t(std::clamp<int64_t>(t, 0, D)), SnapNearest);
  // The offset from the reference time in drag_, not from the last move, since the step replaces
  // the one before.
  const int64_t delta = t - drag_.offset;
  if (edit_.step([&] { return shift(delta); }) != Ok) return endDrag();
  // The camera path follows its moved keys (rebuilt on next use).
  if (kind == Vey_tables::KindCamera && show_) {
    // Done after every successful step, so that the camera move below does not use a path built
    // from the old key times.
    show_->dropCameraInterpolator();
    if (app_ && app_->perUserSettingValue(S::cameraTracking.get()).isTruthy())
      show_->cameraPath().moveViewCameraToPlaybackTime();
  }
}

// Supplies only the edit; the threshold, the edges and the undo step are handled by dragSongStep,
// as for the fade.
void Vey_timelineInput::dragSongCropStep(const Pointer& p, bool fast) {
  dragSongStep(p, fast, [this](Vey_editSessionApi* session, int32_t offset) {
    return session->viewEdits().dragSelectedCrop(offset, drag_.endSide, S::cropStart.get(), S::cropEnd.get(),
                                                 S::startTime.get(), drag_.limit);
  });
}

void Vey_timelineInput::dragSongFadeStep(const Pointer& p, bool fast) {
  dragSongStep(p, fast, [this](Vey_editSessionApi* session, int32_t offset) {
    return session->viewEdits().dragSelectedFade(offset, drag_.endSide, S::fadeInDuration.get(),
                                                 S::fadeOutDuration.get(), drag_.limit);
  });
}

// A song drag's step: the first move past the press opens the edit at offset
// 0; later moves apply the offset of the pointer's time (past either edge the
// view's edge step, and the current time follows there).
void Vey_timelineInput::dragSongStep(const Pointer& p, bool fast,
                                     const std::function<int(Vey_editSessionApi*, int32_t)>& edit) {
  Vey_editSessionApi* session = sessionOfKind(Vey_tables::KindSongs);
  if (!session) return;
  if (!drag_.moved) {
    if (!movedFromPress(p, drag_.pressX)) return;
    drag_.moved = true;
    edit_.begin(session->table());
    if (edit_.step([&] { return edit(session, 0); }) != Ok) {
      endDragEdit();
      setDragMode(DragNone);
    }
    return;
  }
  const double W = p.size.x, dx = p.at.x - p.origin.x;
  const int64_t s = std::max<int64_t>(int64_t(timeline_.visibleStart()) - kOffsetMs, 0), e = edgeStep(fast);
  const bool outside = dx < 0 || dx >= W;
  // Past the right edge the time is not limited to the timeline's length, while past the left edge
  // it stops at 0.
  const int64_t t = dx < 0    ? std::max<int64_t>(s - e, 0)
                    : dx >= W ? s + timeline_.visibleSpan() + e
                              : timeline_.timeOfPixel(dx, W);
  // The edit takes 32 bits, so the 64-bit difference is clamped rather than wrapped.
  const int32_t offset = int32_t(std::clamp<int64_t>(t - drag_.offset, INT32_MIN, INT32_MAX));
  if (edit_.step([&] { return edit(session, offset); }) != Ok) {
    endDragEdit();
    setDragMode(DragNone);
    return;
  }
  // Follows the edit, so a failed step leaves the current time alone.
  if (outside) timeline_.setCurrentTime(t, true, SnapNearest);
}

void Vey_timelineInput::panStep(const Pointer& p, bool fast) {
  if (!(p.size.x > 0)) return;
  // The threshold does not hold the pan back: the view follows from the first unit. The flag only
  // lets endPan tell a pan from a click.
  if (!drag_.moved && movedFromPress(p, drag_.pressX)) {
    drag_.moved = true;
    timeline_.invalidateImage();
  }
  const double W = p.size.x, pxms = W / timeline_.visibleSpan(), dx = p.at.x - p.origin.x;
  const int64_t e = edgeStep(fast);
  if (dx >= 0 && dx < W) {
    // Moving right shows earlier times. With 10000 ms across 1000 units, 50 units to the right
    // take a start of 30000 to 29500; it stops at 0.
    const double start = std::max(double(drag_.panStart) - (dx - drag_.panPressDx) / pxms, 0.0);
    timeline_.setVisibleStart(timeline_.snapCoordinateToFrame(int64_t(std::floor(start + 0.5)), SnapNearest), false, 0,
                              0, true, true);
  } else {
    const int64_t before = timeline_.visibleStart();
    if (dx >= W)
      timeline_.setVisibleStart(timeline_.snapCoordinateToFrame(std::max<int64_t>(before - e, 0), SnapDown), false, 0,
                                0, true, false);
    else timeline_.setVisibleStart(timeline_.snapCoordinateToFrame(before + e, SnapDown), false, 0, 0, false, true);
    // Measured from the view itself, as snapping or limits may make the move differ from the step
    // asked for. Adding it to panStart lets the pan go on without a jump when the pointer returns;
    // panCurrent takes the same amount to keep their distance.
    const int64_t applied = int64_t(timeline_.visibleStart()) - before;
    drag_.panStart += applied;
    drag_.panCurrent += applied;
  }
  // The current time shifts as far as the view has: with panStart 30000 and panCurrent 34000, a
  // view at 29500 gives 33500.
  const int64_t t = std::max<int64_t>(int64_t(timeline_.visibleStart()) + drag_.panCurrent - drag_.panStart, 0);
  timeline_.moveCurrentTime(timeline_.snapTimeToFrame(uint32_t(std::min<int64_t>(t, UINT32_MAX)), SnapNearest), true, 0,
                            0);
  timeline_.notifyShow();
}

// ---- Drag ends -----------------------------------------------------------------------------------

void Vey_timelineInput::endCursorDrag() {
  timeline_.revealCurrentEventsInTable();
  timeline_.requestRedraw();
}

// The copy step lies directly under the move step, so joining the top two makes a single undo. The
// depth must still be the one the edit recorded, or the two on top would be other steps.
void Vey_timelineInput::endRowTimeDrag(int kind) {
  K_table* table = tableOfKind(kind);
  K_rowStoreApi* store = table ? table->rowStore() : nullptr;
  // The copy and the move are one step, unless someone changed the rows.
  if (drag_.moved && drag_.copied && store && store->numUndoSteps() == edit_.depth() && edit_.ownsStep())
    store->combineUndoSteps(2);
}

// Finishes a press on an event. After a real move only the sound and the joining of undo steps
// apply; the rest treats the press as a click.
void Vey_timelineInput::endEventDrag() {
  if (drag_.kerchunk || drag_.removedCount) sound(S::softKerchunk.get());
  endRowTimeDrag(Vey_tables::KindScript);
  if (drag_.moved) return;
  if ((drag_.pressedOnSelected || drag_.onMoment) && drag_.pressedTime != int32_t(timeline_.currentTime())) {
    timeline_.moveCurrentTime(drag_.pressedTime, true, kMargin, kMargin);
    timeline_.notifyShow();
    sound(S::cursorMovement.get());
  }
  K_table* script = timeline_.scriptTable();
  K_rowStoreApi* store = script ? script->rowStore() : nullptr;
  // A click on one of several selected events narrows the selection to that event and its links.
  // With a single one selected there is nothing to narrow.
  if (drag_.pressedOnSelected && !drag_.onMoment && drag_.pressedSid >= 0 && store && store->numSelectedRows() > 1) {
    K_tableChangeScope scope(script);
    script->unselectAll();
    timeline_.selectEventWithLinks(drag_.pressedSid, true);
    sound(S::mouseDown.get());
  }
  // Leaving the mode first ends the hold on table redraws, before the table is asked to scroll.
  setDragMode(DragNone);
  if (script && drag_.pressedSid >= 0) scrollTableToSid(script, drag_.pressedSid);
}

void Vey_timelineInput::endCameraKeyDrag() {
  endRowTimeDrag(Vey_tables::KindCamera);
  // Only a click on a selected key away from the current time goes on: it moves the time to the
  // key and sets the view camera from the position and target held in drag_.
  if (drag_.moved || !drag_.pressedOnSelected || drag_.pressedTime == int32_t(timeline_.currentTime())) return;
  timeline_.moveCurrentTime(drag_.pressedTime, true, kMargin, kMargin);
  timeline_.notifyShow();
  if (show_) show_->cameraPath().setViewCamera(drag_.camera, drag_.lookAt);
  sound(S::cursorMovement.get());
}

// A pan that never passed the threshold counts as a click and sets the current time; after a real
// one, clickToTime only clears the range and redraws.
void Vey_timelineInput::endPan(const Pointer& p) {
  if (show_) show_->updateHoveredItem();
  clickToTime(drag_.moved, p);
}
