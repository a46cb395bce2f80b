// The transient windows' symbols and keywords by name, each interned once on
// first use: most of their option keywords are not in the shared vocabulary.
#pragma once

#include "u/text/u_reader.h"
#include "u/value/u_intern.h"
#include "u/value/u_val.h"

// POP_SYM(chooser) is the symbol chooser.
#define POP_SYM(name) \
  ([]() -> U_symbol* { \
    static U_symbol* const interned = U::internSymbol(u"" #name); \
    return interned; \
  }())

// POP_KEYWORD(widthPoints) is the keyword :widthPoints as the reader reads it.
#define POP_KEYWORD(name) \
  ([]() -> U_val { \
    static const U_val read = U::read(u":" #name); \
    return read; \
  }())
