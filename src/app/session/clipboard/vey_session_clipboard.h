// Vey_sessionClipboard: deleting, cutting, duplicating and pasting the rows of an edit session, each compound
// operation one undo step; duplication never uses the system clipboard. It reaches its session through the
// session's own accessors (row store, table, window, show, undo steps) and is reached through the session, which
// forwards the members outside callers name.
#pragma once

#include <cstdint>

#include "app/session/core/vey_sibling_editors.h"
#include "u/value/u_val.h"

class Vey_editSession;

class Vey_sessionClipboard : public Vey_coreCopy {
 public:
  explicit Vey_sessionClipboard(Vey_editSession& session) : s_(session) {}
  Vey_sessionClipboard(const Vey_sessionClipboard&) = delete;
  Vey_sessionClipboard& operator=(const Vey_sessionClipboard&) = delete;

  // ---- Deleting, cutting, duplicating and pasting (vey_session_clipboard.cpp) ---------
  // Each compound operation is one undo step. Children modes: 1 delete (the
  // default), 2 ignore (:ignoreChildren), 3 detach (:detachChildren).
  // Layout: the events on the deleted racks lose rack and tube. Other kinds:
  // the table's delete (a box's cells emptied, else the selected rows).
  int deleteSelected(U_array* args);
  int deleteSelectedPositions(int mode);
  int deleteSelectedModels(int mode);
  int deleteSelectedLayoutItems();
  // Script (positions): the selected rows lose position (modelRef); 1 for
  // another kind.
  int detachSelectedEventsFromPositions();
  int detachSelectedPositionsFromModels();
  // Before the table's cut: the events at the selected positions lose their
  // position (the positions on the selected models their modelRef).
  int cutPositions();
  int cutModels();
  // [... :leaveOnlyTheCopiesSelected :noEditGroupArray :noSubgroupRenaming
  // :noFilter :sid <sid> ...]. Positions duplicate with their events (moved
  // by -5/3 of the first one's size along its own third axis), models with
  // their positions and events; the system clipboard is not used.
  int duplicateSelected(U_array* args);
  int duplicateSelectedRows(bool leaveOnlyTheCopiesSelected, U_map* chainMap, U_map* groupMap, bool noEditGroupArray,
                            bool noSubgroupRenaming, bool noFilter);
  int duplicateSelectedRowsWithoutRenaming(bool leaveOnlyTheCopiesSelected, bool noFilter);
  int duplicateRowsViaClipboard(bool leaveOnlyTheCopiesSelected, bool isScript, U_map* chainMap, U_map* groupMap,
                                bool noEditGroupArray, bool noSubgroupRenaming, bool noFilter);
  int duplicatePositionsViaClipboard(bool leaveOnlyTheCopiesSelected, bool applyOffset);
  int duplicateModelsViaClipboard(bool leaveOnlyTheCopiesSelected);
  // A null text is the clipboard's (1 without one). With a box: a text that
  // names columns pasted on a one-cell box goes in as rows, any other text
  // fills the box. The result is the insertion's (1 when nothing went in).
  int pasteText(const char16_t* text, bool atOriginalTimes, int32_t songStart, int32_t timeMs,
                bool pasteAtOriginalPositionsOnly, bool adjustCoordinatesToAvoidCollision,
                bool pasteRacksAtLayoutCollection);
  int insertPastedText(const char16_t* text, int delimiterKind, bool atOriginalTimes, int32_t songStart, int32_t timeMs,
                       bool pasteAtOriginalPositionsOnly, bool adjustCoordinatesToAvoidCollision,
                       bool pasteRacksAtLayoutCollection);
  // Script: the earliest action time of the text's rows as a paste would
  // place them. Songs: the smallest startTime (an unreadable cell counts 0).
  int earliestEventTimeOfText(const char16_t* text, int delimiterKind, uint32_t* out);
  int earliestSongStartOfText(const char16_t* text, int delimiterKind, int32_t* out);
  int earliestSongStart(U_array* rows, int32_t* out);
  // The first selected event at the time without a part (borrowed); 1 when
  // none, or when several and onlyWhenUnique.
  int selectedEmptyEventAtTime(U_map** out, int32_t timeMs, bool onlyWhenUnique);
  // A new text of the header and the rows whose key cell is not a key of the
  // known map; 1 when no row is left or the key has no column.
  int newTextOfRowsWithUnknownKeys(U_val* out, const char16_t* text, U_symbol* key, U_map* known);
  // The copy of the selection as a table of texts (the system clipboard is
  // not touched); undefined when the table cannot copy.
  U_val newCopiedTextTable(bool noEditGroupArray, bool noFilter) override;
  // A cascade's delete of the child's selected rows (its box left first).
  int deleteSelectedRowsOfChild(Vey_editSession* child);
  void logEmptyCopy(U_array* table) override;

 private:
  Vey_editSession& s_;
};
