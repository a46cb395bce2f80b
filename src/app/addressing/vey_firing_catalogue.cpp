// The firing-system catalogue: the shared maps read from the built-in texts,
// the lookups and choice lists over them, and the addresses and capacities
// of module types' templates.
#include "app/addressing/vey_firing_catalogue.h"

#include <cmath>
#include <string>
#include <string_view>

#include "k/text/k_number_text.h"
#include "u/text/u_char.h"
#include "u/text/u_reader.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

namespace {

#include "app/addressing/firing_catalogue.inc"

// Used by railAddressTemplate for a custom module whose own template is absent or empty, when the
// caller allows defaults.
constexpr const char16_t* kCustomDefaultTemplate = u"Z-#50";

// The maps, read on first use and kept for the program's life.
struct SharedMaps {
  U_map* controllers = nullptr;
  U_map* moduleTypes = nullptr;
  // The controllers no exporter writes scripts for, to true.
  U_map* unscripted = nullptr;
};
const SharedMaps& sharedMaps() {
  // The initialiser runs on the first call alone, so each text is parsed once and later calls
  // answer the same three maps.
  static const SharedMaps maps = [] {
    SharedMaps m;
    m.controllers = U::readMap(kControllersText);
    m.moduleTypes = U::readMap(kModuleTypesText);
    m.unscripted = U::readMap(kUnscriptedControllersText);
    // The texts are constants of the program: failing to read them is a
    // broken build.
    U_VERIFY(m.controllers && m.moduleTypes && m.unscripted);
    return m;
  }();
  return maps;
}

// The time units with a choice label, in no particular order.
struct TimeUnitLabel {
  // The constant's address, not its symbol, so get() runs when a label is looked up rather than
  // while the program's static data is being set up.
  const U_symbolConstant* unit;
  const char16_t* label;
};
// clang-format off
const TimeUnitLabel kTimeUnitLabels[] = {
    {&S::timeUnit10ths,               u"||10ths"},
    {&S::timeUnit100ths,              u"||100ths"},
    {&S::timeUnit24Fps,               u"||24 fps"},
    {&S::timeUnit25Fps,               u"||25 fps"},
    {&S::timeUnit2997Fps,             u"||29.97 fps"},
    {&S::timeUnit30Fps,               u"||30 fps"},
    {&S::timeUnitFiringSystemDefault, u"||Firing system default"},
};
// clang-format on
const char16_t* timeUnitLabel(U_symbol* unit) {
  // Null for no unit, for a unit outside the table and also for the firing-system default,
  // although the table lists it. timeUnitChoices relies on that: it skips units without a label
  // and offers the default when nothing else was found.
  for (const TimeUnitLabel& l : kTimeUnitLabels)
    if (unit && l.unit->get() == unit && unit != S::timeUnitFiringSystemDefault.get()) return l.label;
  return nullptr;
}

U_val newText(const char16_t* text) { return U_val(false, U_array::newStringFromWcs(text)); }
U_val newChoice(const U_val& value, const U_val& label) { return U_val::newArray({value, label}); }

// Out-of-range counts become -1, the capacity functions' mark for "none", and are not cut to the
// nearest limit: 3000000000 gives -1, not INT32_MAX.
int32_t clampedCapacity(int64_t n) { return n < 0 || n > INT32_MAX ? -1 : int32_t(n); }

std::u16string decimal(uint64_t n) {
  std::u16string out;
  for (char c : std::to_string(n)) out += char16_t(c);
  return out;
}

}  // namespace

// ---- Free functions ---------------------------------------------------------------------

