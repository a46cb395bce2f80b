// Vey_sessionForms: the operation dialogs of an edit session: the form of
// each dialog by keyword (show information, firing system, addressing,
// duplicating, letters, spreading, sequences), the effect creation form, and
// the dialogs' input events, which keep an open dialog's linked fields
// consistent. It reaches its session through the session's own accessors
// (show, application, evaluator, the timing, choreography, parts and racks
// editors, the dialog interaction counter).
#pragma once

#include <cstdint>

#include "app/session/core/vey_session_core.h"
#include "u/value/u_val.h"

class K_domApi;
class Vey_editSession;

class Vey_sessionForms {
 public:
  explicit Vey_sessionForms(Vey_editSession& session) : s_(session) {}
  Vey_sessionForms(const Vey_sessionForms&) = delete;
  Vey_sessionForms& operator=(const Vey_sessionForms&) = delete;

  // ---- Operation forms (vey_session_operation_forms.cpp, vey_session_show_forms.cpp)
  // [keyword ...]: the form of the keyword's dialog into *out, or the symbol
  // error (an unknown keyword, unreadable per-show settings, a failed
  // precondition). Answers *out.
  U_val operationFormFields(U_val* out, U_array* args);
  // Whether the selected events cannot be made into letters: a shell or a
  // cake among them; vertical letters also need five events or more, each
  // at a position of its own.
  bool selectionUnsuitableForLetters(bool vertical);
  U_val showInformationFormFields(bool withInformation);
  U_val fillDownStartAddressFormFields();
  U_val customModuleFormFields();
  U_val blueprintChoiceFormFields(bool csvExport);
  U_val duplicatingFormFields(U_symbol* keyword);
  U_val lettersFormFields(bool vertical);
  U_val spreadingFormFields(U_symbol* keyword);
  U_val sequenceFormFields(bool byFlights);

  // ---- The effect creation form (vey_session_effect_form.cpp) ----------------------------
  // What the form draws on that the application holds: the part numbers of
  // every effects collection (avoided), the table of the active parts
  // collection (for a form from its one selected part) and the collections
  // offered for adding (selector values).
  using EffectFormSources = Vey_effectFormSources;
  // The form's fields; *out the symbol error when fromSelection finds no
  // single selected part that is not a rack.
  int effectCalculatorFormFields(U_val* out, bool fromSelection, const EffectFormSources& sources);

  // ---- Dialog events (vey_session_dialog_events.cpp) ---------------------------------
  // [event dialog]: the event's deepest handler node and its document are
  // the dialog's; answered true whatever happens.
  U_val handleDialogEvent(U_array* args);
  // Each keeps the linked fields of an open dialog's document consistent
  // after an input event on its target node; the document only changes.
  int handleAddressingDialogEvent(K_domApi* dom, U_map* target);
  int handleAngleOperationDialogEvent(K_domApi* dom, U_map* target);
  int handleTimeOperationDialogEvent(K_domApi* dom, U_map* target);
  int handleEffectDialogEvent(K_domApi* dom);

 private:
  Vey_editSession& s_;
};
