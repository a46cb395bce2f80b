// The Fire Pioneer exporter (see vey_firepioneer_exporter.h).
#include "app/export/exporters/vey_firepioneer_exporter.h"

#include <cmath>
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
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

namespace C = Vey_bucketConsolidation;
using C::textAt;
using Vey_exportHelpers::intAt;
using Vey_exportHelpers::mapAt;

// Counted in UTF-8 bytes where it is used, for positions and descriptions, so a text with accented
// letters holds fewer than 999 characters.
constexpr int32_t kMaxText = 999;
constexpr int32_t kHighestPriority = 8;
constexpr int32_t kLastTrack = 9999;
constexpr int kTimeStyle = 2;  // hh:mm:ss,mmm

// These 28 names stand in the same order as the field array in lines(); a column added, dropped or
// moved in one has to change in the other.
const char16_t* const kHeader =
    u"Eid;EventDescription;EffectDescription;ScriptTimeText;FireTimeText;Position;Angle;Qty;Address;Priority;Segment;"
    u"Comment;ScriptTimeMS;FireTimeMS;Type;Cal;Breaktime;Duration;VendorNumber;Location;PRICE1;PRICE2;PRICE3;"
    u"EffectComment1;EffectComment2;FireoneSlat;FireoneCue;PyroAddr";

std::u16string cleaned(const std::u16string& text) { return C::cleanedText(text.c_str(), C::CleanSeparators); }

// The module number x 100 + the pin number with at least four digits; the
// two texts side by side when either is not a whole number.
std::u16string addressText(U_map* bucket) {
  // Reads the consolidated names back from the bucket, so consolidate() must have stored both
  // before the first call.
  const std::u16string module = textAt(bucket, S::consolidatedModuleName.get());
  const std::u16string pin = textAt(bucket, S::consolidatedPinName.get());
  int32_t m = 0, p = 0;
  if (K_string::readIntStrictInRange(&m, module.c_str()) != Ok || K_string::readIntStrictInRange(&p, pin.c_str()) != Ok)
    return module + pin;
  // Module 1 with pin 5 gives 105, padded to "0105"; module 12 with pin 34 gives "1234". Module 1
  // with pin 101 gives "0201", the same as module 2 with pin 1, which is what the collision check
  // looks for. The 64-bit product cannot overflow for a large module number.
  std::u16string digits = C::decimalText(int64_t(m) * 100 + p);
  return digits.size() < 4 ? std::u16string(4 - digits.size(), u'0') + digits : digits;
}

// A null map reads as 0, so a bucket without part data still fills its price columns.
double realAt(U_map* map, U_symbol* key) {
  double x = 0;
  if (map) map->doubleAtKeyPermissive(key, &x);
  return x;
}

}  // namespace

Vey_firePioneerExporter::Vey_firePioneerExporter() {
  values_.acceptedModuleTypes = {S::firepioneer_32ch_csv.get()};
  values_.controller = S::firepioneer.get();
  values_.defaultTimeUnit = Vey_showFunctions::TimeUnitMs;
  // The effect time leads the rounding and the firing time comes second.
  values_.roundingTimeKey = S::bucketActionTime.get();
  values_.roundingSecondKey = S::bucketEventTime.get();
  values_.roundingCollisionMode = 4;
  values_.summaryWithFile = u"||{{~p}}. File: \"{{~p}}\"; controller: Fire Pioneer; modules: {{~p}}; pins: {{~p}}";
  values_.summaryWithoutFile = u"||{{~p}}. Controller: Fire Pioneer; modules: {{~p}}; pins: {{~p}}";
  values_.finalLineFeed = true;
  // The template reads a pin 0, which the module lacks: its address
  // (module x 100 + pin, so 0100 on module 1) names no pin.
  values_.pinsCountFromOne = true;
}

// Sets the state of the run before handing over to the common stages: tracks() reads
// semiAutoController_, and lines() reads withTracks_.
bool Vey_firePioneerExporter::runStages(Vey_exportRun& run) {
  // The controller of the group's first module type, before the rows are
  // checked; tracks are possible unless it is known not to fire semi-
  // automatically.
  semiAutoController_ = Vey_exportStages::controllerFiresSemiAuto(
      run, Vey_exportRows::firstModuleTypeOfRows(run.rows.getArrayZ(), run.defaultModuleType));
  // Cleared for each run, so that an earlier run's tracks cannot decide which time lines() prints;
  // tracks() sets it anew.
  withTracks_ = false;
  return Vey_stagedExporter::runStages(run);
}

