// Interning from start-up initialisers: this file's initialisers may run
// before or after any other file's, and before the symbol table exists.
#include "u/value/u_intern.h"

namespace {

struct EarlyInterning {
  U_symbol* symbol;
  bool tableExisted;  // after the call
  EarlyInterning() : symbol(U::internSymbol(u"earlyBird")), tableExisted(U::symbolTable() != nullptr) {}
};

const EarlyInterning gEarly;
const char16_t* const gEarlyText = U::internString(u"early text");

}  // namespace

U_symbol* earlyInternedSymbol() { return gEarly.symbol; }
bool symbolTableExistedAfterEarlyInterning() { return gEarly.tableExisted; }
const char16_t* earlyInternedText() { return gEarlyText; }
