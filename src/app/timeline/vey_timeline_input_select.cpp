// Vey_timelineInput: the selections a press or the rubber band makes, by
// moment, under a song and by time range, each applied to its table in one
// change scope. The band remembers what it chose so far, so a row it let go
// of again is unselected.
#include <algorithm>
#include <cmath>
#include <set>

#include "app/show/vey_app_api.h"
#include "app/show/vey_represented_views.h"
#include "app/show/vey_show.h"
#include "app/timeline/vey_timeline_input.h"
#include "k/table/k_table.h"
#include "u/base/u_base.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

// ---- Selections ------------------------------------------------------------------------

int Vey_timelineInput::selectEventsAtTime(int32_t t, bool extend, bool* outAllWereSelected) {
  // Sids are kept rather than event pointers, because this view ends before the selection changes
  // and a second one is opened afterwards.
  std::vector<int> leadingAtTime;
  // Stays true when no leading event lies at t; then nothing is unselected and the loop at the end
  // has nothing to do.
  bool allSelected = true;
  {
    const Events* events = nullptr;
    Vey_show::EventsView view(show_, &events, nullptr);
    if (view.status() != Ok || !events) return 1;
    for (const Vey_representedEvent* e : timeline_.leadingEvents(*events)) {
      if (e->actionTime != t) continue;
      leadingAtTime.push_back(e->sid);
      if (!e->selected) allSelected = false;
    }
  }
  if (outAllWereSelected) *outAllWereSelected = allSelected;
  K_table* table = timeline_.scriptTable();
  if (!table) return 1;
  K_tableChangeScope scope(table);
  // A plain press on events that are all selected leaves the rest of the selection standing. If
  // one of them is not selected, the old selection is cleared first.
  if (!extend && !allSelected) show_->tables().unselectAllScriptRows();
  const Events* events = nullptr;
  Vey_show::EventsView view(show_, &events, nullptr);
  if (view.status() != Ok || !events) return 1;
  // Extending toggles: if all were selected they are unselected, otherwise all become selected.
  // Without extend the result is always a selection.
  const bool select = !(extend && allSelected);
  for (int sid : leadingAtTime) timeline_.setEventSelectionWithLinks(*events, sid, select, true);
  return Ok;
}

// Adds to the selection and puts no false entry in the map. Returns 1 without touching the table
// when the setting is off or the song or its lengths cannot be had.
int Vey_timelineInput::selectEventsUnderSong(int songSid) {
  if (!show_->settings().songsDragAlongEventsWhenMoved()) return 1;
  Vey_representedSong* song = nullptr;
  if (show_->representedSongBySid(songSid, &song, nullptr) != Ok || !song) return 1;
  int audio = 0, played = 0;
  if (timeline_.songLengths(*song, &audio, &played) != Ok) return 1;
  // The end is exclusive: a start of 10000 with 5000 played covers 10000 to 14999. The sum is made
  // in 64 bits so that a late song cannot overflow it.
  const int64_t from = song->startTime, to = int64_t(song->startTime) + played;
  U_val selection = U_val::newMap();
  {
    const Events* events = nullptr;
    Vey_show::EventsView view(show_, &events, nullptr);
    if (view.status() != Ok || !events) return 1;
    // Chains are gathered in one pass and applied in a second, because a linked event may come
    // before the one that lies under the song. A chainRef of 0 means no chain.
    std::set<int> chains;
    for (const Vey_representedEvent* e : *events) {
      const bool under = !e->selected && e->actionTime >= from && e->actionTime < to;
      if (under) selection.getMapZ()->setAtKey(int32_t(e->sid), U_val(true));
      // Events that were already selected bring in the rest of their chains too.
      if ((under || e->selected) && e->chainRef != 0) chains.insert(e->chainRef);
    }
    for (const Vey_representedEvent* e : *events)
      if (!e->selected && e->chainRef != 0 && chains.count(e->chainRef))
        selection.getMapZ()->setAtKey(int32_t(e->sid), U_val(true));
  }
  K_table* table = timeline_.scriptTable();
  if (!table) return 1;
  K_tableChangeScope scope(table);
  table->applySelectionMap(selection.getMapZ());
  return Ok;
}

