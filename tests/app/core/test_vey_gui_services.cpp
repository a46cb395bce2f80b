// The GUI services object: the globals it binds, the reference count its two
// object maps share, the language tables built from translation files on a
// scratch application folder and from the tree's own, and the language
// menu's check marks.
#include <catch.hpp>

#include <string>

#include "app/core/vey_app_core.h"
#include "app/core/vey_gui_services.h"
#include "k/platform/k_platform_api.h"
#include "k/text/k_translate.h"
#include "k/win32/k_win32_self_test_support.h"
#include "test_support.h"
#include "u/script/u_evaluator.h"
#include "u/text/u_reader.h"
#include "u/text/u_string.h"
#include "u/value/u_intern.h"
#include "u/value/u_object_api.h"
#include "u/value/u_symbols.h"

namespace {

// A scratch application folder with a Spanish table, a French file that is
// no map, and no other translation files.
struct ScratchLanguages {
  K_win32ScratchApp app;
  ScratchLanguages() {
    REQUIRE(app.ok());
    REQUIRE(Os::makeFolder(app.scratch.path("translations"), 0700) == 0);
    REQUIRE(app.scratch.write("translations/translations_es.txt", "{[\"||File\" \"Archivo\"]}"));
    REQUIRE(app.scratch.write("translations/translations_fr.txt", "[\"||File\" \"Fichier\"]"));
    REQUIRE(app.scratch.write("translations/translations_en.txt", "{[\"||File\" \"Data\"]}"));
  }
};

// The result of the lookup is ignored: an unbound name comes back undefined, which the test
// without a platform relies on.
U_val bound(U_evaluator& ev, U_symbolConstant& name) {
  U_val v;
  ev.lookup(&v, name.get());
  return v;
}

// A text the table lacks comes back without its leading bars, so "||File" gives "File". The tests
// below recognise a table without that entry by this.
std::string translated(U_map* table, const char16_t* text) { return u8(K_translate::translate(text, table)); }

// Returns a bare pointer that outlives t, so the caller's entry must keep the map alive. An entry
// whose fourth element is no map gives null, which callers test before they use it.
U_map* tableOf(const U_val& entry) {
  U_val t = U_val::access(U_val(), entry, U_val(3));
  return t.isMap() ? t.getMapZ() : nullptr;
}

}  // namespace

