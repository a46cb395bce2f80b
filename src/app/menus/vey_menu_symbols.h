// The menus' symbols by name, each interned once on first use: the menus
// name a few hundred item ids that the shared vocabulary does not hold.
#pragma once

#include "u/text/u_reader.h"
#include "u/value/u_intern.h"

// MENU_SYM(menuItemSave) is the symbol menuItemSave.
#define MENU_SYM(name) \
  ([]() -> U_symbol* { \
    static U_symbol* const interned = U::internSymbol(u"" #name); \
    return interned; \
  }())

// MENU_KEYWORD(show) is the keyword :show as the reader reads it.
#define MENU_KEYWORD(name) \
  ([]() -> U_val { \
    static const U_val read = U::read(u":" #name); \
    return read; \
  }())
