// The Piroshow exporter (see vey_piroshow_exporter.h).
#include "app/export/exporters/vey_piroshow_exporter.h"

#include <string>

#include "app/export/vey_bucket_consolidation.h"
#include "app/export/vey_export_helpers.h"
#include "app/export/vey_pin_buckets.h"
#include "app/show/vey_show_functions.h"
#include "k/files/k_file_names.h"
#include "k/platform/k_platform_api.h"
#include "u/array/u_array.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

namespace C = Vey_bucketConsolidation;
using Vey_exportHelpers::decimalText;
using Vey_exportHelpers::intAt;
using Vey_exportHelpers::mapAt;

// Counted in UTF-16 units, so a character outside the basic plane uses up two.
constexpr int32_t kMaxDescriptionLength = 999;
constexpr int32_t kTrackCount = 100;  // tracks 0 to 99
constexpr int kTimeStyle = 6;         // mm:ss.mmm

// The script's pathname with the extension "wav": the soundtrack's.
std::u16string soundtrackPathname(K_platformApi* platform, const char16_t* path) {
  if (!platform) return path;
  char16_t* wav = K_fileNames::newPathnameWithExtension(path, u"wav");
  // The new pathname is copied into the string before the array, which this function owns, is
  // deleted.
  std::u16string out = wav ? wav : path;
  delete[] wav;
  return out;
}

}  // namespace

// Of the two bucketing flags, the first is on only for event time conflicts and the second only
// for effect time conflicts, so a plain export runs with both off.
Vey_piroshowExporter::Vey_piroshowExporter() {
  values_.acceptedModuleTypes = {S::piroshow_30ch.get(), S::piroshow_dmx_device.get()};
  values_.controller = S::piroshow.get();
  values_.defaultTimeUnit = Vey_showFunctions::TimeUnitMs;
  // One bucket per pin in every mode.
  for (int mode = ExportModeExport; mode <= ExportModeUnalignedTimes; ++mode)
    values_.bucketing[mode] = {Vey_pinBuckets::ByPin, mode == ExportModeEventTimeConflicts,
                               mode == ExportModeEffectTimeConflicts};
  // This type also stands among the accepted ones, and lines() tests for the same symbol to choose
  // the DMX form; the three places must agree.
  values_.dmxModuleTypes = {S::piroshow_dmx_device.get()};
  values_.minimumDmxDurationMs = 10;
  values_.roundingTimeKey = S::bucketEventTime.get();
  values_.roundingSecondKey = S::bucketActionTime.get();
  values_.roundingCollisionMode = 4;
  values_.summaryWithFile = u"||{{~p}}. File: \"{{~p}}\"; controller: Piroshow; modules: {{~p}}; pins: {{~p}}";
  values_.summaryWithoutFile = u"||{{~p}}. Controller: Piroshow; modules: {{~p}}; pins: {{~p}}";
  values_.finalLineFeed = true;
  // The file's times are minutes within the hour.
  values_.longestShowMs = Vey_exportStageValues::kOneHourMs;
}

// Prepares the texts that lines() copies into its fields. The pin name serves only the lines that
// fire an output, as DMX lines take their channel and value from other keys.
void Vey_piroshowExporter::consolidate(Vey_exportRun& run) {
  U_array* buckets = run.buckets.getArrayZ();
  C::consolidateModuleName(buckets);
  C::consolidateModuleType(buckets, C::AggregateFirst);
  C::consolidateDescription(buckets, kMaxDescriptionLength, C::LimitUtf16Units);
  C::consolidatePinName(buckets, C::AggregateFirst, C::kWholeNumberForm, 0, false, true);
  run.moduleCount = Vey_exportHelpers::countModuleNames(buckets);
}

// Besides grouping the buckets, this fills withTracks_, which lines() reads to choose its time
// key, so it has to run before lines() in the same run.
U_val Vey_piroshowExporter::tracks(Vey_exportRun& run) {
  return C::groupBucketsByTracks(run.show, run.buckets.getArrayZ(), true, 0, kTrackCount, run.problems.getArrayZ(),
                                 run.mode, &withTracks_);
}

// Appends to run.lines, and writes the soundtrack line even when there are no groups.
void Vey_piroshowExporter::lines(Vey_exportRun& run, U_array* groups) {
  run.lines.push_back(soundtrackPathname(run.platform, run.path.c_str()));
  for (uint32_t g = 0; groups && g < groups->length(); ++g) {
    U_array* group = groups->arrayAtIndexZ(g);
    for (uint32_t i = 0; group && i < group->length(); ++i) {
      U_map* bucket = mapAt(group, i);
      if (!bucket) continue;
      // With tracks, a firing at 7500 ms on a track whose first firing is at 5000 ms is written as
      // 00:02.500; without tracks it is 00:07.500.
      const int32_t count = intAt(bucket, withTracks_ ? S::bucketTrackDelayTime.get() : S::bucketEventTime.get());
      const std::u16string time = C::msStyleText(Vey_exportHelpers::msOfUnitCount(count, run.timeUnit), kTimeStyle);
      const std::u16string description = C::textAt(bucket, S::consolidatedDescription.get());
      // Symbols are compared by pointer. A bucket without a module type therefore takes the output
      // form, while a DMX bucket lacking its channel or value writes no line at all.
      if (bucket->symbolAtKey(S::consolidatedModuleType.get()) != S::piroshow_dmx_device.get()) {
        run.lines.push_back(time + u"," + C::textAt(bucket, S::consolidatedModuleName.get()) + u"," +
                            C::textAt(bucket, S::consolidatedPinName.get()) + u"," + description);
      } else if (bucket->containsKey(S::bucketDmxChannel.get()) && bucket->containsKey(S::bucketDmxValue.get())) {
        // Channel 12 set to 200 at 2500 ms gives "00:02.500,12,200,@DMX512 " followed by the
        // description.
        run.lines.push_back(time + u"," + decimalText(intAt(bucket, S::bucketDmxChannel.get())) + u"," +
                            decimalText(intAt(bucket, S::bucketDmxValue.get())) + u",@DMX512 " + description);
      }
    }
  }
}
