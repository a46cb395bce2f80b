// The rows of a multi-shot piece: the row clauses of its piece tokens ("row
// 1,3 7/1 in/ababa/6/fnt*": row numbers, then an optional delay and caliber,
// the tube labels, an optional duration and firing-pattern code, and an
// optional asterisk), which shot label each tube fires, the time offset and
// angle each firing-pattern code gives a tube, and the text form of the rows.
#include "vdl/rows/vdl_rows.h"

#include <cmath>
#include <string>

#include "u/math/u_math_scalar.h"
#include "u/text/u_string.h"
#include "u/text/u_writer.h"
#include "u/value/u_symbols.h"
#include "vdl/rows/vdl_firing_pattern_codes.h"
#include "vdl/tokens/vdl_tokens.h"
#include "vdl/vdl_value_access.h"

namespace {

double realOf(const U_val& number) { return number.isInt() ? double(number.getIntZ()) : number.getDoubleZ(); }

// The printed text is a counted object: its characters are copied out before the release, since
// the buffer may go with it.
std::u16string displayed(const U_val& v) {
  U_array* text = U::newPrintifiedText(v);
  std::u16string out = text->stringBuffer();
  U_array::release(text);
  return out;
}

// How far the current row clause has been read. A clause can be emitted only from AfterLabels on,
// so one that breaks off before its tube labels gives no description.
enum class RowState {
  Searching,
  AfterRowWord,
  Numbers,
  AfterDelay,
  AfterCaliber,
  AfterDelayAndCaliber,
  AfterLabels,
  AfterDuration,
  AfterCode,
  Complete,
  BetweenRows
};

// One row clause as it is read.
struct PendingRow {
  // Stays empty until restart() supplies the first row number; the Numbers state then pushes the
  // others.
  U_val rows = U_val::newArray();
  U_val delay, caliber, labels, code, duration;

  // Leaves the other fields alone: a clause starts either at the beginning of the scan or after
  // emit(), and in both cases they are undefined already.
  void restart(int row) { rows = U_val::newArray({U_val(row)}); }
  // Appends the description and clears everything but the row numbers.
  void emit(const U_val& result, bool asterisk) {
    // The description gets its own clone, because the pending row keeps the array of row numbers.
    U_val d = U_val::newMap({S::rows.get(), rows.clone(2)});
    const std::pair<U_symbol*, U_val*> keys[] = {{S::delay.get(), &delay},
                                                 {S::caliber.get(), &caliber},
                                                 {S::tubeLabels.get(), &labels},
                                                 {S::firingPattern.get(), &code},
                                                 {S::duration.get(), &duration}};
    // A field that was not read gets no key at all, and neither does a missing asterisk, so
    // readers can test for presence. Resetting the fields here keeps one clause's delay or code
    // out of the next.
    for (const auto& [key, value] : keys) {
      if (value->isDefined()) d.setAtKey(U_val(key), *value);
      *value = U_val();
    }
    if (asterisk) d.setAtKey(U_val(S::asterisk.get()), U_val(true));
    result.push(d);
  }
};

}  // namespace

// Writes out only on success. With a unit of 0.0254 metres, 3 gives 0.0762, rounded to 0.076.
int Vdl_rows::caliberFromNumberAndUnit(const Vdl_vocabulary& vocab, double* out, double number, const U_val& unit) {
  U_val metres;
  if (!unit.isSymbol() || Vdl_tokens::tokenProperty(vocab, unit, S::caliberMeters.get(), &metres) != Ok ||
      !metres.isNumber())
    return 1;
  *out = U_math::roundToDecimals(number * realOf(metres), 3);
  return Ok;
}

bool Vdl_rows::isFiringPatternToken(const Vdl_vocabulary& vocab, const U_val& token) {
  return token.isSymbol() && Vdl_tokens::tokenHasProperty(vocab, token, S::isFiringPattern.get());
}

// Words such as "row" or "in" pass this test too, so the row parser tries its more specific
// readings of a token first.
bool Vdl_rows::isTubeLabelWord(const U_val& token) {
  if (!token.isSymbol()) return false;
  for (const char16_t* c = token.getSymbolZ()->name_; *c; ++c)
    if (*c < u'a' || *c > u'z') return false;
  return true;
}

