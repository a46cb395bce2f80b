// The text of a value: the units and length of a wide text or a text array,
// appends to a text array, a stable interned text naming any value, and a new
// text made by a format.
#include "u/text/u_format.h"
#include "u/text/u_writer.h"
#include "u/value/u_intern.h"
#include "u/value/u_intern_shortcuts.h"
#include "u/value/u_val.h"

const char16_t* U_val::stringOrArrayStringBuffer() const {
  if (isWcs()) return u_.wcs;
  if (isArray()) return u_.array->stringBuffer();
  return nullptr;
}

uint32_t U_val::stringLength() const {
  U_VERIFY(isArray());
  return u_.array->stringLength();
}

void U_val::appendWcs(const char16_t* wcs) const {
  U_VERIFY(isArray());
  u_.array->appendWcs(wcs);
}

int U_val::internedText(const U_val& v, const char16_t** out) {
  if (v.isSymbol()) {
    *out = v.u_.sym->name_;
    return Ok;
  }
  if (v.isWcs() && v.u_.wcs) {
    *out = U::internString(v.u_.wcs);
    return Ok;
  }
  if (v.isArray() && v.u_.array->isString()) {
    *out = U::internString(v.u_.array->stringBuffer());
    return Ok;
  }
  if (v.isInt()) {
    char16_t units[U_writer::kIntUnits];
    U_writer::intUnits(v.u_.i, units);
    *out = U::internString(units);
    return Ok;
  }
  *out = U::internPrintified(v);
  return Ok;
}

void U_val::newFormatted(U_val* out, const char16_t* format) { *out = U_val(false, U::formatArray(format, U_array())); }
