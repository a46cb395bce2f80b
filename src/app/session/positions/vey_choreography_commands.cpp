// The choreography editor's command table: one row per command on the
// script's selected events, each calling one member of
// Vey_sessionChoreography (see core/vey_editor_command.h). The angle
// operations and the fan form read keywords into the member's values, so
// they stay with the forwarding commands.
#include "app/session/positions/vey_choreography_commands.h"

#include "app/session/core/vey_session_core.h"
#include "app/session/positions/vey_session_choreography.h"
#include "app/show/vey_table_templates.h"

namespace Vey_choreographyCommands {

namespace {

using Vey_tables::KindScript;

template <auto Member>
U_val choreography(Vey_sessionCore& session, U_array* args) {
  return Vey_editorCommands::safeEditorCommand<&Vey_sessionCore::choreography, Member>(session, args);
}

using C = Vey_sessionChoreography;

// clang-format off
const Vey_editorCommand kRows[] = {
    {u"fanOut",                        KindScript, choreography<&C::fanOut>},
    {u"makeFlightsIntoFansFormFields", KindScript, choreography<&C::makeFlightsIntoFansFormFields>},
};
// clang-format on

}  // namespace

std::span<const Vey_editorCommand> rows() { return kRows; }

}  // namespace Vey_choreographyCommands
