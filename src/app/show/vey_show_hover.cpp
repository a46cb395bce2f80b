// Where the timeline's and the 3D view's hover results meet: the show's one
// hovered-item record, the tooltip text of a script row, the position labels
// with their cue counts, the highlighted script rows (hovered, triggered,
// playing) and the scrolling that follows playback, and the small services
// the views call while drawing.
#include <algorithm>
#include <cmath>
#include <set>

#include "app/show/vey_show.h"
#include "app/show/vey_show_text.h"
#include "k/text/k_number_text.h"
#include "u/text/u_char.h"
#include "u/text/u_format.h"
#include "u/text/u_string.h"
#include "u/value/u_symbols.h"

namespace {

// Highlighting and scrolling below share this test, so that both agree on which timeline modes
// count as playback.
bool timelinePlaysBack(int mode) { return mode == 1 || mode == 8; }

}  // namespace

// ---- Hovered item
// ----------------------------------------------------------------

int Vey_show::updateHoveredItem() {
  Vey_hoverResult result;
  Vey_timelineApi* t = timeline();
  // One record is handed to the timeline first and the design window second, so whatever the
  // design window writes into it stands.
  if (t) t->hover(&result);
  if (designWindow_) designWindow_->hover(&result);
  // Sid, time and reference identify the hovered item. Name, number and text are copied only when
  // one of these three differs, and the redraws are requested only then.
  if (result.sid != hovered_.sid || result.timeMs != hovered_.timeMs || result.reference != hovered_.reference) {
    Vey_showText::copyCutWhole(hoveredText_, kHoverTextCapacity, result.text ? result.text : u"");
    hovered_.sid = result.sid;
    hovered_.reference = result.reference;
    hovered_.timeMs = result.timeMs;
    hovered_.name = result.name;
    hovered_.number = result.number;
    if (t) t->requestRedraw();
    if (designWindow_) designWindow_->requestDesignViewRedraw();
  }
  // The cursor is compared separately, because it can change over the same item and then needs no
  // redraw of the views.
  if (result.cursorCode != hovered_.cursorCode) {
    hovered_.cursorCode = result.cursorCode;
    app_->nudgeCursor();
  }
  return Ok;
}

int Vey_show::hoveredItem(int* outSid, U_symbol** outReference, U_symbol** outName, int* outNumber, int* outTimeMs,
                          char16_t* text, size_t capacity, int* outCursorCode) {
  // A sid of -1 alone does not mean nothing is hovered: with a time set, the pointer is at a
  // moment on the timeline rather than on an event.
  bool nothing = hovered_.sid == -1 && hovered_.timeMs == -1;
  // With nothing hovered and cursor code 1 there is nothing to report and no output is written.
  // With any other cursor code the call succeeds with empty item fields, so that the caller still
  // gets the cursor.
  if (nothing && hovered_.cursorCode == 1) return 1;
  *outSid = nothing ? -1 : hovered_.sid;
  *outReference = nothing ? nullptr : hovered_.reference;
  *outName = nothing ? nullptr : hovered_.name;
  *outNumber = nothing ? 0 : hovered_.number;
  *outTimeMs = nothing ? -1 : hovered_.timeMs;
  Vey_showText::copyCutWhole(text, capacity, nothing ? u"" : hoveredText_);
  *outCursorCode = hovered_.cursorCode;
  return Ok;
}

int Vey_show::hoverTextOfRow(char16_t* buffer, size_t capacity, U_map* row, bool withPosition) {
  // The capacity must be checked before the terminator is written on the next line. From there on
  // the buffer holds a valid text, even for a null row.
  if (!buffer || capacity == 0) return 1;
  buffer[0] = 0;
  if (!row) return Ok;
  U_symbol* position = withPosition ? row->symbolAtKey(S::position.get()) : nullptr;
  const char16_t* mark = u"";
  if (position) {
    double tilt = 0;
    if (row->doubleAtKeyPermissive(S::tilt.get(), &tilt) != Ok) tilt = 0;
    // Tilts above -0.5 and up to 0.5 give 0 and no mark. A tilt of 1 gives floor(-0.5) = -1 and
    // "/", and a tilt of -1 gives floor(1.5) = 1 and "\".
    double side = std::floor(0.5 - tilt);
    mark = side < 0 ? u"/" : side > 0 ? u"\\" : u"";
  }
  U_map* part = nullptr;
  // The status is not needed: if part stays null, the description is empty and the size is left
  // out.
  parts().partRowOfRow(row, &part);
  U_symbol* description = part ? part->symbolAtKey(S::description.get()) : nullptr;
  const char16_t* descriptionText = description ? description->name_ : u"";
  U_val size = part ? part->valAtKey(S::size.get()) : U_val();
  U_val sizeText;
  if (size.isNumber()) sizeText = U_val(false, K_string::newFormatTypedMicrons(size.doublePermissiveZ()));
  U_array* text = nullptr;
  if (position) {
    text = sizeText.isDefined() ? U::format(u"(~p~p) ~p ~p", position->name_, mark, sizeText, descriptionText)
                                : U::format(u"(~p~p) ~p", position->name_, mark, descriptionText);
  } else {
    text = sizeText.isDefined() ? U::format(u"~p ~p", sizeText, descriptionText) : U::format(u"~p", descriptionText);
  }
  // The characters are copied out before the array is released, because the buffer belongs to the
  // array.
  std::u16string s = text->stringBuffer();
  U_array::release(text);
  // An empty description leaves the blank of the format string at the end, which is removed here.
  if (!s.empty() && U_char::isWhitespace(s.back())) s.pop_back();
  Vey_showText::copyCutWhole(buffer, capacity, s.c_str());
  // Trimming comes last, since cutting to the capacity can leave a new blank at the end.
  U_string::trimInPlace(buffer);
  return Ok;
}

