// The translation handle and language tables, the per-user settings and the
// displays a window layout uses.
#include <catch.hpp>

#include "dialog_test_support.h"
#include "k/dialog/k_ui_context.h"
#include "u/text/u_reader.h"
#include "u/value/u_map.h"

TEST_CASE("An evaluator without a handle gets [{} en] and translates through it", "[dialog][context]") {
  DialogScript s;
  U_array* handle = K_dialog::translationTableHandle(s.ev);
  REQUIRE(handle);
  CHECK(stringified(U_val(true, handle)) == "[{} en]");
  CHECK(K_dialog::translationTableHandle(s.ev) == handle);
  CHECK(K_dialog::currentLanguage(s.ev) == S::en.get());
  CHECK(K_dialog::currentTranslationTable(s.ev) == handle->mapAtIndexZ(0));
  CHECK(K_dialog::translationHandleLanguage(nullptr) == nullptr);
  const char16_t* done = K_dialog::localizeInContext(s.ev, u"||Done");
  CHECK(u8(done) == "Done");
  // Interned: the same pointer every time.
  CHECK(K_dialog::localizeInContext(s.ev, u"||Done") == done);
}

TEST_CASE("Selecting a language changes the handle in place", "[dialog][context]") {
  DialogScript s;
  s.run(
      u"[setq languageTables_ '[[en \"English\" \"translations/translations_en.txt\" {}] "
      u"[fr \"Fran\u00e7ais\" \"translations/translations_fr.txt\"]]]");
  U_array* handle = K_dialog::translationTableHandle(s.ev);
  // No table yet for fr.
  CHECK(K_dialog::selectLanguageTable(s.ev, S::fr.get()) == 1);
  CHECK(K_dialog::currentLanguage(s.ev) == S::en.get());
  CHECK(K_dialog::languageTranslationTable(s.ev, S::fr.get()) == nullptr);
  CHECK(K_dialog::setLanguageTranslationTable(s.ev, S::de.get(), nullptr) == 1);

  U_val phrases = U::read(u"{[\"||Done\" \"Termin\u00e9\"]}");
  REQUIRE(K_dialog::setLanguageTranslationTable(s.ev, S::fr.get(), phrases.getMapZ()) == 0);
  // The table is the entry's, not yet current.
  CHECK(u8(K_dialog::localizeInContext(s.ev, u"||Done")) == "Done");
  REQUIRE(K_dialog::selectLanguageTable(s.ev, S::fr.get()) == 0);
  CHECK(handle->symbolAtIndexZ(1) == S::fr.get());
  CHECK(handle->mapAtIndexZ(0) == K_dialog::languageTranslationTable(s.ev, S::fr.get()));
  CHECK(K_dialog::translationTableHandle(s.ev) == handle);
  CHECK(u8(K_dialog::localizeInContext(s.ev, u"||Done")) == "Termin\xC3\xA9");
}

TEST_CASE("Without language tables nothing is selected or stored", "[dialog][context]") {
  DialogScript s;
  CHECK(K_dialog::selectLanguageTable(s.ev, S::en.get()) == 1);
  CHECK(K_dialog::setLanguageTranslationTable(s.ev, S::en.get(), nullptr) == 1);
  CHECK(K_dialog::languageTranslationTable(s.ev, S::en.get()) == nullptr);
}

TEST_CASE("Per-user flags count only booleans, and settings are stored as copies", "[dialog][context]") {
  DialogScript s;
  bool flag = true;
  CHECK(K_dialog::perUserSettingFlag(s.ev, S::useMultipleMonitorsForWindowLayout.get(), &flag) == 1);
  s.run(
      u"[setq environmentPerUserSettings_ {[useMultipleMonitorsForWindowLayout 1] "
      u"[swapMainAndSecondaryMonitorsForWindowLayout false]}]");
  CHECK(K_dialog::perUserSettingFlag(s.ev, S::useMultipleMonitorsForWindowLayout.get(), &flag) == 1);
  CHECK(flag);
  CHECK(K_dialog::perUserSettingFlag(s.ev, S::swapMainAndSecondaryMonitorsForWindowLayout.get(), &flag) == 0);
  CHECK_FALSE(flag);

  DialogScript fresh;
  U_val value = U::read(u"{[color red] [size [1 2]]}");
  CHECK(K_dialog::setPerUserSetting(fresh.ev, S::stationPrefs_.get(), value) == 0);
  value.getMapZ()->setAtKey(U_val(S::color.get()), U_val(S::blue.get()));
  value.at(U_val(S::size.get())).getArrayZ()->push(U_val(3));
  CHECK(fresh.printed(u"environmentPerUserSettings_") == "{[stationPrefs_ {[color red] [size [1 2]]}]}");
}

namespace {

std::string layout(DialogScript& s, bool limit) {
  return stringified(U_val(false, K_dialog::layoutMonitorRect(s.platform.get(), s.ev, limit)));
}

}  // namespace

TEST_CASE("Window layout swaps and limits the displays as the user asks", "[dialog][context]") {
  DialogScript s;
  s.platform->monitors = {{0, 0, 1920, 1080}};
  s.run(u"[setq environmentPerUserSettings_ {[swapMainAndSecondaryMonitorsForWindowLayout true]}]");
  CHECK(layout(s, true) == "[[0.0 0.0 1920.0 1080.0 true]]");

  s.platform->monitors = {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
  s.run(
      u"[setq environmentPerUserSettings_ {[swapMainAndSecondaryMonitorsForWindowLayout true] "
      u"[useMultipleMonitorsForWindowLayout false]}]");
  CHECK(layout(s, true) == "[[1920.0 0.0 1280.0 1024.0 false]]");
  s.run(u"[setq environmentPerUserSettings_ {[useMultipleMonitorsForWindowLayout true]}]");
  CHECK(layout(s, true) == "[[0.0 0.0 1920.0 1080.0 true] [1920.0 0.0 1280.0 1024.0 false]]");

  s.platform->monitors = {{-1920, 0, 1920, 1080}, {0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
  s.run(u"[setq environmentPerUserSettings_ {[swapMainAndSecondaryMonitorsForWindowLayout true]}]");
  CHECK(layout(s, false) ==
        "[[0.0 0.0 1920.0 1080.0 false] [-1920.0 0.0 1920.0 1080.0 true] [1920.0 0.0 1280.0 1024.0 false]]");
  // Unset: one display only, the third never.
  CHECK(layout(s, true) == "[[0.0 0.0 1920.0 1080.0 false]]");
  s.run(u"[setq environmentPerUserSettings_ {[swapMainAndSecondaryMonitorsForWindowLayout 1]}]");
  CHECK(layout(s, false) ==
        "[[-1920.0 0.0 1920.0 1080.0 true] [0.0 0.0 1920.0 1080.0 false] [1920.0 0.0 1280.0 1024.0 false]]");
}

TEST_CASE("The headless screen has no resolution until a test gives it one", "[dialog][context]") {
  DialogScript s;
  double dpi = -1;
  CHECK(s.platform->screenDpi(&dpi) == 1);
  CHECK(dpi == -1);
  s.platform->setScreenDpi(144);
  CHECK(s.platform->screenDpi(&dpi) == 0);
  CHECK(dpi == 144);
}
