// The ATF and Apex exporter (see vey_apex_atf_exporter.h).
#include "app/export/exporters/vey_apex_atf_exporter.h"

#include <algorithm>
#include <string>
#include <vector>

#include "app/export/vey_bucket_consolidation.h"
#include "app/export/vey_export_helpers.h"
#include "app/export/vey_pin_buckets.h"
#include "app/show/vey_show_functions.h"
#include "k/files/k_file_names.h"
#include "k/platform/k_platform_api.h"
#include "k/text/k_number_text.h"
#include "u/array/u_array.h"
#include "u/text/u_string.h"
#include "u/text/u_time_text.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

namespace C = Vey_bucketConsolidation;
using Vey_exportHelpers::decimalText;
using Vey_exportHelpers::intAt;
using Vey_exportHelpers::mapAt;
using Vey_exportHelpers::textAtKey;

// Produces the Apex script from buckets that each stand for one pin. The constructor fills the
// values that the staged base class reads through values(). Then consolidate moves firing times
// apart and reduces each bucket to single texts under the consolidated keys, and lines turns those
// keys into the head and the pin lines, so consolidate has to run first. Area numbers tie the two
// parts of the text together: a pin line names its area by the number that the head gave it.
constexpr int32_t kMaxPositionLength = 40;
constexpr int32_t kMaxCaliberLength = 40;
constexpr int32_t kMaxDescriptionLength = 127;
constexpr size_t kMaxAreaNameLength = 6;
// Exclusive limit: a slat text of 99 units is kept, one of 100 gives the empty symbol.
constexpr size_t kMaxSlatLength = 100;
// Pins that may fire in one frame.
constexpr int32_t kPinsPerFrame = 20;

// A null symbol gives empty text, so callers can join the result without a test.
std::u16string nameOf(U_symbol* symbol) { return symbol ? symbol->name_ : u""; }

std::u16string framesText(int64_t frames) {
  char16_t buffer[40];
  // The size is passed in characters, not bytes: 80 bytes of two-byte units make 40.
  U_string::formatFrames30HHMMSSFF(buffer, sizeof buffer / sizeof buffer[0], frames);
  return buffer;
}

// An area's name: the position name without blanks and separators, cut.
std::u16string areaName(const char16_t* position) {
  std::u16string out;
  for (const char16_t* p = position; p && *p; ++p)
    if (std::u16string_view(u" ',\t\n\"\\").find(*p) == std::u16string_view::npos) out.push_back(*p);
  // The cut comes after the cleaning, so dropped characters do not use up the six units: "Left
  // Front 2" becomes "LeftFront2" and then "LeftFr". Positions that shorten to the same name still
  // have their own area numbers.
  return out.substr(0, std::min(out.size(), kMaxAreaNameLength));
}

// The slat: the first rail address after its first "-", in upper case;
// empty without one (or for a slat text of 100 units or more).
U_symbol* slatNameOfBucket(U_map* bucket) {
  U_array* rails = bucket->arrayAtKey(S::bucketRailAddresses.get());
  const char16_t* rail = rails && rails->length() ? rails->valAtIndex(0).getWcsPermissive() : nullptr;
  std::u16string_view view(rail ? rail : u"");
  const size_t dash = view.find(u'-');
  // Only the first dash splits: "12-ab-3" gives "ab-3", written as "AB-3". The length test counts
  // the part after the dash, not the whole address.
  if (dash == std::u16string_view::npos || view.size() - dash - 1 >= kMaxSlatLength) return S::tx_empty.get();
  std::u16string slat(view.substr(dash + 1));
  for (char16_t& c : slat)
    if (c >= u'a' && c <= u'z') c = char16_t(c - u'a' + u'A');
  return U::internSymbol(slat.c_str());
}

