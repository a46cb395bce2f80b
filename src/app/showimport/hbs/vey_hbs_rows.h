// Shows of the hbs design program as firing-script rows: the value tree of an
// hbs file (positions, groups of launched items, field chains) turned into a
// table of the common CSV script columns, which the show import then reads
// like any other script file. Also the two small rules the conversion uses:
// the prefire note cut from cake and candle names, and the default prefire
// of a shell by its caliber.
#pragma once

#include <string>

#include "app/addressing/vey_import_readers.h"
#include "u/value/u_val.h"

namespace Vey_showImport {

// The table (the 13-column header first, then one row of texts per launched
// item), or undefined when the value is missing. A tree without the expected
// rows gives the header alone. Parent indexes that do not name an earlier
// item (themselves, later items, out of range, not whole numbers) count as
// no parent.
U_val newShowRowsFromScriptCsv(const U_val& script);

// Cuts a prefire note ("2.3s PFT", "(2.3 pft)", ", 3.4s PFT") and the blanks
// left at the end: 0 when one was cut, 1 with the text unchanged.
int removePftNote(std::u16string* text);

// The prefire in seconds of an item without one of its own: 0 for anything
// but a shell; for a shell interpolated from its caliber (a text of metres,
// a blank and a display size, or a number of metres; 3 inches when missing
// or 0) and taken to the nearest 0.05 s.
void defaultShellPrefire(double* outSeconds, const U_val& caliber, U_symbol* partType);

// The import readers' sources with the hbs conversion in place.
class Vey_hbsImportSources : public Vey_functions::Vey_importSources {
 public:
  U_val newShowRowsFromScriptCsv(const U_val& script) override;
};

}  // namespace Vey_showImport
