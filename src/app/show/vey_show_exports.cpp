// The show's two generic table exports: the firing table (one row per script
// row, times in seconds, addresses split into module, slat and pin) and the
// cue table (one row per cue: a chain, or rows fired together at one time,
// address, part and position), each a CSV of texts with its header row.
#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "app/addressing/vey_address_template.h"
#include "app/addressing/vey_show_arithmetic.h"
#include "app/show/vey_represented_rows.h"
#include "app/show/vey_show.h"
#include "app/show/vey_show_functions.h"
#include "k/text/k_number_text.h"
#include "u/array/u_array.h"
#include "u/math/u_math.h"
#include "u/text/u_reader.h"
#include "u/text/u_time_text.h"
#include "u/value/u_symbols.h"

namespace {

// clang-format off
const char16_t kFiringHeader[] =
    u"[\"FIRING_HEADER_ROW\" \"Time Cue Number\" \"Ignition Event Time\" \"Number Of Devices\" \"Duration\""
    u" \"Coordinates\" \"Chain Identifier\" \"Lockout Identifier\" \"Device Delay\" \"Prefire Delay\" \"Effect Name\""
    u" \"Caliber\" \"Category\" \"Angles\" \"Position Name\" \"Animation Description\" \"Module Description\""
    u" \"Module Address\" \"Slat Address\" \"Pin Address\" \"Firing Notes\" \"Product ID\" \"Manufacturer Product ID\""
    u" \"Animation ID\" \"Location Primary\" \"Location Secondary\" \"Price Per Device\" \"Mortar Caliber\""
    u" \"Track Identifier\"]";
// Labels and cells are matched by position alone, so a column added or moved here needs the same
// change in the cell list of cueTable, and likewise for the firing header and firingTable.
const char16_t kCueHeader[] =
    u"[\"CUE\" \"HH\" \"MM\" \"SS\" \"FF\" \"Event Description\" \"PFT\" \"ADDR\" \"CONTROL\" \"MODULE\" \"PIN\" \"CGHZ\""
    u" \"POS\" \"QTY\" \"CAL\" \"TYPE\" \"DUR\" \"Effect Description\" \"REF\" \"MFG\" \"PRICE1\" \"CUSTOM1\" \"CUSTOM2\""
    u" \"CUSTOM3\" \"CUSTOM4\" \"CUSTOM5\" \"PAN\" \"TILT\"]";
// clang-format on

using Cells = std::vector<U_val>;

U_val text(const std::u16string& s) { return U_val::newText(s.c_str(), int(s.size())); }
// Blank columns hold an empty text and not an undefined value, so a row keeps its full number of
// cells.
U_val empty() { return text(u""); }
U_val formatted(const char16_t* format, const U_val& value) { return U_val::newFormatted(format, {value}); }
U_val seconds(int64_t ms) { return U_val(false, U_string::newFormatMsAsSeconds(ms)); }

// A null map, a missing key and an undefined value all read as empty text, which lets callers pass
// a row's part without checking that it has one. A value that offers no text of its own is written
// with ~p.
std::u16string textAt(U_map* map, U_symbol* key) {
  if (!map) return u"";
  U_val v = map->valAtKey(key);
  if (v.isUndefined()) return u"";
  if (const char16_t* t = v.getWcsPermissive()) return t;
  U_val written = U_val::newFormatted(u"~p", {v});
  const char16_t* t = written.getWcsPermissive();
  return t ? t : u"";
}

std::u16string cut(const std::u16string& s, size_t n) { return s.size() > n ? s.substr(0, n) : s; }

// Callers set their default in out first and often ignore the result, so they depend on a failed
// read leaving out alone. A null map counts as a failed read.
bool intAt(U_map* map, U_symbol* key, int32_t* out) { return map && map->intAtKeyPermissive(key, out) == Ok; }

U_val rowOf(const Cells& cells) {
  U_val row = U_val::newArray();
  for (const U_val& c : cells) row.getArrayZ()->push(c);
  return row;
}

// The effective duration: the part's for an effect that is not chained.
int32_t effectiveDuration(U_map* row, U_map* part) {
  // The row's duration is read first and the part's then replaces it where allowed; a part without
  // a duration leaves the row's in place.
  int32_t duration = 0;
  intAt(row, S::duration.get(), &duration);
  if (part &&
      !Vey_represented::isNonEffectOrChained(part->symbolAtKey(S::partType.get()), row->valAtKey(S::chainRef.get())))
    intAt(part, S::duration.get(), &duration);
  return duration;
}

// A device's share of the part's price when perDevice (else the whole
// part's); false without a price.
bool pricePerDevice(U_map* part, bool perDevice, double* out) {
  // unitPriceOfPart takes the opposite flag, hence the negation.
  return Vey_functions::unitPriceOfPart(out, part, !perDevice) == Ok;
}

U_val categoryOf(U_map* part) {
  U_symbol* category = Vey_functions::categoryFromPartType(part ? part->symbolAtKey(S::partType.get()) : nullptr);
  return text(U_val(category).getWcsPermissive());
}

// Coordinates that do not read as a point give an empty text. Otherwise each number is rounded to
// two decimals and joined with spaces: 1.234, 0 and 5.678 become 1.23, 0 and 5.68.
std::u16string coordinatesText(const U_val& coordinates) {
  U_dvec3 p;
  if (Vey_functions::pointFromVal(&p, coordinates) != Ok) return u"";
  std::u16string out;
  for (double x : {p.x, p.y, p.z}) {
    if (!out.empty()) out += u' ';
    U_val n(false, U_string::newFormatNumber(U_math::roundToDecimals(x, 2)));
    out += n.getWcsPermissive();
  }
  return out;
}

// Pads but does not shorten: 7 gives 07, and 123 stays 123.
std::u16string twoDigits(uint32_t n) {
  std::string s = n < 10 ? "0" + std::to_string(n) : std::to_string(n);
  return std::u16string(s.begin(), s.end());
}

// True for an empty text as well.
bool allDigits(const std::u16string& s) {
  return std::all_of(s.begin(), s.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

// An empty text counts as blank, as does one of spaces and tabs only.
bool isBlank(const std::u16string& s) { return s.find_first_not_of(u" \t") == std::u16string::npos; }

}  // namespace

// Makes two passes over the script rows. The first finds the row that starts each chain, because a
// chained row's ignition depends on a row that may come later in the table; the second writes one
// line per row in table order.
int Vey_show::firingTable(U_val* out) {
  U_val csv = U_val::newArray();
  csv.getArrayZ()->push(U::read(kFiringHeader));
  U_array* rows = tables_.session(Vey_tables::KindScript)->rowStore()->rows();
  U_map* parts = tables_.dataMap()->mapAtKey(S::partNumbers.get());
  U_map* positions = tables_.dataMap()->mapAtKey(S::positionsMap.get());
  // When the setting is on, the price of the whole part is written instead of one device's share.
  const bool perDevice = !app_->perUserSettingValue(S::interpretChainPricesAsPerShell.get()).isTruthy();
  // Gives null when the show has no parts map or the row no part number, so the code below reads
  // the part through helpers that accept null or tests it first.
  auto partOf = [&](U_map* row) -> U_map* {
    U_val number = row->valAtKey(S::partNumber.get());
    return parts && number.isDefined() ? parts->mapAtKey(number) : nullptr;
  };

  // Each chain's first row (earliest, then smaller sid) sets its ignition.
  struct First {
    int32_t time, sid;
    U_map* row;
  };
  std::map<int32_t, First> chains;
  for (uint32_t i = 0; rows && i < rows->length(); ++i) {
    U_map* row = rows->mapAtIndexZ(i);
    int32_t chain = 0, sid = 0, time = 0;
    // A row needs both a chain reference and a sid to stand as a chain's first row; a missing time
    // counts as 0.
    if (!row || !intAt(row, S::chainRef.get(), &chain) || !intAt(row, S::sid.get(), &sid)) continue;
    intAt(row, S::actionTime.get(), &time);
    auto it = chains.find(chain);
    // Rows at 5000 ms with sids 9 and 4 give the row with sid 4, whichever comes first in the
    // table, so reordering the rows does not change the export.
    if (it == chains.end() || time < it->second.time || (time == it->second.time && sid < it->second.sid))
      chains[chain] = {time, sid, row};
  }

  U_val customTemplate, defaultModuleType;
  settings_.perShowSettingValue(S::customModuleRailAddressTemplate.get(), &customTemplate);
  settings_.perShowSettingValue(S::defaultModuleType.get(), &defaultModuleType);
  Vey_addresser* addresser = app_->addresser();
  Vey_rackFunctions* functions = app_->rackFunctions();
  const bool decimalComma = app_->decimalMarkIsComma();
  // A cake's or candle's description that reads gets its duration in front
  // ("2.5s "), for software that shows how long the effect lasts.
  auto animationDescription = [&](U_map* part, int32_t durationMs) {
    std::u16string vdl = textAt(part, S::vdl.get());
    U_symbol* type = part ? part->symbolAtKey(S::partType.get()) : nullptr;
    // The description comes back unchanged when it is empty, when the part is neither cake nor
    // candle, or when no template can be read from it.
    if (vdl.empty() || !functions || (type != S::cake.get() && type != S::candle.get()) ||
        !functions->newPartTemplateFromInputDescription(vdl.c_str(), decimalComma).isMap())
      return vdl;
    // 2500 ms becomes 2.5 after scaling and rounding to two decimals.
    U_val seconds(false, U_string::newFormatNumber(U_math::roundToDecimals(durationMs * 0.001, 2)));
    return std::u16string(seconds.getWcsPermissive()) + u"s " + vdl;
  };

  for (uint32_t i = 0; rows && i < rows->length(); ++i) {
    U_map* row = rows->mapAtIndexZ(i);
    if (!row) continue;
    U_map* part = partOf(row);
    int32_t prefire = 0, actionTime = 0, chain = 0;
    intAt(part, S::internalDelay.get(), &prefire);
    bool hasTime = intAt(row, S::actionTime.get(), &actionTime);
    int64_t ignition = 0;
    // Every row of a chain gets the same ignition: the first row's time less the prefire of that
    // first row's own part, which may differ from this row's part. A chain that gave no first row
    // above falls through to the unchained case.
    if (intAt(row, S::chainRef.get(), &chain) && chains.count(chain)) {
      const First& first = chains[chain];
      int32_t firstPrefire = 0;
      intAt(partOf(first.row), S::internalDelay.get(), &firstPrefire);
      ignition = std::max<int64_t>(int64_t(first.time) - firstPrefire, 0);
    } else if (hasTime) {
      // An unchained row at 10000 ms with a prefire of 2000 and an external delay of 500 ignites
      // at 7500. Sums are made in 64 bits, and an ignition before the show's start is held at 0.
      int32_t external = 0;
      intAt(row, S::externalDelay.get(), &external);
      ignition = std::max<int64_t>(int64_t(actionTime) - prefire - external, 0);
    }
    int32_t devices = 0;
    if (part) {
      devices = 1;
      intAt(part, S::numDevices.get(), &devices);
      devices = std::min(devices, 1);
    }
    std::u16string positionName = textAt(row, S::position.get());
    U_map* position =
        positions && !positionName.empty() ? positions->mapAtKey(row->valAtKey(S::position.get())) : nullptr;
    double size = 0;
    // A size of 0 counts as not given and leaves the caliber blank.
    bool hasSize = part && part->doubleAtKeyPermissive(S::size.get(), &size) == Ok && size != 0;
    // Only the tilt reaches the Angles column, and a tilt of zero is written as blank.
    double pan = 0, tilt = 0, spin = 0;
    Vey_functions::panTiltSpinFromRow(row, &pan, &tilt, &spin);

    // The address template decides which parts are hexadecimal.
    U_symbol* moduleType = row->symbolAtKey(S::moduleType.get());
    // A custom module uses the show's own template, or Z-#50 when that is undefined or empty. For
    // other rows the later assignment wins: the row's module type goes before the show's default
    // module type, which goes before the built-in template.
    std::u16string addressTemplate;
    if (moduleType == S::custom_module.get()) {
      const char16_t* custom = customTemplate.getWcsPermissive();
      addressTemplate = custom && *custom ? custom : u"Z-#50";
    } else {
      addressTemplate = u"#9999-#32";
      U_symbol* fallback = defaultModuleType.isDefined() ? defaultModuleType.toSymbol() : nullptr;
      if (const char16_t* rat = fallback ? addresser->railAddressTemplateOfModuleType(fallback) : nullptr)
        addressTemplate = rat;
      if (const char16_t* rat = moduleType ? addresser->railAddressTemplateOfModuleType(moduleType) : nullptr)
        addressTemplate = rat;
    }
    Vey_functions::Vey_hexParts hex = Vey_functions::hexPartsOfTemplate(addressTemplate.c_str());
    std::u16string rail = textAt(row, S::railAddress.get());
    std::u16string module, slat;
    if (!isBlank(rail)) {
      // Split at the first dash: 12-3 gives module 12 and slat 3, and A-1-2 gives module A and
      // slat 1-2. Without a dash the whole text is the module and the slat stays empty. A part
      // that the template marks as hexadecimal gets a $ in front.
      size_t dash = rail.find(u'-');
      module = (hex.module ? u"$" : u"") + rail.substr(0, dash);
      if (dash != std::u16string::npos) slat = (hex.slat ? u"$" : u"") + rail.substr(dash + 1);
    }
    std::u16string pin = textAt(row, S::pinAddress.get());
    // The blank test comes before the prefix, so that an unset pin does not turn into a lone $.
    if (!isBlank(pin) && hex.pin) pin = u"$" + pin;
    if (isBlank(pin)) pin.clear();
    double price = 0;
    bool hasPrice = pricePerDevice(part, perDevice, &price);
    U_val partNumber = row->valAtKey(S::partNumber.get());

    // Must stay in the order of kFiringHeader. The device delay is what remains of the row's time
    // after ignition and prefire. For the unchained example, 10000 - 7500 - 2000 gives back the
    // external delay of 500. In a chain ignited at 8000, a row at 11000 with a prefire of 2000 has
    // a delay of 1000.
    Cells cells = {
        text(u"FIRING_DATA_ROW"),
        empty(),
        seconds(ignition),
        formatted(u"~p", U_val(devices)),
        seconds(effectiveDuration(row, part)),
        text(position ? coordinatesText(position->valAtKey(S::coordinates.get())) : u""),
        row->containsKey(S::chainRef.get()) ? formatted(u"~p", row->valAtKey(S::chainRef.get())) : empty(),
        text(textAt(row, S::lockout.get())),
        seconds(std::max<int64_t>(int64_t(actionTime) - ignition - prefire, 0)),
        seconds(prefire),
        text(textAt(part, S::description.get())),
        hasSize ? U_val(false, K_string::newFormatTypedMicrons(size)) : empty(),
        categoryOf(part),
        tilt != 0 ? formatted(u"~p", U_val(U_math::roundToDecimals(tilt, 2))) : empty(),
        text(positionName),
        text(animationDescription(part, effectiveDuration(row, part))),
        text(textAt(row, S::moduleType.get())),
        text(module),
        text(slat),
        text(pin),
        text(textAt(row, S::scriptNotes.get())),
        partNumber.isSymbol() ? text(partNumber.getWcsPermissive()) : empty(),
        text(textAt(part, S::manufacturerPartNumber.get())),
        empty(),
        text(textAt(part, S::stdLocation.get())),
        empty(),
        hasPrice ? formatted(u"~p", U_val(price)) : empty(),
        empty(),
        text(textAt(row, S::track.get())),
    };
    csv.getArrayZ()->push(rowOf(cells));
  }
  *out = csv;
  return Ok;
}

// Works in three stages: rows are gathered into buckets, each bucket finds its first row and time
// span, and the buckets are sorted by time and written as one cue each. Most cells come from the
// bucket's first row; quantity, price and angles also take account of the others. The flag decides
// whether a chain is counted as one unit or by its rows, and which unit price is asked for.
int Vey_show::cueTable(U_val* out, bool chainsCountAsOneUnit) {
  U_val csv = U_val::newArray();
  csv.getArrayZ()->push(U::read(kCueHeader));
  U_array* rows = tables_.session(Vey_tables::KindScript)->rowStore()->rows();
  U_map* parts = tables_.dataMap()->mapAtKey(S::partNumbers.get());
  Vey_addresser* addresser = app_->addresser();
  auto partOf = [&](U_map* row) -> U_map* {
    U_val number = row->valAtKey(S::partNumber.get());
    return parts && number.isDefined() ? parts->mapAtKey(number) : nullptr;
  };
  auto timeOf = [](U_map* row) {
    int32_t t = -1;
    intAt(row, S::actionTime.get(), &t);
    // The cast turns -1 into the largest value, and any other negative time also lands after the
    // positive ones.
    return uint32_t(t);  // a row without a time counts as the latest
  };

  // The row pointers are borrowed from the script's row store and serve only while this export
  // runs.
  struct Bucket {
    bool chain = false;
    std::vector<U_map*> rows;
    U_map* first = nullptr;
    uint32_t time = 0, span = 0;
  };
  std::vector<Bucket> buckets;
  // Both maps keep an index and not a pointer, because the vector may move its buckets as it
  // grows.
  std::map<int32_t, size_t> chainBuckets;
  std::map<std::u16string, size_t> keyBuckets;
  for (uint32_t i = 0; rows && i < rows->length(); ++i) {
    U_map* row = rows->mapAtIndexZ(i);
    if (!row) continue;
    int32_t chain = 0;
    size_t index;
    // A chain reference of 0 counts as no chain here.
    if (intAt(row, S::chainRef.get(), &chain) && chain != 0) {
      auto it = chainBuckets.find(chain);
      if (it == chainBuckets.end()) {
        it = chainBuckets.emplace(chain, buckets.size()).first;
        buckets.push_back({});
        buckets.back().chain = true;
      }
      index = it->second;
    } else {
      int32_t time = -1;
      intAt(row, S::actionTime.get(), &time);
      // Time, rail, pin, part number and position must all agree for rows to share a cue. Two rows
      // at 5000 ms with the same address, part and position become one cue of quantity 2; a
      // different pin makes two cues. Rows without a time use -1 and so can share a cue with each
      // other.
      U_val key = U_val::newFormatted(
          u"~p~s##~s##~s##~s",
          {U_val(time), text(textAt(row, S::railAddress.get())), text(textAt(row, S::pinAddress.get())),
           row->valAtKey(S::partNumber.get()), row->valAtKey(S::position.get())});
      auto it = keyBuckets.find(key.getWcsPermissive());
      if (it == keyBuckets.end()) {
        it = keyBuckets.emplace(key.getWcsPermissive(), buckets.size()).first;
        buckets.push_back({});
      }
      index = it->second;
    }
    buckets[index].rows.push_back(row);
  }
  for (Bucket& b : buckets) {
    uint32_t lo = UINT32_MAX, hi = 0;
    for (U_map* row : b.rows) {
      uint32_t t = timeOf(row);
      // The test for an unset first row is needed because a row without a time equals the starting
      // value of lo and would not count as earlier. On equal times the row that comes first in the
      // table stays.
      if (!b.first || t < lo) {
        b.first = row;
        lo = t;
      }
      hi = std::max(hi, t);
    }
    b.time = lo;
    // Chain rows at 5000, 5300 and 5900 ms give a span of 900.
    b.span = hi - lo;
  }
  // Stable, so cues at the same time keep the order in which their first-seen rows stand in the
  // table.
  std::stable_sort(buckets.begin(), buckets.end(), [](const Bucket& a, const Bucket& b) { return a.time < b.time; });

  // Counted from 0 in sorted order, so the numbers follow time and not the table.
  int cueIndex = 0;
  for (const Bucket& b : buckets) {
    U_map* row = b.first;
    U_map* part = partOf(row);
    int32_t actionTime = 0;
    intAt(row, S::actionTime.get(), &actionTime);
    // Milliseconds are turned into a number of frames first, and that into hours, minutes, seconds
    // and frames.
    auto smpte = [](int32_t ms, uint32_t* h, uint32_t* m, uint32_t* s, uint32_t* f) {
      int64_t frames = 0;
      Vey_showFunctions::msToTimeUnitCount(&frames, ms, 1);
      Vey_showFunctions::framesToSmpte(h, m, s, f, 1, frames);
    };
    uint32_t h = 0, m = 0, s = 0, f = 0;
    smpte(actionTime, &h, &m, &s, &f);

    int32_t duration = 0;
    intAt(row, S::duration.get(), &duration);
    // The later source wins: the row's own duration, then the span for a chain of several rows,
    // then the part's duration for an effect that is not chained.
    if (b.chain && b.rows.size() > 1) duration = int32_t(b.span);
    if (part &&
        !Vey_represented::isNonEffectOrChained(part->symbolAtKey(S::partType.get()), row->valAtKey(S::chainRef.get())))
      intAt(part, S::duration.get(), &duration);
    uint32_t dh = 0, dm = 0, ds = 0, df = 0;
    smpte(duration, &dh, &dm, &ds, &df);

    int32_t prefire = 0;
    intAt(part, S::internalDelay.get(), &prefire);
    U_symbol* controller = addresser->controllerTypeOfModuleType(row->symbolAtKey(S::moduleType.get()), nullptr);
    const bool pyrodigital = controller == S::pyrodigital.get();
    std::u16string rail = textAt(row, S::railAddress.get());
    std::u16string pin = textAt(row, S::pinAddress.get());
    std::u16string joined;
    if (pyrodigital && !rail.empty() && !pin.empty() && rail != u"error" && pin != u"error" && !isBlank(rail) &&
        !isBlank(pin)) {
      // The joined address is used only if it is exactly three hexadecimal digits, and is then put
      // in capitals: rail 1a and pin f give 1AF. Anything else leaves the ADDR column blank.
      std::u16string j = cut(rail + pin, 29);
      uint32_t hexValue = 0;
      if (j.size() == 3 && K_string::readHexInt(&hexValue, j.c_str()) == Ok) {
        for (char16_t& c : j)
          if (c >= u'a' && c <= u'z') c = char16_t(c - u'a' + u'A');
        joined = j;
      }
    }
    auto numberCell = [&](const std::u16string& t) {
      int32_t n = 0;
      // Pyrodigital rows leave MODULE and PIN blank, since their address goes into ADDR. For other
      // controllers the text must read strictly as a whole number no greater than 9999, or the
      // cell is blank.
      if (pyrodigital || K_string::readIntStrict(&n, t.c_str()) != Ok || n > 9999) return empty();
      return formatted(u"~p", U_val(n));
    };
    std::u16string lockout = textAt(row, S::lockout.get());
    double size = 0;
    // The cast drops the fraction, so 76.2 mm is written as 76. Without a part or a size the
    // caliber is 0.
    int caliberMm = part && part->doubleAtKeyPermissive(S::size.get(), &size) == Ok
                        ? int(K_string::metersFromMicrons(size) * 1000)
                        : 0;
    double price = 0;
    pricePerDevice(part, chainsCountAsOneUnit, &price);
    // A chain's price is the first row's unit price times its number of rows, so a chain of 5 at
    // 2.00 gives 10.00.
    if (b.chain) price *= double(b.rows.size());
    price = U_math::roundToDecimals(U_math::roundToDecimals(price, 2), 4);

    std::vector<double> angles;
    for (U_map* member : b.rows) {
      double pan = 0, tilt = 0, spin = 0, outPan = 0, outTilt = 0;
      Vey_functions::panTiltSpinFromRow(member, &pan, &tilt, &spin);
      U_dvec3 direction;
      U_math::directionFromPanTiltDegrees(direction, pan, tilt);
      // The tilt goes through a direction and back, so that pan and tilt pairs for the same
      // direction give one reading; if no angles come back, the row's own tilt is used.
      if (U_math::panTiltDegreesFromDirection(direction, outPan, outTilt) != Ok) outTilt = tilt;
      angles.push_back(U_string::convertAngleFromFormat(outTilt, 4));
    }
    // Sorted by value before the text is built, so the order of the rows does not affect it.
    // Angles of 15, -15 and 0 are written as -15-0-15.
    std::sort(angles.begin(), angles.end());
    std::u16string tiltText;
    for (double a : angles) {
      if (!tiltText.empty()) tiltText += u'-';
      // Halves round upward: 7.5 gives 8 and -7.5 gives -7.
      U_val angle = formatted(u"~p", U_val(int(std::floor(a + 0.5))));
      tiltText += angle.getWcsPermissive();
    }
    int quantity = b.chain && chainsCountAsOneUnit ? 1 : int(b.rows.size());

    // Must stay in the order of kCueHeader. Long texts are cut to a fixed number of UTF-16 units,
    // the prefire is capped at 99999, and a lockout that is longer than two characters or not all
    // digits is left blank instead of being shortened.
    Cells cells = {
        formatted(u"~p", U_val(cueIndex++)),
        text(twoDigits(h)),
        text(twoDigits(m)),
        text(twoDigits(s)),
        text(twoDigits(f)),
        text(cut(textAt(row, S::scriptNotes.get()), 128)),
        formatted(u"~p", U_val(std::min(prefire, 99999))),
        text(joined),
        text(controller ? cut(std::u16string(U_val(controller).getWcsPermissive()), 32) : u""),
        numberCell(rail),
        numberCell(pin),
        text(lockout.size() <= 2 && allDigits(lockout) ? lockout : u""),
        text(cut(textAt(row, S::position.get()), 10)),
        formatted(u"~p", U_val(quantity)),
        formatted(u"~p", U_val(caliberMm)),
        text(cut(textAt(part, S::partType.get()), 36)),
        text(twoDigits(ds) + twoDigits(df)),
        text(cut(textAt(part, S::description.get()), 128)),
        text(cut(textAt(row, S::partNumber.get()), 50)),
        text(cut(textAt(part, S::manufacturer.get()), 64)),
        formatted(u"~s", U_val(price)),
        empty(),
        empty(),
        empty(),
        empty(),
        empty(),
        empty(),
        text(cut(tiltText, 255)),
    };
    csv.getArrayZ()->push(rowOf(cells));
  }
  *out = csv;
  return Ok;
}