Vey_pinGrid pinGridFromPinCount(uint32_t n) {
  Vey_pinGrid g;
  // Fewer than 16 pins stay in a single column numbered top to bottom: 12 gives 1 column of 12
  // rows, and 0 gives a column without rows.
  if (n < 16) return {1, int32_t(n), S::tblr.get()};
  const uint32_t d = uint32_t(std::floor(std::sqrt(double(n))));
  g.direction = S::lrtb.get();
  // The order of the tests decides the shape. A square comes first, so 36 becomes 6 by 6 and not
  // 12 by 3; then three rows (18 gives 6 by 3), then four rows (32 gives 8 by 4).
  if (uint64_t(d) * d == n) {
    g.columns = int32_t(d);
    g.rows = int32_t(d);
  } else if (n % 3 == 0) {
    g.columns = int32_t(n / 3);
    g.rows = 3;
  } else if (n % 4 == 0) {
    g.columns = int32_t(n / 4);
    // Counts that reach the next test divide by neither 3 nor 4, so near-squares such as 20, 30,
    // 42 and 56 have been taken already. The smallest that gets there is 110, drawn as 11 columns
    // of 10 rows.
    g.rows = 4;
  } else if (uint64_t(d) * (d + 1) == n) {
    g.columns = int32_t(d + 1);
    g.rows = int32_t(d);
  } else {
    // Replaces the whole grid, including the lrtb direction set above: 17 pins fit no rectangle
    // tried here and become one column of 17.
    g = {1, int32_t(n), S::tblr.get()};
  }
  return g;
}

bool blueprintExists(Vey_addressingShowApi* show, U_symbol* blueprint) {
  // Without a show or a blueprint the rows stay null, the loop does not run and the answer is
  // false. Names are matched by symbol identity, not by comparing text.
  U_array* rows = show && blueprint ? show->blueprintRows() : nullptr;
  for (uint32_t i = 0; rows && i < rows->length(); ++i) {
    U_val row = rows->valAtIndex(i);
    if (row.isMap() && row.getMapZ()->symbolAtKey(S::blueprint.get()) == blueprint) return true;
  }
  return false;
}

// ---- Construction and lookups ---------------------------------------------------------------

Vey_firingCatalogue::Vey_firingCatalogue() {
  const SharedMaps& maps = sharedMaps();
  controllers_ = maps.controllers;
  moduleTypes_ = maps.moduleTypes;
  // Both increments are matched by the releases in the destructor. The unscripted map gets no
  // reference here, since controllerChoices reads it straight from the shared maps.
  ++controllers_->refCount_;
  ++moduleTypes_->refCount_;
}

Vey_firingCatalogue::~Vey_firingCatalogue() {
  U_map::release(controllers_);
  U_map::release(moduleTypes_);
}

U_symbol* Vey_firingCatalogue::controllerTypeOfModuleType(U_symbol* moduleType, U_symbol* fallback) {
  return controllerOf(moduleType, fallback);
}

// Three outcomes: null for a null or unknown module type, the module type's own controller when it
// names one, and the fallback when it is known but tied to no controller. The fallback therefore
// never hides an unknown module type.
U_symbol* Vey_firingCatalogue::controllerOf(U_symbol* moduleType, U_symbol* fallback) const {
  U_map* info = moduleType ? moduleTypes_->mapAtKey(moduleType) : nullptr;
  if (!info) return nullptr;
  return info->containsKey(S::controllerType.get()) ? info->symbolAtKey(S::controllerType.get()) : fallback;
}

U_val Vey_firingCatalogue::defaultTimeUnitOfController(U_symbol* controller) const {
  U_map* info = controller ? controllers_->mapAtKey(controller) : nullptr;
  // Undefined when the controller is null or not in the catalogue.
  return info ? info->valAtKey(S::defaultTimeUnit.get()) : U_val();
}

const char16_t* Vey_firingCatalogue::railAddressTemplateOfController(U_symbol* controller) {
  if (!controller) return nullptr;
  // The first module type of the controller in map order decides. If that one has no template the
  // answer is null; the search does not go on to its siblings.
  for (U_mapIterator it = moduleTypes_->begin(); !it.atEnd(); it.next()) {
    U_map* info = nullptr;
    if (it.getMapValue(&info) == Ok && info->symbolAtKey(S::controllerType.get()) == controller)
      return info->wcsAtKey(S::rat.get());
  }
  return nullptr;
}

// Answers null instead of a default when the module type is unknown or has no template;
// railAddressTemplate is the variant that falls back.
const char16_t* Vey_firingCatalogue::railAddressTemplateOfModuleType(U_symbol* moduleType) {
  U_map* info = moduleType ? moduleTypes_->mapAtKey(moduleType) : nullptr;
  return info ? info->wcsAtKey(S::rat.get()) : nullptr;
}

U_map* Vey_firingCatalogue::moduleTypeInfoFromName(const char16_t* text) const {
  U_symbol* key = nullptr;
  return moduleTypeFromName(&key, text) == Ok ? moduleTypes_->mapAtKey(key) : nullptr;
}