// The script's code of a module type.
const char16_t* moduleCode(U_symbol* moduleType, const char16_t* customTemplate) {
  if (moduleType == S::apex_m144.get()) return u"m144";
  if (moduleType == S::apex_m156.get()) return u"m156";
  // A custom module is judged by the dashes in its address template: "a-b-c" has two and gives
  // m156, "a-b" has one and falls through to m32. The null test must come before the length is
  // taken. A null or unlisted module type ends at m32 as well.
  if (moduleType == S::custom_module.get() && customTemplate &&
      std::count(customTemplate, customTemplate + std::char_traits<char16_t>::length(customTemplate), u'-') >= 2)
    return u"m156";
  return u"m32";
}

}  // namespace

Vey_apexAtfExporter::Vey_apexAtfExporter() {
  values_.acceptedModuleTypes = {S::apex_m156.get(), S::apex_m144.get(), S::apex_m32.get()};
  values_.controller = S::apex.get();
  // Times are counted in frames, which lets framesText print bucketEventTime without conversion.
  values_.defaultTimeUnit = Vey_showFunctions::TimeUnit30Fps;
  // One bucket per pin; firing times that differ on a pin are reported,
  // except in the effect-time check.
  for (int mode = ExportModeExport; mode <= ExportModeUnalignedTimes; ++mode)
    values_.bucketing[mode] = {Vey_pinBuckets::ByPin, true, false};
  // Set after the loop, so that this mode keeps its own flags even if the loop's range takes it
  // in.
  values_.bucketing[ExportModeEffectTimeConflicts] = {Vey_pinBuckets::ByPin, false, true};
  // The same key is used for rounding, for moving times apart and for the printed time, so the
  // text shows the adjusted times.
  values_.roundingTimeKey = S::bucketEventTime.get();
  values_.roundingCollisionMode = 1;
  values_.summaryWithFile = u"||{{~p}}. File: \"{{~p}}\"; controller: Apex; modules: {{~p}}; pins: {{~p}}";
  values_.summaryWithoutFile = u"||{{~p}}. Controller: Apex; modules: {{~p}}; pins: {{~p}}";
  values_.finalLineFeed = true;
}

void Vey_apexAtfExporter::consolidate(Vey_exportRun& run) {
  U_array* buckets = run.buckets.getArrayZ();
  C::consolidateModuleName(buckets);
  C::consolidateModuleType(buckets, C::AggregateFirst);
  // Two pins of one module never share a frame; then at most 20 pins a frame.
  bool changed = false;
  Vey_exportStages::separateBucketTimes(run.show, buckets, S::bucketEventTime.get(), nullptr, 1, nullptr, 1, 0,
                                        &changed, run.problems.getArrayZ());
  // The second pass works on the times the first one left, and both add what they report to the
  // run's problems.
  Vey_exportStages::separateBucketTimes(run.show, buckets, S::bucketEventTime.get(), nullptr, 2, nullptr, 1,
                                        kPinsPerFrame, &changed, run.problems.getArrayZ());
  C::consolidateSize(buckets, C::AggregateLargest, C::SizeInches, kMaxCaliberLength, C::LimitCodeUnits, 0, false);
  C::consolidatePositionName(buckets, C::AggregateDistinct, C::CleanSeparators, kMaxPositionLength, C::LimitUtf16Units,
                             0, false);
  C::consolidateDescription(buckets, kMaxDescriptionLength, C::LimitUtf16Units);
  // Slats are taken from the bucket's rail addresses. The key is set even when there is no slat,
  // and the pin line then has an empty field that keeps the later columns in place.
  for (uint32_t i = 0; i < buckets->length(); ++i)
    if (U_map* bucket = mapAt(buckets, i)) bucket->setAtKey(S::consolidatedSlatName.get(), slatNameOfBucket(bucket));
  // The controller addresses slats: the adjusted pins are the plain ones.
  C::consolidatePinName(buckets, C::AggregateFirst, C::kWholeNumberForm, 0, false, true);
}

