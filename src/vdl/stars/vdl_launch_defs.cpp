// From the shot parts of one shot to launch definitions: every part's effect
// tokens are cut into sub-shots at plus words (shells), sub-shots into
// clauses at with-words, and each clause goes to the clause parser of the
// part's category (shell, ground, mine, rising), which answers at most one
// launch entry {spawn_info particle} (a rising-flowers clause one per
// flower). Each entry becomes a launch definition {spawn_info
// launch_star_record lifetime_program} in its launch description's
// launch_defs. Clause parsers work on deep clones of the launch parameters
// they are given; the shot part and launch descriptions are changed in place.
#include "vdl/stars/vdl_launch_defs.h"

#include <algorithm>
#include <vector>

#include "u/value/u_symbols.h"
#include "vdl/shots/vdl_shots.h"
#include "vdl/stars/vdl_stars.h"
#include "vdl/tokens/vdl_tokens.h"
#include "vdl/vdl_value_access.h"

using Vdl_value::at;
using Vdl_value::numberOr;

namespace {

// Strings are arrays too in this value type, so an array test alone would take a text for a list
// of tokens.
bool isTokenList(const U_val& v) { return v.isArray() && !v.getArrayZ()->isString(); }

// Writes into the map itself, so a change made through one handle shows through the others. The
// build relies on this when it fills parts and launch descriptions it has fetched by index.
void set(const U_val& map, U_symbol* key, const U_val& value) { map.setAtKey(U_val(key), value); }

// The product properties of the clause's record merged with the default
// system record (and then the cakes' and candles' one when asked), as the
// flight and the launch entry read them: the category's launch keys, the
// rising motion, the shot sound and the report. Only those keys (and the
// size curves that scale them) are merged.
U_val newLaunchProductProps(const Vdl_vocabulary& vocab, const U_val& record, const U_val& category, bool cakeOrCandle,
                            double size) {
  // The size argument is the size of what flies: the shot's caliber for shell and rising clauses,
  // the emitted particle's size for ground and the break child's size for mines.
  std::vector<Vdl_vocabulary::SystemRecord> systems{Vdl_vocabulary::SystemDefault};
  if (cakeOrCandle) systems.push_back(Vdl_vocabulary::SystemIsCakeOrCandle);
  U_val merged = record;
  if (category.isSymbol()) {
    // The braced list's backing array lives as long as keys does, so it stays valid through the
    // loop below. A key that the flight or launch entry starts to read has to be added here, or it
    // is missing from the result whenever the category is a symbol.
    const auto keys = {category.getSymbolZ(), S::risingMotion.get(), S::shotSound.get(), S::impliesReport.get(),
                       S::particleSizeCurveTable.get()};
    merged = Vdl_tokens::newRecordOfKeys(record, keys);
    for (Vdl_vocabulary::SystemRecord which : systems)
      merged =
          Vdl_tokens::mergeTokenListProperties(merged, Vdl_tokens::newRecordOfKeys(vocab.systemRecord(which), keys));
  } else {
    // Without a category symbol there is no key to select by, so the whole system records are
    // merged.
    for (Vdl_vocabulary::SystemRecord which : systems)
      merged = Vdl_tokens::mergeTokenListProperties(merged, vocab.systemRecord(which));
  }
  return Vdl_stars::newProductProps(merged, size);
}

// Selects the kind of star record newLaunchDef makes. Being per thread, a scope open on one thread
// leaves builds on other threads alone.
thread_local bool timingRecords = false;

}  // namespace

// Saves the earlier setting instead of assuming false, so scopes can be nested: the inner one's
// end leaves timing records on for the outer one.
Vdl_launchDefs::TimingRecordsScope::TimingRecordsScope() : before_(timingRecords) { timingRecords = true; }
Vdl_launchDefs::TimingRecordsScope::~TimingRecordsScope() { timingRecords = before_; }

// In timing mode breakRandomTweak is not passed on, so it doesn't change here. lifetime_program is
// stored as undefined.
U_val Vdl_launchDefs::newLaunchDef(const Vdl_vocabulary& vocab, uint32_t& breakRandomTweak, const U_val& launchEntry) {
  U_val particle = launchEntry[U_val(S::particle.get())];
  U_val spawn = launchEntry[U_val(S::spawn_info.get())];
  U_val record = timingRecords ? Vdl_stars::newTimingStarRecord(particle)
                               : Vdl_stars::newStarRecord(vocab, breakRandomTweak, particle);
  return U_val::newMap(
      {S::spawn_info.get(), spawn, S::launch_star_record.get(), record, S::lifetime_program.get(), U_val()});
}