// Answers 1 for a null text or an unknown name and leaves *out as it was. nextRailAddress counts
// on this: its symbol starts as null and stays null for an unknown name.
int Vey_firingCatalogue::moduleTypeFromName(U_symbol** out, const char16_t* text) const {
  if (!text) return 1;
  // Compared by name, so that no text a user typed is interned.
  for (U_mapIterator it = moduleTypes_->begin(); !it.atEnd(); it.next()) {
    U_val key = it.getKey();
    const char16_t* name = key.getWcsPermissive();
    // The string_view makes this a comparison of the characters, exact in case and length;
    // comparing the two pointers directly would compare addresses.
    if (key.isSymbol() && name && std::u16string_view(name) == text) {
      *out = key.getSymbolZ();
      return Ok;
    }
  }
  return 1;
}

U_symbol* Vey_firingCatalogue::pyrodigitalModuleTypeFromFrameRateCode(int code) {
  switch (code) {
    case 1: return S::pyrodigital_fm_30fps.get();
    case 2: return S::pyrodigital_fm_2997fps.get();
    case 3: return S::pyrodigital_fm_25fps.get();
    case 4: return S::pyrodigital_fm_24fps.get();
    default: return nullptr;
  }
}

int Vey_firingCatalogue::controllerFileInfo(U_symbol* controller, U_val* outName, U_val* outFullyAutoExtension,
                                            U_val* outSemiAutoExtension) const {
  // An unknown controller answers 1 before any of the three out values is written.
  U_map* info = controller ? controllers_->mapAtKey(controller) : nullptr;
  if (!info) return 1;
  *outName = newText(info->wcsAtKey(S::capitalName.get()));
  *outFullyAutoExtension = newText(info->wcsAtKey(S::fullyAutoFilenameExtension.get()));
  // A controller without a semi-automatic extension gives undefined here, not an empty text.
  const char16_t* semi = info->wcsAtKey(S::semiAutoFilenameExtension.get());
  *outSemiAutoExtension = semi ? newText(semi) : U_val();
  return Ok;
}

int Vey_firingCatalogue::filenameExtensionOfModuleType(U_symbol* moduleType, U_val* out) const {
  U_map* info = moduleType ? moduleTypes_->mapAtKey(moduleType) : nullptr;
  if (!info) return 1;
  // A known module type without an extension still answers Ok, and *out keeps what it held, so the
  // caller should set it to a sensible value beforehand.
  if (const char16_t* extension = info->wcsAtKey(S::filenameExtension.get())) *out = newText(extension);
  return Ok;
}

U_map* Vey_firingCatalogue::newHexTemplateModuleTypeMap() const {
  U_map* out = new U_map();
  for (U_mapIterator it = moduleTypes_->begin(); !it.atEnd(); it.next()) {
    U_map* info = nullptr;
    const char16_t* rat = it.getMapValue(&info) == Ok ? info->wcsAtKey(S::rat.get()) : nullptr;
    // Module types with a template get true or false by whether it holds "$"; those without one
    // get no entry at all. The map is new and belongs to the caller.
    if (rat) out->setAtKey(it.getKey(), U_val(std::u16string_view(rat).find(u'$') != std::u16string_view::npos));
  }
  return out;
}

// ---- Choice lists ---------------------------------------------------------------------------------

U_val Vey_firingCatalogue::controllerChoices() const {
  U_val choices = U_val::newArray();
  U_map* unscripted = sharedMaps().unscripted;
  for (U_mapIterator it = controllers_->begin(); !it.atEnd(); it.next()) {
    U_map* info = nullptr;
    // Being a key of the unscripted map is enough to leave a controller out; the value stored
    // there is not looked at.
    if (it.getMapValue(&info) != Ok || unscripted->containsKey(it.getKey())) continue;
    choices.push(newChoice(it.getKey(), info->valAtKey(S::capitalName.get())));
  }
  return choices;
}

