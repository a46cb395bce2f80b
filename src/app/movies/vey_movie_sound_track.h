// Vey_movieSoundTrack: the sound of a stretch of a show recorded into a WAV
// file (44.1 kHz, 16-bit stereo) without playing anything aloud. A recording
// sound player of its own takes the firework sounds of the show's events
// (scheduled once, before the first millisecond) and the show's songs,
// started, stopped and faded as each recorded millisecond passes.
//
// The file belongs to the recording: it is deleted when the recording is
// destroyed unless it was kept (moved elsewhere by the caller). UI thread
// only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "u/value/u_val.h"

class K_platformApi;
class K_recordingSoundPlayerApi;
class Vey_show;
class Vey_soundPlayer;
class Vey_vdlSoundPlayer;
struct Vey_representedEvent;

class Vey_movieSoundTrack {
 public:
  // The parse map of an event's description, or a non-map.
  using ParseOf = std::function<U_val(const Vey_representedEvent&)>;

  explicit Vey_movieSoundTrack(K_platformApi* platform);
  ~Vey_movieSoundTrack();
  Vey_movieSoundTrack(const Vey_movieSoundTrack&) = delete;
  Vey_movieSoundTrack& operator=(const Vey_movieSoundTrack&) = delete;

  // Ok when a player of the platform records into the pathname (the
  // firework sounds at the effect volume, heard at their own moments
  // whatever their distance); 1 otherwise.
  int open(const std::u16string& pathname, double effectVolume);
  // The sounds of every event with a description that parses, placed
  // relative to the begin of the stretch. Sounds due before the begin are
  // dropped rather than piled up on the first millisecond.
  void scheduleEffects(Vey_show* show, int64_t beginMs, const ParseOf& parseOf);
  // One millisecond more: the firework sounds, then the songs at the show
  // time beginMs + recordedMs(), then the mix into the file. Ok or 1.
  int recordMillisecond(Vey_show* show, int64_t beginMs, double songVolumeScale);
  // Ends and closes the file. Ok or 1.
  int finalize();
  // The file is left where it is when the recording goes.
  void keepFile() { keep_ = true; }

  uint32_t recordedMs() const { return recordedMs_; }
  const std::u16string& pathname() const { return pathname_; }

 private:
  int updateSongs(Vey_show* show, int64_t showMs, double volumeScale);
  void releaseAll();

  K_platformApi* platform_;
  K_recordingSoundPlayerApi* recorder_ = nullptr;
  Vey_soundPlayer* effects_ = nullptr;
  Vey_vdlSoundPlayer* scheduler_ = nullptr;
  // The stream opened for each song's audio file, by archival name (0 when
  // it could not be opened; not tried again).
  std::map<U_symbol*, int32_t> songStreams_;
  std::u16string pathname_;
  uint32_t recordedMs_ = 0;
  bool keep_ = false;
};
