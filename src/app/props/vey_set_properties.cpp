// The write-back of the property panels. Every target row gets its own
// property list, since a rebuilt coordinates or angle text keeps the
// components the panel left alone, and those differ between rows.
#include "app/props/vey_set_properties.h"

#include <cstring>

#include "app/edit/vey_edit_arguments.h"
#include "app/edit/vey_edit_host.h"
#include "app/edit/vey_edit_targets.h"
#include "app/props/vey_property_commands.h"
#include "app/session/properties/vey_session_properties.h"
#include "app/session/vey_session_face.h"
#include "app/show/vey_table_templates.h"
#include "k/table/k_row_store_api.h"
#include "k/table/k_table.h"
#include "u/array/u_array.h"
#include "u/text/u_format.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace Vey_setProperties {
namespace {

using Vey_editArguments::textOf;

// The value panels show for a field the selected rows do not share.
bool isUnchanged(const U_val& v) {
  if (v.isSymbol()) return v.getSymbolZ() == S::undefined.get();
  const char16_t* text = textOf(v);
  return text && std::u16string_view(text) == u"undefined";
}

bool isBlank(const U_val& v) {
  const char16_t* text = textOf(v);
  if (!text) return false;
  for (; *text; ++text)
    if (*text > 0x7f || !std::strchr(" \t\r\n\f\v", char(*text))) return false;
  return true;
}

// The components of coordinates or an angle, as the panel sent them.
struct Components {
  U_symbol* keys[3];
  U_val texts[3] = {U_val::newText(u"undefined"), U_val::newText(u"undefined"), U_val::newText(u"undefined")};
  bool seen = false;
  int indexOf(U_symbol* key) const {
    for (int i = 0; i < 3; ++i)
      if (keys[i] == key) return i;
    return -1;
  }
};

U_val pair(U_symbol* key, const U_val& value) { return U_val::newArray({U_val(key), value}); }

// The row's own component text, read the way the panel shows it.
U_val currentComponent(Vey_sessionFace* session, int32_t sid, U_symbol* key, U_symbol* option) {
  U_val request = U_val::newArray({U_val(sid), U_val(key), U_val(option)});
  U_val text = session->properties().propertyValueEditableText(request.getArrayZ());
  return textOf(text) && !text.isSymbol() ? text : U_val();
}

// The pairs the row gets; a position's new name goes to newName when
// wanted.
struct PropertyList {
  U_val pairs = U_val::newArray();
  U_val newName;
};

PropertyList propertyList(Vey_sessionFace* session, int kind, int32_t sid, U_array* given, bool coordinates, bool angle,
                          bool wantName) {
  Components xyz{{S::x.get(), S::y.get(), S::z.get()}};
  Components hpr{{S::h.get(), S::p.get(), S::r.get()}};
  PropertyList out;
  U_array* list = out.pairs.getArrayZ();
  for (uint32_t i = 0; i < given->length(); ++i) {
    U_array* entry = given->arrayAtIndexZ(i);
    U_symbol* key = entry && entry->length() >= 2 ? entry->symbolAtIndexZ(0) : nullptr;
    if (!key) continue;
    const U_val value = entry->valAtIndex(1);
    Components* components = coordinates && xyz.indexOf(key) >= 0 ? &xyz
                             : angle && hpr.indexOf(key) >= 0     ? &hpr
                                                                  : nullptr;
    if (components) {
      if (textOf(value) || isUnchanged(value)) {
        components->texts[components->indexOf(key)] = value;
        components->seen = true;
      }
      continue;
    }
    const bool text = textOf(value) != nullptr && !value.isSymbol();
    if (isUnchanged(value) || !(text || value.isSymbol() || value.isBool())) continue;
    list->push(pair(key, value));
    if (wantName && kind == Vey_tables::KindPositions && key == S::position.get() && !value.isBool())
      out.newName = value;
  }

  if (xyz.seen) {
    bool complete = true;
    for (int i = 0; i < 3; ++i)
      if (isBlank(xyz.texts[i]) || isUnchanged(xyz.texts[i])) {
        xyz.texts[i] = currentComponent(session, sid, xyz.keys[i], S::kw_deconstructCoordinates.get());
        complete = complete && xyz.texts[i].isDefined();
      }
    // A row without coordinates of its own keeps what it has.
    if (complete)
      list->push(
          pair(S::coordinates.get(), U_val(false, U::format(u"~p ~p ~p", xyz.texts[0], xyz.texts[1], xyz.texts[2]))));
  }
  if (hpr.seen) {
    U_val* t = hpr.texts;
    if (isBlank(t[0]) && isBlank(t[1]) && !isBlank(t[2])) {
      // Roll alone is an angle text of its own.
      if (isUnchanged(t[2])) t[2] = currentComponent(session, sid, S::r.get(), S::kw_deconstructAngle.get());
      if (t[2].isDefined()) list->push(pair(S::angle.get(), t[2]));
    } else {
      for (int i = 0; i < 3; ++i)
        if (isUnchanged(t[i])) {
          t[i] = currentComponent(session, sid, hpr.keys[i], S::kw_deconstructAngle.get());
          if (t[i].isUndefined()) t[i] = U_val::newText(u"");
        }
      if (!(isBlank(t[0]) && isBlank(t[1]) && isBlank(t[2])))
        for (int i = 0; i < 3; ++i)
          if (isBlank(t[i])) t[i] = U_val::newText(u"0.0");
      list->push(pair(S::angle.get(), U_val(false, U::format(u"~p ~p ~p", t[0], t[1], t[2]))));
    }
  }
  return out;
}

U_symbol* keyColumnOf(int kind) {
  if (kind == Vey_tables::KindPositions) return S::position.get();
  if (kind == Vey_tables::KindModels) return S::modelRef.get();
  if (kind == Vey_tables::KindSongs) return S::songRef.get();
  return nullptr;
}

// Whether the typed name reads, through the position column, to the name
// the row holds: such a "rename" asks for nothing.
bool namesRow(Vey_sessionFace* session, U_map* row, const U_val& typed, const U_val& held) {
  uint32_t column = 0;
  const char16_t* text = typed.getWcsPermissive();
  if (!text || session->table()->columnIndexOfKey(S::position.get(), &column) != Ok) return false;
  return session->table()->cellValueFromText(row, column, text, S::kw_errorIfInvalid.get()) == held;
}

enum class Written { Ok, Missing, NameRefused };

// Writes the list to the row of the sid; a position renamed through it
// takes its references in the script and layout tables along.
Written writeRow(Vey_editHostApi* host, Vey_sessionFace* session, int kind, int32_t sid, const PropertyList& list) {
  K_rowStoreApi* store = session->table()->rowStore();
  U_map* row = nullptr;
  if (store->findRowWithSid(sid, &row) != Ok || !row) return Written::Missing;
  if (list.pairs.getArrayZ()->length() == 0) return Written::Ok;
  const U_val oldName = row->valAtKey(S::position.get());
  if (session->properties().setPropertyOfSelected(sid, list.pairs.getArrayZ(), keyColumnOf(kind)) != Ok)
    return Written::Missing;
  if (list.newName.isUndefined()) return Written::Ok;
  if (store->findRowWithSid(sid, &row) != Ok || !row) return Written::Missing;
  const U_val newName = row->valAtKey(S::position.get());
  if (newName == oldName) {
    // A name that is taken, or that does not read, leaves the position as
    // it was; its references must not move to another position.
    return namesRow(session, row, list.newName, oldName) ? Written::Ok : Written::NameRefused;
  }
  if (!oldName.isSymbol()) return Written::Ok;
  U_val from = U_val::newArray({oldName}), to = U_val::newArray({newName});
  for (int other : {Vey_tables::KindScript, Vey_tables::KindLayout})
    if (Vey_sessionFace* references = Vey_editTargets::showSession(host, other))
      references->properties().replaceValuesAtKey(from.getArrayZ(), to.getArrayZ(), S::position.get());
  return Written::Ok;
}

// The sids of the targets: the row of the sid, or the selected rows.
U_val targetSids(Vey_sessionFace* session, const U_val& given) {
  U_val sids = U_val::newArray();
  int32_t sid = -1;
  if (given.intStrict(&sid) != Ok) sid = -1;
  if (sid != -1) {
    U_map* row = nullptr;
    if (session->table()->rowStore()->findRowWithSid(sid, &row) == Ok && row) sids.getArrayZ()->push(U_val(sid));
    return sids;
  }
  U_val selected(false, session->selectedRows());
  for (uint32_t i = 0; i < selected.getArrayZ()->length(); ++i) {
    U_map* row = selected.getArrayZ()->mapAtIndexZ(i);
    int32_t own = -1;
    if (row && row->valAtKey(S::sid.get()).intStrict(&own) == Ok) sids.getArrayZ()->push(U_val(own));
  }
  return sids;
}

}  // namespace

