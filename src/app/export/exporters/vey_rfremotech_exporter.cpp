// The RFRemotech exporter (see vey_rfremotech_exporter.h).
#include "app/export/exporters/vey_rfremotech_exporter.h"

#include <cstdint>
#include <string>
#include <vector>

#include "app/export/vey_bucket_consolidation.h"
#include "app/export/vey_export_helpers.h"
#include "app/export/vey_export_rows.h"
#include "app/show/vey_show_functions.h"
#include "k/text/k_number_text.h"
#include "u/array/u_array.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

namespace C = Vey_bucketConsolidation;
using C::textAt;
using Vey_exportHelpers::decimalText;
using Vey_exportHelpers::intAt;
using Vey_exportHelpers::mapAt;

constexpr int32_t kTextLength = 999;  // UTF-8 bytes
constexpr int32_t kLastModule = 99;
constexpr int32_t kLastSlat = 999;
constexpr int32_t kLastPin = 32;
constexpr int32_t kPinsPerLetter = 8;
constexpr int32_t kLastTrack = 9999;
constexpr int kTimeStyle = 4;  // h:mm:ss.mmm

const char16_t* const kHeader =
    u"NO.,Firing Point Type,Cue,Module Name,Module Logic ID,Module Type,Master Name,Master Logic ID,Program Seq.,"
    u"Locating,Remark";

// The whole number of the text when it lies in 1..last.
bool numberInRange(const std::u16string& text, int32_t last, int32_t* out) {
  return K_string::readIntStrictInRange(out, text.c_str()) == Ok && *out >= 1 && *out <= last;
}

std::u16string padded(int32_t n, size_t digits) {
  std::u16string text = decimalText(n);
  return text.size() < digits ? std::u16string(digits - text.size(), u'0') + text : text;
}

// Whether the script can carry the bucket's address: the module and slat
// of its first rail address (module-slat; a rail without a dash is slat 1)
// and its pin, all numbers in their ranges.
bool isCarried(U_map* bucket) {
  const char16_t* text = C::firstBucketText(bucket, S::bucketRailAddresses.get());
  const std::u16string rail = text ? text : u"";
  const size_t dash = rail.find(u'-');
  int32_t n = 0;
  if (dash != std::u16string::npos && !numberInRange(rail.substr(dash + 1), kLastSlat, &n)) return false;
  return numberInRange(rail.substr(0, dash), kLastModule, &n) &&
         numberInRange(textAt(bucket, S::consolidatedPinName.get()), kLastPin, &n);
}

// The number of the text (1 when it is none).
int32_t numberOr1(const std::u16string& text) {
  int32_t n = 1;
  return numberInRange(text, INT32_MAX, &n) ? n : 1;
}

}  // namespace

Vey_rfremotechExporter::Vey_rfremotechExporter() {
  values_.acceptedModuleTypes = {S::rfremotech_32q.get()};
  values_.controller = S::rfremotech.get();
  values_.defaultTimeUnit = Vey_showFunctions::TimeUnitMs;
  values_.roundingTimeKey = S::bucketEventTime.get();
  values_.roundingSecondKey = S::bucketActionTime.get();
  values_.roundingCollisionMode = 4;
  values_.summaryWithFile = u"||{{~p}}. File: \"{{~p}}\"; controller: RfRemotech; modules: {{~p}}; pins: {{~p}}";
  values_.summaryWithoutFile = u"||{{~p}}. Controller: RfRemotech; modules: {{~p}}; pins: {{~p}}";
  values_.finalLineFeed = true;
}