U_val Vey_firingCatalogue::moduleTypeChoices(U_symbol* controller) const {
  U_val choices = U_val::newArray();
  for (U_mapIterator it = moduleTypes_->begin(); !it.atEnd(); it.next()) {
    U_map* info = nullptr;
    if (it.getMapValue(&info) != Ok) continue;
    // A null controller lists every module type. With a controller given, a module type that names
    // none is still offered, which agrees with controllerOf treating such a type as belonging to
    // the fallback controller.
    if (controller && info->containsKey(S::controllerType.get()) &&
        info->symbolAtKey(S::controllerType.get()) != controller)
      continue;
    choices.push(newChoice(it.getKey(), info->valAtKey(S::capitalName.get())));
  }
  return choices;
}

U_val Vey_firingCatalogue::timeUnitChoices(U_symbol* controller) const {
  U_val choices = U_val::newArray();
  // Several module types of one controller can share a time unit; this map keeps each unit to one
  // choice, at the place where it was first met.
  U_map* seen = new U_map();
  // A null controller skips the loop, so the result is the single default choice added at the end.
  for (U_mapIterator it = moduleTypes_->begin(); controller && !it.atEnd(); it.next()) {
    U_map* info = nullptr;
    if (it.getMapValue(&info) != Ok || info->symbolAtKey(S::controllerType.get()) != controller) continue;
    U_symbol* unit = info->symbolAtKey(S::timeUnit.get());
    const char16_t* label = timeUnitLabel(unit);
    // The label is tested first, which also stops a null unit, since timeUnitLabel answers null
    // for it before seen is asked.
    if (!label || seen->containsKey(unit)) continue;
    seen->setAtKey(unit, U_val(true));
    choices.push(newChoice(U_val(unit), U_val(label)));
  }
  U_map::release(seen);
  // Keeps the list from being empty: a controller whose module types have no labelled unit gets
  // the firing-system default as its one choice.
  if (choices.length() == 0)
    choices.push(newChoice(U_val(S::timeUnitFiringSystemDefault.get()), U_val(u"||Firing system default")));
  return choices;
}

U_val Vey_firingCatalogue::addressingBlueprintChoices(Vey_addressingShowApi* show) const {
  return show ? show->newBlueprintChoices(S::addressing.get()) : U_val();
}

// ---- Templates and addresses ----------------------------------------------------------------------

const char16_t* Vey_firingCatalogue::railAddressTemplate(const char16_t* customTemplate, U_symbol* defaultModuleType,
                                                         U_symbol* moduleType, bool allowDefault) const {
  if (moduleType && moduleType == S::custom_module.get()) {
    // A custom module is settled in this branch and does not reach the catalogue's map. An empty
    // template counts as none.
    if (customTemplate && *customTemplate) return customTemplate;
    return allowDefault ? kCustomDefaultTemplate : nullptr;
  }
  U_map* info = moduleType ? moduleTypes_->mapAtKey(moduleType) : nullptr;
  // Order of preference: the module type's own template, then that of the show's default module
  // type, then the general default. With allowDefault false the last two are skipped and null is
  // answered.
  if (const char16_t* rat = info ? info->wcsAtKey(S::rat.get()) : nullptr) return rat;
  if (!allowDefault) return nullptr;
  U_map* fallback = defaultModuleType ? moduleTypes_->mapAtKey(defaultModuleType) : nullptr;
  const char16_t* rat = fallback ? fallback->wcsAtKey(S::rat.get()) : nullptr;
  return rat ? rat : Vey_functions::kDefaultRailAddressTemplate;
}

const char16_t* Vey_firingCatalogue::resolvedTemplate(const char16_t* customTemplate, U_symbol* defaultModuleType,
                                                      U_symbol* moduleType) const {
  // With defaults allowed each path ends in a template, so the callers below use the result
  // without testing it for null.
  return railAddressTemplate(customTemplate, defaultModuleType, moduleType, true);
}

