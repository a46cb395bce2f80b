// Copy, delete, duplicate and paste across the active show's tables. The
// table operations themselves are the edit sessions'; what lives here is
// the choice of tables, the marked clipboard text of a show copy, the time
// offset and filters of a paste, and the rule that one command is one undo
// step of the show.
#include "app/clipboard/vey_clipboard_commands.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <unordered_set>

#include "app/clipboard/vey_clipboard_text.h"
#include "app/edit/vey_edit_arguments.h"
#include "app/edit/vey_edit_host.h"
#include "app/edit/vey_edit_targets.h"
#include "app/session/clipboard/vey_session_clipboard.h"
#include "app/session/core/vey_undo_step_scope.h"
#include "app/session/positions/vey_session_choreography.h"
#include "app/session/racks/vey_session_racks.h"
#include "app/session/selection/vey_session_selection.h"
#include "app/session/timing/vey_session_timing.h"
#include "app/session/vey_session_face.h"
#include "app/show/vey_design_window.h"
#include "app/show/vey_show.h"
#include "app/show/vey_table_templates.h"
#include "k/files/k_file.h"
#include "k/platform/k_platform_api.h"
#include "k/table/k_row_store_api.h"
#include "k/table/k_table.h"
#include "u/array/u_array.h"
#include "u/base/u_base.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace A = Vey_editArguments;
namespace T = Vey_editTargets;
using Vey_tables::KindModels;
using Vey_tables::KindParts;
using Vey_tables::KindPositions;
using Vey_tables::KindScript;
using Vey_tables::KindSongs;

