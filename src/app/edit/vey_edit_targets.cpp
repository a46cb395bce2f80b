// The targets of the edit commands.
#include "app/edit/vey_edit_targets.h"

#include <vector>

#include "app/edit/vey_edit_host.h"
#include "app/session/vey_session_face.h"
#include "app/show/vey_represented_rows.h"
#include "app/show/vey_show.h"
#include "app/show/vey_table_templates.h"
#include "k/table/k_row_store_api.h"
#include "u/array/u_array.h"
#include "u/base/u_base.h"
#include "u/value/u_symbols.h"

namespace Vey_editTargets {

namespace {

// Resolves a table number, symbol, list of names, selection or row count to an edit session.
// Nearly all paths end in showSession, which checks the show and the kind; only the parts of
// another active collection come straight from the host. Nothing is cached, so an answer follows
// the show that is active at the call. Where several tables could fit, the order of the kinds in
// the loop decides.
bool hasSelection(Vey_sessionFace* session) {
  return session && session->table() && session->table()->rowStore()->numSelectedRows() > 0;
}

}  // namespace

Vey_sessionFace* showSession(Vey_editHostApi* host, int kind) {
  Vey_show* show = host->activeShow();
  if (!show || kind < 1 || kind > Vey_tables::kNumKinds) return nullptr;
  // The cast gives null both for no session and for one of another class, so callers have a single
  // case to test.
  return dynamic_cast<Vey_sessionFace*>(show->tables().session(kind));
}

Vey_sessionCore* showCore(Vey_editHostApi* host, int kind) { return showSession(host, kind); }

Vey_sessionCore* coreByNumber(Vey_editHostApi* host, int32_t number, bool allowSelectionTable) {
  return editSessionByNumber(host, number, allowSelectionTable);
}

Vey_sessionFace* editSessionByNumber(Vey_editHostApi* host, int32_t number, bool allowSelectionTable) {
  if (number >= Vey_tables::KindScript && number <= Vey_tables::KindCamera) return showSession(host, number);
  if (number == Vey_tables::KindParts) {
    // Number 9 depends on the active collection: with 2 it is the show's own parts session, with 7
    // the session of that collection.
    if (host->activePartsCollectionId() == 2) return showSession(host, Vey_tables::KindParts);
    return dynamic_cast<Vey_sessionFace*>(host->activePartsSession());
  }
  if (number == kSelectionTable && allowSelectionTable) return editSessionWithSelection(host);
  return nullptr;
}

// With rows selected in both positions and songs, songs win. Selections in the other five tables
// are not looked at.
Vey_sessionFace* editSessionWithSelection(Vey_editHostApi* host) {
  for (int kind : {Vey_tables::KindScript, Vey_tables::KindSongs, Vey_tables::KindPositions, Vey_tables::KindModels})
    if (Vey_sessionFace* session = showSession(host, kind); hasSelection(session)) return session;
  return nullptr;
}

Vey_sessionFace* showEditSessionOfTable(Vey_editHostApi* host, U_symbol* table) {
  const int kind = table ? Vey_tables::sessionKindFromTableName(table) : 0;
  // A null symbol becomes kind 0 and is refused here, as is parts, kind 9.
  if (kind < Vey_tables::KindScript || kind > Vey_tables::KindCamera) return nullptr;
  return showSession(host, kind);
}

// The loop's order counts, not the array's: models followed by songs gives songs. The first table
// named ends the search, even when its session is null.
Vey_sessionFace* editSessionOfFirstTableNamed(Vey_editHostApi* host, U_array* tables) {
  for (int kind : {Vey_tables::KindScript, Vey_tables::KindSongs, Vey_tables::KindPositions, Vey_tables::KindModels})
    if (tables && tables->indexOf(U_val(Vey_tables::tableNameFromSessionKind(kind))) >= 0)
      return showSession(host, kind);
  return nullptr;
}

size_t numRepresented(Vey_editHostApi* host, int kind) {
  Vey_show* show = host->activeShow();
  if (!show) return 0;
  int generation = 0;
  switch (kind) {
    case Vey_tables::KindScript: {
      const std::vector<Vey_representedEvent*>* rows = nullptr;
      // A failed status or a null list counts as no rows.
      return show->representedEvents(&rows, &generation) == Ok && rows ? rows->size() : 0;
    }
    case Vey_tables::KindPositions: {
      const std::vector<Vey_representedPosition*>* rows = nullptr;
      return show->representedPositions(&rows, &generation) == Ok && rows ? rows->size() : 0;
    }
    case Vey_tables::KindModels: {
      const std::vector<Vey_representedModel*>* rows = nullptr;
      return show->representedModels(&rows, &generation) == Ok && rows ? rows->size() : 0;
    }
    case Vey_tables::KindSongs: {
      const std::vector<Vey_representedSong*>* rows = nullptr;
      return show->representedSongs(&rows, &generation) == Ok && rows ? rows->size() : 0;
    }
    default: return 0;
  }
}

// Positions and models come before songs here, unlike in the selection search.
Vey_sessionFace* firstEditSessionWithRows(Vey_editHostApi* host) {
  for (int kind : {Vey_tables::KindScript, Vey_tables::KindPositions, Vey_tables::KindModels, Vey_tables::KindSongs})
    if (numRepresented(host, kind) > 0) return showSession(host, kind);
  return nullptr;
}

}  // namespace Vey_editTargets
