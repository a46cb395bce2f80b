// The FirelinxLT exporter (see vey_firelinxlt_exporter.h).
#include "app/export/exporters/vey_firelinxlt_exporter.h"

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/export/vey_bucket_consolidation.h"
#include "app/export/vey_export_helpers.h"
#include "app/show/vey_show_functions.h"
#include "k/text/k_number_text.h"
#include "u/array/u_array.h"
#include "u/text/u_string.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

namespace C = Vey_bucketConsolidation;
using C::textAt;
using Vey_exportHelpers::intAt;
using Vey_exportHelpers::mapAt;

// Writes a list of hazard words with their numbers, followed by a tab-separated table of cues. Two
// results travel between the steps in members of the exporter: consolidate fills hazardBits_, and
// tracks sets withTracks_ while it groups the buckets. lines needs both, so the order consolidate,
// tracks, lines is fixed. Some columns are texts stored on the buckets beforehand; others, such as
// description, duration and part number, are worked out only when the line is written.
constexpr int32_t kMaxText = 999;
constexpr int32_t kMaxDescription = 30;
constexpr int32_t kLastTrack = 9999;
constexpr int kTimeStyle = 5;  // hh:mm:ss.mmm

const char16_t* const kHeader =
    u"Event Cue\tEvent Time\tDelay\tEffect Time\tDuration\tDevices\tDescription\tSize\tPosition\tModule Address\t"
    u"Pin Address\tAngle\tHazard\tNotes\tPart Number";

std::u16string railText(U_map* bucket) {
  // The null check is needed because a string cannot be built from a null pointer.
  const char16_t* rail = C::firstBucketText(bucket, S::bucketRailAddresses.get());
  return rail ? rail : u"";
}

}  // namespace

Vey_firelinxLtExporter::Vey_firelinxLtExporter() {
  values_.acceptedModuleTypes = {S::firelinxLt_64ch.get()};
  values_.controller = S::firelinxLt.get();
  values_.defaultTimeUnit = Vey_showFunctions::TimeUnitMs;
  values_.roundingTimeKey = S::bucketEventTime.get();
  values_.roundingSecondKey = S::bucketActionTime.get();
  values_.roundingCollisionMode = 4;
  values_.summaryWithFile = u"||{{~p}}. File: \"{{~p}}\"; controller: FirelinxLt; modules: {{~p}}; pins: {{~p}}";
  values_.summaryWithoutFile = u"||{{~p}}. Controller: FirelinxLT; modules: {{~p}}; pins: {{~p}}";
  values_.finalLineFeed = true;
}

void Vey_firelinxLtExporter::consolidate(Vey_exportRun& run) {
  U_array* buckets = run.buckets.getArrayZ();
  C::consolidatePinName(buckets, C::AggregateFirst, C::kWholeNumberForm, 0, false, false);
  C::consolidatePositionName(buckets, C::AggregateDistinct, C::CleanSeparators, kMaxText, C::LimitUtf8Bytes, 0, false);
  // INT32_MAX means that angles, like the sizes below, are in effect not cut, while positions and
  // notes stop at 999 bytes.
  C::consolidateAngles(buckets, C::AngleMarks, S::consolidatedAngle.get(), INT32_MAX, C::LimitUtf16Units, 0, false,
                       false);
  C::consolidateTextKey(buckets, S::scriptNotes.get(), S::consolidatedNotes.get(), C::AggregateDistinct,
                        C::CleanSeparators, kMaxText, C::LimitUtf8Bytes, 0, false);
  C::consolidateSize(buckets, C::AggregateFirst, C::SizeAsTyped, INT32_MAX, C::LimitUtf16Units, 0, false);
  // A new map for each run, so words from an earlier export do not show up in this one.
  // consolidateLockout fills it, and lines reads it twice: for the word list and for the Hazard
  // column.
  hazardBits_ = U_val::newMap();
  C::consolidateLockout(run.show, buckets, C::kLockoutSetKind, C::kLockoutSetForm, 0, 0, U_val(), hazardBits_.getMapZ(),
                        run.problems.getArrayZ());
  // Words past the last bit are in the map without one: the script would
  // lose them.
  if (hazardBits_.getMapZ()->length() > uint32_t(C::kMaxLockoutNames)) run.refused = true;
  // Only the number of distinct module names is kept, for the summary. The names are not stored on
  // the buckets, as the table has a rail address but no module name.
  std::set<std::u16string> modules;
  for (uint32_t i = 0; i < buckets->length(); ++i) {
    U_map* bucket = mapAt(buckets, i);
    if (!bucket) continue;
    modules.insert(C::moduleNameOfBucket(bucket, 0));
  }
  run.moduleCount = int32_t(modules.size());
}

