// Menu bars built from item lists, the shortcut text shown after a menu
// label, the lookup of a menu item by its keyboard shortcut (two-key chords
// included), and the lookups of an item's action and sound by its id.
#include <algorithm>
#include <string>
#include <string_view>

#include "k/text/k_translate.h"
#include "k/window/k_window_api.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

namespace {

constexpr uint32_t kShiftBit = 1;
constexpr uint32_t kControlBit = 2;
constexpr int32_t kEscapeKey = 27;
// The working buffer of one shortcut text, terminator included.
constexpr size_t kShortcutWorkingCapacity = 100;
constexpr int32_t kMenuShortcutCapacity = 512;

bool contains(const char16_t* text, const char16_t* word) {
  return text && std::u16string_view(text).find(word) != std::u16string_view::npos;
}

// The text at the index of a value array, or null.
const char16_t* textAt(const U_array* record, uint32_t index) {
  if (!record || index >= record->length()) return nullptr;
  U_val v = record->elementAsValue(index);
  if (!v.isWcs() && !(v.isArray() && v.u_.array->isString())) return nullptr;
  return record->wcsAtIndexZ(index);
}

bool isOneCharacter(const char16_t* text) { return text && text[0] && !text[1]; }

uint32_t modifierBitsOf(const char16_t* modifiers) {
  uint32_t bits = 0;
  if (contains(modifiers, u"shift")) bits |= kShiftBit;
  if (contains(modifiers, u"control")) bits |= kControlBit;
  return bits;
}

// The key code of a record's key character: a lower-case letter as its
// upper-case code, a digit or a space as itself, anything else 0.
int32_t keyCodeOf(char16_t c) {
  if (c >= u'a' && c <= u'z') return c - u'a' + u'A';
  if ((c >= u'0' && c <= u'9') || c == u' ') return c;
  return 0;
}

// Appends to a text that may hold at most capacity - 1 units.
void appendCut(std::u16string* out, std::u16string_view text, size_t capacity) {
  if (out->size() + 1 >= capacity) return;
  out->append(text.substr(0, capacity - 1 - out->size()));
}

// One key's text: "Ctrl-Shift-K", "Shift-Space", "Ctrl-i", "5".
void appendKeyText(std::u16string* out, const char16_t* modifiers, char16_t key, const char16_t* shiftWord,
                   const char16_t* spaceWord) {
  std::u16string keyText;
  if (key == u'i' || key == u'I') keyText = u"i";
  else if (key >= u'a' && key <= u'z') keyText = static_cast<char16_t>(key - u'a' + u'A');
  else if (key == u' ') keyText = spaceWord;
  else keyText = key;
  bool shift = contains(modifiers, u"shift"), control = contains(modifiers, u"control");
  std::u16string text;
  if (shift && control) text = u"Ctrl-" + std::u16string(shiftWord) + u"-" + keyText;
  else if (shift) text = std::u16string(shiftWord) + u"-" + keyText;
  else if (control) text = u"Ctrl-" + keyText;
  else text = keyText;
  appendCut(out, text, kShortcutWorkingCapacity);
}

bool isSeparator(const U_val& item) {
  return item.isArray() && item.u_.array->length() > 0 && item.u_.array->elementAsValue(0).isSymbol() &&
         item.u_.array->symbolAtIndexZ(0) == S::separator.get();
}

// The children array of a sub-menu item ([children item...]), or null.
U_array* childrenOf(U_array* item) {
  if (item->length() < 5) return nullptr;
  U_val action = item->elementAsValue(4);
  if (!action.isArray() || action.u_.array->length() == 0) return nullptr;
  U_val head = action.u_.array->elementAsValue(0);
  return head.isSymbol() && head.u_.sym == S::children.get() ? action.u_.array : nullptr;
}

bool boolAt(U_array* item, uint32_t index) { return index < item->length() && item->elementAsValue(index).isTruthy(); }

U_symbol* idOf(U_array* item) {
  if (item->length() < 4) return nullptr;
  U_val id = item->elementAsValue(3);
  return id.isSymbol() ? id.u_.sym : nullptr;
}

// Menus nest a few levels; a list that holds itself is not followed for ever.
constexpr int kMaxMenuDepth = 32;

// Depth first: the item, or one of its sub-menu's items, with the id; null
// when none.
U_array* findInItem(U_array* item, U_symbol* itemId, int depth) {
  if (idOf(item) == itemId) return item;
  U_array* children = childrenOf(item);
  if (!children || depth >= kMaxMenuDepth) return nullptr;
  // The children follow the children symbol in the same array.
  for (uint32_t c = 1; c < children->length(); ++c) {
    U_val child = children->elementAsValue(c);
    if (!child.isArray() || isSeparator(child)) continue;
    if (U_array* found = findInItem(child.u_.array, itemId, depth + 1)) return found;
  }
  return nullptr;
}

U_array* findItem(U_array* items, U_symbol* itemId) {
  if (!items || !itemId) return nullptr;
  for (uint32_t i = 0; i < items->length(); ++i) {
    U_val v = items->elementAsValue(i);
    if (!v.isArray() || isSeparator(v)) continue;
    if (U_array* found = findInItem(v.u_.array, itemId, 0)) return found;
  }
  return nullptr;
}

}  // namespace

