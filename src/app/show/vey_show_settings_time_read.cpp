// Reading time text in a show's time format the way the parts importer's
// scripts do: the format selects a script function (a function map an
// evaluator can bind) around one of the time readers. Reading a text calls
// that reader directly: applying the function map in an evaluator of its
// own gives the same value, and making and tearing down an evaluator for
// each of the ten thousand times of an imported show took most of the
// import.
#include "app/show/vey_show_settings.h"

#include "app/show/vey_show.h"
#include "app/show/vey_show_tables.h"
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

// The reader of a time format, its native and the name its config gives.
struct TimeReader {
  Reader reader;
  U_nativeFunction function;
  U_symbol* name;
};

template <Reader reader>
TimeReader timeReader(const U_symbolConstant& name) {
  return TimeReader{reader, applyReader<reader>, name.get()};
}

TimeReader timeReaderOfFormat(int32_t format) {
  switch (format) {
    case K_string::TimeFormat30Fps:
      return timeReader<K_string::readMs30FpsHHColonMMColonSSSemicolonFFOptionalPlusRemainder>(
          S::readMs30FpsHHColonMMColonSSSemicolonFFOptionalPlusRemainder);
    case K_string::TimeFormat2997FpsDropFrame:
      return timeReader<K_string::readMs2997FpsSmpteDfHHColonMMColonSSSemicolonFFOptionalPlusRemainder>(
          S::readMs2997FpsSmpteDfHHColonMMColonSSSemicolonFFOptionalPlusRemainder);
    case K_string::TimeFormat25Fps:
      return timeReader<K_string::readMs25FpsHHColonMMColonSSSemicolonFFOptionalPlusRemainder>(
          S::readMs25FpsHHColonMMColonSSSemicolonFFOptionalPlusRemainder);
    case K_string::TimeFormat24Fps:
      return timeReader<K_string::readMs24FpsHHColonMMColonSSSemicolonFFOptionalPlusRemainder>(
          S::readMs24FpsHHColonMMColonSSSemicolonFFOptionalPlusRemainder);
    default: return timeReader<K_string::readMsHHpMMpSSpFFF>(S::readMsHHpMMpSSpFFF);
  }
}

}  // namespace

U_val Vey_showSettings::timeReadFunction() {
  perShowSettings(nullptr, nullptr);
  const TimeReader time = timeReaderOfFormat(record_.timeFormat);
  // The config names the reader, so a caller (and a test) can tell which
  // one it got.
  U_val f;
  U::newFunctionMap(&f, U_val(time.name), time.function);
  return f;
}

int Vey_showSettings::readTimeInShowFormat(const char16_t* text, int32_t* outMs) {
  if (!text || !outMs) return 1;
  perShowSettings(nullptr, nullptr);
  const TimeReader time = timeReaderOfFormat(record_.timeFormat);
  const U_val result = time.reader(U_val(false, U_array::newStringFromWcs(text)), U_val(S::kw_errorIfInvalid.get()));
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

bool Vey_showSettings::timeTextReads(const char16_t* text) {
  const char16_t* p = text;
  while (p && (*p == u' ' || *p == u'\t' || *p == u'\r' || *p == u'\n')) ++p;
  if (!p || *p == u'-' || *p == u'+') return false;
  int32_t ms = 0;
  return readTimeInShowFormat(p, &ms) == Ok && ms >= 0;
}
