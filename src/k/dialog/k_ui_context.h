// What dialogs, menus, forms and editor windows ask about the user's
// surroundings, answered from script variables of the evaluator so that
// scripts can read and replace them: the current language and its table
// (translationTableHandle_, [table language], shared in place), the language
// entries (languageTables_, [language displayName path table]), the per-user
// settings (environmentPerUserSettings_) and the displays a window layout
// uses. UI thread only.
#pragma once

#include "u/value/u_val.h"

class K_platformApi;
class U_evaluator;

namespace K_dialog {

// ---- Translation ------------------------------------------------------------------
// The handle array, bound (and created as [{} en]) on first use; borrowed.
U_array* translationTableHandle(U_evaluator* ev);
U_map* currentTranslationTable(U_evaluator* ev);
U_symbol* currentLanguage(U_evaluator* ev);
// Element 1 of a handle; null for a null handle or one without a language.
U_symbol* translationHandleLanguage(const U_array* handle);
// The text in the current language: interned, valid for the program's life.
const char16_t* localizeInContext(U_evaluator* ev, const char16_t* text);
// The table of the first entry of the language that has one, or null.
U_map* languageTranslationTable(U_evaluator* ev, U_symbol* language);
// A new table built from the phrases replaces the entry's; the handle is
// left alone. 1 without languageTables_ or an entry for the language.
int setLanguageTranslationTable(U_evaluator* ev, U_symbol* language, const U_map* phrases);
// The entry's table and the language go into the handle in place; 1 (the
// handle unchanged) without languageTables_, an entry or its table.
int selectLanguageTable(U_evaluator* ev, U_symbol* language);

// ---- Per-user settings ---------------------------------------------------------------
// Ok and the boolean only when the setting holds a boolean.
int perUserSettingFlag(U_evaluator* ev, U_symbol* key, bool* out);
// Stores a deep copy; binds a new settings map when none is. Always Ok.
int setPerUserSetting(U_evaluator* ev, U_symbol* key, const U_val& value);

// ---- Window layout ---------------------------------------------------------------------
// A new array of the display records windows are laid out on: the first two
// swapped when the user asks, and with limit only the first (or the first
// two, when the user uses several monitors). One display or none: the
// platform's list as it is.
U_array* layoutMonitorRect(K_platformApi* platform, U_evaluator* ev, bool limit);

}  // namespace K_dialog
