// Vey_sessionFace: what the application's commands outside the sessions see of
// an edit session. They reach each concern through its editor (the table's
// filter and sort, the selection, the clipboard, the columns and blueprints,
// the printing, the layout map, the property fields and panels, the
// operation forms, the rows' insertion and naming, and the editors of the
// core) and call only the few members below on the session itself, so that
// none of them needs the concrete session or rebuilds when its state
// changes. What the show and the table commands ask that one editor alone
// answers, the face answers through that editor. The show's factory makes
// the one implementation, Vey_editSession.
#pragma once

#include <cstdint>
#include <memory>

#include "app/session/clipboard/vey_session_clipboard.h"
#include "app/session/columns/vey_session_columns.h"
#include "app/session/core/vey_session_core.h"
#include "app/session/rows/vey_row_insertion.h"
#include "app/session/rows/vey_row_naming.h"
#include "app/session/rows/vey_table_editor.h"
#include "app/session/selection/vey_session_selection.h"

class K_windowApi;
class Vey_layoutCanvas;
class Vey_layoutGui;
class Vey_sessionPrinting;
class Vey_sessionProperties;
class Vey_sessionForms;

class Vey_sessionFace : public Vey_sessionCore {
 public:
  // The program's edit session of the params (vey_edit_session.cpp).
  static std::unique_ptr<Vey_sessionFace> newSession(const Vey_editSessionParams& params);

  // ---- The editors ---------------------------------------------------------------------
  // (the core's narrow faces of the same editors, whole here)
  Vey_tableEditor& tableEditor() override = 0;
  Vey_rowInsertion& rowInsertion() override = 0;
  Vey_rowNaming& rowNaming() override = 0;
  Vey_sessionClipboard& clipboard() override = 0;
  Vey_sessionSelection& selection() override = 0;
  Vey_sessionColumns& columns() override = 0;
  virtual Vey_sessionPrinting& printing() = 0;
  virtual Vey_layoutCanvas& layoutCanvas() = 0;
  virtual Vey_sessionProperties& properties() = 0;
  virtual Vey_sessionForms& forms() = 0;

  // ---- What the session is bound to --------------------------------------------------------
  // The parts collection's id (2 for a show's parts, 0 for its other tables).
  virtual int32_t collectionId() const = 0;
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
  // The filter-bar text split into the parts asked for: 0 and new texts,
  // or 1 when the table cannot read it.
  virtual int splitCurrentFilterBarPhrase(const char16_t* text, U_array** outSort, U_array** outFilter,
                                          U_array** outEditGroup, U_array** outPin, U_array** outSlat,
                                          U_array** outModule, U_array** outRck) = 0;
  using Vey_editSessionApi::splitCurrentFilterBarPhrase;
  // A dialog's event with its optional arguments, as scripts send it.
  virtual U_val handleDomEventOptionalArgs(U_array* args) = 0;

  // ---- The filter and selector operations the table commands route here ---------------------
  // The face answers them through the table editor (vey_session_face.cpp);
  // a session made for the tests may record them first.
  virtual int modifyFilter(int32_t column, int32_t row, int code);
  virtual int addSelector(int32_t column);
  virtual int removeSelector(int32_t column);
  virtual int removeAllSelectors();
  virtual int addOrRemoveSelector(int32_t column, bool add);
  virtual int setCustomSelectorValue(int32_t column, const U_val& value, bool add, bool shiftHeld);

  // ---- The show's questions an editor answers (vey_session_face.cpp) -----------------------
  int setLayoutPositionFilter(U_symbol* position) override;
  U_symbol* singleSelectedPosition() override;
  U_val newPositionRows(int count, int digits, const U_dvec3& point, bool avoidOthers) override;
  int addPart(U_map* row, bool fillSuggestions, bool quiet) override;
  int arrangePositions(double length) override;
  U_val newUsedChainNumbersMap() override;
  int duplicateSelectedRows(bool leaveOnlyTheCopiesSelected, U_map* chainMap, U_map* groupMap, bool noEditGroupArray,
                            bool noSubgroupRenaming, bool noFilter) override;
  int duplicatePositionsViaClipboard(bool leaveOnlyTheCopiesSelected, bool applyOffset) override;
  U_val readTableBlueprint(U_map* blueprint) override;
  int applyBlueprint(U_map* blueprint, bool quiet) override;
};
