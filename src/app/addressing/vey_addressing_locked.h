// The addresses events already hold, which addressing keeps and never gives
// again: the locked rows of a universe and controller (and, for a run over a
// part of the script, the rows outside it), collected as used pins, rails
// and modules and as rails that new rows may fill.
//
// Addresses are read as the show writes them: a row in a numbered section
// ("#2 ...") of a controller with a section module offset has its module
// raised by that offset, which is taken off again here, so that the numbers
// compare with the ones the pass gives before formatting.
#pragma once

#include <cstdint>
#include <vector>

#include "app/addressing/vey_addressing_params.h"
#include "u/value/u_val.h"

class Vey_firingCatalogue;

namespace Vey_addressing {

// Where the collectors look and what they count.
struct CollectorScope {
  U_symbol* universe = nullptr;  // the universe and controller collected
  U_symbol* controller = nullptr;
  U_symbol* defaultController = nullptr;  // for module types without one
  U_symbol* defaultUniverse = nullptr;    // a row without universe
  U_symbol* defaultSection = nullptr;     // a row without section
  const char16_t* customTemplate = nullptr;
  U_symbol* defaultModuleType = nullptr;
  U_map* chainLeaders = nullptr;
  U_array* sortKeys = nullptr;  // orders a synthetic row's members
  bool lockedOnly = true;       // false: every row with a readable address
};

// The modules a section raises addresses by (offset x the section's digit);
// 0 for an unnumbered section or a controller without an offset.
uint32_t sectionModuleRaise(const Vey_firingCatalogue& catalogue, U_symbol* section, U_symbol* moduleType,
                            U_symbol* defaultController);

// Ok with the row's rail and pin as the pass numbers them (its section's
// raise taken off); 1 when the row is of another universe or controller, has
// no module type or an address that does not read.
int collectedAddressOfRow(const Vey_firingCatalogue& catalogue, const CollectorScope& scope, U_map* row,
                          uint32_t* outRail, int32_t* outPin);

// Notes the collected rows (chain followers only skipped) in the usage maps;
// *count (may be null) goes up per row noted. Always 0.
int lockedAddressMaps(const Vey_firingCatalogue& catalogue, const CollectorScope& scope, U_array* rows,
                      AddressUsage* usage, int32_t* count);
// The rails the collected rows open (the first rail of each module, with a
// slat template every later slat of it too) between lowRail and highRail
// (-1: no limit), ascending.
std::vector<uint32_t> lockedPinsInRailRange(const Vey_firingCatalogue& catalogue, const CollectorScope& scope,
                                            U_array* rows, uint32_t lowRail, int64_t highRail, int32_t slatsPerModule);

}  // namespace Vey_addressing
