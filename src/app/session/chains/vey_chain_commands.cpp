// The chains editor's command table: one row per command on the script's
// selected events, each calling one member of Vey_sessionChains (see
// core/vey_editor_command.h). The group commands that name a group read
// their id first, so they stay with the forwarding commands.
#include "app/session/chains/vey_chain_commands.h"

#include "app/session/chains/vey_session_chains.h"
#include "app/session/core/vey_session_core.h"
#include "app/show/vey_table_templates.h"

namespace Vey_chainCommands {

namespace {

using Vey_tables::KindScript;

template <auto Member>
U_val chains(Vey_sessionCore& session, U_array* args) {
  return Vey_editorCommands::safeEditorCommand<&Vey_sessionCore::chains, Member>(session, args);
}

using C = Vey_sessionChains;

// clang-format off
const Vey_editorCommand kRows[] = {
    {u"breakApartChain", KindScript, chains<&C::breakApartChain>},
    {u"combineAsChain",  KindScript, chains<&C::combineAsChain>},
};
// clang-format on

}  // namespace

std::span<const Vey_editorCommand> rows() { return kRows; }

}  // namespace Vey_chainCommands
