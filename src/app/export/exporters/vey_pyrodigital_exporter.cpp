// The Pyrodigital exporter (see vey_pyrodigital_exporter.h).
#include "app/export/exporters/vey_pyrodigital_exporter.h"

#include <string>
#include <vector>

#include "app/export/vey_bucket_consolidation.h"
#include "app/export/vey_export_helpers.h"
#include "app/show/vey_show_functions.h"
#include "k/text/k_number_text.h"
#include "u/array/u_array.h"
#include "u/text/u_format.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

namespace C = Vey_bucketConsolidation;
using C::textAt;
using Vey_exportHelpers::intAt;
using Vey_exportHelpers::mapAt;

// The mask keeps the lowest 8 bits, so module 112 (hexadecimal) is written 12, exactly like module
// 12. That loss is why consolidate compares the full numbers afterwards.
constexpr uint32_t kModuleBits = 0xFF;  // sections of 256 modules
// The pin has one hexadecimal digit in the record, so 15 is the highest that fits.
constexpr uint32_t kPinLimit = 16;
constexpr int32_t kHighestLockout = 16;
constexpr int64_t kLongestDelay = 99;  // tenths of a second

// The value in one of the record's hexadecimal forms ("~00x" ...).
std::u16string hexText(const char16_t* format, int64_t value) {
  // The result is returned as a string of its own, so it outlives the local text value.
  U_val text(false, U::format(format, U_val(int32_t(value))));
  return text.stringOrArrayStringBuffer();
}

// A hexadecimal number (K_string::readHexInt) of at most eight significant
// digits: more would wrap and name another address.
bool readHex(const char16_t* text, uint32_t* out) {
  // The number is stored before its digits are counted, so out may hold a wrapped value when this
  // returns false. Callers must not use it then.
  if (!text || K_string::readHexInt(out, text) != Ok) return false;
  std::u16string_view digits(text);
  while (!digits.empty() && (digits.front() == u' ' || digits.front() == u'\t')) digits.remove_prefix(1);
  while (!digits.empty() && digits.front() == u'0') digits.remove_prefix(1);
  // Only digits after leading blanks and zeros count, up to the first character that is not
  // hexadecimal. "0000000012" has two and passes, while "123456789" has nine and is turned down.
  size_t significant = 0;
  while (significant < digits.size() &&
         std::u16string_view(u"0123456789abcdefABCDEF").find(digits[significant]) != std::u16string_view::npos)
    ++significant;
  return significant <= 8;
}

}  // namespace

Vey_pyrodigitalExporter::Vey_pyrodigitalExporter() {
  // Frame rates are mixed in this list, so the time code has to be built with the unit of the run
  // and not with a fixed rate.
  values_.acceptedModuleTypes = {S::pyrodigital_fm_24fps.get(),     S::pyrodigital_fm_25fps.get(),
                                 S::pyrodigital_fm_30fps.get(),     S::pyrodigital_fm_2997fps.get(),
                                 S::pyrodigital_fm_24fps15ch.get(), S::pyrodigital_fm_25fps15ch.get(),
                                 S::pyrodigital_fm_30fps15ch.get(), S::pyrodigital_fm_2997fps15ch.get()};
  values_.controller = S::pyrodigital.get();
  // Every module type names its frame rate; a group of custom modules alone
  // counts 29.97 frames per second.
  values_.defaultTimeUnit = Vey_showFunctions::TimeUnit2997Fps;
  values_.bucketByPinAlone();
  // The action time leads here because lines takes both the time code and the cue from it; the
  // event time only enters through the delay.
  values_.roundingTimeKey = S::bucketActionTime.get();
  values_.roundingSecondKey = S::bucketEventTime.get();
  values_.roundingCollisionMode = 4;
  values_.summaryWithFile = u"||{{~p}}. File: \"{{~p}}\"; controller: Pyrodigital; modules: {{~p}}; pins: {{~p}}";
  values_.summaryWithoutFile = u"||{{~p}}. Controller: Pyrodigital; modules: {{~p}}; pins: {{~p}}";
  values_.finalLineFeed = false;
}

