// Vey_guiServices: what the user interface needs before any window exists,
// one object per evaluator from the script start-up to the end of the
// application main. It publishes the platform (platform_), its sound player
// (soundPlayer_) and its own interface-sound face (uiSoundPlayer_) to the
// scripts, and builds the language tables: the list of the thirteen
// interface languages, each with its translation table (languageTables_),
// and the current table with its language (translationTableHandle_).
//
// The interface sounds: a sample of the 52 in the interface sample table
// (src/app/core/data/ui_samples.txt) for each kind of interaction, and a
// ratchet that clicks once per position as a dragged value moves, stepped
// by a 0.01 s platform timer that dies 5 s after the ratchet came to rest.
//
// The two object maps share the object's one reference count: a map that
// lets the object go counts it down, and the last count destroys it. The
// application main destroys it directly at shutdown. UI thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "k/platform/k_event_handler_api.h"
#include "k/platform/k_ui_sound_player_api.h"
#include "u/value/u_object_api.h"
#include "u/value/u_val.h"

class K_platformApi;
class K_soundPlayerApi;
class K_timerApi;
class U_evaluator;

class Vey_guiServices : public K_eventHandlerApi, public U_objectApi, public K_uiSoundPlayerApi {
 public:
  // Binds platform_, soundPlayer_, uiSoundPlayer_, uiVolume and, unless
  // translationTableHandle_ is bound to an array already, languageTables_
  // and translationTableHandle_. The platform may be null: then no language
  // list, and an empty English table.
  Vey_guiServices(U_evaluator* evaluator, K_platformApi* platform);
  ~Vey_guiServices() override;
  Vey_guiServices(const Vey_guiServices&) = delete;
  Vey_guiServices& operator=(const Vey_guiServices&) = delete;

  // Whether the object is alive (made and not yet destroyed): for holders
  // of a bare pointer.
  static bool isLive(const Vey_guiServices* services);

  // K_eventHandlerApi: a timer tick is handled (0); any other event is not (1).
  int handleEvent(const K_platformEvent& event, bool* handled) override;

  // U_objectApi. queryInterface: uiSoundPlayerApi gives the interface-sound
  // face, soundPlayerApi the sound player; anything else null.
  int releaseObject(U_map* map, void* object) override;
  int objectAttached(U_map* map, void* object) override;
  void* queryInterface(U_symbol* interfaceName, U_map* map, void* object) override;

  // K_uiSoundPlayerApi. The event's sample at its volume times uiVolume
  // (0.5 when unbound), or the ratchet's clicks for graduation [id
  // position]. Plays nothing while muted or without the full table of
  // interface samples; 0.
  int playUiSound(U_symbol* sound, const U_val& argument) override;
  // Stops the clicks of a dragged value; 0.
  int stopUiSound() override;
  // The switch is the services' mute.
  bool uiSoundsDisabled() override { return muted_; }
  int setUiSoundsDisabled(bool disabled) override { return setUiSoundsMuted(disabled); }
  bool uiSoundsMuted() const { return muted_; }
  int setUiSoundsMuted(bool muted);

  int32_t referenceCount() const { return referenceCount_; }
  K_soundPlayerApi* soundPlayer() const { return soundPlayer_; }
  // The interface samples' pathname symbols (52 with a platform, else none).
  const U_array* samples() const { return samples_; }
  // The ratchet's platform timer (0 when not armed).
  uint32_t ratchetTimerId() const { return timerId_; }

  // The interface sample table: [index "file" volume] rows, in index order.
  static U_val sampleTable();
  static constexpr uint32_t kSampleCount = 52;

 private:
  // The clicks of a dragged or stepped value: one click per position on the
  // way from the current position to the target, spaced out in time.
  struct Ratchet {
    int32_t targetId = 0, currentId = 0;
    int32_t targetPosition = 0, currentPosition = 0;
    int64_t lastClickMs = -1;
    double uiVolume = 0;
    void reset() {
      targetId = currentId = targetPosition = currentPosition = 0;
      lastClickMs = -1;
    }
    bool reached() const { return currentPosition == targetPosition && currentId == targetId; }
  };

  void bindObjectMaps();
  void buildLanguageTables();
  void loadSamples();
  double nowSeconds() const;
  int64_t nowMs() const;
  double uiVolume() const;
  void play(uint32_t sample, double volume, double pitch);
  void stepRatchet();
  void startRatchetTimer();

  // The clock of the interface sounds.
  K_timerApi* clock_ = nullptr;
  // The interface samples' pathname symbols, 52 once the samples load with
  // the sound player; until then none, and nothing plays.
  U_array* samples_ = nullptr;
  K_platformApi* platform_;
  K_soundPlayerApi* soundPlayer_ = nullptr;
  int32_t referenceCount_ = 1;
  U_evaluator* evaluator_;
  U_map* uiSoundPlayerMap_ = nullptr;
  U_map* soundPlayerMap_ = nullptr;
  Ratchet ratchet_;
  std::vector<double> sampleVolumes_;
  uint32_t timerId_ = 0;
  int64_t timerDeadlineMs_ = 0;
  double lastContextMenuSeconds_ = 0;
  bool muted_ = false;
};

namespace Vey_languages {

// The interface languages as [code name file] arrays, in menu order.
U_val newLanguageList();
// Ok with the application-relative pathname of the language's translation
// file (from the evaluator's languageTables_, else the built-in list) in
// *out; 1, *out untouched, for a language not in the list.
int translationFilePathname(K_platformApi* platform, U_evaluator* evaluator, U_symbol* language, U_val* out);
// Whether choosing the language changes a text: English, the interface's
// own, always; another when its table (the evaluator's languageTables_)
// holds a phrase.
bool isTranslated(U_evaluator* evaluator, U_symbol* language);

}  // namespace Vey_languages
