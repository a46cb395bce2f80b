// A show of real edit sessions whose tables format and read their cells with
// the built-in column functions, for the property fields and panels, and the
// application's part of the round trip: what its setProperties and
// propertyValueEditableText handlers do with a session's operations.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/session/vey_edit_session.h"
#include "app/show/vey_show.h"
#include "app/show/vey_table_templates.h"
#include "k/dom/k_platform_script_functions.h"
#include "k/table/k_row_store_api.h"
#include "k/table/k_table.h"
#include "session/session_test_support.h"
#include "show/show_doubles.h"
#include "test_support.h"
#include "u/array/u_array.h"
#include "u/script/u_evaluator.h"
#include "u/text/u_reader.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

struct PropertyShowApp : RecordingApp {
  Vey_editSessionApi* newEditSession(const Vey_editSessionParams& params) override {
    return new Vey_editSession(params);
  }
};

// The show with its sessions; rows are added per table, all unselected.
struct PropertyShow {
  U_evaluator evaluator;
  PropertyShowApp app;
  std::unique_ptr<Vey_show> show;

  PropertyShow() {
    installPlatformScriptFunctions(&evaluator);
    app.evaluator_ = &evaluator;
    show = std::make_unique<Vey_show>(&app, 0, 0, nullptr);
    show->refreshScriptContexts(false, false);
  }
  ~PropertyShow() { show.reset(); }
  PropertyShow(const PropertyShow&) = delete;
  PropertyShow& operator=(const PropertyShow&) = delete;

  Vey_editSession* session(U_symbol* table) {
    return static_cast<Vey_editSession*>(show->tables().editSessionOfTable(table));
  }
  Vey_editSession* script() { return session(S::script.get()); }
  Vey_editSession* positions() { return session(S::positions.get()); }
  Vey_editSession* models() { return session(S::models.get()); }
  Vey_editSession* songs() { return session(S::songs.get()); }
  Vey_editSession* layout() { return session(S::layout.get()); }
  Vey_editSession* parts() { return session(S::parts.get()); }
  Vey_editSession* blueprints() { return session(S::blueprints.get()); }
  K_rowStoreApi* store(Vey_editSession* s) { return s->table()->rowStore(); }

  void add(Vey_editSession* s, const char16_t* rows) {
    U_val list = U::read(rows);
    REQUIRE(list.isArray());
    if (list.getArrayZ()->length() == 0) return;
    REQUIRE(s->addRows(list.getArrayZ(), false) == Ok);
    store(s)->unselectAllRows();
  }
  void select(Vey_editSession* s, std::initializer_list<uint32_t> indexes) { selectStoredRows(store(s), indexes); }
  int32_t sid(Vey_editSession* s, uint32_t i) { return storedRowSid(store(s), i); }
  U_map* row(Vey_editSession* s, uint32_t i) { return storedRow(store(s), i); }
};

// What the application does with a confirmed panel: for each selected row
// of the table, the component fields x y z (h p r) become one coordinates
// (angle) text, a component left blank or "undefined" keeping the row's
// value, and the wrapper of the table sets the edits; after a position's
// stored name changed, the script and layout tables rename their
// references. The steps of the rows become one undo step.
struct SetPropertiesDouble {
  PropertyShow& f;

  // The value text of a component as the application asks for it.
  std::u16string componentText(Vey_editSession* s, int32_t sid, U_symbol* component, U_symbol* option) {
    U_val text = s->properties().propertyValueEditableText(
        U_val::newArray({U_val(sid), U_val(component), U_val(option)}).getArrayZ());
    const char16_t* t = text.isSymbol() ? nullptr : text.getWcsPermissive();
    return t ? t : u"";
  }