void Vey_pyrodigitalExporter::consolidate(Vey_exportRun& run) {
  U_array* buckets = run.buckets.getArrayZ();
  C::consolidateModuleType(buckets, C::AggregateFirst);
  // The three lists get one entry for each index, null buckets included. They must stay in step
  // with the bucket array, because the refusals are applied by index.
  std::vector<bool> refused;
  std::vector<std::u16string> written, actual;
  for (uint32_t i = 0; i < buckets->length(); ++i) {
    U_map* bucket = mapAt(buckets, i);
    bool carried = bucket != nullptr;
    const char16_t* rail = bucket ? C::firstBucketText(bucket, S::bucketRailAddresses.get()) : nullptr;
    const char16_t* pin = bucket ? C::firstBucketText(bucket, S::bucketAdjustedPinAddresses.get()) : nullptr;
    uint32_t module = 0, pinNumber = 0;
    U_symbol* moduleName = rail ? C::symbolBeforeDash(rail) : S::tx_empty.get();
    // The name keeps two digits, but module keeps the full value for the collision test below. An
    // address that cannot be read leaves the name as its text before the dash and marks the bucket
    // as not carried.
    if (rail && readHex(moduleName->name_, &module))
      moduleName = U::internSymbol(hexText(u"~00x", module & kModuleBits).c_str());
    else carried = false;
    // A pin the record cannot carry is "error" (16 or more) or its text.
    U_symbol* pinName = pin ? U::internSymbol(pin) : S::tx_empty.get();
    const bool pinRead = pin && readHex(pin, &pinNumber);
    // Pin text "0F" reads as 15 and is written as a single digit; "10" reads as 16 and becomes the
    // error symbol. A pin that cannot be read keeps its own text.
    if (pinRead) pinName = pinNumber < kPinLimit ? U::internSymbol(hexText(u"~0x", pinNumber).c_str()) : S::error.get();
    if (!pinRead || pinNumber >= kPinLimit) carried = false;
    if (bucket) {
      // The names are stored for refused buckets too, before leaveOutRefusedBuckets is given the
      // list.
      bucket->setAtKey(S::consolidatedModuleName.get(), U_val(moduleName));
      bucket->setAtKey(S::consolidatedPinName.get(), U_val(pinName));
    }
    refused.push_back(!carried);
    // Modules that are written alike must be one module.
    written.push_back(carried ? moduleName->name_ : u"");
    // Modules 12 and 112 (hexadecimal) are both written "12", but their decimal texts "18" and
    // "274" differ, which exposes the collision. Refused buckets enter as empty texts in both
    // lists, so they do not count against the modules that can be written.
    actual.push_back(carried ? C::decimalText(module) : u"");
  }
  const std::vector<bool> colliding = C::writtenAddressCollisions(written, actual);
  for (size_t i = 0; i < refused.size(); ++i) refused[i] = refused[i] || colliding[i];
  // The call receives the address of run.buckets and may put another array there, so the pointer
  // has to be fetched again before it is used below.
  if (C::leaveOutRefusedBuckets(run.show, &run.buckets, refused, run.problems.getArrayZ())) run.refused = true;
  buckets = run.buckets.getArrayZ();
  // This runs on the buckets that are left, so the lockouts of refused ones are not looked at.
  C::consolidateClampedPriority(run.show, buckets, S::consolidatedLockout.get(), 0, kHighestLockout, 0,
                                run.problems.getArrayZ());
  run.moduleCount = Vey_exportHelpers::countModuleNames(buckets);
}

void Vey_pyrodigitalExporter::lines(Vey_exportRun& run, U_array* groups) {
  // Only the first group is written. With no group, or an empty one, the script consists of the
  // closing record alone.
  U_array* buckets = groups && groups->length() ? groups->arrayAtIndexZ(0) : nullptr;
  int32_t cue = 0, previousTime = 0;
  uint32_t index = 0;
  for (uint32_t i = 0; buckets && i < buckets->length(); ++i) {
    U_map* bucket = mapAt(buckets, i);
    if (!bucket) continue;
    const int32_t actionTime = intAt(bucket, S::bucketActionTime.get());
    const int32_t eventTime = intAt(bucket, S::bucketEventTime.get());
    // Neighbouring buckets with the same action time share a cue: times 100, 100, 250 give cues 1,
    // 1, 2. The index test is needed because previousTime starts at 0, and a first bucket at time
    // 0 would otherwise get cue 0.
    if (index == 0 || actionTime != previousTime) ++cue;
    previousTime = actionTime;
    uint32_t h = 0, m = 0, s = 0, f = 0;
    Vey_showFunctions::framesToSmpte(&h, &m, &s, &f, run.timeUnit, actionTime);
    // An event time before the action time counts as no delay, so the value never goes negative
    // into the unsigned hexadecimal field.
    const int64_t delayMs =
        Vey_exportHelpers::msOfUnitCount(actionTime > eventTime ? actionTime - eventTime : 0, run.timeUnit);
    // Rounds to the nearest tenth of a second, halves upwards: 1249 ms gives 12 and 1250 ms gives
    // 13. A delay of 12 seconds would be 120 and is held at 99.
    int64_t delay = (delayMs + 50) / 100;
    if (delay > kLongestDelay) delay = kLongestDelay;
    uint32_t module = 0, pin = 0;
    const std::u16string moduleName = textAt(bucket, S::consolidatedModuleName.get());
    const std::u16string pinName = textAt(bucket, S::consolidatedPinName.get());
    // consolidate stored these names as hexadecimal text, so they have to be read back as such:
    // "12" means module 18.
    if (!readHex(moduleName.c_str(), &module)) module = 0;
    if (!readHex(pinName.c_str(), &pin)) pin = 0;
    const int32_t lockout = intAt(bucket, S::consolidatedLockout.get());
    // The fields have fixed widths and no separators, so each position matters: 24 digits here, 28
    // characters with "N3" and the checksum. Module and pin are capped at 255 and 15 to keep their
    // widths, and a lockout outside one byte becomes 0.
    const std::u16string data = hexText(u"~0000x", index) + hexText(u"~00x", h) + hexText(u"~00x", m) +
                                hexText(u"~00x", s) + hexText(u"~00x", f) + hexText(u"~00x", delay) + u"0" +
                                hexText(u"~00x", module > 255 ? 255 : module) + hexText(u"~0x", pin > 15 ? 15 : pin) +
                                hexText(u"~0000x", cue) + hexText(u"~00x", lockout < 0 || lockout > 255 ? 0 : lockout);
    // The checksum covers the digits of the record but not the leading "N3", so it has to be
    // computed before the prefix is added.
    uint8_t checksum = 0;
    Vey_exportHelpers::hexChecksumByte(&checksum, data.c_str(), uint32_t(data.size()));
    run.lines.push_back(u"N3" + data + hexText(u"~00x", checksum));
    ++index;
  }
  // The closing record: the first two digits of the last record's index.
  const std::u16string last = index ? hexText(u"~0000x", index - 1).substr(0, 2) : u"00";
  // This checksum covers just the two digits of last. With 300 records the last index is 299,
  // hexadecimal 012B, so last is "01"; up to 256 records it is "00".
  uint8_t checksum = 0;
  Vey_exportHelpers::hexChecksumByte(&checksum, last.c_str(), uint32_t(last.size()));
  run.lines.push_back(u"N9" + last + hexText(u"~00x", checksum));
}