void Vey_apexAtfExporter::lines(Vey_exportRun& run, U_array* groups) {
  // Only group 0 is written. Without groups buckets is null, and the pin loop at the end is
  // skipped.
  U_array* buckets = groups && groups->length() ? groups->arrayAtIndexZ(0) : nullptr;
  // Holds a zero-based index for each position name. The area lines and the pin lines both add 1,
  // so index 0 is area 1 in both; change one and the other has to follow.
  U_val areas = Vey_exportHelpers::newFirstIndexMap(buckets, S::consolidatedPositionName.get());
  U_val calibers = Vey_exportHelpers::newFirstIndexMap(buckets, S::consolidatedSize.get());
  U_val modules =
      Vey_exportHelpers::newFirstValueMap(buckets, S::consolidatedModuleName.get(), S::consolidatedModuleType.get());
  // Counts distinct module names, since the map has one entry for each name.
  run.moduleCount = int32_t(modules.getMapZ()->length());

  // The returned array belongs to this function. It is freed once the music line has copied it;
  // with no platform it stays null and the line falls back to a bare ".wav".
  char16_t* music = run.platform ? K_fileNames::newPathnameWithExtension(run.path.c_str(), u"wav") : nullptr;
  run.lines.push_back(u"REM, Script file exported by Corvel3D for ATF and Apex Firing Systems");
  run.lines.push_back(u"music," + std::u16string(music ? music : u".wav"));
  delete[] music;
  run.lines.push_back(u"comm,1");
  for (U_mapIterator it = areas.getMapZ()->begin(); !it.atEnd(); it.next()) {
    U_symbol* position = it.getKey().getSymbolZ();
    run.lines.push_back(u"area," + areaName(position ? position->name_ : nullptr) + u"," +
                        decimalText(int64_t(it.getValue().getIntZ()) + 1));
  }
  // The script lists the caliber "na" in any case; the test keeps it from appearing twice when a
  // bucket already uses it.
  if (!calibers.getMapZ()->containsKey(U::internSymbol(u"na"))) run.lines.push_back(u"caliber,na");
  for (U_mapIterator it = calibers.getMapZ()->begin(); !it.atEnd(); it.next())
    run.lines.push_back(u"caliber," + nameOf(it.getKey().getSymbolZ()));
  struct Module {
    int32_t number;
    std::u16string name;
    std::u16string code;
  };
  std::vector<Module> moduleLines;
  for (U_mapIterator it = modules.getMapZ()->begin(); !it.atEnd(); it.next()) {
    const std::u16string name = nameOf(it.getKey().getSymbolZ());
    int32_t number = 0;
    // A name that is not a whole number sorts as 0, ahead of the positive numbers.
    if (K_string::readIntStrictInRange(&number, name.c_str()) != Ok) number = 0;
    U_val type = it.getValue();
    moduleLines.push_back(
        {number, name, moduleCode(type.isSymbol() ? type.getSymbolZ() : nullptr, run.customModuleRailAddressTemplate)});
  }
  // Sorting by value puts 2 before 10, which a sort by text would not. Equal numbers, such as
  // several names counted as 0, keep the order of the map.
  std::stable_sort(moduleLines.begin(), moduleLines.end(),
                   [](const Module& a, const Module& b) { return a.number < b.number; });
  // Writes the name as it was, not the parsed number, so that it matches the module field of the
  // pin lines.
  for (const Module& m : moduleLines) run.lines.push_back(u"module," + m.name + u"," + m.code);

  for (uint32_t i = 0; buckets && i < buckets->length(); ++i) {
    U_map* bucket = mapAt(buckets, i);
    if (!bucket) continue;
    int32_t area = 0;
    areas.getMapZ()->intAtKeyPermissive(bucket->symbolAtKey(S::consolidatedPositionName.get()), &area);
    // The time is a frame count: 1850 frames are 61 seconds and 20 frames, so 00:01:01:20.
    run.lines.push_back(decimalText(int64_t(area) + 1) + u"," + textAtKey(bucket, S::consolidatedSize.get()) + u"," +
                        textAtKey(bucket, S::consolidatedModuleName.get()) + u"," +
                        textAtKey(bucket, S::consolidatedSlatName.get()) + u"," +
                        textAtKey(bucket, S::consolidatedPinName.get()) + u"," +
                        framesText(intAt(bucket, S::bucketEventTime.get())) + u"," +
                        textAtKey(bucket, S::consolidatedDescription.get()));
  }
}
