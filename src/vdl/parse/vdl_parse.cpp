// The parse entry: a description and the measurements its caller knows
// become the parse map. The text loses its effect blob, becomes a token list
// split into piece and effect tokens; the piece tokens give piece_info (kind,
// shots, rows, height, prefire, caliber, duration), the effect tokens the
// shot descriptions, colour-expanded for cakes and candles, with their shot
// parts and launch descriptions. The body (single shot, chain or multi-shot
// layout) builds the launch definitions; then the editor nodes and the
// blob's overrides, and last the piece timing.
#include "vdl/parse/vdl_parse.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "u/value/u_symbols.h"
#include "u/value/u_val_build.h"
#include "vdl/rows/vdl_rows.h"
#include "vdl/shots/vdl_shots.h"
#include "vdl/stars/vdl_launch_defs.h"
#include "vdl/stars/vdl_stars.h"
#include "vdl/timing/vdl_timing.h"
#include "vdl/tokens/vdl_tokens.h"
#include "vdl/vdl_value_access.h"

using Vdl_value::at;

namespace {

void set(const U_val& map, U_symbol* key, const U_val& value) { map.setAtKey(U_val(key), value); }

// A measurement as the parse reads it: a finite number as a real, anything
// else as not given.
U_val realMeasurement(const U_val& v) {
  if (!v.isNumber()) return U_val();
  const double d = v.isInt() ? double(v.getIntZ()) : v.getDoubleZ();
  return std::isfinite(d) ? U_val(d) : U_val();
}

// A device count: a number cut toward zero and held within 1 to the
// maximum, anything else as not given.
U_val deviceCount(const U_val& v) {
  if (!v.isNumber()) return U_val();
  return U_val(int(std::clamp<int32_t>(Vdl_value::intOr(v, 1), 1, Vdl_parse::kMaxChainDevices)));
}

// The input measurements copied, completed with the blob's cut and every key
// the parse reads, in this order; the measurements in the kinds the parse
// works with.
U_val newInputParams(const U_val& inputParams, const U_val& baseText, const U_val& blobText) {
  U_val params;
  if (inputParams.isUndefined()) {
    params = U_val::newMap();
  } else {
    U_VERIFY(inputParams.isMap());
    params = inputParams.clone(2);
    U_VERIFY(params.isMap());
  }
  set(params, S::base_vdl.get(), baseText);
  set(params, S::blob_text.get(), blobText);
  for (U_symbol* key : {S::duration.get(), S::caliber.get(), S::prefire.get(), S::height.get()})
    set(params, key, realMeasurement(at(params, key)));
  set(params, S::numDevices.get(), deviceCount(at(params, S::numDevices.get())));
  return params;
}

}  // namespace