// A state machine over the tokens with two tokens of lookahead. In "row 1 3 7/1 in/ababa/6/fnt*",
// 1 starts the row numbers, 3 joins them because a number follows it, 7 is the delay because a
// slash follows it, and 1 with its unit is the caliber. ababa gives the labels, 6 the duration,
// fnt the code, and the asterisk emits the clause.
U_val Vdl_rows::newRowDescriptionsFromPieceTokens(const Vdl_vocabulary& vocab, const U_val& pieceTokens) {
  U_VERIFY(pieceTokens.isArray());
  U_array* list = pieceTokens.getArrayZ();
  const uint32_t n = list->length();
  // Past the end this gives undefined, so the lookahead needs no bounds checks.
  auto tokenAt = [&](uint32_t i) { return i < n ? list->valAtIndex(i) : U_val(); };
  auto has = [&](const U_val& token, const auto& property) {
    return Vdl_tokens::tokenHasProperty(vocab, token, property.get());
  };
  const bool soleImplier = Vdl_tokens::hasSoleRemainingTokensImplier(vocab, pieceTokens);
  U_val result = U_val::newArray();
  PendingRow row;
  RowState state = RowState::Searching;
  for (uint32_t i = 0; i < n; ++i) {
    const U_val t = tokenAt(i), next = tokenAt(i + 1), next2 = tokenAt(i + 2);
    const bool number = t.isNumber();
    const bool delayHere = number && has(next, S::isSlash);
    double caliber = 0;
    // Evaluating this also fills caliber, which takeCaliber relies on; takeCaliber is therefore
    // called only where caliberHere holds.
    const bool caliberHere =
        number && has(next2, S::isSlash) &&
        caliberFromNumberAndUnit(vocab, &caliber, realOf(t), next.isSymbol() ? next : U_val()) == Ok;
    // Steps over the slash after the number; the loop's own increment then reaches the token
    // behind it.
    auto takeDelay = [&](RowState to) {
      row.delay = U_val(realOf(t));
      ++i;
      state = to;
    };
    auto takeCaliber = [&](RowState to) {
      row.caliber = U_val(caliber);
      // Steps over the unit and the slash behind it.
      i += 2;
      state = to;
    };
    auto takeLabels = [&] {
      row.labels = t;
      state = RowState::AfterLabels;
    };
    switch (state) {
      case RowState::Searching:
        if (Vdl_tokens::startsRowDescriptions(vocab, t, soleImplier, next)) state = RowState::AfterRowWord;
        break;
      // The order of the tests matters. A number before a slash is a delay and a number with a
      // unit a caliber, so both must be ruled out before an integer counts as a row number. A
      // clause without row numbers describes row 1: "row 7/ababa" is row 1 with delay 7.
      case RowState::AfterRowWord:
        if (delayHere) {
          row.restart(1);
          takeDelay(RowState::AfterDelay);
        } else if (caliberHere) {
          row.restart(1);
          takeCaliber(RowState::AfterCaliber);
        } else if (t.isInt()) {
          row.restart(t.getIntZ());
          state = RowState::Numbers;
        } else if (number || (has(t, S::isRow) && next.isInt())) {
          // A real, or a row word before its number: passed over.
        } else if (isTubeLabelWord(t)) {
          row.restart(1);
          takeLabels();
        }
        break;
      // A further number joins the row numbers only if another number or a label word follows it;
      // otherwise it is passed over.
      case RowState::Numbers:
        if (delayHere) takeDelay(RowState::AfterDelay);
        else if (caliberHere) takeCaliber(RowState::AfterCaliber);
        else if (number && (next.isNumber() || isTubeLabelWord(next)))
          row.rows.push(U_val(int(Vdl_value::truncatedInt(realOf(t)))));
        else if (isTubeLabelWord(t)) takeLabels();
        break;
      // Delay and caliber may come in either order, each at most once. Tokens that fit neither,
      // nor the labels, are passed over without leaving the state.
      case RowState::AfterDelay:
        if (caliberHere) takeCaliber(RowState::AfterDelayAndCaliber);
        else if (isTubeLabelWord(t)) takeLabels();
        break;
      case RowState::AfterCaliber:
        if (delayHere) takeDelay(RowState::AfterDelayAndCaliber);
        else if (isTubeLabelWord(t)) takeLabels();
        break;
      case RowState::AfterDelayAndCaliber:
        if (isTubeLabelWord(t)) takeLabels();
        break;
      // The labels are read, so the clause is valid and what follows is optional: a duration and a
      // code, in either order, each at most once and each after a slash.
      case RowState::AfterLabels:
      case RowState::AfterDuration:
      case RowState::AfterCode:
      case RowState::Complete: {
        const bool slash = has(t, S::isSlash);
        const bool wantsDuration = state == RowState::AfterLabels || state == RowState::AfterCode;
        const bool wantsCode = state == RowState::AfterLabels || state == RowState::AfterDuration;
        // A slash with nothing usable behind it is passed over and the clause stays open. Once
        // both duration and code are read, a further slash ends the clause in the last branch.
        if (slash && state != RowState::Complete) {
          if (wantsDuration && next.isNumber()) {
            row.duration = U_val(realOf(next));
            ++i;
            state = state == RowState::AfterLabels ? RowState::AfterDuration : RowState::Complete;
          } else if (wantsCode && isFiringPatternToken(vocab, next)) {
            row.code = next;
            ++i;
            state = state == RowState::AfterLabels ? RowState::AfterCode : RowState::Complete;
          }
        } else if (has(t, S::isAsterisk)) {
          row.emit(result, true);
          state = RowState::BetweenRows;
        } else {
          // The token that ends a clause is used up here, so a row word must open the next clause
          // at once or that clause would be missed.
          row.emit(result, false);
          state = has(t, S::isRow) ? RowState::AfterRowWord : RowState::BetweenRows;
        }
        break;
      }
      // After the first clause only a row word opens another; the wider test of
      // startsRowDescriptions applies to the first alone.
      case RowState::BetweenRows:
        if (has(t, S::isRow)) state = RowState::AfterRowWord;
        break;
    }
  }
  // A clause that runs up to the last token has had nothing to end it, so it is emitted here.
  if (state == RowState::AfterLabels || state == RowState::AfterDuration || state == RowState::AfterCode ||
      state == RowState::Complete)
    row.emit(result, false);
  return result;
}