  // The edits for one row: plain pairs as they are, components joined.
  U_val rowEdits(Vey_editSession* s, int32_t sid, U_array* answers) {
    U_val edits = U_val::newArray();
    struct Group {
      const U_symbolConstant *a, *b, *c;
      const U_symbolConstant& column;
      const U_symbolConstant& option;
    };
    const Group groups[] = {{&S::x, &S::y, &S::z, S::coordinates, S::kw_deconstructCoordinates},
                            {&S::h, &S::p, &S::r, S::angle, S::kw_deconstructAngle}};
    for (const Group& g : groups) {
      std::u16string joined;
      bool any = false;
      for (const U_symbolConstant* c : {g.a, g.b, g.c}) {
        std::u16string piece;
        for (uint32_t i = 0; i < answers->length(); ++i)
          if (U_array* pair = answers->arrayAtIndexZ(i); pair && pair->symbolAtIndexZ(0) == c->get()) {
            any = true;
            const char16_t* t = pair->valAtIndex(1).getWcsPermissive();
            piece = t ? t : u"";
          }
        if (piece.empty() || piece == u"undefined") piece = componentText(s, sid, c->get(), g.option.get());
        joined += (joined.empty() ? u"" : u" ") + piece;
      }
      if (any) edits.push(U_val::newArray({U_val(g.column.get()), U_val::newText(joined.c_str())}));
    }
    for (uint32_t i = 0; i < answers->length(); ++i) {
      U_array* pair = answers->arrayAtIndexZ(i);
      U_symbol* key = pair ? pair->symbolAtIndexZ(0) : nullptr;
      bool component = false;
      for (const U_symbolConstant* c : {&S::x, &S::y, &S::z, &S::h, &S::p, &S::r}) component |= c->get() == key;
      if (key && !component) edits.push(U_val(true, pair));
    }
    return edits;
  }

  // answers: [[key text] ...] of the confirmed form. Answers ok or error.
  U_symbol* setProperties(U_symbol* table, U_array* answers) {
    Vey_editSession* s = table == S::kw_event.get()      ? f.script()
                         : table == S::kw_position.get() ? f.positions()
                         : table == S::kw_model.get()    ? f.models()
                         : table == S::kw_song.get()     ? f.songs()
                                                         : nullptr;
    if (!s) return S::error.get();
    K_rowStoreApi* store = f.store(s);
    const int steps = store->numUndoSteps();
    U_val selected(false, s->selectedRows());
    for (uint32_t i = 0; i < selected.getArrayZ()->length(); ++i) {
      U_map* row = selected.getArrayZ()->mapAtIndexZ(i);
      int32_t sid = 0;
      if (row->valAtKey(S::sid.get()).intStrict(&sid) != Ok) continue;
      U_val edits = rowEdits(s, sid, answers);
      U_val oldName = row->valAtKey(S::position.get());
      U_val refused = U_val::newArray();
      if (s == f.script()) s->properties().setPropertyOfSelectedEvent(sid, edits.getArrayZ());
      else if (s == f.positions())
        s->properties().setPropertyOfSelectedPosition(sid, edits.getArrayZ(), refused.getArrayZ());
      else if (s == f.models()) s->properties().setPropertyOfSelectedModel(sid, edits.getArrayZ(), refused.getArrayZ());
      else s->properties().setPropertyOfSelectedSong(sid, edits.getArrayZ(), refused.getArrayZ());
      U_val newName = row->valAtKey(S::position.get());
      const bool renamed =
          s == f.positions() && refused.getArrayZ()->indexOf(U_val(S::position.get())) < 0 && !(oldName == newName);
      if (renamed)
        for (Vey_editSession* other : {f.script(), f.layout()})
          other->properties().replaceValuesAtKey(U_val::newArray({oldName}).getArrayZ(),
                                                 U_val::newArray({newName}).getArrayZ(), S::position.get());
    }
    const int made = store->numUndoSteps() - steps;
    if (made > 1) store->combineUndoSteps(uint32_t(made));
    return S::ok.get();
  }

  // K_propertyValueEditableTextApi: [table-keyword sid key option...].
  U_val propertyValueEditableText(U_array* args) {
    U_symbol* table = args ? args->symbolAtIndexZ(0) : nullptr;
    Vey_editSession* s = table == S::kw_event.get()      ? f.script()
                         : table == S::kw_position.get() ? f.positions()
                         : table == S::kw_model.get()    ? f.models()
                         : table == S::kw_song.get()     ? f.songs()
                                                         : nullptr;
    if (!s) return U_val(S::error.get());
    U_val request(false, args->newSlice(1, args->length()));
    return s->properties().propertyValueEditableText(request.getArrayZ());
  }
};