int Vey_firingCatalogue::readRailAndPinAddress(const char16_t* customTemplate, U_symbol* defaultModuleType,
                                               U_symbol* moduleType, const char16_t* railText, const char16_t* pinText,
                                               uint32_t* outRail, int32_t* outPin, const char16_t** outTemplate) const {
  // The out values are written after both parts have been read, so a failure leaves all of them
  // untouched.
  if (!moduleType) return 1;
  const char16_t* t = resolvedTemplate(customTemplate, defaultModuleType, moduleType);
  uint32_t rail = 0;
  if (Vey_functions::readRailNumber(railText ? railText : u"", t, &rail) != Ok) {
    // In a one-field template the whole address is the pin, so an unreadable or absent rail is
    // accepted as rail 0. With more fields the rail is needed and the read fails.
    if (Vey_functions::templateFieldCount(t) != 1) return 1;
    rail = 0;
  }
  int32_t pin = 0;
  if (Vey_functions::readPinNumber(pinText ? pinText : u"", t, &pin) != Ok) return 1;
  *outRail = rail;
  *outPin = pin;
  // Optional. The pointer can be customTemplate itself, so it must not be kept longer than the
  // caller's own text.
  if (outTemplate) *outTemplate = t;
  return Ok;
}

int Vey_firingCatalogue::railNumPinColumnsAndRailNumPinRowsAndRailNumPinsFromRatAndModuleType(
    Vey_pinGrid* outGrid, int32_t* outPinsPerRail, const char16_t* rat, U_symbol* moduleType,
    U_symbol* controller) const {
  // May be -1 when the template gives no pin count. That value goes out through outPinsPerRail as
  // it is, and the method still answers Ok.
  int32_t pins = numPinsPerRailFromRat(rat);
  Vey_pinGrid grid;
  U_map* info = moduleType ? moduleTypes_->mapAtKey(moduleType) : nullptr;
  if (moduleType && moduleType == S::custom_module.get()) {
    // A missing count is turned into 0 before the cast; -1 as unsigned would ask for a grid of
    // 4294967295 pins.
    grid = pinGridFromPinCount(uint32_t(pins < 0 ? 0 : pins));
    U_map* base = controller ? controllers_->mapAtKey(controller) : nullptr;
    if (base) {
      // These starting values stand when the controller lacks the keys. -1 equals what
      // numSlatsPerModuleFromRat answers for templates without a slat field, so two modules
      // without slats match; 0 pins matches no template that has pins.
      int32_t baseSlats = -1, basePins = 0;
      base->intAtKeyPermissive(S::customBaseClassSlatsPerModuleOrMinusOne.get(), &baseSlats);
      base->intAtKeyPermissive(S::customBaseClassPinsPerRail.get(), &basePins);
      // A custom module no larger than the controller's standard module is
      // drawn as one.
      if (numSlatsPerModuleFromRat(rat) == baseSlats && basePins >= pins) {
        // Starts from a fresh grid, so that a column or row count missing from the controller is
        // not filled by the one computed from the custom template.
        grid = Vey_pinGrid();
        base->intAtKeyPermissive(S::customBaseClassRailNumPinColumns.get(), &grid.columns);
        base->intAtKeyPermissive(S::customBaseClassRailNumPinRows.get(), &grid.rows);
        grid.direction = base->symbolAtKey(S::customBaseClassNumberingDirection.get());
        // The count follows the grid: a custom template for 10 pins on a controller whose standard
        // rail has 16, with equal slats, is reported as 16.
        pins = basePins;
      }
    }
  } else if (info) {
    // Built-in module types take the grid from the catalogue, while the pin count still comes from
    // the template passed in.
    info->intAtKeyPermissive(S::railNumPinColumns.get(), &grid.columns);
    info->intAtKeyPermissive(S::railNumPinRows.get(), &grid.rows);
    grid.direction = info->symbolAtKey(S::railNumberingDirection.get());
  } else {
    grid = pinGridFromPinCount(uint32_t(pins < 0 ? 0 : pins));
  }
  *outGrid = grid;
  *outPinsPerRail = pins;
  return Ok;
}

