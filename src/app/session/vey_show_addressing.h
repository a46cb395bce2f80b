// A show as the addressing run and its job see it: the script, layout,
// position and blueprint tables of the show's sessions, its parts map and
// per-show settings, the script table's phrases, and the shared undo history
// of the row stores. A thin adapter: every answer comes from the show, its
// sessions and their tables at the time of the call. UI thread only.
#pragma once

#include "app/addressing/vey_addressing_run.h"

class K_table;
class Vey_appApi;
class Vey_show;

class Vey_showAddressing final : public Vey_addressing::ShowApi {
 public:
  // Neither is owned; both must outlive the adapter.
  Vey_showAddressing(Vey_show* show, Vey_appApi* app) : show_(show), app_(app) {}
  Vey_show* show() const { return show_; }

  U_array* scriptRows() override;
  int scriptRowsAndChangeCount(U_array** rows, int* changeCount) override;
  int layoutRowsAndChangeCount(U_array** rows, int* changeCount) override;
  U_array* positionRows() override;
  U_array* blueprintRows() override;
  U_map* partsMap() override;
  U_val perShowSetting(U_symbol* name) override;
  U_array* newScriptRowsPassingFilter(const char16_t* filter) override;
  int sortFromFilterPhrase(const char16_t* phrase, U_val* outKeys, U_val* outFlags) override;
  // The script table compares its cells by their values: it has no
  // functions of its own, so this is always undefined.
  U_val sortFunctions(U_array* keys) override;
  U_map* newTranslationTableCopy() override;
  U_array* newColumnKeysCopy() override;
  int splitFilterBarPhrase(const char16_t* phrase, Vey_addressing::PhraseClauses* out) override;
  int setScriptRowsProps(U_array* rows, U_array* props, bool select) override;
  int numUndoSteps() override;
  int combineUndoSteps(int n) override;
  void invalidateScriptRows() override;
  int setAddressingDefaults(U_array* rows) override;
  U_val addressingDefaultsPhrase(U_array* rows) override;
  std::u16string translate(const char16_t* phrase) override;

 private:
  // The table of the session of that kind, or null.
  K_table* table(int kind) const;
  // The store rows and the session's data change count (rows null and count
  // 0 without the session).
  int rowsAndChangeCount(int kind, U_array** rows, int* changeCount) const;

  Vey_show* show_;
  Vey_appApi* app_;
};