// Without row labels the tubes cycle through the shot labels: with 3 labels, tube 4 gets index 1.
// With row labels each tube takes its letter and the last letter repeats, so tube 5 of "ab" fires
// b. On failure out is left as it was.
int Vdl_rows::tubeLabelIndex(int* out, const U_val& labels, const U_val& rowLabels, int tubeIndex) {
  U_VERIFY(labels.isArray());
  const uint32_t count = labels.length();
  if (count == 0 || tubeIndex < 0) return 1;
  if (!rowLabels.isSymbol()) {
    *out = int(uint32_t(tubeIndex) % count);
    return Ok;
  }
  const std::u16string text = rowLabels.getSymbolZ()->name_;
  if (text.empty()) return 1;
  const char16_t letter = text[std::min(size_t(tubeIndex), text.size() - 1)];
  for (uint32_t i = 0; i < count; ++i) {
    U_val label = labels[int(i)];
    // Only the first character of a shot label is compared, as a row label has one letter per
    // tube.
    if (label.isSymbol() && label.getSymbolZ()->name_[0] == letter) {
      *out = int(i);
      return Ok;
    }
  }
  return 1;
}

// Tubes pair up in rings around the middle, ring 0 firing first. Five tubes have rings 2 1 0 1 2,
// so a duration of 4 gives times 4 2 0 2 4; four tubes have rings 1 0 0 1. One or two tubes form a
// single ring, which gets time 0 and span 0 and so avoids dividing by n - 1 = 0.
void Vdl_rows::centreOutLayout(int count, int index, double duration, double* ringTime, double* span, int* numRings) {
  const int n = (count + 1) / 2;
  int ring = 0;
  if (count % 2 == 1) ring = index < n - 1 ? n - 1 - index : index + 1 - n;
  else ring = index < n ? n - 1 - index : index - n;
  *numRings = n;
  *span = n >= 2 ? duration : 0.0;
  *ringTime = n >= 2 ? double(ring) / double(n - 1) * *span : 0.0;
}