// ---- Position labels
// -------------------------------------------------------------------

int Vey_show::positionLabel(int positionSid, char16_t* text, size_t capacity, int* outCueCount, bool nameOnly,
                            const std::vector<Vey_representedPosition*>* positions,
                            const std::vector<Vey_representedEvent*>* events) {
  // The cached label also remembers the tables it counted, so that a label
  // never shows a cue count the events no longer have.
  int generations[2] = {represented_.positions.generation, represented_.events.generation};
  // The cache holds a single label. Another position, the other form of label or a new generation
  // of either table makes it miss.
  if (labelCache_.valid && labelCache_.positionSid == positionSid && labelCache_.nameOnly == nameOnly &&
      labelCache_.generations[0] == generations[0] && labelCache_.generations[1] == generations[1]) {
    if (outCueCount) *outCueCount = labelCache_.cueCount;
    Vey_showText::copyCutWhole(text, capacity, labelCache_.text);
    return Ok;
  }
  Vey_representedPosition* position = nullptr;
  for (size_t i = 0; positions && i < positions->size() && !position; ++i)
    if ((*positions)[i]->sid == positionSid) position = (*positions)[i];
  // An unknown position, or a null list, returns 1 before the cache is touched, so the label held
  // there stays usable.
  if (!position) return 1;
  const char16_t* name = position->name.isSymbol() ? position->name.getSymbolZ()->name_ : u"";
  int count = 0;
  char16_t label[kHoverTextCapacity];
  // In this form the events are not looked at, and the cue count is reported as 0.
  if (nameOnly) {
    Vey_showText::copyCutWhole(label, kHoverTextCapacity, name);
  } else {
    // A cue is a distinct time, not an event. Events at 1000, 1000 and 2500 make two cues.
    std::set<uint32_t> cueTimes;
    for (size_t i = 0; events && i < events->size(); ++i) {
      const Vey_representedEvent* event = (*events)[i];
      if (event->positionSid != positionSid) continue;
      // A fire time of all one bits marks it as absent, and the action time then stands in for it.
      cueTimes.insert(event->fireTime != uint32_t(-1) ? event->fireTime : uint32_t(event->actionTime));
    }
    count = int(cueTimes.size());
    // Only a count of exactly 1 takes the singular; 0 takes the plural.
    U_array* word = app_->newLocalized(count == 1 ? u"||Cue" : u"||Cues");
    U_array* formatted = U::format(u"~p (~p ~p)", name, count, word->stringBuffer());
    Vey_showText::copyCutWhole(label, kHoverTextCapacity, formatted->stringBuffer());
    U_array::release(formatted);
    U_array::release(word);
  }
  labelCache_.valid = true;
  labelCache_.positionSid = positionSid;
  labelCache_.nameOnly = nameOnly;
  labelCache_.cueCount = count;
  labelCache_.generations[0] = generations[0];
  labelCache_.generations[1] = generations[1];
  // The cache takes the label at its full capacity, independent of the caller's buffer, so a
  // caller with a small buffer does not shorten it for the next one.
  Vey_showText::copyCutWhole(labelCache_.text, kHoverTextCapacity, label);
  if (outCueCount) *outCueCount = count;
  Vey_showText::copyCutWhole(text, capacity, label);
  return Ok;
}

// ---- Highlighted rows
// ------------------------------------------------------------------

U_map* Vey_show::highlightedRowSids() {
  bool changed = false;
  // The map is brought up to date on each call. It stays the property of the show, and a later
  // update may release it, so callers should not keep the pointer without a reference.
  updateHighlightedRows(&changed);
  return highlights_;
}