// Works in two passes. The first gives every part its duration and prefire; the second parses the
// parts in order, because a second part may need the launch speed found for the first.
void Vdl_launchDefs::buildLaunchDefs(const Vdl_vocabulary& vocab, uint32_t& breakRandomTweak, const U_val& pieceInfo,
                                     const U_val& pieceParams, const U_val& shotDesc) {
  U_VERIFY(shotDesc.isMap());
  U_val parts = shotDesc[U_val(S::shot_part_descs.get())];
  U_VERIFY(parts.isArray());
  const uint32_t numParts = parts.length();
  for (uint32_t j = 0; j < numParts; ++j) {
    U_val part = parts[int(j)];
    U_VERIFY(part.isMap());
    // A duration from the part's own tokens takes precedence over the one for the whole piece.
    U_val tokensDuration = part[U_val(S::tokens_duration.get())];
    set(part, S::duration.get(), tokensDuration.isDefined() ? tokensDuration : at(pieceParams, S::duration.get()));
    set(part, S::prefire.get(), at(pieceParams, S::prefire.get()));
  }
  // With exactly two parts, the second flies at 95 % of the first one's launch speed. Its duration
  // is cleared, so the duration from its tokens or the piece no longer applies.
  if (numParts == 2) {
    set(parts[1], S::primary_part_launch_speed_fraction.get(), U_val(0.95));
    set(parts[1], S::duration.get(), U_val());
  }
  std::vector<U_val> results;
  for (uint32_t j = 0; j < numParts; ++j) {
    U_val part = parts[int(j)];
    U_VERIFY(part[U_val(S::num_instances.get())].isInt());
    set(part, S::launchSpeed.get(), U_val());
    // results runs on over all parts, so this index marks where the current part's entries begin.
    // The entry there supplies the part's launch speed at the end of the loop, and a part without
    // entries gets an undefined speed.
    const size_t firstEntry = results.size();
    U_val category = part[U_val(S::shot_category.get())];
    U_val launchDescs = part[U_val(S::launch_descs.get())];
    U_VERIFY(launchDescs.isArray());
    for (uint32_t k = 0; k < launchDescs.length(); ++k) {
      U_val launchDesc = launchDescs[int(k)];
      U_VERIFY(launchDesc.isMap());
      // The empty list is stored before parsing and filled through the same handle. A description
      // skipped below for lack of tokens therefore still has a launch_defs array, and building
      // again replaces the old one.
      U_val launchDefs = U_val::newArray();
      set(launchDesc, S::launch_defs.get(), launchDefs);
      U_val fraction = part[U_val(S::primary_part_launch_speed_fraction.get())];
      // Stays undefined unless the part has a fraction. A first part at 100 gives the second 95,
      // and this works because part 0 has stored its speed by the time part 1 gets here.
      U_val speed;
      if (fraction.isDefined())
        speed = U_val(numberOr(at(parts[0], S::launchSpeed.get()), 0.0) * numberOr(fraction, 0.0));
      U_val params = U_val::newMap({
          S::shot_category.get(),
          category,
          S::caliber.get(),
          part[U_val(S::caliber.get())],
          S::height.get(),
          part[U_val(S::height.get())],
          S::duration.get(),
          part[U_val(S::duration.get())],
          S::prefire.get(),
          part[U_val(S::prefire.get())],
          S::launchAngleOffset.get(),
          part[U_val(S::launchAngleOffset.get())],
          S::rotateShotAngleOffsetHack.get(),
          part[U_val(S::rotateShotAngleOffsetHack.get())],
          S::randomGroupId.get(),
          launchDesc[U_val(S::random_group_id.get())],
          S::launchSpeed.get(),
          speed,
      });
      // Works on a clone, so the part keeps its full token list and each launch description starts
      // from the same words.
      U_val tokens = part[U_val(S::tokens.get())].clone(2);
      U_val shotTokens = Vdl_tokens::newExtractedTokensWithProperty(vocab, tokens, S::isShotToken.get());
      if (tokens.length() == 0) continue;
      U_val entries = U_val::newArray();
      // A rising shot isn't split at with-words: the whole token list is one clause and gives one
      // entry.
      if (category == U_val(S::rising.get())) {
        entries.push(parseRisingClause(vocab, pieceInfo, params, tokens));
      } else if (category == U_val(S::ground.get()) || category == U_val(S::mine.get())) {
        U_val clauses = Vdl_tokens::newSplitOnTokensWithProperty(vocab, tokens, S::isWith.get());
        const uint32_t numClauses = clauses.length();
        // Layers are numbered in a pass of their own, because parseMineClause needs the final
        // counter even for the first clause. A clause with a layer word opens a new layer; one
        // without joins the layer before it. For a plain clause followed by two with layer words
        // the layers are 0, 1, 2 and the counter ends at 3.
        std::vector<int> layers(numClauses, 0);
        int counter = 1;
        for (uint32_t c = 0; c < numClauses; ++c)
          layers[c] =
              Vdl_tokens::hasTokenWithProperty(vocab, clauses[int(c)], S::mineLayer.get()) ? counter++ : counter - 1;
        for (uint32_t c = 0; c < numClauses; ++c) {
          U_val clause = clauses[int(c)];
          if (clause.length() == 0) continue;
          entries.push(category == U_val(S::ground.get())
                           ? parseGroundClause(vocab, pieceInfo, params, clause)
                           : parseMineClause(vocab, pieceInfo, params, counter, layers[c], clause));
        }
      } else if (category == U_val(S::shell.get())) {
        U_val subShots = Vdl_tokens::newSplitOnTokensWithProperty(vocab, tokens, S::isPlus.get());
        const int numSubShots = int(subShots.length());
        // A shot token can ask for more sub-shots than the words spell out. The written ones are
        // then reused in turn through l % numSubShots: two written and four asked for run 0, 1, 0,
        // 1.
        const int n = std::max(
            std::max(Vdl_value::intOr(Vdl_tokens::firstPropertyValue(vocab, shotTokens, S::minSubShots.get()), 0), 0),
            numSubShots);
        bool risingUsed = false;
        for (int l = 0; l < n; ++l) {
          // The fraction of the launch duration at which the sub-shot breaks. Three sub-shots
          // break at 1/3, 2/3 and 1. Two break close together instead, the first at 1 and the
          // second later by the vocabulary's separation.
          double f = (l + 1.0) / n;
          if (n == 1) f = 1.0;
          if (n == 2) f = l * vocab.peanutBreakTimeSeparationDefault() + 1.0;
          U_val subParams = params.clone(2);
          set(subParams, S::subshotLaunchDurationFraction.get(), U_val(f));
          // Once one sub-shot has taken the rising effect, the later ones are told so and go up
          // without it.
          bool used = false;
          parseShellSubshot(vocab, breakRandomTweak, pieceInfo, subParams, entries, subShots[l % numSubShots], &used,
                            risingUsed);
          risingUsed = risingUsed || used;
        }
      }
      // Entries keep the order in which the clauses were parsed. Rising flowers come behind the
      // other clauses of their sub-shot, so a main clause that gives an entry also comes first for
      // the part's launch speed.
      for (uint32_t e = 0; e < entries.length(); ++e) {
        launchDefs.push(newLaunchDef(vocab, breakRandomTweak, entries[int(e)]));
        results.push_back(entries[int(e)]);
      }
    }
    set(part, S::launchSpeed.get(),
        results.size() > firstEntry ? at(results[firstEntry], S::spawn_info.get(), S::launchSpeed.get()) : U_val());
  }
}

