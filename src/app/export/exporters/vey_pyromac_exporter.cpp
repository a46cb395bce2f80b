// The Pyromac exporter (see vey_pyromac_exporter.h).
#include "app/export/exporters/vey_pyromac_exporter.h"

#include <set>
#include <string>

#include "app/export/vey_bucket_consolidation.h"
#include "app/export/vey_export_helpers.h"
#include "app/export/vey_export_rows.h"
#include "app/show/vey_show_functions.h"
#include "k/text/k_number_text.h"
#include "u/array/u_array.h"
#include "u/text/u_format.h"
#include "u/text/u_string.h"
#include "u/text/u_time_text.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

namespace C = Vey_bucketConsolidation;

// The highest module number a bucket that is not DMX may have.
constexpr int32_t kLastModule = 99;
// Added to the DMX channel to form the module column, so channel 12 is written as module 912.
constexpr int32_t kDmxModuleBase = 900;
constexpr int32_t kMaxNoteLength = 30;
constexpr int kTimeStyle = 8;  // hh,mm,ss.hh

using Vey_exportHelpers::decimalText;
using Vey_exportHelpers::intAt;
using Vey_exportHelpers::mapAt;

std::u16string timeText(int64_t ms) {
  U_val text(false, U_string::newFormatMsByStyle(ms, kTimeStyle));
  // The buffer is copied into the returned string before the local value goes away.
  return text.stringOrArrayStringBuffer();
}

std::u16string cueText(int32_t cue) {
  std::u16string digits = decimalText(cue);
  // Pads to four digits: 7 becomes "0007", and 12345 stays as it is. The size test must come
  // first, because 4 - size is unsigned and would wrap for longer numbers.
  return digits.size() < 4 ? std::u16string(4 - digits.size(), u'0') + digits : digits;
}

bool isDmxBucket(U_map* bucket) {
  // Compares symbols by pointer and reads the consolidated type, so it gives no useful answer
  // until consolidateModuleType has run.
  return bucket->symbolAtKey(S::consolidatedModuleType.get()) == S::pyromac_dmx_device.get();
}

}  // namespace

Vey_pyromacExporter::Vey_pyromacExporter() {
  values_.acceptedModuleTypes = {S::pyromac_10ch.get(), S::pyromac_15ch.get(), S::pyromac_16ch.get(),
                                 S::pyromac_32ch.get(), S::pyromac_dmx_device.get()};
  values_.controller = S::pyromac.get();
  // lines multiplies its times by 10 to get milliseconds, which holds only while they count
  // hundredths.
  values_.defaultTimeUnit = Vey_showFunctions::TimeUnitHundredths;
  values_.dmxModuleTypes = {S::pyromac_dmx_device.get()};
  values_.minimumDmxDurationMs = 10;
  values_.roundingTimeKey = S::bucketActionTime.get();
  values_.roundingSecondKey = S::bucketEventTime.get();
  values_.roundingCollisionMode = 2;
  values_.summaryWithFile = u"||{{~p}}. File: \"{{~p}}\"; controller: Pyromac; modules: {{~p}}; pins: {{~p}}";
  values_.summaryWithoutFile = u"||{{~p}}. Controller: Pyromac; modules: {{~p}}; pins: {{~p}}";
  values_.finalLineFeed = true;
}

void Vey_pyromacExporter::consolidate(Vey_exportRun& run) {
  U_array* buckets = run.buckets.getArrayZ();
  // The type has to come first, since the loop below asks isDmxBucket about each bucket.
  C::consolidateModuleType(buckets, C::AggregateFirst);
  C::consolidatePinName(buckets, C::AggregateFirst, C::kWholeNumberForm, 0, false, true);

  // Buckets on a module the controller does not have are left out.
  U_val kept = U_val::newArray();
  int32_t invalidRows = 0;
  U_map* invalidRow = nullptr;
  std::set<U_symbol*> modules;
  for (uint32_t i = 0; i < buckets->length(); ++i) {
    U_map* bucket = mapAt(buckets, i);
    if (!bucket) continue;
    // Starting at -1 means that a bucket for which no number gets set stays below the limit and is
    // kept under its name.
    int32_t number = -1;
    U_symbol* module = C::moduleNameOfBucket(bucket, &number);
    // DMX buckets are exempt because their address is made from channel and value, not from the
    // module name.
    if (number > kLastModule && !isDmxBucket(bucket)) {
      U_array* rows = bucket->arrayAtKey(S::bucketEvents.get());
      // One message stands for all invalid addresses: it names the first row found and the number
      // of rows, not buckets. Two buckets with 3 and 1 rows are reported as 4.
      if (invalidRows == 0) invalidRow = mapAt(rows, 0);
      invalidRows += rows ? int32_t(rows->length()) : 0;
      continue;
    }
    bucket->setAtKey(S::consolidatedModuleName.get(), U_val(module));
    modules.insert(module);
    // The first row with a readable duration decides. If none has one, the text stays empty. It is
    // stored for each kept bucket, though lines writes it only for DMX.
    std::u16string duration;
    U_array* rows = bucket->arrayAtKey(S::bucketEvents.get());
    for (uint32_t r = 0; rows && r < rows->length(); ++r) {
      int32_t ms = 0;
      if (U_map* row = mapAt(rows, r); row && row->intAtKeyPermissive(S::duration.get(), &ms) == Ok) {
        duration = timeText(ms);
        break;
      }
    }
    bucket->setAtKey(S::consolidatedDuration.get(), U_val::newText(duration.c_str()));
    kept.push(U_val(true, bucket));
  }
  if (invalidRows > 0) {
    run.problems.push(Vey_exportRows::eventMessage(run.show, u"||Invalid address", invalidRows, invalidRow));
    run.refused = true;
  }
  // The array is swapped only now because buckets pointed into the old one during the loop. From
  // here on run.buckets has to be used, not buckets.
  run.buckets = kept;
  C::consolidateDescription(run.buckets.getArrayZ(), kMaxNoteLength, C::LimitUtf16Units);
  run.moduleCount = int32_t(modules.size());
  // The numbers are given after the invalid buckets are gone, so the cues made from them run
  // without gaps.
  Vey_exportHelpers::numberDistinctValues(run.buckets.getArrayZ(), S::bucketActionTime.get(),
                                          S::uniqueActionTimeCount.get());
}

