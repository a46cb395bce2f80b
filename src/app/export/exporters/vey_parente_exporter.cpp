// The Firemaster exporter (see vey_parente_exporter.h).
#include "app/export/exporters/vey_parente_exporter.h"

#include <string>

#include "app/export/vey_bucket_consolidation.h"
#include "app/export/vey_export_helpers.h"
#include "app/export/vey_pin_buckets.h"
#include "app/show/vey_show_functions.h"
#include "k/text/k_number_text.h"
#include "u/array/u_array.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

namespace C = Vey_bucketConsolidation;
using Vey_exportHelpers::decimalText;
using Vey_exportHelpers::intAt;
using Vey_exportHelpers::mapAt;

// lines() multiplies this by the module number less one, so pins 1 to 24 of one module sit
// directly below those of the next.
constexpr int32_t kChannelsPerModule = 24;
// consolidate() compares this with unconverted bucket times, so it is a second only while times
// count hundredths; it goes together with defaultTimeUnit.
constexpr int32_t kSequenceGap = 100;  // time units: a second in hundredths
constexpr int kTimeStyle = 9;          // hh.mm.ss,hh

// The whole number of the symbol's name; 1 when it is none.
int64_t numberOrOne(U_symbol* name) {
  int32_t n = 0;
  // A null name is caught before the parse, and a failed parse discards n. With neither a module
  // nor a pin number the address becomes (1 - 1) x 24 + 1 = 1.
  return name && K_string::readIntStrictInRange(&n, name->name_) == Ok ? n : 1;
}

// The show's sequence number offset: an integer setting, else 0.
int64_t sequenceNumberOffset(Vey_exportShowApi* show) {
  U_val value;
  // The value is read only after the lookup succeeded and the type check passed; a null show ends
  // the test first.
  if (!show || show->perShowSettingValue(S::firemasterSequenceNumberOffset.get(), &value) != Ok || !value.isInt())
    return 0;
  return value.getIntZ();
}

}  // namespace

Vey_parenteExporter::Vey_parenteExporter() {
  values_.acceptedModuleTypes = {S::firemaster_24ch.get()};
  values_.controller = S::parente.get();
  values_.defaultTimeUnit = Vey_showFunctions::TimeUnitHundredths;
  // One bucket per pin in every mode, pins fired at several times reported.
  for (int mode = ExportModeExport; mode <= ExportModeUnalignedTimes; ++mode)
    values_.bucketing[mode] = {Vey_pinBuckets::ByPin, true, mode == ExportModeEffectTimeConflicts};
  values_.roundingTimeKey = S::bucketEventTime.get();
  values_.roundingSecondKey = S::bucketActionTime.get();
  values_.roundingCollisionMode = 4;
  // The two summaries differ by one placeholder, the file name in second place, so their arguments
  // cannot be shared unchanged.
  values_.summaryWithFile = u"||{{~p}}. File: \"{{~p}}\"; controller: Firemaster; modules: {{~p}}; pins: {{~p}}";
  values_.summaryWithoutFile = u"||{{~p}}. Controller: Firemaster; modules: {{~p}}; pins: {{~p}}";
  values_.finalLineFeed = true;
}

// Leaves its results in the buckets under the keys that lines() reads back; no sequence state is
// kept in the exporter itself.
void Vey_parenteExporter::consolidate(Vey_exportRun& run) {
  U_array* buckets = run.buckets.getArrayZ();
  C::consolidateModuleName(buckets);
  C::consolidateModuleType(buckets, C::AggregateFirst);
  C::consolidatePinName(buckets, C::AggregateFirst, C::kWholeNumberForm, 0, false, true);
  // A sequence of -1 means that no bucket has been seen, so the first one opens sequence 0
  // whatever its time.
  int32_t sequence = -1, step = 0, start = 0, previous = 0;
  for (uint32_t i = 0; i < buckets->length(); ++i) {
    U_map* bucket = mapAt(buckets, i);
    if (!bucket) continue;
    U_array* rows = bucket->arrayAtKey(S::bucketEvents.get());
    U_map* first = mapAt(rows, 0);
    // Only the bucket's first row decides the group; without a row or a lockout it stays "0".
    U_symbol* lockout = first ? first->symbolAtKey(S::lockout.get()) : nullptr;
    std::u16string group = u"0";
    if (lockout) group = C::cleanedText(lockout->name_, C::CleanSeparators);
    bucket->setAtKey(S::consolidatedLockout.get(), U_val(U::internSymbol(group.c_str())));

    const int32_t t = intAt(bucket, S::bucketEventTime.get());
    // The gap is measured from the previous bucket, not from the sequence's start, and relies on
    // buckets in time order. Times 0, 60, 120 and 250 give steps 0, 1 and 2 of sequence 0, then
    // step 0 of sequence 1, since 250 - 120 = 130. The 64-bit subtraction cannot overflow.
    if (sequence < 0 || int64_t(t) - previous >= kSequenceGap) {
      ++sequence;
      step = 0;
      start = t;
    } else {
      ++step;
    }
    previous = t;
    bucket->setAtKey(S::sequenceCount.get(), U_val(sequence));
    bucket->setAtKey(S::sequenceStepCount.get(), U_val(step));
    bucket->setAtKey(S::sequenceStepOffsetTu.get(), U_val(t - start));
    bucket->setAtKey(S::sequenceStartTu.get(), U_val(start));
  }
  run.moduleCount = Vey_exportHelpers::countModuleNames(buckets);
}

// Assigns the header instead of appending, so earlier lines are dropped, and null groups leave the
// header alone.
void Vey_parenteExporter::lines(Vey_exportRun& run, U_array* groups) {
  run.lines = {u"Firemaster 3", u"Name", u"Date", u"Time", u"Cue;Seq;Delay;Group;Address;Start;"};
  const int64_t offset = sequenceNumberOffset(run.show);
  for (uint32_t g = 0; groups && g < groups->length(); ++g) {
    U_array* group = groups->arrayAtIndexZ(g);
    for (uint32_t i = 0; group && i < group->length(); ++i) {
      U_map* bucket = mapAt(group, i);
      if (!bucket) continue;
      const int64_t sequence = intAt(bucket, S::sequenceCount.get());
      const int64_t module = numberOrOne(bucket->symbolAtKey(S::consolidatedModuleName.get()));
      const int64_t pin = numberOrOne(bucket->symbolAtKey(S::consolidatedPinName.get()));
      const std::u16string delay = C::msStyleText(
          Vey_exportHelpers::msOfUnitCount(intAt(bucket, S::sequenceStepOffsetTu.get()), run.timeUnit), kTimeStyle);
      const std::u16string start = C::msStyleText(
          Vey_exportHelpers::msOfUnitCount(intAt(bucket, S::sequenceStartTu.get()), run.timeUnit), kTimeStyle);
      // The fields follow the header's column order. Sequence 0 with an offset of 20 gives cue 1
      // and sequence number 21; the offset never touches the cue. Module 3, pin 5 gives the
      // address 2 x 24 + 5 = 53.
      run.lines.push_back(decimalText(sequence + 1) + u";" + decimalText(sequence + offset + 1) + u";" + delay + u";" +
                          C::textAt(bucket, S::consolidatedLockout.get()) + u";" +
                          decimalText((module - 1) * kChannelsPerModule + pin) + u";" + start + u";");
    }
  }
}
