// The Starfire exporter (see vey_starfire_exporter.h).
#include "app/export/exporters/vey_starfire_exporter.h"

#include <algorithm>
#include <string>
#include <vector>

#include "app/export/vey_bucket_consolidation.h"
#include "app/export/vey_export_helpers.h"
#include "app/export/vey_export_rows.h"
#include "app/export/vey_pin_buckets.h"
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

constexpr int32_t kTextLength = 999;
constexpr int32_t kTracksPerPage = 100;
constexpr int32_t kLastPage = 9;
constexpr int32_t kLastNumber = 32;
constexpr int32_t kNoTrack = kTracksPerPage;  // page 1, number 0: no sequence
constexpr int kTimeStyle = 11;                // s.hh

const char16_t* const kHeader =
    u"Module\tCue\tFire Time\tDisplay Time\tQuantity\tPart Number\tDescription\tType\tSize\tDisable Type";
const char16_t* const kSequenceHeader = u"\tSequence Event Name\tSequence Event Page\tSequence Event Number";

// The track of the bucket's row when it names a sequence: page 1 to 9 in the
// hundreds, number 1 to 32 in the rest.
bool sequenceTrack(U_map* bucket, int32_t* track) {
  U_map* row = bucket->mapAtKey(S::bucketEventForBucketEventTime.get());
  const std::u16string text = textAt(row, S::track.get());
  if (K_string::readIntStrictInRange(track, text.c_str()) != Ok) return false;
  const int32_t page = *track / kTracksPerPage, number = *track % kTracksPerPage;
  return page >= 1 && page <= kLastPage && number >= 1 && number <= kLastNumber;
}

}  // namespace

Vey_starfireExporter::Vey_starfireExporter() {
  values_.acceptedModuleTypes = {S::starfire_fm.get(), S::starfire_fm_semi_auto.get()};
  values_.controller = S::starfire.get();
  values_.incompatibleModuleTypes = {{S::starfire_fm.get()}, {S::starfire_fm_semi_auto.get()}};
  values_.defaultTimeUnit = Vey_showFunctions::TimeUnitHundredths;
  // One bucket (and line) a pin in every mode: a pin fired at several times
  // is always reported.
  for (int mode = ExportModeExport; mode <= ExportModeUnalignedTimes; ++mode)
    values_.bucketing[mode] = {Vey_pinBuckets::ByPin, true, mode == ExportModeEffectTimeConflicts};
  values_.roundingTimeKey = S::bucketEventTime.get();
  values_.roundingSecondKey = S::bucketActionTime.get();
  values_.roundingCollisionMode = 4;
  values_.summaryWithFile = u"||{{~p}}. File: \"{{~p}}\"; controller: Starfire; modules: {{~p}}; pins: {{~p}}";
  values_.summaryWithoutFile = u"||{{~p}}. Controller: Starfire; modules: {{~p}}; pins: {{~p}}";
  values_.finalLineFeed = true;
}

void Vey_starfireExporter::consolidate(Vey_exportRun& run) {
  U_array* buckets = run.buckets.getArrayZ();
  C::consolidateModuleName(buckets);
  C::consolidateModuleType(buckets, C::AggregateFirst);
  C::consolidateDescription(buckets, kTextLength, C::LimitUtf16Units);
  C::consolidatePinName(buckets, C::AggregateFirst, C::kWholeNumberForm, 0, false, true);
  C::consolidateTextKey(buckets, S::scriptNotes.get(), S::consolidatedNotes.get(), C::AggregateDistinct,
                        C::CleanSeparators, kTextLength, C::LimitUtf16Units, 0, false);
  C::consolidateTextKey(buckets, S::lockout.get(), S::consolidatedLockout.get(), C::AggregateDistinct,
                        C::CleanSeparators, kTextLength, C::LimitUtf16Units, 0, false);
  C::consolidateFirstRowText(buckets, S::partNumber.get(), S::consolidatedPartNumber.get(), C::CleanSeparators,
                             kTextLength, C::LimitUtf16Units);
  C::consolidatePartText(buckets, S::partType.get(), S::consolidatedPartType.get(), run.partNumbers, C::CleanSeparators,
                         kTextLength, C::LimitUtf16Units);
  C::consolidateSize(buckets, C::AggregateFirst, C::SizeAsTyped, kTextLength, C::LimitUtf16Units, 0, false);
  Vey_exportHelpers::numberDistinctValues(buckets, S::bucketEventTime.get(), S::uniqueEventTimeCount.get());
  run.moduleCount = Vey_exportHelpers::countModuleNames(buckets);
}