namespace {

constexpr int kTabDelimited = 3;

// The table number at index 0 (0 when there is none).
int32_t tableNumberOf(U_array* args) {
  U_val v = A::at(args, 0);
  return v.isInt() ? v.getIntZ() : 0;
}
U_symbol* tableSymbolOf(U_array* args) {
  U_val v = A::at(args, 0);
  return v.isSymbol() ? v.getSymbolZ() : nullptr;
}

// The session of a table symbol: the active show's, or for parts the active
// effects collection's.
Vey_sessionFace* sessionOfKind(Vey_editHostApi* host, U_symbol* table) {
  int kind = table ? Vey_tables::sessionKindFromTableName(table) : 0;
  if (kind == KindParts) return dynamic_cast<Vey_sessionFace*>(host->activePartsSession());
  return kind ? T::showSession(host, kind) : nullptr;
}

// A number at index 0 (the selection table allowed as asked), else a symbol.
Vey_sessionFace* targetOf(Vey_editHostApi* host, U_array* args, bool allowSelectionTable) {
  int32_t n = tableNumberOf(args);
  if (n) return T::editSessionByNumber(host, n, allowSelectionTable);
  return sessionOfKind(host, tableSymbolOf(args));
}

K_rowStoreApi* storeOf(Vey_sessionFace* session) {
  return session && session->table() ? session->table()->rowStore() : nullptr;
}

// The options of a table copy: the caller's, then :noClipboard and the
// table's markers.
U_val copyOptions(U_array* args, int kind) {
  U_val options = U_val::newArray();
  U_array* o = options.getArrayZ();
  for (uint32_t i = args ? 1 : 0; args && i < args->length(); ++i) o->push(args->valAtIndex(i));
  o->pushSymbol(S::kw_noClipboard.get());
  U_val header, row;
  if (Vey_clipboardText::tableMarkers(Vey_tables::tableNameFromSessionKind(kind), &header, &row) == Ok) {
    o->pushSymbol(S::kw_datatype.get());
    o->push(header);
    o->push(row);
  }
  return options;
}

// The keys of the values the stored rows hold at the key, each mapped to
// true.
U_val valuesAtKey(K_rowStoreApi* store, U_symbol* key, bool onlySelected) {
  U_val map = U_val::newMap();
  U_array* rows = nullptr;
  U_val owned;
  if (onlySelected) {
    owned = U_val(false, store ? store->newSelectedRows() : nullptr);
    rows = owned.isArray() ? owned.getArrayZ() : nullptr;
  } else {
    rows = store ? store->rows() : nullptr;
  }
  for (uint32_t i = 0; rows && i < rows->length(); ++i) {
    U_map* row = rows->mapAtIndexZ(i);
    U_val v = row ? row->valAtKey(U_val(key)) : U_val();
    if (!v.isUndefined() && !v.isMap() && !v.isArray()) map.getMapZ()->setAtKey(v, U_val(true));
  }
  return map;
}

// The selected rows of the session as marked lines (the header line and one
// line per row), appended to the pieces; a copy without data rows adds
// nothing.
int appendMarkedCopy(U_array* pieces, Vey_sessionFace* session, K_platformApi* platform, U_array* args, int kind,
                     U_array* extra) {
  if (!session || !session->table()) return 1;
  U_val options = copyOptions(args, kind);
  for (uint32_t i = 0; extra && i < extra->length(); ++i) options.getArrayZ()->push(extra->valAtIndex(i));
  U_val out;
  if (session->table()->copy(&out, platform, options.getArrayZ()) != Ok || !out.isArray()) return 1;
  if (out.getArrayZ()->length() > 1) pieces->push(out);
  return Ok;
}

int writeRows(K_platformApi* platform, U_array* rows) {
  if (!platform) return 1;
  if (!rows || rows->length() == 0) return platform->setClipboardText(u"");
  U_val text(false, K_file::newTabSeparatedText(rows));
  return platform->setClipboardText(text.isArray() ? text.getWcsPermissive() : u"");
}

// One table's selection through its own copy, with its markers.
U_val copyTableSelection(Vey_editHostApi* host, K_platformApi* platform, U_array* args) {
  int32_t n = tableNumberOf(args);
  Vey_sessionFace* session = (n != 0 && n != 1 && n != T::kSelectionTable) ? T::editSessionByNumber(host, n, false)
                                                                           : sessionOfKind(host, tableSymbolOf(args));
  if (!session && n == 1) session = T::showSession(host, KindScript);
  if (!session || !session->table()) return A::error();
  U_val options = U_val::newArray();
  for (uint32_t i = 1; args && i < args->length(); ++i) options.getArrayZ()->push(args->valAtIndex(i));
  U_val out;
  if (session->table()->copy(&out, platform, options.getArrayZ()) != Ok) return A::error();
  return out.isUndefined() ? A::ok() : out;
}

// The selected models (models only), the positions on them or the selected
// positions, and the events at those positions, as marked lines on the
// clipboard; the selections made along the way stay.
int copyWithDependants(Vey_editHostApi* host, K_platformApi* platform, int kind) {
  if (kind != KindModels && kind != KindPositions) return 1;
  Vey_sessionFace* positions = T::showSession(host, KindPositions);
  Vey_sessionFace* script = T::showSession(host, KindScript);
  if (!positions || !script) return 1;
  U_val base = U_val::newArray({U_val(S::kw_noFilter.get()), U_val(S::kw_noBox.get())});
  U_val pieces = U_val::newArray();
  U_array* p = pieces.getArrayZ();
  if (kind == KindModels) {
    Vey_sessionFace* models = T::showSession(host, KindModels);
    if (!models) return 1;
    appendMarkedCopy(p, models, platform, nullptr, KindModels, base.getArrayZ());
    models->selection().selectAllAtModel();
  }
  appendMarkedCopy(p, positions, platform, nullptr, KindPositions, base.getArrayZ());
  positions->selection().selectAllAtPosition();
  appendMarkedCopy(p, script, platform, nullptr, KindScript, base.getArrayZ());
  U_val rows(false, p->length() ? p->newConcatArrays() : U_array::newValuesWithRoom(0));
  return writeRows(platform, rows.getArrayZ());
}
}  // namespace

