// Parts files imported without a job: the import file kind of a pathname,
// and a table file read, prepared and completed in one call. Files above a
// fixed size are refused before anything is read.
#pragma once

#include <cstdint>
#include <string>

#include "app/partsimport/vey_parts_import.h"
#include "u/value/u_val.h"

class K_platformApi;

namespace Vey_partsImport {

// The largest file an import reads.
constexpr int64_t kImportFileSizeLimit = int64_t(512) * 1024 * 1024;

// By extension, without regard to case: txt and csv 1, gs2 2, hbs 3, fdb 4,
// efx 5, mdb 6, scx 7, fir 8, sem 9, anything else 0.
int32_t importFileKind(const char16_t* pathname);

// A cell of the rows holds more than 64 Ki characters: no effect text comes
// near that, and parsing one that long would hold the program for hours.
bool hasOverlongImportCell(U_array* rows);

// The rows of a table file as read (encoding as below), in *rows; null, or
// the message key of why not: a file that is missing, larger than the limit
// (told from its size, before anything is read), unreadable, or holding a
// cell of more than 64 Ki characters.
const char16_t* readPartsImportFile(K_platformApi* platform, const char16_t* pathname, int32_t encoding, U_val* rows);

// The prepared table of a parts file read as a table (encoding: 0 detects,
// 1 UTF-8, 2 UTF-16, 3 ASCII, 4 code page 1252), every data row completed
// (repeated part numbers included); undefined, with *error a message key
// when given, for a file that is missing, too large, unreadable, empty or
// without a header row.
U_val importPartsFileNow(Vey_importAnalysisHost* host, Vdl_builder& builder, K_platformApi* platform,
                         const char16_t* pathname, int32_t encoding, const PartsImportOptions& options,
                         std::u16string* error = nullptr);

}  // namespace Vey_partsImport