// Sorts the clauses into three roles: one may describe the shell's rising tail, one its rising
// flowers, and the rest are breaks. Breaks are parsed first, flowers last. risingUsed is set when
// the tail phrase is given to a break and otherwise left as it was.
int Vdl_launchDefs::parseShellSubshot(const Vdl_vocabulary& vocab, uint32_t& breakRandomTweak, const U_val& pieceInfo,
                                      const U_val& params, const U_val& entries, const U_val& subShotTokens,
                                      bool* risingUsed, bool risingAlreadyUsed) {
  U_val clauses = Vdl_tokens::newSplitOnTokensWithProperty(vocab, subShotTokens, S::isWith.get());
  Vdl_tokens::convertCountedSalutes(vocab, clauses);
  Vdl_shots::fixSingletonReportClauses(vocab, clauses);
  auto has = [&](const U_val& tokens, const auto& property) {
    return Vdl_tokens::hasTokenWithProperty(vocab, tokens, property.get());
  };

  // A rising effect, a to-word and the star it carries up: the star becomes
  // a clause of its own in front, the rising effect the clause after it.
  U_map* terms = vocab.vdlProps();
  if (clauses.length() > 0 && terms) {
    U_val first = clauses[0];
    // Holds the index of the latest to-word, or -1 while none has been seen. Tokens that aren't
    // symbols known to the vocabulary are passed over.
    int to = -1;
    bool risingWord = false;
    bool split = false;
    for (uint32_t i = 0; i < first.length(); ++i) {
      U_val token = first[int(i)];
      if (!token.isSymbol() || !terms->mapAtKey(token.getSymbolZ())) continue;
      auto is = [&](const auto& property) { return Vdl_tokens::tokenHasProperty(vocab, token, property.get()); };
      if (is(S::isWith)) break;
      if (is(S::isTo)) to = int(i);
      else if (is(S::impliesRisingCategoryConditionally)) risingWord = true;
      bool request = false;
      // A salute needs just a to-word before it to cause the split. A final petal shape or an
      // aerial designation also needs a rising word. If the condition isn't met, the search ends
      // and the clause stays in one piece.
      if (is(S::impliesSalute)) {
        if (to < 0) break;
        request = true;
      }
      if (is(S::definesFinalPetalShape) || is(S::isAerialDesignation)) {
        if (to < 0 || !risingWord) break;
        request = true;
      }
      // A default petal shape is weaker evidence: when it doesn't qualify, the scan goes on to the
      // next token instead of giving up.
      if (request || (to >= 0 && risingWord && is(S::definesDefaultPetalShape) && !is(S::impliesAerialAmbiguous))) {
        split = true;
        break;
      }
    }
    if (split) {
      // If the split falls in [silver, tail, to, peony], the star is [peony] and the old clause
      // becomes [silver, tail, rising]. The to-word is dropped. With the star in front, the rising
      // clause stands at index 1, where the tail search below can find it.
      U_val star = U_val::newArray();
      for (uint32_t i = uint32_t(to) + 1; i < first.length(); ++i) star.push(first[int(i)]);
      first.setLength(uint32_t(to));
      first.push(U_val(S::rising.get()));
      clauses.extendFront(U_val::newArray({star}));
    }
  }

  // Counted after the split, so that a star clause put in front is included.
  const int numClauses = int(clauses.length());
  int tail = -1;
  // The search starts at 1 because clause 0 is the main break. A conditional rising word is enough
  // by itself; a tentative one counts just when the clause names no petal shape and nothing
  // aerial.
  for (int c = 1; c < numClauses && tail < 0; ++c) {
    U_val clause = clauses[c];
    if (has(clause, S::impliesSubsidiaryRisingEffectConditionally) ||
        (has(clause, S::impliesSubsidiaryRisingEffectTentatively) && !has(clause, S::definesFinalPetalShape) &&
         !has(clause, S::definesDefaultPetalShape) && !has(clause, S::impliesAerialAmbiguous) &&
         !has(clause, S::isAerialDesignation)))
      tail = c;
  }
  // When no clause describes the tail, a word in the sub-shot may bring a default phrase. That
  // value can be missing or something other than a token list, which is why it is tested again
  // before use.
  U_val tailPhrase =
      tail >= 0 ? clauses[tail] : Vdl_tokens::firstPropertyValue(vocab, subShotTokens, S::defaultTailPhrase.get());
  int flowers = -1;
  for (int c = 1; c < numClauses && flowers < 0; ++c)
    if (has(clauses[c], S::impliesRisingFlowers)) flowers = c;
  // A tail clause whose words mean flowers when rising changes its role. The tail phrase must be
  // cleared as well, or the same words would also be drawn as the shell's trail.
  if (flowers < 0 && tail >= 0 && has(clauses[tail], S::ifRisingIsFlower)) {
    flowers = tail;
    tail = -1;
    tailPhrase = U_val();
  }

  bool first = true;
  for (int c = 0; c < numClauses; ++c) {
    if (c == flowers || c == tail) continue;
    U_val clause = clauses[c];
    U_val rising;
    // Just the first break carries the rising effect; the others leave with the same shell and
    // would draw it again.
    if (first && isTokenList(tailPhrase) && !risingAlreadyUsed) {
      rising = tailPhrase;
      *risingUsed = true;
    }
    // A main clause that names no petal shape, for example colours alone, is read as a plain
    // shell.
    if (first && !has(clause, S::definesDefaultPetalShape) && !has(clause, S::definesFinalPetalShape))
      clause.push(U_val(S::shell.get()));
    parseShellClause(vocab, breakRandomTweak, pieceInfo, params, entries, clause, rising, first);
    first = false;
  }

  if (flowers >= 0) {
    U_val clause = clauses[flowers];
    // An undefined count takes the vocabulary's default, and a count that isn't an integer becomes
    // 1.
    U_val count = Vdl_tokens::firstPropertyValue(vocab, clause, S::numTimes.get());
    const int n = count.isUndefined() ? vocab.risingFlowersNumTimesDefault() : Vdl_value::intOr(count, 1);
    // The count is used up by the loop below. Left in the clause, its words would still be there
    // for every flower's own parse.
    Vdl_shots::removeTokensWithProperty(vocab, clause, S::numTimes.get());
    // Spreads the flowers evenly inside the flight, away from both ends: three flowers open at
    // 1/4, 2/4 and 3/4 of the launch duration. This replaces the sub-shot's own fraction. A count
    // of zero or less gives no flowers.
    for (int k = 1; k <= n; ++k) {
      U_val flowerParams = params.clone(2);
      set(flowerParams, S::subshotLaunchDurationFraction.get(), U_val(double(k) / (n + 1)));
      parseShellClause(vocab, breakRandomTweak, pieceInfo, flowerParams, entries, clause, U_val(), true);
    }
  }
  return Ok;
}

