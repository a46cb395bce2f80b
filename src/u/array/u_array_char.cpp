// The one-unit append that readers and lexers build their texts with: most
// calls land in a text with room and cost one store.
#include "u/value/u_val.h"

void U_array::appendWchar(char16_t c) {
  uint32_t n = length();
  if (c != 0 && kind() == KindText && slotOf(0) == 0 && n > 0 && physicalLength() > n) {
    textSlots()[n - 1] = c;
    textSlots()[n] = 0;
    commitLength(n + 1);
    return;
  }
  const char16_t text[2] = {c, 0};
  appendWcs(text);
}
