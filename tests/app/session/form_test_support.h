// What the tests of the operation forms and their dialogs share: a show of
// real sessions with the real firing catalogue, events added and selected,
// reading a form's fields by key, and the dialog the dialog layer builds
// from a form, whose nodes are found by class and whose events go to the
// script session's dialog handler.
#pragma once

#include <catch.hpp>

#include <string>

#include "app/addressing/vey_firing_catalogue.h"
#include "app/show/vey_table_templates.h"
#include "k/dialog/k_dialog_window.h"
#include "k/dom/k_dom_api.h"
#include "session/real_show_fixture.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

namespace form_test {

inline U_symbol* sym(const char* name) { return U::internSymbolFromChars(name); }

inline std::string textOf(const U_val& v) {
  if (v.isSymbol()) return nameOf(v.getSymbolZ());
  const char16_t* t = v.stringOrArrayStringBuffer();
  return t ? u8(t) : stringified(v);
}

inline U_array* fieldOf(const U_val& fields, const char* key) {
  for (uint32_t i = 0; fields.isArray() && i < fields.getArrayZ()->length(); ++i) {
    U_array* f = fields.getArrayZ()->arrayAtIndexZ(i);
    if (f && f->symbolAtIndexZ(0) == sym(key)) return f;
  }
  return nullptr;
}

// The field with that class (read-only fields have no key of their own).
inline U_array* fieldOfClass(const U_val& fields, const char* cls) {
  for (uint32_t i = 0; fields.isArray() && i < fields.getArrayZ()->length(); ++i) {
    U_array* f = fields.getArrayZ()->arrayAtIndexZ(i);
    for (uint32_t k = 3; f && k + 1 < f->length(); ++k)
      if (f->symbolAtIndexZ(k) == S::kw_class.get() && f->symbolAtIndexZ(k + 1) == sym(cls)) return f;
  }
  return nullptr;
}

// What follows the keyword in the field (true for a keyword at the end);
// undefined without it.
inline U_val option(U_array* f, const U_symbolConstant& k) {
  for (uint32_t i = 3; f && i < f->length(); ++i)
    if (f->symbolAtIndexZ(i) == k.get()) return i + 1 < f->length() ? f->valAtIndex(i + 1) : U_val(true);
  return U_val();
}

// The keys of the fields in order, one blank between.
inline std::string keysOf(const U_val& fields) {
  std::string out;
  for (uint32_t i = 0; fields.isArray() && i < fields.getArrayZ()->length(); ++i)
    out += (i ? " " : "") + nameOf(fields.getArrayZ()->arrayAtIndexZ(i)->symbolAtIndexZ(0));
  return out;
}

inline bool isError(const U_val& v) { return v.isSymbol() && v.getSymbolZ() == S::error.get(); }

struct FormShow : RealShow {
  Vey_firingCatalogue catalogue;
  explicit FormShow(K_platformApi* platform = nullptr) : RealShow(platform) { app.addresserInUse = &catalogue; }
  Vey_editSession* script() { return session(Vey_tables::KindScript); }
  // Rows in the value text form, all of them selected.
  void addSelected(const std::u16string& rows) {
    add(Vey_tables::KindScript, rows.c_str());
    selectAll();
  }
  void selectAll() {
    K_rowStoreApi* s = store(Vey_tables::KindScript);
    s->unselectAllRows();
    for (uint32_t i = 0; i < s->rows()->length(); ++i) s->selectRow(s->rows()->mapAtIndexZ(i));
  }
  // n events at position P, one per second from 1 s, selected.
  void addTimedEvents(int n) {
    std::u16string rows = u"[";
    for (int i = 0; i < n; ++i) {
      std::string t = "{[position P] [actionTime " + std::to_string(1000 * (i + 1)) + "]} ";
      rows += std::u16string(t.begin(), t.end());
    }
    addSelected(rows + u"]");
  }
  void setting(const char* name, const char16_t* value) {
    std::u16string row = u"[{[settingName " + std::u16string(name, name + std::char_traits<char>::length(name)) +
                         u"] [settingValue " + value + u"]}]";
    add(Vey_tables::KindPerShowSettings, row.c_str());
  }
  U_val form(const char* keyword) {
    U_val args = U_val::newArray({U_val(U::internSymbolFromChars((std::string(":") + keyword).c_str()))});
    U_val out;
    U_val answer = script()->forms().operationFormFields(&out, args.getArrayZ());
    CHECK(U_val::equalDeep(answer, out));
    return out;
  }
};

// The dialog of a form, as the dialog layer builds it.
struct Dialog {
  FormShow& f;
  K_domApi dom;
  Dialog(FormShow& show, const U_val& fields) : f(show), dom(show.app.platform()) {
    REQUIRE(fields.isArray());
    U_val options = U_val::newArray({U_val::newText(u"||Dialog"), U_val(S::kw_formFields.get()), fields});
    U_val kml = K_dialog::newDialogKml(&f.evaluator, options.getArrayZ());
    U_map* root = dom.newNodeFromKml(kml, false);
    REQUIRE(root);
    dom.setDocument(root, true);
    K_domApi::releaseNode(&root);
  }
  U_map* node(const char* cls) {
    U_map* found = dom.findNodeWithClass(nullptr, sym(cls));
    REQUIRE(found);
    return found;
  }
  void set(const char* cls, const U_val& value) { dom.setAttribute(node(cls), S::value.get(), value); }
  void type(const char* cls, const char16_t* text) { set(cls, U_val::newText(text)); }
  // An input event on the node of the class, for the dialog.
  void event(const char* cls, const U_symbolConstant& dialog) {
    U_val e = U_val::newMap(S::deepestHandlerNode.get(), U_val(node(cls)));
    U_val args = U_val::newArray({e, U_val(dialog.get())});
    CHECK(f.script()->handleDomEventOptionalArgs(args.getArrayZ()) == U_val(true));
  }
  void typeAndNotify(const char* cls, const char16_t* text, const U_symbolConstant& dialog) {
    type(cls, text);
    event(cls, dialog);
  }
  std::string value(const char* cls) {
    U_val v;
    nodeAttribute(node(cls), S::value.get(), &v);
    return textOf(v);
  }
  U_val attribute(const char* cls, U_symbol* name) {
    U_val v;
    nodeAttribute(node(cls), name, &v);
    return v;
  }
  // The text a node shows (a read-only field's, a selector's label).
  std::string shown(const char* cls) {
    U_map* text = dom.findTextNode(node(cls));
    return text ? textOf(text->valAtKey(S::data.get())) : "";
  }
  void check(const char* cls, bool checked) {
    dom.addClass(node(cls), checked ? S::checked.get() : S::unchecked.get());
    dom.removeClass(node(cls), checked ? S::unchecked.get() : S::checked.get());
  }
};

}  // namespace form_test
