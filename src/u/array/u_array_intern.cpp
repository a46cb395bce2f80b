// Joined elements of an array as interned texts: each element printed, the
// prints joined by a separator, the result put in the string table.
#include "u/text/u_writer.h"
#include "u/value/u_intern_shortcuts.h"

const char16_t* U_array::internJoinPrintified(U_array* array, const char16_t* separator) {
  return array ? U::internStringReleasing(U::join(array, separator)) : nullptr;
}

// Each element printed by its own writer, so that no element prints as a
// mark for one met in an earlier element.
const char16_t* U_array::internJoinStringified(U_array* array, const char16_t* separator) {
  if (!array) return nullptr;
  U_writer out(true, false, false, false, true);
  uint32_t n = array->length();
  for (uint32_t i = 0; i < n; ++i) {
    U_writer w(false, U::printAbbreviate(), false, U::printPretty());
    w.print(array->valAtIndex(i));
    U_writer::appendUnitsTo(&out, w.stringBuffer(), w.length() - 1);
    if (i + 1 < n) out.appendWcs(separator);
  }
  return U::internStringReleasing(out.newText());
}
