// Vdl_timing: the sixth stage of the parser, the bodies of single shots
// and chains, the instance counts of sequences, and the piece timing that
// completes piece_info (duration, timeline duration, prefire, height,
// nominal duration) and writes every launch definition's end time and
// prefire (vdl_timing.cpp). The functions read the parse maps they are
// given and need no vocabulary. UI thread only.
#pragma once

#include <cstdint>

#include "u/value/u_val.h"

namespace Vdl_timing {

// ---- Pieces, timeline and instance sequences (vdl_timing.cpp) -----------------------
// Sequences [time angle def] or [time angle def timeStep angleStep count].
U_val newSingleShotParse(const U_val& shotDesc);
U_val newChainParse(const U_val& shotDescs, const U_val& pieceInfo);
int32_t numInstancesOfSequences(const U_val& sequences);
int32_t numInstances(const U_val& parse);
// Seconds from a star's first break to the end of its last spark or flame.
double breakChainDuration(const U_val& starRecord);
// Completes piece_info (duration, timelineDuration, prefire, height,
// nominalDuration) and writes endTime and prefire into every launch
// definition's spawn_info.
void computePieceTiming(const U_val& parse, double liftTime, bool spread, bool isChain);

}  // namespace Vdl_timing
