#include "app/show/vey_show_text.h"

namespace Vey_showText {

size_t copyCutWhole(char16_t* out, size_t capacity, const char16_t* text, bool* outCut) {
  if (outCut) *outCut = false;
  if (!out || capacity == 0) return 0;
  size_t n = 0;
  while (text && text[n] && n + 1 < capacity) ++n;
  bool cut = text && text[n] != 0;
  // A high surrogate whose low half was cut goes too.
  if (cut && n > 0 && text[n - 1] >= 0xD800 && text[n - 1] <= 0xDBFF) --n;
  for (size_t i = 0; i < n; ++i) out[i] = text[i];
  out[n] = 0;
  if (outCut) *outCut = cut;
  return n;
}

}  // namespace Vey_showText
