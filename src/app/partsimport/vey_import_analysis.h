// Recognising the columns of an imported table and rebuilding it: each
// header cell is matched to the program's column keys (through the table
// templates' column names, the key names and the aliases of
// data/import_columns.txt), the table rebuilt with one column per key
// (headed by the key) and empty columns for keys the import needs, part
// numbers checked for blanks and repeats, and what was found kept in an
// ImportCsvInfo.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "u/value/u_val.h"

namespace Vey_partsImport {

// Import kinds.
enum ImportCsvKind : int32_t { ImportKindParts = 1, ImportKindQuotas = 2, ImportKindShow = 3 };

// What the analysis needs from the application: translated column names and
// the count of a collection's rows a table would overwrite.
class Vey_importAnalysisHost {
 public:
  // The column name shown in the application's language ("||" keys
  // translated).
  virtual std::u16string translatedColumnName(const char16_t* name) = 0;
  // The number of rows of the collection whose part number is among the
  // symbols; -1 for a collection that does not exist.
  virtual int32_t countRowsWithPartNumbers(int32_t collectionId, const std::vector<U_symbol*>& partNumbers) = 0;
  virtual ~Vey_importAnalysisHost() = default;
};

// Which empty cells completion may fill from the description.
struct ImportFillFlags {
  bool vdl = true, size = true, duration = true, height = true, numDevices = true, partType = true,
       internalDelay = true, color = true, subtype = true;
};

struct ImportCsvInfo {
  // Indexes in the rebuilt table; -1 when absent.
  int32_t partNumberColumn = -1, quantityColumn = -1;
  std::u16string matchingRules;
  int32_t numRows = 0, numDuplicatePartNumbers = 0, numEmptyOrInvalidPartNumbers = 0;
  // The incoming header texts, each list joined with ", ".
  std::u16string usedColumns, ignoredColumns;
  // Each repeated part number once, joined with ", ", cut to 100 code points
  // and "..." when longer.
  std::u16string duplicatePartNumbers;
  int32_t numIgnoredColumns = 0;
  ImportFillFlags fill;
  bool noPanColumn = false;
  int32_t pftColumn = -1, internalDelayColumn = -1, durationColumn = -1, partTypeColumn = -1, positionColumn = -1,
          descriptionColumn = -1, vdlColumn = -1;
  // Rows of the target collection the import overwrites; -1 when not counted.
  int32_t numOverwrites = -1;
  // The chain counter of show imports: the largest chain reference, 0 when
  // none.
  int32_t chainCounterStart = 0;
  bool valid = false;
};

struct ImportAnalysisArgs {
  int32_t kind = ImportKindParts;
  int32_t fileKind = 1;
  bool noInference = false;
  int32_t targetCollectionId = 0;
};

struct ImportAnalysis {
  ImportCsvInfo info;
  // One flag per data row, set for rows not to import (kinds 1 and 2 with a
  // part-number column; empty otherwise).
  std::vector<bool> skip;
  // key symbol -> column index in the rebuilt table.
  U_val keyColumns;
  bool defaultPartNumbers = false;
};

// Ok, the table rebuilt in place and *out filled; 1 when the table has no
// header row (nothing changed). host may be null.
int analyzeCsvForImport(Vey_importAnalysisHost* host, const ImportAnalysisArgs& args, U_val* table,
                        ImportAnalysis* out);

// The first header cell, left to right, equal to the name with ASCII
// letters compared without case; -1 when none.
int32_t importColumnOfKey(U_array* table, const char16_t* name);

// One record of data/import_columns.txt.
struct ImportColumnRule {
  std::u16string key;
  std::vector<int32_t> kinds;
  std::u16string templateName;  // parts, script, positions, quotas or none
  std::vector<std::u16string> aliases;
  std::vector<int32_t> showOnlyAliases;  // per alias: 1 when tried only in show imports
  std::vector<int32_t> addedKinds;
};
// The rules in file order, read once.
const std::vector<ImportColumnRule>& importColumnRules();

}  // namespace Vey_partsImport
