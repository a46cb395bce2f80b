// The editable texts of the property panels.
#include "app/props/vey_property_commands.h"

#include "app/edit/vey_edit_arguments.h"
#include "app/edit/vey_edit_host.h"
#include "app/edit/vey_edit_targets.h"
#include "app/session/properties/vey_session_properties.h"
#include "app/session/vey_session_face.h"
#include "app/show/vey_table_templates.h"
#include "u/array/u_array.h"
#include "u/value/u_symbols.h"

namespace Vey_propertyCommands {

// Symbols are compared by identity, so a text that spells a panel's name gives 0 as well. The
// write-back in Vey_setProperties picks its table through this function too, so a change here also
// changes which rows get written.
int panelTableKind(const U_val& panel) {
  U_symbol* kind = panel.isSymbol() ? panel.getSymbolZ() : nullptr;
  if (!kind) return 0;
  if (kind == S::kw_song.get()) return Vey_tables::KindSongs;
  if (kind == S::kw_model.get()) return Vey_tables::KindModels;
  if (kind == S::kw_position.get()) return Vey_tables::KindPositions;
  if (kind == S::kw_event.get()) return Vey_tables::KindScript;
  return 0;
}

U_val propertyValueEditableText(Vey_editHostApi* host, U_array* args) {
  if (!host->activeShow()) return Vey_editArguments::error();
  const int kind = panelTableKind(Vey_editArguments::at(args, 0));
  if (!kind) return U_val();
  Vey_sessionFace* session = Vey_editTargets::showSession(host, kind);
  if (!session) return Vey_editArguments::error();
  // A matched panel means args has at least one element, so the slice can start at 1. It moves the
  // sid or selection to index 0 and the key to index 1.
  U_val request(false, args->newSlice(1, args->length()));
  return session->properties().propertyValueEditableText(request.getArrayZ());
}

}  // namespace Vey_propertyCommands
