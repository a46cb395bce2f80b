// K_tableEditSession: a window that edits one K_table of texts, a small
// spreadsheet with a menu bar, shortcuts, its file name in the title and a
// " *" while it holds unsaved changes. The session builds the window's
// document around the table's element, hands the window's input to the
// table, follows the table's notifications and answers a few capability
// interfaces of its own (activeTable, paste, addEmptyRows, save, close,
// quit); every other interface symbol goes on to the table, so scripts call
// any table operation on the session's map.
//
// Life: the maps of type tableEdit and tableEditSession that carry the
// session count; its own map (ownObject, the `this` of menu actions) does
// not, so the session and that map do not keep each other alive.
//
// Close and quit of a session with unsaved changes ask "Save changes?"
// (Save, Don't save, Cancel) in a message dialog run as a queued command;
// the dialog's answer comes back with the close or quit that follows it.
// Save saves as the File menu's Save does, then closes; Cancel, or a save
// that fails, keeps the window. Without a command queue nothing could show
// the question, and the window closes at once.
//
// Files: k_table_edit_session.cpp (life, opening, the window document,
// callbacks, events, title), k_table_edit_session_closing.cpp (close and
// quit), k_table_edit_session_rows.cpp
// (loading, the template, inserting, paste, empty rows),
// k_table_edit_session_files.cpp (save and open), the self-tests in
// k_table_edit_session_self_tests.cpp. UI thread only.
#pragma once

#include "k/edit/k_edit_windows.h"

#include <cstdint>

#include "k/api/k_capability_apis.h"
#include "k/platform/k_callback_handler_api.h"
#include "k/platform/k_event_handler_api.h"
#include "u/value/u_object_api.h"
#include "u/value/u_val.h"

class K_domApi;
class K_platformApi;
class K_table;
class K_windowApi;
class U_array;
class U_evaluator;
class U_map;

