// The group recording: its arguments, where its file goes, and the recording
// that steps from one scheduled sound to the next.
#include "app/sound/vey_group_recording.h"

#include <cmath>
#include <string>

#include "app/sound/vey_sound_player.h"
#include "k/files/k_safe_save.h"
#include "k/platform/k_folders.h"
#include "k/platform/k_platform_api.h"
#include "k/sound/k_sound_player_api.h"
#include "k/text/k_time_text.h"
#include "os/os_files.h"
#include "u/array/u_array.h"
#include "u/base/u_log.h"
#include "u/text/u_string.h"

namespace {

// Where the sounds are placed: 100 m from a listener at the origin.
const double kSoundPosition[3] = {0, 0, -100};
const double kOrigin[3] = {0, 0, 0};
const float kIdentity[4] = {1, 0, 0, 0};
constexpr uint32_t kSeedStep = 8821;

U_val argumentAt(U_array* args, uint32_t index) {
  return args && index < args->length() ? args->elementAsValue(index) : U_val();
}

U_symbol* symbolAt(U_array* args, uint32_t index) {
  U_val v = argumentAt(args, index);
  return v.isSymbol() ? v.getSymbolZ() : nullptr;
}

double numberAt(U_array* args, uint32_t index, double fallback) {
  double value = fallback;
  U_val v = argumentAt(args, index);
  if (v.isUndefined() || v.doublePermissive(&value) != Ok) return fallback;
  return value;
}

bool isSeparator(char16_t c) { return c == u'/' || c == u'\\'; }

// Steps the recording from sound event to sound event up to lengthMs.
int advanceThroughEvents(K_recordingSoundPlayerApi* recorder, Vey_soundPlayer* player, uint32_t lengthMs) {
  uint32_t m = 0;
  bool stalled = false;
  while (m < lengthMs) {
    uint32_t next = 0;
    uint32_t o = player->timeOfNextCreationOrPlay(&next) == Ok && next < lengthMs ? next : lengthMs;
    // An event the last update left due at the clock would hold the loop in
    // place: the clock moves on by a millisecond then.
    if (o <= m) {
      o = stalled ? m + 1 : m;
      stalled = true;
    } else {
      stalled = false;
    }
    if (recorder->advanceRecording(o - m) != Ok) return 1;
    if (player->update(o, kOrigin, kIdentity) != Ok) return 1;
    m = o;
  }
  return Ok;
}

}  // namespace

int Vey_groupRecording::readArguments(U_array* args, GroupRequest* out) {
  GroupRequest r;
  r.soundType = symbolAt(args, 0);
  r.secondaryType = symbolAt(args, 1);
  r.calibreMm = numberAt(args, 2, 75);
  const double count = numberAt(args, 3, 0);
  r.count = std::isfinite(count) && count > 0 ? int32_t(std::min(count, 2147483647.0)) : 0;
  r.intervalSeconds = numberAt(args, 4, 0.25);
  r.durationSeconds = numberAt(args, 5, 1);
  const char16_t* path = K_string::scriptText(argumentAt(args, 6));
  if (!path || !path[0]) return 1;
  r.pathname = path;
  if (!(r.intervalSeconds > 0) || !(r.durationSeconds > 0)) return 1;
  // Beyond these no file system takes the recording (a 32-bit millisecond
  // clock at most).
  if (!std::isfinite(r.intervalSeconds) || !(r.durationSeconds * 1000 < 4294967295.0)) return 1;
  if (out) *out = r;
  return Ok;
}

std::u16string Vey_groupRecording::targetPathname(const std::u16string& pathname) {
  if (!pathname.empty() && isSeparator(pathname[0])) return pathname;
  K_folders::makeUserFolders();
  U_val inUserFolder = K_folders::joined(K_folders::userFolder(), pathname.c_str());
  const char16_t* text = inUserFolder.getWcsPermissive();
  return text ? std::u16string(text) : pathname;
}

int Vey_groupRecording::record(K_platformApi* platform, const GroupRequest& request) {
  if (!platform) return 1;
  const std::u16string target = targetPathname(request.pathname);
  const std::string targetPath = K_safeSave::systemPathname(platform, target.c_str());
  const std::string temporary = K_safeSave::temporaryPathname(platform, target.c_str());
  if (K_safeSave::prepareTemporary(temporary, targetPath) != Ok) return 1;

  K_soundPlayerApi* output = platform->createSoundPlayer();
  auto* recorder = dynamic_cast<K_recordingSoundPlayerApi*>(output);
  if (!recorder || recorder->record(U_string::fromUtf8String(temporary).c_str()) != Ok) {
    U_LOG(u"makeGroupRecording: cannot record into ~p", U_val(target.c_str()));
    if (output) output->release();
    Os::removeFile(temporary);
    return 1;
  }
  Vey_soundPlayer* player = new Vey_soundPlayer;
  player->setSoundOutput(output);
  player->setPlatform(platform);
  int status = player->update(0, kOrigin, kIdentity);

  const uint32_t lengthMs = uint32_t(std::floor(request.durationSeconds * 1000));
  const double stepMs = std::floor(request.intervalSeconds * 1000);
  const double calibre = std::floor(request.calibreMm);
  for (int32_t i = 0; status == Ok && i < request.count; ++i) {
    const double at = double(i) * stepMs;
    // A sound past the clock's range would wrap to the start of the file.
    if (at > 4294967295.0) break;
    status = player->playTypedSound(request.soundType, request.secondaryType, calibre, 0, kSoundPosition, uint32_t(at),
                                    uint32_t(i) * kSeedStep);
  }
  if (status == Ok) status = advanceThroughEvents(recorder, player, lengthMs);
  if (status == Ok) status = recorder->finalizeRecording();
  player->release();
  output->release();
  if (status == Ok) status = K_safeSave::syncFile(temporary);
  if (status == Ok) status = K_safeSave::commit(temporary, targetPath);
  if (status != Ok) {
    U_LOG(u"makeGroupRecording: the recording into ~p failed", U_val(target.c_str()));
    Os::removeFile(temporary);
  }
  return status == Ok ? Ok : 1;
}
