// A group of firework sounds rendered into a sound file: count sounds of one
// type, one every interval, heard 100 m from the listener, recorded for the
// duration on a recording player of their own. The recording jumps from sound
// event to sound event, so every sound starts at its exact millisecond in the
// file.
//
// The file is written beside its target under a temporary name and renamed
// over it only when the whole recording succeeded: a name that cannot be
// written, or a recording that fails part way, leaves no half file. A
// relative name is taken inside the per-user folder (the application folder
// may be read-only).
#pragma once

#include <cstdint>
#include <string>

#include "u/value/u_val.h"

class K_platformApi;

namespace Vey_groupRecording {

struct GroupRequest {
  U_symbol* soundType = nullptr;
  U_symbol* secondaryType = nullptr;
  double calibreMm = 75;
  int32_t count = 0;
  double intervalSeconds = 0.25;
  double durationSeconds = 1;
  std::u16string pathname;
};

// The arguments [sound type, secondary type, calibre mm, count, interval s,
// duration s, pathname], undefined ones at their defaults. 1 without a
// pathname text, or with an interval or duration that is not above 0.
int readArguments(U_array* args, GroupRequest* out);

// The pathname the recording goes to: an absolute one as given, a relative
// one inside the per-user folder.
std::u16string targetPathname(const std::u16string& pathname);

// Records the group into the target pathname. 1 when the platform makes no
// recording player, the file cannot be made, a sound does not play or the
// recording fails; nothing is left at the target or beside it then.
int record(K_platformApi* platform, const GroupRequest& request);

}  // namespace Vey_groupRecording