// Besides the groups, this call yields withTracks_, which lines uses to choose both the cue number
// and the time key.
U_val Vey_firelinxLtExporter::tracks(Vey_exportRun& run) {
  return C::groupBucketsByTracks(run.show, run.buckets.getArrayZ(), true, 1, kLastTrack, run.problems.getArrayZ(),
                                 run.mode, &withTracks_);
}

void Vey_firelinxLtExporter::lines(Vey_exportRun& run, U_array* groups) {
  run.lines.push_back(u"#firelinxLt");
  run.lines.push_back(u"#version 1.0");
  run.lines.push_back(u"#beginDisableNames");
  std::vector<std::pair<int32_t, std::u16string>> words;
  U_map* bits = hazardBits_.isMap() ? hazardBits_.getMapZ() : nullptr;
  if (bits) {
    for (U_mapIterator it = bits->begin(); !it.atEnd(); it.next()) {
      int32_t bit = 0;
      U_val key = it.getKey();
      // Words without a bit are left out of the list; consolidate has already refused a run that
      // has too many of them.
      if (it.intValuePermissive(&bit) == Ok && bit > 0 && key.isSymbol())
        words.emplace_back(bit, key.getSymbolZ()->name_);
    }
  }
  // The pairs are ordered by bit first, so the list does not depend on the order in which the map
  // hands out its entries.
  std::sort(words.begin(), words.end());
  for (const auto& [bit, word] : words) run.lines.push_back(u"#" + word + u" " + C::decimalText(bit));
  run.lines.push_back(u"#endDisableNames");
  run.lines.push_back(kHeader);
  for (uint32_t g = 0; groups && g < groups->length(); ++g) {
    U_array* group = groups->arrayAtIndexZ(g);
    for (uint32_t i = 0; i < group->length(); ++i) {
      U_map* bucket = mapAt(group, i);
      if (!bucket) continue;
      // With tracks the times count from the first cue of the track; without them they are
      // absolute firing times.
      const Vey_bucketTimesMs times = Vey_exportStages::bucketTimesMs(
          run, bucket, withTracks_ ? S::bucketTrackDelayTime.get() : S::bucketEventTime.get());
      const int64_t timeMs = times.cueMs;
      const int64_t delay = times.delayMs();
      U_array* rows = bucket->arrayAtKey(S::bucketEvents.get());
      U_map* firstRow = rows && rows->length() ? mapAt(rows, 0) : nullptr;
      // The entries follow the order of kHeader. Without tracks each line has the cue number 1, so
      // the lines differ by their time alone. The delay is divided as a double to keep its
      // fraction: 2500 ms gives 2.5, where whole numbers would give 2. The effect time is the cue
      // time plus that delay.
      const std::u16string fields[] = {
          C::decimalText(withTracks_ ? intAt(bucket, S::consolidatedTrackName.get()) : 1),
          C::msStyleText(timeMs, kTimeStyle),
          C::realText(double(delay) / 1000),
          C::msStyleText(timeMs + delay, kTimeStyle),
          C::realText(C::firstRowDurationSeconds(bucket)),
          C::decimalText(intAt(bucket, S::bucketNumDevices.get())),
          C::cutText(C::countedDescription(bucket, C::CleanSeparators), kMaxDescription, C::LimitUtf8Bytes),
          textAt(bucket, S::consolidatedSize.get()),
          textAt(bucket, S::consolidatedPositionName.get()),
          railText(bucket),
          textAt(bucket, S::consolidatedPinName.get()),
          textAt(bucket, S::consolidatedAngle.get()),
          C::decimalText(C::lockoutBitsOfBucket(bucket->mapAtKey(S::consolidatedLockout.get()), bits)),
          textAt(bucket, S::consolidatedNotes.get()),
          C::cutText(C::cleanedText(textAt(firstRow, S::partNumber.get()).c_str(), C::CleanSeparators), kMaxText,
                     C::LimitUtf8Bytes),
      };
      std::u16string line;
      for (const std::u16string& field : fields) {
        // Comparing addresses leaves out the tab before the first field only; an empty field
        // further on still keeps its column.
        if (&field != fields) line.push_back(u'\t');
        line += field;
      }
      run.lines.push_back(line);
    }
  }
}
