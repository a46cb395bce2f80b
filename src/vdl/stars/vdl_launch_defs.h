// Vdl_launchDefs: the fourth stage of the parser, the clause parsers that
// turn a shot's parts into launch definitions: shell sub-shots and clauses,
// ground, mine and rising clauses, each giving launch entries built from
// the stars of vdl_stars.h, and the launch definitions (spawn info, launch
// star record, lifetime program) made of them (vdl_launch_defs.cpp). Every
// function reads the vocabulary it is given; the builders change only the
// shot descriptions and entry lists they are handed, and count sphere
// breaks on in the caller's breakRandomTweak. UI thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "u/value/u_val.h"
#include "vdl/vocabulary/vdl_vocabulary.h"

namespace Vdl_launchDefs {

// ---- Launch definitions and clause parsers (vdl_launch_defs.cpp) --------------------
// pieceParams {shot_category caliber prefire duration height}; the shot
// description's shot part and launch descriptions get their launch_defs
// (and durations, prefire, launch speeds) in place.
void buildLaunchDefs(const Vdl_vocabulary& vocab, uint32_t& breakRandomTweak, const U_val& pieceInfo,
                     const U_val& pieceParams, const U_val& shotDesc);
// Append their launch entries to entries (an array). risingTokens is a
// token list or undefined.
int parseShellSubshot(const Vdl_vocabulary& vocab, uint32_t& breakRandomTweak, const U_val& pieceInfo,
                      const U_val& params, const U_val& entries, const U_val& subShotTokens, bool* risingUsed,
                      bool risingAlreadyUsed);
int parseShellClause(const Vdl_vocabulary& vocab, uint32_t& breakRandomTweak, const U_val& pieceInfo,
                     const U_val& params, const U_val& entries, const U_val& clause, const U_val& risingTokens,
                     bool first);
// One launch entry each; the clause must not be empty.
U_val parseGroundClause(const Vdl_vocabulary& vocab, const U_val& pieceInfo, const U_val& params, const U_val& clause);
U_val parseMineClause(const Vdl_vocabulary& vocab, const U_val& pieceInfo, const U_val& params, int layerCount,
                      int layer, const U_val& clause);
U_val parseRisingClause(const Vdl_vocabulary& vocab, const U_val& pieceInfo, const U_val& params, const U_val& clause);
// {spawn_info launch_star_record lifetime_program} of a launch entry.
U_val newLaunchDef(const Vdl_vocabulary& vocab, uint32_t& breakRandomTweak, const U_val& launchEntry);
// While one is alive on this thread, launch definitions hold timing star
// records (Vdl_stars::newTimingStarRecord) in place of whole ones. The
// parse of part fields holds one for its duration; scopes nest.
class TimingRecordsScope {
 public:
  TimingRecordsScope();
  ~TimingRecordsScope();
  TimingRecordsScope(const TimingRecordsScope&) = delete;
  TimingRecordsScope& operator=(const TimingRecordsScope&) = delete;

 private:
  bool before_;
};
// Every launch definition of the shot, in part and launch order (shared).
U_val newLaunchDefsFromShotDesc(const U_val& shotDesc);
// The category of an effect definition's launch definitions: shell when any
// is a shell, else the first one's. 1 when it has none (out untouched).
int shotCategoryOfEffectDef(U_symbol** out, const U_val& effectDef);

}  // namespace Vdl_launchDefs
