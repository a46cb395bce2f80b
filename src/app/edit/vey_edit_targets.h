// The targets of the edit commands: the edit sessions of the active show's
// tables (or of the active effects collection) by table number, by table
// symbol, by the selection they hold and by the rows they represent. Each
// answers null when nothing fits; the command then answers error. Table
// numbers: script 1, layout 2, positions 3, models 4, songs 5, blueprints
// 6, perShowSettings 7, camera 8, parts 9 and 10 for the table that holds
// the selection.
#pragma once

#include <cstdint>

#include "u/value/u_val.h"

class Vey_editHostApi;
class Vey_sessionFace;
class Vey_editSessionApi;
class Vey_sessionCore;

namespace Vey_editTargets {

// The number that stands for the table holding the selection.
constexpr int32_t kSelectionTable = 10;

// The active show's session of the kind (1 to 9) as an edit session; null
// without a show.
Vey_sessionFace* showSession(Vey_editHostApi* host, int kind);
// The same sessions as the face their editors see, for the commands that
// need no more of them.
Vey_sessionCore* showCore(Vey_editHostApi* host, int kind);
Vey_sessionCore* coreByNumber(Vey_editHostApi* host, int32_t number, bool allowSelectionTable);
// 1 to 8 the active show's session of that kind; 9 the show's own parts
// session while collection 2 is active, else the active collection's; 10
// (only when allowSelectionTable) editSessionWithSelection.
Vey_sessionFace* editSessionByNumber(Vey_editHostApi* host, int32_t number, bool allowSelectionTable);
// The first of the script, songs, positions and models sessions whose store
// has a selected row.
Vey_sessionFace* editSessionWithSelection(Vey_editHostApi* host);
// The active show's session of the table symbol (script, positions,
// models, perShowSettings, blueprints, camera, songs, layout); no effects
// collection.
Vey_sessionFace* showEditSessionOfTable(Vey_editHostApi* host, U_symbol* table);
// The session of the first of script, songs, positions and models (in that
// order) that the array holds.
Vey_sessionFace* editSessionOfFirstTableNamed(Vey_editHostApi* host, U_array* tables);
// The first of the script, positions, models and songs sessions that
// represents any rows.
Vey_sessionFace* firstEditSessionWithRows(Vey_editHostApi* host);
// The number of rows the show represents in the kind's table (0 for the
// other kinds or without a show).
size_t numRepresented(Vey_editHostApi* host, int kind);

}  // namespace Vey_editTargets