TEST_CASE("GUI services bind the platform, both object maps and the interface volume", "[guiServices]") {
  // Declared before the evaluator and therefore destroyed after it, so the platform outlives
  // everything that points to it.
  ScratchLanguages fixture;
  U_evaluator ev;
  auto* services = new Vey_guiServices(&ev, fixture.app.platform.get());
  void* platform = nullptr;
  REQUIRE(ev.lookupPointer(&platform, S::platform_.get()) == Ok);
  CHECK(platform == fixture.app.platform.get());
  double volume = 0;
  REQUIRE(ev.lookupDouble(S::uiVolume.get(), &volume) == Ok);
  CHECK(volume == 0.5);
  // Both maps are bound by now, yet the count is 1: construction counts once for the object, not
  // once for each map.
  CHECK(services->referenceCount() == 1);

  U_map* ui = ev.lookupMap(S::uiSoundPlayer_.get());
  U_map* player = ev.lookupMap(S::soundPlayer_.get());
  REQUIRE(ui);
  REQUIRE(player);
  CHECK(ui->symbolAtKey(U::objectTypeKey()) == S::uiSoundPlayerApi.get());
  CHECK(player->symbolAtKey(U::objectTypeKey()) == S::soundPlayerApi.get());
  // Documents reach the interface sounds through the map.
  K_uiSoundPlayerApi* sounds = nullptr;
  REQUIRE(U::getApiFromObjectMap(&sounds, ui, S::uiSoundPlayerApi.get()) == Ok);
  // The cast gives the address of the K_uiSoundPlayerApi part of the object, which can differ from
  // the address of the whole, so comparing with a void pointer would not be the same check.
  CHECK(sounds == static_cast<K_uiSoundPlayerApi*>(services));
  CHECK(sounds->playUiSound(S::hoverOn.get(), U_val()) == 0);
  // An interface the object does not offer is answered with null, not with the object itself.
  CHECK(services->queryInterface(U::internSymbol(u"somethingElseApi"), ui, nullptr) == nullptr);
  // The platform makes the sound player, and its map answers it.
  REQUIRE(services->soundPlayer() != nullptr);
  CHECK(services->queryInterface(S::soundPlayerApi.get(), player, nullptr) == services->soundPlayer());

  K_platformEvent tick;
  tick.type = K_platformEvent::TypeTimer;
  bool handled = false;
  // A timer event is taken: the result is 0 and handled is set. The special key below is declined
  // with 1, and there the handled pointer may be null.
  CHECK(services->handleEvent(tick, &handled) == 0);
  CHECK(handled);
  K_platformEvent key;
  key.type = K_platformEvent::TypeSpecialKey;
  CHECK(services->handleEvent(key, nullptr) == 1);

  CHECK(services->setUiSoundsMuted(true) == 0);
  CHECK(services->uiSoundsMuted());
  // The result is 0 when muted as well, so it does not tell a caller whether anything was heard.
  CHECK(services->playUiSound(S::hoverOn.get(), U_val()) == 0);

  CHECK(Vey_guiServices::isLive(services));
  delete services;
  // The object is gone here, so isLive has to decide by the address alone and must not read
  // through the pointer.
  CHECK_FALSE(Vey_guiServices::isLive(services));
  // The maps stay with the evaluator, carrying nothing.
  void* carried = reinterpret_cast<void*>(1);
  bool carriesNothing = ui->getObjectPointer(&carried) != Ok || carried == nullptr;
  CHECK(carriesNothing);
  // A document may still hold the map after the object is destroyed; it must then get null, not a
  // stale pointer.
  CHECK(U::apiFromObjectMap(ui, S::uiSoundPlayerApi.get()) == nullptr);
}

TEST_CASE("GUI services: the maps share one count, and the last release destroys the object", "[guiServices]") {
  U_evaluator ev;
  // No delete follows in this test, because the last releaseObject destroys the object. The count
  // runs 1, 2, 1, stays at 1 for the call without an object, then reaches 0.
  auto* services = new Vey_guiServices(&ev, nullptr);
  U_map* ui = ev.lookupMap(S::uiSoundPlayer_.get());
  REQUIRE(ui);
  void* object = nullptr;
  REQUIRE(ui->getObjectPointer(&object) == Ok);
  // Stands for one more holder of the map. The object pointer passed is the one the map itself
  // carries.
  CHECK(services->objectAttached(ui, object) == 0);
  CHECK(services->referenceCount() == 2);
  CHECK(services->releaseObject(ui, object) == 0);
  CHECK(services->referenceCount() == 1);
  CHECK(Vey_guiServices::isLive(services));
  // A map without an object counts nothing.
  CHECK(services->releaseObject(nullptr, nullptr) == 0);
  CHECK(services->referenceCount() == 1);
  // Gives back the count that construction started with, so services must not be used after this
  // line except as an address for isLive.
  CHECK(services->releaseObject(ui, object) == 0);
  CHECK_FALSE(Vey_guiServices::isLive(services));
  CHECK(U::apiFromObjectMap(ui, S::uiSoundPlayerApi.get()) == nullptr);
}

