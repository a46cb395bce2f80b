// Undo and redo on the show's or the collection's history.
#include "app/props/vey_history_commands.h"

#include "app/edit/vey_edit_arguments.h"
#include "app/edit/vey_edit_host.h"
#include "app/edit/vey_edit_selection.h"
#include "app/edit/vey_edit_targets.h"
#include "app/show/vey_edit_session_api.h"
#include "app/show/vey_show.h"
#include "app/show/vey_table_templates.h"
#include "k/table/k_table.h"
#include "u/array/u_array.h"
#include "u/base/u_base.h"
#include "u/script/u_evaluator.h"

namespace Vey_historyCommands {

namespace {

// Maps a command's table number to a history, finds the table that runs it, and lets that table
// undo or redo. undo() and redo() both go through step(), which clears the box and table
// selections before the history moves. Collection id 2 stands for the show's own parts, so it
// yields no collection session here, and those parts are handled with the show's history instead.
Vey_editSessionApi* collectionSession(Vey_editHostApi* host) {
  return host->activePartsCollectionId() == 2 ? nullptr : host->activePartsSession();
}

void step(Vey_editHostApi* host, U_evaluator* evaluator, U_array* args, bool redo) {
  U_val number = Vey_editArguments::at(args, 0);
  // No number means 0, the default history. Another non-integer becomes -1, which
  // historyKindOfTable() maps to no history and so to an error.
  const int32_t table = number.isUndefined() ? 0 : number.isInt() ? number.getIntZ() : -1;
  const int kind = historyKindOfTable(host, table);
  K_table* history = kind ? historyTable(host, kind) : nullptr;
  if (!history) {
    evaluator->setValue(Vey_editArguments::error());
    return;
  }
  // Both calls come before the step because the second one looks at the step that is next. Once it
  // had run, a different step would be next.
  clearBoxSelections(host, kind);
  Vey_editSelection::unselectTablesOfNextUndoStep(host, kind, redo);
  if (redo) history->interfaces().redoForScript(evaluator, args);
  else history->interfaces().undoForScript(evaluator, args);
}

}  // namespace

int historyKindOfTable(Vey_editHostApi* host, int32_t number) {
  const bool show = host->activeShow() != nullptr;
  const bool collection = collectionSession(host) != nullptr;
  // The show takes precedence: with a show and a collection both open, number 0 picks the show's
  // history.
  if (number == 0) return show ? kShowHistory : collection ? kCollectionHistory : 0;
  // The parts number is settled on its own because its owner depends on the active collection.
  if (number == Vey_tables::KindParts) {
    if (host->activePartsCollectionId() == 2) return show ? kShowHistory : 0;
    return collection ? kCollectionHistory : 0;
  }
  // The range test relies on the kinds from script to camera being numbered without a foreign
  // table between them.
  if ((number >= Vey_tables::KindScript && number <= Vey_tables::KindCamera) ||
      number == Vey_editTargets::kSelectionTable)
    return show ? kShowHistory : 0;
  return 0;
}

// A kind whose owner is missing leaves the session null, and so does an unknown kind, so the
// caller gets null and not a table of the other history.
K_table* historyTable(Vey_editHostApi* host, int kind) {
  Vey_editSessionApi* session = nullptr;
  if (kind == kShowHistory && host->activeShow())
    session = host->activeShow()->tables().session(Vey_tables::KindScript);
  if (kind == kCollectionHistory) session = collectionSession(host);
  return session ? session->table() : nullptr;
}

int clearBoxSelections(Vey_editHostApi* host, int kind) {
  if (kind == kCollectionHistory) {
    Vey_editSessionApi* session = collectionSession(host);
    if (!session || !session->table()) return 1;
    // The collection history covers one table, so a single box is switched off.
    session->table()->setBoxActive(false);
    return Ok;
  }
  Vey_show* show = host->activeShow();
  if (kind != kShowHistory || !show) return 1;
  // clang-format off
  static const int kTables[] = {
      Vey_tables::KindScript, Vey_tables::KindLayout, Vey_tables::KindPositions, Vey_tables::KindModels,
      Vey_tables::KindSongs, Vey_tables::KindBlueprints, Vey_tables::KindPerShowSettings, Vey_tables::KindCamera,
      Vey_tables::KindParts};
  // clang-format on
  for (int table : kTables)
    if (Vey_editSessionApi* session = show->tables().session(table); session && session->table())
      session->table()->setBoxActive(false);
  // Tables without a session are skipped and do not turn the answer into a failure.
  return Ok;
}

// Both commands differ just in the flag, which also tells the unselecting which direction the step
// goes.
void undo(Vey_editHostApi* host, U_evaluator* evaluator, U_array* args) { step(host, evaluator, args, false); }

void redo(Vey_editHostApi* host, U_evaluator* evaluator, U_array* args) { step(host, evaluator, args, true); }

}  // namespace Vey_historyCommands
