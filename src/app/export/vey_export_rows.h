// The rows of an export, as the manager, the stages and the exporters read
// them: the module type of a row and of a group of rows, the conflicts
// between module-type groups and classes, and the message about a row.
#pragma once

#include <cstdint>

#include "u/value/u_val.h"

class Vey_exportShowApi;

namespace Vey_exportRows {

// The row's moduleType; else the default when its pinAddress is present and
// not blank; else null.
U_symbol* moduleTypeOfRow(U_map* row, U_symbol* defaultModuleType);
// The first module type among the rows that is not custom_module, or null.
U_symbol* firstModuleTypeOfRows(U_array* rows, U_symbol* defaultModuleType);
// Counts the (row, group) pairs whose group (an array of module types)
// holds the row's module type but is not the first such group met; the first
// row of such a pair (undefined for none). Always 0.
int moduleTypeGroupConflicts(int32_t* outCount, U_val* outFirstRow, U_array* rows, U_array* groups,
                             U_symbol* defaultModuleType);
// Counts the rows whose module type lies in another class than that of the
// first classified row; the first such row (undefined for none).
int countIncompatibleModuleTypes(int32_t* outCount, U_val* outFirstRow, U_array* rows, U_array* classes,
                                 U_symbol* defaultModuleType);
// True for a missing value, or a text of blanks only.
bool isBlankText(const U_val& value);

// A new message about a row: "<time text> (<count>) <message>", the "||"
// prefix kept in front; count -1 leaves out the count. Without a show:
// "Show=NULL (test case) <message>".
U_val eventMessage(Vey_exportShowApi* show, const char16_t* message, int32_t count, U_map* row);
// The same naming the time given (ms of the show) instead of the row's
// effect time: a message about firing times names the firing time, which
// differs from the effect time by the effect's prefire.
U_val eventMessageAtTime(Vey_exportShowApi* show, const char16_t* message, int32_t count, int32_t ms);

}  // namespace Vey_exportRows