namespace Vey_clipboardCommands {

int32_t pasteSongStart(const PasteTimes& t) {
  int64_t s0 = t.hasSongs ? t.songsStart : 0;
  int64_t k = (t.hasSongs && t.hasEvents && t.eventsAndSongs) ? s0 - t.eventsStart : 0;
  int64_t offset = t.atOriginalTimes ? k : k + t.timelineMs - s0;
  return int32_t(std::clamp<int64_t>(offset, INT32_MIN, INT32_MAX));
}

U_val copy(Vey_editHostApi* host, K_platformApi* platform, U_array* args) {
  Vey_show* show = host ? host->activeShow() : nullptr;
  int32_t n = tableNumberOf(args);
  Vey_sessionFace* script = show ? T::showSession(host, KindScript) : nullptr;
  bool showCopy = show && script &&
                  (n == T::kSelectionTable || n == 1 || (!n && sessionOfKind(host, tableSymbolOf(args)) == script));
  if (!showCopy) return copyTableSelection(host, platform, args);
  if (script->table() && script->table()->hasBox() && !A::hasFlag(args, S::kw_noBox.get()) &&
      !A::hasFlag(args, S::kw_all.get()))
    return copyTableSelection(host, platform, args);
  U_val pieces = U_val::newArray();
  U_array* p = pieces.getArrayZ();
  if (n == T::kSelectionTable) {
    appendMarkedCopy(p, T::showSession(host, KindModels), platform, args, KindModels, nullptr);
    appendMarkedCopy(p, T::showSession(host, KindPositions), platform, args, KindPositions, nullptr);
  }
  appendMarkedCopy(p, script, platform, args, KindScript, nullptr);
  if (n == T::kSelectionTable) appendMarkedCopy(p, T::showSession(host, KindSongs), platform, args, KindSongs, nullptr);
  U_val used = valuesAtKey(storeOf(script), S::partNumber.get(), true);
  if (used.getMapZ()->length() > 0) {
    U_val filter = U_val::newArray(
        {U_val(S::kw_filterKeyAndValuesMap.get()), U_val(S::partNumber.get()), used, U_val(S::kw_all.get())});
    appendMarkedCopy(p, T::showSession(host, KindParts), platform, args, KindParts, filter.getArrayZ());
  }
  U_val rows(false, p->length() ? p->newConcatArrays() : U_array::newValuesWithRoom(0));
  if (A::hasFlag(args, S::kw_noClipboard.get())) return rows;
  return A::okOrError(writeRows(platform, rows.getArrayZ()));
}

U_val del(Vey_editHostApi* host, U_array* args) {
  Vey_show* show = host ? host->activeShow() : nullptr;
  Vey_sessionFace* target = show ? targetOf(host, args, true) : nullptr;
  if (!target) return A::error();
  if (A::hasFlag(args, S::kw_errorIfConflictsWithPositionsLockedInPlace.get()) && target->kind() == KindPositions &&
      show->settings().positionsLockedInPlace())
    return A::error();
  U_val options = U_val::newArray();
  for (uint32_t i = 0; args && i < args->length(); ++i) options.getArrayZ()->push(args->valAtIndex(i));
  if (!A::hasFlag(args, S::kw_deleteChildren.get()) && !A::hasFlag(args, S::kw_ignoreChildren.get()) &&
      !A::hasFlag(args, S::kw_detachChildren.get()))
    options.getArrayZ()->pushSymbol(tableNumberOf(args) == T::kSelectionTable ? S::kw_deleteChildren.get()
                                                                              : S::kw_detachChildren.get());
  int status = Ok;
  {
    Vey_undoStepScope step(storeOf(T::showSession(host, KindScript)));
    status = target->clipboard().deleteSelected(options.getArrayZ());
  }
  host->invalidateMenus();
  return A::okOrError(status);
}

U_val cut(Vey_editHostApi* host, K_platformApi* platform, U_array* args) {
  Vey_show* show = host ? host->activeShow() : nullptr;
  Vey_sessionFace* target = show ? targetOf(host, args, true) : nullptr;
  if (!target || !target->table()) return A::error();
  if (A::hasFlag(args, S::kw_errorIfConflictsWithPositionsLockedInPlace.get()) && target->kind() == KindPositions &&
      show->settings().positionsLockedInPlace())
    return A::error();
  const int kind = target->kind();
  if (tableNumberOf(args) == T::kSelectionTable && (kind == KindPositions || kind == KindModels)) {
    if (copyWithDependants(host, platform, kind) != Ok) return A::error();
    U_val rest =
        U_val::newArray({U_val(Vey_tables::tableNameFromSessionKind(kind)), U_val(S::kw_deleteChildren.get())});
    return del(host, rest.getArrayZ());
  }
  U_val copied = copyTableSelection(host, platform, args);
  if (A::isError(copied)) return copied;
  Vey_undoStepScope step(storeOf(T::showSession(host, KindScript)));
  if (kind == KindPositions) target->clipboard().cutPositions();
  if (kind == KindModels) target->clipboard().cutModels();
  if (kind == Vey_tables::KindLayout) {
    Vey_sessionFace* script = T::showSession(host, KindScript);
    if (script) script->racks().clearTubeAssignmentsOfSelectedRacks();
  }
  U_val options = U_val::newArray();
  for (uint32_t i = 1; args && i < args->length(); ++i) options.getArrayZ()->push(args->valAtIndex(i));
  return target->table()->interfaces().delForScript(options.getArrayZ());
}

U_val duplicate(Vey_editHostApi* host, K_platformApi*, U_array* args) {
  if (!host || !host->activeShow()) return A::error();
  Vey_sessionFace* target = sessionOfKind(host, tableSymbolOf(args));
  if (!target && tableNumberOf(args)) target = T::editSessionByNumber(host, tableNumberOf(args), true);
  if (!target) return A::error();
  Vey_undoStepScope step(storeOf(T::showSession(host, KindScript)));
  return A::okOrError(target->clipboard().duplicateSelected(args));
}

U_val duplicateIntoFlights(Vey_editHostApi* host, U_array* args) {
  Vey_sessionFace* script = host && host->activeShow() ? T::showSession(host, KindScript) : nullptr;
  if (!script) return A::error();
  int32_t copies = 1;
  int32_t devices = 0;
  if (A::intAfter(args, S::kw_devicesPerFlightOrChain.get(), &devices) == Ok) {
    if (devices <= 1) return A::error();
    copies = std::min(devices - 1, kMaxFlightCopies);
  } else if (A::hasFlag(args, S::kw_devicesPerFlightOrChain.get())) {
    return A::error();
  }
  double timeInterval = 0.0, angleInterval = 0.0, pan = 0.0, tilt = 0.0, spin = 0.0;
  A::numberAfter(args, S::kw_timeInterval.get(), &timeInterval);
  if (timeInterval < 0.0) return A::error();
  A::numberAfter(args, S::kw_angleInterval.get(), &angleInterval);
  A::numberAfter(args, S::kw_pan.get(), &pan);
  A::numberAfter(args, S::kw_tilt.get(), &tilt);
  A::numberAfter(args, S::kw_spin.get(), &spin);
  return A::okOrError(script->choreography().duplicateIntoFlights(
      copies, A::hasFlag(args, S::kw_intoChain.get()), timeInterval, pan, tilt, spin, angleInterval,
      angleInterval != 0.0, A::hasFlag(args, S::kw_leaveOnlyTheCopiesSelected.get())));
}

}  // namespace Vey_clipboardCommands

