// The interface language: the translation of the interface's texts,
// switching every window, show and effect collection to another language's
// table, and installing or updating a translator's file.
#include "app/application/windows/vey_app_windows.h"

#include "app/addressing/vey_translation_files.h"
#include "app/show/parts/vey_aux_parts.h"
#include "app/show/vey_show.h"
#include "k/dialog/k_ui_context.h"
#include "k/platform/k_platform_api.h"
#include "k/text/k_translate.h"
#include "k/window/k_window_api.h"
#include "os/os_files.h"
#include "u/script/u_evaluator.h"
#include "u/text/u_string.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// A translation file beyond this is no translator's work: it is refused
// before it is read, so that it cannot take the memory of the session.
constexpr int64_t kMaxTranslationFileBytes = 10 * 1024 * 1024;

// The result has the same shape as the maps the translation file functions return: the status
// under result and, here, a text under message. A script can therefore read every refusal in one
// way.
U_val failureMap(const char16_t* message) {
  U_val result = U_val::newMap();
  result.setAtKey(U_val(S::result.get()), U_val(S::error.get()));
  result.setAtKey(U_val(S::message.get()), U_val::newText(message));
  return result;
}

}  // namespace

// A null text stays null. Without a table the text itself is interned, so a caller gets a usable
// pointer before any translation has been adopted.
const char16_t* Vey_appWindows::localizeWith(U_map* table, const char16_t* text) {
  if (!text) return nullptr;
  return table ? K_translate::translate(text, table) : U::internString(text);
}

// The translation goes through translateWithHoles, unlike the plain texts of localizeWith. Without
// a table the symbol's own name_ is returned, not a copy.
const char16_t* Vey_appWindows::localizedSymbolName(U_symbol* symbol) {
  if (!symbol) return nullptr;
  U_map* table = translationTable();
  return table ? K_translate::translateWithHoles(symbol, table) : symbol->name_;
}

// The translated text is interned as a symbol again, so callers can go on comparing the result by
// pointer.
U_symbol* Vey_appWindows::localizedSymbol(const char16_t* text) {
  if (!text) return nullptr;
  U_map* table = translationTable();
  return U::internSymbol(table ? K_translate::translate(text, table) : text);
}

// Only stores the state, and each half on its own: a value that is no map leaves the table alone,
// a null symbol leaves the language alone. No window, show or collection is told; that is the work
// of setLanguage.
void Vey_appWindows::adoptTranslation(const U_val& table, U_symbol* language) {
  if (table.isMap()) translationTable_ = table;
  if (language) currentLanguage_ = language;
}

int Vey_appWindows::setLanguage(U_symbol* language) {
  if (language == currentLanguage_) return Ok;
  U_evaluator* evaluator = host_.evaluator();
  // The table is looked up before anything is changed, so a language without one returns 1 and
  // leaves the interface wholly in the old language.
  U_map* table = K_dialog::languageTranslationTable(evaluator, language);
  if (!table) return 1;
  // The language has to be stored before the joists are visited: applyLanguage takes no argument
  // and reads currentLanguage() back from this object.
  currentLanguage_ = language;
  translationTable_ = U_val(true, table);
  if (appWindow_) appWindow_->setLanguage(language);
  for (Vey_windowJoist& joist : joists_) joist.applyLanguage();
  for (Vey_show* show : host_.openShows()) show->setTranslations(table);
  for (Vey_auxParts* collection : host_.partsCollections())
    if (collection) collection->setTranslationTable(table);
  if (Vey_show* show = host_.activeShow()) {
    show->updateHoveredItem();
    if (show->designWindow()) show->designWindow()->invalidate();
  }
  host_.invalidateWindows();
  host_.invalidateMenus();
  K_dialog::selectLanguageTable(evaluator, language);
  return Ok;
}

U_val Vey_appWindows::setLanguageForScript(U_symbol* language) {
  setLanguage(language);
  return U_val(S::ok.get());
}

// The context holds a bare pointer into the map that holder owns, so the caller's holder must live
// as long as the context is used. Each listed language maps to true here, so only the keys carry
// information. If the lookup yields no array, the map stays empty.
Vey_functions::Vey_translationContext Vey_appWindows::translationContext(U_val* holder) {
  // The languages the program lists, each with its table or true.
  *holder = U_val::newMap();
  U_val tables;
  host_.evaluator()->lookup(&tables, S::languageTables_.get());
  if (tables.isArray()) {
    U_array* list = tables.getArrayZ();
    for (uint32_t i = 0; i < list->length(); ++i) {
      U_array* entry = list->arrayAtIndexZ(i);
      if (entry && entry->symbolAtIndexZ(0)) holder->setAtKey(U_val(entry->symbolAtIndexZ(0)), U_val(true));
    }
  }
  Vey_functions::Vey_translationContext context;
  context.languageTables = holder->getMapZ();
  context.messageTable = translationTable();
  return context;
}

U_val Vey_appWindows::installLanguageTranslationFile(const char16_t* path) {
  K_platformApi* platform = host_.platform();
  if (!path || !platform) return failureMap(localize(u"||Cannot open file."));
  Os::FileInfo info;
  // Only a size above the limit is refused; a file of exactly 10,485,760 bytes passes. When stat
  // fails, the call goes on and leaves the reporting of the unreadable file to
  // installTranslationFile.
  if (Os::stat(U_string::toUtf8String(path), &info) == 0 && info.size > kMaxTranslationFileBytes)
    return failureMap(localize(u"||The file is too large."));
  U_val holder;
  U_val result = Vey_functions::installTranslationFile(path, translationContext(&holder), platform);
  if (!result.isMap()) return failureMap(localize(u"||Cannot open file."));
  U_map* map = result.getMapZ();
  // On success data carries the new table and data2 the symbol of its language. Any other outcome
  // is handed back unchanged, so its own message reaches the caller.
  U_val data = map->valAtKey(S::data.get());
  U_val language = map->valAtKey(S::data2.get());
  if (!map->valAtKey(S::result.get()).isSymbol() || map->valAtKey(S::result.get()).getSymbolZ() != S::ok.get() ||
      !data.isMap() || !language.isSymbol())
    return result;
  if (K_dialog::setLanguageTranslationTable(host_.evaluator(), language.getSymbolZ(), data.getMapZ()) != Ok)
    return result;
  // The switch must happen even when the language is current: its table
  // is new.
  currentLanguage_ = S::banana.get();
  // The new table was stored above, before this call, because setLanguage fetches the table by
  // language and would otherwise spread the old one to the windows and shows.
  setLanguage(language.getSymbolZ());
  return result;
}

// Hands back the outcome of the merge as it is. Unlike an installation, it neither stores a table
// nor switches the language here.
U_val Vey_appWindows::updateLanguageTranslationFile(const char16_t* path) {
  U_val holder;
  return Vey_functions::mergeTranslationTemplate(path, translationContext(&holder), host_.platform());
}
