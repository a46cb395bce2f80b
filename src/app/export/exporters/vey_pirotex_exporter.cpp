// The Pirotex exporter (see vey_pirotex_exporter.h).
#include "app/export/exporters/vey_pirotex_exporter.h"

#include <map>
#include <string>
#include <utility>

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
using Vey_exportHelpers::intAt;
using Vey_exportHelpers::mapAt;

// Both limits count UTF-8 bytes, not characters, because they are passed with C::LimitUtf8Bytes. A
// text with accented letters therefore reaches them sooner than its character count suggests.
constexpr int32_t kMaxDescriptionBytes = 1000;
constexpr int32_t kMaxPositionBytes = 8;
constexpr int kHundredthsStyle = 3;  // h:mm:ss.hh
constexpr int kMillisStyle = 4;      // h:mm:ss.mmm
constexpr int64_t kKeyScale = 1000000;

// The whole number of a text, when it is one.
bool wholeNumber(const std::u16string& text, int32_t* out) {
  // The callers read out only when this returns true, and they start it at 0.
  return K_string::readIntStrictInRange(out, text.c_str()) == Ok;
}

// The position's customPositionField, when the show has the position and
// the field is a symbol that reads as a whole number above 0.
bool positionOutput(Vey_exportShowApi* show, U_map* bucket, std::u16string* out) {
  // Each lookup depends on the one before, so a missing show, position list, name, position or
  // field ends as a null field and a false result. The bucket is looked up by its consolidated
  // position name, so consolidate has to run first.
  U_map* positions = show ? show->positionsMap() : nullptr;
  U_symbol* name = bucket->symbolAtKey(S::consolidatedPositionName.get());
  U_map* position = positions && name ? positions->mapAtKey(name) : nullptr;
  U_symbol* field = position ? position->symbolAtKey(S::customPositionField.get()) : nullptr;
  int32_t n = 0;
  // The number n only decides whether the field counts. What goes out is the field's own text, and
  // out is left untouched on false, so the caller keeps the output it already had.
  if (!field || K_string::readIntStrictInRange(&n, field->name_) != Ok || n <= 0) return false;
  *out = field->name_;
  return true;
}

// The last time and ordering value seen on each output of an AKM-10 module
// (module x 1000000 + output).
class SlatOrderCheck {
 public:
  // Reports the bucket's slat when an earlier time on its output fired a
  // later pin.
  void check(Vey_exportShowApi* show, U_map* bucket, const std::u16string& output, U_array* problems) {
    // The check applies only to buckets whose module type contains "akm" and whose pin, module,
    // output and slat all read as whole numbers, the last three above 0. Anything else returns
    // here without touching seen_, so it cannot disturb the comparison of the real slats.
    int32_t pin = 0, module = 0, outputNumber = 0, slat = 0;
    U_symbol* type = bucket->symbolAtKey(S::consolidatedModuleType.get());
    if (!wholeNumber(C::textAt(bucket, S::consolidatedPinName.get()), &pin) || !type ||
        std::u16string_view(type->name_).find(u"akm") == std::u16string_view::npos ||
        !wholeNumber(C::textAt(bucket, S::consolidatedModuleName.get()), &module) || module <= 0 ||
        !wholeNumber(output, &outputNumber) || outputNumber <= 0 ||
        !wholeNumber(C::textAt(bucket, S::consolidatedSlatName.get()), &slat) || slat <= 0)
      return;
    // kKeyScale is 64 bits wide, so the products are too. Module 3 with output 12 gives 3000012,
    // and slat 2 with pin 5 gives 2000005. The two halves stay apart as long as the output and the
    // pin are below 1000000.
    const int64_t key = module * kKeyScale + outputNumber;
    const int64_t order = slat * kKeyScale + pin;
    const int32_t time = intAt(bucket, S::bucketEventTime.get());
    auto seen = seen_.find(key);
    // The test compares only with the previous bucket of the same output, and it relies on lines
    // handing the buckets over in time order. On slat 2, pins fired 3, 1, 2 at rising times give
    // one report, at pin 1 (2000003 > 2000001); pin 2 is then measured against pin 1 and passes.
    // Pins fired at the same time are not reported.
    if (seen != seen_.end() && seen->second.first != time && seen->second.second > order && problems)
      problems->push(Vey_exportRows::eventMessage(show, u"||AKM-10 slat with non-chronological pins", slat,
                                                  mapAt(bucket->arrayAtKey(S::bucketEvents.get()), 0)));
    // The entry is replaced even after a report, so one step backwards is reported once and not
    // again for each later pin.
    seen_[key] = {time, order};
  }

 private:
  // Each output maps to its last time and its last slat x 1000000 + pin.
  std::map<int64_t, std::pair<int32_t, int64_t>> seen_;
};

}  // namespace

