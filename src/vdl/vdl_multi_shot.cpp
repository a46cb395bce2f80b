// The layout of a multi-shot piece: each row's default firing pattern, the
// piece's time shared out over the rows' gaps and delays, every tube's time,
// angle and effect, and the firings gathered into instance sequences.
#include <algorithm>
#include <cmath>
#include <numeric>

#include "u/value/u_key_sort.h"
#include "u/value/u_symbols.h"
#include "vdl/vdl_parser.h"

namespace {

// Slack for comparing time steps and angle steps, so that rounding in the computed times and
// angles does not split an even run.
constexpr double kRunTolerance = 0.0001;

}  // namespace

// Copies the leading tokens up to the first one that starts the row descriptions; when none does,
// the result holds all of them.
U_val Vdl_parser::newTokensBeforeRowDescriptions(const U_val& tokens) const {
  U_VERIFY(tokens.isArray());
  const uint32_t n = tokens.length();
  const bool soleImplier = hasSoleRemainingTokensImplier(tokens);
  uint32_t end = 0;
  // The test also looks at the following token; the last token gets an empty value instead, which
  // keeps the read inside the array.
  while (end < n && !startsRowDescriptions(tokens[int(end)], soleImplier, end + 1 < n ? tokens[int(end + 1)] : U_val()))
    ++end;
  U_val result = U_val::newArray();
  for (uint32_t i = 0; i < end; ++i) result.push(tokens[int(i)]);
  return result;
}

// Both outputs are set on every path: the code starts as the str symbol and stays so when no token
// implies patterns or the implier lacks the property. Index 0 takes the even pattern.
void Vdl_parser::rowFiringPatternFromTokens(const U_val& tokens, int rowIndex, U_val* code, bool* hoisted) const {
  *code = U_val(S::str.get());
  *hoisted = false;
  U_symbol* implier = firstTokenWithProperty(tokens, S::impliesRowFiringPatterns.get());
  if (!implier) return;
  const bool odd = rowIndex % 2 != 0;
  U_val pattern;
  // A property that is present but not a symbol clears the code, which leaves the all-at-once
  // choice in distributeRowTimes to the piece.
  if (tokenProperty(U_val(implier), odd ? S::oddRowFiringPattern.get() : S::evenRowFiringPattern.get(), &pattern) == Ok)
    *code = pattern.isSymbol() ? pattern : U_val();
  U_val hoist;
  *hoisted = odd && tokenProperty(U_val(implier), S::oddRowHoist.get(), &hoist) == Ok && hoist.isTruthy();
}

// Given durations and delays are kept, and the time left is shared by weight: one for each gap
// between a row's firing times and one for each missing delay. Two rows with 5 firing times each
// in 9 seconds weigh 4 + 4 + 1, so each row lasts 4 and the second waits 1. Afterwards every row
// has both values. No rows gives 1.
int Vdl_parser::distributeRowTimes(std::vector<LayoutRow>& rows, double duration, bool pieceAllAtOnce) const {
  if (rows.empty()) return 1;
  // The first row starts the piece and has no row before it to copy from, so it can neither wait
  // nor be hoisted.
  rows[0].delay = 0.0;
  rows[0].hoisted = false;
  std::vector<double> durationWeights(rows.size(), 0.0), delayWeights(rows.size(), 0.0);
  double explicitSum = 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    const LayoutRow& row = rows[i];
    // A hoisted row fires alongside the row before it, so it takes nothing from the shared time,
    // not even through its own given values.
    if (row.hoisted) continue;
    if (row.duration) {
      explicitSum += *row.duration;
    } else {
      double time = 0, angle = 0;
      int numTimes = 1;
      // Called only for the number of distinct firing times; the time and angle of tube 0 are
      // discarded.
      firingPatternLayout(row.code, 1.0, 0.0, row.shotCount, 0, &time, &angle, &numTimes);
      const bool allAtOnce = row.code.isSymbol() ? tokenHasProperty(row.code, S::allAtOnce.get()) : pieceAllAtOnce;
      durationWeights[i] = numTimes <= 1 || allAtOnce ? 0.0 : double(numTimes - 1);
    }
    if (row.delay) explicitSum += *row.delay;
    else delayWeights[i] = 1.0;
  }
  double total = std::accumulate(durationWeights.begin(), durationWeights.end(), 0.0) +
                 std::accumulate(delayWeights.begin(), delayWeights.end(), 0.0);
  // Nothing is left to share the time when all weights are 0; the 1 only prevents a division by
  // zero.
  if (total == 0) total = 1;
  // Given times may exceed the piece's duration: 8 given in a piece of 5 leaves a share of 0, not
  // -3.
  const double share = std::max(duration - explicitSum, 0.0);
  for (size_t i = 0; i < rows.size(); ++i) {
    LayoutRow& row = rows[i];
    if (i == 0 || !row.hoisted) {
      if (!row.duration) row.duration = share * durationWeights[i] / total;
      if (!row.delay) row.delay = share / total;
    } else {
      // Rows are filled in order, so the row before already has both values, and a chain of
      // hoisted rows passes the same ones down.
      if (!row.delay) row.delay = rows[i - 1].delay;
      if (!row.duration) row.duration = rows[i - 1].duration;
    }
  }
  return Ok;
}

