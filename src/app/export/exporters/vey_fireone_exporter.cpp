// The FireOne exporter (see vey_fireone_exporter.h).
#include "app/export/exporters/vey_fireone_exporter.h"

#include <set>
#include <string>
#include <vector>

#include "app/export/vey_bucket_consolidation.h"
#include "app/export/vey_export_helpers.h"
#include "app/export/vey_export_rows.h"
#include "app/show/vey_show_functions.h"
#include "k/text/k_number_text.h"
#include "u/array/u_array.h"
#include "u/text/u_string.h"
#include "u/text/u_time_text.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

namespace C = Vey_bucketConsolidation;
using C::textAt;
using Vey_exportHelpers::intAt;
using Vey_exportHelpers::mapAt;

// Slat 205 is written 5 with this modulus, so slats 5 and 205 share a written number;
// consolidate() compares the written addresses with the unreduced ones for that reason.
constexpr int32_t kSlatModulus = 100;
constexpr int32_t kHighestPriority = 16;
constexpr int32_t kTrackCount = 999;  // events 1 to 999
constexpr int32_t kPositionLength = 10;
constexpr int32_t kTextLength = 60;
constexpr int32_t kProductLength = 16;
constexpr int32_t kSizeLength = 8;
constexpr int32_t kEffectsLength = 16;

// Cleans first and cuts afterwards, so the limit is applied to the cleaned characters and not to
// the raw ones.
std::u16string quoted(const std::u16string& text, int32_t limit) {
  return C::finishedText(C::cleanedText(text.c_str(), C::CleanSeparators), limit, C::LimitUtf16Units, u'\'', true);
}

// A whole number in decimal (modulo the modulus when it is not 0); any other
// text cleaned and quoted.
std::u16string numberField(const std::u16string& text, int32_t modulus) {
  // The strict read decides the form: "205" gives 5 with modulus 100 and 205 with modulus 0, while
  // a text that is no whole number becomes an SQL string. Modulus 0 must skip the remainder, since
  // a division by 0 is undefined.
  int32_t n = 0;
  if (K_string::readIntStrictInRange(&n, text.c_str()) != Ok) return quoted(text, kTextLength);
  return C::decimalText(modulus ? n % modulus : n);
}

// The formatted string stays in the local value until its characters have been copied between the
// quotes.
std::u16string timeText(int64_t ms) {
  U_val text(false, U_string::newFormatMsHHMMSSHundredths(ms));
  return u"'" + std::u16string(text.stringOrArrayStringBuffer()) + u"'";
}

// The first row's module type, or the run's default, answers for the whole run. Without a type the
// answer is false, which leads tracks() to event 0.
bool isSemiAutomatic(Vey_exportRun& run) {
  U_symbol* type = Vey_exportRows::firstModuleTypeOfRows(run.rows.getArrayZ(), run.defaultModuleType);
  int code = 0;
  bool semiAuto = false;
  if (type) Vey_exportStages::timeUnitOfModuleType(run, &code, &semiAuto, type, false);
  return semiAuto;
}

}  // namespace

Vey_fireOneExporter::Vey_fireOneExporter() {
  values_.acceptedModuleTypes = {S::fireone_fm.get(), S::fireone_fm30.get(), S::fireone_fm_semi_auto.get(),
                                 S::fireone_fm30_semi_auto.get()};
  values_.controller = S::fireone.get();
  values_.defaultTimeUnit = Vey_showFunctions::TimeUnitHundredths;
  // The launch time leads the rounding here and the effect time comes second; the Fire Pioneer
  // exporter names the two the other way round.
  values_.roundingTimeKey = S::bucketEventTime.get();
  values_.roundingSecondKey = S::bucketActionTime.get();
  values_.roundingCollisionMode = 4;
  values_.summaryWithFile = u"||{{~p}}. File: \"{{~p}}\"; controller: Fireone; modules: {{~p}}; pins: {{~p}}";
  values_.summaryWithoutFile = u"||{{~p}}. Controller: Fireone; modules: {{~p}}; pins: {{~p}}";
  values_.finalLineFeed = true;
}

