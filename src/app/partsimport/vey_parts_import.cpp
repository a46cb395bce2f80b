// Parts tables imported in one go.
#include "app/partsimport/vey_parts_import.h"

#include "app/partsimport/vey_import_completion.h"
#include "app/partsimport/vey_import_table.h"
#include "u/array/u_array.h"
#include "u/base/u_base.h"

namespace Vey_partsImport {

void applyImportOptions(U_array* rows, const ImportCsvInfo& info, const PartsImportOptions& options) {
  if (options.partTypePolicy == PartTypeGuess) clearColumn(rows, info.partTypeColumn);
  int32_t durationUnits = options.durationUnits;
  guessDurationUnits(&durationUnits, rows, info.durationColumn, options.durationUnits);
  convertPrefireColumn(rows, info.pftColumn, info.internalDelayColumn, options.prefireUnits);
  zeroPrefireColumn(rows, info.internalDelayColumn, options.prefireUnits);
  convertDurationColumn(rows, info.durationColumn, durationUnits, options.durationUnits);
}

int prepareImportedPartsTable(Vey_importAnalysisHost* host, Vdl_builder& builder, const PartsImportOptions& options,
                              U_val* table, ImportAnalysis* out) {
  ImportAnalysisArgs args;
  args.kind = ImportKindParts;
  args.fileKind = 1;
  args.targetCollectionId = options.targetCollectionId;
  if (analyzeCsvForImport(host, args, table, out) != Ok) return 1;
  U_array* rows = table->getArrayZ();
  applyImportOptions(rows, out->info, options);
  ImportCompletionArgs completion;
  completion.keyColumns = out->keyColumns;
  completion.info = &out->info;
  completion.prefireUnits = UnitsGuess;
  ImportTemplates templates;
  completion.templates = &templates;
  for (uint32_t r = 1; r < rows->length(); ++r) {
    const bool skipped = r - 1 < out->skip.size() && out->skip[r - 1];
    if (!skipped || options.completeSkipped) completeRowFromDescription(importRow(rows, r), builder, completion);
  }
  return Ok;
}

}  // namespace Vey_partsImport