// Appends at most one entry to entries. A clause without phrases, or one that yields no star,
// returns Ok and adds nothing, so callers can't tell from the result whether an entry was made.
int Vdl_launchDefs::parseShellClause(const Vdl_vocabulary& vocab, uint32_t&, const U_val&, const U_val& params,
                                     const U_val& entries, const U_val& clause, const U_val& risingTokens, bool first) {
  U_val risingProps =
      Vdl_tokens::computeTokenListProperties(vocab, risingTokens.isDefined() ? risingTokens : U_val::newArray());
  U_val phrases = Vdl_tokens::newPhrasesFromClauseTokens(vocab, clause);
  if (phrases.length() == 0) return Ok;
  Vdl_shots::processPhrases(vocab, phrases);
  U_symbol* stratum = Vdl_stars::stratumFromClauseTokens(vocab, clause);
  U_symbol* breakType = Vdl_stars::breakTypeFromClauseTokens(vocab, clause, false, false);
  U_val caliber = params[U_val(S::caliber.get())];
  U_VERIFY(caliber.isDouble());
  const double shotCaliber = caliber.getDoubleZ();
  U_val productProps = newLaunchProductProps(vocab, Vdl_tokens::computeTokenListProperties(vocab, clause),
                                             params[U_val(S::shot_category.get())], false, shotCaliber);
  // A private copy, because the ballistics write the launch speed and duration into it and params
  // is shared by all clauses of the sub-shot.
  U_val clauseParams = params.clone(2);
  Vdl_stars::addShotBallistics(vocab, clauseParams, productProps);
  // A clause that names no break type is drawn as an ordinary shell with its stars on the petals.
  if (breakType == S::null.get()) {
    breakType = S::shell.get();
    stratum = S::onPetal.get();
  }
  // Cloned before the launch duration is cut to the sub-shot's fraction, so the break still sees
  // the duration of the full flight.
  U_val breakParams = clauseParams.clone(2);
  set(breakParams, S::breakChildDuration.get(), at(params, S::duration.get()));
  double starCaliber = shotCaliber;
  // Stars inside the petals are made smaller. The reduced caliber goes into breakParams alone, so
  // the flight and the launch entry keep the shot's caliber.
  if (stratum == S::insidePetal.get()) {
    starCaliber = shotCaliber * vocab.pistilParticleSizeToStarSizeRatioDefault();
    set(breakParams, S::caliber.get(), U_val(starCaliber));
  }
  U_val stars = Vdl_stars::newStarDescriptions(
      vocab,
      {.breakParams = breakParams, .breakType = breakType, .breakStratum = U_val(stratum), .skipBreakFlash = !first},
      {.tokens = clause, .phrases = phrases, .isShell = true}, 0, false);
  // The star at index 0 is the rising shell itself; the trail, tip and smoke below are attached to
  // it.
  U_val head = at(stars, U_val(0));
  if (head.isUndefined()) return Ok;
  // Without a rising effect the shell still shows a thin sign of its flight, the fuse trail, where
  // the vocabulary has one.
  if (risingTokens.isUndefined()) {
    U_val trail = Vdl_stars::newTrailEmitter(vocab, Vdl_tokens::newEmptyTokenListProperties(), S::fuseTrail.get(),
                                             false, true, starCaliber);
    if (trail.isDefined()) Vdl_stars::appendToEmitList(head, trail);
  } else {
    U_val starPhrase = at(Vdl_stars::newStarPhrasesFromPhrase(vocab, U_val(), U_val(), U_val::newArray({risingTokens}),
                                                              0, -1, false, false),
                          U_val(0));
    if (starPhrase.isDefined()) {
      // The curve gives a factor for the caliber, which is then multiplied by the caliber to get a
      // particle size.
      const double scale = Vdl_stars::interpolatedCurveValue(
                               shotCaliber, vocab.shellSizeAttachedRisingEffectParticleSizeScaleCurveTable()) *
                           shotCaliber;
      U_val starProps = Vdl_tokens::computeTokenListProperties(vocab, starPhrase);
      Vdl_stars::addTip(vocab, head, starProps, risingProps, scale, false, false, true);
      Vdl_stars::addTrails(vocab, head, starProps, risingProps, scale, false, false, true);
      // Rising words may name neither a tip nor a trail. The vocabulary's default tail then takes
      // over, so that the effect that was asked for can be seen.
      if (!Vdl_stars::hasTip(vocab, starProps, risingProps, false) &&
          !Vdl_stars::hasPassiveTrail(vocab, starProps, risingProps, false, false, true) &&
          !Vdl_stars::hasActiveTrail(vocab, starProps, risingProps)) {
        U_val tail = Vdl_tokens::computeTokenListProperties(vocab, U_val(vocab.tailPhraseDefault()));
        Vdl_stars::addTrails(vocab, head, tail, tail, scale, false, false, true);
      }
      Vdl_stars::addSmoke(vocab, head, starProps, risingProps, scale);
    }
  }
  // Done last: the fraction set by the caller turns the flight's duration into the moment of this
  // break. A flight of 3 seconds and a fraction of 2/3 launch for 2 seconds. Both values must be
  // doubles by now, the duration from the ballistics and the fraction from the caller.
  U_val launchDuration = clauseParams[U_val(S::launchDuration.get())];
  U_val fraction = clauseParams[U_val(S::subshotLaunchDurationFraction.get())];
  U_VERIFY(launchDuration.isDouble());
  U_VERIFY(fraction.isDouble());
  set(clauseParams, S::launchDuration.get(), U_val(fraction.getDoubleZ() * launchDuration.getDoubleZ()));
  entries.push(Vdl_stars::newLaunchEntry(vocab, clauseParams, productProps, head));
  return Ok;
}