// Leaves its results under the consolidated keys of each bucket, where tracks() and lines() pick
// them up. The pin names have to be done before the loop, because the cue part of each address is
// read back from them.
void Vey_fireOneExporter::consolidate(Vey_exportRun& run) {
  U_array* buckets = run.buckets.getArrayZ();
  C::consolidatePinName(buckets, C::AggregateFirst, C::kWholeNumberForm, 0, false, true);
  C::consolidatePositionName(buckets, C::AggregateDistinct, C::CleanSeparators, kPositionLength, C::LimitUtf16Units,
                             u'\'', true);
  C::consolidateTextKey(buckets, S::scriptNotes.get(), S::consolidatedNotes.get(), C::AggregateDistinct,
                        C::CleanSeparators, kTextLength, C::LimitUtf16Units, u'\'', true);
  C::consolidateSize(buckets, C::AggregateFirst, C::SizeInches, kSizeLength, C::LimitUtf16Units, u'\'', true);
  C::consolidateAngles(buckets, C::AngleTilt, S::consolidatedAngle.get(), kEffectsLength, C::LimitUtf16Units, u'\'',
                       true, true);
  C::consolidateClampedPriority(run.show, buckets, S::consolidatedLockout.get(), 0, kHighestPriority, 1,
                                run.problems.getArrayZ());
  // Holds the written names, so slats 5 and 205 add one to the module count, not two.
  std::set<std::u16string> modules;
  std::vector<std::u16string> written, actual;
  for (uint32_t i = 0; i < buckets->length(); ++i) {
    U_map* bucket = mapAt(buckets, i);
    if (!bucket) continue;
    // The slat is taken from the bucket's first rail address only; it is then formatted twice,
    // reduced for the script and unreduced for the comparison.
    const std::u16string slat = C::symbolBeforeDash(C::firstBucketText(bucket, S::bucketRailAddresses.get()))->name_;
    const std::u16string name = numberField(slat, kSlatModulus);
    bucket->setAtKey(S::consolidatedModuleName.get(), U_val::newText(name.c_str()));
    modules.insert(name);
    const std::u16string cue = u"-" + textAt(bucket, S::consolidatedPinName.get());
    // Both lists grow together, one entry per bucket. Slat 205 with pin 7 gives written "5-7" and
    // actual "205-7", slat 5 with pin 7 gives "5-7" in both: alike as written but different in
    // fact, which is the case to refuse.
    written.push_back(name + cue);
    actual.push_back(numberField(slat, 0) + cue);
  }
  run.moduleCount = int32_t(modules.size());
  // Only raises the flag, so a refusal set earlier in the run is kept.
  if (C::reportWrittenAddressCollisions(run.show, buckets, written, actual, run.problems.getArrayZ()))
    run.refused = true;
}

U_val Vey_fireOneExporter::tracks(Vey_exportRun& run) {
  U_array* buckets = run.buckets.getArrayZ();
  const bool semiAuto = isSemiAutomatic(run);
  if (semiAuto) {
    C::consolidateTrackName(run.show, buckets, 1, kTrackCount, true, run.problems.getArrayZ(), run.mode,
                            S::bucketEventForBucketEventTime.get());
  } else {
    // lines() prints the track of each bucket as its event, so the 0 has to be stored even though
    // no tracks are formed.
    for (uint32_t i = 0; i < buckets->length(); ++i)
      if (U_map* bucket = mapAt(buckets, i)) bucket->setAtKey(S::consolidatedTrackName.get(), U_val(0));
  }
  return Vey_exportHelpers::groupBucketsByTrack(buckets, true, semiAuto, S::bucketEventTime.get(),
                                                S::bucketEventTime.get());
}

// Writes one tuple per bucket in the order of the groups. Null groups give no lines, and a null
// bucket is passed over.
void Vey_fireOneExporter::lines(Vey_exportRun& run, U_array* groups) {
  for (uint32_t g = 0; groups && g < groups->length(); ++g) {
    U_array* group = groups->arrayAtIndexZ(g);
    for (uint32_t i = 0; i < group->length(); ++i) {
      U_map* bucket = mapAt(group, i);
      if (!bucket) continue;
      // The delay within the event is the bucket's time within its track.
      const Vey_bucketTimesMs times = Vey_exportStages::bucketTimesMs(run, bucket, S::bucketTrackDelayTime.get());
      // The launch is the event time, the script time is the action time, and the delay is
      // whatever the key passed above holds, here the time within the track.
      const int64_t launchMs = times.eventMs, scriptMs = times.actionMs, delayMs = times.cueMs;
      const int32_t devices = intAt(bucket, S::bucketNumDevices.get());
      // A priority of 0 or less goes out as 1 through the fallback in the field list, just as a
      // device count of 0 becomes a quantity of 1.
      const int32_t priority = intAt(bucket, S::consolidatedLockout.get());
      U_array* rows = bucket->arrayAtKey(S::bucketEvents.get());
      U_map* firstRow = rows && rows->length() ? mapAt(rows, 0) : nullptr;
      // The order is the column order of the tuple. Position, notes, size and angle were quoted in
      // consolidate() and must not be quoted again; description and part number are quoted here,
      // and numbers stay bare.
      const std::u16string fields[] = {
          textAt(bucket, S::consolidatedPositionName.get()),
          C::decimalText(devices > 0 ? devices : 1),
          C::decimalText(priority > 0 ? priority : 1),
          C::decimalText(launchMs),
          timeText(launchMs),
          textAt(bucket, S::consolidatedModuleName.get()),
          numberField(textAt(bucket, S::consolidatedPinName.get()), 0),
          quoted(C::countedDescription(bucket, C::CleanSeparators), kTextLength),
          textAt(bucket, S::consolidatedNotes.get()),
          quoted(textAt(firstRow, S::partNumber.get()), kProductLength),
          textAt(bucket, S::consolidatedSize.get()),
          C::decimalText(scriptMs),
          C::decimalText(delayMs),
          timeText(delayMs),
          C::decimalText(intAt(bucket, S::consolidatedTrackName.get())),
          timeText(scriptMs),
          textAt(bucket, S::consolidatedAngle.get()),
      };
      std::u16string line = u"(";
      for (const std::u16string& field : fields) {
        // The first field is recognised by its address in the array, which works only while the
        // loop variable is a reference.
        if (&field != fields) line += u", ";
        line += field;
      }
      run.lines.push_back(line + u")");
    }
  }
}