int Vey_timelineInput::selectEventsInRange(bool* outChanged) {
  // Set first, so an early return reports no change.
  if (outChanged) *outChanged = false;
  // The range may have been dragged backwards, so its ends are put in order. Both ends count as
  // inside.
  const int64_t lo = std::min(timeline_.rangeStart(), timeline_.rangeEnd()),
                hi = std::max(timeline_.rangeStart(), timeline_.rangeEnd());
  U_val selection = U_val::newMap();
  bool added = false, removed = false;
  {
    const Events* events = nullptr;
    Vey_show::EventsView view(show_, &events, nullptr);
    if (view.status() != Ok || !events) return 1;
    std::set<U_symbol*> groups;
    std::set<int> chains;
    for (const Vey_representedEvent* e : *events) {
      const bool inRange = e->actionTime >= lo && e->actionTime <= hi;
      // Selected, but not by this band. The chain of such an event keeps counting, so its linked
      // events are not let go when the band shrinks.
      const bool otherwise = e->selected && !bandEvents_.count(e->sid);
      if (inRange && e->group) groups.insert(e->group);
      if ((inRange || otherwise) && e->chainRef != 0) chains.insert(e->chainRef);
    }
    for (const Vey_representedEvent* e : *events) {
      // An event counts by its own time, by a group with a member in range, or by its chain. With
      // a range of 1000 to 2000, an event at 5000 counts if its group has another event at 1500.
      const bool counts = (e->actionTime >= lo && e->actionTime <= hi) || (e->group && groups.count(e->group)) ||
                          (e->chainRef != 0 && chains.count(e->chainRef));
      // An event selected before the band came is not entered in bandEvents_, so the band never
      // unselects it.
      if (counts && !e->selected) {
        selection.getMapZ()->setAtKey(int32_t(e->sid), U_val(true));
        bandEvents_[e->sid] = true;
        added = true;
      } else if (!counts && bandEvents_.count(e->sid)) {
        // Only an event the band itself chose gets here, and it is forgotten so that it can be
        // chosen anew.
        selection.getMapZ()->setAtKey(int32_t(e->sid), U_val(false));
        bandEvents_.erase(e->sid);
        removed = true;
      }
    }
  }
  // Without a change no table scope is opened and no sound is played, so the call can be repeated
  // as the pointer moves.
  if (added || removed) {
    K_table* table = timeline_.scriptTable();
    if (!table) return 1;
    K_tableChangeScope scope(table);
    table->applySelectionMap(selection.getMapZ());
  }
  // When rows were both added and removed, the sound for adding is the one played.
  if (app_ && (added || removed)) app_->playUiSound(added ? S::mouseDown.get() : S::altMouseDown.get());
  if (outChanged) *outChanged = added || removed;
  return Ok;
}

int Vey_timelineInput::selectSongsInRange(bool* outChanged) {
  if (outChanged) *outChanged = false;
  const int64_t lo = std::min(timeline_.rangeStart(), timeline_.rangeEnd()),
                hi = std::max(timeline_.rangeStart(), timeline_.rangeEnd());
  U_val selection = U_val::newMap();
  bool added = false, removed = false;
  const std::vector<Vey_representedSong*>* songs = nullptr;
  if (show_->representedSongs(&songs, nullptr) != Ok || !songs) return 1;
  for (const Vey_representedSong* song : *songs) {
    int audio = 0, played = 0;
    // Unlike an event, a song must lie wholly in the range, and its end must come before hi. With
    // 1000 to 6000, a song starting at 1000 counts with 4999 played but not with 5000. A song
    // whose lengths cannot be had does not count.
    const bool counts = timeline_.songLengths(*song, &audio, &played) == Ok && song->startTime >= lo &&
                        int64_t(song->startTime) + played < hi;
    if (counts && !song->selected) {
      selection.getMapZ()->setAtKey(int32_t(song->sid), U_val(true));
      // Remembered as with bandEvents_: a song that was selected beforehand is not entered and so
      // is not unselected.
      bandSongs_[song->sid] = true;
      added = true;
    } else if (!counts && bandSongs_.count(song->sid)) {
      selection.getMapZ()->setAtKey(int32_t(song->sid), U_val(false));
      bandSongs_.erase(song->sid);
      removed = true;
    }
  }
  if (added || removed) {
    // The songs have their own table, reached through their edit session; without a session there
    // is no table and the call returns 1.
    Vey_editSessionApi* session = show_->tables().session(Vey_tables::KindSongs);
    K_table* table = session ? session->table() : nullptr;
    if (!table) return 1;
    K_tableChangeScope scope(table);
    table->applySelectionMap(selection.getMapZ());
  }
  if (app_ && (added || removed)) app_->playUiSound(added ? S::mouseDown.get() : S::altMouseDown.get());
  if (outChanged) *outChanged = added || removed;
  return Ok;
}
