// The show functions' entries in the built-in table.
#include "app/addressing/vey_table_builtins.h"

#include "app/addressing/vey_address_template.h"
#include "app/addressing/vey_consolidation.h"
#include "app/addressing/vey_derived_columns.h"
#include "app/addressing/vey_part_templates.h"
#include "app/addressing/vey_table_cell_host.h"
#include "app/addressing/vey_table_cells.h"
#include "k/api/k_builtin_functions.h"
#include "k/script/k_row_consolidation.h"
#include "k/table/k_cell_readers.h"
#include "u/array/u_array.h"
#include "u/script/u_evaluator.h"
#include "u/value/u_intern.h"
#include "u/value/u_object_api.h"
#include "u/value/u_symbols.h"

namespace Vey_functions {

namespace {

// Gives null both when no application is bound and when there is no evaluator, so callers need one
// null check.
void* boundApi(const U_evaluator* ev, U_symbol* api) {
  U_map* app = boundApplication(ev);
  return app ? U::apiFromObjectMap(app, api) : nullptr;
}

U_val errorValue() { return U_val(S::error.get()); }

// A null argument array counts as a wrong number of arguments.
bool twoArguments(const U_array* args) { return args && args->length() == 2; }

}  // namespace

// When both names are bound, corvel_ wins; corvelApp_ is looked up only after corvel_ has given no
// map.
U_map* boundApplication(const U_evaluator* ev) {
  if (!ev) return nullptr;
  if (U_map* app = ev->lookupMap(S::corvel_.get())) return app;
  return ev->lookupMap(S::corvelApp_.get());
}

// The cast from void* is right only if the application answers this interface name with a pointer
// to its Vey_tableCellHost part, not to the whole object or another base.
Vey_tableCellHost* boundCellHost(const U_evaluator* ev) {
  return static_cast<Vey_tableCellHost*>(boundApi(ev, Vey_tableCellHost::interfaceName()));
}

}  // namespace Vey_functions

using namespace Vey_functions;

// Entries of functions that take the arguments alone, with the evaluator, or
// with the application's cell host.
#define VEY_PLAIN_ENTRY(name) \
  void Vey_builtin::name##Builtin(U_array* args, const U_val&, U_evaluator* ev) { ev->setValue(name(args)); }
// The name serves twice: with Builtin appended it must be an entry declared in Vey_builtin, and
// alone a function found through the using directive above. formatPinAddress thus defines
// formatPinAddressBuiltin, which calls formatPinAddress(args, ev).
#define VEY_EVALUATOR_ENTRY(name) \
  void Vey_builtin::name##Builtin(U_array* args, const U_val&, U_evaluator* ev) { ev->setValue(name(args, ev)); }
// The host is looked up anew for each call and may be null, so functions entered this way must
// accept a null host.
#define VEY_HOST_ENTRY(name) \
  void Vey_builtin::name##Builtin(U_array* args, const U_val&, U_evaluator* ev) { \
    ev->setValue(name(args, ev, boundCellHost(ev))); \
  }
// The entry and the function are named separately, so two entries can share one function, as both
// row consolidations do below. A wrong argument count gives error without calling the function.
#define VEY_TWO_ARGUMENT_ENTRY(name, function) \
  void Vey_builtin::name##Builtin(U_array* args, const U_val&, U_evaluator* ev) { \
    ev->setValue(twoArguments(args) ? function(args) : errorValue()); \
  }

