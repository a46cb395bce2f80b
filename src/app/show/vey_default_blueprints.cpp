// The blueprints every new show starts with, the show's default blueprints
// applied to its script and parts tables, and finding a blueprint by name.
#include "app/show/vey_blueprint_data.h"
#include "app/show/vey_show.h"
#include "u/text/u_char.h"
#include "u/value/u_symbols.h"

U_map* Vey_show::blueprintsMap() const { return keyIndexMaps_[Vey_tables::KindBlueprints]; }

// This looks the symbol up in the key index and so needs the exact name; findBlueprintByName walks
// the rows and ignores ASCII case.
U_map* Vey_show::blueprintNamed(U_symbol* name) const {
  return name && blueprintsMap() ? blueprintsMap()->mapAtKey(name) : nullptr;
}

int Vey_show::addInitialBlueprints() {
  U_array* builtIn = Vey_blueprintData::initialBlueprints();
  U_val rows = U_val::newArray();
  // The built-in rows are shared for the program's life, so each show gets deep clones. Without
  // them, an edit in one show would reach the rows handed to the next.
  for (uint32_t i = 0; i < builtIn->length(); ++i)
    rows.getArrayZ()->push(U_val(false, builtIn->mapAtIndexZ(i)->newCloneDeep()));
  Vey_editSessionApi* session = sessions_[Vey_tables::KindBlueprints];
  // The status is held back until the selection is cleared, so the unselect happens even when the
  // addition fails.
  int status = session->addRowsReplacingSelection(rows.getArrayZ());
  // The addition selects what it added; a new show starts with none.
  session->table()->unselectAll();
  return status;
}

int Vey_show::applyDefaultBlueprints() {
  const Vey_perShowSettingsRecord* settings = nullptr;
  int count = 0;
  perShowSettings(&settings, &count);
  // With no script blueprint set, the script table's view is left alone. A set name that no longer
  // exists falls back to basic_script_fields, and if that is gone too the step is skipped without
  // an error.
  if (settings->defaultScriptBlueprint) {
    U_map* blueprint = blueprintNamed(settings->defaultScriptBlueprint);
    if (!blueprint) blueprint = blueprintNamed(S::basic_script_fields.get());
    if (blueprint) sessions_[Vey_tables::KindScript]->applyBlueprint(blueprint, true);
  }
  if (!settings->defaultPartsBlueprint) return Ok;
  U_map* blueprint = blueprintNamed(settings->defaultPartsBlueprint);
  if (!blueprint) blueprint = blueprintNamed(S::all_effects.get());
  if (!blueprint) return Ok;
  sessions_[Vey_tables::KindParts]->applyBlueprint(blueprint, true);
  // The parts blueprint goes to the application's effect collections as well as to the show's own
  // parts table, and the fallback all_effects does the same.
  app_->applyBlueprintToEffectCollections(blueprint, true);
  return Ok;
}

U_map* Vey_show::findBlueprintByName(const char16_t* name) {
  U_array* rows = sessions_[Vey_tables::KindBlueprints]->rowStore()->rows();
  for (uint32_t i = 0; name && rows && i < rows->length(); ++i) {
    U_map* row = rows->mapAtIndexZ(i);
    U_symbol* rowName = row ? row->symbolAtKey(S::blueprint.get()) : nullptr;
    // The first matching row in store order wins, so "Basic" finds a row named "BASIC" if that one
    // comes first.
    if (rowName && U_char::wcsCaseCompareAscii(rowName->name_, name) == 0) return row;
  }
  return nullptr;
}
