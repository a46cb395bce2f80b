// What the imports of rows share: the file-type lists of the open dialogs,
// reading one import file into rows by its file type (tables in four
// encodings, effects files, business-program files, Access databases of
// other firing systems, Galaxis, Explo and PyroTronix files), the parts
// table of an effects file, inventory quantities per storage location and
// two small text readers.
#pragma once

#include <cstdint>
#include <string>

#include "u/value/u_val.h"

class K_platformApi;

namespace Vey_functions {

// ---- File-dialog filters: label\patterns\ entries and a closing backslash.
// The detect labels are translated through the table (their bars dropped
// without one). New texts.
U_val importFileFilter(U_map* translationTable);
U_val importShowFileFilter(U_map* translationTable);
U_val partsImportOrOpenFileFilter(U_map* translationTable);
U_val partsImportFileFilter(U_map* translationTable);
U_val quotasImportFileFilter(U_map* translationTable);
U_val effectsFileOpenFilter();

// What an import reaches outside the file: the Access bridge and the parts
// importer's conversion of a business-program script into show rows.
class Vey_importSources {
 public:
  // The table of the Access database as rows of texts (the first the
  // header), or undefined: readMdbTable, through the bridge. The reader asks
  // for the tables of newMdbTableList in its order.
  virtual U_val newMdbTableCsv(const char16_t* databasePath, const char16_t* table, const char16_t* text,
                               int32_t fieldSize);
  // Show rows of a business-program script value; undefined when it has none
  // to give (the default).
  virtual U_val newShowRowsFromScriptCsv(const U_val& script);
  virtual ~Vey_importSources() = default;
};

// Import kinds.
enum ImportKind { ImportParts = 1, ImportShowRows = 2 };

struct ImportResult {
  U_val rows;  // an array of arrays of texts
  U_symbol* fileType = nullptr;
  U_symbol* writeEncoding = nullptr;  // the three write settings: null when cleared
  U_symbol* writeFileType = nullptr;
  U_symbol* writeLineEnding = nullptr;
  // Set alone when the read fails for what the file holds: what is wrong
  // with it ("no header", "not a UTF-16 file", ...).
  std::u16string error;
};

// Ok and the file's rows, or 1 (with out->error for some failures, the rest
// of out untouched). A table file must begin with a line of text; what the
// read makes counts against the read budget (u_read_budget.h). encoding: 0 detects, 1 UTF-8, 2 UTF-16,
// 3 ASCII, 4 code page 1252. parts (for Explo) may be null.
int readImportFile(K_platformApi* platform, Vey_importSources& sources, const char16_t* path, int encoding, int kind,
                   U_map* parts, bool galaxisPositions, ImportResult* out);

// The rows of an effects file's parts.txt; undefined when its version.txt is
// missing, empty or lacks its closing zero byte, or parts.txt is missing, or
// its rows would take more memory than the read budget allows.
U_val newPartsCsvFromEffectsFile(K_platformApi* platform, const char16_t* path);

// location symbol -> tab-separated text with partNumber, available and qoh
// columns: a new map location -> {part number -> [qoh available]}.
U_map* newInventoryQuantitiesFromCsv(U_map* locations);

// The text after the second line feed; the whole text when it has fewer.
U_val textAfterSecondLine(const char16_t* text);
// The PyroTronix header line, then the text with every ";" a tab.
U_val newTabTableFromPtxText(const char16_t* text);

}  // namespace Vey_functions
