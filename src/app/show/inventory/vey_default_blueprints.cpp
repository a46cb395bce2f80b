// The blueprints every new show starts with, the show's default blueprints
// applied to its script and parts tables, and finding a blueprint by name.
#include "app/show/vey_blueprint_data.h"
#include "app/show/vey_show.h"
#include "u/text/u_char.h"
#include "u/value/u_symbols.h"

// Gives a show its starting blueprints and applies the ones its settings name. The built-in rows
// are deep-copied on the way in, so edits in the show don't reach them. Applying looks names up in
// the blueprints table, so the rows must have been added before it can find them.
int Vey_showParts::addInitialBlueprints() {
  U_array* builtIn = Vey_blueprintData::initialBlueprints();
  U_val rows = U_val::newArray();
  for (uint32_t i = 0; i < builtIn->length(); ++i)
    rows.getArrayZ()->push(U_val(false, builtIn->mapAtIndexZ(i)->newCloneDeep()));
  Vey_editSessionApi* session = show_.tables_.session(Vey_tables::KindBlueprints);
  int status = session->addRowsReplacingSelection(rows.getArrayZ());
  // The addition selects what it added; a new show starts with none.
  session->table()->unselectAll();
  return status;
}

int Vey_showParts::applyDefaultBlueprints() {
  const Vey_perShowSettingsRecord* settings = nullptr;
  int count = 0;
  show_.settings_.perShowSettings(&settings, &count);
  if (settings->defaultScriptBlueprint) {
    U_map* blueprint = show_.tables_.blueprintNamed(settings->defaultScriptBlueprint);
    // A name no longer in the table falls back to a built-in one; if that is missing too, the
    // script table stays as it is.
    if (!blueprint) blueprint = show_.tables_.blueprintNamed(S::basic_script_fields.get());
    if (blueprint) show_.tables_.session(Vey_tables::KindScript)->applyBlueprint(blueprint, true);
  }
  if (!settings->defaultPartsBlueprint) return Ok;
  U_map* blueprint = show_.tables_.blueprintNamed(settings->defaultPartsBlueprint);
  if (!blueprint) blueprint = show_.tables_.blueprintNamed(S::all_effects.get());
  if (!blueprint) return Ok;
  show_.tables_.session(Vey_tables::KindParts)->applyBlueprint(blueprint, true);
  // The effect collections get the same blueprint as the parts table.
  show_.app_->applyBlueprintToEffectCollections(blueprint, true);
  return Ok;
}

U_map* Vey_showParts::findBlueprintByName(const char16_t* name) {
  U_array* rows = show_.tables_.session(Vey_tables::KindBlueprints)->rowStore()->rows();
  // A null name skips the loop and answers null. The first match in row order wins, whatever the
  // case of its ASCII letters.
  for (uint32_t i = 0; name && rows && i < rows->length(); ++i) {
    U_map* row = rows->mapAtIndexZ(i);
    U_symbol* rowName = row ? row->symbolAtKey(S::blueprint.get()) : nullptr;
    if (rowName && U_char::wcsCaseCompareAscii(rowName->name_, name) == 0) return row;
  }
  return nullptr;
}