// ---- Menu bars ---------------------------------------------------------------------------

void K_windowApi::setMenuBarItems(K_windowApi* window, bool* outError, U_array* items, U_map* shortcuts,
                                  U_map* translations) {
  bool error = false;
  const char16_t* shiftWord = translations ? K_translate::translate(u"||Shift", translations) : u"Shift";
  const char16_t* spaceWord = translations ? K_translate::translate(u"||Space", translations) : u"Space";
  if (outError) *outError = false;
  if (!window) {
    if (outError) *outError = true;
    return;
  }
  if (!items || items->length() == 0) {
    window->setRootMenu(0);
    return;
  }
  U_symbol* current = nullptr;
  U_symbol* symbol = window->rootMenuSymbol(&current) == Ok && current == S::k_menuBar.get() ? S::k_menuBar2.get()
                                                                                             : S::k_menuBar.get();
  int32_t menu = 0;
  if (window->newMenu(&menu, symbol) != Ok) {
    if (outError) *outError = true;
    return;
  }
  for (uint32_t i = 0; i < items->length() && !error; ++i)
    appendMenuBarItem(window, symbol, &error, items->elementAsValue(i), shortcuts, translations, shiftWord, spaceWord);
  if (!error) window->setRootMenu(menu);
  window->releaseMenu(&menu);
  invalidateInnermost(window);
  if (outError) *outError = error;
}

void K_windowApi::appendMenuBarItem(K_windowApi* window, U_symbol* parent, bool* error, const U_val& item,
                                    U_map* shortcuts, U_map* translations, const char16_t* shiftWord,
                                    const char16_t* spaceWord) {
  if (!item.isArray()) {
    *error = true;
    return;
  }
  if (isSeparator(item)) {
    if (window->appendMenuItemSeparator(parent) != Ok) *error = true;
    return;
  }
  U_array* entry = item.u_.array;
  const char16_t* label = textAt(entry, 0);
  if (!label) label = u"";
  if (translations) label = K_translate::translate(label, translations);
  U_symbol* itemId = idOf(entry);
  if (!itemId) {
    *error = true;
    return;
  }
  U_array* shortcut = shortcuts ? shortcuts->arrayAtKey(itemId) : nullptr;
  if (U_array* children = childrenOf(entry)) {
    if (window->appendSubMenu(parent, label, boolAt(entry, 1), itemId) != Ok) {
      *error = true;
      return;
    }
    // A failing child ends the sub-menu's children; the sub-menu itself is
    // not reported.
    static int depth = 0;
    if (depth >= kMaxMenuDepth) {
      *error = true;
      return;
    }
    ++depth;
    bool childError = false;
    for (uint32_t c = 1; c < children->length() && !childError; ++c)
      appendMenuBarItem(window, itemId, &childError, children->elementAsValue(c), shortcuts, translations, shiftWord,
                        spaceWord);
    --depth;
    return;
  }
  if (window->appendMenuItem(parent, label, boolAt(entry, 1), boolAt(entry, 2), itemId, shortcut, shiftWord,
                             spaceWord) != Ok)
    *error = true;
}

// ---- Shortcut texts ---------------------------------------------------------------------------

