// The value format and read built-ins of table columns and the translation
// built-ins: thin entries over the text forms of K_string, K_file and
// K_translate. Readers take exactly a value and a read mode and answer error
// for any other count; formatters read their first argument and ignore the
// row a table passes after it.
#include "k/api/k_builtin_functions.h"
#include "k/files/k_file.h"
#include "k/platform/k_platform_api.h"
#include "k/script/k_operation_slots.h"
#include "k/table/k_cell_readers.h"
#include "k/text/k_names.h"
#include "k/text/k_number_text.h"
#include "k/text/k_ranges.h"
#include "k/text/k_time_text.h"
#include "k/text/k_translate.h"
#include "u/array/u_array.h"
#include "u/script/u_evaluator.h"
#include "u/text/u_writer.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

U_val errorValue() { return U_val(S::error.get()); }

uint32_t argumentCount(const U_array* args) { return args ? args->length() : 0; }

U_val argumentAt(const U_array* args, uint32_t index) {
  return index < argumentCount(args) ? args->elementAsValue(index) : U_val();
}

template <U_val (*Format)(const U_val&)>
void formatEntry(U_array* args, U_evaluator* ev) {
  ev->setValue(Format(argumentAt(args, 0)));
}

template <U_val (*Read)(const U_val&, const U_val&)>
void readEntry(U_array* args, U_evaluator* ev) {
  ev->setValue(argumentCount(args) == 2 ? Read(argumentAt(args, 0), argumentAt(args, 1)) : errorValue());
}

template <U_val (*Read)(const U_val&, const U_val&)>
void wholeEntry(U_array* args, U_evaluator* ev) {
  ev->setValue(Read(argumentAt(args, 0), argumentAt(args, 1)));
}

// A translation built-in with a bad shape stops the evaluation.
void badArguments(U_array* args, U_evaluator* ev, const char16_t* message) { ev->raise(U_val(true, args), message); }

U_map* tableArgument(const U_array* args, uint32_t index) {
  U_val table = argumentAt(args, index);
  return table.isMap() ? table.getMapZ() : nullptr;
}

}  // namespace

#define K_FORMAT_ENTRY(name) \
  void K_builtin::name##Builtin(U_array* args, const U_val&, U_evaluator* ev) { \
    formatEntry<&K_string::name>(args, ev); \
  }
// A table calls a reader with exactly the text and the mode, so both kinds
// of entry answer what the operation answers for them.
#define K_READ_ENTRY(name, operation) \
  void K_builtin::name##Builtin(U_array* args, const U_val&, U_evaluator* ev) { \
    readEntry<&K_string::operation>(args, ev); \
  } \
  [[maybe_unused]] const bool name##CellReader = K_cellReaders::add(&K_builtin::name##Builtin, &K_string::operation);
#define K_WHOLE_ENTRY(name, operation) \
  void K_builtin::name##Builtin(U_array* args, const U_val&, U_evaluator* ev) { \
    wholeEntry<&K_string::operation>(args, ev); \
  } \
  [[maybe_unused]] const bool name##CellReader = K_cellReaders::add(&K_builtin::name##Builtin, &K_string::operation);

// ---- Formatters ---------------------------------------------------------------------
K_FORMAT_ENTRY(formatBoolAsCheckmark)
K_FORMAT_ENTRY(formatCurrencyDashDollarPenny)
K_FORMAT_ENTRY(formatCurrencyDashPenny)
K_FORMAT_ENTRY(formatMs24FpsOptionalHHColonMMColonSSSemicolonFFOptionalPlusRemainder)
K_FORMAT_ENTRY(formatMs25FpsOptionalHHColonMMColonSSSemicolonFFOptionalPlusRemainder)
K_FORMAT_ENTRY(formatMs2997FpsSmpteDfOptionalHHColonMMColonSSSemicolonFFOptionalPlusRemainder)
K_FORMAT_ENTRY(formatMs30FpsOptionalHHColonMMColonSSSemicolonFFOptionalPlusRemainder)
K_FORMAT_ENTRY(formatMsOptionalHHColonMMColonSSPeriodDDD)
K_FORMAT_ENTRY(formatMsOptionalHHcMMcSScFFF)
K_FORMAT_ENTRY(formatMsOptionalHHpMMpSSpFFF)
K_FORMAT_ENTRY(formatMsSf)
K_FORMAT_ENTRY(formatNumberDecimalOptional)
K_FORMAT_ENTRY(formatNumberRound0)
K_FORMAT_ENTRY(formatNumberZeroOptional)
K_FORMAT_ENTRY(formatTypedMicrons)
K_FORMAT_ENTRY(formatNumberArraySpecial)
K_FORMAT_ENTRY(formatSymbolArraySpecial)

// The cell of a value flagged as an error: [td [class {[error true]}] text].
void K_builtin::formatQuoteAsKmlTdTextWithErrorClassBuiltin(U_array* args, const U_val&, U_evaluator* ev) {
  U_val printed(false, U::newPrintifiedText(argumentAt(args, 0)));
  U_val text = U_val::newText(printed.getWcsPermissive() ? printed.getWcsPermissive() : u"");
  U_val attributes = U_val::newArray({U_val(S::n_class.get()), U_val::newMap(S::error.get(), U_val(true))});
  ev->setValue(U_val::newArray({U_val(S::td.get()), attributes, text}));
}

// ---- Readers ------------------------------------------------------------------------
K_READ_ENTRY(readCurrency, readCurrency)
K_READ_ENTRY(readDouble, readDouble)
K_READ_ENTRY(readInt, readInt)
K_READ_ENTRY(readMs24FpsHHColonMMColonSSSemicolonFFOptionalPlusRemainder,
             readMs24FpsHHColonMMColonSSSemicolonFFOptionalPlusRemainder)
