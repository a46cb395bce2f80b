// The GUI services object and the language tables.
#include "app/core/vey_gui_services.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "k/dialog/k_ui_context.h"
#include "k/files/k_file.h"
#include "k/platform/k_pathname.h"
#include "k/platform/k_platform_api.h"
#include "k/platform/k_timer_api.h"
#include "k/sound/k_sound_player_api.h"
#include "k/text/k_translate.h"
#include "u/base/u_log.h"
#include "u/script/u_evaluator.h"
#include "u/text/u_reader.h"
#include "u/value/u_intern.h"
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

// The included text has to expand to char16_t string literals, since it stands as this array's
// whole initializer. sampleTable parses it anew on each call, so the constructor should stay the
// one place that needs the rows as numbers and paths.
constexpr char16_t kSampleTableText[] =
#include "app/core/ui_samples.inc"
    ;

// The ratchet clicks with sample 4, at 0.2 of the interface volume.
constexpr uint32_t kRatchetSample = 4;
constexpr double kRatchetVolume = 0.2;
// The tick is 10 ms, the same as the shorter of the two spacings in stepRatchet, so a slower timer
// would slow long runs of clicks.
constexpr double kRatchetTickSeconds = 0.01;
constexpr int64_t kRatchetKeepAliveMs = 5000;
// No menu-item sound this soon after a context menu's own.
constexpr double kMenuItemQuietSeconds = 0.1;
constexpr double kSoftFactor = 0.45;

// The sound of each event: its sample, a volume factor and a pitch.
struct UiEvent {
  U_symbolConstant& event;
  uint32_t sample;
  double factor;
  double pitch;
};

// Rows hold a reference to the symbol constant, and get() runs when an event is looked up, not
// when the table is initialized. Sample numbers index sampleVolumes_ without a check, so they must
// stay below kSampleCount; the highest here is 51. Events that playUiSound handles before its
// table scan, such as mouseDown or menuItem, would gain nothing from a row here.
const UiEvent kUiEvents[] = {
    {S::character, 0, 1, 0},
    {S::contextMenuClose, 23, 1, -0.25},
    {S::cursorMovement, 10, 1, 0},
    {S::cursorExpress, 17, 1, 0},
    {S::cursorHome, 15, 1, 0},
    {S::cursorEnd, 16, 1, 0},
    {S::hoverOn, 18, 1, 0},
    {S::softHoverOn, 18, kSoftFactor, 0},
    {S::hoverOff, 19, 1, 0},
    {S::softHoverOff, 19, kSoftFactor, 0},
    {S::mouseUp, 11, 1, 0},
    {S::welcome, 3, 1, 0},
    {S::nonErrorDialogOpen, 3, 1, 0},
    {S::shortWelcome, 28, 1, 0},
    {S::copy, 1, 1, 0},
    {S::operation, 1, 1, -0.3},
    {S::viewChange, 26, 1, -1.0},
    {S::specialInteractionMode, 26, 1, -0.9},
    {S::undo, 41, 1, 0},
    {S::menuActivate2, 41, 1, 0},
    {S::redo, 40, 1, 0},
    {S::menuActivate1, 40, 1, 0},
    {S::trigger, 29, 1, 0},
    {S::escape, 9, 1, 0},
    {S::fileOperation, 43, 1, 0},
    {S::pickupSpecial, 43, 1, 0},
    {S::windowClose, 14, 1, 0},
    {S::errorDialogOpen, 20, 1, 0},
    {S::yesNoEnterOkay, 21, 1, 0},
    {S::cancel, 22, 1, 0},
    {S::expand, 30, 1, 0},
    {S::collapse, 31, 1, 0},
    {S::woodChop, 27, 1, 0},
    {S::accomplished, 32, 1, 0},
    {S::enter, 33, 1, 0},
    {S::colorfulBell, 34, 1, 0},
    {S::fairyWarning, 35, 1, 0},
    {S::itemUsed, 36, 1, 0},
    {S::kerchunk, 37, 1, 0},
    {S::softKerchunk, 37, kSoftFactor, 0},
    {S::magicSpell, 38, 1, 0},
    {S::marimbaNote, 39, 1, 0},
    {S::pickupBright, 42, 1, 0},
    {S::scaleDown, 44, 1, 0},
    {S::scaleUp, 45, 1, 0},
    {S::turnOn, 46, 1, 0},
    {S::verifiedJapanese, 47, 1, 0},
    {S::verifiedJapanese2, 48, 1, 0},
    {S::wallBounceHard, 49, 1, 0},
    {S::wallBounceSoft, 50, 1, 0},
    {S::woodyOpening, 51, 1, 0},
};

