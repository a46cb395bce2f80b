// The tab-separated exporter (see vey_csv_exporter.h).
#include "app/export/exporters/vey_csv_exporter.h"

#include <string>

#include "app/export/vey_bucket_consolidation.h"
#include "app/export/vey_export_helpers.h"
#include "app/show/vey_show_functions.h"
#include "u/array/u_array.h"
#include "u/text/u_string.h"
#include "u/text/u_time_text.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

namespace C = Vey_bucketConsolidation;
using Vey_exportHelpers::decimalText;
using Vey_exportHelpers::intAt;
using Vey_exportHelpers::mapAt;
using Vey_exportHelpers::takeText;
using Vey_exportHelpers::textAtKey;

// Turns the buckets of a run into a tab-separated table in three steps that build on each other.
// consolidate leaves finished texts on each bucket, tracks adds the track number and sorts the
// buckets into groups, and lines formats what the first two stored, so it has to come last.
// hasTracks decides both the grouping and the meaning of the cue and time columns, so tracks and
// lines must get the same answer from it. Between the steps the results live on the buckets; the
// exporter itself holds only the settings filled in by its constructor.
constexpr int32_t kMaxDescriptionBytes = 30;
// The limits are passed with LimitUtf8Bytes, so they count bytes and not characters: an "ü" uses
// up two.
constexpr int32_t kMaxFieldBytes = 999;
constexpr int kTimeStyle = 5;  // HH:MM:SS.mmm
constexpr int32_t kTrackCount = 100;

std::u16string timeText(int64_t ms) { return takeText(U_string::newFormatMsByStyle(ms, kTimeStyle)); }
std::u16string secondsText(int64_t ms) { return takeText(U_string::newFormatMsAsSeconds(ms)); }

// The rail address as the row wrote it, without the characters that would
// break the table (tab, CR, LF).
std::u16string railField(U_map* bucket) {
  // Only the first address is written. A missing or empty list, or a null text, leaves the field
  // empty.
  U_array* rails = bucket->arrayAtKey(S::bucketRailAddresses.get());
  const char16_t* rail = rails && rails->length() ? rails->valAtIndex(0).getWcsPermissive() : nullptr;
  std::u16string out;
  // The characters are dropped, not replaced by a space: "12", a tab and "3" come out as "123".
  for (const char16_t* p = rail; p && *p; ++p)
    if (*p != u'\t' && *p != u'\r' && *p != u'\n') out.push_back(*p);
  return out;
}

// The duration of the bucket's first row that has one, in seconds; "0.0"
// for none or 0.
std::u16string durationOfBucket(U_map* bucket) {
  U_array* rows = bucket->arrayAtKey(S::bucketEvents.get());
  // A row without a readable duration is passed over, but a row that says 0 ends the search: rows
  // with none, 0 and 3000 ms give "0.0", not the third row's time.
  for (uint32_t i = 0; rows && i < rows->length(); ++i) {
    int32_t ms = 0;
    if (U_map* row = mapAt(rows, i); row && row->intAtKeyPermissive(S::duration.get(), &ms) == Ok)
      return ms == 0 ? u"0.0" : secondsText(ms);
  }
  return u"0.0";
}

// Reads the track from the row kept under bucketEventForBucketEventTime, not from
// consolidatedTrackName. That is why lines still gets the answer that tracks got, although tracks
// may have written 0 to consolidatedTrackName in between.
bool hasTracks(U_array* buckets) {
  return Vey_exportHelpers::countDistinctSymbols(buckets, S::track.get(), S::bucketEventForBucketEventTime.get()) > 0;
}

}  // namespace

Vey_csvExporter::Vey_csvExporter() {
  values_.acceptedModuleTypes = {S::csv_8ch.get(),         S::csv_16ch.get(),       S::csv_32ch.get(),
                                 S::csv_100ch.get(),       S::csv_1000ch.get(),     S::csv_8ch_slats.get(),
                                 S::csv_16ch_slats.get(),  S::csv_32ch_slats.get(), S::csv_100ch_slats.get(),
                                 S::csv_1000ch_slats.get()};
  values_.controller = S::csv.get();
  values_.defaultTimeUnit = Vey_showFunctions::TimeUnitMs;
  // The table is timed by firing, so the firing time is the leading key for rounding and the
  // effect time the second one.
  values_.roundingTimeKey = S::bucketEventTime.get();
  values_.roundingSecondKey = S::bucketActionTime.get();
  values_.summaryWithFile = u"||{{~p}}. File: \"{{~p}}\"; controller: CSV; modules: {{~p}}; pins: {{~p}}";
  values_.summaryWithoutFile = u"||{{~p}}. Controller: CSV; modules: {{~p}}; pins: {{~p}}";
}

