// The layout of a multi-shot piece: each row's default firing pattern, the
// piece's time shared out over the rows' gaps and delays, every tube's time,
// angle and effect, and the firings gathered into instance sequences.
#include "vdl/rows/vdl_rows.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>

#include "u/value/u_key_sort.h"
#include "u/value/u_symbols.h"
#include "vdl/stars/vdl_launch_defs.h"
#include "vdl/tokens/vdl_tokens.h"
#include "vdl/vdl_value_access.h"

namespace {

// The largest difference between two steps that still counts as even; the same figure serves times
// and angles.
constexpr double kRunTolerance = 0.0001;

}  // namespace

// Uses the same start test and the same sole-implier flag as newRowDescriptionsFromPieceTokens, so
// both agree on the token where the row clauses begin.
U_val Vdl_rows::newTokensBeforeRowDescriptions(const Vdl_vocabulary& vocab, const U_val& tokens) {
  U_VERIFY(tokens.isArray());
  const uint32_t n = tokens.length();
  const bool soleImplier = Vdl_tokens::hasSoleRemainingTokensImplier(vocab, tokens);
  uint32_t end = 0;
  while (end < n && !Vdl_tokens::startsRowDescriptions(vocab, tokens[int(end)], soleImplier,
                                                       end + 1 < n ? tokens[int(end + 1)] : U_val()))
    ++end;
  U_val result = U_val::newArray();
  for (uint32_t i = 0; i < end; ++i) result.push(tokens[int(i)]);
  return result;
}

// Without an implying token a row gets str and is not hoisted. An implier that lacks the pattern
// property keeps str as well, but one whose property is no symbol gives an undefined code. As
// rowIndex counts from 0, the odd patterns and the hoist apply to the second, fourth and later
// even-numbered rows of the piece.
void Vdl_rows::rowFiringPatternFromTokens(const Vdl_vocabulary& vocab, const U_val& tokens, int rowIndex, U_val* code,
                                          bool* hoisted) {
  *code = U_val(S::str.get());
  *hoisted = false;
  U_symbol* implier = Vdl_tokens::firstTokenWithProperty(vocab, tokens, S::impliesRowFiringPatterns.get());
  if (!implier) return;
  const bool odd = rowIndex % 2 != 0;
  U_val pattern;
  if (Vdl_tokens::tokenProperty(vocab, U_val(implier),
                                odd ? S::oddRowFiringPattern.get() : S::evenRowFiringPattern.get(), &pattern) == Ok)
    *code = pattern.isSymbol() ? pattern : U_val();
  U_val hoist;
  *hoisted =
      odd && Vdl_tokens::tokenProperty(vocab, U_val(implier), S::oddRowHoist.get(), &hoist) == Ok && hoist.isTruthy();
}

// Each gap between firings and each unset delay weighs one unit, and the time left after the
// explicit values is split by weight. Two rows of five tubes fired one by one, over a duration of
// 9, weigh 4 and 1 + 4: the first lasts 4, the second waits 1 and lasts 4. Values already set are
// kept, except that the first row's delay becomes 0.
int Vdl_rows::distributeRowTimes(const Vdl_vocabulary& vocab, std::vector<LayoutRow>& rows, double duration,
                                 bool pieceAllAtOnce) {
  if (rows.empty()) return 1;
  rows[0].delay = 0.0;
  rows[0].hoisted = false;
  std::vector<double> durationWeights(rows.size(), 0.0), delayWeights(rows.size(), 0.0);
  double explicitSum = 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    const LayoutRow& row = rows[i];
    // A hoisted row runs alongside the row before it, so it takes no share and its explicit times
    // are not counted.
    if (row.hoisted) continue;
    if (row.duration) {
      explicitSum += *row.duration;
    } else {
      double time = 0, angle = 0;
      int numTimes = 1;
      // Only numTimes matters here, so the duration, spread and tube index passed in are
      // arbitrary. Five tubes fired in turn have 5 times and so 4 gaps; a row with one firing time
      // weighs nothing.
      firingPatternLayout(row.code, 1.0, 0.0, row.shotCount, 0, &time, &angle, &numTimes);
      const bool allAtOnce =
          row.code.isSymbol() ? Vdl_tokens::tokenHasProperty(vocab, row.code, S::allAtOnce.get()) : pieceAllAtOnce;
      durationWeights[i] = numTimes <= 1 || allAtOnce ? 0.0 : double(numTimes - 1);
    }
    if (row.delay) explicitSum += *row.delay;
    else delayWeights[i] = 1.0;
  }
  double total = std::accumulate(durationWeights.begin(), durationWeights.end(), 0.0) +
                 std::accumulate(delayWeights.begin(), delayWeights.end(), 0.0);
  // With no weights, as for a single row fired all at once, this avoids 0 / 0; the unset duration
  // comes out as 0.
  if (total == 0) total = 1;
  // If the explicit times already exceed the duration, the unset ones get 0 rather than a negative
  // time.
  const double share = std::max(duration - explicitSum, 0.0);
  for (size_t i = 0; i < rows.size(); ++i) {
    LayoutRow& row = rows[i];
    if (i == 0 || !row.hoisted) {
      if (!row.duration) row.duration = share * durationWeights[i] / total;
      if (!row.delay) row.delay = share / total;
    } else {
      // The previous row was filled in the pass before this one, so a chain of hoisted rows hands
      // the same values on. The first row is not hoisted, which keeps i - 1 in range.
      if (!row.delay) row.delay = rows[i - 1].delay;
      if (!row.duration) row.duration = rows[i - 1].duration;
    }
  }
  return Ok;
}

