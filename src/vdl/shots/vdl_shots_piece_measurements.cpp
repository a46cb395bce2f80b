// Piece measurements read from piece tokens: the kind (cake, candle, chain)
// with its shot count, the row count (written, or the larger factor of a grid
// of the shots), height, prefire, caliber, duration and fan spread. Readers
// never change the list, except removeTokensWithProperty. Counts are capped
// as unsigned numbers, so a negative count takes the cap.
#include "vdl/shots/vdl_shots.h"

#include <algorithm>
#include <cmath>

#include "u/value/u_symbols.h"
#include "vdl/tokens/vdl_tokens.h"

namespace {

// Finds measurements as a number token standing next to a word with a given property, and derives
// a value where none is written. The pair finders answer Ok for the first match and otherwise
// leave their output alone, so callers load a default first and may ignore the result. The shot
// count from classifyPiece is the kind of value numRows takes, and durationFromTokens works from
// both the shot and the row count. Defaults and limits come from the vocabulary or from constants
// here.
constexpr uint32_t kShotCountCap = 1000;
constexpr uint32_t kChainLengthCap = 100;

// Number x unit value at the first number followed by a word whose property
// value is a number.
int numberTimesUnit(const Vdl_vocabulary& vocab, const U_val& tokens, U_symbol* property, double* out, uint32_t* at) {
  U_array* list = tokens.getArrayZ();
  // Starts at 1 because the number is read at i - 1. A word without a numeric unit, or without a
  // number before it, is skipped and the search goes on.
  for (uint32_t i = 1; i < list->length(); ++i) {
    U_val word = list->valAtIndex(i);
    U_val unit;
    double number = 0;
    double scale = 0;
    if (!word.isSymbol() || Vdl_tokens::tokenProperty(vocab, word, property, &unit) != Ok ||
        unit.doublePermissive(&scale) != Ok)
      continue;
    if (!list->valAtIndex(i - 1).isNumber() || list->getDoubleAtIndex(i - 1, &number) != Ok) continue;
    *out = number * scale;
    // This is the index of the unit word; the number is at the index before it.
    if (at) *at = i;
    return Ok;
  }
  return 1;
}

}  // namespace

int Vdl_shots::getCountBeforeTokenWithProperty(const Vdl_vocabulary& vocab, int32_t* count, U_symbol* property,
                                               uint32_t cap, const U_val& tokens) {
  U_array* list = tokens.getArrayZ();
  for (uint32_t i = 1; i < list->length(); ++i) {
    int32_t n = 0;
    if (!Vdl_tokens::tokenHasProperty(vocab, list->valAtIndex(i), property) || !list->valAtIndex(i - 1).isNumber() ||
        list->getIntAtIndex(i - 1, &n) != Ok)
      continue;
    *count = uint32_t(n) > cap ? int32_t(cap) : n;
    return Ok;
  }
  return 1;
}

// Reads the number after the chain word, not before it. Zero becomes 1, and 250 becomes 100.
int Vdl_shots::getChainLengthAfterChainToken(const Vdl_vocabulary& vocab, int32_t* count, const U_val& tokens) {
  U_array* list = tokens.getArrayZ();
  for (uint32_t i = 1; i < list->length(); ++i) {
    int32_t n = 0;
    if (!Vdl_tokens::tokenHasProperty(vocab, list->valAtIndex(i - 1), S::impliesChain.get()) ||
        !list->valAtIndex(i).isNumber() || list->getIntAtIndex(i, &n) != Ok)
      continue;
    *count = n == 0 ? 1 : uint32_t(n) < kChainLengthCap + 1 ? n : int32_t(kChainLengthCap);
    return Ok;
  }
  return 1;
}

int Vdl_shots::getNumberBeforeTokenWithProperty(const Vdl_vocabulary& vocab, double* number, U_symbol* property,
                                                double low, double high, const U_val& tokens) {
  U_array* list = tokens.getArrayZ();
  for (uint32_t i = 1; i < list->length(); ++i) {
    double d = 0;
    if (!Vdl_tokens::tokenHasProperty(vocab, list->valAtIndex(i), property) || !list->valAtIndex(i - 1).isNumber() ||
        list->getDoubleAtIndex(i - 1, &d) != Ok)
      continue;
    *number = std::max(std::min(d, high), low);
    return Ok;
  }
  return 1;
}