// min(|steps| × scale, 32) / 32, downwards for steps of 0 or more.
double pitchOfSteps(double steps, double scale) {
  // At scale 4, 3 steps give 12 / 32 = 0.375, returned as -0.375, and from 8 steps on the result
  // stays at -1. At scale 1 the limit is reached at 32 steps.
  double p = std::min(std::fabs(steps * scale), 32.0) / 32;
  return steps >= 0 ? -p : p;
}

// The set is built on first use and holds bare addresses that are compared but not dereferenced,
// so isLive can be asked about an object that is already gone.
std::unordered_set<const Vey_guiServices*>& liveServices() {
  static std::unordered_set<const Vey_guiServices*> live;
  return live;
}

// Null phrases still give a usable table, made from a temporary empty map that is released once
// the table exists.
U_val newTableFrom(U_map* phrases) {
  if (phrases) return U_val(false, K_translate::newTranslationTable(phrases));
  U_map* empty = new U_map();
  U_val table(false, K_translate::newTranslationTable(empty));
  U_map::release(empty);
  return table;
}

// Scripts may still hold the map after this reference goes, so its object pointer is cleared
// first; otherwise the map would keep pointing at an object that is being destroyed. Nulling the
// caller's pointer makes a second call harmless.
void clearAndRelease(U_map*& map) {
  if (!map) return;
  U_map::setObjectPointer(map, nullptr);
  U_map::release(map);
  map = nullptr;
}

}  // namespace

// The order matters: the sound player must exist before bindObjectMaps hands it to its map, and
// samples_ must exist before loadSamples fills it. Both the platform and the evaluator may be
// null, and the steps that need them are then skipped.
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
  loadSamples();
  buildLanguageTables();
  if (evaluator_) evaluator_->setVariable(S::uiVolume.get(), U_val(kDefaultUiVolume), false);
}

Vey_guiServices::~Vey_guiServices() {
  // The maps are cut off first, while the sound player they refer to still exists. The timer is
  // killed next because it was set with this object as its handler, and a later tick would reach
  // freed memory. The platform must therefore outlive the services.
  clearAndRelease(uiSoundPlayerMap_);
  clearAndRelease(soundPlayerMap_);
  if (timerId_ && platform_) platform_->killTimer(timerId_);
  timerId_ = 0;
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
  // With a sound player the count goes 1, 2, 1 here, and the second map takes it through 2 and
  // back to 1. A null player is not counted by objectAttached, so giving back a reference for it
  // would leave the count one too low.
  if (soundPlayer_) --referenceCount_;
  // The cast matters because the class has several bases: the map must store the address of the
  // K_uiSoundPlayerApi part, which can differ from this.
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
  // A handle already bound to an array is left as it is, together with whatever language tables go
  // with it.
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
      // English is the language the phrases are written in, so its table takes none from its file.
      // A file that does not yield a map also gives a table without phrases: the language stays in
      // the list, but isTranslated then says false for it.
      U_val table = newTableFrom(!english && phrases.isMap() ? phrases.getMapZ() : nullptr);
      // The entry grows from [code name file] to [code name file table], so the table sits at
      // index 3 and the earlier indices keep their meaning.
      entry.push(table);
      if (english) current = table;
    }
  }
  evaluator_->setVariable(S::translationTableHandle_.get(), U_val::newArray({current, U_val(S::en.get())}), false);
}

int Vey_guiServices::handleEvent(const K_platformEvent& event, bool* handled) {
  if (event.type != K_platformEvent::TypeTimer) return 1;
  if (handled) *handled = true;
  stepRatchet();
  int64_t now = nowMs();
  // While the ratchet is still on its way, each tick moves the deadline on. Once it rests the
  // deadline stands still: if the last tick still under way came at 12000 ms, the timer is killed
  // by the first tick at 17000 ms or later.
  if (!ratchet_.reached()) {
    startRatchetTimer();
  } else if (timerId_ && now >= timerDeadlineMs_) {
    if (platform_) platform_->killTimer(timerId_);
    timerId_ = 0;
  }
  return 0;
}

int Vey_guiServices::objectAttached(U_map*, void* object) {
  // Null is not counted, to match releaseObject, which returns at once for null.
  if (object) ++referenceCount_;
  return 0;
}

