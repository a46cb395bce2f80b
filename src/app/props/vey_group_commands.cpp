// Named groups, locks in place and the clearing of firing addresses.
#include "app/props/vey_group_commands.h"

#include "app/edit/vey_edit_arguments.h"
#include "app/edit/vey_edit_host.h"
#include "app/edit/vey_edit_targets.h"
#include "app/props/vey_fill_down.h"
#include "app/session/chains/vey_session_chains.h"
#include "app/session/core/vey_session_core.h"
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
using Vey_editArguments::okOrError;

namespace Vey_groupCommands {

namespace {

// Checks the arguments of the group, lock and address commands and passes the work on to the
// script session or the show's settings. The three lock commands share one helper and differ in
// the setting and in the selection they clear. readdress() either clears the addresses itself
// through the row store or hands a blueprint symbol to Vey_fillDown. The index command there comes
// back through readdress() with a request it has built.
Vey_sessionCore* script(Vey_editHostApi* host) { return Vey_editTargets::showCore(host, Vey_tables::KindScript); }

// Writes the lock setting; clears the table's selection when asked.
U_val lock(Vey_editHostApi* host, U_array* args, U_symbol* setting, void (Vey_showTables::*unselect)()) {
  Vey_show* show = host->activeShow();
  if (!show) return error();
  const bool locked = at(args, 0).isTruthy();
  // The setting is written first, so a failed write leaves the selection and the menus as they
  // were.
  if (show->settings().setPerShowSetting(setting, U_val(locked)) != Ok) return error();
  // A null member pointer means that the selection is kept, as lockPositions() asks.
  if (unselect) (show->tables().*unselect)();
  host->invalidateMenus();
  return ok();
}

}  // namespace

U_val combineAsGroup(Vey_editHostApi* host, U_array* args) {
  Vey_sessionCore* session = script(host);
  const U_val name = at(args, 0);
  // The session is tested before the name, and nothing is changed when either is unusable.
  if (!session || !(name.isSymbol() || Vey_editArguments::textOf(name))) return error();
  return okOrError(session->chains().combineAsGroupNamed(name));
}

U_val renameGroup(Vey_editHostApi* host, U_array* args) {
  Vey_sessionCore* session = script(host);
  const U_val id = at(args, 0);
  const char16_t* name = Vey_editArguments::textOf(at(args, 1));
  // The id must be an integer and the name a text; otherwise the chains are not touched.
  if (!session || !id.isInt() || !name) return error();
  return okOrError(session->chains().renameGroup(id.getIntZ(), name));
}

U_val nonNullEffectiveGroupSignature(Vey_editHostApi* host, U_array* args) {
  Vey_sessionCore* session = script(host);
  if (!session) return error();
  // Anything but an integer is passed on as -1.
  const U_val sid = at(args, 0);
  U_symbol* group = nullptr;
  // A call that answers Ok may still have found no group, so the pointer is tested as well.
  if (session->chains().nonNullEffectiveGroupSignature(&group, sid.isInt() ? sid.getIntZ() : -1) != Ok || !group)
    return error();
  return U_val(group);
}

U_val lockModels(Vey_editHostApi* host, U_array* args) {
  return lock(host, args, S::modelsLockedInPlace.get(), &Vey_showTables::unselectAllModels);
}

U_val lockPositions(Vey_editHostApi* host, U_array* args) {
  return lock(host, args, S::positionsLockedInPlace.get(), nullptr);
}

U_val lockSongs(Vey_editHostApi* host, U_array* args) {
  return lock(host, args, S::songsLockedInPlace.get(), &Vey_showTables::unselectAllSongs);
}

U_val readdress(Vey_editHostApi* host, U_array* args) {
  Vey_sessionCore* session = script(host);
  if (!session) return error();
  // The clear flag wins when a blueprint override is given too. Without the flag the override must
  // be followed by a symbol.
  if (!Vey_editArguments::hasFlag(args, S::kw_clear.get())) {
    const U_val blueprint = Vey_editArguments::valueAfter(args, S::kw_blueprintOverride.get());
    return blueprint.isSymbol() ? Vey_fillDown::readdressWithBlueprint(host, blueprint.getSymbolZ()) : error();
  }
  K_table* table = session->table();
  K_rowStoreApi* store = table->rowStore();
  U_array* rows = store->rows();
  // An empty script has nothing to clear, which counts as success and makes no change to the
  // store.
  if (!rows || rows->length() == 0) return ok();
  // The rows are held while their props change: the store may rebuild its
  // array under the write.
  U_val targets = U_val::newArray();
  // Runs parallel to targets: the map at position 4 belongs to the row at position 4, so both must
  // grow together in the loop.
  U_val props = U_val::newArray();
  for (uint32_t i = 0; i < rows->length(); ++i) {
    targets.getArrayZ()->push(rows->valAtIndex(i));
    // A new map is made for each row, so no two rows are handed the same one.
    props.push(U_val::newMap({S::universe.get(), U_val(), S::section.get(), U_val(), S::moduleType.get(), U_val(),
                              S::rack.get(), U_val(), S::tube.get(), U_val(), S::railAddress.get(), U_val::newText(u""),
                              S::pinAddress.get(), U_val::newText(u"")}));
  }
  {
    // One undo step whatever the number of rows it changes.
    K_tableChangeScope scope(table);
    // Must stay inside the scope above, which groups the changes of all rows.
    store->setRowsProps(targets.getArrayZ(), props.getArrayZ(), false);
  }
  // Called after the scope has closed, when the writes are complete.
  table->invalidate(1, true, false);
  return ok();
}

}  // namespace Vey_groupCommands