class K_tableEditSession : public U_objectApi,
                           public K_callbackHandlerApi,
                           public K_eventHandlerApi,
                           public K_activeTableApi,
                           public K_pasteApi,
                           public K_quitApi,
                           public K_closeApi,
                           public K_addEmptyRowsApi,
                           public K_saveApi {
 public:
  // The file larger than this is refused before it is read.
  static constexpr uint32_t kMaxFileBytes = 64u << 20;

  // What the opener gathered; the window is borrowed (the session retains it).
  struct Setup : K_editWindows::WindowSetup {};

  explicit K_tableEditSession(const Setup& setup);
  K_tableEditSession(const K_tableEditSession&) = delete;
  K_tableEditSession& operator=(const K_tableEditSession&) = delete;
  void retain() { ++refCount_; }
  // One reference less; deleted at zero.
  void release();

  // ---- U_objectApi -----------------------------------------------------------
  int releaseObject(U_map* map, void* object) override;
  int objectAttached(U_map* map, void* object) override;
  void* queryInterface(U_symbol* interfaceName, U_map* map, void* object) override;

  // ---- Callbacks and events ------------------------------------------------------
  int handleCallback(U_val* out, int32_t id, U_symbol* subject, const U_val& data) override;
  int handleEvent(const K_platformEvent& event, bool* handled) override;

  // ---- Capability interfaces -----------------------------------------------------
  U_val activeTableForScript(U_array* rest) override;
  U_val pasteForScript(K_platformApi* platform, U_array* rest) override;
  U_val quitForScript() override;
  U_val closeForScript() override;
  U_val addEmptyRowsForScript(K_platformApi* platform, U_array* rest) override;
  U_val saveForScript(K_platformApi* platform, U_evaluator* ev, U_array* rest) override;

  // ---- Rows ------------------------------------------------------------------------
  // Loads the rows of csv (header first) as the table's template and rows.
  void loadCsv(U_array* csv, bool withLineNumbers);
  // A new template: the extension form and one column per header field.
  // A duplicate or reserved name becomes the first unused "u~p".
  static U_map* newTableTemplate(U_array* header, bool withLineNumbers);
  // New row maps, or null when the template or a row does not fit.
  static U_array* newRowsFromCsv(U_map* tableTemplate, U_array* csv, bool withLineNumbers);
  // Inserts the data rows of csv before the first selected row (or at the
  // end); 1 when a header names no column.
  int insertCsvRows(U_array* csv, bool atEnd);
  // The rows of a client height in points.
  int32_t numRowsThatFit(double height);

  // ---- Window ------------------------------------------------------------------------
  void updateTitle();
  void updateTitleIfDirtyChanged();
  // 1 without a window.
  int detachWindow();
  void playUiSound(U_symbol* sound);
  bool dirty() const;
  // The session's appWindows entry goes (the first map carrying it).
  void removeFromAppWindows();

  // ---- State for the opener and the tests -------------------------------------------
  K_table* table() const { return table_; }
  K_windowApi* window() const { return window_; }
  K_domApi* dom() const { return dom_; }
  U_map* ownObject() const { return ownObject_; }
  const char16_t* pathname() const;
  void setPathname(const char16_t* pathname);
  U_symbol* encoding() const { return encoding_; }
  U_symbol* fileType() const { return fileType_; }
  U_symbol* lineEnding() const { return lineEnding_; }
  void setFileForm(U_symbol* fileType, U_symbol* encoding, U_symbol* lineEnding);
  bool menusAdded() const { return menusAdded_; }
  void addMenus();
  U_array* menus() const { return menus_; }
  U_map* shortcuts() const { return shortcuts_; }
  int32_t refCount() const { return refCount_; }
  // Rebuilds or refreshes the window's document (1 without one).
  int refreshTableDocument();
  void testAndUpdateWindowContent();

  // ---- Self-tests (k_table_edit_session_self_tests.cpp) ---------------------------------
  static int testSortIndexes();
  static int testNewTableTemplate();
  static int testBasics();
  static int testTableEdit();
  static int testEvents();
  static int testMenus();
  static int testEditCell();

 private:
  ~K_tableEditSession() override;
  void buildWindowDocument();
  void sizeThumb(double height);
  double clientHeight() const;
  void queueAction(U_symbol* itemId);
  // Close (quit false) or quit: asks first when there are unsaved changes
  // (k_table_edit_session_closing.cpp).
  U_val closeOrQuit(bool quit);
  void askToSaveChanges(bool quit);
  // Writes the CSV as asked; Ok, or 1 with nothing of the session changed.
  int writeCsv(U_array* csv, const char16_t* pathname, U_symbol* fileType, int kind, bool bom, int lineEnding);

  U_array* menus_ = nullptr;
  U_map* shortcuts_ = nullptr;
  bool menusAdded_ = false;
  U_array* translationTableHandle_ = nullptr;
  K_platformApi* platform_ = nullptr;
  bool ownsPlatform_ = false;
  U_array* commandQueue_ = nullptr;
  U_val uiSoundPlayer_;
  U_map* ownObject_ = nullptr;
  K_windowApi* window_ = nullptr;
  bool windowSuppliedByCaller_ = false;
  K_domApi* dom_ = nullptr;
  U_map* tableElement_ = nullptr;
  U_map* kmlElement_ = nullptr;
  U_map* bodyElement_ = nullptr;
  U_map* bottomCoverElement_ = nullptr;
  U_map* scrollPanelElement_ = nullptr;
  U_map* scrollBarElement_ = nullptr;
  U_val styleList_;
  K_table* table_ = nullptr;
  U_array* domRowFlags_ = nullptr;
  int32_t domBuildFirst_ = -1;
  int32_t domBuildCount_ = 0;
  int32_t refCount_ = 1;
  double lastLayoutHeight_ = 0;
  bool noScrollBars_ = false;
  U_array* appWindows_ = nullptr;
  int32_t savedChangeCount_ = 0;
  bool shownDirty_ = false;
  bool loaded_ = false;
  bool doNotChainQuit_ = false;
  U_val pathname_;
  U_symbol* encoding_ = nullptr;
  U_symbol* fileType_ = nullptr;
  U_symbol* lineEnding_ = nullptr;
  int32_t chordKey_ = 0;
  uint32_t chordModifiers_ = 0;
  // While the question about unsaved changes is open: the array its answer
  // is pushed onto before the close or quit comes back.
  U_val closeAnswers_;
};

namespace K_tableEdit {

// tableEdit: a value holding a new map of type tableEdit, or error.
U_val openTableEditSession(K_platformApi* platform, U_evaluator* ev, U_array* args);
// tableEditOpen: asks for a file and opens it in a new session, or error.
U_val openTableEditSessionFromFile(K_platformApi* platform, U_evaluator* ev, U_array* args);
// The session a map carries (tableEdit or tableEditSession), or null.
K_tableEditSession* sessionOfMap(const U_val& value);
// Puts tableEdit, tableEditOpen, pixelEdit, pixelEditOpen and pixelStore
// into their operation slots.
void installOperations();

}  // namespace K_tableEdit
