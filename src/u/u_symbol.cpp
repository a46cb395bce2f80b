// Converting any value to the symbol that names it.
#include "u/u_intern.h"
#include "u/u_log.h"

U_symbol* U_val::toSymbol() const {
  switch (tag_) {
    case TagSymbol: return u_.sym;
    case TagWcs: return U::internSymbol(u_.wcs);
    case TagArray: return U::internSymbol(u_.array->stringBuffer());
    default: return nullptr;
  }
}

int U_val::toSymbolStatus(U_symbol** out) const {
  if (U_symbol* s = toSymbol()) {
    *out = s;
    return Ok;
  }
  // Everything else is named by its display form.
  U_array text;
  text.setEmptyString();
  U::appendLogText(&text, U_array{*this});
  *out = U::internSymbol(text.stringBuffer());
  return Ok;
}