// Builds a particle that stays in place and emits: the ballistics are worked out for the sparks,
// and their speed and duration are then moved into the trail emitter.
U_val Vdl_launchDefs::parseGroundClause(const Vdl_vocabulary& vocab, const U_val&, const U_val& params,
                                        const U_val& clause) {
  U_VERIFY(clause.length() != 0);
  U_val phrases = Vdl_tokens::newPhrasesFromClauseTokens(vocab, clause);
  U_VERIFY(phrases.length() != 0);
  // Has to come before the phrases are processed, so that processing sees the converted colours.
  if (!Vdl_tokens::clauseImpliesTrail(vocab, clause)) Vdl_tokens::convertToTipColors(vocab, phrases);
  Vdl_shots::processPhrases(vocab, phrases);
  U_val caliber = params[U_val(S::caliber.get())];
  U_VERIFY(caliber.isDouble());
  U_val clauseRecord = Vdl_tokens::computeTokenListProperties(vocab, clause);
  // The emitter is made first because its particle size and wind friction feed the product
  // properties and the flight below.
  U_val trail =
      Vdl_stars::newTrailEmitter(vocab, clauseRecord, S::fountainTrail.get(), true, false, caliber.getDoubleZ());
  const double emitSize = numberOr(at(trail, S::emitSize.get()), 0.0);
  const double emitWindFriction = numberOr(at(trail, S::emitWindFriction.get()), 0.0);
  U_val productProps =
      newLaunchProductProps(vocab, clauseRecord, params[U_val(S::shot_category.get())], false, emitSize);
  // The duration is cleared here because it says how long the fountain burns, not how long a spark
  // flies.
  U_val flight = params.clone(2);
  set(flight, S::duration.get(), U_val());
  set(flight, S::windFriction.get(), U_val(emitWindFriction));
  Vdl_stars::addShotBallistics(vocab, flight, productProps);
  // At this point the emitter's speed and duration are factors on the flight's values; further
  // down they are overwritten with the products. A factor of 0.5 and a launch speed of 40 give 20.
  // A missing factor counts as 1.
  const double emitSpeed =
      numberOr(at(trail, S::emitSpeed.get()), 1.0) * numberOr(at(flight, S::launchSpeed.get()), 0.0);
  const double emitDuration =
      numberOr(at(trail, S::emitDuration.get()), 1.0) * numberOr(at(flight, S::launchDuration.get()), 0.0);
  U_val starParams = flight.clone(2);
  set(starParams, S::launchDuration.get(), U_val(emitDuration));
  set(starParams, S::totalDurationAllSegments.get(), U_val(emitDuration));
  set(starParams, S::caliber.get(), U_val(emitSize));
  U_val children = Vdl_stars::newStarDescriptions(
      vocab,
      {.breakParams = starParams,
       .breakType = S::null.get(),
       .breakStratum = U_val(S::null.get()),
       .skipNumTimes = true,
       .skipBreakFlash = true},
      {.tokens = clause, .phrases = phrases, .conditional = true, .isFountain = true}, 0, false);
  U_VERIFY(children.length() != 0);
  // Starts again from params, not from flight, since the fountain itself doesn't move: its speed
  // is 0 and its launch duration is its burning time.
  U_val fountain = params.clone(2);
  set(fountain, S::launchSpeed.get(), U_val(0.0));
  U_val duration = at(params, S::duration.get());
  if (duration.isDefined()) {
    U_VERIFY(duration.isDouble());
    set(fountain, S::launchDuration.get(), duration);
  } else {
    // With no duration given, the category's default is used, and 0 if that is missing too.
    U_val category = at(params, S::shot_category.get());
    set(fountain, S::launchDuration.get(),
        U_val(numberOr(at(productProps, category, S::defaultLaunchDuration.get()), 0.0)));
  }
  set(trail, S::emitChildren.get(), children);
  set(trail, S::emitSpeed.get(), U_val(emitSpeed));
  set(trail, S::emitDuration.get(), U_val(emitDuration));
  U_val particle = U_val::newMap({S::emitList.get(), U_val::newArray({trail})});
  return Vdl_stars::newLaunchEntry(vocab, fountain, productProps, particle);
}

