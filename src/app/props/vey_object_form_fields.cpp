// The show's dialog forms and property panels by kind.
#include "app/props/vey_object_form_fields.h"

#include <string>

#include "app/edit/vey_edit_arguments.h"
#include "app/edit/vey_edit_host.h"
#include "app/edit/vey_edit_targets.h"
#include "app/session/properties/vey_session_properties.h"
#include "app/session/vey_session_face.h"
#include "app/show/vey_show.h"
#include "app/show/vey_table_templates.h"
#include "u/array/u_array.h"
#include "u/value/u_symbols.h"

using Vey_editArguments::at;
using Vey_editArguments::error;
using Vey_editArguments::hasFlag;
using Vey_editArguments::textOf;
using Vey_editArguments::valueAfter;

namespace Vey_objectFormFields {

namespace {

// A name given as a text, a text array or a symbol (null for none).
const char16_t* nameText(const U_val& value) {
  // A symbol is tested first and gives its own name; other values are left to textOf().
  if (value.isSymbol()) return value.getSymbolZ()->name_;
  return textOf(value);
}

U_val printForm(Vey_show* show, U_symbol* kind, U_array* args) {
  const U_val table = valueAfter(args, S::kw_windowType.get());
  // Without a window type symbol the form is made for the script table.
  U_symbol* windowType = table.isSymbol() ? table.getSymbolZ() : S::script.get();
  const char16_t* name = textOf(valueAfter(args, S::kw_name.get()));
  if (kind == S::kw_report.get()) return show->reportFormFields(name, windowType);
  if (kind == S::kw_labels.get()) return show->labelFormFields(name, windowType);
  // The diagram needs no test of its own, because showFormFields() lets just the three print kinds
  // through.
  return show->diagramFormFields(name, windowType);
}

U_val panel(Vey_editHostApi* host, U_symbol* kind, const U_val& sid) {
  struct Panel {
    // Held as a reference to the constant and resolved with get() at lookup, so the table stores
    // no symbol pointer.
    const U_symbolConstant& kind;
    int table;
    // The builder is a member function pointer, so a further panel kind needs one more row in the
    // table and no new branch.
    U_val (Vey_sessionProperties::*build)(int32_t);
  };
  static const Panel kPanels[] = {
      {S::kw_position, Vey_tables::KindPositions, &Vey_sessionProperties::positionsSelectedPanel},
      {S::kw_model, Vey_tables::KindModels, &Vey_sessionProperties::modelsSelectedPanel},
      {S::kw_song, Vey_tables::KindSongs, &Vey_sessionProperties::songsSelectedPanel},
      {S::kw_event, Vey_tables::KindScript, &Vey_sessionProperties::eventsSelectedPanel},
  };
  for (const Panel& p : kPanels) {
    // The kind is matched before the sid is looked at. A known kind without an integer sid ends in
    // an error at once and tries no further rows.
    if (p.kind.get() != kind) continue;
    if (!sid.isInt()) return error();
    Vey_sessionFace* session = Vey_editTargets::showSession(host, p.table);
    // The builder runs on the properties of the session that belongs to the row's table, so each
    // table and builder must be paired correctly.
    return session ? (session->properties().*p.build)(sid.getIntZ()) : error();
  }
  // Reached when no row has the kind, which makes this the answer for unknown form kinds as well.
  return error();
}

}  // namespace

// The blueprint flag wins over the fill-down flag: both together give 0, fill-down alone gives 2
// and neither gives 1.
int readdressMode(U_array* args) {
  if (hasFlag(args, S::kw_forBlueprint.get())) return 0;
  return hasFlag(args, S::kw_fillDownConstraints.get()) ? 2 : 1;
}

U_val showFormFields(Vey_editHostApi* host, U_array* args) {
  Vey_show* show = host->activeShow();
  const U_val kindValue = at(args, 0);
  // A form needs a show and a kind symbol, so a kind given as text is an error.
  if (!show || !kindValue.isSymbol()) return error();
  U_symbol* kind = kindValue.getSymbolZ();
  if (kind == S::kw_readdress.get()) {
    const int mode = readdressMode(args);
    // The name is read in blueprint mode and stays null in the other two, while the phrase is read
    // in all three.
    const char16_t* name = mode == 0 ? nameText(valueAfter(args, S::kw_name.get())) : nullptr;
    const char16_t* phrase = textOf(valueAfter(args, S::kw_fatFilterPhrase.get()));
    return show->readdressFormFields(mode, phrase, name);
  }
  if (kind == S::kw_report.get() || kind == S::kw_labels.get() || kind == S::kw_diagram.get())
    return printForm(show, kind, args);
  // Every remaining kind goes to the panels with the second argument as its sid, and panel()
  // rejects those it does not know.
  return panel(host, kind, at(args, 1));
}

}  // namespace Vey_objectFormFields
