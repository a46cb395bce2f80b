// What the replay built-ins share with their tests: where the replay file
// lives and how it is read back.
#pragma once

#include <string>

class K_platformApi;
class U_val;

namespace K_timing {

// temp/replay.txt of the per-user folder; empty when that folder cannot be
// made.
std::u16string replayPathname();
// The one command (an array) the replay file holds: Ok, or 1 when the file is
// missing, empty, longer than a command can be, or does not read as exactly
// one array.
int readReplayCommand(K_platformApi& platform, U_val* out);

}  // namespace K_timing