// The macro chosen for an entry must match the parameters of its function: a formatter that needs
// the address template or the current row takes the evaluator, and one that translates or shows
// icons takes the host as well.
VEY_PLAIN_ENTRY(formatAddressingComponent)
VEY_PLAIN_ENTRY(formatAlertableRemainingQuantity)
VEY_PLAIN_ENTRY(formatQuota)
VEY_PLAIN_ENTRY(formatDistanceMeters)
VEY_PLAIN_ENTRY(formatDistanceMetersRound2)
VEY_HOST_ENTRY(formatEditableTextEventTimeMsHHColonMMColonSSPeriodDDD)
VEY_HOST_ENTRY(formatEditableTextEventTimeMsHHpMMpSSpFFF)
VEY_PLAIN_ENTRY(formatFullStandardAngleUp0Left90)
VEY_PLAIN_ENTRY(formatFullStandardAngleUp0Left90Round0)
VEY_PLAIN_ENTRY(formatFullStandardAngleUp0Left90Round2)
VEY_PLAIN_ENTRY(formatStandardAngleUp0Left90)
VEY_PLAIN_ENTRY(formatStandardAngleUp0Left90Round0)
VEY_PLAIN_ENTRY(formatStandardAngleUp0Left90Round2)
VEY_PLAIN_ENTRY(formatStandardCoordinatesMeters)
VEY_PLAIN_ENTRY(formatStandardCoordinatesMetersRound0)
VEY_PLAIN_ENTRY(formatStandardCoordinatesMetersRound2)
VEY_PLAIN_ENTRY(formatKeyFrameOptions)
VEY_PLAIN_ENTRY(formatPartType)
VEY_EVALUATOR_ENTRY(formatPinAddress)
VEY_EVALUATOR_ENTRY(formatRailAddress)
VEY_PLAIN_ENTRY(formatScriptRowNumber)
VEY_HOST_ENTRY(formatInsertButtonSpecial)
VEY_TWO_ARGUMENT_ENTRY(readStandardAngleUp0Left90, readStandardAngleUp0Left90)
VEY_TWO_ARGUMENT_ENTRY(readStandardCoordinatesMeters, readStandardCoordinatesMeters)
VEY_EVALUATOR_ENTRY(readEventTimeMsHHcMMcSScFFF)
VEY_EVALUATOR_ENTRY(readEventTimeMsHHpMMpSSpFFF)
VEY_TWO_ARGUMENT_ENTRY(readKeyFrameOptions, readKeyFrameOptions)
// The address readers check their two arguments themselves.
#define VEY_ADDRESS_READER_ENTRY(name) \
  void Vey_builtin::name##Builtin(U_array* args, const U_val&, U_evaluator* ev) { \
    ev->setValue(Vey_functions::name##Builtin(args, ev)); \
  }
VEY_ADDRESS_READER_ENTRY(readPinAddress)
VEY_ADDRESS_READER_ENTRY(readRailAddress)
VEY_ADDRESS_READER_ENTRY(readOptionalFullAddress)
VEY_TWO_ARGUMENT_ENTRY(readOptionalDistanceMeters, readOptionalDistanceMeters)
VEY_TWO_ARGUMENT_ENTRY(readOptionalPartType, readOptionalPartType)
// The parts table's own readers, called directly by a table reading many
// cells (K_cellReaders): the same answers for the two arguments a table gives.
namespace {
// The constant exists so that its initialiser runs when the program loads; nothing reads it, hence
// maybe_unused. The built-in's address is paired with a function that takes the two cell values
// directly, without an argument array. readOptionalDistanceMeters calls that same function after
// its count check, which keeps the two answers equal.
[[maybe_unused]] const bool kDistanceCellReader =
    K_cellReaders::add(&Vey_builtin::readOptionalDistanceMetersBuiltin, &Vey_functions::readOptionalDistanceMetersCell);
// A change to what either part type reader answers must be made in both, or a cell would read
// differently depending on the path taken.
[[maybe_unused]] const bool kPartTypeCellReader =
    K_cellReaders::add(&Vey_builtin::readOptionalPartTypeBuiltin, &Vey_functions::readOptionalPartTypeCell);
}  // namespace
// The extend functions get the argument array unchecked, whatever its length.
VEY_PLAIN_ENTRY(extendParts)
VEY_PLAIN_ENTRY(extendRacks)
VEY_PLAIN_ENTRY(extendTriggeredActions)
VEY_TWO_ARGUMENT_ENTRY(consolidateNonScriptRows, undefinedConsolidation)
VEY_TWO_ARGUMENT_ENTRY(consolidateScriptRows, undefinedConsolidation)

// Rows merge by the column rules of the row consolidation.
void Vey_builtin::consolidateBuiltin(U_array* args, const U_val&, U_evaluator* ev) { ev->setValue(consolidate(args)); }