int Vdl_shots::classifyPiece(const Vdl_vocabulary& vocab, bool* isCake, bool* isCandle, bool* isChain,
                             int32_t* numShots, U_symbol** missingToken, const U_val& tokens) {
  const bool cake = Vdl_tokens::hasTokenWithProperty(vocab, tokens, S::impliesCake.get());
  const bool candle = Vdl_tokens::hasTokenWithProperty(vocab, tokens, S::impliesCandle.get());
  const bool chain = Vdl_tokens::hasTokenWithProperty(vocab, tokens, S::impliesChain.get());
  // A count before a shot word wins over one before a proxy word, wherever the two stand in the
  // list.
  auto shotCount = [&](int32_t* count) {
    return getCountBeforeTokenWithProperty(vocab, count, S::isShot.get(), kShotCountCap, tokens) == Ok ||
           getCountBeforeTokenWithProperty(vocab, count, S::isShotProxy.get(), kShotCountCap, tokens) == Ok;
  };
  int32_t count = 1;
  *missingToken = nullptr;
  // A cake or candle word outranks a chain word. If both cake and candle words occur, both flags
  // are set and the cake default applies.
  if (cake || candle) {
    count = cake ? vocab.cakeOrCandleNumShotsDefault() : 1;
    shotCount(&count);
    *isCake = cake;
    *isCandle = candle;
    *isChain = false;
  } else if (chain) {
    // Each step may overwrite the one before: the default, then a count before a shot word, then a
    // number after the chain word, which therefore wins.
    count = vocab.chainLengthDefault();
    getCountBeforeTokenWithProperty(vocab, &count, S::isShot.get(), kShotCountCap, tokens);
    getChainLengthAfterChainToken(vocab, &count, tokens);
    *isCake = *isCandle = false;
    *isChain = true;
  } else {
    *isCake = *isCandle = *isChain = false;
    // With no kind word the count decides: 100 shots make a cake, one shot a candle, and both
    // report the word that was not written. No count, or a count of zero, leaves a plain piece
    // with one shot.
    if (!shotCount(&count) || count == 0) {
      count = 1;
    } else if (count == 1) {
      *isCandle = true;
      *missingToken = S::single_shot.get();
    } else {
      *isCake = true;
      *missingToken = S::cake.get();
    }
  }
  *numShots = count == 0 ? 1 : count;
  return Ok;
}

int32_t Vdl_shots::numRows(const Vdl_vocabulary& vocab, const U_val& tokens, int32_t numShots) {
  const uint32_t n = uint32_t(numShots);
  int32_t written = 0;
  // A written row count is held between 1 and the number of shots, so 200 rows for 100 shots
  // become 100.
  if (getCountBeforeTokenWithProperty(vocab, &written, S::isRow.get(), kShotCountCap, tokens) == Ok)
    return int32_t(std::min(std::max(uint32_t(written), 1u), n));
  // Zero shots also return here, before the divisor tests.
  if (n <= uint32_t(vocab.maxShotsPerRowIfUnspecified())) return 1;
  auto quotient = [](uint32_t a, uint32_t b) { return int32_t(std::floor(double(a) / double(b))); };
  const uint32_t s = uint32_t(std::floor(std::sqrt(double(n))));
  if (s >= 5) {
    // The largest divisor from the square root down to 5 is the shots per row, and the quotient is
    // the rows: 50 shots try 7, 6 and 5, and give 10 rows. Stopping at 5 also keeps the unsigned
    // counter from wrapping.
    for (uint32_t c = s; c >= 5; --c)
      if (n % c == 0) return quotient(n, c);
    // Accepts rows that alternate between k and k + 1 shots. For 33 shots k is 5 and 11 divides
    // 33, which makes three pairs of rows; 33 / 5 rounds down to 6 rows.
    for (uint32_t k = s; k >= 5; --k)
      if (n % (2 * k + 1) == 0) return quotient(n, k);
  }
  // Four is tried before three, so 28 shots give 7 rows. Rows of three count only above 20 shots:
  // 18 shots stay in one row.
  for (uint32_t c : {4u, 3u})
    if (n % c == 0) return c == 3 && n <= 20 ? 1 : quotient(n, c);
  // The last attempt looks for a grid that is one shot short of full: for 19 shots, 20 divides by
  // 4 and gives 5 rows.
  const uint32_t t = uint32_t(std::floor(std::sqrt(double(n) + 1.0)));
  if (t < 3) return 1;
  for (uint32_t c = t; c >= 3; --c)
    if ((uint64_t(n) + 1) % c == 0) return c == 3 && n <= 20 ? 1 : int32_t(std::floor((double(n) + 1.0) / c));
  return 1;
}