U_val Vey_pyromacExporter::tracks(Vey_exportRun& run) {
  U_array* buckets = run.buckets.getArrayZ();
  // lines repeats this test with the same keys to choose cue and time. The two must stay alike, or
  // the lines would read values that were not prepared for them.
  const bool withTracks =
      Vey_exportHelpers::countDistinctSymbols(buckets, S::track.get(), S::bucketEventForBucketEventTime.get()) > 0;
  if (withTracks) {
    C::consolidateTrackName(run.show, buckets, 0, 100, true, run.problems.getArrayZ(), run.mode,
                            S::bucketEventForBucketEventTime.get());
  } else {
    for (uint32_t i = 0; i < buckets->length(); ++i)
      if (U_map* bucket = mapAt(buckets, i)) bucket->setAtKey(S::consolidatedTrackName.get(), U_val(0));
  }
  // withTracks is handed on as well, so the grouping follows the same choice as the track names.
  return Vey_exportHelpers::groupBucketsByTrack(buckets, true, withTracks, S::bucketActionTime.get(),
                                                S::bucketEventTime.get());
}

void Vey_pyromacExporter::lines(Vey_exportRun& run, U_array* groups) {
  // The same test as in tracks, made again because the answer is not stored in the run.
  const bool withTracks = Vey_exportHelpers::countDistinctSymbols(run.buckets.getArrayZ(), S::track.get(),
                                                                  S::bucketEventForBucketEventTime.get()) > 0;
  run.lines.push_back(u"Pyromac firing system");
  run.lines.push_back(u"Cue;Time;Delay;Address (Mod,Pins);\"Note\";Duration");
  for (uint32_t g = 0; groups && g < groups->length(); ++g) {
    U_array* group = groups->arrayAtIndexZ(g);
    for (uint32_t i = 0; i < group->length(); ++i) {
      U_map* bucket = mapAt(group, i);
      if (!bucket) continue;
      const bool dmx = isDmxBucket(bucket);
      // A DMX address needs both channel and value, so a bucket lacking either gets no line.
      if (dmx && (!bucket->containsKey(S::bucketDmxChannel.get()) || !bucket->containsKey(S::bucketDmxValue.get())))
        continue;
      const int32_t actionTime = intAt(bucket, S::bucketActionTime.get());
      const int32_t eventTime = intAt(bucket, S::bucketEventTime.get());
      // With tracks, the cue is the track and the time is the bucket's track delay. Without them,
      // each distinct action time is a cue of its own, counted from 1: the third one has number 2
      // and is written "0003".
      const int32_t cue = withTracks ? intAt(bucket, S::consolidatedTrackName.get())
                                     : intAt(bucket, S::uniqueActionTimeCount.get()) + 1;
      const int32_t time = withTracks ? intAt(bucket, S::bucketTrackDelayTime.get()) : actionTime;
      // A delay below zero is written as none. Action time 1250 and event time 1000 leave 250
      // hundredths, passed on as 2500 ms.
      const int32_t delay = actionTime > eventTime ? actionTime - eventTime : 0;
      std::u16string address;
      if (dmx) {
        // Channel 12 with value 255 gives "912,255". The sum is made in 64 bits.
        address = decimalText(int64_t(intAt(bucket, S::bucketDmxChannel.get())) + kDmxModuleBase) + u"," +
                  decimalText(intAt(bucket, S::bucketDmxValue.get()));
      } else {
        U_symbol* module = bucket->symbolAtKey(S::consolidatedModuleName.get());
        U_symbol* pin = bucket->symbolAtKey(S::consolidatedPinName.get());
        // A missing module or pin leaves its side empty, but the comma stays.
        address = std::u16string(module ? module->name_ : u"") + u"," + (pin ? pin->name_ : u"");
      }
      const char16_t* note = bucket->wcsAtKey(S::consolidatedDescription.get());
      const char16_t* duration = dmx ? bucket->wcsAtKey(S::consolidatedDuration.get()) : nullptr;
      // The six columns match the heading line. Buckets that are not DMX have an empty duration,
      // so their lines end in a semicolon.
      run.lines.push_back(cueText(cue) + u";" + timeText(int64_t(time) * 10) + u";" + timeText(int64_t(delay) * 10) +
                          u";" + address + u";\"" + (note ? note : u"") + u"\";" + (duration ? duration : u""));
    }
  }
  // The end mark follows even when no bucket gave a line.
  run.lines.push_back(u"end");
}
