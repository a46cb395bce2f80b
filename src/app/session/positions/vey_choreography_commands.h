// The choreography editor's command table (vey_choreography_commands.cpp):
// the commands on the script's selected events that call one member of
// Vey_sessionChoreography.
#pragma once

#include <span>

#include "app/session/core/vey_editor_command.h"

namespace Vey_choreographyCommands {

std::span<const Vey_editorCommand> rows();

}  // namespace Vey_choreographyCommands