void Vey_rfremotechExporter::consolidate(Vey_exportRun& run) {
  U_array* buckets = run.buckets.getArrayZ();
  C::consolidatePinName(buckets, C::AggregateFirst, C::kWholeNumberForm, 0, false, true);

  // Buckets on an address the script cannot carry are left out.
  U_val kept = U_val::newArray();
  int32_t invalidRows = 0;
  U_map* invalidRow = nullptr;
  for (uint32_t i = 0; i < buckets->length(); ++i) {
    U_map* bucket = mapAt(buckets, i);
    if (!bucket) continue;
    if (!isCarried(bucket)) {
      U_array* rows = bucket->arrayAtKey(S::bucketEvents.get());
      if (invalidRows == 0) invalidRow = bucket->mapAtKey(S::bucketEventForBucketEventTime.get());
      invalidRows += rows ? int32_t(rows->length()) : 0;
      continue;
    }
    kept.push(U_val(true, bucket));
  }
  if (invalidRows > 0) {
    run.problems.push(Vey_exportRows::eventMessage(run.show, u"||Invalid address", invalidRows, invalidRow));
    run.refused = true;
  }
  run.buckets = kept;
  buckets = run.buckets.getArrayZ();

  C::consolidateModuleName(buckets);
  C::consolidateModuleType(buckets, C::AggregateFirst);
  C::consolidateSlatName(buckets, C::AggregateFirst, C::kWholeNumberForm, 0, false);
  C::consolidatePartText(buckets, S::partType.get(), S::consolidatedPartType.get(), run.partNumbers, C::CleanSeparators,
                         kTextLength, C::LimitUtf8Bytes);
  C::consolidatePositionName(buckets, C::AggregateDistinct, C::CleanSeparators, kTextLength, C::LimitUtf8Bytes, 0,
                             false);
  C::consolidateTextKey(buckets, S::scriptNotes.get(), S::consolidatedNotes.get(), C::AggregateDistinct,
                        C::CleanSeparators, kTextLength, C::LimitUtf8Bytes, 0, false);
  for (uint32_t i = 0; i < buckets->length(); ++i) {
    U_map* bucket = mapAt(buckets, i);
    const std::u16string description =
        C::cutText(C::countedDescription(bucket, C::CleanNothing), kTextLength, C::LimitUtf8Bytes);
    bucket->setAtKey(S::consolidatedDescription.get(), U_val::newText(description.c_str()));
  }
  Vey_exportHelpers::numberDistinctValues(buckets, S::bucketEventTime.get(), S::uniqueEventTimeCount.get());
  run.moduleCount = Vey_exportHelpers::countModuleNames(buckets);
  run.pinCount = Vey_exportHelpers::countNonDmxSignatures(buckets);
}

U_val Vey_rfremotechExporter::tracks(Vey_exportRun& run) {
  return Vey_exportStages::sequencedGroups(run, S::rfremotech_32q.get(), kLastTrack, &withTracks_);
}

void Vey_rfremotechExporter::lines(Vey_exportRun& run, U_array* groups) {
  run.lines.push_back(kHeader);
  int32_t number = 0;
  for (uint32_t g = 0; groups && g < groups->length(); ++g) {
    U_array* group = groups->arrayAtIndexZ(g);
    for (uint32_t i = 0; i < group->length(); ++i) {
      U_map* bucket = mapAt(group, i);
      if (!bucket) continue;
      // The addresses were checked: pins 1 to 32 give A1 to D8.
      const int32_t pin = numberOr1(textAt(bucket, S::consolidatedPinName.get())) - 1;
      const std::u16string cue =
          std::u16string(1, char16_t(u'A' + pin / kPinsPerLetter)) + decimalText(pin % kPinsPerLetter + 1);
      const std::u16string master = u"M" + padded(numberOr1(textAt(bucket, S::consolidatedModuleName.get())), 2);
      const std::u16string slat = u"S" + padded(numberOr1(textAt(bucket, S::consolidatedSlatName.get())), 3);
      const int32_t sequence = withTracks_ ? intAt(bucket, S::consolidatedTrackName.get())
                                           : intAt(bucket, S::uniqueEventTimeCount.get()) + 1;
      int64_t timeMs = 0, delayMs = 0;
      C::bucketTimesMs(bucket, withTracks_, run.timeUnit, &timeMs, &delayMs);
      run.lines.push_back(Vey_exportHelpers::joinedFields(
          {decimalText(++number), textAt(bucket, S::consolidatedPartType.get()), cue,
           textAt(bucket, S::consolidatedPositionName.get()), master + slat, u"32Q",
           C::cleanedText(textAt(bucket, S::consolidatedDescription.get()).c_str(), C::CleanSeparators), master,
           decimalText(sequence), C::msStyleText(timeMs, kTimeStyle), textAt(bucket, S::consolidatedNotes.get())},
          u","));
    }
  }
}
