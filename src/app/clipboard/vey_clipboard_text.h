// The show-level clipboard text: one line per copied row, the first field
// of every line a table marker ("##scriptHeader", "##scriptRow", ...), and
// the reading of such a text back into one text per table. The clipboard
// is outside text: a line of any length or shape is read or skipped,
// never trusted.
#pragma once

#include <cstddef>

#include "u/value/u_val.h"

class K_platformApi;

namespace Vey_clipboardText {

// Ok with new texts of the table's header and row markers; 1 for a symbol
// that names none of the nine tables.
int tableMarkers(U_symbol* table, U_val* outHeader, U_val* outRow);
// Ok with the table of the marked line and where its content starts:
// after the marker, any spaces, one tab or comma and any further spaces.
// The markers are tried in a fixed order (script, positions, models,
// songs, blueprints, perShowSettings, parts, camera, layout; each row
// marker before its header marker) and the first that begins the line
// wins. 1 for a line that does not begin with "##" or with a marker.
int tableOfMarkedLine(const char16_t* line, size_t length, U_symbol** outTable, size_t* outContentStart);
// Groups the content of every marked line of the text by table: each
// table's lines in text order joined by line feeds, the tables in the
// order of their first lines. Lines end at a line feed, and a carriage
// return before it is no part of the line; a marked line without content
// adds nothing. Ok with outTexts and outTables cleared and filled in
// parallel (one text and one table symbol per group); 1, leaving both
// untouched, when no line is marked.
int readMarkedText(const char16_t* text, size_t length, U_array* outTexts, U_array* outTables);
// readMarkedText of the platform's clipboard; 1 without a clipboard text.
int readMarkedClipboard(K_platformApi* platform, U_array* outTexts, U_array* outTables);

}  // namespace Vey_clipboardText
