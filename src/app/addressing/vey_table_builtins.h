// The script built-ins of the table show functions: the cell formatters and
// readers, the derived columns and the consolidations, records of the
// built-in table (k/script/data/builtins.txt) declared in
// k/api/k_builtin_functions.h (generated) and defined here. Each takes the call's
// argument array and answers one value; the angle and coordinate readers and
// the two-argument consolidations give the symbol error for any other
// argument count.
//
// What they reach beyond their arguments they find through the evaluator's
// corvel_, the application's object map: the translations and icons of the
// interface tableCellHostApi (a Vey_tableCellHost). Without it the texts stay
// untranslated. consolidate merges rows by the column rules of the row
// consolidation built-ins.
#pragma once

class U_evaluator;
class U_map;
class Vey_tableCellHost;

namespace Vey_functions {

// The application's object map in the evaluator's environments: corvel_,
// or among a table's own bindings (where the column functions run)
// corvelApp_; null when neither holds a map.
U_map* boundApplication(const U_evaluator* ev);

// What the bound application offers as its table cell host, or null.
Vey_tableCellHost* boundCellHost(const U_evaluator* ev);

}  // namespace Vey_functions
