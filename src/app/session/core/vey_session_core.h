// Vey_sessionCore: what the editors of an edit session (timing, chains,
// positions, racks, parts) ask of the session they edit: its table, row
// store, window document and script object, the show and application it
// belongs to, the few table and selection services the editors share, and
// the session's other editors. Vey_editSession implements it; the editors
// hold it by reference and never reach the session's own state.
#pragma once

#include <cstdint>

#include "app/session/core/vey_sibling_editors.h"
#include "app/show/vey_edit_session_api.h"
#include "u/math/u_math.h"
#include "u/value/u_val.h"

class K_domApi;
class K_platformApi;
class K_rowStoreApi;
class K_table;
class U_evaluator;
class Vey_appApi;
class Vey_layoutViewState;
class Vey_show;
class Vey_eventGrouping;
class Vey_sessionChains;
class Vey_sessionTiming;
class Vey_sessionChoreography;
class Vey_sessionGeometry;
class Vey_sessionRacks;
class Vey_sessionParts;

// The change an operation makes to the table's phrase: a new edit group, a
// new sort, value terms of a cell or of the values at the key, and the
// addressing clauses (the overrides that are not null when asked, else the
// text's own).
struct Vey_phraseChange {
  bool replaceEditGroup = false;
  U_array* editGroup = nullptr;
  bool replaceSort = false;
  U_array* sortKeys = nullptr;
  U_array* sortReversals = nullptr;
  // A filter-bar operation (1 to 9) on the cells of the column in the row;
  // 0 for none.
  int operation = 0;
  int32_t column = -1, row = -1;
  U_array* values = nullptr;
  U_symbol* valuesKey = nullptr;
  bool useAddressingOverrides = false;
  const char16_t *pin = nullptr, *slat = nullptr, *module = nullptr, *rck = nullptr;
};

// What the effect and rack creation forms draw on that the application
// holds: the part numbers of every effects collection (avoided), the table
// of the active parts collection (for a form from its one selected part)
// and the collections offered for adding (selector values).
struct Vey_effectFormSources {
  U_map* partNumbersInUse = nullptr;
  K_table* partsTable = nullptr;
  U_val collectionOptions;
};

class Vey_sessionCore : public Vey_editSessionApi {
 public:
  // ---- What the session is bound to ------------------------------------------------------
  // The session's own row store (the table's).
  virtual K_rowStoreApi* rowStore() const = 0;
  virtual Vey_show* show() const = 0;
  virtual Vey_appApi* app() const = 0;
  virtual K_platformApi* platform() const = 0;
  virtual U_evaluator* evaluator() const = 0;
  virtual K_domApi* dom() const = 0;
  virtual U_map* scriptObject() const = 0;
  virtual Vey_layoutViewState* layoutViewState() const = 0;
  virtual U_array* tableFormatSlot() const = 0;
  virtual int32_t dialogInteractionCount() const = 0;
  virtual void setDialogInteractionCount(int32_t count) = 0;
  // The show's session of the kind, or null.
  virtual Vey_sessionCore* siblingCore(int kind) const = 0;

  // ---- The session's editors ---------------------------------------------------------------
  virtual Vey_sessionChains& chains() = 0;
  virtual Vey_sessionTiming& timing() = 0;
  virtual Vey_sessionChoreography& choreography() = 0;
  virtual Vey_sessionGeometry& geometry() = 0;
  virtual Vey_sessionRacks& racks() = 0;
  virtual Vey_sessionParts& parts() = 0;

  // ---- The session's other editors, as the editors above see them (vey_sibling_editors.h)
  virtual Vey_coreSelection& selection() = 0;
  virtual Vey_corePhrase& tableEditor() = 0;
  virtual Vey_coreBlueprint& columns() = 0;
  virtual Vey_coreInsertion& rowInsertion() = 0;
  virtual Vey_coreCopy& clipboard() = 0;
  virtual Vey_coreNaming& rowNaming() = 0;

  // ---- Selection, phrase and window services the editors share --------------------------
  // A new array: the selected originals of the shown rows, in display order.
  virtual U_array* selectedRows() = 0;
  // The phrase of the text normalised by the table with the change; 0 and a
  // new text, or 1 when the table cannot read the text.
  virtual int currentTablePhrase(U_array** outPhrase, const char16_t* text, const Vey_phraseChange& change) = 0;
  virtual U_map* filterInputNode() const = 0;
  virtual void setFilterInputText(const char16_t* text) = 0;
  virtual void playSound(U_symbol* sound) = 0;

  // ---- Rows the editors add or copy ---------------------------------------------------------
  virtual int addRows(U_array* rows, bool replaceAll) = 0;
  virtual int addRowsReplacingSelection(U_array* rows, U_val* outAdded) = 0;

  using Vey_editSessionApi::addRowsReplacingSelection;
};