U_val Vey_starfireExporter::tracks(Vey_exportRun& run) {
  U_array* buckets = run.buckets.getArrayZ();
  withTracks_ =
      Vey_exportHelpers::countDistinctSymbols(buckets, S::track.get(), S::bucketEventForBucketEventTime.get()) > 0;
  int32_t invalid = 0;
  U_map* firstInvalid = nullptr;
  for (uint32_t i = 0; i < buckets->length(); ++i) {
    U_map* bucket = mapAt(buckets, i);
    if (!bucket) continue;
    int32_t track = kNoTrack;
    if (withTracks_ && !sequenceTrack(bucket, &track)) {
      if (invalid++ == 0) firstInvalid = bucket->mapAtKey(S::bucketEventForBucketEventTime.get());
      track = kNoTrack;
    }
    bucket->setAtKey(S::consolidatedTrackName.get(), U_val(track));
  }
  if (invalid > 0) {
    run.problems.push(Vey_exportRows::eventMessage(run.show, u"||Invalid track", invalid, firstInvalid));
    run.refused = true;
  }
  return Vey_exportHelpers::groupBucketsByTrack(buckets, true, withTracks_, S::bucketEventTime.get(),
                                                S::bucketEventTime.get());
}

void Vey_starfireExporter::lines(Vey_exportRun& run, U_array* groups) {
  run.lines.push_back(std::u16string(kHeader) + (withTracks_ ? kSequenceHeader : u""));
  for (uint32_t g = 0; groups && g < groups->length(); ++g) {
    U_array* group = groups->arrayAtIndexZ(g);
    // The sequence: its event name (the notes of its pins, or Notes), page
    // and number.
    std::vector<std::u16string> notes;
    for (uint32_t i = 0; i < group->length(); ++i) {
      const std::u16string note = textAt(mapAt(group, i), S::consolidatedNotes.get());
      if (!note.empty() && std::find(notes.begin(), notes.end(), note) == notes.end()) notes.push_back(note);
    }
    const std::u16string name = notes.empty() ? u"Notes" : Vey_exportHelpers::joinedFields(notes, u" ");
    const int32_t track = intAt(mapAt(group, 0), S::consolidatedTrackName.get());
    const std::u16string number = decimalText(track % kTracksPerPage);
    for (uint32_t i = 0; i < group->length(); ++i) {
      U_map* bucket = mapAt(group, i);
      if (!bucket) continue;
      int64_t fireMs = 0, delayMs = 0;
      C::bucketTimesMs(bucket, withTracks_, run.timeUnit, &fireMs, &delayMs);
      std::vector<std::u16string> fields = {textAt(bucket, S::consolidatedModuleName.get()),
                                            textAt(bucket, S::consolidatedPinName.get()),
                                            C::msStyleText(fireMs, kTimeStyle),
                                            C::msStyleText(fireMs + delayMs, kTimeStyle),
                                            decimalText(intAt(bucket, S::bucketNumDevices.get())),
                                            textAt(bucket, S::consolidatedPartNumber.get()),
                                            textAt(bucket, S::consolidatedDescription.get()),
                                            textAt(bucket, S::consolidatedPartType.get()),
                                            textAt(bucket, S::consolidatedSize.get()),
                                            textAt(bucket, S::consolidatedLockout.get())};
      if (withTracks_) {
        fields.push_back(name);
        fields.push_back(decimalText(track / kTracksPerPage));
        fields.push_back(number.size() < 2 ? u"0" + number : number);
      }
      run.lines.push_back(Vey_exportHelpers::joinedFields(fields, u"\t"));
    }
  }
}