int Vey_guiServices::releaseObject(U_map* map, void* object) {
  if (!object) return 0;
  // The map is detached before the delete, so the destructor finds no pointer to this object in
  // it. Nothing may touch a member after the delete.
  bool last = --referenceCount_ <= 0;
  if (map) {
    U_map::setObjectPointer(map, nullptr);
    map->setAtKey(U::objectApiKey(), U_val(static_cast<void*>(nullptr)));
  }
  if (last) delete this;
  return 0;
}

void* Vey_guiServices::queryInterface(U_symbol* interfaceName, U_map*, void*) {
  // The result travels as void*, so it must be the exact address of the interface asked for;
  // returning plain this could give the address of another base.
  if (interfaceName == S::uiSoundPlayerApi.get()) return static_cast<K_uiSoundPlayerApi*>(this);
  if (interfaceName == S::soundPlayerApi.get()) return soundPlayer_;
  return nullptr;
}

U_val Vey_guiServices::sampleTable() { return U::read(kSampleTableText); }

void Vey_guiServices::loadSamples() {
  if (!platform_) return;
  U_val table = sampleTable();
  U_array* rows = table.isArray() ? table.getArrayZ() : nullptr;
  if (!rows || rows->length() != kSampleCount) U_PANIC(u"the interface sample table does not hold 52 rows");
  for (uint32_t i = 0; i < rows->length(); ++i) {
    U_val row = rows->valAtIndex(i);
    char16_t* pathname = K_pathname::newAppRelativePathname(*platform_, row.at(U_val(1)).getWcsPermissive());
    // A path and a volume are pushed for each row, so samples_ and sampleVolumes_ share one index.
    // A null pathname becomes an empty symbol instead of being skipped, which would shift the
    // later samples. The row's position is what counts; its own index column is not read.
    samples_->push(U_val(U::internSymbol(pathname ? pathname : u"")));
    delete[] pathname;
    double volume = 0;
    row.at(U_val(2)).doublePermissive(&volume);
    sampleVolumes_.push_back(volume);
  }
}

double Vey_guiServices::nowSeconds() const { return clock_ ? clock_->elapsedSeconds() : 0; }

int64_t Vey_guiServices::nowMs() const { return int64_t(nowSeconds() * 1000); }

double Vey_guiServices::uiVolume() const {
  double volume = kDefaultUiVolume;
  // On a failed lookup the constant is returned instead of the local, so the result does not
  // depend on what the lookup left there.
  if (!evaluator_ || evaluator_->lookupDouble(S::uiVolume.get(), &volume) != Ok) return kDefaultUiVolume;
  return volume;
}

void Vey_guiServices::play(uint32_t sample, double volume, double pitch) {
  if (!soundPlayer_ || sample >= samples_->length()) return;
  U_val key = samples_->valAtIndex(sample);
  if (!key.isSymbol()) return;
  soundPlayer_->playSound(key.getSymbolZ(), volume, pitch, 0, -1);
}

// The ratchet moves one position towards its target per click, and clicks
// no faster than every 10 ms while far from it and every 20 ms near it.
void Vey_guiServices::stepRatchet() {
  Ratchet& r = ratchet_;
  if (r.reached()) return;
  int64_t now = nowMs();
  if (r.lastClickMs >= 0) {
    // Widening before the subtraction keeps two far-apart 32-bit positions from overflowing.
    int64_t distance = std::abs(int64_t(r.targetPosition) - r.currentPosition);
    int64_t minimum = distance < 6 ? 20 : 10;
    // The gap must exceed the minimum: at distance 3, exactly 20 ms after the last click still
    // waits. After a reset lastClickMs is -1, so the first click comes at once.
    if (!(now - r.lastClickMs > minimum)) return;
  }
  r.lastClickMs = now;
  if (r.currentPosition < r.targetPosition) ++r.currentPosition;
  else if (r.currentPosition > r.targetPosition) --r.currentPosition;
  // Taking over the id here means that a new id at an unchanged position gives one click without
  // movement, after which reached() holds.
  r.currentId = r.targetId;
  // The position has already moved on, so muting silences the clicks without saving them up for
  // later.
  if (muted_ || sampleVolumes_.size() != kSampleCount) return;
  // Position 8 sounds at pitch -0.25 and position -8 at 0.25. The sample's own table volume is not
  // applied here, unlike for the mouseDown sound.
  play(kRatchetSample, r.uiVolume * kRatchetVolume, pitchOfSteps(r.currentPosition, 1));
}

