// The addressing's view of a real show (see the header).
#include "app/session/vey_show_addressing.h"

#include "app/addressing/vey_table_phrase.h"
#include "app/show/vey_app_api.h"
#include "app/show/vey_edit_session_api.h"
#include "app/show/vey_show.h"
#include "app/show/vey_table_templates.h"
#include "k/table/k_row_store_api.h"
#include "k/table/k_table.h"
#include "u/value/u_map.h"

namespace {

// The text of a new text (empty for null), the text released.
std::u16string takeText(U_array* text) {
  // The characters are copied into out before the release below, since the buffer belongs to the
  // text being released.
  std::u16string out = text && text->stringBuffer() ? text->stringBuffer() : u"";
  U::releaseArray(&text);
  return out;
}

}  // namespace

// Looks the session up again on each call and keeps no pointer, so a show without that session
// gives null instead of a stale table.
K_table* Vey_showAddressing::table(int kind) const {
  Vey_editSessionApi* session = show_ ? show_->tables().session(kind) : nullptr;
  return session ? session->table() : nullptr;
}

// Both outputs are optional and are written even when the result is 1, so a caller that drops the
// status still gets null rows and a zero count. A session that has no row store counts as a
// failure too.
int Vey_showAddressing::rowsAndChangeCount(int kind, U_array** rows, int* changeCount) const {
  Vey_editSessionApi* session = show_ ? show_->tables().session(kind) : nullptr;
  K_rowStoreApi* store = session ? session->rowStore() : nullptr;
  // The table's rows: linked copies of the stored ones, in the table's order,
  // with the columns it derives (event times, flights, rack clusters); what
  // is changed through them lands in the store.
  if (rows) *rows = store ? session->table()->storeRows() : nullptr;
  if (changeCount) *changeCount = store ? store->dataChangeCount() : 0;
  return store ? Ok : 1;
}

U_array* Vey_showAddressing::scriptRows() {
  // The status is dropped here and in the position and blueprint getters: without a store the rows
  // are null, which already tells the caller.
  U_array* rows = nullptr;
  rowsAndChangeCount(Vey_tables::KindScript, &rows, nullptr);
  return rows;
}

int Vey_showAddressing::scriptRowsAndChangeCount(U_array** rows, int* changeCount) {
  return rowsAndChangeCount(Vey_tables::KindScript, rows, changeCount);
}

int Vey_showAddressing::layoutRowsAndChangeCount(U_array** rows, int* changeCount) {
  return rowsAndChangeCount(Vey_tables::KindLayout, rows, changeCount);
}

U_array* Vey_showAddressing::positionRows() {
  U_array* rows = nullptr;
  rowsAndChangeCount(Vey_tables::KindPositions, &rows, nullptr);
  return rows;
}

U_array* Vey_showAddressing::blueprintRows() {
  U_array* rows = nullptr;
  rowsAndChangeCount(Vey_tables::KindBlueprints, &rows, nullptr);
  return rows;
}

U_map* Vey_showAddressing::partsMap() { return show_ ? show_->tables().partNumbersMap() : nullptr; }

U_val Vey_showAddressing::perShowSetting(U_symbol* name) {
  U_val value;
  // A failed lookup returns a fresh undefined value, not whatever the call may have left in value.
  if (!show_ || show_->settings().perShowSettingValue(name, &value) != Ok) return U_val();
  return value;
}

U_array* Vey_showAddressing::newScriptRowsPassingFilter(const char16_t* filter) {
  K_table* script = table(Vey_tables::KindScript);
  // Without a script table the caller gets a new empty array, not null as from scriptRows, so the
  // result can be walked without a check.
  if (!script) return new U_array();
  return script->phraseOps().newRowsPassingFilterPhrase(filter ? filter : u"");
}

int Vey_showAddressing::sortFromFilterPhrase(const char16_t* phrase, U_val* outKeys, U_val* outFlags) {
  K_table* script = table(Vey_tables::KindScript);
  // On this early return the two outputs are left as they were, so the caller must look at the
  // status before reading them.
  if (!script || !phrase) return 1;
  return script->phraseOps().sortFromFilterPhrase(phrase, outKeys, outFlags);
}

U_val Vey_showAddressing::sortFunctions(U_array*) { return U_val(); }

