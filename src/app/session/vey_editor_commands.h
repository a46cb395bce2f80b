// The editors' command tables gathered (see core/vey_editor_command.h): the
// lookup of a command by name, which the built-ins' forwarding and the
// application command use, and every row, for the menu items and the
// checks.
#pragma once

#include <vector>

#include "app/session/core/vey_editor_command.h"

class U_symbol;

namespace Vey_editorCommands {

// The row of the name, or null.
const Vey_editorCommand* find(const char16_t* name);
// The row of an application command's keyword (:name), or null; a plain
// symbol is no command's keyword.
const Vey_editorCommand* findKeyword(U_symbol* keyword);
// Every row of every table, table by table in their order.
std::vector<const Vey_editorCommand*> all();

}  // namespace Vey_editorCommands