// Expects distributeRowTimes to have run; a delay or duration still unset counts as 0. Each tube
// adds one entry to angles, times and defIndices, in row and tube order, so the three stay
// parallel and their front and back are the piece's first and last tubes, not its earliest and
// latest firings.
Vdl_rows::EffectLayout Vdl_rows::newEffectDefsAndEffectInstancesFromRows(const Vdl_vocabulary& vocab, double fanSpread,
                                                                         const U_val& labels,
                                                                         const std::vector<LayoutRow>& rows) {
  EffectLayout layout;
  double base = 0, span = 0;
  for (const LayoutRow& row : rows) {
    const double delay = row.delay.value_or(0.0), duration = row.duration.value_or(0.0);
    // base is where the current row starts and span how long it holds the piece up. A hoisted row
    // leaves both alone and so shares the previous row's base. With durations 4 and 4 and a second
    // delay of 1, the second row has base 4 and fires from 5 to 9.
    if (!row.hoisted) {
      base += span;
      span = duration + delay;
    }
    const double spread =
        row.code.isSymbol() && Vdl_tokens::tokenHasProperty(vocab, row.code, S::straightUp.get()) ? 0.0 : fanSpread;
    for (int tube = 0; tube < row.shotCount; ++tube) {
      double offset = 0, angle = 0;
      int numTimes = 1;
      firingPatternLayout(row.code, duration, spread, row.shotCount, tube, &offset, &angle, &numTimes);
      int labelIndex = 0;
      // A tube whose letter names no shot label fires the first shot.
      if (tubeLabelIndex(&labelIndex, labels, row.tubeLabels, tube) != Ok) labelIndex = 0;
      size_t def = 0;
      // A definition is a pair of caliber and label index, so the same label in two calibers makes
      // two definitions. The first tube's pair becomes definition 0, which the prefire handling in
      // newMultiShotParse relies on.
      while (def < layout.defCalibers.size() &&
             !(layout.defCalibers[def] == row.caliber && layout.defLabelIndices[def] == labelIndex))
        ++def;
      if (def == layout.defCalibers.size()) {
        layout.defCalibers.push_back(row.caliber);
        layout.defLabelIndices.push_back(labelIndex);
      }
      layout.angles.push_back(angle);
      layout.times.push_back(delay + base + offset);
      layout.defIndices.push_back(int32_t(def));
    }
  }
  return layout;
}