// Builds a particle that breaks at once at the launch point. The ballistics describe the
// children's flight to the layer's height, not a flight of the mine itself.
U_val Vdl_launchDefs::parseMineClause(const Vdl_vocabulary& vocab, const U_val&, const U_val& params, int layerCount,
                                      int layer, const U_val& clause) {
  U_VERIFY(clause.length() != 0);
  U_val phrases = Vdl_tokens::newPhrasesFromClauseTokens(vocab, clause);
  U_VERIFY(phrases.length() != 0);
  Vdl_shots::processPhrases(vocab, phrases);
  U_symbol* childBreakType = Vdl_stars::breakTypeFromClauseTokens(vocab, clause, true, true);
  // Each layer before the last bursts 20 % lower; six or more layers would
  // reach the ground, so no layer goes below a fifth of the height.
  double scale = 1.0;
  // With a layerCount of 3, layers 0, 1 and 2 get scales 0.6, 0.8 and 1. A layerCount of 1 means
  // no clause had a layer word, and the height stays as it is.
  if (layerCount > 1) scale = std::max(0.2, 1.0 - (layerCount - layer - 1) * 0.2);
  U_val height = params[U_val(S::height.get())];
  U_VERIFY(height.isDouble());
  U_val scaled = params.clone(2);
  set(scaled, S::height.get(), U_val(height.getDoubleZ() * scale));
  U_val clauseRecord = Vdl_tokens::computeTokenListProperties(vocab, clause);
  // Made before the flight because the children's size and wind friction are inputs to the
  // ballistics.
  U_val breakInfo = Vdl_stars::newBreakInfo(
      vocab,
      U_val::newMap({S::caliber.get(), at(scaled, S::caliber.get()), S::breakType.get(), U_val(S::mine.get()),
                     S::breakStratum.get(), U_val(), S::breakChildDuration.get(), U_val()}),
      clauseRecord);
  const double childSize = numberOr(at(breakInfo, S::breakChildParticleSize.get()), 0.0);
  const double childWindFriction = numberOr(at(breakInfo, S::breakChildWindFriction.get()), 0.0);
  U_val productProps =
      newLaunchProductProps(vocab, clauseRecord, scaled[U_val(S::shot_category.get())], false, childSize);
  U_val flight = scaled.clone(2);
  set(flight, S::windFriction.get(), U_val(childWindFriction));
  Vdl_stars::addShotBallistics(vocab, flight, productProps);
  U_val speed = flight[U_val(S::launchSpeed.get())];
  U_VERIFY(speed.isDouble());
  const double mineDuration = numberOr(at(flight, S::launchDuration.get()), 0.0);
  const double breakSpeed = numberOr(at(breakInfo, S::breakSpeed.get()), 0.0);
  // Cloned while flight still holds the real launch duration; it is set to 0 for the launch entry
  // further down.
  U_val childParams = flight.clone(2);
  set(childParams, S::breakChildDuration.get(), U_val(mineDuration));
  set(childParams, S::launchDuration.get(), U_val(mineDuration));
  set(childParams, S::totalDurationAllSegments.get(), U_val(mineDuration));
  set(childParams, S::caliber.get(), U_val(childSize));
  U_val children = Vdl_stars::newStarDescriptions(vocab,
                                                  {.breakParams = childParams,
                                                   .breakType = childBreakType,
                                                   .breakStratum = U_val(S::null.get()),
                                                   .skipBreakFlash = true},
                                                  {.tokens = clause, .phrases = phrases, .isShell = true}, -1, false);
  // The phrases before a report share the duration evenly: 3 seconds and two phrases give each
  // child segment 1.5 seconds.
  const int n = Vdl_tokens::numPhrasesBeforeReport(vocab, phrases, 0);
  if (breakInfo.isMap()) {
    set(breakInfo, S::breakSpeed.get(), U_val(breakSpeed * speed.getDoubleZ()));
    set(breakInfo, S::breakChildDuration.get(), U_val(mineDuration / n));
    set(breakInfo, S::breakChildren.get(), children);
  }
  // Must follow the writes to breakInfo, which put in the final speed, segment duration and
  // children.
  U_val particle = Vdl_stars::newParticleFromBreakInfo(vocab, breakInfo);
  set(flight, S::launchDuration.get(), U_val(0.0));
  set(flight, S::launchDurationKappa.get(), U_val(0.0));
  return Vdl_stars::newLaunchEntry(vocab, flight, productProps, particle);
}

