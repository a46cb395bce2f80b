// The one table from X key symbols to the desktop system's virtual-key codes
// that key events carry: letters 65 to 90, digits 48 to 57, the editing and
// arrow keys, F1 to F12, the keypad and the punctuation keys of a US layout.
#pragma once

#include <cstdint>

namespace K_linuxKeyTable {

// The virtual-key code of the key symbol (as the key's unshifted symbol),
// 0 when the table has none; *extended (when given) is true for the keys
// the desktop system marks extended (arrows, Insert, Delete, Home, End,
// Page Up, Page Down, right Control, keypad Enter and divide).
int32_t virtualKey(uint32_t keysym, bool* extended);

}  // namespace K_linuxKeyTable