namespace {

struct PasteFlags {
  bool align = false, eventsOnly = false, eventsAtOriginalTimes = false, songsOnly = false,
       songsAtOriginalTimes = false, positionsOnly = false, modelsOnly = false, eventsAndSongs = false,
       eventsAndSongsAtOriginalTimes = false, atOriginalPositionsOnly = false, avoidCollision = false,
       racksAtLayoutCollection = false;
  int32_t timeMs = -1;
  bool anyFilter() const {
    return eventsOnly || eventsAtOriginalTimes || songsOnly || songsAtOriginalTimes || positionsOnly || modelsOnly ||
           eventsAndSongs || eventsAndSongsAtOriginalTimes;
  }
  bool eventsFilter() const {
    return eventsOnly || eventsAtOriginalTimes || eventsAndSongs || eventsAndSongsAtOriginalTimes;
  }
  bool atOriginalTimes() const { return eventsAtOriginalTimes || eventsAndSongsAtOriginalTimes; }
  // Whether a filter leaves the table out.
  bool excludes(int kind) const {
    if (!anyFilter()) return false;
    if ((eventsOnly || eventsAtOriginalTimes) && kind == KindScript) return false;
    if ((songsOnly || songsAtOriginalTimes) && kind == KindSongs) return false;
    if (positionsOnly && kind == KindPositions) return false;
    if (modelsOnly && kind == KindModels) return false;
    if ((eventsAndSongs || eventsAndSongsAtOriginalTimes) && (kind == KindScript || kind == KindSongs)) return false;
    return true;
  }
};

PasteFlags readPasteFlags(U_array* args) {
  PasteFlags f;
  f.align = A::hasFlag(args, S::kw_alignToSnapToFps.get());
  f.eventsOnly = A::hasFlag(args, S::kw_eventsOnly.get());
  f.eventsAtOriginalTimes = A::hasFlag(args, S::kw_eventsAtOriginalTimes.get());
  f.songsOnly = A::hasFlag(args, S::kw_songsOnly.get());
  f.songsAtOriginalTimes = A::hasFlag(args, S::kw_songsAtOriginalTimes.get());
  f.positionsOnly = A::hasFlag(args, S::kw_positionsOnly.get());
  f.modelsOnly = A::hasFlag(args, S::kw_modelsOnly.get());
  f.eventsAndSongs = A::hasFlag(args, S::kw_eventsAndSongs.get());
  f.eventsAndSongsAtOriginalTimes = A::hasFlag(args, S::kw_eventsAndSongsAtOriginalTimes.get());
  f.atOriginalPositionsOnly = A::hasFlag(args, S::kw_pasteAtOriginalPositionsOnly.get());
  f.avoidCollision = A::hasFlag(args, S::kw_adjustCoordinatesToAvoidCollision.get());
  f.racksAtLayoutCollection = A::hasFlag(args, S::kw_pasteRacksAtLayoutCollection.get());
  A::intAfter(args, S::kw_timeMs.get(), &f.timeMs);
  return f;
}

int pasteInto(Vey_sessionFace* session, const char16_t* text, const PasteFlags& f, int32_t songStart) {
  return session->clipboard().pasteText(text, f.atOriginalTimes(), songStart, f.timeMs, f.atOriginalPositionsOnly,
                                        f.avoidCollision, f.racksAtLayoutCollection);
}

// Only the rows whose key is not yet one of the store's, with the default
// paste options; nothing to paste is no failure.
int pasteUnknownRows(Vey_sessionFace* session, const char16_t* text, U_symbol* key) {
  U_val known = valuesAtKey(storeOf(session), key, false);
  U_val rest;
  if (session->clipboard().newTextOfRowsWithUnknownKeys(&rest, text, key, known.getMapZ()) != Ok) return Ok;
  return session->clipboard().pasteText(rest.getWcsPermissive(), false, 0, -1, false, false, false);
}

int32_t timelineMs(Vey_show* show) {
  Vey_designWindow* design = show ? show->designWindow() : nullptr;
  Vey_timelineApi* timeline = design ? design->timeline() : nullptr;
  return timeline ? timeline->currentTimeMs() : 0;
}

using SidSet = std::unordered_set<int32_t>;

SidSet sidsOf(K_rowStoreApi* store) {
  SidSet sids;
  U_array* rows = store ? store->rows() : nullptr;
  for (uint32_t i = 0; rows && i < rows->length(); ++i) {
    int32_t sid = 0;
    if (U_map* row = rows->mapAtIndexZ(i); row && row->intAtKeyPermissive(S::sid.get(), &sid) == Ok) sids.insert(sid);
  }
  return sids;
}

// The effect times of the events a paste added (the rows not among the
// sids before it) snapped to the timeline's grid. Only they move: the
// selection is theirs while they snap and the user's again after.
void alignRowsAddedSince(Vey_sessionFace* script, const SidSet& before) {
  K_rowStoreApi* store = storeOf(script);
  U_array* rows = store ? store->rows() : nullptr;
  if (!rows) return;
  U_val added = U_val::newMap(), kept = U_val::newMap();
  for (uint32_t i = 0; i < rows->length(); ++i) {
    U_map* row = rows->mapAtIndexZ(i);
    int32_t sid = 0;
    if (!row || row->intAtKeyPermissive(S::sid.get(), &sid) != Ok) continue;
    if (!before.count(sid)) added.getMapZ()->setAtKey(sid, U_val(true));
    if (K_rowStoreApi::isPlainRowSelected(row)) kept.getMapZ()->setAtKey(sid, U_val(true));
  }
  if (added.getMapZ()->length() == 0) return;
  store->unselectAllRows();
  store->setRowsWithSidsSelected(added.getMapZ(), true);
  script->timing().alignSelectedTimesToSnapGrid();
  store->unselectAllRows();
  store->setRowsWithSidsSelected(kept.getMapZ(), true);
}

// Whether the clipboard is a table whose first row names the script
// table's actionTime or eventTime column.
bool plainTextNamesEventTimes(K_platformApi* platform, Vey_sessionFace* script) {
  K_table* table = script ? script->table() : nullptr;
  char16_t* own = platform && table ? platform->newClipboardWcs() : nullptr;
  if (!own) return false;
  U_val text = U_val::newText(own);
  delete[] own;
  if (!table->csvTextStartsWithColumnNames(text.getWcsPermissive(), K_file::CsvTab)) return false;
  U_val csv(false, K_file::newCsvFromText(text.getWcsPermissive(), K_file::CsvTab, true));
  U_array* header = csv.isArray() && csv.getArrayZ()->length() > 0 ? csv.getArrayZ()->arrayAtIndexZ(0) : nullptr;
  U_val keys(false, header ? table->newColumnKeysFromNames(header) : nullptr);
  for (uint32_t i = 0; keys.isArray() && i < keys.getArrayZ()->length(); ++i) {
    U_val key = keys.getArrayZ()->valAtIndex(i);
    if (key.isSymbol() && (key.getSymbolZ() == S::actionTime.get() || key.getSymbolZ() == S::eventTime.get()))
      return true;
  }
  return false;
}

U_val pasteSections(Vey_editHostApi* host, Vey_show* show, U_array* args, const PasteFlags& f, U_array* texts,
                    U_array* tables, Vey_sessionFace* explicitTarget) {
  const int32_t n = tableNumberOf(args);
  Vey_sessionFace* script = T::showSession(host, KindScript);
  Vey_sessionFace* restriction = explicitTarget;
  if (!restriction && !f.anyFilter())
    restriction = n == T::kSelectionTable ? T::editSessionOfFirstTableNamed(host, tables)
                                          : (n ? T::editSessionByNumber(host, n, false) : nullptr);
  auto sectionOf = [&](int kind) -> const char16_t* {
    for (uint32_t i = 0; i < tables->length(); ++i)
      if (Vey_tables::sessionKindFromTableName(tables->symbolAtIndexZ(i)) == kind)
        return texts->valAtIndex(i).getWcsPermissive();
    return nullptr;
  };
  int32_t songStart = 0;
  if (!explicitTarget) {
    Vey_clipboardCommands::PasteTimes times;
    times.eventsAndSongs = f.eventsAndSongs || f.eventsAndSongsAtOriginalTimes;
    times.atOriginalTimes = f.eventsAndSongsAtOriginalTimes || f.songsAtOriginalTimes;
    times.timelineMs = timelineMs(show);
    Vey_sessionFace* songs = T::showSession(host, KindSongs);
    const char16_t* songsText = sectionOf(KindSongs);
    const char16_t* scriptText = sectionOf(KindScript);
    times.hasSongs = songs && songsText &&
                     songs->clipboard().earliestSongStartOfText(songsText, kTabDelimited, &times.songsStart) == Ok;
    uint32_t earliest = 0;
    times.hasEvents = times.hasSongs && script && scriptText &&
                      script->clipboard().earliestEventTimeOfText(scriptText, kTabDelimited, &earliest) == Ok;
    times.eventsStart = int32_t(std::min<uint32_t>(earliest, INT32_MAX));
    songStart = Vey_clipboardCommands::pasteSongStart(times);
  }
  Vey_undoStepScope step(storeOf(script));
  const SidSet before = sidsOf(storeOf(script));
  std::unique_ptr<K_tableChangeScope> scope(script && script->table() ? new K_tableChangeScope(script->table())
                                                                      : nullptr);
  Vey_sessionFace* perShowParts = T::showSession(host, KindParts);
  const char16_t* supplement = nullptr;
  bool eventsPasted = false, anyPasted = false;
  for (uint32_t i = 0; i < tables->length(); ++i) {
    const int kind = Vey_tables::sessionKindFromTableName(tables->symbolAtIndexZ(i));
    const char16_t* text = texts->valAtIndex(i).getWcsPermissive();
    if (f.excludes(kind)) {
      if (kind == KindParts && f.eventsFilter()) supplement = text;
      continue;
    }
    Vey_sessionFace* target = nullptr;
    if (kind == KindParts) {
      if (host->activePartsCollectionId() == 2) target = perShowParts;
      else if (tables->length() == 1) target = dynamic_cast<Vey_sessionFace*>(host->activePartsSession());
      else supplement = text;
    } else {
      target = T::showEditSessionOfTable(host, tables->symbolAtIndexZ(i));
    }
    // What the pasted events (or positions) stand on comes along when the
    // show lacks it.
    if (target && n == T::kSelectionTable && kind == KindPositions && restriction == script) {
      if (pasteUnknownRows(target, text, S::position.get()) == Ok) anyPasted = true;
      continue;
    }
    if (target && n == T::kSelectionTable && kind == KindModels &&
        (restriction == script || restriction == T::showSession(host, KindPositions))) {
      if (pasteUnknownRows(target, text, S::modelRef.get()) == Ok) anyPasted = true;
      continue;
    }
    if (!target || (restriction && target != restriction)) {
      if (kind == KindParts) supplement = text;
      continue;
    }
    U_val replaced;
    if (target == script && kind == KindScript && restriction == script) {
      U_map* empty = nullptr;
      if (script->clipboard().selectedEmptyEventAtTime(&empty, timelineMs(show), true) == Ok) replaced = U_val(empty);
    }
    if (pasteInto(target, text, f, songStart) != Ok) continue;
    anyPasted = true;
    if (replaced.isMap()) {
      U_val gone = U_val::newArray({replaced});
      storeOf(script)->removeRows(gone.getArrayZ());
    }
    if (kind == KindScript) eventsPasted = true;
  }
  if (eventsPasted && supplement && perShowParts) pasteUnknownRows(perShowParts, supplement, S::partNumber.get());
  if (f.align) alignRowsAddedSince(script, before);
  scope.reset();
  show->parts().addMissingPerShowParts(false);
  return anyPasted ? A::ok() : A::error();
}

}  // namespace

