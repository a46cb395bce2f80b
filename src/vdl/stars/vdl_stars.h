// Vdl_stars: the third stage of the parser, the effect builders of a
// clause's stars. Curves, size scaling, shot ballistics and launch entries
// (vdl_stars_launch_entries.cpp), break types, strata and break infos
// (vdl_stars_breaks.cpp), flashes and added breaks (vdl_stars_flashes.cpp),
// colours and star phrases (vdl_stars_phrases.cpp), tips, trails and smoke
// (vdl_stars_tips_trails.cpp), the star descriptions built from a clause's
// phrases (vdl_stars_descriptions.cpp), and the renderer's star records and
// particle infos made of them (vdl_stars_records.cpp). Every function reads
// the vocabulary it is given; the builders change only the star descriptions
// they are handed, and the star records count their sphere breaks on in the
// breakRandomTweak the caller keeps (one parse's count, from 0). UI thread
// only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "u/value/u_val.h"
#include "vdl/vocabulary/vdl_vocabulary.h"

namespace Vdl_stars {

// ---- Launch entries, ballistics and size scaling (vdl_stars_launch_entries.cpp) -----
// A curve is [x0 y0 x1 y1 ...] with rising x: linear between its points,
// flat beyond both ends; a lone trailing x is ignored and a curve without a
// complete point reads 0. A curve that is not an array stops the program.
double interpolatedCurveValue(double x, const U_val& curve);
double interpolatedCurveValue(double x, U_array* curve);
// Numbers as reals, each named in particleSizeCurveTable scaled by its
// curve at the size; nested maps likewise; other values shared.
U_val newCaliberScaledProps(const U_val& properties, double size);
// A token-list properties record resolved at a size (first values over
// products, then scaled).
U_val newProductProps(const U_val& record, double size);
// Fills the launch keys the parameters lack: wind friction, launch speed
// and duration (and their kappas) for the category's flight.
void addShotBallistics(const Vdl_vocabulary& vocab, const U_val& params, const U_val& productProps);
// {spawn_info particle}: how to launch the particle and its sounds.
U_val newLaunchEntry(const Vdl_vocabulary& vocab, const U_val& params, const U_val& productProps,
                     const U_val& particle);
// A star description holding only the break info in its breakList.
U_val newParticleFromBreakInfo(const Vdl_vocabulary& vocab, const U_val& breakInfo);

// ---- Break types and strata (vdl_stars_breaks.cpp) ----------------------------------
U_symbol* breakTypeFromClauseTokens(const Vdl_vocabulary& vocab, const U_val& tokens, bool skipShellOfShells,
                                    bool skipSaluteAndShell);
U_symbol* stratumFromClauseTokens(const Vdl_vocabulary& vocab, const U_val& tokens);
bool impliesInclusionBreak(const Vdl_vocabulary& vocab, const U_val& properties);
// breakParams {caliber breakType breakStratum breakChildDuration};
// properties the clause's token-list properties record. Undefined when the
// vocabulary defines no such break.
U_val newBreakInfo(const Vdl_vocabulary& vocab, const U_val& breakParams, const U_val& properties);

// ---- Flashes and added breaks (vdl_stars_flashes.cpp) -------------------------------
// Each changes the star description given (a map) and answers 0.
int addFlash(const Vdl_vocabulary& vocab, const U_val& starDescription, const U_val& properties, U_symbol* name,
             double caliber);
int addReportCrackle(const Vdl_vocabulary& vocab, const U_val& starDescription, const U_val& clauseTokens,
                     double caliber);
int addBreakSmoke(const Vdl_vocabulary& vocab, const U_val& starDescription, double caliber);
U_val newBreakSmokeChildren(const Vdl_vocabulary& vocab, double startSize, double endSize, const U_val& duration,
                            U_symbol* puffSizeAnimation, U_symbol* decimationAnimation);
int addTransition(const Vdl_vocabulary& vocab, const U_val& starDescription, double childDuration,
                  double childWindFriction, const U_val& childStarDescription);
void appendToBreakList(const U_val& starDescription, const U_val& breakInfo);
void appendToEmitList(const U_val& starDescription, const U_val& emitter);

// ---- Colours and star phrases (vdl_stars_phrases.cpp) -------------------------------
// colorIndex -1 takes every colour; previousStarPhrase and finalShapePhrase
// may be undefined. With allowDefault the result is never empty.
U_val newStarPhrasesFromPhrase(const Vdl_vocabulary& vocab, const U_val& previousStarPhrase,
                               const U_val& finalShapePhrase, const U_val& phrases, int phraseIndex, int colorIndex,
                               bool allowPolyColors, bool allowDefault);
U_val colorsFromTokens(const Vdl_vocabulary& vocab, const U_val& tokens, bool allowPolyColors);
// A colour, or undefined.
U_val singleTipColorFromTokens(const Vdl_vocabulary& vocab, const U_val& tokens, int colorIndex, bool allowPolyColors);
U_val newTrailTokensAndTipExtrasAndSmokeExtras(const Vdl_vocabulary& vocab, const U_val& tokens);

// ---- Tips, trails and smoke (vdl_stars_tips_trails.cpp) -----------------------------
// starProps is the token-list properties record of a star phrase, clauseProps
// that of its clause.
// The add operations answer 0 when they set something, else 1.
int addTip(const Vdl_vocabulary& vocab, const U_val& starDescription, const U_val& starProps, const U_val& clauseProps,
           double caliber, bool conditional, bool isFountain, bool isShell);
U_val newTip(const Vdl_vocabulary& vocab, const U_val& starProps, const U_val& clauseProps, double caliber,
             bool conditional, bool isFountain, bool isShell);
U_val tipColorFromProps(const Vdl_vocabulary& vocab, const U_val& starProps);
U_val tipColorFromTrailColors(const Vdl_vocabulary& vocab, const U_val& trailColor, const U_val& defaultTrailColor);
bool hasTip(const Vdl_vocabulary& vocab, const U_val& starProps, const U_val& clauseProps, bool conditional);
int addTrails(const Vdl_vocabulary& vocab, const U_val& starDescription, const U_val& starProps,
              const U_val& clauseProps, double caliber, bool conditional, bool isFountain, bool isShell);
U_val newTrailEmitter(const Vdl_vocabulary& vocab, const U_val& starProps, U_symbol* kind, bool isFountain,
                      bool isShell, double caliber);
U_val defaultTrailColor(const Vdl_vocabulary& vocab, const U_val& P);
bool hasCharcoalTrail(const Vdl_vocabulary& vocab, const U_val& starProps, const U_val& clauseProps);
bool hasPassiveTrail(const Vdl_vocabulary& vocab, const U_val& starProps, const U_val& clauseProps, bool conditional,
                     bool isFountain, bool isShell);
bool hasActiveTrail(const Vdl_vocabulary& vocab, const U_val& starProps, const U_val& clauseProps);
int addSmoke(const Vdl_vocabulary& vocab, const U_val& starDescription, const U_val& starProps,
             const U_val& clauseProps, double caliber);
void setSmokeKeys(const U_val& starDescription, const U_val& smokeMap);

// ---- Star descriptions (vdl_stars_descriptions.cpp) ---------------------------------
// The clause a star description is built for: what every star of it shares.
struct StarClause {
  U_val tokens;              // the clause's token list
  U_val phrases;             // the clause cut into phrases (vdl_tokens.h)
  bool conditional = false;  // tips and trails only where the words ask for them
  bool isFountain = false;
  bool isShell = false;
};
// The break a clause's stars come from.
struct StarBreak {
  // {caliber totalDurationAllSegments launchDuration breakChildDuration}
  U_val breakParams;
  // null, salute, mamaShell, shell or splittingStar (anything else gives
  // undefined).
  U_symbol* breakType = nullptr;
  U_val breakStratum{};         // a symbol, or undefined
  bool skipNumTimes = false;    // the clause's numTimes leaves the child count alone
  bool skipBreakFlash = false;  // no flash or smoke of the break itself
};
// One star's flight: its time over all its segments, its size, the number
// of segments (phrases before a report) the time is shared by, and the
// phrase it starts at.
struct StarSegment {
  double duration = 0;
  double caliber = 0;
  int numSegments = 1;
  int phraseIndex = 0;
};
// The star descriptions of the break; colorIndex -1 takes every colour.
U_val newStarDescriptions(const Vdl_vocabulary& vocab, const StarBreak& starBreak, const StarClause& clause,
                          int colorIndex, bool allowPolyColors);
// One star description per star phrase of the segment's phrase (after the
// parent's, which may be undefined).
U_val newStarDescriptionsFromPhrase(const Vdl_vocabulary& vocab, const StarSegment& segment,
                                    const U_val& parentStarPhrase, const StarClause& clause, int colorIndex,
                                    bool allowPolyColors);
// The description of the star the phrase names, with the transition to the
// star of the next phrase, or the report or the default tip that ends it.
U_val newStarDescriptionFromStarPhrase(const Vdl_vocabulary& vocab, const StarSegment& segment, const U_val& starPhrase,
                                       const StarClause& clause, bool allowPolyColors);
U_val finalShapePhrase(const Vdl_vocabulary& vocab, const U_val& phrases, int phraseIndex);
int productOfTokenProperty(const Vdl_vocabulary& vocab, double* out, const U_val& tokens, U_symbol* property);

// ---- Star records and particle infos (vdl_stars_records.cpp) ------------------------
// The renderer's record of a star description: {t tokens particle_infos
// emitter_infos break_infos}, children and emitted particles nested.
U_val newStarRecord(const Vdl_vocabulary& vocab, uint32_t& breakRandomTweak, const U_val& description);
// The part of that record the piece timing reads: {t particle_infos
// break_infos}, the particle infos holding only their kind (t) and only for
// the lit particles (tips and flashes), the break infos their break_props'
// childDurationGaussian and their child records (likewise). No emitters,
// smoke, tokens or sphere numbering.
U_val newTimingStarRecord(const U_val& description);
U_val newEmptyStarRecord(const Vdl_vocabulary& vocab);
U_val newEmitterInfo(const Vdl_vocabulary& vocab, uint32_t& breakRandomTweak, const U_val& emit);
U_val newEmitProps(const Vdl_vocabulary& vocab, const U_val& emit);
// Undefined for a break without children; a sphere break takes
// breakRandomTweak and counts it on (wrapping around after 2^32 breaks).
U_val newBreakRecord(const Vdl_vocabulary& vocab, uint32_t& breakRandomTweak, const U_val& breakInfo);
U_val newFlashBreakRecord(const Vdl_vocabulary& vocab, const U_val& flash);
U_val newTipParticleInfo(const Vdl_vocabulary& vocab, const U_val& tip);
U_val newEmittedSparkInfo(const Vdl_vocabulary& vocab, const U_val& emit);
// SmokeProps, or an EmitterInfo emitting them when the smoke includes an
// emitter.
U_val newSmokeInfo(const Vdl_vocabulary& vocab, const U_val& star);
// The colorMap entry of the name; [10.0 0.0 10.0] (logged) when there is none.
U_val colorFromName(const Vdl_vocabulary& vocab, const U_val& name);

}  // namespace Vdl_stars
