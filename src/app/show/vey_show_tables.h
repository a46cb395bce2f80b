// Vey_showTables: the nine tables of a show as their edit sessions hold them.
// It keeps the show's one data map (where every session's row store keeps its
// rows, so the show has one undo history), the key-index maps beside it, the
// sessions by kind, and the marks all tables share: unsaved changes (the
// title's " *") and the idle backup. It also writes and reads the show tables
// text (vey_show_tables_text.cpp).
//
// The show owns it and decides when the sessions go: the design window is
// destroyed between the script session and the others.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/show/vey_table_templates.h"

class K_rowStoreApi;
class U_array;
class U_map;
class U_symbol;
class U_val;
class Vey_appApi;
class Vey_editSessionApi;
class Vey_show;

class Vey_showTables {
 public:
  Vey_showTables(Vey_appApi* app, Vey_show* show) : app_(app), show_(show) {}
  ~Vey_showTables() { releaseMaps(); }
  Vey_showTables(const Vey_showTables&) = delete;
  Vey_showTables& operator=(const Vey_showTables&) = delete;

  // ---- Making and releasing
  // The data map (undo state and next sid), the key-index maps in the data
  // map's order and the triggered actions.
  void createDataMap();
  // byteArgument and partsSource go on to every session.
  void createSessions(uint8_t byteArgument, int partsSource);
  void deleteSession(int kind);
  // The maps; the sessions that kept rows in them are gone first.
  void releaseMaps();

  // ---- Access
  U_map* dataMap() const { return dataMap_; }
  // Null for script and camera (which have no key-index map).
  U_map* keyIndexMap(int kind) const {
    return kind >= 1 && kind <= Vey_tables::kNumKinds ? keyIndexMaps_[kind] : nullptr;
  }
  U_array* triggeredActions() const { return triggeredActions_; }
  // Null for a kind outside 1..kNumKinds.
  Vey_editSessionApi* session(int kind) const {
    return kind >= 1 && kind <= Vey_tables::kNumKinds ? sessions_[kind] : nullptr;
  }
  // The session of the table (script ... parts); null for any other symbol.
  Vey_editSessionApi* editSessionOfTable(U_symbol* table) const;
  // The partNumbers map (part number to parts row; not a copy).
  U_map* partNumbersMap() const { return keyIndexMaps_[Vey_tables::KindParts]; }
  // The blueprints map (blueprint name to row; not a copy) and its row of
  // the name, or null.
  U_map* blueprintsMap() const { return keyIndexMaps_[Vey_tables::KindBlueprints]; }
  U_map* blueprintNamed(U_symbol* name) const;
  // Levels of K_table::invalidate.
  void invalidateTable(int kind, int level);
  int scriptUndoStepCount();

  // ---- Change marks
  bool hasUnsavedChanges();
  bool tablesChangedSinceMark();
  void markSaved();
  void markTablesUnchanged();
  void markModified();
  // The title's " *" follows the unsaved changes (undo back to the saved
  // point takes it away again).
  void refreshUnsavedMark();
  void clearTableChangeLists();
  void refreshAllTables();
  void unselectAllScriptRows();
  void unselectAllModels();
  void unselectAllSongs();
  void clearHoverInTables();

  // ---- The script-row search
  // Ok and the index of the script row with the sid among the table's
  // assembled rows, searched from where the last search ended, wrapping once;
  // 1 (and the search restarts at 0) when no row has it.
  int scriptRowIndexOfSid(int sid, uint32_t* outIndex);
  // Rows the searches have looked at so far (a search resumes where the last
  // one found its row, so consecutive sids cost about one row each).
  uint64_t scriptRowSearchSteps() const { return scriptRowSearchSteps_; }

  // ---- Show tables text (vey_show_tables_text.cpp)
  // The table of texts of all the tables (songs and models when asked): per
  // table a marker-led header row and its rows, every row padded to the
  // widest header. *outChangedCells (may be null) counts the cells the text
  // could not hold as they were (tab, line end, edge blanks); each is
  // logged. 1 when a table cannot be copied.
  int showTablesCsv(U_val* out, bool includeSongs, bool includeModels, int* outChangedCells);
  // Loads the tables of a split table of texts (rows as read from the show
  // file) into the sessions, then unselects every row and resets the marks
  // and the undo history. Unknown rows and columns are dropped. A script
  // row whose time text cannot be read in the show's time format (a word, a
  // sign, a number past any show) or is blank, as the text holds a row kept
  // without a time, is kept without a time, so that nothing fires it at the
  // show's start; each is named in *outUnreadableTimes (when given) as
  // "row N (part P, position Q): text" ("no time" for a blank one). Script
  // rows without a seed get seed 0, the seed they are drawn with.
  int loadShowTablesCsv(U_array* rows, std::vector<std::u16string>* outUnreadableTimes = nullptr);
  // The idle backup: when a table changed since the backup mark, the tables
  // text (songs and models included) beside the show file as "_bkp~.txt",
  // CR LF line ends, written safely. 0 done or nothing to do; 1 failed (the
  // mark stays, so the next idle check tries again).
  int writeBackupTablesIfChanged();

 private:
  // Clears the time of the rows just loaded from the table's unreadable rows
  // (1-based table indices; new rows start at firstNew), naming each.
  void clearUnreadableTimes(U_array* table, const std::vector<uint32_t>& unreadable, K_rowStoreApi* store,
                            uint32_t firstNew, bool allAdded, std::vector<std::u16string>* outNames);
  Vey_appApi* app_;
  // The owner: the sessions' show, and the file path of the backup.
  Vey_show* show_;
  U_map* dataMap_ = nullptr;
  // The key-index maps by kind (null for script and camera), and the
  // script rows: references kept beside the data map's own.
  U_map* keyIndexMaps_[Vey_tables::kNumKinds + 1] = {};
  U_array* triggeredActions_ = nullptr;
  // Index by kind; 0 unused.
  Vey_editSessionApi* sessions_[Vey_tables::kNumKinds + 1] = {};
  bool unsavedShown_ = false;
  uint32_t scriptRowResumeIndex_ = 0;
  uint64_t scriptRowSearchSteps_ = 0;
};