void Vey_firingCatalogue::formatAssignedAddress(U_symbol* section, U_symbol* moduleType, U_symbol* defaultController,
                                                const char16_t* templateText, uint32_t rail, int32_t pin,
                                                std::u16string* outRailText, std::u16string* outPinText) const {
  // The cast is needed because controllerTypeOfModuleType is not const; it forwards to
  // controllerOf, which is, so nothing changes. The default controller applies to a known module
  // type that names none; a null or unknown type gives null and no section offset.
  U_symbol* controller =
      const_cast<Vey_firingCatalogue*>(this)->controllerTypeOfModuleType(moduleType, defaultController);
  U_map* info = controller ? controllers_->mapAtKey(controller) : nullptr;
  int32_t offset = 0;
  // Stays 0 unless the section's name starts with "#" and a digit, and then the rail is formatted
  // without any shift.
  uint64_t sectionNumber = 0;
  if (info && info->intAtKeyPermissive(S::sectionModuleNumberOffset.get(), &offset) == Ok) {
    const char16_t* name = section ? U_val(section).getWcsPermissive() : nullptr;
    // Only the one digit after '#' counts: "#12" is section 1.
    if (name && name[0] == u'#' && name[1] >= u'0' && name[1] <= u'9') sectionNumber = uint64_t(name[1] - u'0');
  }
  // The rail holds the module number in its hundreds, so the shift is in whole modules and leaves
  // the slat alone. With offset 10, section "#2" and rail 305 the result is 305 + 100 * 10 * 2 =
  // 2305. The sum is taken in 64 bits so that a large rail does not wrap.
  const uint64_t raised = uint64_t(rail) + 100 * uint64_t(offset < 0 ? 0 : offset) * sectionNumber;
  *outRailText = Vey_functions::formatRailNumber(raised, templateText);
  *outPinText = Vey_functions::formatPinNumber(pin, templateText);
}

U_val Vey_firingCatalogue::railAddressAfterModules(Vey_addressingShowApi* show, const char16_t* railText, int32_t count,
                                                   const char16_t* moduleTypeName) const {
  // Without a show there is neither a custom template nor a default module type, and the template
  // is chosen from the module type's name alone or the general default.
  return nextRailAddress(show ? show->customModuleRailAddressTemplate() : nullptr,
                         show ? show->defaultModuleType() : nullptr, railText, count, moduleTypeName);
}

U_val Vey_firingCatalogue::nextRailAddress(const char16_t* custom, U_symbol* defaultModuleType,
                                           const char16_t* railText, int32_t count,
                                           const char16_t* moduleTypeName) const {
  U_symbol* moduleType = nullptr;
  // The result is ignored on purpose: an unknown name leaves moduleType null, and resolvedTemplate
  // then falls back to the default module type's template.
  moduleTypeFromName(&moduleType, moduleTypeName);
  const char16_t* t = resolvedTemplate(custom, defaultModuleType, moduleType);
  uint32_t rail = 0;
  // The text may be a full rail address or a module alone; the second reader is tried when the
  // first fails, and undefined is answered when both do.
  if (Vey_functions::readRailNumber(railText, t, &rail) != Ok &&
      Vey_functions::readModuleRailNumber(railText, t, &rail) != Ok)
    return U_val();
  // A count of 0 or less moves nothing: the rail is read and written back in the template's
  // format.
  if (count > 0) {
    const int fields = Vey_functions::templateFieldCount(t);
    // One-field templates have no module part to advance.
    if (fields != 2 && fields != 3) return U_val();
    // Dividing by 100 drops the slat, so the result is the start of a module: rail 305 with count
    // 2 gives module 5, rail 500. The sum is made in 64 bits before it is checked.
    const uint64_t module = uint64_t(rail / 100) + uint64_t(count);
    // The highest module is 42949671, the last one whose hundred slat values, 00 to 99, still fit
    // in 32 bits.
    if (module > (UINT32_MAX - 99) / 100) return U_val();
    rail = uint32_t(module * 100);
  }
  return newText(Vey_functions::formatRailNumber(rail, t).c_str());
}

