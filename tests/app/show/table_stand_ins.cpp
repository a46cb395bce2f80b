// The stand-in column functions (see table_stand_ins.h).
#include "table_stand_ins.h"

#include "u/array/u_array.h"
#include "u/script/u_evaluator.h"
#include "u/text/u_reader.h"
#include "u/text/u_writer.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

U_val argumentAt(U_array* args, uint32_t i) { return args && i < args->length() ? args->valAtIndex(i) : U_val(); }

void formatStandIn(U_array* args, const U_val&, U_evaluator* ev) {
  U_val v = argumentAt(args, 0);
  ev->setValue(v.isUndefined() ? U_val::newText(u"") : U_val(false, U::newStringifiedText(v)));
}

// The result goes to the evaluator through setValue, not through the return; the early return just
// ends the function after setting undefined.
void readStandIn(U_array* args, const U_val&, U_evaluator* ev) {
  const char16_t* text = argumentAt(args, 0).getWcsPermissive();
  if (!text || !text[0]) return ev->setValue(U_val());
  U_val v = U::read(text);
  ev->setValue(v.isDefined() ? v : U_val(S::error.get()));
}

}  // namespace

void installTableStandIns(U_evaluator* evaluator, U_map* tableTemplate) {
  U_array* columns = tableTemplate ? tableTemplate->arrayAtKey(S::tableColumns.get()) : nullptr;
  U_symbol* text = U::internSymbol(u"standInEditableText");
  U_symbol* read = U::internSymbol(u"standInRead");
  evaluator->defineFunction(text, formatStandIn, true);
  evaluator->defineFunction(read, readStandIn, true);
  for (uint32_t i = 0; columns && i < columns->length(); ++i) {
    U_map* column = columns->mapAtIndexZ(i);
    U_symbol* reader = column ? column->symbolAtKey(S::readFuncName.get()) : nullptr;
    if (reader && !evaluator->boundValue(reader)) {
      column->setAtKey(S::readFuncName.get(), U_val(read));
      column->setAtKey(S::editableTextFuncName.get(), U_val(text));
    }
    for (const U_symbolConstant* key : {&S::formatFuncName, &S::editableTextFuncName, &S::filterTextFuncName,
                                        &S::readFuncName, &S::compareFuncName}) {
      U_symbol* name = column ? column->symbolAtKey(key->get()) : nullptr;
      // Names that are already bound keep their function, and so does a name an earlier column had
      // bound here, as columns may share one. The symbol none means that the column has no such
      // function.
      if (!name || name == S::none.get() || evaluator->boundValue(name)) continue;
      if (key == &S::compareFuncName) {
        // The evaluator's compare is bound under the missing name as well. If compare itself is
        // not bound, the name stays unbound.
        if (const U_val* compare = evaluator->boundValue(S::compare.get()))
          evaluator->setVariable(name, *compare, false);
      } else {
        evaluator->defineFunction(name, key == &S::readFuncName ? readStandIn : formatStandIn, true);
      }
    }
  }
}