int K_windowApi::shortcutText(char16_t* out, int32_t capacity, U_array* shortcut, const char16_t* shiftWord,
                              const char16_t* spaceWord) {
  if (out && capacity > 0) out[0] = 0;
  const char16_t* modifiers = textAt(shortcut, 0);
  const char16_t* key = textAt(shortcut, 1);
  if (!out || capacity < 1 || !modifiers || !isOneCharacter(key)) return 1;
  if (!shiftWord) shiftWord = u"Shift";
  if (!spaceWord) spaceWord = u"Space";
  std::u16string text;
  const char16_t* firstModifiers = textAt(shortcut, 2);
  const char16_t* firstKey = textAt(shortcut, 3);
  if (firstModifiers && firstKey && firstKey[0]) {
    appendKeyText(&text, firstModifiers, firstKey[0], shiftWord, spaceWord);
    if (!text.empty() && kShortcutWorkingCapacity - 1 - text.size() >= 6) text += u" then ";
  }
  appendKeyText(&text, modifiers, key[0], shiftWord, spaceWord);
  size_t n = std::min(text.size(), static_cast<size_t>(capacity - 1));
  text.copy(out, n);
  out[n] = 0;
  return Ok;
}

U_symbol* K_windowApi::shortcutTextForMenu(U_array* shortcut, U_map* translations) {
  const char16_t* shiftWord = translations ? K_translate::translate(u"||Shift", translations) : u"Shift";
  const char16_t* spaceWord = translations ? K_translate::translate(u"||Space", translations) : u"Space";
  char16_t text[kMenuShortcutCapacity];
  if (shortcutText(text, kMenuShortcutCapacity, shortcut, shiftWord, spaceWord) != Ok || !text[0]) return nullptr;
  return U::internSymbol(text);
}

// ---- Shortcut lookup and chords ----------------------------------------------------------------

U_symbol* K_windowApi::menuItemForShortcut(U_map* shortcuts, int32_t keyCode, uint32_t modifiers, int32_t chordKey,
                                           uint32_t chordModifiers) {
  if (!shortcuts) return nullptr;
  for (U_mapIterator it = shortcuts->begin(); !it.atEnd(); it.next()) {
    U_val id = it.getKey();
    U_val recordValue = it.getValue();
    if (!id.isSymbol() || !recordValue.isArray()) continue;
    U_array* record = recordValue.u_.array;
    const char16_t* firstModifiers = textAt(record, 2);
    const char16_t* firstKey = textAt(record, 3);
    uint32_t recordChordModifiers = modifierBitsOf(firstModifiers);
    int32_t recordChordKey = firstKey && firstKey[0] ? keyCodeOf(firstKey[0]) : 0;
    const char16_t* recordModifiers = textAt(record, 0);
    const char16_t* key = textAt(record, 1);
    if (!recordModifiers || !isOneCharacter(key) || chordKey != recordChordKey ||
        chordModifiers != recordChordModifiers)
      continue;
    int32_t recordKey = keyCodeOf(key[0]);
    if (recordKey == 0 || modifiers != modifierBitsOf(recordModifiers) || keyCode != recordKey) continue;
    return id.u_.sym;
  }
  return nullptr;
}

int K_windowApi::trackShortcutChord(int32_t* key, int32_t* pendingKey, uint32_t* pendingModifiers, int32_t* outFirstKey,
                                    uint32_t* outFirstModifiers, uint32_t modifiers, int32_t startKey,
                                    uint32_t startModifiers, int32_t cancelKey, uint32_t cancelModifiers) {
  *outFirstKey = 0;
  *outFirstModifiers = 0;
  bool pending = *pendingKey != 0;
  if (pending && (*key == kEscapeKey || (*key == cancelKey && modifiers == cancelModifiers))) {
    *pendingKey = 0;
    *pendingModifiers = 0;
    *key = 0;
    return Ok;
  }
  bool letterOrDigit = (*key >= 'A' && *key <= 'Z') || (*key >= '0' && *key <= '9');
  if (!letterOrDigit) return Ok;
  if (pending) {
    *outFirstKey = *pendingKey;
    *outFirstModifiers = *pendingModifiers;
    *pendingKey = 0;
    *pendingModifiers = 0;
    return Ok;
  }
  if (startKey != 0 && *key == startKey && modifiers == startModifiers) {
    *pendingKey = *key;
    *pendingModifiers = modifiers;
    *key = 0;
  }
  return Ok;
}

// ---- Lookups by id -------------------------------------------------------------------------------

int K_windowApi::menuItemActionById(U_val* out, U_array* items, U_symbol* itemId) {
  U_array* item = findItem(items, itemId);
  if (!item) return 1;
  if (out) *out = item->length() > 4 ? item->elementAsValue(4) : U_val();
  return Ok;
}

U_symbol* K_windowApi::menuItemSoundById(U_array* items, U_symbol* itemId) {
  U_array* item = findItem(items, itemId);
  if (!item || item->length() < 6) return nullptr;
  U_val sound = item->elementAsValue(5);
  return sound.isSymbol() ? sound.u_.sym : nullptr;
}