Vey_pirotexExporter::Vey_pirotexExporter() {
  // The list holds the 1 ms and the 10 ms types together, which is why lines has to choose the
  // time style from the unit of the run.
  values_.acceptedModuleTypes = {
      S::pirotex_1ms_32_pin_module.get(),   S::pirotex_1ms_64_pin_module.get(),   S::pirotex_1ms_128_pin_module.get(),
      S::pirotex_1ms_256_pin_module.get(),  S::pirotex_10ms_32_pin_module.get(),  S::pirotex_10ms_64_pin_module.get(),
      S::pirotex_10ms_128_pin_module.get(), S::pirotex_10ms_256_pin_module.get(), S::pirotex_1ms_10_pin_module.get(),
      S::pirotex_32x1ms_akm10.get(),        S::pirotex_64x1ms_akm10.get(),        S::pirotex_128x1ms_akm10.get(),
      S::pirotex_256x1ms_akm10.get(),       S::pirotex_32x10ms_akm10.get(),       S::pirotex_64x10ms_akm10.get(),
      S::pirotex_128x10ms_akm10.get(),      S::pirotex_256x10ms_akm10.get()};
  values_.controller = S::pirotex.get();
  values_.defaultTimeUnit = Vey_showFunctions::TimeUnitMs;
  values_.roundingTimeKey = S::bucketEventTime.get();
  values_.roundingSecondKey = S::bucketActionTime.get();
  values_.roundingCollisionMode = 4;
  // The placeholders are filled in order: four values with a file, whose name comes second, and
  // three without one. A changed text has to keep their number and order.
  values_.summaryWithFile = u"||{{~p}}. File: \"{{~p}}\"; controller: Pirotex; modules: {{~p}}; pins: {{~p}}";
  values_.summaryWithoutFile = u"||{{~p}}. Controller: Pirotex; modules: {{~p}}; pins: {{~p}}";
  values_.finalLineFeed = true;
}

void Vey_pirotexExporter::consolidate(Vey_exportRun& run) {
  U_array* buckets = run.buckets.getArrayZ();
  run.pinCount = Vey_exportHelpers::countNonDmxSignatures(buckets);
  C::consolidateModuleName(buckets);
  C::consolidateModuleType(buckets, C::AggregateFirst);
  C::consolidateSlatName(buckets, C::AggregateFirst, C::kWholeNumberForm, 0, false);
  C::consolidatePinName(buckets, C::AggregateFirst, C::kWholeNumberForm, 0, false, true);
  C::consolidatePositionName(buckets, C::AggregateDistinct, C::CleanNothing, kMaxPositionBytes, C::LimitUtf8Bytes, 0,
                             false);
  for (uint32_t i = 0; i < buckets->length(); ++i) {
    U_map* bucket = mapAt(buckets, i);
    if (!bucket) continue;
    // The cut comes last, so the byte limit holds for the finished text, whatever
    // countedDescription puts into it.
    const std::u16string description =
        C::cutText(C::countedDescription(bucket, C::CleanNothing), kMaxDescriptionBytes, C::LimitUtf8Bytes);
    bucket->setAtKey(S::consolidatedDescription.get(), U_val::newText(description.c_str(), int(description.size())));
    // All buckets share track 0, since a Pirotex line has no track field.
    bucket->setAtKey(S::consolidatedTrackName.get(), U_val(0));
  }
  run.moduleCount = Vey_exportHelpers::countModuleNames(buckets);
}

void Vey_pirotexExporter::lines(Vey_exportRun& run, U_array* groups) {
  // The unit only changes the number of decimals. The time is turned into milliseconds first, so
  // 1230 hundredths become 12300 ms and are written with two decimals, while any unit other than
  // hundredths gets three.
  const int style = run.timeUnit == Vey_showFunctions::TimeUnitHundredths ? kHundredthsStyle : kMillisStyle;
  // One checker serves all groups of the run, so pins of a slat that fall into different groups
  // are still compared. It is created anew for each call, so nothing carries over from an earlier
  // export.
  SlatOrderCheck slats;
  for (uint32_t g = 0; groups && g < groups->length(); ++g) {
    U_array* group = groups->arrayAtIndexZ(g);
    for (uint32_t i = 0; group && i < group->length(); ++i) {
      U_map* bucket = mapAt(group, i);
      if (!bucket) continue;
      // The output is chosen in three steps, the last match winning. Slat "3" with pin "7" gives
      // "3", no slat gives "7", and a position with customPositionField "12" gives "12" in both
      // cases.
      std::u16string output = C::textAt(bucket, S::consolidatedSlatName.get());
      if (output.empty()) output = C::textAt(bucket, S::consolidatedPinName.get());
      std::u16string custom;
      if (positionOutput(run.show, bucket, &custom)) output = custom;
      // The checker gets the output after the position has replaced it. Slats that share one
      // custom output are thus compared with each other, by slat number first and pin second.
      slats.check(run.show, bucket, output, run.problems.getArrayZ());

      const std::u16string time = C::msStyleText(
          Vey_exportHelpers::msOfUnitCount(intAt(bucket, S::bucketEventTime.get()), run.timeUnit), style);
      // The order of these values is the column order of the script: time, module, output,
      // description.
      U_val fields =
          U_val::newArray({U_val::newText(time.c_str()), bucket->valAtKey(S::consolidatedModuleName.get()),
                           U_val::newText(output.c_str()), bucket->valAtKey(S::consolidatedDescription.get())});
      U_val copied = Vey_exportHelpers::newCopiedElements(fields.getArrayZ());
      U_val quoted = C::quotedCsvFields(copied.getArrayZ(), u"");
      std::u16string line;
      // The tab goes in front of each field but the first, so an empty field still keeps its
      // column.
      for (uint32_t f = 0; f < quoted.length(); ++f) {
        if (f) line.push_back(u'\t');
        line += Vey_exportHelpers::textOfValue(quoted[U_val(int(f))]);
      }
      run.lines.push_back(line);
    }
  }
}
