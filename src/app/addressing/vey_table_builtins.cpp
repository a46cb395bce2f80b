// The table of the show functions' script built-ins and their dispatch.
#include "app/addressing/vey_table_builtins.h"

#include <cstdint>
#include <iterator>

#include "app/addressing/vey_consolidation.h"
#include "app/addressing/vey_derived_columns.h"
#include "app/addressing/vey_part_templates.h"
#include "app/addressing/vey_table_cells.h"
#include "u/script/u_evaluator.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

namespace Vey_functions {

namespace {

using Call = U_val (*)(U_array* args, U_evaluator* ev, const Vey_tableBuiltinServices& services);

struct Builtin {
  const char16_t* name;
  Call call;
  bool twoArguments;  // any other count gives the symbol error
};

// Adapters from the functions' own signatures.
template <U_val (*F)(U_array*)>
U_val plain(U_array* args, U_evaluator*, const Vey_tableBuiltinServices&) {
  return F(args);
}
template <U_val (*F)(U_array*, U_evaluator*)>
U_val withEvaluator(U_array* args, U_evaluator* ev, const Vey_tableBuiltinServices&) {
  return F(args, ev);
}
template <U_val (*F)(U_array*, U_evaluator*, Vey_tableCellHost*)>
U_val withApp(U_array* args, U_evaluator* ev, const Vey_tableBuiltinServices& services) {
  return F(args, ev, services.app);
}
U_val consolidateCall(U_array* args, U_evaluator*, const Vey_tableBuiltinServices& services) {
  return consolidate(args, services.merger);
}

// clang-format off
constexpr Builtin kBuiltins[] = {
  {u"formatAddressingComponent", plain<formatAddressingComponent>, false},
  {u"formatAlertableRemainingQuantity", plain<formatAlertableRemainingQuantity>, false},
  {u"formatQuota", plain<formatQuota>, false},
  {u"formatDistanceMeters", plain<formatDistanceMeters>, false},
  {u"formatDistanceMetersRound2", plain<formatDistanceMetersRound2>, false},
  {u"formatEditableTextEventTimeMsHHColonMMColonSSPeriodDDD", withApp<formatEditableTextEventTimeMsHHColonMMColonSSPeriodDDD>, false},
  {u"formatEditableTextEventTimeMsHHpMMpSSpFFF", withApp<formatEditableTextEventTimeMsHHpMMpSSpFFF>, false},
  {u"formatFullStandardAngleUp0Left90", plain<formatFullStandardAngleUp0Left90>, false},
  {u"formatFullStandardAngleUp0Left90Round0", plain<formatFullStandardAngleUp0Left90Round0>, false},
  {u"formatFullStandardAngleUp0Left90Round2", plain<formatFullStandardAngleUp0Left90Round2>, false},
  {u"formatStandardAngleUp0Left90", plain<formatStandardAngleUp0Left90>, false},
  {u"formatStandardAngleUp0Left90Round0", plain<formatStandardAngleUp0Left90Round0>, false},
  {u"formatStandardAngleUp0Left90Round2", plain<formatStandardAngleUp0Left90Round2>, false},
  {u"formatStandardCoordinatesMeters", plain<formatStandardCoordinatesMeters>, false},
  {u"formatStandardCoordinatesMetersRound0", plain<formatStandardCoordinatesMetersRound0>, false},
  {u"formatStandardCoordinatesMetersRound2", plain<formatStandardCoordinatesMetersRound2>, false},
  {u"formatKeyFrameOptions", plain<formatKeyFrameOptions>, false},
  {u"formatPartType", plain<formatPartType>, false},
  {u"formatPinAddress", withEvaluator<formatPinAddress>, false},
  {u"formatRailAddress", withEvaluator<formatRailAddress>, false},
  {u"formatScriptRowNumber", plain<formatScriptRowNumber>, false},
  {u"formatInsertButtonSpecial", withApp<formatInsertButtonSpecial>, false},
  {u"readStandardAngleUp0Left90", plain<readStandardAngleUp0Left90>, true},
  {u"readStandardCoordinatesMeters", plain<readStandardCoordinatesMeters>, true},
  {u"readEventTimeMsHHcMMcSScFFF", withEvaluator<readEventTimeMsHHcMMcSScFFF>, false},
  {u"readEventTimeMsHHpMMpSSpFFF", withEvaluator<readEventTimeMsHHpMMpSSpFFF>, false},
  {u"readKeyFrameOptions", plain<readKeyFrameOptions>, false},
  {u"readOptionalDistanceMeters", plain<readOptionalDistanceMeters>, false},
  {u"readOptionalPartType", plain<readOptionalPartType>, false},
  {u"extendParts", plain<extendParts>, false},
  {u"extendRacks", plain<extendRacks>, false},
  {u"extendTriggeredActions", plain<extendTriggeredActions>, false},
  {u"consolidate", consolidateCall, false},
  {u"consolidateNonScriptRows", plain<undefinedConsolidation>, true},
  {u"consolidateScriptRows", plain<undefinedConsolidation>, true},
};
// clang-format on

// The config of each binding: [services pointer, index in the table].
void dispatch(U_array* args, const U_val& config, U_evaluator* ev) {
  U_array* c = config.isArray() ? config.getArrayZ() : nullptr;
  int32_t index = -1;
  void* services = nullptr;
  if (!c || c->length() != 2 || c->valAtIndex(1).intStrict(&index) != Ok || index < 0 ||
      index >= int32_t(std::size(kBuiltins)) || !c->valAtIndex(0).isPointer() ||
      !(services = c->valAtIndex(0).getPointerZ()))
    return void(ev->setValue(U_val(S::error.get())));
  const Builtin& builtin = kBuiltins[index];
  if (builtin.twoArguments && (!args || args->length() != 2)) return void(ev->setValue(U_val(S::error.get())));
  ev->setValue(builtin.call(args, ev, *static_cast<Vey_tableBuiltinServices*>(services)));
}

}  // namespace

void defineTableBuiltins(U_evaluator* ev, Vey_tableBuiltinServices* services) {
  if (!ev || !services) return;
  for (int32_t i = 0; i < int32_t(std::size(kBuiltins)); ++i)
    ev->defineFunctionWithConfig(U::internSymbol(kBuiltins[i].name), dispatch, true,
                                 U_val::newArray({U_val(static_cast<void*>(services)), U_val(i)}));
}

}  // namespace Vey_functions
