// Reading time text in a show's time format the way the parts importer's
// scripts do: the format selects a script function (a function map an
// evaluator can bind), and a short-lived evaluator applies it to the text.
// The evaluator never sees the text as source: the text goes in as a value.
#include "app/show/vey_show.h"
#include "k/text/k_time_text.h"
#include "u/script/u_evaluator.h"
#include "u/value/u_symbols.h"

namespace {

using Reader = U_val (*)(const U_val& text, const U_val& mode);

// A native that applies the reader to (text [mode]); the mode defaults to
// undefined, which reads unreadable text as 0.
template <Reader reader>
void applyReader(U_array* args, const U_val&, U_evaluator* ev) {
  U_val text = args->length() > 0 ? args->valAtIndex(0) : U_val();
  U_val mode = args->length() > 1 ? args->valAtIndex(1) : U_val();
  ev->setValue(reader(text, mode));
}

// The evaluator runs a single application of a native: a handful of steps.
constexpr int kMaxReadSteps = 1000;

}  // namespace

U_val Vey_show::timeReadFunction() {
  perShowSettings(nullptr, nullptr);
  U_nativeFunction function = nullptr;
  U_symbol* name = nullptr;
  switch (settings_.timeFormat) {
    case K_string::TimeFormat30Fps:
      function = applyReader<K_string::readMs30FpsHHColonMMColonSSSemicolonFFOptionalPlusRemainder>;
      name = S::readMs30FpsHHColonMMColonSSSemicolonFFOptionalPlusRemainder.get();
      break;
    case K_string::TimeFormat2997FpsDropFrame:
      function = applyReader<K_string::readMs2997FpsSmpteDfHHColonMMColonSSSemicolonFFOptionalPlusRemainder>;
      name = S::readMs2997FpsSmpteDfHHColonMMColonSSSemicolonFFOptionalPlusRemainder.get();
      break;
    case K_string::TimeFormat25Fps:
      function = applyReader<K_string::readMs25FpsHHColonMMColonSSSemicolonFFOptionalPlusRemainder>;
      name = S::readMs25FpsHHColonMMColonSSSemicolonFFOptionalPlusRemainder.get();
      break;
    case K_string::TimeFormat24Fps:
      function = applyReader<K_string::readMs24FpsHHColonMMColonSSSemicolonFFOptionalPlusRemainder>;
      name = S::readMs24FpsHHColonMMColonSSSemicolonFFOptionalPlusRemainder.get();
      break;
    default:
      function = applyReader<K_string::readMsHHpMMpSSpFFF>;
      name = S::readMsHHpMMpSSpFFF.get();
      break;
  }
  // The config names the reader, so a caller (and a test) can tell which
  // one it got.
  U_val f;
  U::newFunctionMap(&f, U_val(name), function);
  return f;
}

int Vey_show::readTimeInShowFormat(const char16_t* text, int32_t* outMs) {
  if (!text || !outMs) return 1;
  auto* ev = new U_evaluator;
  ev->setVariable(S::readTime.get(), timeReadFunction(), false);
  U_val form(false, new U_array);
  U_array* call = form.getArrayZ();
  call->pushSymbol(S::readTime.get());
  // Quoted, so the text is the argument as it stands.
  U_val quoted(false, new U_array);
  quoted.getArrayZ()->pushSymbol(S::quote.get());
  quoted.getArrayZ()->push(U_val(false, U_array::newStringFromWcs(text)));
  call->push(quoted);
  call->pushSymbol(S::kw_errorIfInvalid.get());
  ev->start(form);
  for (int i = 0; i < kMaxReadSteps && !ev->hasError() && !ev->isDone(); ++i) ev->step();
  U_val result = ev->isDone() && !ev->hasError() ? ev->value_ : U_val();
  form = U_val();
  ev->release();
  int32_t ms = 0;
  if (result.isInt()) {
    ms = result.getIntZ();
  } else if (result.isDouble()) {
    if (result.intPermissive(&ms) != Ok) return 1;
  } else {
    return 1;
  }
  *outMs = ms;
  return Ok;
}