U_val Vdl_shots::newHeightFromTokens(const Vdl_vocabulary& vocab, const U_val& tokens) {
  double height = 0;
  uint32_t at = 0;
  if (numberTimesUnit(vocab, tokens, S::heightMeters.get(), &height, &at) != Ok) return U_val();
  U_array* list = tokens.getArrayZ();
  // The formatted text joins the number and the unit word as written, while height holds the value
  // converted to meters.
  return U_val::newMap({S::height.get(), U_val(height), S::formattedHeight.get(),
                        U_val::newFormatted(u"~s~s", list->valAtIndex(at - 1), list->valAtIndex(at))});
}

U_val Vdl_shots::prefireFromTokens(const Vdl_vocabulary& vocab, const U_val& tokens) {
  double prefire = 0;
  // Undefined keeps a piece without a prefire apart from one with a written prefire of zero.
  if (numberTimesUnit(vocab, tokens, S::prefireSeconds.get(), &prefire, nullptr) != Ok) return U_val();
  // Dividing (rather than multiplying by 0.01) gives the double nearest the
  // decimal, so 3 in reads as exactly 0.0762 and not 0.07619999999999999.
  return U_val(std::floor(prefire * 100 + 0.5) / 100);
}

double Vdl_shots::caliberFromTokens(const Vdl_vocabulary& vocab, const U_val& tokens) {
  double caliber = 0;
  if (numberTimesUnit(vocab, tokens, S::caliberMeters.get(), &caliber, nullptr) != Ok) return 0.0762;
  // Rounds to a millionth of a meter, so noise from multiplying by the unit does not make equal
  // calibers differ.
  return std::floor(caliber * 1000000 + 0.5) / 1000000;
}

double Vdl_shots::durationFromTokens(const Vdl_vocabulary& vocab, const U_val& tokens, int32_t numShots,
                                     int32_t numRowsOfPiece, bool isChain, U_val* explicitDuration,
                                     bool* intervalFlag) {
  bool interval = false;
  double result = -1.0;
  double seconds = 0;
  // A written duration outranks every derived one and leaves the interval flag false. It is
  // clamped first, so 900 seconds are reported as 600 in both outputs.
  if (getNumberBeforeTokenWithProperty(vocab, &seconds, S::isSeconds.get(), 0, 600, tokens) == Ok) {
    if (explicitDuration) *explicitDuration = U_val(seconds);
    result = seconds;
  } else {
    if (explicitDuration) *explicitDuration = U_val();
    if (isChain) {
      // Counts the gaps between shots, so a chain of 5 lasts four delays.
      result = numShots < 2 ? 0.0 : (numShots - 1) * vocab.chainDelayBetweenShotsDefault();
    } else if (numShots > 1 && numRowsOfPiece > 1) {
      interval = true;
      result = numRowsOfPiece * vocab.rowDurationDefault();
    } else if (numShots > 1 && Vdl_tokens::firstTokenWithProperty(vocab, tokens, S::allAtOnce.get())) {
      result = 0.0;
    } else if (numShots > 1) {
      interval = true;
      // Here too the gaps count, not the shots: 10 shots last nine times the default.
      result = (numShots - 1) * vocab.instantaneousShotDurationDefault();
    } else {
      // A single shot takes the duration of its effect; result goes into this conversion as -1.0.
      U_val continuous = Vdl_tokens::firstPropertyValue(vocab, tokens, S::continuousDuration.get());
      continuous.doublePermissive(&result);
    }
  }
  if (intervalFlag) *intervalFlag = interval;
  return result;
}

U_val Vdl_shots::shotDurationFromTokens(const Vdl_vocabulary& vocab, const U_val& tokens) {
  double seconds = 0;
  if (getNumberBeforeTokenWithProperty(vocab, &seconds, S::isShotDuration.get(), 0, 600, tokens) != Ok) return U_val();
  return U_val(seconds);
}

double Vdl_shots::fanSpreadDegreesFromTokens(const Vdl_vocabulary& vocab, const U_val& tokens) {
  double degrees = vocab.cakeFanFullSpreadDegreesDefault();
  // The result may be ignored: without an angle word, degrees keeps the default loaded above. A
  // written angle is clamped to 0 to 360.
  getNumberBeforeTokenWithProperty(vocab, &degrees, S::isAngle.get(), 0, 360, tokens);
  return degrees;
}

void Vdl_shots::removeTokensWithProperty(const Vdl_vocabulary& vocab, const U_val& tokens, U_symbol* property) {
  // The call is made for its effect on tokens; the list of removed tokens it returns is dropped.
  Vdl_tokens::newExtractedTokensWithProperty(vocab, tokens, property);
}
