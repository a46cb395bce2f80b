// Key symbols to virtual-key codes.
#include "k/win32/linux/k_linux_key_table.h"

#include <X11/keysym.h>

namespace {

// Letters and digits are computed from their offset in a contiguous run of key symbols, and the
// other keys are found by a linear search of a constant table. Several symbols may share one code,
// and the extended flag then separates keys that differ in place, not in meaning. No state is kept
// between calls.
struct KeyEntry {
  uint32_t keysym;
  int32_t virtualKey;
  // XK_Home and XK_KP_Home both give 36; the first is extended, the keypad's is not.
  bool extended;
};

// clang-format off
constexpr KeyEntry kKeys[] = {
    {XK_BackSpace, 8, false},   {XK_Tab, 9, false},          {XK_ISO_Left_Tab, 9, false},
    {XK_Return, 13, false},     {XK_KP_Enter, 13, true},     {XK_Pause, 19, false},
    {XK_Caps_Lock, 20, false},  {XK_Escape, 27, false},      {XK_space, 32, false},
    {XK_Prior, 33, true},       {XK_Next, 34, true},         {XK_End, 35, true},
    {XK_Home, 36, true},        {XK_Left, 37, true},         {XK_Up, 38, true},
    {XK_Right, 39, true},       {XK_Down, 40, true},         {XK_Print, 44, true},
    {XK_Insert, 45, true},      {XK_Delete, 46, true},
    {XK_Shift_L, 16, false},    {XK_Shift_R, 16, false},     {XK_Control_L, 17, false},
    {XK_Control_R, 17, true},   {XK_Alt_L, 18, false},       {XK_Alt_R, 18, true},
    {XK_Super_L, 91, true},     {XK_Super_R, 92, true},      {XK_Menu, 93, true},
    {XK_KP_0, 96, false},       {XK_KP_1, 97, false},        {XK_KP_2, 98, false},
    {XK_KP_3, 99, false},       {XK_KP_4, 100, false},       {XK_KP_5, 101, false},
    {XK_KP_6, 102, false},      {XK_KP_7, 103, false},       {XK_KP_8, 104, false},
    {XK_KP_9, 105, false},      {XK_KP_Multiply, 106, false}, {XK_KP_Add, 107, false},
    {XK_KP_Subtract, 109, false}, {XK_KP_Decimal, 110, false}, {XK_KP_Divide, 111, true},
    {XK_KP_Home, 36, false},    {XK_KP_End, 35, false},      {XK_KP_Prior, 33, false},
    {XK_KP_Next, 34, false},    {XK_KP_Left, 37, false},     {XK_KP_Up, 38, false},
    {XK_KP_Right, 39, false},   {XK_KP_Down, 40, false},     {XK_KP_Insert, 45, false},
    {XK_KP_Delete, 46, false},
    {XK_F1, 112, false},        {XK_F2, 113, false},         {XK_F3, 114, false},
    {XK_F4, 115, false},        {XK_F5, 116, false},         {XK_F6, 117, false},
    {XK_F7, 118, false},        {XK_F8, 119, false},         {XK_F9, 120, false},
    {XK_F10, 121, false},       {XK_F11, 122, false},        {XK_F12, 123, false},
    {XK_Num_Lock, 144, true},   {XK_Scroll_Lock, 145, false},
    {XK_semicolon, 186, false}, {XK_equal, 187, false},      {XK_plus, 187, false},
    {XK_comma, 188, false},     {XK_minus, 189, false},      {XK_period, 190, false},
    {XK_slash, 191, false},     {XK_grave, 192, false},      {XK_bracketleft, 219, false},
    {XK_backslash, 220, false}, {XK_bracketright, 221, false}, {XK_apostrophe, 222, false},
};
// clang-format on

}  // namespace

int32_t K_linuxKeyTable::virtualKey(uint32_t keysym, bool* extended) {
  // Cleared first, so the computed ranges and a failed search leave it false.
  if (extended) *extended = false;
  // Both cases of a letter give the capital's code: XK_c lies 2 past XK_a, so it gives 67, as XK_C
  // does.
  if (keysym >= XK_a && keysym <= XK_z) return static_cast<int32_t>(keysym - XK_a) + 'A';
  if (keysym >= XK_A && keysym <= XK_Z) return static_cast<int32_t>(keysym - XK_A) + 'A';
  // The main row's digits only: XK_5 gives 53, while XK_KP_5 is a table entry and gives 101.
  if (keysym >= XK_0 && keysym <= XK_9) return static_cast<int32_t>(keysym - XK_0) + '0';
  // Each symbol stands in the table once, so the order of entries does not affect the answer.
  for (const KeyEntry& entry : kKeys) {
    if (entry.keysym != keysym) continue;
    if (extended) *extended = entry.extended;
    return entry.virtualKey;
  }
  // No entry has code 0, so it can stand for no key.
  return 0;
}
