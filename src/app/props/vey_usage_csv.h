// The usage table of a show for orders and quotas: assortments broken
// apart into the parts they hold.
#pragma once

#include "u/value/u_val.h"

namespace Vey_usageCsv {

// A new usage table from one of ["partNumber" "quantity"] then [number
// count] rows (texts): each assortment of [assortment [constituents]]
// replaced by its constituents, each counting the assortment's quantity
// once more, merged into a row the constituent already has (else a new row
// where the assortment stood). Rows that are no [number count] pair of
// texts stay as they are; a table without the header is copied.
U_val breakApartAssortments(U_array* usage, U_array* assortments);

}  // namespace Vey_usageCsv
