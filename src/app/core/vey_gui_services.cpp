// The GUI services object and the language tables.
#include "app/core/vey_gui_services.h"

#include <unordered_set>

#include "k/files/k_file.h"
#include "k/platform/k_platform_api.h"
#include "k/platform/k_timer_api.h"
#include "k/sound/k_sound_player_api.h"
#include "k/text/k_translate.h"
#include "u/base/u_log.h"
#include "u/script/u_evaluator.h"
#include "u/text/u_reader.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// clang-format off
constexpr char16_t kLanguageList[] =
    u"[[zhHans \"Chinese (simplified)\" \"translations/translations_zh_hans.txt\"]"
    u" [zhHant \"Chinese (traditional)\" \"translations/translations_zh_hant.txt\"]"
    u" [nl \"Dutch\" \"translations/translations_nl.txt\"]"
    u" [en \"English\" \"translations/translations_en.txt\"]"
    u" [fr \"French\" \"translations/translations_fr.txt\"]"
    u" [ja \"Japanese\" \"translations/translations_ja.txt\"]"
    u" [es \"Spanish\" \"translations/translations_es.txt\"]"
    u" [ru \"Russian\" \"translations/translations_ru.txt\"]"
    u" [de \"German\" \"translations/translations_de.txt\"]"
    u" [it \"Italian\" \"translations/translations_it.txt\"]"
    u" [pl \"Polish\" \"translations/translations_pl.txt\"]"
    u" [pt \"Portuguese\" \"translations/translations_pt.txt\"]"
    u" [tr \"Turkish\" \"translations/translations_tr.txt\"]]";
// clang-format on

constexpr double kDefaultUiVolume = 0.5;

std::unordered_set<const Vey_guiServices*>& liveServices() {
  static std::unordered_set<const Vey_guiServices*> live;
  return live;
}

U_val newTableFrom(U_map* phrases) {
  if (phrases) return U_val(false, K_translate::newTranslationTable(phrases));
  U_map* empty = new U_map();
  U_val table(false, K_translate::newTranslationTable(empty));
  U_map::release(empty);
  return table;
}

void clearAndRelease(U_map*& map) {
  if (!map) return;
  U_map::setObjectPointer(map, nullptr);
  U_map::release(map);
  map = nullptr;
}

}  // namespace

Vey_guiServices::Vey_guiServices(U_evaluator* evaluator, K_platformApi* platform)
    : platform_(platform), evaluator_(evaluator) {
  liveServices().insert(this);
  samples_ = new U_array();
  if (evaluator_) evaluator_->setVariable(S::platform_.get(), U_val(static_cast<void*>(platform_)), false);
  if (platform_) {
    clock_ = platform_->createTimer();
    soundPlayer_ = platform_->createSoundPlayer();
  }
  bindObjectMaps();
  // The interface samples load with the sound player; until a platform
  // makes one, the table stays empty and nothing plays.
  buildLanguageTables();
  if (evaluator_) evaluator_->setVariable(S::uiVolume.get(), U_val(kDefaultUiVolume), false);
}

Vey_guiServices::~Vey_guiServices() {
  clearAndRelease(uiSoundPlayerMap_);
  clearAndRelease(soundPlayerMap_);
  // The services hold the one reference createSoundPlayer gave.
  if (soundPlayer_) soundPlayer_->release();
  soundPlayer_ = nullptr;
  if (clock_) clock_->release();
  U_array::release(samples_);
  liveServices().erase(this);
}

bool Vey_guiServices::isLive(const Vey_guiServices* services) {
  return services && liveServices().count(services) != 0;
}