int Vey_show::updateHighlightedRows(bool* outChanged) {
  bool ignored = false;
  bool& changed = outChanged ? *outChanged : ignored;
  changed = false;
  U_val next = U_val::newMap();
  U_map* map = next.getMapZ();
  // Every path ends here. An equal map leaves the old one in place and changed false, which is
  // what lets the scrolling below do nothing when no highlight moved.
  auto replace = [&] {
    if (U_map::equal(map, highlights_)) return;
    U::releaseMap(&highlights_);
    highlights_ = map;
    // The member needs a reference of its own beside the one that next holds until the function
    // returns.
    ++highlights_->refCount_;
    changed = true;
  };
  if (!isActiveShow()) {
    // The map is still empty here, so a show that is not active loses its highlights.
    replace();
    return Ok;
  }
  Vey_timelineApi* t = timeline();
  int mode = t ? t->interactionMode() : 0;
  U_val triggered = t ? t->lastTriggeredEventSids(t->currentTimeMs()) : U_val();
  U_array* sids = triggered.isArray() ? triggered.getArrayZ() : nullptr;
  // The last sid in the list is the one singled out below; -1 stands for none triggered.
  int c = sids && sids->length() > 0 ? sids->intAtIndex(sids->length() - 1) : -1;
  bool playing = app_->isPlaying();

  auto playbackRule = [&] {
    if (!sids || sids->length() == 0) return;
    if (playing) {
      // The order matters: all sids get highlighted2 first, then the last one is overwritten.
      // While playing, sids 4, 7, 9 give highlighted2 for 4 and 7 and highlighted3 for 9; when not
      // playing, only 9 is marked, with highlighted1.
      for (uint32_t i = 0; i < sids->length(); ++i) map->setAtKey(sids->intAtIndex(i), U_val(S::highlighted2.get()));
      map->setAtKey(c, U_val(S::highlighted3.get()));
    } else {
      map->setAtKey(c, U_val(S::highlighted1.get()));
    }
  };

  // Playback takes precedence over hovering, so the hovered item has no effect on the rows while
  // the show plays.
  if (playing || timelinePlaysBack(mode)) {
    playbackRule();
  } else if (hovered_.sid == -1 && hovered_.timeMs == -1) {
    int viewMode = designWindow_ ? designWindow_->designViewInteractionMode() : 0;
    // With nothing hovered, these modes of the timeline or the 3D view clear the highlights
    // instead of showing the triggered events.
    if ((mode != 0 && !timelinePlaysBack(mode)) || viewMode == 4 || viewMode > 7) {
      replace();
      return Ok;
    }
    playbackRule();
  } else if (hovered_.sid == -1) {
    // Only a time is hovered, so every event at that time is marked. The last triggered event gets
    // highlighted3 if it is among them and highlighted1 if it is not.
    U_val atTime = t ? t->eventSidsAtTime(hovered_.timeMs) : U_val();
    bool cAmong = false;
    for (uint32_t i = 0; atTime.isArray() && i < atTime.getArrayZ()->length(); ++i) {
      int sid = atTime.getArrayZ()->intAtIndex(i);
      cAmong = cAmong || sid == c;
      map->setAtKey(sid, U_val(sid == c ? S::highlighted3.get() : S::highlighted2.get()));
    }
    if (!cAmong && c != -1) map->setAtKey(c, U_val(S::highlighted1.get()));
  } else if (hovered_.sid == c) {
    map->setAtKey(c, U_val(S::highlighted3.get()));
  } else {
    map->setAtKey(hovered_.sid, U_val(S::highlighted2.get()));
    // The last triggered row keeps its weaker mark beside the hovered one.
    if (c != -1) map->setAtKey(c, U_val(S::highlighted1.get()));
  }
  replace();
  return Ok;
}

int Vey_show::scrollScriptTableToTriggeredEvents() {
  if (!isActiveShow()) return 1;
  bool changed = false;
  updateHighlightedRows(&changed);
  // Without a change nothing scrolls or redraws, so a tick with the same highlights leaves the
  // table where the user has scrolled it.
  if (!changed) return Ok;
  Vey_timelineApi* t = timeline();
  Vey_editSessionApi* script = tables_.session(Vey_tables::KindScript);
  // Rows are scrolled into view only during playback. A change caused by hovering just redraws the
  // table.
  if (app_->isPlaying() || (t && timelinePlaysBack(t->interactionMode()))) {
    K_tableChangeScope scope(script->table());
    for (U_mapIterator it = highlights_->begin(); !it.atEnd(); it.next()) {
      // A highlighted sid that has no row in the script table is passed over.
      uint32_t index = 0;
      if (it.getKey().isInt() && tables_.scriptRowIndexOfSid(it.getKey().getIntZ(), &index) == Ok)
        script->table()->scrollRowIntoView(index, false);
    }
  }
  script->redrawDocument();
  return Ok;
}