// For each definition, sorts its firings by time and cuts them greedily into runs of even time and
// angle steps. Times 0 1 2 3 7 at one angle give a run of 4 with step 1 and a single firing at 7.
// A definition can therefore have several sequences, and it has at least one, since it exists only
// because a tube fires it.
U_val Vdl_rows::newEffectInstanceSequences(const EffectLayout& layout) {
  U_val sequences = U_val::newArray();
  for (size_t def = 0; def < layout.defCalibers.size(); ++def) {
    // Holds indices into the layout, so that sorting by time keeps each firing's angle with it.
    std::vector<int32_t> instances;
    std::vector<double> keys;
    for (size_t i = 0; i < layout.defIndices.size(); ++i)
      if (layout.defIndices[i] == int32_t(def)) {
        instances.push_back(int32_t(i));
        keys.push_back(layout.times[i]);
      }
    U::sortIntsByDoubleKeys(instances.data(), keys.data(), uint32_t(instances.size()));
    auto timeOf = [&](size_t k) { return layout.times[size_t(instances[k])]; };
    auto angleOf = [&](size_t k) { return layout.angles[size_t(instances[k])]; };
    size_t start = 0;
    while (start < instances.size()) {
      // A single leftover has no step, so it takes the short form of three elements; readers tell
      // the forms apart by length.
      if (start + 1 == instances.size()) {
        sequences.push(U_val::newArray({U_val(timeOf(start)), U_val(angleOf(start)), U_val(int(def))}));
        break;
      }
      // Two firings make a run whatever their step. Times 0 1 5 9 at one angle become a pair with
      // step 1 and a pair with step 4.
      const double timeStep = timeOf(start + 1) - timeOf(start), angleStep = angleOf(start + 1) - angleOf(start);
      size_t count = 2;
      while (start + count < instances.size() &&
             std::fabs(timeOf(start + count) - timeOf(start + count - 1) - timeStep) <= kRunTolerance &&
             std::fabs(angleOf(start + count) - angleOf(start + count - 1) - angleStep) <= kRunTolerance)
        ++count;
      sequences.push(U_val::newArray({U_val(timeOf(start)), U_val(angleOf(start)), U_val(int(def)), U_val(timeStep),
                                      U_val(angleStep), U_val(int(count))}));
      // Runs do not overlap: the next one starts at the first firing that broke the step, so each
      // firing is counted once.
      start += count;
    }
  }
  return sequences;
}

// Takes its launch definitions from the shot description, so newMultiShotParse passes the
// description to buildLaunchDefs before calling this.
double Vdl_rows::maxShellLaunchDuration(const U_val& shotDesc) {
  U_val launchDefs = Vdl_launchDefs::newLaunchDefsFromShotDesc(shotDesc);
  double longest = 0;
  for (uint32_t i = 0; i < launchDefs.length(); ++i) {
    U_val spawn = Vdl_value::at(launchDefs[int(i)], S::spawn_info.get());
    if (Vdl_value::at(spawn, S::shot_category.get()) == U_val(S::shell.get()))
      longest = std::max(longest, Vdl_value::numberOr(Vdl_value::at(spawn, S::launchDuration.get()), 0.0));
  }
  return longest;
}

namespace {

// The shot description a definition fires, with its category.
U_val shotDescOfDef(const U_val& shotDescs, int labelIndex, U_symbol** category) {
  // The label index doubles as the index of the shot description, so labels and shotDescs must run
  // in parallel. An index out of range becomes undefined and fails the check below.
  U_val shotDesc = labelIndex >= 0 && uint32_t(labelIndex) < shotDescs.length() ? shotDescs[labelIndex] : U_val();
  U_VERIFY(shotDesc.isMap());
  U_val shotCategory = Vdl_value::at(shotDesc, S::shot_category.get());
  U_VERIFY(shotCategory.isSymbol());
  *category = shotCategory.getSymbolZ();
  return shotDesc;
}

}  // namespace

