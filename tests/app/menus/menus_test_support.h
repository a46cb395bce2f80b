// What the session menus' tests share: the recording application, admin
// mode for a scope, and the menus over them with lookups by id.
#pragma once

#include <catch.hpp>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/menus/vey_session_menus.h"
#include "menu_host_double.h"
#include "u/text/u_reader.h"
#include "u/text/u_writer.h"
#include "u/value/u_intern.h"

namespace menusTest {

inline U_symbol* sym(const char16_t* name) { return U::internSymbol(name); }

// Null gives an empty string. Each code unit from 128 up becomes one question mark, so a character
// outside the basic plane gives two.
inline std::string narrow(const char16_t* text) {
  std::string out;
  for (const char16_t* p = text; p && *p; ++p) out.push_back(*p < 128 ? static_cast<char>(*p) : '?');
  return out;
}

inline std::string printed(const U_val& value) {
  U_array* text = U::newStringifiedText(value);
  return U_val(false, text).toStdString();
}

// Sets CORVEL3D_ADMIN_MODE for the scope (null: unset).
struct AdminMode {
  explicit AdminMode(const char* value) {
    if (value) setenv("CORVEL3D_ADMIN_MODE", value, 1);
    else unsetenv("CORVEL3D_ADMIN_MODE");
  }
  ~AdminMode() { unsetenv("CORVEL3D_ADMIN_MODE"); }
};

struct Menus {
  // The order of these members matters, since they are built from top to bottom: the host exists
  // before the menus take its address, and the admin variable is set before they are made. They
  // are destroyed in reverse, so the menus go first.
  MenuHostDouble host;
  AdminMode admin;
  Vey_sessionMenus menus;
  explicit Menus(const char* adminMode = nullptr) : admin(adminMode), menus(&host) {}
  // The item is looked up afresh in the current list at each call, and null means the id was not
  // found. In an item, index 0 is the label, 1 the greyed mark, 2 the check mark, 3 the id and 4
  // the list of children.
  U_array* item(const char16_t* id) { return Vey_sessionMenus::findMenuItemById(menus.menuItems(), sym(id)); }
  bool checked(const char16_t* id) {
    U_array* found = item(id);
    REQUIRE(found);
    return found->valAtIndex(2).isTruthy();
  }
  bool greyed(const char16_t* id) {
    U_array* found = item(id);
    REQUIRE(found);
    return found->valAtIndex(1).isTruthy();
  }
  // The child items of a sub-menu (separators left out).
  std::vector<U_array*> children(const char16_t* id) {
    std::vector<U_array*> out;
    U_array* found = item(id);
    REQUIRE(found);
    U_array* list = found->arrayAtIndexZ(4);
    REQUIRE(list);
    REQUIRE(list->symbolAtIndexZ(0) == sym(u"children"));
    // The list's first element is the symbol children, so the items begin at 1. An entry of at
    // most one element is a separator.
    for (uint32_t i = 1; i < list->length(); ++i)
      if (list->arrayAtIndexZ(i)->length() > 1) out.push_back(list->arrayAtIndexZ(i));
    return out;
  }
  // The ids of the checked children.
  std::vector<std::string> checkedChildren(const char16_t* id) {
    std::vector<std::string> out;
    for (U_array* child : children(id))
      if (child->valAtIndex(2).isTruthy()) out.push_back(narrow(child->symbolAtIndexZ(3)->name_));
    return out;
  }
};

inline U_val blueprint(const char16_t* name, const char16_t* type) {
  // The array alternates keys and values: blueprint with its name, then type with its type.
  return U_val::newMap({U_val(sym(u"blueprint")), U_val(sym(name)), U_val(sym(u"type")), U_val(sym(type))});
}

inline std::string label(U_array* item) { return narrow(item->valAtIndex(0).getWcsPermissive()); }
inline std::string idOf(U_array* item) { return narrow(item->symbolAtIndexZ(3)->name_); }

}  // namespace menusTest