namespace {

// The canonical key of a constraint word: a column key or a composite
// constraint key (module, slat and pin too when rackWords), ignoring case.
U_symbol* constraintKey(const std::u16string& word, U_array* columnKeys, bool rackWords) {
  static const char16_t* const kComposites[] = {
      u"chainNoChain", u"anglePlusMinusZero",  u"angleComposite",      u"flightOrNot", u"angleOrNot", u"rackPartNumber",
      u"rackCategory", u"rackCustomPartField", u"rackCustomRackField", u"rackType",    u"rackCluster"};
  // Column keys are tried before the composites, so a column with the same name as a composite
  // wins. The column's own symbol is answered, whatever case the user typed.
  for (uint32_t i = 0; columnKeys && i < columnKeys->length(); ++i) {
    U_symbol* key = columnKeys->symbolAtIndexZ(i);
    if (key && U_char::wcsCaseCompareAscii(key->name_, word.c_str()) == 0) return key;
  }
  // Interns the spelling in the table, not the typed word, so user text does not end up among the
  // symbols.
  for (const char16_t* key : kComposites)
    if (U_char::wcsCaseCompareAscii(key, word.c_str()) == 0) return U::internSymbol(key);
  if (rackWords)
    for (const char16_t* key : {u"module", u"slat", u"pin"})
      if (U_char::wcsCaseCompareAscii(key, word.c_str()) == 0) return U::internSymbol(key);
  return nullptr;
}

U_val constraintKeys(const char16_t* clause, U_array* columnKeys, bool rackWords, int32_t* pinNumber) {
  U_val keys = U_val::newArray();
  std::u16string text = clause ? clause : u"";
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find(u' ', at);
    // The last word runs to the end of the text; at then becomes one past the size, which ends the
    // loop.
    if (end == std::u16string::npos) end = text.size();
    std::u16string word = text.substr(at, end - at);
    at = end + 1;
    // Leading, doubled or trailing spaces yield empty words, which are passed over. Only the space
    // separates words.
    if (word.empty()) continue;
    int32_t n = 0;
    // Numbers are taken when the caller passes pinNumber, and the last of several wins. In the
    // other clauses a number is looked up like any word. Words that match no key are dropped
    // without an error: "3 rackType foo" with no such column gives pin number 3 and the one key
    // rackType.
    if (pinNumber && K_string::readIntStrictInRange(&n, word.c_str()) == Ok) {
      *pinNumber = n;
    } else if (U_symbol* key = constraintKey(word, columnKeys, rackWords)) {
      keys.getArrayZ()->pushSymbol(key);
    }
  }
  return keys;
}

}  // namespace

int Vey_firingCatalogue::parseConstraintClauses(Vey_constraintClauses* out, U_array* columnKeys, const char16_t* pin,
                                                const char16_t* slat, const char16_t* module,
                                                const char16_t* rack) const {
  // -1 stays when the pin clause holds no number. The other clauses pass no place for one, and
  // only the rack clause accepts module, slat and pin as words.
  out->pinNumber = -1;
  out->pin = constraintKeys(pin, columnKeys, false, &out->pinNumber);
  out->slat = constraintKeys(slat, columnKeys, false, nullptr);
  out->module = constraintKeys(module, columnKeys, false, nullptr);
  out->rack = constraintKeys(rack, columnKeys, true, nullptr);
  return Ok;
}

int Vey_firingCatalogue::pinKeyOfAddress(U_symbol** out, const char16_t* customTemplate, U_symbol* defaultModuleType,
                                         U_symbol* moduleType, const char16_t* railText,
                                         const char16_t* pinText) const {
  // The key is built from the numbers read, not from the typed texts, so texts that read as the
  // same rail and pin share one symbol: rail 305 and pin 4 give "305##4". On failure *out is
  // untouched.
  uint32_t rail = 0;
  int32_t pin = 0;
  if (readRailAndPinAddress(customTemplate, defaultModuleType, moduleType, railText, pinText, &rail, &pin, nullptr) !=
      Ok)
    return 1;
  *out = U::internSymbol((decimal(rail) + u"##" + decimal(uint64_t(pin))).c_str());
  return Ok;
}

Vey_functions::Vey_hexParts Vey_firingCatalogue::railAddressTemplateHexParts(U_symbol* moduleType,
                                                                             U_symbol* defaultModuleType,
                                                                             const char16_t* customTemplate) const {
  return Vey_functions::hexPartsOfTemplate(resolvedTemplate(customTemplate, defaultModuleType, moduleType));
}

// ---- Capacities ------------------------------------------------------------------------------------

int32_t Vey_firingCatalogue::ratFieldCapacity(const char16_t* rat, int k) {
  // k counts from 0. The lower bound matters to numPinsPerRailFromRat, which passes -1 when the
  // template has no fields.
  if (!rat || k < 0 || k >= Vey_functions::templateFieldCount(rat)) return -1;
  const char16_t* p = rat;
  // Moves p past k dashes to the start of the wanted field: for "Z-#50" and k = 1 it stops at
  // "#50".
  for (int skipped = 0; skipped < k; ++skipped) {
    while (*p && *p != u'-') ++p;
    if (!*p) return -1;
    ++p;
  }
  Vey_functions::Vey_templateFieldInfo info;
  if (Vey_functions::railTemplateModuleInfo(p, &info) != Ok) return -1;
  return clampedCapacity(int64_t(info.capacity));
}

