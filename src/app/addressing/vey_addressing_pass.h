// The addressing pass: gives the event rows of one addressing group a rail
// and a pin, honouring locked addresses, sharing pins among rows the
// blueprint lets fire together, keeping chains on their leader's pin,
// opening slats and modules when the change-of rules demand, reaching back
// into rails opened earlier, and with racks putting each fired effect into a
// free tube of a fitting rack. Everything it learns goes into the record's
// maps and counters, so that the groups of one run continue one another.
#pragma once

#include <cstdint>

#include "app/addressing/vey_addressing_params.h"

class Vey_firingCatalogue;

namespace Vey_addressing {

// Runs the pass over p->rows; always 0. The catalogue formats the addresses.
int address(const Vey_firingCatalogue& catalogue, AddressingParams* p);

// Prunes racks that can take nothing more: for now it keeps every rack and
// says so in the log (not while self-tests run).
void removeFullRacks(U_array* racks);

// The rows an entry of a group list stands for: a synthetic row's members
// (k_originals) ordered by the key path, else the row itself; empty for
// anything else.
U_array* newMemberRows(const U_val& entry, U_array* sortKeys);
// Whether the entry stands for itself alone (a plain row, or a table's
// linked copy): its member rows are then the entry, without a list made.
bool isOwnMemberRow(const U_val& entry);

// Rails opened for rows: with a slat template every later slat of the rail's
// module as well. modulesSeen (may be null) opens each module once.
void openRail(std::vector<uint32_t>* openRails, const char16_t* templateText, int32_t slatsPerModule, uint32_t rail,
              std::map<uint32_t, bool>* modulesSeen);
// Records the first row of the module, rail and pin.
void noteUsedAddress(AddressUsage* usage, U_symbol* moduleType, uint32_t rail, int32_t pin, const U_val& row);

}  // namespace Vey_addressing