U_val setProperties(Vey_editHostApi* host, U_array* args) {
  if (!host->activeShow()) return Vey_editArguments::error();
  const int kind = Vey_propertyCommands::panelTableKind(Vey_editArguments::at(args, 0));
  Vey_sessionFace* session = kind ? Vey_editTargets::showSession(host, kind) : nullptr;
  if (!session) return Vey_editArguments::error();
  const U_val sids = targetSids(session, Vey_editArguments::at(args, 1));
  return setPropertiesOfSids(host, kind, sids.getArrayZ(), args);
}

U_val setPropertiesOfSids(Vey_editHostApi* host, int kind, U_array* sids, U_array* args) {
  Vey_sessionFace* session = host->activeShow() ? Vey_editTargets::showSession(host, kind) : nullptr;
  const U_val given = Vey_editArguments::at(args, 2);
  if (!session || !given.isArray() || given.getArrayZ()->isString()) return Vey_editArguments::error();
  if (!sids || sids->length() == 0) return Vey_editArguments::error();
  const bool coordinates = Vey_editArguments::hasFlag(args, S::kw_reconstructCoordinates.get());
  const bool angle = Vey_editArguments::hasFlag(args, S::kw_reconstructAngle.get());

  K_table* table = session->table();
  K_rowStoreApi* store = table->rowStore();
  K_tableChangeScope scope(table);
  const int before = store->numUndoSteps();
  Written written = Written::Ok;
  for (uint32_t i = 0; i < sids->length() && written == Written::Ok; ++i) {
    int32_t sid = -1;
    if (sids->valAtIndex(i).intStrict(&sid) != Ok) sid = -1;
    const PropertyList list = propertyList(session, kind, sid, given.getArrayZ(), coordinates, angle, i == 0);
    written = writeRow(host, session, kind, sid, list);
  }
  const int recorded = store->numUndoSteps() - before;
  if (recorded > 1) store->combineUndoSteps(uint32_t(recorded));
  if (written == Written::Ok) return Vey_editArguments::ok();
  // Half a panel's edit is no edit: what was written goes back.
  if (recorded > 0) table->undo();
  return Vey_editArguments::error();
}

}  // namespace Vey_setProperties