TEST_CASE("the language tables: thirteen languages in order, each with its table", "[guiServices][languages]") {
  ScratchLanguages fixture;
  U_evaluator ev;
  auto* services = new Vey_guiServices(&ev, fixture.app.platform.get());
  U_val list = bound(ev, S::languageTables_);
  REQUIRE(list.isArray());
  // The checks below pick languages by their position here: 2 is nl, 3 en, 4 fr, 6 es and 12 tr. A
  // change of order means changing those indexes too, also in the next test.
  const char* codes[] = {"zhHans", "zhHant", "nl", "en", "fr", "ja", "es", "ru", "de", "it", "pl", "pt", "tr"};
  REQUIRE(list.length() == 13);
  for (uint32_t i = 0; i < 13; ++i) {
    U_val entry = list.at(U_val(int(i)));
    INFO(codes[i]);
    REQUIRE(entry.isArray());
    // An entry holds the code, the display name, the path of the translation file and the table,
    // in that order.
    CHECK(entry.length() == 4);
    CHECK(entry.at(U_val(0)).toStdString() == codes[i]);
    // Languages whose file is missing or unusable have a table too, so a reader of the list need
    // not handle a null one.
    CHECK(tableOf(entry) != nullptr);
  }
  CHECK(u8(list.at(U_val(0)).at(U_val(1)).getWcsPermissive()) == "Chinese (simplified)");
  CHECK(u8(list.at(U_val(12)).at(U_val(2)).getWcsPermissive()) == "translations/translations_tr.txt");
  // Spanish from its file; French (no map), Dutch (no file) and English
  // (always) translate nothing.
  CHECK(translated(tableOf(list.at(U_val(6))), u"||File") == "Archivo");
  CHECK(translated(tableOf(list.at(U_val(4))), u"||File") == "File");
  CHECK(translated(tableOf(list.at(U_val(2))), u"||File") == "File");
  // The scratch English file would turn "File" into "Data", so getting "File" shows that its
  // content is not used.
  CHECK(translated(tableOf(list.at(U_val(3))), u"||File") == "File");

  U_val handle = bound(ev, S::translationTableHandle_);
  REQUIRE(handle.isArray());
  REQUIRE(handle.length() == 2);
  // The handle pairs a table with its language symbol. The pointers are compared because the
  // handle must share the map in the list, not hold a copy of it.
  CHECK(handle.at(U_val(0)).getMapZ() == tableOf(list.at(U_val(3))));
  CHECK(handle.at(U_val(1)) == U_val(S::en.get()));

  // A second construction in the same evaluator keeps the handle and list.
  auto* again = new Vey_guiServices(&ev, fixture.app.platform.get());
  // Comparing array pointers tests identity, so an equal but newly built array would fail here.
  CHECK(bound(ev, S::translationTableHandle_).getArrayZ() == handle.getArrayZ());
  CHECK(bound(ev, S::languageTables_).getArrayZ() == list.getArrayZ());
  delete again;
  delete services;
}

TEST_CASE("the tree's Spanish translations give a table, a missing file an empty one", "[guiServices][languages]") {
  std::string root = sourceTreeFile("");
  REQUIRE(!root.empty());
  // The last character of the root is cut off. The check above must come first, since size() - 1
  // would wrap round on an empty string.
  std::u16string folder = U_string::fromUtf8String(root.substr(0, root.size() - 1));
  K_win32Platform platform(-1, -1, folder.c_str());
  U_evaluator ev;
  auto* services = new Vey_guiServices(&ev, &platform);
  U_val list = bound(ev, S::languageTables_);
  REQUIRE(list.isArray());
  U_map* spanish = tableOf(list.at(U_val(6)));
  REQUIRE(spanish);
  CHECK(spanish->length() > 1);
  CHECK(translated(spanish, u"||File") == "Archivo");
  U_map* turkish = tableOf(list.at(U_val(12)));
  REQUIRE(turkish);
  // This holds as long as the tree has no Turkish translation of this text; adding one makes the
  // check fail.
  CHECK(translated(turkish, u"||File") == "File");
  delete services;
}

TEST_CASE("without a platform: no language list, an empty English table", "[guiServices][languages]") {
  U_evaluator ev;
  auto* services = new Vey_guiServices(&ev, nullptr);
  CHECK(bound(ev, S::languageTables_).isUndefined());
  U_val handle = bound(ev, S::translationTableHandle_);
  REQUIRE(handle.isArray());
  // The handle is bound even though the list is not, so code that translates finds a table without
  // a platform.
  CHECK(handle.at(U_val(1)) == U_val(S::en.get()));
  CHECK(translated(handle.at(U_val(0)).getMapZ(), u"||File") == "File");
  delete services;
}