int32_t Vey_firingCatalogue::numPinsPerRailFromRat(const char16_t* rat) {
  const int fields = Vey_functions::templateFieldCount(rat);
  // The pin is the last field whatever the number of fields, up to three; longer templates have no
  // known layout here and give -1.
  return fields > 3 ? -1 : ratFieldCapacity(rat, fields - 1);
}

int32_t Vey_firingCatalogue::numSlatsPerModuleFromRat(const char16_t* rat) {
  // Slats exist in three-field templates alone, as the middle field.
  return Vey_functions::templateFieldCount(rat) == 3 ? ratFieldCapacity(rat, 1) : -1;
}

int32_t Vey_firingCatalogue::moduleLimitFromRat(const char16_t* rat) {
  if (!rat || Vey_functions::templateFieldCount(rat) < 2) return -1;
  const int32_t modules = ratFieldCapacity(rat, 0);
  // A module field with a single possible value is reported as -1, the same as a template without
  // a module field.
  return modules == 1 ? -1 : modules;
}

int32_t Vey_firingCatalogue::lowestPinOfModuleType(U_symbol* moduleType, const char16_t* rat) const {
  U_map* info = moduleType && rat ? moduleTypes_->mapAtKey(moduleType) : nullptr;
  const int fields = info ? Vey_functions::templateFieldCount(rat) : 0;
  // Also the way out for a null template or an unknown module type, for which the field count was
  // set to 0.
  if (fields < 1 || fields > 3) return 0;
  const char16_t* field = rat;
  // Leaves field just after the last dash, or at the start when there is none, which is the pin
  // field.
  for (const char16_t* p = rat; *p; ++p)
    if (*p == u'-') field = p + 1;
  Vey_functions::Vey_templateFieldInfo pins;
  if (Vey_functions::railTemplateModuleInfo(field, &pins) != Ok || pins.oneBased || pins.letter || pins.hex) return 0;
  int32_t columns = 0, rows = 0;
  info->intAtKeyPermissive(S::railNumPinColumns.get(), &columns);
  info->intAtKeyPermissive(S::railNumPinRows.get(), &rows);
  // A decimal field counting from 0 with exactly one value more than the module has pins means
  // that pin 0 is not used: 16 columns by 2 rows with capacity 33 start at pin 1, with capacity 32
  // at pin 0. The product is made in 64 bits so that it cannot overflow.
  return columns > 0 && rows > 0 && int64_t(pins.capacity) == int64_t(columns) * rows + 1 ? 1 : 0;
}

int32_t Vey_firingCatalogue::numPinsPerModuleFromRat(const char16_t* rat) {
  switch (Vey_functions::templateFieldCount(rat)) {
    case 1: return ratFieldCapacity(rat, 0);
    case 2: return ratFieldCapacity(rat, 1);
    case 3: {
      const int32_t slats = ratFieldCapacity(rat, 1), pins = ratFieldCapacity(rat, 2);
      // The signs are tested before multiplying, since two missing capacities would otherwise give
      // -1 * -1 = 1 and pass for a real count. Otherwise 10 slats of 20 pins give 200.
      return slats < 0 || pins < 0 ? -1 : clampedCapacity(int64_t(slats) * pins);
    }
    default: return -1;
  }
}

int Vey_firingCatalogue::advanceRailToNextModule(int32_t* inOutPin, uint32_t* inOutRail, const char16_t* templateText) {
  const int fields = Vey_functions::templateFieldCount(templateText);
  // Templates without a module field cannot be advanced; here and at the limit below, rail and pin
  // keep their values.
  if (fields != 2 && fields != 3) return 1;
  // The same limit as in nextRailAddress, tested before the step: module 42949670 may still
  // advance, 42949671 may not. The step itself clears slat and pin, so rail 305 becomes 400 with
  // pin 0.
  if (*inOutRail / 100 >= (UINT32_MAX - 99) / 100) return 1;
  *inOutRail = (*inOutRail / 100) * 100 + 100;
  *inOutPin = 0;
  return Ok;
}
