// Vey_sessionFace: what the application's commands outside the sessions see of
// an edit session. They reach each concern through its editor (the table's
// filter and sort, the selection, the clipboard, the columns and blueprints,
// the printing, the layout map, the rows' insertion and naming, and the
// editors of the core) and call only the few members below on the session
// itself, so that none of them needs the concrete session or rebuilds when
// its state changes. The show's factory makes the one implementation,
// Vey_editSession.
#pragma once

#include <cstdint>
#include <memory>

#include "app/session/core/vey_session_core.h"

class K_windowApi;
class Vey_layoutCanvas;
class Vey_layoutGui;
class Vey_rowInsertion;
class Vey_rowNaming;
class Vey_sessionClipboard;
class Vey_sessionColumns;
class Vey_sessionPrinting;
class Vey_sessionSelection;
class Vey_tableEditor;

class Vey_sessionFace : public Vey_sessionCore {
 public:
  // The program's edit session of the params (vey_edit_session.cpp).
  static std::unique_ptr<Vey_sessionFace> newSession(const Vey_editSessionParams& params);

  // ---- The editors ---------------------------------------------------------------------
  virtual Vey_tableEditor& tableEditor() = 0;
  virtual Vey_rowInsertion& rowInsertion() = 0;
  virtual Vey_rowNaming& rowNaming() = 0;
  virtual Vey_sessionClipboard& clipboard() = 0;
  virtual Vey_sessionSelection& selection() = 0;
  virtual Vey_sessionColumns& columns() = 0;
  virtual Vey_sessionPrinting& printing() = 0;
  virtual Vey_layoutCanvas& layoutCanvas() = 0;

  // ---- What the session is bound to --------------------------------------------------------
  // The parts collection's id (2 for a show's parts, 0 for its other tables).
  virtual int32_t collectionId() const = 0;
  virtual K_rowStoreApi* rowStore() const = 0;
  // The kind's table symbol.
  virtual U_symbol* tableName() const = 0;
  virtual K_windowApi* window() const = 0;
  virtual Vey_layoutGui* layoutGui() const = 0;

  // ---- The session's own operations the commands call -------------------------------------
  // The rows as shown (borrowed).
  virtual U_array* assembledRows() = 0;
  // Ends the box selection; the row selection stays.
  virtual void clearSelection() = 0;
  virtual void attachWindow(bool windowDetached, U_symbol* appWindowType, bool showIsActive, int32_t activePartsId) = 0;
  virtual int updateBlueprintSelector() = 0;
  virtual int updateVdlPreviewer(bool* outMore) = 0;
  virtual int selectBestSinglePosition() = 0;
  // The consolidation in force.
  virtual U_val consolidation() = 0;
  virtual U_val propertyValueEditableText(U_array* request) = 0;
  virtual int setPropertyOfSelected(int32_t sid, U_array* edits, U_symbol* uniqueKey,
                                    U_array* refusedKeys = nullptr) = 0;
  virtual int replaceValuesAtKey(U_array* oldValues, U_array* newValues, U_symbol* key) = 0;
  virtual U_val operationFormFields(U_val* out, U_array* args) = 0;
  // The form of the selected rows (sid -1) or of one row, each for its own
  // table.
  virtual U_val eventsSelectedPanel(int32_t sid) = 0;
  virtual U_val modelsSelectedPanel(int32_t sid) = 0;
  virtual U_val positionsSelectedPanel(int32_t sid) = 0;
  virtual U_val songsSelectedPanel(int32_t sid) = 0;
  virtual int effectCalculatorFormFields(U_val* out, bool fromSelection, const Vey_effectFormSources& sources) = 0;
  // The filter-bar text split into the parts asked for: 0 and new texts,
  // or 1 when the table cannot read it.
  virtual int splitCurrentFilterBarPhrase(const char16_t* text, U_array** outSort, U_array** outFilter,
                                          U_array** outEditGroup, U_array** outPin, U_array** outSlat,
                                          U_array** outModule, U_array** outRck) = 0;
  using Vey_editSessionApi::splitCurrentFilterBarPhrase;
  // A dialog's event with its optional arguments, as scripts send it.
  virtual U_val handleDomEventOptionalArgs(U_array* args) = 0;

  // ---- The filter and selector operations the table commands route here ---------------------
  // The session answers them through its table editor; a session made for
  // the tests may record them first.
  virtual int modifyFilter(int32_t column, int32_t row, int code) = 0;
  virtual int addSelector(int32_t column) = 0;
  virtual int removeSelector(int32_t column) = 0;
  virtual int removeAllSelectors() = 0;
  virtual int addOrRemoveSelector(int32_t column, bool add) = 0;
  virtual int setCustomSelectorValue(int32_t column, const U_val& value, bool add, bool shiftHeld) = 0;
};
