// The script functions of the time texts: they take evaluated arguments,
// hand them to the time operations and turn failures into the answer the
// mode asks for.
#include "k/text/k_time_text.h"
#include "u/text/u_time_text.h"
#include "u/value/u_symbols.h"

namespace K_string {

namespace {

// Adapts the time readers and formatters to script values. Formatting turns the value into whole
// milliseconds, runs one formatter and answers new text, or empty text when the value is no time.
// Reading borrows the characters through scriptText, runs one reader and answers an integer. A
// failed read goes through invalidResult where a mode counts, and otherwise gives nil or the error
// symbol, depending on the function.
constexpr size_t kSmpteUnits = 32;

// A script time: an integer, or a real truncated toward zero.
bool scriptTime(const U_val& value, int32_t* ms) { return value.intPermissive(ms) == Ok; }

U_val textValue(U_array* text) { return U_val(false, text); }
U_val emptyText() { return textValue(U_array::newEmptyString()); }

// f runs only once the value has converted, so formatters never see a made-up time.
template <class F>
U_val formatTime(const U_val& time, F f) {
  int32_t ms = 0;
  return scriptTime(time, &ms) ? textValue(f(ms)) : emptyText();
}

// The buffer lives only for this call, so the answer is a new string made from it. At 30 fps,
// 12345 gives 00:12;10 followed by the full-width plus and 12.
U_val formatSmpteText(const U_val& time, int (*format)(char16_t*, size_t, int32_t, int)) {
  int32_t ms = 0;
  if (!scriptTime(time, &ms)) return emptyText();
  char16_t buffer[kSmpteUnits];
  format(buffer, kSmpteUnits, ms, 1);
  return textValue(U_array::newStringFromWcs(buffer));
}

// A value that is not text and text that does not parse take the same way out. Unless the mode
// asks for an error the answer is 0, which the caller cannot tell from a real time of zero.
U_val readScriptTime(const U_val& text, const U_val& mode, int (*read)(int32_t*, const char16_t*)) {
  int32_t ms = 0;
  const char16_t* wcs = scriptText(text);
  if (wcs && read(&ms, wcs) == Ok) return U_val(ms);
  return invalidResult(mode, U_val(0));
}

// Symbols are compared by address. Anything unrecognised, including a value that is no symbol,
// counts as seconds.
int timeFormatOfSymbol(const U_val& symbol) {
  if (!symbol.isSymbol()) return TimeFormatSeconds;
  const U_symbol* s = symbol.getSymbolZ();
  if (s == S::timeFormat30Fps.get()) return TimeFormat30Fps;
  if (s == S::timeFormat2997FpsSmpteDf.get()) return TimeFormat2997FpsDropFrame;
  if (s == S::timeFormat25Fps.get()) return TimeFormat25Fps;
  if (s == S::timeFormat24Fps.get()) return TimeFormat24Fps;
  return TimeFormatSeconds;
}

}  // namespace

// The pointer belongs to the value and is good only while that value keeps its text. Null means
// not text, so callers test it before reading.
const char16_t* scriptText(const U_val& value) {
  if (value.isWcs()) return value.stringOrArrayStringBuffer();
  if (value.isArray() && value.getArrayZ()->isString()) return value.getArrayZ()->stringBuffer();
  return nullptr;
}

// Only the exact keyword selects the error symbol; every other mode, nil included, gives the
// fallback.
U_val invalidResult(const U_val& mode, const U_val& fallback) {
  if (mode.isSymbol() && mode.getSymbolZ() == S::kw_errorIfInvalid.get()) return U_val(S::error.get());
  return fallback;
}

U_val formatMsOptionalHHColonMMColonSSPeriodDDD(const U_val& time) {
  return formatTime(time, [](int32_t ms) { return U_string::newFormatMsPointMillis(ms); });
}
// 70009 gives 01:10:009.
U_val formatMsOptionalHHcMMcSScFFF(const U_val& time) {
  return formatTime(time, [](int32_t ms) { return U_string::newFormatMsColonMillis(ms); });
}
U_val formatMsOptionalHHpMMpSSpFFF(const U_val& time) {
  return formatTime(time, [](int32_t ms) { return U_string::newFormatMsDotMillis(ms); });
}
// 70000 gives 70.0.
U_val formatMsSf(const U_val& time) {
  return formatTime(time, [](int32_t ms) { return U_string::newFormatMsAsSeconds(ms); });
}
U_val formatMs24FpsOptionalHHColonMMColonSSSemicolonFFOptionalPlusRemainder(const U_val& time) {
  return formatSmpteText(time, formatSmpte24Fps);
}
U_val formatMs25FpsOptionalHHColonMMColonSSSemicolonFFOptionalPlusRemainder(const U_val& time) {
  return formatSmpteText(time, formatSmpte25Fps);
}
U_val formatMs2997FpsSmpteDfOptionalHHColonMMColonSSSemicolonFFOptionalPlusRemainder(const U_val& time) {
  return formatSmpteText(time, formatSmpte2997FpsDropFrame);
}
U_val formatMs30FpsOptionalHHColonMMColonSSSemicolonFFOptionalPlusRemainder(const U_val& time) {
  return formatSmpteText(time, formatSmpte30Fps);
}

// Shares the general reader with readMsHHpMMpSSpFFF, so both accept either decimal mark as well as
// unit letters.
U_val readMsHHcMMcSScFFF(const U_val& text, const U_val& mode) {
  return readScriptTime(text, mode, readMsTimeFormatGeneral);
}
U_val readMsHHpMMpSSpFFF(const U_val& text, const U_val& mode) {
  return readScriptTime(text, mode, readMsTimeFormatGeneral);
}
// Reads a single number and stops at a colon: 3:15 gives 3000 here, against 195000 from the
// general reader.
U_val readMsSf(const U_val& text, const U_val& mode) { return readScriptTime(text, mode, readSecondsAsMs); }
U_val readMs24FpsHHColonMMColonSSSemicolonFFOptionalPlusRemainder(const U_val& text, const U_val& mode) {
  return readScriptTime(text, mode, readSmpte24Fps);
}
U_val readMs25FpsHHColonMMColonSSSemicolonFFOptionalPlusRemainder(const U_val& text, const U_val& mode) {
  return readScriptTime(text, mode, readSmpte25Fps);
}
U_val readMs2997FpsSmpteDfHHColonMMColonSSSemicolonFFOptionalPlusRemainder(const U_val& text, const U_val& mode) {
  return readScriptTime(text, mode, readSmpte2997FpsDropFrame);
}
U_val readMs30FpsHHColonMMColonSSSemicolonFFOptionalPlusRemainder(const U_val& text, const U_val& mode) {
  return readScriptTime(text, mode, readSmpte30Fps);
}

// The mode is ignored: failure is nil even under :errorIfInvalid, which keeps it distinct from a
// time of 0.
U_val readOptionalMsHHpMMpSSpFFF(const U_val& text, const U_val&) {
  int32_t ms = 0;
  const char16_t* wcs = scriptText(text);
  return wcs && readMsTimeFormatGeneral(&ms, wcs) == Ok ? U_val(ms) : U_val();
}

// Has no mode, so failure is always the error symbol. The inner call picks the overload that takes
// a format code. Without a known format symbol the general reader runs, and 3:15 gives 195000.
U_val readTime(const U_val& text, const U_val& timeFormat) {
  int32_t ms = 0;
  const char16_t* wcs = scriptText(text);
  if (wcs && readTime(&ms, wcs, timeFormatOfSymbol(timeFormat)) == Ok) return U_val(ms);
  return U_val(S::error.get());
}

}  // namespace K_string