U_val Vdl_launchDefs::parseRisingClause(const Vdl_vocabulary& vocab, const U_val& pieceInfo, const U_val& params,
                                        const U_val& clause) {
  U_VERIFY(clause.length() != 0);
  U_val phrases = Vdl_tokens::newPhrasesFromClauseTokens(vocab, clause);
  U_VERIFY(phrases.length() != 0);
  Vdl_shots::processPhrases(vocab, phrases);
  U_val caliber = params[U_val(S::caliber.get())];
  U_VERIFY(caliber.isDouble());
  const double shotCaliber = caliber.getDoubleZ();
  // Cakes and candles have a system record of their own, which is merged in behind the default
  // one.
  const bool cakeOrCandle = at(pieceInfo, S::isCake.get()).isTruthy() || at(pieceInfo, S::isCandle.get()).isTruthy();
  U_val productProps = newLaunchProductProps(vocab, Vdl_tokens::computeTokenListProperties(vocab, clause),
                                             params[U_val(S::shot_category.get())], cakeOrCandle, shotCaliber);
  U_val flight = params.clone(2);
  Vdl_stars::addShotBallistics(vocab, flight, productProps);
  U_val launchDuration = flight[U_val(S::launchDuration.get())];
  U_VERIFY(launchDuration.isDouble());
  // Kept as a plain number because both branches overwrite the launch duration in flight and still
  // need the full value.
  const double L = launchDuration.getDoubleZ();
  U_val stars;
  // A splitting star flies 60 % of the time and leaves the rest to its pieces: of 5 seconds, the
  // split comes after 3. The total stays 5.
  if (Vdl_tokens::hasTokenWithProperty(vocab, clause, S::impliesSplittingStar.get())) {
    set(flight, S::launchDuration.get(), U_val(0.6 * L));
    set(flight, S::totalDurationAllSegments.get(), U_val(L));
    stars = Vdl_stars::newStarDescriptions(vocab,
                                           {.breakParams = flight,
                                            .breakType = S::splittingStar.get(),
                                            .breakStratum = U_val(S::null.get()),
                                            .skipBreakFlash = true},
                                           {.tokens = clause, .phrases = phrases, .conditional = true}, 0, true);
  } else {
    // Each phrase before a report is one segment of the flight. With 6 seconds and three phrases
    // the first segment lasts 2 seconds and the total stays 6. The test n > 1 also keeps a count
    // of zero out of the division.
    const int n = Vdl_tokens::numPhrasesBeforeReport(vocab, phrases, 0);
    set(flight, S::launchDuration.get(), U_val(n > 1 ? L / n : L));
    set(flight, S::totalDurationAllSegments.get(), U_val(L));
    U_val total = flight[U_val(S::totalDurationAllSegments.get())];
    U_VERIFY(total.isDouble());
    stars = Vdl_stars::newStarDescriptionsFromPhrase(
        vocab, {.duration = total.getDoubleZ(), .caliber = shotCaliber, .numSegments = n}, U_val(),
        {.tokens = clause, .phrases = phrases, .conditional = true}, 0,
        !Vdl_tokens::hasTokenWithProperty(vocab, clause, S::impliesNotPolyColor.get()));
  }
  U_VERIFY(stars.length() != 0);
  // The launch entry takes the first star, so an empty result can't be used; hence the check
  // above.
  return Vdl_stars::newLaunchEntry(vocab, flight, productProps, stars[0]);
}