// Fills the consolidated keys that addressText() and lines() read, then compares addresses. Pin
// names come before the loop because both address forms use them.
void Vey_firePioneerExporter::consolidate(Vey_exportRun& run) {
  U_array* buckets = run.buckets.getArrayZ();
  C::consolidatePinName(buckets, C::AggregateFirst, C::kWholeNumberForm, 0, false, true);
  C::consolidatePositionName(buckets, C::AggregateDistinct, C::CleanSeparators, kMaxText, C::LimitUtf8Bytes, 0, false);
  // INT32_MAX stands for no practical limit here and for the notes and sizes below; only the
  // position is cut.
  C::consolidateAngles(buckets, C::AngleMarks, S::consolidatedAngle.get(), INT32_MAX, C::LimitUtf16Units, 0, false,
                       false);
  C::consolidateTextKey(buckets, S::scriptNotes.get(), S::consolidatedNotes.get(), C::AggregateDistinct,
                        C::CleanSeparators, INT32_MAX, C::LimitUtf16Units, 0, false);
  C::consolidateSize(buckets, C::AggregateFirst, C::SizeAsTyped, INT32_MAX, C::LimitUtf16Units, 0, false);
  C::consolidateClampedPriority(run.show, buckets, S::consolidatedLockout.get(), 0, kHighestPriority, 0,
                                run.problems.getArrayZ());
  std::set<std::u16string> modules;
  std::vector<std::u16string> written, actual;
  for (uint32_t i = 0; i < buckets->length(); ++i) {
    U_map* bucket = mapAt(buckets, i);
    if (!bucket) continue;
    // Modulus 0 leaves the module number unreduced, unlike FireTek, so alike addresses come from
    // the pin part running into the hundreds.
    const std::u16string name = C::moduleNameOfBucket(bucket, 0);
    bucket->setAtKey(S::consolidatedModuleName.get(), U_val::newText(name.c_str()));
    modules.insert(name);
    // Must follow the storing of the module name above, since addressText() reads it from the
    // bucket.
    written.push_back(addressText(bucket));
    // Keeps module and pin apart with a dash: "1-101" and "2-1" differ here although both are
    // written "0201".
    actual.push_back(name + u"-" + textAt(bucket, S::consolidatedPinName.get()));
  }
  run.moduleCount = int32_t(modules.size());
  if (C::reportWrittenAddressCollisions(run.show, buckets, written, actual, run.problems.getArrayZ()))
    run.refused = true;
}

// Besides the groups it reports through withTracks_ whether tracks are used, so it has to run
// before lines().
U_val Vey_firePioneerExporter::tracks(Vey_exportRun& run) {
  return C::groupBucketsByTracks(run.show, run.buckets.getArrayZ(), semiAutoController_, 1, kLastTrack,
                                 run.problems.getArrayZ(), run.mode, &withTracks_);
}

void Vey_firePioneerExporter::lines(Vey_exportRun& run, U_array* groups) {
  // The header goes out first, even when there are no groups.
  run.lines.push_back(kHeader);
  // Counts on across groups, so a running number does not repeat within a script; a null bucket
  // uses none up.
  int32_t eid = 0;
  for (uint32_t g = 0; groups && g < groups->length(); ++g) {
    U_array* group = groups->arrayAtIndexZ(g);
    for (uint32_t i = 0; i < group->length(); ++i) {
      U_map* bucket = mapAt(group, i);
      if (!bucket) continue;
      // With tracks the firing time is the one within the track, otherwise the one within the
      // show.
      const Vey_bucketTimesMs times = Vey_exportStages::bucketTimesMs(
          run, bucket, withTracks_ ? S::bucketTrackDelayTime.get() : S::bucketEventTime.get());
      const int64_t fireMs = times.cueMs;
      // The script time columns are built as firing time plus delay and not taken from the action
      // time, so both times of a line count from the same start, also within a track.
      const int64_t delay = times.delayMs();
      const int32_t devices = intAt(bucket, S::bucketNumDevices.get());
      U_array* rows = bucket->arrayAtKey(S::bucketEvents.get());
      U_map* firstRow = rows && rows->length() ? mapAt(rows, 0) : nullptr;
      U_map* part = C::firstPartOfBucket(bucket, run.partNumbers);
      const std::u16string eid_ = C::decimalText(++eid);
      // Cut before cleaning, so the 999 bytes are measured on the text as composed.
      const std::u16string description =
          cleaned(C::cutText(C::countedDescription(bucket, C::CleanNothing), kMaxText, C::LimitUtf8Bytes));
      // Follows the order of kHeader. The break time is the delay rounded to hundredths of a
      // second: 2345 ms gives floor(234.5 + 0.5) / 100 = 2.35. The duration is rounded to
      // thousandths in the same way. The fixed "0" and empty fields keep their columns in place.
      const std::u16string fields[] = {
          eid_,
          u"Event" + eid_,
          description,
          C::msStyleText(fireMs + delay, kTimeStyle),
          C::msStyleText(fireMs, kTimeStyle),
          textAt(bucket, S::consolidatedPositionName.get()),
          textAt(bucket, S::consolidatedAngle.get()),
          C::decimalText(devices > 0 ? devices : 1),
          addressText(bucket),
          C::decimalText(intAt(bucket, S::consolidatedLockout.get())),
          C::decimalText(intAt(bucket, S::consolidatedTrackName.get())),
          textAt(bucket, S::consolidatedNotes.get()),
          C::decimalText(fireMs + delay),
          C::decimalText(fireMs),
          textAt(part, S::partType.get()),
          cleaned(textAt(bucket, S::consolidatedSize.get())),
          C::realText(std::floor(double(delay) / 10 + 0.5) / 100),
          C::realText(std::floor(C::firstRowDurationSeconds(bucket) * 1000 + 0.5) / 1000),
          cleaned(textAt(part, S::manufacturerPartNumber.get())),
          cleaned(textAt(part, S::stdLocation.get())),
          C::realText(realAt(part, S::stdPrice.get())),
          C::realText(realAt(part, S::stdCost.get())),
          u"0",
          cleaned(textAt(firstRow, S::partNumber.get())),
          u"",
          u"0",
          u"0",
          u"0",
      };
      std::u16string line;
      for (const std::u16string& field : fields) {
        if (&field != fields) line.push_back(u';');
        // Tabs and line feeds are dropped from each field as the last step; a line feed inside a
        // field would break the record in two.
        for (char16_t c : field)
          if (c != u'\t' && c != u'\n') line.push_back(c);
      }
      run.lines.push_back(line);
    }
  }
}