TEST_CASE("translationFilePathname finds the languages of the list and no other", "[languages]") {
  U_evaluator ev;
  // Starts with a text of its own, so the check after the call shows that the path was really
  // written.
  U_val out(u"untouched");
  CHECK(Vey_languages::translationFilePathname(nullptr, &ev, S::en.get(), &out) == Ok);
  CHECK(u8(out.getWcsPermissive()) == "translations/translations_en.txt");
  CHECK(Vey_languages::translationFilePathname(nullptr, &ev, S::zhHant.get(), &out) == Ok);
  // The symbol zhHant becomes zh_hant in the file name, so the path cannot be made by pasting the
  // code in unchanged.
  CHECK(u8(out.getWcsPermissive()) == "translations/translations_zh_hant.txt");
  U_val kept(u"untouched");
  // An unknown language gives 1 and leaves the output alone; a null symbol below is refused in the
  // same way.
  CHECK(Vey_languages::translationFilePathname(nullptr, &ev, U::internSymbol(u"klingon"), &kept) == 1);
  CHECK(u8(kept.getWcsPermissive()) == "untouched");
  CHECK(Vey_languages::translationFilePathname(nullptr, &ev, nullptr, &kept) == 1);
}

TEST_CASE("the language menu checks exactly the current language", "[languages]") {
  // English and Turkish both start checked, so the cases show that old marks are cleared as well
  // as new ones set. The language item sits inside the Window item, so finding it takes a search
  // through nested children.
  const char16_t* menu =
      u"[[\"||File\" true false menuItemFile [children [\"||Open\" true false menuItemOpen [open]]]]"
      u" [\"||Window\" true false menuItemWindow [children [separator]"
      u"   [\"||Language\" true false menuItemLanguage [children"
      u"     [\"English\" true true en [setLanguage en]] [separator]"
      u"     [\"Spanish\" true false es [setLanguage es]] [\"Turkish\" true true tr [setLanguage tr]]]]]]]";
  struct Case {
    const char16_t* language;
    const char* checked;  // per child item: English, Spanish, Turkish
  };
  const Case cases[] = {{u"es", "010"}, {u"en", "100"}, {u"tr", "001"}, {u"klingon", "000"}};
  for (const Case& c : cases) {
    INFO(u8(c.language));
    // Read afresh for each case, because languageMenuItems changes the marks in the items it is
    // given.
    U_val items = U::read(menu);
    REQUIRE(items.isArray());
    // The result is undefined even on success; the outcome is seen only in items.
    CHECK(Vey_appCore::languageMenuItems(items, U::internSymbol(c.language)).isUndefined());
    U_val language = Vey_appCore::findMenuItemById(items, S::menuItemLanguage.get());
    REQUIRE(language.isArray());
    // Element 4 is the children list, and its element 0 is the symbol children. English is
    // therefore at 1, the separator at 2, Spanish at 3 and Turkish at 4.
    U_val children = language.at(U_val(4));
    std::string marks;
    // Element 2 of an item is its check mark. For es the marks read false, true, false, which
    // gives "010".
    for (int i : {1, 3, 4}) marks += children.at(U_val(i)).at(U_val(2)) == U_val(true) ? '1' : '0';
    CHECK(marks == c.checked);
    // The separator is left as it was.
    CHECK(children.at(U_val(2)).length() == 1);
  }
  CHECK(Vey_appCore::findMenuItemById(U::read(menu), U::internSymbol(u"menuItemNone")).isUndefined());
  // A menu without the language item is left alone.
  U_val plain = U::read(u"[[\"||File\" true false menuItemFile [open]] 3]");
  CHECK(Vey_appCore::languageMenuItems(plain, S::en.get()).isUndefined());
}
