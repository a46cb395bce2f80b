// The application main's own built-ins.
#include "app/core/vey_entry_builtins.h"

#include <cmath>
#include <string>

#include "app/addressing/vey_table_builtins.h"
#include "app/addressing/vey_table_cells.h"
#include "u/array/u_array.h"
#include "u/script/u_evaluator.h"
#include "u/text/u_format.h"
#include "u/value/u_intern.h"
#include "u/value/u_object_api.h"
#include "u/value/u_symbols.h"

namespace {

const Vey_entryBuiltins::EntryBuiltin* gFirst = nullptr;
Vey_entryBuiltins::EntryBuiltin* gLast = nullptr;

U_val argumentAt(U_array* args, uint32_t index) {
  return args && index < args->length() ? args->valAtIndex(index) : U_val();
}

U_val emptyText() { return U_val::newText(u""); }

std::u16string displayForm(const U_val& v) {
  U_val text(false, U::format(u"~p", v));
  const char16_t* units = text.getWcsPermissive();
  return units ? units : u"";
}

// The application's sound commands: error without an application.
template <U_val (Vey_entryCommandsApi::*Command)(U_array*)>
void applicationCommand(U_array* args, const U_val&, U_evaluator* ev) {
  Vey_entryCommandsApi* app = Vey_entryBuiltins::application(ev);
  ev->setValue(app ? (app->*Command)(args) : U_val(S::error.get()));
}

}  // namespace

Vey_entryBuiltins::EntryBuiltin::EntryBuiltin(const char16_t* builtinName, U_nativeFunction builtinFunction,
                                              bool evaluatesArguments)
    : name(builtinName), function(builtinFunction), evalArgs(evaluatesArguments) {
  if (gLast) {
    gLast->next = this;
  } else {
    gFirst = this;
  }
  gLast = this;
}

const Vey_entryBuiltins::EntryBuiltin* Vey_entryBuiltins::first() { return gFirst; }

void Vey_entryBuiltins::defineAll(U_evaluator* evaluator) {
  for (const EntryBuiltin* b = gFirst; b; b = b->next) {
    U_symbol* name = U::internSymbol(b->name);
    if (b->evalArgs) {
      evaluator->defineFunction(name, b->function, true);
    } else {
      U_map::defineBuiltin(evaluator->env_, name, b->function, false, nullptr, U_val());
    }
  }
}

U_symbol* Vey_entryBuiltins::interfaceName() { return U::internSymbol(u"entryCommandsApi"); }

Vey_entryCommandsApi* Vey_entryBuiltins::application(U_evaluator* evaluator) {
  U_map* app = Vey_functions::boundApplication(evaluator);
  void* object = nullptr;
  if (U_map::getObjectPointerOfType(app, S::corvelApp.get(), &object) != Ok || !object) return nullptr;
  Vey_entryCommandsApi* commands = nullptr;
  return U::getApiFromObjectMap(&commands, app, interfaceName()) == Ok ? commands : nullptr;
}

void Vey_entryBuiltins::formatInsertButtonSpecial(U_array* args, const U_val&, U_evaluator* ev) {
  Vey_entryCommandsApi* app = application(ev);
  ev->setValue(Vey_functions::formatInsertButtonSpecial(args, ev, app ? app->tableCellHost() : nullptr));
}

void Vey_entryBuiltins::formatQuoteArrayOfNumbers(U_array* args, const U_val&, U_evaluator* ev) {
  U_val numbers = argumentAt(args, 0);
  std::u16string joined;
  if (numbers.isArray()) {
    U_array* list = numbers.getArrayZ();
    for (uint32_t i = 0; i < list->length(); ++i) {
      if (i) joined += u',';
      joined += displayForm(list->valAtIndex(i));
    }
  }
  ev->setValue(U_val::newText(joined.c_str(), int(joined.size())));
}

void Vey_entryBuiltins::formatQuoteSymbolLocalized(U_array* args, const U_val&, U_evaluator* ev) {
  U_val symbol = argumentAt(args, 0);
  U_map* texts = ev->lookupMap(S::symbolToLocalizedStringMap.get());
  U_val text;
  if (symbol.isSymbol() && texts) text = texts->valAtKey(symbol);
  ev->setValue(text.isWcs() || (text.isArray() && text.getWcsPermissive()) ? text : emptyText());
}

void Vey_entryBuiltins::formatReference(U_array* args, const U_val&, U_evaluator* ev) {
  U_val number = argumentAt(args, 0);
  double n = 0;
  // A real is truncated; one that no integer holds names no row.
  if (number.doublePermissive(&n) != Ok || !std::isfinite(n) || std::fabs(n) >= 2147483648.0) {
    ev->setValue(emptyText());
    return;
  }
  int32_t row = int32_t(std::trunc(n));
  if (row == -1) {
    ev->setValue(emptyText());
    return;
  }
  std::u16string text = u"#" + displayForm(U_val(row));
  ev->setValue(U_val::newText(text.c_str(), int(text.size())));
}

void Vey_entryBuiltins::playSound(U_array* args, const U_val& config, U_evaluator* ev) {
  applicationCommand<&Vey_entryCommandsApi::playSound>(args, config, ev);
}
void Vey_entryBuiltins::setMasterSoundVolume(U_array* args, const U_val& config, U_evaluator* ev) {
  applicationCommand<&Vey_entryCommandsApi::setMasterSoundVolume>(args, config, ev);
}
void Vey_entryBuiltins::masterSoundVolume(U_array* args, const U_val& config, U_evaluator* ev) {
  applicationCommand<&Vey_entryCommandsApi::masterSoundVolume>(args, config, ev);
}
void Vey_entryBuiltins::makeGroupRecording(U_array* args, const U_val& config, U_evaluator* ev) {
  applicationCommand<&Vey_entryCommandsApi::makeGroupRecording>(args, config, ev);
}

// In the order the list is walked: the column formatters see their
// arguments as written.
namespace {
using Vey_entryBuiltins::EntryBuiltin;
// clang-format off
EntryBuiltin kFormatInsertButtonSpecial{u"formatInsertButtonSpecial", Vey_entryBuiltins::formatInsertButtonSpecial, false};
EntryBuiltin kFormatQuoteArrayOfNumbers{u"formatQuoteArrayOfNumbers", Vey_entryBuiltins::formatQuoteArrayOfNumbers, false};
EntryBuiltin kFormatQuoteSymbolLocalized{u"formatQuoteSymbolLocalized", Vey_entryBuiltins::formatQuoteSymbolLocalized, false};
EntryBuiltin kFormatReference{u"formatReference", Vey_entryBuiltins::formatReference, true};
EntryBuiltin kMakeGroupRecording{u"makeGroupRecording", Vey_entryBuiltins::makeGroupRecording, true};
EntryBuiltin kMasterSoundVolume{u"masterSoundVolume", Vey_entryBuiltins::masterSoundVolume, true};
EntryBuiltin kPlaySound{u"playSound", Vey_entryBuiltins::playSound, true};
EntryBuiltin kSetMasterSoundVolume{u"setMasterSoundVolume", Vey_entryBuiltins::setMasterSoundVolume, true};
// clang-format on
}  // namespace