int Vey_show::tick(bool* outFlag) {
  if (!isActiveShow()) return 1;
  if (outFlag) *outFlag = false;
  if (designWindow_) designWindow_->tick();
  scrollScriptTableToTriggeredEvents();
  return Ok;
}

// ---- View services
// -----------------------------------------------------------------

Vey_representedEvent* Vey_show::representedEventOfSid(const std::vector<Vey_representedEvent*>* events, int sid) {
  // The list only decides whether there is an answer at all; the search itself runs in the show's
  // own event table.
  return events ? represented_.events.find(sid) : nullptr;
}

bool Vey_show::anySongSelected() { return tables_.session(Vey_tables::KindSongs)->rowStore()->numSelectedRows() > 0; }

int Vey_show::combineScriptUndoSteps(int n) {
  return tables_.session(Vey_tables::KindScript)->rowStore()->combineUndoSteps(n);
}

int Vey_show::refreshAllViews() {
  using namespace Vey_tables;
  for (int kind :
       {KindScript, KindLayout, KindPositions, KindModels, KindSongs, KindBlueprints, KindPerShowSettings, KindCamera})
    tables_.session(kind)->refreshWindow();
  if (designWindow_) designWindow_->invalidate();
  tables_.session(KindParts)->refreshWindow();
  return Ok;
}

int Vey_show::setTranslations(U_map* translationTable) {
  for (int kind : {Vey_tables::KindScript, Vey_tables::KindLayout, Vey_tables::KindSongs})
    tables_.session(kind)->table()->setTranslationTable(translationTable);
  return Ok;
}

int Vey_show::prepareModelRenderData(void* renderContext) {
  // Models that already have a render object are skipped, so repeated calls build only what is
  // new.
  for (const std::shared_ptr<Vey_loadedModelResource>& model : modelList_)
    if (model && !model->renderObject && model->meshList)
      model->renderObject = app_->newRenderObject(*model->meshList, renderContext);
  return Ok;
}

int Vey_loadedAudioResource::updateWaveformPeaks(double binsPerSecond) {
  // Peaks of the same rate can be reused only if they cover the whole waveform; a window left by
  // updateWaveformPeaksInWindow forces a new computation.
  if (binsPerSecond == peaksBinsPerSecond && !peaksWindowed) return Ok;
  peaksFirstBin = 0;
  peaksWindowed = false;
  extra.clear();
  if (waveform.empty()) return Ok;
  extra = app_->waveformPeaks(waveform, binsPerSecond);
  peaksBinsPerSecond = binsPerSecond;
  return Ok;
}

int Vey_loadedAudioResource::updateWaveformPeaksInWindow(double binsPerSecond, int64_t firstBin, int64_t count) {
  // Written as a negation, the test also catches NaN. It keeps the division by binsPerSecond below
  // away from zero.
  if (!(binsPerSecond > 0) || waveform.empty()) return updateWaveformPeaks(binsPerSecond);
  firstBin = std::max<int64_t>(firstBin, 0);
  count = std::max<int64_t>(count, 0);
  // The held window may be wider than the request: bins 100 to 299 serve a request for 100 bins
  // from 150. The peaks then still start at peaksFirstBin, so readers must index from there and
  // not from the bin they asked for.
  if (binsPerSecond == peaksBinsPerSecond && peaksWindowed && firstBin >= peaksFirstBin &&
      firstBin + count <= peaksFirstBin + int64_t(extra.size()))
    return Ok;
  // The waveform holds 1000 bytes a second; bin k covers the bytes from
  // k * 1000 / binsPerSecond on.
  const double perBin = 1000.0 / binsPerSecond;
  const double size = double(waveform.size());
  // The start is rounded down and the end up, so that partly covered bytes are included. At 300
  // bins a second, bin 1 spans 3.33 to 6.67 and reads bytes 3 to 6. Limiting to the size happens
  // in double, before the conversion to size_t.
  const size_t from = size_t(std::min(std::floor(double(firstBin) * perBin), size));
  const size_t to = size_t(std::min(std::ceil(double(firstBin + count) * perBin), size));
  extra.clear();
  // A window wholly past the end leaves the peaks empty, but is still recorded below as the
  // current window.
  if (from < to) {
    std::vector<uint8_t> slice(waveform.begin() + ptrdiff_t(from), waveform.begin() + ptrdiff_t(to));
    extra = app_->waveformPeaks(slice, binsPerSecond);
    // The outward rounding can yield more bins than were asked for; the surplus is cut off.
    if (int64_t(extra.size()) > count) extra.resize(size_t(count));
  }
  peaksFirstBin = firstBin;
  peaksWindowed = true;
  peaksBinsPerSecond = binsPerSecond;
  return Ok;
}
