// The script built-ins of the table show functions, bound by name: the cell
// formatters and readers, the derived columns and the consolidations. Each
// takes the call's argument array and answers one value; the angle and
// coordinate readers and the two-argument consolidations give the symbol
// error for any other argument count.
#pragma once

class U_evaluator;
class Vey_tableCellHost;

namespace Vey_functions {

class Vey_rowMerger;

// What the built-ins reach beyond their arguments: the application (icons,
// translations; may be null) and the merge of rows (may be null: consolidate
// then answers undefined). Must outlive the evaluator's use of the built-ins.
struct Vey_tableBuiltinServices {
  Vey_tableCellHost* app = nullptr;
  Vey_rowMerger* merger = nullptr;
};

// Defines every built-in of the table in the evaluator's current environment.
void defineTableBuiltins(U_evaluator* ev, Vey_tableBuiltinServices* services);

}  // namespace Vey_functions