void Vey_csvExporter::consolidate(Vey_exportRun& run) {
  U_array* buckets = run.buckets.getArrayZ();
  run.pinCount = Vey_exportHelpers::countNonDmxSignatures(buckets);
  C::consolidateModuleName(buckets);
  C::consolidateModuleType(buckets, C::AggregateFirst);
  C::consolidateDescription(buckets, kMaxDescriptionBytes, C::LimitUtf8Bytes);
  C::consolidatePinName(buckets, C::AggregateFirst, C::kWholeNumberForm, 0, false, false);
  // Durations become ready text here, not numbers, and lines copies them as they are.
  for (uint32_t i = 0; i < buckets->length(); ++i)
    if (U_map* bucket = mapAt(buckets, i))
      bucket->setAtKey(S::consolidatedDuration.get(), U_val::newText(durationOfBucket(bucket).c_str()));
  C::consolidateTextKey(buckets, S::scriptNotes.get(), S::consolidatedNotes.get(), C::AggregateDistinct,
                        C::CleanSeparators, kMaxFieldBytes, C::LimitUtf8Bytes, 0, false);
  C::consolidateSymbolKey(buckets, S::partNumber.get(), S::consolidatedPartNumber.get(), C::AggregateFirst,
                          C::CleanSeparators, kMaxFieldBytes, C::LimitUtf8Bytes, 0, false);
  C::consolidateAngles(buckets, C::AngleMarks, S::consolidatedAngle.get(), kMaxFieldBytes, C::LimitUtf8Bytes, 0, false,
                       false);
  C::consolidateSymbolKey(buckets, S::lockout.get(), S::consolidatedLockout.get(), C::AggregateFirst,
                          C::CleanSeparators, kMaxFieldBytes, C::LimitUtf8Bytes, 0, false);
  C::consolidateSize(buckets, C::AggregateFirst, C::SizeAsTyped, kMaxFieldBytes, C::LimitUtf8Bytes, 0, false);
  C::consolidatePositionName(buckets, C::AggregateDistinct, C::CleanSeparators, kMaxFieldBytes, C::LimitUtf8Bytes, 0,
                             false);
  run.moduleCount = Vey_exportHelpers::countModuleNames(buckets);
  // The stored number counts from 0 and lines adds 1 to make the cue: pins fired at 1000, 1000 and
  // 2500 ms get the cues 1, 1 and 2. The numbers are stored in either case but used only when
  // there are no tracks.
  Vey_exportHelpers::numberDistinctValues(buckets, S::bucketEventTime.get(), S::uniqueEventTimeCount.get());
}

U_val Vey_csvExporter::tracks(Vey_exportRun& run) {
  U_array* buckets = run.buckets.getArrayZ();
  const bool withTracks = hasTracks(buckets);
  C::consolidateTrackName(run.show, buckets, 0, kTrackCount, withTracks, run.problems.getArrayZ(), run.mode,
                          S::bucketEventForBucketEventTime.get());
  // Without tracks each bucket gets track 0, whatever consolidateTrackName has left there.
  if (!withTracks)
    for (uint32_t i = 0; i < buckets->length(); ++i)
      if (U_map* bucket = mapAt(buckets, i)) bucket->setAtKey(S::consolidatedTrackName.get(), U_val(0));
  return Vey_exportHelpers::groupBucketsByTrack(buckets, true, withTracks, S::bucketEventTime.get(),
                                                S::bucketEventTime.get());
}

void Vey_csvExporter::lines(Vey_exportRun& run, U_array* groups) {
  const bool withTracks = hasTracks(run.buckets.getArrayZ());
  run.lines.push_back(
      u"Event Cue\tEvent Time\tDelay\tEffect Time\tDuration\tDevices\tDescription\tSize\tPosition\tRail Address\tPin "
      u"Address\tAngle\tHazard\tNotes\tPart Number");
  for (uint32_t g = 0; groups && g < groups->length(); ++g) {
    U_array* group = groups->arrayAtIndexZ(g);
    for (uint32_t i = 0; group && i < group->length(); ++i) {
      U_map* bucket = mapAt(group, i);
      if (!bucket) continue;
      // The time key has to match the grouping made in tracks: with tracks the time within the
      // track, otherwise the absolute firing time.
      const Vey_bucketTimesMs times = Vey_exportStages::bucketTimesMs(
          run, bucket, withTracks ? S::bucketTrackDelayTime.get() : S::bucketEventTime.get());
      const int64_t delay = times.delayMs();
      const int64_t time = times.cueMs;
      const int32_t cue =
          withTracks ? intAt(bucket, S::consolidatedTrackName.get()) : intAt(bucket, S::uniqueEventTimeCount.get()) + 1;
      // The order is that of the headings above, fifteen of each, so a new column needs an entry
      // in both places. The effect time is the cue time plus the delay and thus also counts from
      // the track's first cue when there are tracks: 10000 ms with a delay of 2500 ms gives
      // 00:00:12.500.
      const std::u16string fields[] = {decimalText(cue),
                                       timeText(time),
                                       secondsText(delay),
                                       timeText(time + delay),
                                       textAtKey(bucket, S::consolidatedDuration.get()),
                                       decimalText(intAt(bucket, S::bucketNumDevices.get())),
                                       textAtKey(bucket, S::consolidatedDescription.get()),
                                       textAtKey(bucket, S::consolidatedSize.get()),
                                       textAtKey(bucket, S::consolidatedPositionName.get()),
                                       railField(bucket),
                                       textAtKey(bucket, S::consolidatedPinName.get()),
                                       textAtKey(bucket, S::consolidatedAngle.get()),
                                       textAtKey(bucket, S::consolidatedLockout.get()),
                                       textAtKey(bucket, S::consolidatedNotes.get()),
                                       textAtKey(bucket, S::consolidatedPartNumber.get())};
      std::u16string line;
      for (const std::u16string& field : fields) {
        // The address tells the first field from the others, so an empty field still gets its tab
        // and the columns after it stay in place.
        if (!line.empty() || &field != fields) line.push_back(u'\t');
        line += field;
      }
      run.lines.push_back(line);
    }
  }
  // An empty line ends the table: the text ends with a line feed.
  run.lines.push_back(u"");
}