// Lists one time, angle and definition index per tube, in row order, with one definition per
// distinct pair of caliber and label. Optional times still unset count as 0, so distributeRowTimes
// has to run first for shared times to show.
Vdl_parser::EffectLayout Vdl_parser::newEffectDefsAndEffectInstancesFromRows(double fanSpread, const U_val& labels,
                                                                             const std::vector<LayoutRow>& rows) const {
  EffectLayout layout;
  double base = 0, span = 0;
  for (const LayoutRow& row : rows) {
    const double delay = row.delay.value_or(0.0), duration = row.duration.value_or(0.0);
    if (!row.hoisted) {
      // The base moves on by the previous unhoisted row's span, and a hoisted row leaves both
      // alone. With rows of duration 4 and delays 0 and 1, the second has base 4 and its first
      // tube, at offset 0, fires at 5.
      base += span;
      span = duration + delay;
    }
    const double spread = row.code.isSymbol() && tokenHasProperty(row.code, S::straightUp.get()) ? 0.0 : fanSpread;
    for (int tube = 0; tube < row.shotCount; ++tube) {
      double offset = 0, angle = 0;
      int numTimes = 1;
      firingPatternLayout(row.code, duration, spread, row.shotCount, tube, &offset, &angle, &numTimes);
      int labelIndex = 0;
      if (tubeLabelIndex(&labelIndex, labels, row.tubeLabels, tube) != Ok) labelIndex = 0;
      size_t def = 0;
      // A linear search keeps definitions in order of first use, and that position is the index
      // the tubes store.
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

// Splits each definition's firings, sorted by time, into runs of even time and angle steps. A run
// gives time, angle, definition, both steps and count; a single firing gives only the first three.
U_val Vdl_parser::newEffectInstanceSequences(const EffectLayout& layout) {
  U_val sequences = U_val::newArray();
  for (size_t def = 0; def < layout.defCalibers.size(); ++def) {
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
      if (start + 1 == instances.size()) {
        sequences.push(U_val::newArray({U_val(timeOf(start)), U_val(angleOf(start)), U_val(int(def))}));
        break;
      }
      // The first two firings set the steps, so any pair makes a run. The grouping is greedy:
      // times 0, 3, 4, 5 at one angle give 0 and 3, then 4 and 5.
      const double timeStep = timeOf(start + 1) - timeOf(start), angleStep = angleOf(start + 1) - angleOf(start);
      size_t count = 2;
      while (start + count < instances.size() &&
             std::fabs(timeOf(start + count) - timeOf(start + count - 1) - timeStep) <= kRunTolerance &&
             std::fabs(angleOf(start + count) - angleOf(start + count - 1) - angleStep) <= kRunTolerance)
        ++count;
      sequences.push(U_val::newArray({U_val(timeOf(start)), U_val(angleOf(start)), U_val(int(def)), U_val(timeStep),
                                      U_val(angleStep), U_val(int(count))}));
      start += count;
    }
  }
  return sequences;
}
