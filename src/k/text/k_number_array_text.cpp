// An array of numbers as one line of text: each element's display form,
// separated by one space.
#include "k/text/k_number_text.h"
#include "u/text/u_writer.h"

namespace K_string {

int newFormatNumberArray(U_array** out, const U_val& array) {
  if (!array.isArray() || array.getArrayZ()->isString()) return 1;
  U_array* elements = array.getArrayZ();
  if (elements->length() == 0) return 1;
  for (uint32_t i = 0; i < elements->length(); ++i)
    if (!elements->elementAsValue(i).isNumber()) return 1;
  U_array* text = U_array::newEmptyString();
  for (uint32_t i = 0; i < elements->length(); ++i) {
    if (i) text->appendWcs(u" ");
    U_array* element = U::newPrintifiedText(elements->elementAsValue(i));
    text->appendWcs(element->stringBuffer());
    U_array::release(element);
  }
  *out = text;
  return Ok;
}

}  // namespace K_string
