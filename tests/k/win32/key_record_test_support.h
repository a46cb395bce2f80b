// Key records as the terminal's key decoder makes them, for the console tests:
// a typed character, a key by its virtual code, and a letter with control.
#pragma once

#include <cstdint>

#include "k/win32/linux/k_linux_key_decoder.h"

inline K_linuxKeyRecord typed(char16_t c) {
  K_linuxKeyRecord k;
  k.character = c;
  return k;
}

inline K_linuxKeyRecord key(uint16_t virtualKey) {
  K_linuxKeyRecord k;
  k.virtualKey = virtualKey;
  return k;
}

inline K_linuxKeyRecord control(char letter) {
  K_linuxKeyRecord k;
  k.virtualKey = static_cast<uint16_t>(letter);
  k.character = static_cast<char16_t>(letter - 64);
  k.controlState = K_linuxKeyRecord::kControl;
  return k;
}