// Angles run from +spread/2 at the first tube to -spread/2 at the last. The outputs are set to
// time 0, angle 0 and one firing time first, and an undefined or unknown code leaves them so.
void Vdl_rows::firingPatternLayout(const U_val& code, double duration, double spread, int count, int index,
                                   double* time, double* angle, int* numTimes) {
  // The tube's position along the row, 0 to 1. A lone tube gets 0 here and in reverse, so it fires
  // at the row's start whichever way the order runs.
  const double u = count >= 2 ? double(index) / double(count - 1) : 0.0;
  const double forward = u * duration;
  const double reverse = count >= 2 ? duration - forward : 0.0;
  const double half = spread / 2;
  *time = 0.0;
  *angle = 0.0;
  *numTimes = 1;
  if (!code.isSymbol()) return;
  std::u16string text = code.getSymbolZ()->name_;
  if (text == u"fan") text = u"fnt";
  // The length is checked first because indexOf ignores anything after the third unit.
  const int which = text.size() == 3 ? Vdl_firingPatternCodes::indexOf(text.c_str()) : -1;
  // indexOf folds case, so this comparison turns away a symbol that is not already in lower case.
  if (which < 0 || text != Vdl_firingPatternCodes::kCodes[which]) return;
  const std::u16string scheme = text.substr(0, 2);
  const char16_t order = text[2];
  // The same rings serve both codes: cto fires the middle first, otc subtracts from the span to
  // fire the ends first. Five tubes over a duration of 4 fire at 0 2 4 2 0 with otc.
  if (scheme == u"ct" || scheme == u"ot") {
    double ringTime = 0, span = 0;
    centreOutLayout(count, index, duration, &ringTime, &span, numTimes);
    *angle = half - u * spread;
    *time = scheme == u"ct" ? ringTime : span - ringTime;
    return;
  }
  // These layouts fire at time 0 and only choose angles. Of 8 tubes, tri puts 2 at one side, 4 in
  // the middle and 2 at the other, while trx puts 3, 2 and 3; vst splits 5 tubes into 3 and 2.
  if (scheme == u"tr" || scheme == u"vs") {
    const int third = count / 3;
    if (text == u"tri") *angle = index < third ? half : index < count - third ? 0.0 : -half;
    else if (text == u"trx") {
      const int k = (count - third) / 2;
      *angle = index < k ? half : index < k + third ? 0.0 : -half;
    } else {
      *angle = index < count / 2.0 ? half : -half;
    }
    return;
  }
  if (scheme == u"al") *angle = half;
  else if (scheme == u"ar") *angle = -half;
  else if (scheme == u"fn") *angle = half - u * spread;
  else if (scheme == u"bl") *angle = half - u * half;
  else if (scheme == u"br") *angle = -u * half;
  // Order t falls through with time 0 and one firing time, which distributeRowTimes reads as a row
  // that needs no time of its own.
  if (order == u'r' || order == u'l') {
    *time = order == u'r' ? forward : reverse;
    *numTimes = count;
  }
}

U_val Vdl_rows::newRowDescriptionsText(const U_val& rowDescriptions, int numRows) {
  std::u16string text = displayed(U_val(numRows)) + u" Row" + (numRows >= 2 ? u"s" : u"");
  for (uint32_t i = 0; rowDescriptions.isArray() && i < rowDescriptions.length(); ++i) {
    U_val d = rowDescriptions[int(i)];
    U_map* m = d.isMap() ? d.getMapZ() : nullptr;
    U_val rows = m ? m->valAtKey(S::rows.get()) : U_val();
    // Also skips an entry that is not a map, so m is not null below.
    if (!rows.isArray()) continue;
    const bool onlyRowOne = rows.length() == 1 && rows[0] == U_val(1);
    // A piece of one row whose first description names just row 1 reads "1 Row (...)", without
    // repeating the row number.
    if (!(i == 0 && numRows == 1 && onlyRowOne)) {
      text += rows.length() >= 2 ? u", Rows " : u", Row ";
      for (uint32_t r = 0; r < rows.length(); ++r) text += (r ? u"," : u"") + displayed(rows[int(r)]);
    }
    text += u" (";
    U_val delay = m->valAtKey(S::delay.get());
    if (delay.isDefined()) text += displayed(delay) + u"/";
    U_val caliber = m->valAtKey(S::caliber.get());
    // The caliber is in metres: 0.076 prints as 76mm. Adding 0.5 before the floor rounds a product
    // that lands just under a whole number.
    if (caliber.isNumber())
      text += displayed(U_val(int(Vdl_value::truncatedInt(std::floor(realOf(caliber) * 1000 + 0.5))))) + u"mm/";
    U_val labels = m->valAtKey(S::tubeLabels.get());
    if (labels.isDefined()) text += displayed(labels);
    U_val code = m->valAtKey(S::firingPattern.get());
    if (code.isDefined()) {
      // The upper-casing works in place on a copy of at most 99 units, leaving the code symbol's
      // own name alone.
      std::u16string upper = displayed(code).substr(0, 99);
      U_string::toUpperCaseUnicodeInPlace(upper.data());
      text += u"/" + upper;
    }
    U_val duration = m->valAtKey(S::duration.get());
    if (duration.isNumber()) text += u"/" + displayed(U_val(U_math::roundToDecimals(realOf(duration), 3)));
    if (m->valAtKey(S::asterisk.get()) == U_val(true)) text += u"*";
    text += u")";
  }
  return U_val::newText(text.c_str(), int(text.size()));
}
