// The show tables text: all nine tables of a show as one table of texts, each
// table a header row of its stored columns' property keys followed by its
// rows, every row led by a marker cell ("##" + table name + "Header" or
// "Row"). It is the show file's show_tables.txt, the idle backup beside the
// show file and the plain export. Tables appear in text order (positions,
// parts, models, songs, blueprints, perShowSettings, script, camera, layout);
// a reader takes rows by their markers, so order and interleaving do not
// matter to it.
#pragma once

#include "app/show/vey_table_templates.h"
#include "u/value/u_val.h"

namespace Vey_showTablesText {

// Table kinds in text order.
constexpr int kTextOrder[Vey_tables::kNumKinds] = {
    Vey_tables::KindPositions, Vey_tables::KindParts,      Vey_tables::KindModels,
    Vey_tables::KindSongs,     Vey_tables::KindBlueprints, Vey_tables::KindPerShowSettings,
    Vey_tables::KindScript,    Vey_tables::KindCamera,     Vey_tables::KindLayout};
// The place of a kind in text order, or -1.
int textIndexOfKind(int kind);
// A new text: "##", the kind's table name, then "Header" or "Row".
U_array* newMarker(int kind, bool header);

}  // namespace Vey_showTablesText

// Splits the rows of a show tables text by their first cells into nine new
// tables in text order (*outTables, count 1, the caller's). Each table's
// element 0 is its header row (the first header row met, wherever it stands;
// an empty array when there is none) and the rest its data rows, in the
// order met, each without its marker. Further header rows of a table and
// rows whose first cell is no marker (markers compare exactly) are dropped;
// with dropped (kNumKinds + 1 counts), those are counted per table in text
// order and, last, the rows no marker claimed. 1 for rows that are not an
// array.
int splitShowTablesCsv(U_array** outTables, const U_array* rows, int* dropped = nullptr);
