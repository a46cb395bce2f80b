// Converting any value to the symbol that names it.
#include "u/text/u_writer.h"
#include "u/value/u_intern.h"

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
  // Everything else is named by its readable form.
  U_array* text = U::newStringifiedText(*this);
  *out = U::internSymbol(text->stringBuffer());
  U_array::release(text);
  return Ok;
}
