// The timing editor's command table (vey_timing_commands.cpp): the commands
// on the script's selected events that call one member of Vey_sessionTiming.
#pragma once

#include <span>

#include "app/session/core/vey_editor_command.h"

namespace Vey_timingCommands {

std::span<const Vey_editorCommand> rows();

}  // namespace Vey_timingCommands
