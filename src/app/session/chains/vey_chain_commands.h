// The chains editor's command table (vey_chain_commands.cpp): the commands
// on the script's selected events that call one member of
// Vey_sessionChains.
#pragma once

#include <span>

#include "app/session/core/vey_editor_command.h"

namespace Vey_chainCommands {

std::span<const Vey_editorCommand> rows();

}  // namespace Vey_chainCommands