namespace Vey_clipboardCommands {

U_val paste(Vey_editHostApi* host, K_platformApi* platform, U_array* args) {
  if (!host) return A::error();
  Vey_show* show = host->activeShow();
  PasteFlags f = readPasteFlags(args);
  U_val texts = U_val::newArray(), tables = U_val::newArray();
  Vey_sessionFace* explicitTarget = show ? sessionOfKind(host, tableSymbolOf(args)) : nullptr;
  if (Vey_clipboardText::readMarkedClipboard(platform, texts.getArrayZ(), tables.getArrayZ()) == Ok) {
    if (!show) return A::error();
    return pasteSections(host, show, args, f, texts.getArrayZ(), tables.getArrayZ(), explicitTarget);
  }
  if (!show) return A::error();
  // A plain table whose header names an event time goes to the script
  // table, whatever table was asked for.
  Vey_sessionFace* script = T::showSession(host, KindScript);
  const int32_t n = plainTextNamesEventTimes(platform, script) ? 1 : tableNumberOf(args);
  Vey_sessionFace* target = explicitTarget ? explicitTarget : T::editSessionByNumber(host, n, false);
  if (!target) return A::error();
  Vey_undoStepScope step(storeOf(script));
  const SidSet before = sidsOf(storeOf(script));
  if (pasteInto(target, nullptr, f, 0) != Ok) return A::error();
  if (target == script && f.align) {
    alignRowsAddedSince(script, before);
    if (script->table()) script->table()->invalidate(1, true, false);
  }
  return A::ok();
}

}  // namespace Vey_clipboardCommands