K_READ_ENTRY(readMs25FpsHHColonMMColonSSSemicolonFFOptionalPlusRemainder,
             readMs25FpsHHColonMMColonSSSemicolonFFOptionalPlusRemainder)
K_READ_ENTRY(readMs2997FpsSmpteDfHHColonMMColonSSSemicolonFFOptionalPlusRemainder,
             readMs2997FpsSmpteDfHHColonMMColonSSSemicolonFFOptionalPlusRemainder)
K_READ_ENTRY(readMs30FpsHHColonMMColonSSSemicolonFFOptionalPlusRemainder,
             readMs30FpsHHColonMMColonSSSemicolonFFOptionalPlusRemainder)
K_READ_ENTRY(readMsHHcMMcSScFFF, readMsHHcMMcSScFFF)
K_READ_ENTRY(readMsHHpMMpSSpFFF, readMsHHpMMpSSpFFF)
K_READ_ENTRY(readMsSf, readMsSf)
K_READ_ENTRY(readOptionalCountingNumber, readOptionalCountingNumber)
K_READ_ENTRY(readOptionalCurrency, readOptionalCurrency)
K_READ_ENTRY(readOptionalDouble, readOptionalDouble)
K_READ_ENTRY(readOptionalInt, readOptionalInt)
K_READ_ENTRY(readOptionalMsHHpMMpSSpFFF, readOptionalMsHHpMMpSSpFFF)
K_READ_ENTRY(readOptionalNonNegativeInteger, readOptionalNonNegativeInteger)
K_READ_ENTRY(readOptionalNumberArray, readOptionalNumberArray)
K_READ_ENTRY(readOptionalReference, readOptionalReference)
K_READ_ENTRY(readOptionalRestrictedNameSymbol, readOptionalRestrictedNameSymbol)
K_READ_ENTRY(readOptionalStandardNameSymbol, readOptionalStandardNameSymbol)
K_READ_ENTRY(readOptionalSymbolArray, readOptionalSymbolArray)
K_READ_ENTRY(readOptionalTypedMicrons, readOptionalTypedMicrons)
K_READ_ENTRY(readReference, readReference)
K_READ_ENTRY(readStandardNameSymbol, readStandardNameSymbol)
K_READ_ENTRY(readString, readString)
K_READ_ENTRY(readUint, readUint)
K_READ_ENTRY(readVal, readVal)
K_READ_ENTRY(removeWchars, removeWchars)
K_WHOLE_ENTRY(readOptionalString, readOptionalString)
K_WHOLE_ENTRY(readTime, readTime)

void K_builtin::csvFromTextBuiltin(U_array* args, const U_val&, U_evaluator* ev) {
  ev->setValue(K_file::csvFromText(args));
}

void K_builtin::isWhitespaceBuiltin(U_array* args, const U_val&, U_evaluator* ev) {
  ev->setValue(argumentCount(args) == 1 ? K_string::isWhitespace(argumentAt(args, 0)) : errorValue());
}

// Built by the owners of pixel stores and change events, through their slots.
void K_builtin::changeNotificationEventFromPartsBuiltin(U_array* args, const U_val&, U_evaluator* ev) {
  K_operationSlots::call(K_operationSlots::Slot::changeNotificationEventFromParts, K_platformApi::boundPlatform(ev), ev,
                         args);
}
void K_builtin::pixelStoreBuiltin(U_array* args, const U_val&, U_evaluator* ev) {
  K_operationSlots::call(K_operationSlots::Slot::pixelStore, K_platformApi::boundPlatform(ev), ev, args);
}

// ---- Translation --------------------------------------------------------------------

void K_builtin::translationTableBuiltin(U_array* args, const U_val&, U_evaluator* ev) {
  U_map* phrases = argumentCount(args) == 1 ? tableArgument(args, 0) : nullptr;
  if (!phrases) return badArguments(args, ev, u"Bad arguments to translationTable().");
  ev->setValue(U_val(false, K_translate::newTranslationTable(phrases)));
}

void K_builtin::translateBuiltin(U_array* args, const U_val&, U_evaluator* ev) {
  const char16_t* text = argumentCount(args) == 2 ? K_string::scriptText(argumentAt(args, 0)) : nullptr;
  U_map* table = tableArgument(args, 1);
  if (!text || !table) return badArguments(args, ev, u"Bad arguments to translate().");
  const char16_t* translated = K_translate::translate(text, table);
  ev->setValue(translated ? U_val::newText(translated) : U_val());
}

void K_builtin::translatePhraseBuiltin(U_array* args, const U_val&, U_evaluator* ev) {
  const char16_t* text = argumentCount(args) == 2 ? K_string::scriptText(argumentAt(args, 0)) : nullptr;
  U_map* table = tableArgument(args, 1);
  if (!text || !table) return badArguments(args, ev, u"Bad arguments to translatePhrase().");
  ev->setValue(U_val(false, K_translate::translatePhrase(text, table)));
}

// The text in the current context's language: the table of the evaluator's
// translationTableHandle_ ([table language]); without one the text itself,
// bars dropped.
void K_builtin::localizeBuiltin(U_array* args, const U_val&, U_evaluator* ev) {
  if (!K_platformApi::boundPlatform(ev)) return ev->setValue(errorValue());
  U_array* handle = ev->lookupArray(S::translationTableHandle_.get());
  U_map* table = handle && handle->length() > 0 ? handle->mapAtIndexZ(0) : nullptr;
  U_val result = K_translate::localizeWithTable(argumentAt(args, 0), table);
  ev->setValue(result.isWcs() ? U_val::newText(result.getWcsPermissive()) : result);
}
