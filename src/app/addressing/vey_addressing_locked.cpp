// Collecting the addresses events already hold.
#include "app/addressing/vey_addressing_locked.h"

#include <algorithm>
#include <map>
#include <string>

#include "app/addressing/vey_addressing_pass.h"
#include "app/addressing/vey_firing_catalogue.h"
#include "app/addressing/vey_show_arithmetic.h"
#include "u/value/u_symbols.h"

namespace Vey_addressing {

namespace {

// Turns the address texts that rows already hold back into the rail and pin numbers the pass uses,
// and records them so that new rows stay off them. Both collectors go through forEachCollectedRow,
// which opens synthetic rows into their members and lets collectedAddressOfRow filter and read
// each one. lockedAddressMaps then adds the addresses to the shared usage maps, and
// lockedPinsInRailRange turns them into a sorted list of open rails. Both leave out chain
// followers, so a chain counts once, through its leader. Null and the empty symbol both mean none
// throughout.
bool isNone(U_symbol* s) { return !s || s == S::tx_empty.get(); }
const char16_t* textAt(U_map* row, U_symbol* key) {
  U_val v = row->valAtKey(key);
  const char16_t* text = v.isUndefined() ? nullptr : v.getWcsPermissive();
  return text ? text : u"";
}

// The rail text with the raise taken off its module; the text itself when
// the module does not read or lies below the raise.
std::u16string railTextWithoutRaise(const char16_t* text, const char16_t* templateText, uint32_t raise) {
  // Only the part before the first dash changes. With a raise of 20 and a two-digit module counted
  // from 1, 23-05 is module 22 from 0, is lowered to 2, written as 03, and becomes 03-05.
  std::u16string whole(text);
  if (raise == 0) return whole;
  Vey_functions::Vey_templateFieldInfo field;
  if (Vey_functions::railTemplateModuleInfo(templateText, &field) != Ok) return whole;
  const size_t dash = whole.find(u'-');
  const std::u16string moduleText = whole.substr(0, dash);
  uint32_t module = 0;
  bool letter = false;
  if (Vey_functions::parseAddressPartNumber(moduleText.c_str(), field.hex, field.oneBased, &module, &letter) != Ok ||
      module < raise)
    return whole;
  // Formatting a full rail number, module x 100, gives the module the template's own digits and
  // padding; the slat part this adds is cut off on the next line.
  std::u16string lowered = Vey_functions::formatRailNumber(uint64_t(module - raise) * 100, templateText);
  lowered = lowered.substr(0, lowered.find(u'-'));
  return dash == std::u16string::npos ? lowered : lowered + whole.substr(dash);
}

// A leader is mapped to its own sid and so is not a follower. Neither is a row without a readable
// sid or one missing from the map.
bool isFollower(U_map* chainLeaders, U_map* row) {
  int32_t sid = 0, leader = 0;
  return chainLeaders && row->valAtKey(S::sid.get()).intPermissive(&sid) == Ok &&
         chainLeaders->intAtKeyPermissive(sid, &leader) == Ok && leader != sid;
}

template <class Visit>
void forEachCollectedRow(const Vey_firingCatalogue& catalogue, const CollectorScope& scope, U_array* rows,
                         U_array* sortKeys, Visit visit) {
  auto visitRow = [&](U_map* row) {
    uint32_t rail = 0;
    int32_t pin = 0;
    if (collectedAddressOfRow(catalogue, scope, row, &rail, &pin) == Ok)
      visit(row, rail, pin, isFollower(scope.chainLeaders, row));
  };
  // A null rows array is treated as empty.
  for (uint32_t i = 0; rows && i < rows->length(); ++i) {
    const U_val entry = rows->valAtIndex(i);
    if (isOwnMemberRow(entry)) {
      visitRow(entry.getMapZ());
      continue;
    }
    U_val members(false, newMemberRows(entry, sortKeys));
    U_array* list = members.getArrayZ();
    for (uint32_t m = 0; m < list->length(); ++m) visitRow(list->valAtIndex(m).getMapZ());
  }
}

}  // namespace

// With an offset of 10, a section starting with #2 gives 20. The second character is read only
// once the first is known to be #, so an empty name gives 0.
uint32_t sectionModuleRaise(const Vey_firingCatalogue& catalogue, U_symbol* section, U_symbol* moduleType,
                            U_symbol* defaultController) {
  U_symbol* controller =
      const_cast<Vey_firingCatalogue&>(catalogue).controllerTypeOfModuleType(moduleType, defaultController);
  U_map* info = controller ? catalogue.controllers()->mapAtKey(controller) : nullptr;
  int32_t offset = 0;
  if (!info || info->intAtKeyPermissive(S::sectionModuleNumberOffset.get(), &offset) != Ok || offset <= 0) return 0;
  const char16_t* name = section ? U_val(section).getWcsPermissive() : nullptr;
  if (!name || name[0] != u'#' || name[1] < u'0' || name[1] > u'9') return 0;
  return uint32_t(offset) * uint32_t(name[1] - u'0');
}

int collectedAddressOfRow(const Vey_firingCatalogue& catalogue, const CollectorScope& scope, U_map* row,
                          uint32_t* outRail, int32_t* outPin) {
  int32_t flags = 0;
  // A missing or unreadable flag value leaves 0, which counts as unlocked. Bit 1 marks a locked
  // row.
  row->valAtKey(S::addressFlags.get()).intPermissive(&flags);
  if (scope.lockedOnly && !(flags & 1)) return 1;
  U_symbol* universe = row->symbolAtKey(S::universe.get());
  if (isNone(universe)) universe = scope.defaultUniverse;
  U_symbol* moduleType = row->symbolAtKey(S::moduleType.get());
  if (!moduleType) return 1;
  U_symbol* controller =
      const_cast<Vey_firingCatalogue&>(catalogue).controllerTypeOfModuleType(moduleType, scope.defaultController);
  // The universes match when both are none, whether null or the empty symbol, or when both are the
  // same symbol.
  if (isNone(universe) != isNone(scope.universe) || (!isNone(universe) && universe != scope.universe)) return 1;
  if (!controller || controller != scope.controller) return 1;
  const char16_t* t = catalogue.railAddressTemplate(scope.customTemplate, scope.defaultModuleType, moduleType, true);
  U_symbol* section = row->symbolAtKey(S::section.get());
  if (isNone(section)) section = scope.defaultSection;
  const uint32_t raise = sectionModuleRaise(catalogue, section, moduleType, scope.defaultController);
  // The raise must come off before the rail is read, or the row would be noted on a module the
  // pass does not mean by that number.
  const std::u16string railText = railTextWithoutRaise(textAt(row, S::railAddress.get()), t, raise);
  uint32_t rail = 0;
  if (Vey_functions::readRailNumber(railText.c_str(), t, &rail) != Ok) {
    // Without a dash in the template an unreadable rail falls back to rail 0 and the pin alone
    // decides; with a dash the row is rejected.
    if (Vey_functions::templateHasDash(t)) return 1;
    rail = 0;
  }
  int32_t pin = 0;
  if (Vey_functions::readPinNumber(textAt(row, S::pinAddress.get()), t, &pin) != Ok) return 1;
  *outRail = rail;
  *outPin = pin;
  return Ok;
}

int lockedAddressMaps(const Vey_firingCatalogue& catalogue, const CollectorScope& scope, U_array* rows,
                      AddressUsage* usage, int32_t* count) {
  // The counts are added to what usage already holds, so calling this twice over the same rows
  // would count them twice.
  forEachCollectedRow(catalogue, scope, rows, scope.sortKeys,
                      [&](U_map* row, uint32_t rail, int32_t pin, bool follower) {
                        if (follower) return;
                        ++usage->pinUseCount[Vey_functions::railPinKey(rail, uint32_t(pin))];
                        ++usage->railUseCount[rail];
                        noteUsedAddress(usage, row->symbolAtKey(S::moduleType.get()), rail, pin, U_val(true, row));
                        if (count) ++*count;
                      });
  return 0;
}

std::vector<uint32_t> lockedPinsInRailRange(const Vey_firingCatalogue& catalogue, const CollectorScope& scope,
                                            U_array* rows, uint32_t lowRail, int64_t highRail, int32_t slatsPerModule) {
  std::vector<uint32_t> open;
  std::map<uint32_t, bool> modulesSeen;
  // No sort keys are needed, since the order in which members are visited is lost in the final
  // sort.
  forEachCollectedRow(catalogue, scope, rows, nullptr, [&](U_map* row, uint32_t rail, int32_t, bool follower) {
    // The range includes lowRail but not highRail: with 100 and 300, rail 100 is taken and rail
    // 300 is not. The test is on the row's own rail, before openRail adds to the list.
    if (follower || rail < lowRail || (highRail >= 0 && int64_t(rail) >= highRail)) return;
    const char16_t* t = catalogue.railAddressTemplate(scope.customTemplate, scope.defaultModuleType,
                                                      row->symbolAtKey(S::moduleType.get()), true);
    // The same modulesSeen map is passed for every row, so openRail can tell which modules earlier
    // rows have brought in.
    openRail(&open, t, slatsPerModule, rail, &modulesSeen);
  });
  std::sort(open.begin(), open.end());
  return open;
}

}  // namespace Vey_addressing