void Vey_guiServices::bindObjectMaps() {
  // Each attach counts one reference, which the services give back at once:
  // the two maps share the object's one count.
  soundPlayerMap_ = U_map::newObjectMap(S::soundPlayerApi.get(), soundPlayer_, this);
  if (soundPlayer_) --referenceCount_;
  uiSoundPlayerMap_ = U_map::newObjectMap(S::uiSoundPlayerApi.get(), static_cast<K_uiSoundPlayerApi*>(this), this);
  --referenceCount_;
  if (!evaluator_) return;
  evaluator_->setVariable(S::soundPlayer_.get(), U_val(true, soundPlayerMap_), false);
  evaluator_->setVariable(S::uiSoundPlayer_.get(), U_val(true, uiSoundPlayerMap_), false);
}

void Vey_guiServices::buildLanguageTables() {
  if (!evaluator_) return;
  U_val existing;
  evaluator_->lookup(&existing, S::translationTableHandle_.get());
  if (existing.isArray()) return;
  U_val current = newTableFrom(nullptr);
  if (platform_) {
    U_val languages = Vey_languages::newLanguageList();
    evaluator_->setVariable(S::languageTables_.get(), languages, false);
    U_array* list = languages.getArrayZ();
    for (uint32_t i = 0; i < list->length(); ++i) {
      U_val entry = list->valAtIndex(i);
      U_val code = entry.at(U_val(0));
      U_val phrases = K_file::valueFromFileAppRelative(platform_, entry.at(U_val(2)), U_val());
      bool english = code == U_val(S::en.get());
      U_val table = newTableFrom(!english && phrases.isMap() ? phrases.getMapZ() : nullptr);
      entry.push(table);
      if (english) current = table;
    }
  }
  evaluator_->setVariable(S::translationTableHandle_.get(), U_val::newArray({current, U_val(S::en.get())}), false);
}

int Vey_guiServices::handleEvent(const K_platformEvent& event, bool* handled) {
  if (event.type != K_platformEvent::TypeTimer) return 1;
  if (handled) *handled = true;
  return 0;
}

int Vey_guiServices::objectAttached(U_map*, void* object) {
  if (object) ++referenceCount_;
  return 0;
}

int Vey_guiServices::releaseObject(U_map* map, void* object) {
  if (!object) return 0;
  bool last = --referenceCount_ <= 0;
  if (map) {
    U_map::setObjectPointer(map, nullptr);
    map->setAtKey(U::objectApiKey(), U_val(static_cast<void*>(nullptr)));
  }
  if (last) delete this;
  return 0;
}

void* Vey_guiServices::queryInterface(U_symbol* interfaceName, U_map*, void*) {
  if (interfaceName == S::uiSoundPlayerApi.get()) return static_cast<K_uiSoundPlayerApi*>(this);
  if (interfaceName == S::soundPlayerApi.get()) return soundPlayer_;
  return nullptr;
}

// Nothing plays while muted or without the full table of samples. The
// samples, the events' table and the ratchet's clicks come with the sound
// player; until a platform makes one the table stays empty, and every
// request ends here.
int Vey_guiServices::playUiSound(U_symbol*, const U_val&) { return 0; }

// No ratchet runs before the sound player plays.
int Vey_guiServices::stopUiSound() { return 0; }

int Vey_guiServices::setUiSoundsMuted(bool muted) {
  muted_ = muted;
  return 0;
}

// ---- The language list -------------------------------------------------------------------

U_val Vey_languages::newLanguageList() { return U::read(kLanguageList); }

int Vey_languages::translationFilePathname(K_platformApi*, U_evaluator* evaluator, U_symbol* language, U_val* out) {
  U_val list;
  if (evaluator) evaluator->lookup(&list, S::languageTables_.get());
  if (!list.isArray()) list = newLanguageList();
  U_array* entries = list.getArrayZ();
  for (uint32_t i = 0; language && i < entries->length(); ++i) {
    U_val entry = entries->valAtIndex(i);
    if (U_val::access(U_val(), entry, U_val(0)) != U_val(language)) continue;
    U_val file = U_val::access(U_val(), entry, U_val(2));
    if (!file.getWcsPermissive()) continue;
    *out = file;
    return Ok;
  }
  return 1;
}