// Lays the piece out twice: a trial finds the last shot's lift, then the real layout uses the
// duration less that lift. Sequences and effect definitions both come from the second layout, so
// the definition numbers in the sequences match the order of effectDefs. The caliber must be a
// double, as must the duration when there is one.
U_val Vdl_rows::newMultiShotParse(const Vdl_vocabulary& vocab, uint32_t& breakRandomTweak, const MultiShotPiece& piece,
                                  MultiShotLift* lift) {
  const U_val& pieceInfo = piece.info;
  const U_val& shotDescs = piece.shotDescs;
  const U_val& labels = piece.labels;
  const double fanSpread = piece.fanSpread;
  const int32_t numShots = piece.numShots;
  const int32_t numRowsOfPiece = piece.numRows;
  double* const liftTime = &lift->liftTime;
  bool* const spread = &lift->spread;
  using Vdl_value::at;
  const U_val height = at(pieceInfo, S::height.get());
  const U_val caliber = at(pieceInfo, S::caliber.get());
  U_VERIFY(caliber.isDouble());
  const U_val pieceDuration =
      Vdl_value::valueOr(at(pieceInfo, S::duration.get()), U_val(vocab.continuousShotDurationDefault()));
  U_VERIFY(pieceDuration.isDouble());
  double duration = pieceDuration.getDoubleZ();
  const U_val prefire = at(pieceInfo, S::prefire.get());
  U_val rowDescriptions = newRowDescriptionsFromPieceTokens(vocab, piece.tokens);

  // Without shots or shot descriptions this is the whole result, with no sequences or effectDefs,
  // and the lift stays 0 and not spread.
  U_val result = U_val::newMap({S::numShots.get(), U_val(int(numShots)), S::numRows.get(), U_val(int(numRowsOfPiece))});
  *liftTime = 0;
  *spread = false;
  if (numShots <= 0 || shotDescs.length() == 0) return result;

  // The layout stops at 500 tubes, while numShots in the result keeps the full count.
  const int shots = std::min(numShots, 500);
  if (shots >= 2) result.setAtKey(U_val(S::rowDescriptions.get()), rowDescriptions);
  // At least one row and no more rows than shots, so that every row can have a tube: 3 shots in 5
  // rows are laid out as 3 rows.
  const int rowCount = std::min(std::max(numRowsOfPiece, 1), shots);

  // The description of each row: the last row clause naming it.
  std::vector<U_val> described(static_cast<size_t>(rowCount));
  for (uint32_t d = 0; d < rowDescriptions.length(); ++d) {
    U_val rowNumbers = at(rowDescriptions[int(d)], S::rows.get());
    for (uint32_t r = 0; rowNumbers.isArray() && r < rowNumbers.length(); ++r) {
      U_val k = rowNumbers[int(r)];
      // Row numbers count from 1. Those outside the rows laid out are ignored.
      if (k.isInt() && k.getIntZ() >= 1 && k.getIntZ() <= rowCount)
        described[size_t(k.getIntZ() - 1)] = rowDescriptions[int(d)];
    }
  }
  // Default patterns and the all-at-once property are looked for only in front of the row clauses,
  // so a word inside a clause does not set them for the whole piece.
  U_val leading = newTokensBeforeRowDescriptions(vocab, piece.tokens);
  const bool pieceAllAtOnce = Vdl_tokens::firstTokenWithProperty(vocab, leading, S::allAtOnce.get()) != nullptr;

  // Shots per row: an even share, or as many as a row's tube labels name,
  // every later row keeping at least one.
  std::vector<LayoutRow> rows(static_cast<size_t>(rowCount));
  // The share is rounded up, then lowered by one if the earlier rows would use up all the shots.
  // Ten shots in 4 rows go 3 3 3 1; in 6 rows a share of 2 would leave the last row empty, so they
  // go 1 1 1 1 1 5.
  int perRow = (shots + rowCount - 1) / rowCount;
  if ((rowCount - 1) * perRow >= shots) --perRow;
  int remaining = shots;
  for (int i = 0; i < rowCount; ++i) {
    LayoutRow& row = rows[size_t(i)];
    if (i == rowCount - 1) {
      // The last row takes whatever is left, however many labels it names, so the shot counts add
      // up to shots.
      row.shotCount = remaining;
    } else {
      int n = perRow;
      U_val tubeLabels = at(described[size_t(i)], S::tubeLabels.get());
      if (tubeLabels.isSymbol()) {
        const int letters = int(std::u16string(tubeLabels.getSymbolZ()->name_).size());
        // A single letter names the shot for the whole row and says nothing about the number of
        // tubes.
        if (letters >= 2) n = letters;
      }
      n = n <= 0 ? 1 : std::min(n, 1000);
      // Holds back one shot for each later row: with 10 shots in 3 rows, a first row of 12 letters
      // gets 8.
      row.shotCount = std::min(n, remaining - (rowCount - 1 - i));
    }
    remaining -= row.shotCount;

    row.caliber = caliber.getDoubleZ();
    // The defaults go in first, so that the row's own clause can override them below.
    rowFiringPatternFromTokens(vocab, leading, i, &row.code, &row.hoisted);
    const U_val& d = described[size_t(i)];
    if (!d.isMap()) continue;
    U_val rowCaliber = at(d, S::caliber.get()), delay = at(d, S::delay.get()), rowDuration = at(d, S::duration.get());
    if (rowCaliber.isNumber()) row.caliber = Vdl_value::numberOr(rowCaliber, row.caliber);
    // Delays are held to 0 to 60 and durations to 0 to 600. One that is not given stays unset,
    // which marks it for distributeRowTimes to fill.
    if (delay.isNumber()) row.delay = std::clamp(Vdl_value::numberOr(delay, 0.0), 0.0, 60.0);
    if (rowDuration.isNumber()) row.duration = std::clamp(Vdl_value::numberOr(rowDuration, 0.0), 0.0, 600.0);
    // Testing for the key is enough, as emit() writes it only when there is an asterisk. An
    // asterisk can hoist a row, but its absence does not undo a hoist set by the piece tokens.
    if (d.getMapZ()->containsKey(S::asterisk.get())) row.hoisted = true;
    U_val tubeLabels = at(d, S::tubeLabels.get());
    if (tubeLabels.isSymbol()) row.tubeLabels = tubeLabels;
    U_val code = at(d, S::firingPattern.get());
    if (code.isSymbol()) row.code = code;
  }

  // A first layout to see whether the last shot fires later than the first:
  // a shell fired last then lifts after the piece's time runs out.
  if (shots >= 2) {
    // Works on a copy because distributeRowTimes fills in the unset times. Run on rows itself, it
    // would leave nothing unset, and the second pass could not share out the shortened duration.
    std::vector<LayoutRow> trial = rows;
    distributeRowTimes(vocab, trial, duration, pieceAllAtOnce);
    EffectLayout layout = newEffectDefsAndEffectInstancesFromRows(vocab, fanSpread, labels, trial);
    // Compares the last tube with the first. If they fire together, or the last one earlier, no
    // lift is taken off.
    if (!layout.times.empty() && layout.times.front() < layout.times.back()) {
      *spread = true;
      const size_t lastDef = size_t(layout.defIndices.back());
      U_symbol* category = nullptr;
      U_val shotDesc = shotDescOfDef(shotDescs, layout.defLabelIndices[lastDef], &category);
      if (category == S::shell.get()) {
        // clang-format off
        U_val params = U_val::newMap({
            S::shot_category.get(), U_val(category),
            S::caliber.get(), U_val(layout.defCalibers[lastDef]),
            S::prefire.get(), U_val(),
            S::duration.get(), U_val(),
            S::height.get(), height});
        // clang-format on
        if (layout.defIndices.back() == layout.defIndices.front() && prefire.isDefined())
          params.setAtKey(U_val(S::prefire.get()), prefire);
        // Must come before the lift is read from the same shot description. The piece's prefire is
        // passed on only when the last tube fires the same definition as the first.
        Vdl_launchDefs::buildLaunchDefs(vocab, breakRandomTweak, pieceInfo, params, shotDesc);
        *liftTime = maxShellLaunchDuration(shotDesc);
      }
    }
  }
  // A duration of 10 with a lift of 3 leaves 7 for the firings. A duration that follows from the
  // shot count is not shortened.
  if (!piece.durationFromCount) duration = std::max(duration - *liftTime, 0.0);

  distributeRowTimes(vocab, rows, duration, pieceAllAtOnce);
  EffectLayout layout = newEffectDefsAndEffectInstancesFromRows(vocab, fanSpread, labels, rows);
  U_val sequences = newEffectInstanceSequences(layout);
  U_val defs = U_val::newArray();
  for (size_t i = 0; i < layout.defCalibers.size(); ++i) {
    U_symbol* category = nullptr;
    U_val shotDesc = shotDescOfDef(shotDescs, layout.defLabelIndices[i], &category);
    U_val launchDuration;
    if (category == S::ground.get() && i < sequences.length()) {
      U_val sequence = sequences[int(i)];
      if (sequence.length() > 3) launchDuration = sequence[3];
    }
    // clang-format off
    U_val params = U_val::newMap({
        S::shot_category.get(), U_val(category),
        S::caliber.get(), U_val(layout.defCalibers[i]),
        S::prefire.get(), U_val(),
        S::duration.get(), launchDuration,
        S::height.get(), height});
    // clang-format on
    if (category == S::shell.get() && i == 0 && prefire.isDefined()) params.setAtKey(U_val(S::prefire.get()), prefire);
    // Runs once per definition, and only definition 0, the one the first tube fires, can receive
    // the piece's prefire.
    Vdl_launchDefs::buildLaunchDefs(vocab, breakRandomTweak, pieceInfo, params, shotDesc);
    // The position in defs is the definition number that the sequences carry as their third
    // element, so this order must stay that of the layout.
    defs.push(U_val::newMap(S::shot_desc.get(), shotDesc));
  }
  result.setAtKey(U_val(S::effectInstanceSequences.get()), sequences);
  result.setAtKey(U_val(S::effectDefs.get()), defs);
  return result;
}