U_map* Vey_showAddressing::newTranslationTableCopy() {
  K_table* script = table(Vey_tables::KindScript);
  U_map* translation = script ? script->translationTable() : nullptr;
  // Either way the caller gets a map of its own, so changing it does not change the script table's
  // translation.
  return translation ? translation->newClone() : new U_map();
}

U_array* Vey_showAddressing::newColumnKeysCopy() {
  K_table* script = table(Vey_tables::KindScript);
  return script ? script->newColumnKeysCopy() : new U_array();
}

int Vey_showAddressing::splitFilterBarPhrase(const char16_t* phrase, Vey_addressing::PhraseClauses* out) {
  // Each pointer starts as null, so a clause that the split leaves unset still goes through
  // takeText and comes out empty. takeText also releases the text, so each pointer may be passed
  // to it only once. The leading :: below is needed because this method has the same name as the
  // free function and would hide it.
  U_array *sort = nullptr, *filter = nullptr, *editGroup = nullptr, *pin = nullptr, *slat = nullptr, *module = nullptr,
          *rck = nullptr;
  ::splitFilterBarPhrase(phrase ? phrase : u"", &sort, &filter, &editGroup, &pin, &slat, &module, &rck, nullptr);
  out->sort = takeText(sort);
  out->filter = takeText(filter);
  out->editgroup = takeText(editGroup);
  out->pin = takeText(pin);
  out->slat = takeText(slat);
  out->module = takeText(module);
  out->rck = takeText(rck);
  return Ok;
}

int Vey_showAddressing::setScriptRowsProps(U_array* rows, U_array* props, bool select) {
  Vey_editSessionApi* session = show_ ? show_->tables().session(Vey_tables::KindScript) : nullptr;
  if (!session || !session->rowStore()) return 1;
  // The scope is opened before the write and lives until the return, so the whole change to the
  // store falls inside it. It needs the session's table, which is why the session is checked
  // first.
  K_tableChangeScope scope(session->table());
  session->rowStore()->setRowsProps(rows, props, select);
  return Ok;
}

int Vey_showAddressing::numUndoSteps() {
  Vey_editSessionApi* session = show_ ? show_->tables().session(Vey_tables::KindScript) : nullptr;
  // Zero stands both for an empty history and for a missing session or store.
  return session && session->rowStore() ? session->rowStore()->numUndoSteps() : 0;
}

int Vey_showAddressing::combineUndoSteps(int n) {
  Vey_editSessionApi* session = show_ ? show_->tables().session(Vey_tables::KindScript) : nullptr;
  // The sign is tested before the cast below: as an unsigned number, -1 would become 4294967295
  // steps.
  if (!session || !session->rowStore() || n <= 0) return 0;
  return session->rowStore()->combineUndoSteps(static_cast<uint32_t>(n));
}

void Vey_showAddressing::invalidateScriptRows() {
  K_table* script = table(Vey_tables::KindScript);
  if (script) script->invalidate(Vey_show::InvalidateRows, false, true);
}

int Vey_showAddressing::setAddressingDefaults(U_array* rows) {
  if (!show_ || !rows) return 1;
  int steps = 0;
  // steps receives how many undo steps the write made. With 3, the three are merged through the
  // script session's store, which works for settings because the history is shared; with 0 or 1
  // there is nothing to merge.
  if (show_->storeAddressingAnswers(rows, &steps) != Ok) return 1;
  // The settings written are one step of the shared history.
  if (steps > 1) combineUndoSteps(steps);
  return Ok;
}

U_val Vey_showAddressing::addressingDefaultsPhrase(U_array* rows) {
  if (!show_ || !rows) return U_val();
  std::u16string phrase = show_->addressingDefaults(rows);
  // An empty phrase becomes the undefined value, so the caller sees "no defaults" in the same form
  // as "no show" or "no rows".
  return phrase.empty() ? U_val() : U_val::newText(phrase.c_str());
}

std::u16string Vey_showAddressing::translate(const char16_t* phrase) {
  if (!phrase) return u"";
  // Without an app there is nothing to translate with, so the phrase comes back unchanged.
  // Otherwise the localized text is a new one, and takeText copies and releases it.
  if (!app_) return phrase;
  return takeText(app_->newLocalized(phrase));
}
