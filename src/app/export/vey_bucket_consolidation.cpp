// Bucket consolidation (see vey_bucket_consolidation.h).
#include "app/export/vey_bucket_consolidation.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <vector>

#include "app/addressing/vey_show_arithmetic.h"
#include "app/export/vey_export_helpers.h"
#include "app/export/vey_export_rows.h"
#include "app/export/vey_simple_exporter_api.h"
#include "app/show/vey_show_functions.h"
#include "k/text/k_number_text.h"
#include "k/text/k_time_text.h"
#include "u/array/u_array.h"
#include "u/text/u_char.h"
#include "u/text/u_string.h"
#include "u/text/u_time_text.h"
#include "u/text/u_writer.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace Vey_bucketConsolidation {

namespace {

using Vey_exportHelpers::mapAt;

// The text of a text or symbol value; null otherwise.
const char16_t* textOf(const U_val& v) {
  if (v.isSymbol()) return v.getSymbolZ()->name_;
  return v.getWcsPermissive();
}

U_val textVal(const std::u16string& text) { return U_val::newText(text.c_str(), int(text.size())); }
U_val symbolVal(const std::u16string& text) { return U_val(U::internSymbol(text.c_str())); }

// The default of the functions that quote.
std::u16string quotedDefault(char16_t quote, bool spaceWhenEmpty) {
  if (!quote) return u"";
  return spaceWhenEmpty ? u"' '" : u"''";
}

U_array* rowsOf(U_map* bucket) { return bucket->arrayAtKey(S::bucketEvents.get()); }

U_map* partOf(U_map* row, U_map* partNumbers) {
  U_map* part = nullptr;
  return Vey_functions::partRowOfRow(&part, row, partNumbers) == Ok ? part : nullptr;
}

// A whole number in decimal, as a text; nothing when the text is none.
bool wholeNumberText(const char16_t* text, std::u16string* out) {
  int32_t n = 0;
  if (!text || K_string::readIntStrictInRange(&n, text) != Ok) return false;
  *out = U_string::fromUtf8String(std::to_string(n));
  return true;
}

// The first element of the bucket's array at the key that is a text.
const char16_t* firstText(U_map* bucket, U_symbol* key) {
  U_array* list = bucket->arrayAtKey(key);
  for (uint32_t i = 0; list && i < list->length(); ++i)
    if (const char16_t* text = list->valAtIndex(i).getWcsPermissive()) return text;
  return nullptr;
}

// The distinct cleaned, not blank texts of the values, joined by one space.
std::u16string joinedDistinct(const std::vector<U_val>& values, int cleaning) {
  std::vector<std::u16string> seen;
  std::u16string joined;
  for (const U_val& value : values) {
    const char16_t* text = textOf(value);
    if (!text) continue;
    std::u16string cleaned = cleanedText(text, cleaning);
    if (cleaned.empty() || std::find(seen.begin(), seen.end(), cleaned) != seen.end()) continue;
    if (!joined.empty()) joined.push_back(u' ');
    joined += cleaned;
    seen.push_back(cleaned);
  }
  return joined;
}

bool isBlankChar(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n'; }

// Counts the buckets that got the fallback track and reports them.
struct FallbackTracks {
  int32_t count = 0;
  U_map* first = nullptr;
  void add(U_map* row) {
    if (count++ == 0) first = row;
  }
  void report(Vey_exportShowApi* show, bool wanted, U_array* problems, int32_t mode) const {
    const bool checkMode = mode == ExportModeEventTimeConflicts || mode == ExportModeEffectTimeConflicts ||
                           mode == ExportModeInvalidModuleTypes || mode == ExportModeMissingPartNumbers;
    if (wanted && problems && count > 0 && !checkMode)
      problems->push(Vey_exportRows::eventMessage(show, u"||Invalid track", count, first));
  }
};

const char16_t* trackTextOfRow(U_map* row) {
  U_symbol* track = row ? row->symbolAtKey(S::track.get()) : nullptr;
  return track ? track->name_ : nullptr;
}

}  // namespace

// ---- Texts ---------------------------------------------------------------------------------

std::u16string cleanedText(const char16_t* text, int cleaning) {
  std::u16string out;
  if (cleaning == CleanSeparators) {
    U_val safe = Vey_exportHelpers::newScriptSafeString(text ? text : u"");
    out = safe.stringOrArrayStringBuffer();
  } else {
    out = text ? text : u"";
  }
  size_t begin = 0, end = out.size();
  while (begin < end && isBlankChar(out[begin])) ++begin;
  while (end > begin && isBlankChar(out[end - 1])) --end;
  return out.substr(begin, end - begin);
}

std::u16string cutText(const std::u16string& text, int32_t maxLength, int limitMode) {
  const size_t limit = maxLength < 0 ? 0 : size_t(maxLength);
  if (limitMode != LimitUtf8Bytes && limitMode != LimitUtf16Units)
    return text.size() > limit ? text.substr(0, limit) : text;
  size_t used = 0, i = 0;
  while (i < text.size()) {
    const bool pair = U_char::isHighSurrogate(text[i]) && i + 1 < text.size() && U_char::isLowSurrogate(text[i + 1]);
    const size_t units = pair ? 2 : 1;
    size_t cost = units;
    if (limitMode == LimitUtf8Bytes) cost = pair ? 4 : text[i] < 0x80 ? 1 : text[i] < 0x800 ? 2 : 3;
    if (used + cost > limit) break;
    used += cost;
    i += units;
  }
  return text.substr(0, i);
}

std::u16string quotedText(const std::u16string& text, char16_t quote, bool spaceWhenEmpty) {
  if (!quote) return text;
  std::u16string out(1, quote);
  out += text;
  if (spaceWhenEmpty && text.empty()) out.push_back(u' ');
  out.push_back(quote);
  return out;
}

std::u16string finishedText(const std::u16string& text, int32_t maxLength, int limitMode, char16_t quote,
                            bool spaceWhenEmpty) {
  return quotedText(cutText(text, maxLength, limitMode), quote, spaceWhenEmpty);
}

// ---- One value per bucket ---------------------------------------------------------------------

int consolidateModuleType(U_array* buckets, int aggregate) {
  for (uint32_t b = 0; buckets && b < buckets->length(); ++b) {
    U_map* bucket = mapAt(buckets, b);
    if (!bucket) continue;
    U_array* types = bucket->arrayAtKey(S::bucketModuleTypes.get());
    U_symbol* first = nullptr;
    if (aggregate == AggregateFirst && types && types->length()) types->getSymbolAtIndex(0, &first);
    bucket->setAtKey(S::consolidatedModuleType.get(), U_val(first ? first : S::xxx.get()));
  }
  return Ok;
}

int consolidateModuleName(U_array* buckets) {
  for (uint32_t b = 0; buckets && b < buckets->length(); ++b) {
    U_map* bucket = mapAt(buckets, b);
    if (!bucket) continue;
    int32_t number = -1;
    bucket->setAtKey(S::consolidatedModuleName.get(), U_val(moduleNameOfBucket(bucket, &number)));
  }
  return Ok;
}

int consolidateDescription(U_array* buckets, int32_t maxLength, int limitMode) {
  for (uint32_t b = 0; buckets && b < buckets->length(); ++b) {
    U_map* bucket = mapAt(buckets, b);
    if (!bucket) continue;
    U_array* descriptions = bucket->arrayAtKey(S::bucketDescriptions.get());
    const char16_t* first = descriptions && descriptions->length() ? textOf(descriptions->valAtIndex(0)) : nullptr;
    std::u16string text;
    if (first) {
      U_val safe = Vey_exportHelpers::newScriptSafeString(first);
      Vey_exportHelpers::removeCount(safe.getArrayZ());
      text = safe.stringOrArrayStringBuffer();
      if (descriptions->length() >= 2)
        text = u"(" + U_string::fromUtf8String(std::to_string(descriptions->length())) + u") " + text + u" ...";
    }
    bucket->setAtKey(S::consolidatedDescription.get(), textVal(cutText(text, maxLength, limitMode)));
  }
  return Ok;
}

int consolidatePinName(U_array* buckets, int aggregate, int form, char16_t quote, bool spaceWhenEmpty, bool adjusted) {
  U_symbol* key = adjusted ? S::bucketAdjustedPinAddresses.get() : S::bucketPinAddresses.get();
  for (uint32_t b = 0; buckets && b < buckets->length(); ++b) {
    U_map* bucket = mapAt(buckets, b);
    if (!bucket) continue;
    const char16_t* pin = aggregate == AggregateFirst ? firstText(bucket, key) : nullptr;
    std::u16string name;
    if (pin && !(form == kWholeNumberForm && wholeNumberText(pin, &name))) name = pin;
    bucket->setAtKey(S::consolidatedPinName.get(),
                     pin ? symbolVal(quotedText(name, quote, spaceWhenEmpty)) : U_val(S::tx_empty.get()));
  }
  return Ok;
}

int consolidateSlatName(U_array* buckets, int aggregate, int form, char16_t quote, bool spaceWhenEmpty) {
  for (uint32_t b = 0; buckets && b < buckets->length(); ++b) {
    U_map* bucket = mapAt(buckets, b);
    if (!bucket) continue;
    const char16_t* rail = aggregate == AggregateFirst ? firstText(bucket, S::bucketRailAddresses.get()) : nullptr;
    const char16_t* dash = rail ? std::u16string_view(rail).find(u'-') != std::u16string_view::npos
                                      ? rail + std::u16string_view(rail).find(u'-')
                                      : nullptr
                                : nullptr;
    std::u16string slat;
    const bool found = dash && form == kWholeNumberForm && wholeNumberText(dash + 1, &slat);
    bucket->setAtKey(S::consolidatedSlatName.get(),
                     found ? symbolVal(quotedText(slat, quote, spaceWhenEmpty)) : U_val(S::tx_empty.get()));
  }
  return Ok;
}

int consolidateSize(U_array* buckets, int aggregate, int unitForm, int32_t maxLength, int limitMode, char16_t quote,
                    bool spaceWhenEmpty) {
  for (uint32_t b = 0; buckets && b < buckets->length(); ++b) {
    U_map* bucket = mapAt(buckets, b);
    if (!bucket) continue;
    U_array* sizes = bucket->arrayAtKey(S::bucketSizes.get());
    double size = 0;
    bool known = aggregate == AggregateLargest || aggregate == AggregateFirst;
    for (uint32_t i = 0; known && sizes && i < sizes->length(); ++i) {
      double s = 0;
      if (sizes->valAtIndex(i).doublePermissive(&s) != Ok) continue;
      if (aggregate == AggregateFirst) {
        size = s;
        break;
      }
      if (s > size) size = s;
    }
    std::u16string text;
    if (!known || (unitForm != SizeInches && unitForm != SizeAsTyped && unitForm != SizeMillimetres)) {
      text = quotedDefault(quote, spaceWhenEmpty);
    } else {
      if (unitForm == SizeMillimetres) {
        const double microns = size > 0 ? std::floor(size) : 0;
        text = decimalText(int64_t(std::floor(microns * 0.001 + 0.5))) + u" mm";
      } else if (unitForm == SizeInches) {
        const double hundredths = std::floor(K_string::metersFromMicrons(size) * 100 * 39.370078740157474 + 0.5);
        if (!(size > 0) || hundredths <= 0) {
          text = u"na";
        } else if (std::fmod(hundredths, 100) == 0) {
          text = U_string::fromUtf8String(std::to_string(int64_t(hundredths / 100)));
        } else {
          U_val printed(false, U::newPrintifiedText(U_val(hundredths * 0.01)));
          text = printed.stringOrArrayStringBuffer();
        }
      } else if (size > 0) {
        U_val typed(false, K_string::newFormatTypedMicrons(size));
        text = typed.stringOrArrayStringBuffer();
      }
      text = finishedText(text, maxLength, limitMode, quote, spaceWhenEmpty);
    }
    bucket->setAtKey(S::consolidatedSize.get(), symbolVal(text));
  }
  return Ok;
}

int consolidatePositionName(U_array* buckets, int aggregate, int cleaning, int32_t maxLength, int limitMode,
                            char16_t quote, bool spaceWhenEmpty) {
  for (uint32_t b = 0; buckets && b < buckets->length(); ++b) {
    U_map* bucket = mapAt(buckets, b);
    if (!bucket) continue;
    std::vector<U_val> positions;
    U_array* list = bucket->arrayAtKey(S::bucketUniquePositions.get());
    for (uint32_t i = 0; list && i < list->length(); ++i) positions.push_back(list->valAtIndex(i));
    const std::u16string text =
        aggregate == AggregateDistinct
            ? finishedText(joinedDistinct(positions, cleaning), maxLength, limitMode, quote, spaceWhenEmpty)
            : quotedDefault(quote, spaceWhenEmpty);
    bucket->setAtKey(S::consolidatedPositionName.get(), symbolVal(text));
  }
  return Ok;
}

int consolidateTextKey(U_array* buckets, U_symbol* rowKey, U_symbol* targetKey, int aggregate, int cleaning,
                       int32_t maxLength, int limitMode, char16_t quote, bool spaceWhenEmpty) {
  for (uint32_t b = 0; buckets && b < buckets->length(); ++b) {
    U_map* bucket = mapAt(buckets, b);
    if (!bucket) continue;
    std::vector<U_val> values;
    U_array* rows = rowsOf(bucket);
    for (uint32_t i = 0; rows && i < rows->length(); ++i)
      if (U_map* row = mapAt(rows, i); row && row->containsKey(rowKey)) values.push_back(row->valAtKey(rowKey));
    const std::u16string text =
        aggregate == AggregateDistinct
            ? finishedText(joinedDistinct(values, cleaning), maxLength, limitMode, quote, spaceWhenEmpty)
            : quotedDefault(quote, spaceWhenEmpty);
    bucket->setAtKey(targetKey, textVal(text));
  }
  return Ok;
}

int consolidateSymbolKey(U_array* buckets, U_symbol* rowKey, U_symbol* targetKey, int form, int cleaning,
                         int32_t maxLength, int limitMode, char16_t quote, bool spaceWhenEmpty) {
  for (uint32_t b = 0; buckets && b < buckets->length(); ++b) {
    U_map* bucket = mapAt(buckets, b);
    if (!bucket) continue;
    U_array* rows = rowsOf(bucket);
    U_map* first = rows && rows->length() ? mapAt(rows, 0) : nullptr;
    U_symbol* symbol = first && form == AggregateFirst ? first->symbolAtKey(rowKey) : nullptr;
    const std::u16string text = symbol && *symbol->name_ ? finishedText(cleanedText(symbol->name_, cleaning), maxLength,
                                                                        limitMode, quote, spaceWhenEmpty)
                                                         : quotedDefault(quote, spaceWhenEmpty);
    bucket->setAtKey(targetKey, symbolVal(text));
  }
  return Ok;
}

int consolidateFirstRowText(U_array* buckets, U_symbol* rowKey, U_symbol* targetKey, int cleaning, int32_t maxLength,
                            int limitMode) {
  for (uint32_t b = 0; buckets && b < buckets->length(); ++b) {
    U_map* bucket = mapAt(buckets, b);
    if (!bucket) continue;
    U_array* rows = rowsOf(bucket);
    const std::u16string text = textAt(rows && rows->length() ? mapAt(rows, 0) : nullptr, rowKey);
    bucket->setAtKey(targetKey, textVal(cutText(cleanedText(text.c_str(), cleaning), maxLength, limitMode)));
  }
  return Ok;
}

int consolidateIntKey(U_array* buckets, U_symbol* rowKey, U_symbol* targetKey, int form, int32_t defaultValue) {
  for (uint32_t b = 0; buckets && b < buckets->length(); ++b) {
    U_map* bucket = mapAt(buckets, b);
    if (!bucket) continue;
    int32_t value = defaultValue;
    U_array* rows = rowsOf(bucket);
    for (uint32_t i = 0; form == AggregateFirst && rows && i < rows->length(); ++i)
      if (U_map* row = mapAt(rows, i); row && row->intAtKeyPermissive(rowKey, &value) == Ok) break;
    bucket->setAtKey(targetKey, U_val(value));
  }
  return Ok;
}

int consolidatePartValue(U_array* buckets, U_symbol* partKey, U_symbol* targetKey, int form, U_map* partNumbers,
                         const U_val& defaultValue) {
  for (uint32_t b = 0; buckets && b < buckets->length(); ++b) {
    U_map* bucket = mapAt(buckets, b);
    if (!bucket) continue;
    U_val value = defaultValue;
    U_array* rows = rowsOf(bucket);
    for (uint32_t i = 0; form == AggregateFirstPart && rows && i < rows->length(); ++i) {
      U_map* part = partOf(mapAt(rows, i), partNumbers);
      if (!part) continue;
      double number = 0;
      if (part->doubleAtKeyPermissive(partKey, &number) == Ok) value = U_val(number);
      break;
    }
    bucket->setAtKey(targetKey, value);
  }
  return Ok;
}

int consolidatePartText(U_array* buckets, U_symbol* partKey, U_symbol* targetKey, U_map* partNumbers, int cleaning,
                        int32_t maxLength, int limitMode) {
  for (uint32_t b = 0; buckets && b < buckets->length(); ++b) {
    U_map* bucket = mapAt(buckets, b);
    if (!bucket) continue;
    const std::u16string text = textAt(firstPartOfBucket(bucket, partNumbers), partKey);
    bucket->setAtKey(targetKey, textVal(cutText(cleanedText(text.c_str(), cleaning), maxLength, limitMode)));
  }
  return Ok;
}

int consolidatePulseDuration(U_array* buckets, int form, U_map* partNumbers) {
  for (uint32_t b = 0; form == AggregateFirst && buckets && b < buckets->length(); ++b) {
    U_map* bucket = mapAt(buckets, b);
    U_array* rows = bucket ? rowsOf(bucket) : nullptr;
    for (uint32_t i = 0; rows && i < rows->length(); ++i) {
      U_map* row = mapAt(rows, i);
      U_map* part = partOf(row, partNumbers);
      U_symbol* type = part ? part->symbolAtKey(S::partType.get()) : nullptr;
      U_map* source = type == S::flame.get()                                            ? part
                      : type == S::other_effect.get() || type == S::not_an_effect.get() ? row
                                                                                        : nullptr;
      int32_t duration = 0;
      if (source && source->intAtKeyPermissive(S::duration.get(), &duration) == Ok) {
        bucket->setAtKey(S::consolidatedPulseDurationMs.get(), U_val(duration));
        break;
      }
    }
  }
  return Ok;
}

int consolidateDelay(U_array* buckets, int format, char16_t quote, const char16_t* zeroText, int timeUnit) {
  for (uint32_t b = 0; buckets && b < buckets->length(); ++b) {
    U_map* bucket = mapAt(buckets, b);
    if (!bucket) continue;
    int32_t actionCount = 0, eventCount = 0;
    bucket->intAtKeyPermissive(S::bucketActionTime.get(), &actionCount);
    bucket->intAtKeyPermissive(S::bucketEventTime.get(), &eventCount);
    int64_t actionMs = 0, eventMs = 0;
    Vey_showFunctions::timeUnitCountToMs(&actionMs, actionCount, timeUnit);
    Vey_showFunctions::timeUnitCountToMs(&eventMs, eventCount, timeUnit);
    const int64_t delay = actionMs > eventMs ? actionMs - eventMs : 0;
    std::u16string text = zeroText ? zeroText : u"";
    if (delay > 0 && format == 1) {
      U_val seconds(false, K_string::newFormatMsSfNDigits(delay, u',', 2));
      text = seconds.stringOrArrayStringBuffer();
    }
    bucket->setAtKey(S::consolidatedDelay.get(), textVal(quotedText(text, quote, false)));
  }
  return Ok;
}

int consolidateLockout(Vey_exportShowApi* show, U_array* buckets, int kind, int form, int32_t, int32_t,
                       const U_val& defaultValue, U_map* bitMap, U_array* problems) {
  const bool setForm = kind == kLockoutSetKind && form == kLockoutSetForm;
  std::vector<U_symbol*> names;
  int32_t beyond = 0;
  U_map* beyondRow = nullptr;
  for (uint32_t b = 0; buckets && b < buckets->length(); ++b) {
    U_map* bucket = mapAt(buckets, b);
    if (!bucket) continue;
    if (!setForm) {
      bucket->setAtKey(S::consolidatedLockout.get(), defaultValue);
      continue;
    }
    U_val set = U_val::newMap();
    U_array* rows = rowsOf(bucket);
    for (uint32_t i = 0; rows && i < rows->length(); ++i) {
      U_map* row = mapAt(rows, i);
      U_symbol* lockout = row ? row->symbolAtKey(S::lockout.get()) : nullptr;
      std::u16string_view text(lockout ? lockout->name_ : u"");
      for (size_t start = 0; start <= text.size();) {
        size_t end = text.find(u' ', start);
        if (end == std::u16string_view::npos) end = text.size();
        if (end > start) {
          U_symbol* name = U::internSymbol(std::u16string(text.substr(start, end - start)).c_str());
          set.setAtKey(name, U_val(true));
          if (bitMap && std::find(names.begin(), names.end(), name) == names.end()) {
            if (names.size() < size_t(kMaxLockoutNames)) {
              names.push_back(name);
            } else if (!bitMap->containsKey(name)) {
              if (beyond++ == 0) beyondRow = row;
              bitMap->setAtKey(name, U_val(0));
            }
          }
        }
        start = end + 1;
      }
    }
    bucket->setAtKey(S::consolidatedLockout.get(), set);
  }
  for (size_t i = 0; bitMap && i < names.size(); ++i) bitMap->setAtKey(names[i], U_val(int32_t(1) << i));
  if (beyond > 0 && problems)
    problems->push(Vey_exportRows::eventMessage(show, u"||Too many hazard words", beyond, beyondRow));
  return Ok;
}

int consolidateAngles(U_array* buckets, int style, U_symbol* targetKey, int32_t maxLength, int limitMode,
                      char16_t quote, bool spaceWhenEmpty, bool skipZero) {
  for (uint32_t b = 0; buckets && b < buckets->length(); ++b) {
    U_map* bucket = mapAt(buckets, b);
    if (!bucket) continue;
    U_array* rows = rowsOf(bucket);
    std::u16string text = quotedDefault(quote, spaceWhenEmpty);
    if (style == AngleMarks) {
      std::u16string marks;
      for (uint32_t i = 0; rows && i < rows->length(); ++i) {
        double angles[3] = {0, 0, 0};
        Vey_functions::panTiltSpinTripleFromRow(mapAt(rows, i), angles);
        const double r = std::floor(0.5 - angles[1]);
        marks.push_back(r == 0 ? u'|' : r > 0 ? u'\\' : u'/');
      }
      text = finishedText(marks, maxLength, limitMode, quote, spaceWhenEmpty);
    } else if (style == AngleTilt && rows && rows->length()) {
      double angles[3] = {0, 0, 0};
      Vey_functions::panTiltSpinTripleFromRow(mapAt(rows, 0), angles);
      if (std::floor(angles[1] + 0.5) != 0 || !skipZero) {
        U_val whole = K_string::formatNumberRound0(U_val(angles[1]));
        text = finishedText(cleanedText(whole.stringOrArrayStringBuffer(), CleanSeparators), maxLength, limitMode,
                            quote, spaceWhenEmpty);
      }
    }
    bucket->setAtKey(targetKey, textVal(text));
  }
  return Ok;
}

int consolidateTrackName(Vey_exportShowApi* show, U_array* buckets, int32_t firstTrack, int32_t trackCount, bool report,
                         U_array* problems, int32_t mode, U_symbol* rowKey, int32_t* outFallbacks) {
  const int64_t last = int64_t(firstTrack) + (trackCount > 0 ? trackCount : 1) - 1;
  std::set<int64_t> used;
  std::vector<U_map*> without;
  for (uint32_t b = 0; buckets && b < buckets->length(); ++b) {
    U_map* bucket = mapAt(buckets, b);
    if (!bucket) continue;
    int32_t track = 0;
    const char16_t* text = trackTextOfRow(bucket->mapAtKey(rowKey));
    if (text && K_string::readIntStrictInRange(&track, text) == Ok && track >= firstTrack && track <= last) {
      bucket->setAtKey(S::consolidatedTrackName.get(), U_val(track));
      used.insert(track);
    } else {
      without.push_back(bucket);
    }
  }
  int64_t fallback = firstTrack;
  while (fallback < last && used.count(fallback)) ++fallback;
  FallbackTracks fallbacks;
  for (U_map* bucket : without) {
    bucket->setAtKey(S::consolidatedTrackName.get(), U_val(int32_t(fallback)));
    fallbacks.add(bucket->mapAtKey(rowKey));
  }
  fallbacks.report(show, report, problems, mode);
  if (outFallbacks) *outFallbacks = fallbacks.count;
  return Ok;
}

int consolidateCheckedTrackName(Vey_exportShowApi* show, U_array* buckets, U_symbol* defaultTrack, int syntaxKind,
                                bool report, U_array* problems, int32_t mode, U_symbol* rowKey, int32_t* outFallbacks) {
  FallbackTracks fallbacks;
  for (uint32_t b = 0; buckets && b < buckets->length(); ++b) {
    U_map* bucket = mapAt(buckets, b);
    if (!bucket) continue;
    U_map* row = bucket->mapAtKey(rowKey);
    const char16_t* text = trackTextOfRow(row);
    if (text && Vey_exportHelpers::isValidTrackSyntax(text, syntaxKind)) {
      bucket->setAtKey(S::consolidatedTrackName.get(), U_val(row->symbolAtKey(S::track.get())));
    } else {
      bucket->setAtKey(S::consolidatedTrackName.get(), defaultTrack ? U_val(defaultTrack) : U_val());
      fallbacks.add(row);
    }
  }
  fallbacks.report(show, report, problems, mode);
  if (outFallbacks) *outFallbacks = fallbacks.count;
  return Ok;
}

// ---- Texts of one bucket ---------------------------------------------------------------------

std::u16string countedDescription(U_map* bucket, int cleaning, U_symbol* arrayKey) {
  U_array* descriptions = bucket ? bucket->arrayAtKey(arrayKey ? arrayKey : S::bucketDescriptions.get()) : nullptr;
  const char16_t* first = descriptions && descriptions->length() ? textOf(descriptions->valAtIndex(0)) : nullptr;
  if (!first) return u"";
  U_val text = textVal(cleanedText(first, cleaning));
  Vey_exportHelpers::removeCount(text.getArrayZ());
  std::u16string description = text.stringOrArrayStringBuffer();
  if (descriptions->length() < 2) return description;
  return u"(" + U_string::fromUtf8String(std::to_string(descriptions->length())) + u") " + description + u" ...";
}

void bucketTimesMs(U_map* bucket, bool withTracks, int timeUnit, int64_t* outFireMs, int64_t* outDelayMs) {
  using Vey_exportHelpers::intAt;
  const int32_t eventTime = intAt(bucket, S::bucketEventTime.get());
  const int32_t actionTime = intAt(bucket, S::bucketActionTime.get());
  *outFireMs =
      Vey_exportHelpers::msOfUnitCount(withTracks ? intAt(bucket, S::bucketTrackDelayTime.get()) : eventTime, timeUnit);
  *outDelayMs = Vey_exportHelpers::msOfUnitCount(actionTime > eventTime ? actionTime - eventTime : 0, timeUnit);
}

U_map* firstPartOfBucket(U_map* bucket, U_map* partNumbers) {
  U_array* rows = bucket ? rowsOf(bucket) : nullptr;
  for (uint32_t i = 0; rows && i < rows->length(); ++i)
    if (U_map* part = partOf(mapAt(rows, i), partNumbers)) return part;
  return nullptr;
}

const char16_t* firstBucketText(U_map* bucket, U_symbol* arrayKey) {
  return bucket ? firstText(bucket, arrayKey) : nullptr;
}

std::u16string textAt(U_map* map, U_symbol* key) {
  const char16_t* text = map ? textOf(map->valAtKey(key)) : nullptr;
  return text ? text : u"";
}

std::u16string moduleNameOfBucket(U_map* bucket, int32_t modulus, std::u16string* outUnreduced) {
  const std::u16string module = symbolBeforeDash(firstBucketText(bucket, S::bucketRailAddresses.get()))->name_;
  int32_t n = 0;
  if (K_string::readIntStrictInRange(&n, module.c_str()) != Ok) {
    if (outUnreduced) *outUnreduced = module;
    return module;
  }
  if (outUnreduced) *outUnreduced = decimalText(n);
  return decimalText(modulus ? n % modulus : n);
}

double firstRowDurationSeconds(U_map* bucket) {
  U_array* rows = bucket ? rowsOf(bucket) : nullptr;
  for (uint32_t i = 0; rows && i < rows->length(); ++i) {
    int32_t ms = 0;
    if (U_map* row = mapAt(rows, i); row && row->intAtKeyPermissive(S::duration.get(), &ms) == Ok) return ms / 1000.0;
  }
  return 0;
}

std::u16string realText(double x) {
  U_val printed(false, U::newPrintifiedText(U_val(x)));
  return printed.stringOrArrayStringBuffer();
}

std::u16string msStyleText(int64_t ms, int style) {
  U_val text(false, U_string::newFormatMsByStyle(ms, style));
  const char16_t* chars = text.stringOrArrayStringBuffer();
  return chars ? chars : u"";
}

bool consolidateClampedPriority(Vey_exportShowApi* show, U_array* buckets, U_symbol* targetKey, int32_t low,
                                int32_t high, int32_t missingValue, U_array* problems) {
  int32_t clamped = 0;
  U_map* clampedRow = nullptr;
  for (uint32_t b = 0; buckets && b < buckets->length(); ++b) {
    U_map* bucket = mapAt(buckets, b);
    if (!bucket) continue;
    U_array* rows = rowsOf(bucket);
    U_map* first = rows && rows->length() ? mapAt(rows, 0) : nullptr;
    U_symbol* lockout = first ? first->symbolAtKey(S::lockout.get()) : nullptr;
    int32_t value = missingValue;
    if (lockout && K_string::readIntStrictInRange(&value, lockout->name_) == Ok) {
      if (value < low || value > high) {
        value = high;
        if (clamped++ == 0) clampedRow = first;
      }
    } else {
      value = missingValue;
    }
    bucket->setAtKey(targetKey, U_val(value));
  }
  if (clamped > 0 && problems)
    problems->push(Vey_exportRows::eventMessage(show, u"||Priority out of range", clamped, clampedRow));
  return clamped > 0;
}

U_val groupBucketsByTracks(Vey_exportShowApi* show, U_array* buckets, bool allowed, int32_t firstTrack,
                           int32_t trackCount, U_array* problems, int32_t mode, bool* outWithTracks,
                           int32_t* outFallbacks) {
  const bool withTracks = allowed && Vey_exportHelpers::countDistinctSymbols(
                                         buckets, S::track.get(), S::bucketEventForBucketEventTime.get()) > 0;
  if (outFallbacks) *outFallbacks = 0;
  if (withTracks) {
    consolidateTrackName(show, buckets, firstTrack, trackCount, true, problems, mode,
                         S::bucketEventForBucketEventTime.get(), outFallbacks);
  } else {
    for (uint32_t i = 0; buckets && i < buckets->length(); ++i)
      if (U_map* bucket = mapAt(buckets, i)) bucket->setAtKey(S::consolidatedTrackName.get(), U_val(0));
  }
  if (outWithTracks) *outWithTracks = withTracks;
  return Vey_exportHelpers::groupBucketsByTrack(buckets, true, withTracks, S::bucketEventTime.get(),
                                                S::bucketEventTime.get());
}

bool reportWrittenAddressCollisions(Vey_exportShowApi* show, U_array* buckets,
                                    const std::vector<std::u16string>& written,
                                    const std::vector<std::u16string>& actual, U_array* problems) {
  const std::vector<bool> colliding = writtenAddressCollisions(written, actual);
  int32_t rows = 0;
  U_map* firstRow = nullptr;
  for (size_t i = 0; buckets && i < colliding.size() && i < buckets->length(); ++i) {
    const bool collides = colliding[i];
    U_map* bucket = mapAt(buckets, uint32_t(i));
    if (!collides || !bucket) continue;
    U_array* events = rowsOf(bucket);
    if (rows == 0) firstRow = bucket->mapAtKey(S::bucketEventForBucketEventTime.get());
    rows += events ? int32_t(events->length()) : 0;
  }
  if (rows > 0 && problems) problems->push(Vey_exportRows::eventMessage(show, u"||Invalid address", rows, firstRow));
  return rows > 0;
}

std::vector<bool> writtenAddressCollisions(const std::vector<std::u16string>& written,
                                           const std::vector<std::u16string>& actual) {
  const size_t count = std::min(written.size(), actual.size());
  std::map<std::u16string, std::set<std::u16string>> actualOfWritten;
  for (size_t i = 0; i < count; ++i) actualOfWritten[written[i]].insert(actual[i]);
  std::vector<bool> colliding(count);
  for (size_t i = 0; i < count; ++i) colliding[i] = actualOfWritten[written[i]].size() > 1;
  return colliding;
}

bool leaveOutRefusedBuckets(Vey_exportShowApi* show, U_val* buckets, const std::vector<bool>& refused,
                            U_array* problems) {
  U_array* all = buckets && buckets->isArray() ? buckets->getArrayZ() : nullptr;
  U_val kept = U_val::newArray();
  int32_t left = 0, rows = 0;
  U_map* firstRow = nullptr;
  for (uint32_t i = 0; all && i < all->length(); ++i) {
    U_map* bucket = mapAt(all, i);
    if (!bucket) continue;
    if (i < refused.size() && refused[i]) {
      U_array* events = rowsOf(bucket);
      if (left++ == 0) firstRow = bucket->mapAtKey(S::bucketEventForBucketEventTime.get());
      rows += events ? int32_t(events->length()) : 0;
      continue;
    }
    kept.push(U_val(true, bucket));
  }
  if (left == 0) return false;
  *buckets = kept;
  if (problems) problems->push(Vey_exportRows::eventMessage(show, u"||Invalid address", rows, firstRow));
  return true;
}

// ---- Other bucket rules ----------------------------------------------------------------------

int32_t lockoutBitsOfBucket(U_map* lockoutSet, U_map* bitMap) {
  if (!lockoutSet || !bitMap) return 0;
  int32_t bits = 0;
  for (U_mapIterator it = lockoutSet->begin(); !it.atEnd(); it.next()) {
    int32_t bit = 0;
    if (bitMap->intAtKeyPermissive(it.getKey(), &bit) == Ok) bits |= bit;
  }
  return bits;
}

int32_t uniquePositionCount(U_array* buckets) {
  std::set<U_symbol*> seen;
  for (uint32_t b = 0; buckets && b < buckets->length(); ++b) {
    U_map* bucket = mapAt(buckets, b);
    U_array* positions = bucket ? bucket->arrayAtKey(S::bucketUniquePositions.get()) : nullptr;
    for (uint32_t i = 0; positions && i < positions->length(); ++i) {
      U_symbol* position = nullptr;
      if (positions->getSymbolAtIndex(i, &position) == Ok) seen.insert(position);
    }
  }
  return int32_t(seen.size());
}

void relativeToFirstBucket(U_array* buckets, U_symbol* key) {
  int32_t origin = 0;
  for (uint32_t b = 0; buckets && b < buckets->length(); ++b) {
    U_map* bucket = mapAt(buckets, b);
    if (!bucket) continue;
    int32_t value = 0;
    bucket->intAtKeyPermissive(key, &value);
    if (b == 0) origin = value;
    bucket->setAtKey(key, U_val(b == 0 || value <= origin ? 0 : value - origin));
  }
}

U_symbol* moduleNameOfBucket(U_map* bucket, int32_t* outNumber) {
  *outNumber = -1;
  const char16_t* rail = firstText(bucket, S::bucketRailAddresses.get());
  if (!rail) return S::tx_empty.get();
  U_symbol* module = symbolBeforeDash(rail);
  int32_t number = 0;
  if (K_string::readIntStrictInRange(&number, module->name_) != Ok) return module;
  *outNumber = number;
  return U::internSymbol(U_string::fromUtf8String(std::to_string(number)).c_str());
}

// ---- Texts and numbers ----------------------------------------------------------------------

U_symbol* symbolBeforeDash(const char16_t* text) {
  std::u16string_view view(text ? text : u"");
  return U::internSymbol(std::u16string(view.substr(0, view.find(u'-'))).c_str());
}

int zeroPaddedNumber(U_symbol** out, const char16_t* text, int32_t modulus, char16_t quote) {
  int32_t n = 0;
  if (!text || K_string::readIntStrictInRange(&n, text) != Ok) return 1;
  if (modulus != -1) {
    if (modulus == 0) return 1;
    n %= modulus;
  }
  if (uint32_t(n) > 99) return 1;
  std::u16string padded;
  if (quote) padded.push_back(quote);
  if (n < 10) padded.push_back(u'0');
  padded += U_string::fromUtf8String(std::to_string(n));
  if (quote) padded.push_back(quote);
  *out = U::internSymbol(padded.c_str());
  return Ok;
}

U_val quotedCsvFields(U_array* texts, const char16_t* special) {
  U_val out = U_val::newArray();
  for (uint32_t i = 0; texts && i < texts->length(); ++i) {
    const char16_t* text = texts->valAtIndex(i).getWcsPermissive();
    out.push(U_val(false, U_string::newExcelStyleQuotedStringTypeArray(text ? text : u"", special)));
  }
  return out;
}

}  // namespace Vey_bucketConsolidation