// Flattens the definitions in the order of parts, then launch descriptions, then definitions. It
// reads the launch_defs lists that buildLaunchDefs stores, so that has to run first.
U_val Vdl_launchDefs::newLaunchDefsFromShotDesc(const U_val& shotDesc) {
  U_val result = U_val::newArray();
  U_val parts = shotDesc[U_val(S::shot_part_descs.get())];
  for (uint32_t p = 0; p < parts.length(); ++p) {
    U_val launchDescs = parts[int(p)][U_val(S::launch_descs.get())];
    for (uint32_t l = 0; l < launchDescs.length(); ++l) {
      U_val launchDefs = launchDescs[int(l)][U_val(S::launch_defs.get())];
      for (uint32_t d = 0; d < launchDefs.length(); ++d) result.push(launchDefs[int(d)]);
    }
  }
  return result;
}

// One shell decides for the whole effect: mine then shell gives shell, while mine then ground
// gives mine, the category of the first definition. With no definitions it returns 1 and leaves
// out untouched.
int Vdl_launchDefs::shotCategoryOfEffectDef(U_symbol** out, const U_val& effectDef) {
  U_val launchDefs = newLaunchDefsFromShotDesc(effectDef[U_val(S::shot_desc.get())]);
  if (launchDefs.length() == 0) return 1;
  U_symbol* first = nullptr;
  for (uint32_t i = 0; i < launchDefs.length(); ++i) {
    U_val category = at(launchDefs[int(i)], S::spawn_info.get(), S::shot_category.get());
    U_VERIFY(category.isSymbol());
    if (category.getSymbolZ() == S::shell.get()) {
      *out = S::shell.get();
      return Ok;
    }
    if (i == 0) first = category.getSymbolZ();
  }
  *out = first;
  return Ok;
}