void Vey_guiServices::startRatchetTimer() {
  // One timer is shared: a later call while it runs just moves the deadline. If setTimer fails,
  // timerId_ stays 0 and the next call tries again.
  if (!timerId_ && platform_) {
    uint32_t id = 0;
    if (platform_->setTimer(&id, this, kRatchetTickSeconds) == 0) timerId_ = id;
  }
  timerDeadlineMs_ = nowMs() + kRatchetKeepAliveMs;
}

int Vey_guiServices::playUiSound(U_symbol* event, const U_val& data) {
  if (muted_ || samples_->length() != kSampleCount || !event) return 0;
  double volume = uiVolume();
  // Written as a negated comparison so that a NaN volume is silent too.
  if (!(volume > 0)) return 0;
  if (event == S::graduation.get()) {
    int id = 0, position = 0;
    if (!data.isArray() || U_val::access(U_val(), data, U_val(0)).intStrict(&id) != Ok ||
        U_val::access(U_val(), data, U_val(1)).intStrict(&position) != Ok)
      return 0;
    // The volume is kept with the ratchet because later clicks come from timer ticks, which do not
    // look it up again.
    ratchet_.uiVolume = volume;
    ratchet_.targetId = id;
    ratchet_.targetPosition = position;
    // Stepping here lets the first click sound without waiting for a tick; the timer then carries
    // the rest of the way.
    stepRatchet();
    startRatchetTimer();
    return 0;
  }
  if (event == S::mouseDown.get() || event == S::altMouseDown.get()) {
    ratchet_.uiVolume = volume;
    // A press puts the ratchet back to position 0, so a following graduation [7 3] clicks at
    // positions 1, 2 and 3.
    ratchet_.reset();
    startRatchetTimer();
    play(4, sampleVolumes_[4] * volume, event == S::altMouseDown.get() ? -0.66742 : 0);
    return 0;
  }
  double now = nowSeconds();
  if (event == S::softCorkPop.get() || event == S::contextMenuOpen.get()) {
    lastContextMenuSeconds_ = now;
    play(23, sampleVolumes_[23] * volume * (event == S::softCorkPop.get() ? kSoftFactor : 1), 0);
    return 0;
  }
  if (event == S::menuItem.get()) {
    double since = now - lastContextMenuSeconds_;
    // With a context menu opened at 12.00 s, an item at 12.06 s is silent and one at 12.15 s
    // sounds.
    if (since >= 0 && since < kMenuItemQuietSeconds) return 0;
    double n = 0;
    // The number lowers the pitch, item 2 giving -0.25. A fraction is cut off, and data that is no
    // finite number counts as 0.
    if (data.isInt()) n = data.getIntZ();
    else if (data.isDouble() && std::isfinite(data.getDoubleZ())) n = std::trunc(data.getDoubleZ());
    play(0, sampleVolumes_[0] * volume, pitchOfSteps(n, 4));
    return 0;
  }
  if (event == S::textOperation.get()) {
    uint32_t sample = data == U_val(S::cutCopyPaste.get()) ? 1 : 0;
    play(sample, sampleVolumes_[sample] * volume, 0);
    return 0;
  }
  for (const UiEvent& e : kUiEvents) {
    if (e.event.get() != event) continue;
    play(e.sample, sampleVolumes_[e.sample] * volume * e.factor, e.pitch);
    break;
  }
  return 0;
}

int Vey_guiServices::stopUiSound() {
  // The target falls back together with the position, so no more clicks follow. The timer keeps
  // running until handleEvent finds its deadline passed.
  ratchet_.reset();
  return 0;
}

int Vey_guiServices::setUiSoundsMuted(bool muted) {
  muted_ = muted;
  return 0;
}

// ---- The language list -------------------------------------------------------------------

U_val Vey_languages::newLanguageList() { return U::read(kLanguageList); }

bool Vey_languages::isTranslated(U_evaluator* evaluator, U_symbol* language) {
  if (language == S::en.get()) return true;
  U_map* table = evaluator ? K_dialog::languageTranslationTable(evaluator, language) : nullptr;
  if (!table) return false;
  // A table made from no phrase holds the translator's own entries only.
  const U_val empty = newTableFrom(nullptr);
  // The baseline is built the same way as the table of a language whose file gave no phrases, so
  // such a language compares equal and counts as untranslated.
  return table->length() > empty.getMapZ()->length();
}

int Vey_languages::translationFilePathname(K_platformApi*, U_evaluator* evaluator, U_symbol* language, U_val* out) {
  U_val list;
  if (evaluator) evaluator->lookup(&list, S::languageTables_.get());
  // languageTables_ is unbound when the services had no platform; the built-in list has the same
  // first three elements per entry.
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
