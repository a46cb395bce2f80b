// The translation context, the per-user settings and the layout displays.
#include "k/dialog/k_ui_context.h"

#include "k/platform/k_platform_api.h"
#include "k/text/k_translate.h"
#include "u/array/u_array.h"
#include "u/script/u_evaluator.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// Reads and writes what dialogs need to know of their surroundings through variables of the
// evaluator, with no copy kept here, so a script's change counts at the next call. Translation
// takes two steps: setLanguageTranslationTable stores a table in a language's entry, and
// selectLanguageTable puts that table into the shared handle that localizeInContext reads. The
// settings map also steers layoutMonitorRect. Without an evaluator the lookups find nothing, and
// their callers fall back to null, 1 or a default.
U_val boundValue(U_evaluator* ev, U_symbol* name) {
  U_val value;
  if (ev) ev->lookup(&value, name);
  return value;
}

// The entry [language name path table] of the language; with needsTable only
// one whose table is a map.
U_array* languageEntry(U_evaluator* ev, U_symbol* language, bool needsTable) {
  U_val tables = boundValue(ev, S::languageTables_.get());
  if (!tables.isArray() || !language) return nullptr;
  U_array* list = tables.getArrayZ();
  for (uint32_t i = 0; i < list->length(); ++i) {
    U_array* entry = list->arrayAtIndexZ(i);
    if (!entry || entry->symbolAtIndexZ(0) != language) continue;
    // The search goes on past an entry without a table, so a later entry of the same language can
    // still serve.
    if (needsTable && !entry->mapAtIndexZ(3)) continue;
    return entry;
  }
  return nullptr;
}

U_val perUserSettings(U_evaluator* ev) { return boundValue(ev, S::environmentPerUserSettings_.get()); }

}  // namespace

U_array* K_dialog::translationTableHandle(U_evaluator* ev) {
  if (!ev) return nullptr;
  if (U_array* handle = ev->lookupArray(S::translationTableHandle_.get())) return handle;
  // The first use binds an empty table and the language en, so later callers get this same array.
  U_val handle = U_val::newArray({U_val::newMap(), U_val(S::en.get())});
  ev->setVariable(S::translationTableHandle_.get(), handle, false);
  // The binding holds the array from now on.
  return handle.getArrayZ();
}

U_map* K_dialog::currentTranslationTable(U_evaluator* ev) {
  U_array* handle = translationTableHandle(ev);
  return handle ? handle->mapAtIndexZ(0) : nullptr;
}

U_symbol* K_dialog::currentLanguage(U_evaluator* ev) { return translationHandleLanguage(translationTableHandle(ev)); }

U_symbol* K_dialog::translationHandleLanguage(const U_array* handle) {
  return handle ? handle->symbolAtIndexZ(1) : nullptr;
}

// A null text is translated as the empty text.
const char16_t* K_dialog::localizeInContext(U_evaluator* ev, const char16_t* text) {
  return K_translate::translate(text ? text : u"", currentTranslationTable(ev));
}

U_map* K_dialog::languageTranslationTable(U_evaluator* ev, U_symbol* language) {
  U_array* entry = languageEntry(ev, language, true);
  return entry ? entry->mapAtIndexZ(3) : nullptr;
}

int K_dialog::setLanguageTranslationTable(U_evaluator* ev, U_symbol* language, const U_map* phrases) {
  U_array* entry = languageEntry(ev, language, false);
  if (!entry) return 1;
  // Until selectLanguageTable runs again, the handle keeps the table it had.
  U_val table(false, K_translate::newTranslationTable(phrases));
  while (entry->length() < 4) entry->push(U_val());
  // The loop above has padded a short entry: one of two elements grows to four, so that index 3
  // exists.
  entry->setAtIndex(3, table);
  return Ok;
}

int K_dialog::selectLanguageTable(U_evaluator* ev, U_symbol* language) {
  U_array* entry = languageEntry(ev, language, true);
  if (!entry) return 1;
  // Not null here: languageEntry finds an entry only with an evaluator.
  U_array* handle = translationTableHandle(ev);
  while (handle->length() < 2) handle->push(U_val());
  // The array is changed in place, so whoever holds the handle sees the new table and language.
  handle->setAtIndex(0, entry->valAtIndex(3));
  handle->setAtIndex(1, U_val(language));
  return Ok;
}

int K_dialog::perUserSettingFlag(U_evaluator* ev, U_symbol* key, bool* out) {
  U_val settings = perUserSettings(ev);
  U_val value;
  if (!settings.isMap() || settings.getMapZ()->getValAtKey(U_val(key), &value) != Ok || !value.isBool()) return 1;
  // A null out just asks whether the flag exists. On failure out is left as it was, so a caller
  // can preset its default.
  if (out) *out = value.getBoolZ();
  return Ok;
}

int K_dialog::setPerUserSetting(U_evaluator* ev, U_symbol* key, const U_val& value) {
  if (!ev) return Ok;
  U_val settings = perUserSettings(ev);
  if (!settings.isMap()) {
    settings = U_val::newMap();
    // Bound before the write below, so the new map is the one later calls find.
    ev->setVariable(S::environmentPerUserSettings_.get(), settings, false);
  }
  settings.getMapZ()->setAtKey(U_val(key), value.clone(2));
  return Ok;
}

U_array* K_dialog::layoutMonitorRect(K_platformApi* platform, U_evaluator* ev, bool limit) {
  U_array* listed = platform ? platform->displays() : nullptr;
  if (!listed) return new U_array();
  // With fewer than two displays there is nothing to swap or cut.
  if (listed->length() <= 1) return listed;
  // Swapping and shortening work on a copy, and the platform's list is released. The caller owns
  // the result.
  U_array* displays = new U_array(*listed);
  U::releaseArray(&listed);
  U_val settings = perUserSettings(ev);
  U_val swap;
  if (settings.isMap() &&
      settings.getMapZ()->getValAtKey(U_val(S::swapMainAndSecondaryMonitorsForWindowLayout.get()), &swap) == Ok &&
      swap.isBool() && swap.getBoolZ()) {
    U_val first = displays->valAtIndex(0);
    displays->setAtIndex(0, displays->valAtIndex(1));
    displays->setAtIndex(1, first);
  }
  if (limit) {
    bool multiple = false;
    perUserSettingFlag(ev, S::useMultipleMonitorsForWindowLayout.get(), &multiple);
    // For displays [A B C] with the swap on, the list is now [B A C]; limit cuts it to [B A] with
    // several monitors in use, else to [B].
    displays->setLength(std::min<uint32_t>(displays->length(), multiple ? 2 : 1));
  }
  return displays;
}
