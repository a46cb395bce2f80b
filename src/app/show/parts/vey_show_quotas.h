// The arithmetic of a show's quotas and assortments, apart from the tables
// that hold them: reading a quota CSV into whole quotas, finding the
// assortments of a parts collection (part XYZ with parts XYZ-1 and XYZ-0 or
// XYZ-2), sharing an assortment's quota among its constituents, and adding
// the constituents' quantities of a usage CSV back into their assortment.
// Status answers are Ok (0) or 1.
#pragma once

#include <cstdint>
#include <vector>

#include "u/value/u_val.h"

namespace Vey_quotas {

// The nearest whole number to the quantity, halves going up. 1 (output
// untouched) when the result is not finite or does not fit a signed 32-bit
// count.
int roundedQuota(int32_t* out, double quantity);

// The quantity of a CSV in the user's way of counting chains: when the two
// ways differ (the user counts devices and the CSV counts a chain as one
// unit, or the reverse) a device count above 0 multiplies (the user counts
// devices) or divides it; otherwise it stays.
double convertChainQuantity(double quantity, double numDevices, bool csvCountsChainsAsOneUnit, bool userCountsDevices);

// One part's quota read from a quota CSV.
struct QuotaEntry {
  U_symbol* partNumber = nullptr;
  int32_t quota = 0;
};

// Reads a quota CSV (header naming partNumber and quantity, letter case
// mattering; other columns ignored) into quotas, in row order. Rows without
// a part number or a readable quantity of 0 or more are skipped, and so are
// rows whose rounded quota does not fit a 32-bit count (logged once per
// call). numDevices maps part numbers to device counts (may be null).
// 1 (nothing read) for no rows, a missing column or a data row that is not
// an array.
int readQuotaCsv(std::vector<QuotaEntry>* out, U_array* csv, U_map* numDevices, bool csvCountsChainsAsOneUnit,
                 bool userCountsDevices);

// The shares of a quota among k constituents: constituent j (1-based) gets
// D(j) - D(j-1), with D(j) = floor(j * q / k) for j < k and D(k) = q,
// computed in 64 bits. Empty for k < 1.
std::vector<int64_t> assortmentShares(int64_t quota, int32_t k);

// A new array of [partNumber [constituent part numbers]] for the
// assortments among the rows (maps holding partNumber), in row order; the
// constituents are ordered by their text.
U_val newAssortments(U_array* partRows);

// Removes from a usage CSV (header with "quantity" as field 0 or 1) the rows
// of assortment constituents and adds their quantities to the row of their
// assortment, appending that row when there is none. 1 (CSV unchanged) for
// an empty CSV or a header without "quantity" in its first two fields.
int recombineAssortmentQuantities(U_array* csv, U_array* assortments);

}  // namespace Vey_quotas
