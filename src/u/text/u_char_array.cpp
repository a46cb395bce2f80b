// The one-unit append that readers and lexers build their texts with: most
// calls land in a text with room and cost one store.
#include "u/value/u_val.h"

void U_array::appendWchar(char16_t c) {
  if (c != 0 && kind_ == KindText && start_ == 0 && length_ > 0 && capacity_ > length_) {
    textSlots()[length_ - 1] = c;
    textSlots()[length_] = 0;
    ++length_;
    return;
  }
  const char16_t text[2] = {c, 0};
  appendWcs(text);
}
