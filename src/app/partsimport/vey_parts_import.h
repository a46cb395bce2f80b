// A parts table imported in one go: analysed as a parts import, its time
// units guessed where not given and converted, its part types emptied under
// the guess policy, and every data row completed from its description.
#pragma once

#include <cstdint>

#include "app/partsimport/vey_import_analysis.h"
#include "app/partsimport/vey_import_units.h"
#include "u/value/u_val.h"

class Vdl_builder;

namespace Vey_partsImport {

struct PartsImportOptions {
  int32_t prefireUnits = UnitsGuess;
  int32_t durationUnits = UnitsGuess;  // UnitsGuess: from the duration column
  int32_t partTypePolicy = PartTypeReadFromFile;
  int32_t targetCollectionId = 0;
  // Whether rows to skip (repeated or invalid part numbers) are completed too.
  bool completeSkipped = false;
};

// The options on an analysed table, in place: part types emptied under the
// guess policy, duration units guessed when not given, then the prefire and
// duration columns converted to seconds texts.
void applyImportOptions(U_array* rows, const ImportCsvInfo& info, const PartsImportOptions& options);

// Ok with the table prepared in place and *out filled; 1 when the table has
// no header row (nothing changed). host may be null.
int prepareImportedPartsTable(Vey_importAnalysisHost* host, Vdl_builder& builder, const PartsImportOptions& options,
                              U_val* table, ImportAnalysis* out);

}  // namespace Vey_partsImport
