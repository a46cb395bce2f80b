// Comparing and replacing the texts shown in choosers and selector bars.
#include "k/dialog/k_chooser_text.h"

#include <string_view>

#include "k/dom/k_dom_api.h"
#include "u/array/u_array.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

bool K_chooserText::isText(const U_val& value) {
  return (value.isWcs() && value.getWcsPermissive()) || (value.isArray() && value.getArrayZ()->isString());
}

bool K_chooserText::sameText(const U_val& a, const U_val& b) {
  if (!isText(a) || !isText(b)) return false;
  return std::u16string_view(a.getWcsPermissive()) == std::u16string_view(b.getWcsPermissive());
}

bool K_chooserText::replaceSpanText(K_domApi* dom, U_map* span, const U_val& text) {
  if (!dom || !span || !isText(text)) return false;
  U_map* first = nodeFirstChild(span);
  if (first && sameText(first->valAtKey(S::data.get()), text)) return false;
  U_map* node = dom->newTextNode(text);
  if (!node) return false;
  if (first) {
    U_map* old = first;
    dom->replaceChild(span, &old, node);
  } else {
    dom->appendChild(span, node);
  }
  K_domApi::releaseNode(&node);
  return true;
}
