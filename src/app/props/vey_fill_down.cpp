// Fill-down addressing and readdressing with a blueprint, run to the end.
#include "app/props/vey_fill_down.h"

#include <string>

#include "app/addressing/vey_addressing_run.h"
#include "app/addressing/vey_progressive_addresser.h"
#include "app/edit/vey_edit_arguments.h"
#include "app/edit/vey_edit_host.h"
#include "app/edit/vey_edit_targets.h"
#include "app/props/vey_group_commands.h"
#include "app/session/vey_session_face.h"
#include "app/show/vey_form_fields.h"
#include "app/show/vey_show.h"
#include "app/show/vey_table_templates.h"
#include "k/table/k_row_store_api.h"
#include "k/table/k_table.h"
#include "u/array/u_array.h"
#include "u/base/u_base.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

using Vey_editArguments::at;
using Vey_editArguments::error;
using Vey_editArguments::ok;

namespace Vey_fillDown {

namespace {

// Where a run starts and what it covers (-1: from the first row, to the
// last).
struct RunRange {
  int32_t firstSid = -1, lastSid = -1;
  // Both texts are borrowed: whoever fills them in must keep their owners alive until runToEnd()
  // returns. Null means that no starting address is given.
  const char16_t* rail = nullptr;
  const char16_t* pin = nullptr;
};

// The run over the script with the phrase completed by the addressing
// defaults, stepped to its end; the undo steps since before (the script
// store's count) merged into one.
int runToEnd(Vey_editHostApi* host, Vey_sessionFace* script, const char16_t* phrase, const RunRange& range,
             int undoStepsBefore) {
  Vey_show* show = host->activeShow();
  Vey_addressing::JobHost* addressing = host->addressing();
  Vey_addressing::ShowApi* api = addressing ? addressing->activeShow() : nullptr;
  if (!show || !api) return 1;
  // Held in a local because options.phrase points into it for as long as the run lives.
  const std::u16string blueprint = show->phraseWithAddressingDefaults(phrase ? phrase : u"");
  U_val backfilling;
  show->settings().perShowSettingValue(S::addressingFillDownBackfillingAllowed.get(), &backfilling);
  Vey_addressing::RunOptions options;
  options.phrase = blueprint.c_str();
  options.firstSelectedSid = range.firstSid;
  options.lastSelectedSid = range.lastSid;
  options.startingRailText = range.rail;
  options.startingPinText = range.pin;
  // Backfilling needs a setting that is explicitly true. An unset or non-boolean value leaves it
  // off.
  options.noBackfilling = !(backfilling.isBool() && backfilling.getBoolZ());
  {
    // The block destroys the run before the undo steps are counted.
    std::unique_ptr<Vey_addressing::Run> run = Vey_addressing::newAddressingRun(addressing->catalogue(), api, options);
    // A null run skips the loop. A step that fails ends it, and the undo steps made up to then are
    // still merged below.
    while (run && !run->isFinished())
      if (run->run() != Ok) break;
  }
  K_rowStoreApi* store = script->table()->rowStore();
  // With 12 steps before and 15 now, the last 3 become one. A difference of 0 or 1 needs no merge.
  const int made = store->numUndoSteps() - undoStepsBefore;
  if (made > 1) store->combineUndoSteps(uint32_t(made));
  return Ok;
}

// The script table's phrase as the table normalises it; empty when it
// does not read.
std::u16string currentPhrase(Vey_sessionFace* script) {
  // The text is copied out before the array is released, and the release also runs when the table
  // refuses the phrase.
  U_array* phrase = nullptr;
  std::u16string text;
  if (script->currentTablePhrase(&phrase, script->tableEditor().tablePhraseText(), Vey_phraseChange()) == Ok && phrase)
    text = phrase->stringBuffer();
  U::releaseArray(&phrase);
  return text;
}

// The answer is stored in the caller's holder, which must outlive the returned text.
const char16_t* answerText(U_array* answers, U_symbol* key, U_val* holder) {
  *holder = Vey_form::answerOf(answers, key);
  return Vey_editArguments::textOf(*holder);
}

}  // namespace

// The consolidation is read either as a symbol, where three names rule the fill-down out, or as an
// array of flags. A value of another kind counts as not consolidated.
bool isFillDownPossible(Vey_sessionFace* script) {
  if (!script) return false;
  const U_val c = script->consolidation();
  if (c.isSymbol())
    return c.getSymbolZ() != S::groups.get() && c.getSymbolZ() != S::chains.get() &&
           c.getSymbolZ() != S::groups_and_chains.get();
  if (!c.isArray()) return true;
  U_array* flags = c.getArrayZ();
  // Just the first two flags matter: [false true] forbids the fill-down, [false false] allows it.
  for (uint32_t i = 0; i < flags->length() && i < 2; ++i)
    if (flags->valAtIndex(i).isTruthy()) return false;
  return true;
}

int fillDownAddresses(Vey_editHostApi* host, U_array* formValues) {
  Vey_show* show = host->activeShow();
  Vey_sessionFace* script = Vey_editTargets::showSession(host, Vey_tables::KindScript);
  if (!show || !script || !host->addressing() || !isFillDownPossible(script)) return 1;
  // Taken before the form answers are stored, so that undo steps made by storing them fall into
  // the merge at the end of runToEnd().
  const int before = script->table()->rowStore()->numUndoSteps();
  // Stands in for missing form values and owns the empty array that answers then points to.
  U_val empty = U_val::newArray();
  U_array* answers = formValues ? formValues : empty.getArrayZ();
  show->storeFillDownAnswers(answers);
  // These two own the texts that range borrows, so they must stay in scope until the run has
  // ended.
  U_val rail, pin;
  RunRange range;
  range.rail = answerText(answers, S::startingRailAddress.get(), &rail);
  range.pin = answerText(answers, S::startingPinAddress.get(), &pin);
  int firstIndex = -1, lastIndex = -1;
  show->firstSelectedEventRun(&range.firstSid, &firstIndex, &range.lastSid, &lastIndex);
  // A single selected event marks a start and not a range: with both ids 7, the run goes from
  // event 7 to the last row.
  if (range.lastSid == range.firstSid) range.lastSid = -1;
  const std::u16string phrase = currentPhrase(script);
  return runToEnd(host, script, phrase.c_str(), range, before);
}

U_val readdressWithBlueprint(Vey_editHostApi* host, U_symbol* blueprint) {
  Vey_show* show = host->activeShow();
  Vey_sessionFace* script = Vey_editTargets::showSession(host, Vey_tables::KindScript);
  if (!show || !script || !blueprint || !host->addressing()) return error();
  U_map* row = show->parts().findBlueprintByName(blueprint->name_);
  if (!row) return error();
  const U_val phrase = script->readTableBlueprint(row);
  const char16_t* text = phrase.getWcsPermissive();
  if (!text) return error();
  const std::u16string held = text;
  const int before = script->table()->rowStore()->numUndoSteps();
  // The default range has no first or last event and no starting addresses, so the run covers the
  // whole script.
  return runToEnd(host, script, held.c_str(), RunRange(), before) == Ok ? ok() : error();
}

U_val readdressUsingBlueprintAtIndex(Vey_editHostApi* host, U_array* args) {
  const U_val index = at(args, 0);
  Vey_sessionFace* blueprints = Vey_editTargets::showSession(host, Vey_tables::KindBlueprints);
  // The sign is checked here because the index is cast to unsigned for the length test below.
  if (!index.isInt() || index.getIntZ() < 0 || !blueprints) return error();
  U_array* rows = blueprints->table()->rowStore()->rows();
  U_map* row =
      rows && uint32_t(index.getIntZ()) < rows->length() ? rows->mapAtIndexZ(uint32_t(index.getIntZ())) : nullptr;
  if (!row || row->symbolAtKey(S::type.get()) != S::script.get()) return error();
  const U_val name = row->valAtKey(S::blueprint.get());
  if (!name.isSymbol()) return error();
  // Builds the same request as the readdress command with a blueprint override. The row supplies
  // just its name, by which readdressWithBlueprint() looks the blueprint up again.
  U_val request = U_val::newArray({U_val(S::kw_blueprintOverride.get()), name});
  return Vey_groupCommands::readdress(host, request.getArrayZ());
}

}  // namespace Vey_fillDown