U_val Vdl_parse::parse(const Vdl_vocabulary& vocab, const U_val& description, const U_val& inputParams, Reach reach) {
  // The sphere breaks of one parse are numbered from 0 whatever came before.
  uint32_t breakRandomTweak = 0;

  // The description's text, a private copy the blob is cut out of.
  U_val printed = U::printified(description);
  const char16_t* printedUnits = printed.stringOrArrayStringBuffer();
  U_val text = U_val::newText(printedUnits ? printedUnits : u"");
  U_val blobText = extractBlobText(text);
  // Override rows are matched to the editor nodes by their walk order over
  // whole records, and can change what the timing reads: a description with
  // them is built in full whatever the reach.
  U_val overrides = newOverridesFromBlobText(blobText);
  const bool partFieldsOnly = reach == Reach::PartFields && !(overrides.isArray() && overrides.length() > 0);
  std::optional<Vdl_launchDefs::TimingRecordsScope> timingRecords;
  if (partFieldsOnly) timingRecords.emplace();
  const char16_t* units = text.stringOrArrayStringBuffer();
  U_val tokens = Vdl_tokens::newTokenList(vocab, false, units ? units : u"", U_val(), true, 0);

  U_val params = newInputParams(inputParams, text, blobText);
  U_val pieceTokens = Vdl_shots::newExtractedPieceTokens(vocab, tokens, false, false, false);

  bool isCake = false, isCandle = false, isChain = false;
  int32_t numShots = 1;
  U_symbol* missingToken = nullptr;
  Vdl_shots::classifyPiece(vocab, &isCake, &isCandle, &isChain, &numShots, &missingToken, pieceTokens);
  U_val inputDevices = at(params, S::numDevices.get());
  if (isChain && inputDevices.isDefined()) {
    U_VERIFY(inputDevices.isInt());
    numShots = inputDevices.getIntZ();
  }
  const int32_t rowCount = Vdl_shots::numRows(vocab, pieceTokens, numShots);

  // clang-format off
  U_val pieceInfo = U_val::newMap({
      S::input_params.get(), params,
      S::duration.get(), at(params, S::duration.get()),
      S::caliber.get(), at(params, S::caliber.get()),
      S::prefire.get(), at(params, S::prefire.get()),
      S::height.get(), at(params, S::height.get()),
      S::formattedHeight.get(), U_val(),
      S::numDevices.get(), at(params, S::numDevices.get()),
      S::numShots.get(), U_val(int(numShots)),
      S::numRows.get(), U_val(int(rowCount)),
      S::isCake.get(), U_val(isCake),
      S::isCandle.get(), U_val(isCandle),
      S::isChain.get(), U_val(isChain),
      S::missingCakeOrCandleToken.get(), U_val(missingToken)});
  // clang-format on

  U_val height = Vdl_shots::newHeightFromTokens(vocab, pieceTokens);
  if (height.isMap()) {
    if (at(pieceInfo, S::height.get()).isUndefined()) set(pieceInfo, S::height.get(), at(height, S::height.get()));
    set(pieceInfo, S::formattedHeight.get(), at(height, S::formattedHeight.get()));
  }
  if (at(pieceInfo, S::prefire.get()).isUndefined())
    set(pieceInfo, S::prefire.get(), Vdl_shots::prefireFromTokens(vocab, pieceTokens));
  if (at(pieceInfo, S::caliber.get()).isUndefined())
    set(pieceInfo, S::caliber.get(), U_val(Vdl_shots::caliberFromTokens(vocab, pieceTokens)));

  // Duration: the caller's, else the description's; a stated one is the
  // nominal duration, uncapped.
  const U_val inputDuration = at(pieceInfo, S::duration.get());
  U_val explicitDuration;
  bool interval = false;
  const double tokenDuration =
      Vdl_shots::durationFromTokens(vocab, pieceTokens, numShots, rowCount, isChain, &explicitDuration, &interval);
  set(pieceInfo, S::explicitVdlDuration.get(), explicitDuration);
  bool durationFromCount = false;
  if (inputDuration.isUndefined() && tokenDuration >= 0) {
    set(pieceInfo, S::duration.get(), U_val(tokenDuration));
    durationFromCount = interval;
  }
  if (inputDuration.isDefined() || explicitDuration.isDefined())
    set(pieceInfo, S::nominalDuration.get(), at(pieceInfo, S::duration.get()));
  U_val duration = at(pieceInfo, S::duration.get());
  if (duration.isDefined()) {
    U_VERIFY(duration.isDouble());
    if (duration.getDoubleZ() > 120.0) set(pieceInfo, S::duration.get(), U_val(120.0));
  }

  // Shots and the piece's category.
  U_val shots = Vdl_shots::newShotPartsFromShotTokens(vocab, tokens, isCake, isCandle, isChain);
  U_val firstCategory = shots.length() > 0 ? at(shots[0], S::shot_category.get()) : U_val();
  U_val pieceCategory = isCake ? U_val(S::cake.get()) : isCandle ? U_val(S::candle.get()) : firstCategory;
  if (U_symbol* overrider = Vdl_tokens::firstTokenWithProperty(vocab, tokens, S::overrideEffectCategory.get()))
    Vdl_tokens::tokenProperty(vocab, U_val(overrider), S::overrideEffectCategory.get(), &pieceCategory);
  set(pieceInfo, S::piece_category.get(), pieceCategory);

  // Colour expansion of cakes and candles: a colour list makes one shot per
  // colour. Ampersands join colours into one star, except in a run of tip
  // colours, which splits at them.
  if ((isCake || isCandle) && !Vdl_tokens::hasTokenWithProperty(vocab, tokens, S::impliesNotPolyColor.get())) {
    const bool ampersand = Vdl_tokens::hasTokenWithProperty(vocab, tokens, S::isAmpersand.get());
    if (!ampersand && shots.length() == 1)
      shots = Vdl_shots::newShotDescsExpandedByProperty(vocab, shots[0], S::polyColors.get());
    if (shots.length() == 1) shots = Vdl_shots::newShotDescsFromTipColorRun(vocab, shots[0]);
    if (!ampersand && shots.length() == 1 && at(shots[0], S::shot_category.get()) == U_val(S::rising.get()))
      shots = Vdl_shots::newShotDescsExpandedByProperty(vocab, shots[0], S::multipleTipColors.get());
  }

  // Shot parts and their launch descriptions.
  const U_val caliber = at(pieceInfo, S::caliber.get());
  U_VERIFY(caliber.isDouble());
  const U_val pieceHeight = at(pieceInfo, S::height.get());
  for (uint32_t s = 0; s < shots.length(); ++s) {
    U_val shot = shots[int(s)];
    U_val partTokenLists = Vdl_shots::newPartsFromShotDesc(vocab, shot);
    U_val parts = U_val::newArray();
    for (uint32_t p = 0; p < partTokenLists.length(); ++p) {
      U_val partTokens = partTokenLists[int(p)].clone(2);
      U_symbol* category = Vdl_shots::nominalShotCategoryFromShotTokens(vocab, partTokens, isCake || isCandle);
      int32_t count = 1;
      if (category == S::shell.get() || category == S::rising.get()) {
        U_val times = Vdl_tokens::firstPropertyValue(vocab, partTokens, S::numTimes.get());
        if (times.isDefined()) {
          count = Vdl_value::intOr(times, 1);
          Vdl_shots::removeTokensWithProperty(vocab, partTokens, S::numTimes.get());
        }
        count = std::max(count, 1);
      }
      const double partCaliber = std::sqrt(1.0 / count) * caliber.getDoubleZ();
      // Only the category's effect height is read of the merged record: the
      // records are cut to the category (and the size curves) first.
      U_val properties = Vdl_tokens::computeTokenListProperties(vocab, partTokens);
      U_val defaults = vocab.systemRecord(Vdl_vocabulary::SystemDefault);
      if (category) {
        const auto keys = {category, S::particleSizeCurveTable.get()};
        properties = Vdl_tokens::newRecordOfKeys(properties, keys);
        defaults = Vdl_tokens::newRecordOfKeys(defaults, keys);
      }
      U_val productProps =
          Vdl_stars::newProductProps(Vdl_tokens::mergeTokenListProperties(properties, defaults), partCaliber);
      U_val tokensHeight = at(productProps, category, S::effectHeight.get());
      // clang-format off
      parts.push(U_val::newMap({
          S::tokens.get(), partTokens,
          S::shot_category.get(), U_val(category),
          S::num_instances.get(), U_val(int(count)),
          S::tokens_height.get(), tokensHeight,
          S::tokens_duration.get(), Vdl_shots::shotDurationFromTokens(vocab, partTokens),
          S::launchAngleOffset.get(), Vdl_tokens::firstPropertyValue(vocab, partTokens, S::shotAngleOffset.get()),
          S::rotateShotAngleOffsetHack.get(), U_val(!(isCake || isCandle)),
          S::primary_part_launch_speed_fraction.get(), U_val(),
          S::launch_descs.get(), U_val::newArray(),
          S::caliber.get(), U_val(partCaliber),
          S::height.get(), pieceHeight.isDefined() ? pieceHeight : tokensHeight,
          S::duration.get(), U_val(),
          S::prefire.get(), U_val()}));
      // clang-format on
    }
    if (parts.length() > 1) {
      U_val mines = U_val::newArray(), others = U_val::newArray();
      for (uint32_t p = 0; p < parts.length(); ++p)
        (at(parts[int(p)], S::shot_category.get()) == U_val(S::mine.get()) ? mines : others).push(parts[int(p)]);
      parts = mines.extend(others);
    }
    set(shot, S::shot_part_descs.get(), parts);
    // A later part's height follows the first part's in the ratio of their
    // categories' heights, when all three are usable.
    const U_val base = parts.length() > 0 ? at(parts[0], S::tokens_height.get()) : U_val();
    for (uint32_t p = 1; p < parts.length(); ++p) {
      const U_val own = at(parts[int(p)], S::tokens_height.get()), partHeight = at(parts[int(p)], S::height.get());
      if (base.isDouble() && base.getDoubleZ() > 0 && own.isDouble() && partHeight.isDouble() &&
          std::isfinite(own.getDoubleZ()) && std::isfinite(partHeight.getDoubleZ()))
        set(parts[int(p)], S::height.get(), U_val(own.getDoubleZ() / base.getDoubleZ() * partHeight.getDoubleZ()));
    }
    uint32_t group = 0;
    for (uint32_t p = 0; p < parts.length(); ++p) {
      U_val part = parts[int(p)];
      const int32_t count = at(part, S::num_instances.get()).getIntZ();
      U_val launchDescs = at(part, S::launch_descs.get());
      for (int32_t i = 0; i < count; ++i) {
        if (count > 1 || i > 0) ++group;
        launchDescs.push(
            U_val::newMap({S::random_group_id.get(), U_val(int(group)), S::launch_defs.get(), U_val::newArray()}));
      }
    }
  }

  // The body by piece kind.
  U_val body;
  double liftTime = 0;
  bool spread = false;
  if (shots.length() == 0) {
    body = U_val::newMap({S::effectInstanceSequences.get(), U_val::newArray(), S::effectDefs.get(), U_val::newArray()});
  } else if (isChain || numShots == 1) {
    // clang-format off
    U_val pieceParams = U_val::newMap({
        S::shot_category.get(), firstCategory,
        S::caliber.get(), at(pieceInfo, S::caliber.get()),
        S::prefire.get(), at(pieceInfo, S::prefire.get()),
        S::duration.get(), at(pieceInfo, S::duration.get()),
        S::height.get(), at(pieceInfo, S::height.get())});
    // clang-format on
    if (isChain) {
      for (uint32_t k = 0; k < shots.length(); ++k) {
        if (k > 0 || !(Vdl_value::numberOr(at(pieceInfo, S::prefire.get()), 0.0) > 0))
          set(pieceParams, S::prefire.get(), U_val());
        set(pieceParams, S::duration.get(), U_val());
        Vdl_launchDefs::buildLaunchDefs(vocab, breakRandomTweak, pieceInfo, pieceParams, shots[int(k)]);
      }
      body = Vdl_timing::newChainParse(shots, pieceInfo);
    } else {
      Vdl_launchDefs::buildLaunchDefs(vocab, breakRandomTweak, pieceInfo, pieceParams, shots[0]);
      body = Vdl_timing::newSingleShotParse(shots[0]);
    }
  } else {
    U_val labels = Vdl_shots::newShotDescLabels(vocab, shots);
    Vdl_rows::MultiShotPiece piece{.info = pieceInfo,
                                   .tokens = pieceTokens,
                                   .shotDescs = shots,
                                   .labels = labels,
                                   .fanSpread = Vdl_shots::fanSpreadDegreesFromTokens(vocab, pieceTokens),
                                   .numShots = numShots,
                                   .numRows = rowCount,
                                   .durationFromCount = durationFromCount};
    Vdl_rows::MultiShotLift lift;
    body = Vdl_rows::newMultiShotParse(vocab, breakRandomTweak, piece, &lift);
    liftTime = lift.liftTime;
    spread = lift.spread;
  }
  U_VERIFY(body.isMap());
  set(body, S::piece_info.get(), pieceInfo);

  if (!partFieldsOnly) addEffectEditorNodes(vocab, body, overrides);
  Vdl_timing::computePieceTiming(body, liftTime, spread, isChain);
  return body;
}
