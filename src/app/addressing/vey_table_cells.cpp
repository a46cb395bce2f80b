// Table-cell formatters and readers.
#include "app/addressing/vey_table_cells.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "app/addressing/vey_address_template.h"
#include "app/addressing/vey_caliber_colors.h"
#include "app/addressing/vey_show_arithmetic.h"
#include "app/addressing/vey_table_cell_host.h"
#include "k/text/k_number_text.h"
#include "k/text/k_time_text.h"
#include "u/script/u_evaluator.h"
#include "u/text/u_char.h"
#include "u/text/u_format.h"
#include "u/text/u_string.h"
#include "u/text/u_time_text.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

namespace Vey_functions {

namespace {

// The formatters' answer when there is nothing to show: an empty text, not an undefined value.
const U_val kEmptyText(u"");

// A null array or a missing argument reads as undefined, so the formatters need no count check of
// their own.
U_val argAt(U_array* args, uint32_t i) { return args && i < args->length() ? args->valAtIndex(i) : U_val(); }
// The type is tested before the conversion, so a text that looks like a number is refused.
bool numberArg(U_array* args, uint32_t i, double* out) {
  U_val v = argAt(args, i);
  return v.isNumber() && v.doublePermissive(out) == Ok;
}
// Null for anything but a map; the row helpers below accept that null and give their defaults.
U_map* rowArg(U_array* args, uint32_t i) {
  U_val v = argAt(args, i);
  return v.isMap() ? v.getMapZ() : nullptr;
}
double rowNumber(U_map* row, U_symbol* key) {
  double x = 0;
  if (row) row->doubleAtKeyPermissive(key, &x);
  return x;
}
// The flags are bits: 1 marks a locked address in formatAddressingComponent, and 2 a hidden number
// in formatScriptRowNumber. A row with flags 3 has both; a missing row or value gives 0.
int32_t rowFlags(U_map* row) {
  int32_t flags = 0;
  if (row) row->valAtKey(S::addressFlags.get()).intStrict(&flags);
  return flags;
}
bool isOption(const U_val& option, U_symbol* keyword) { return option.isSymbol() && option.getSymbolZ() == keyword; }

U_val numberText(double x) { return U_val(false, U_string::newFormatNumber(x)); }
U_val realText(double x) { return U_val(false, U::format(u"~p", x)); }
// Halves go up, towards positive infinity, for negative numbers too: 1.125 becomes 1.13, but
// -1.125 becomes -1.12.
double roundedTo2(double x) { return std::floor(x * 100 + 0.5) / 100; }

// A td of the class holding the child (none when the child is undefined).
U_val classedTd(U_symbol* className, const U_val& child) {
  U_val cell = newClassedCellValue(S::td.get(), className);
  if (child.isDefined()) cell.push(child);
  return cell;
}

// ---- Triples --------------------------------------------------------------------

enum class Normalise { None, SpinOnly, All };
enum class Rounding { Real, Whole, Hundredths };

// Prints three numbers separated by spaces, whatever the array holds. Missing elements and those
// that are not numbers count as 0, so an array holding just 5 prints as 5, 0 and 0; elements after
// the third are ignored.
U_val formatTriple(U_array* args, Normalise normalise, Rounding rounding) {
  U_val value = argAt(args, 0);
  if (!value.isArray()) return kEmptyText;
  U_array* a = value.getArrayZ();
  double c[3];
  for (uint32_t i = 0; i < 3; ++i) {
    c[i] = 0;
    U_val e = i < a->length() ? a->valAtIndex(i) : U_val();
    if (e.isNumber()) e.doublePermissive(&c[i]);
    // SpinOnly touches the number at index 2 alone, which the angle reader fills with the spin;
    // None leaves all three as they came.
    const bool normalised = normalise == Normalise::All || (normalise == Normalise::SpinOnly && i == 2);
    if (normalised && !(c[i] != 0)) c[i] = 0;  // minus zero and NaN
  }
  if (rounding == Rounding::Whole)
    return U_val(false, U::format(u"~p ~p ~p", K_string::roundHalfUp(c[0]), K_string::roundHalfUp(c[1]),
                                  K_string::roundHalfUp(c[2])));
  if (rounding == Rounding::Hundredths)
    for (double& x : c) x = roundedTo2(x);
  return U_val(false, U::format(u"~p ~p ~p", c[0], c[1], c[2]));
}

// ---- Readers ----------------------------------------------------------------------

// The failure of a time reader under the option.
U_val timeFailure(const U_val& option) {
  // Without the option a bad time becomes 0, whereas a bad triple or distance becomes undefined.
  return isOption(option, S::kw_errorIfInvalid.get()) ? U_val(S::error.get()) : U_val(0);
}

int32_t rowInt(U_map* row, U_symbol* key) {
  int32_t x = 0;
  if (row) row->valAtKey(key).intStrict(&x);
  return x;
}
// A row is chained when its chainRef holds an integer. A null row is not chained, so editableTime
// can pass its lookup on untested.
bool isChainedRow(U_map* row) {
  int32_t chain = 0;
  return row && row->valAtKey(S::chainRef.get()).intStrict(&chain) == Ok;
}

// Reads the typed time with the given reader and turns it into the row's action time. With no row
// in the evaluator the answer is the plain milliseconds.
U_val readEventTime(U_array* args, U_evaluator* ev, int (*reader)(int32_t*, const char16_t*)) {
  if (!args || args->length() != 2) return U_val(S::error.get());
  U_val option = argAt(args, 1);
  const char16_t* text = K_string::scriptText(argAt(args, 0));
  if (!text) return timeFailure(option);
  U_map* row = ev ? ev->lookupMap(S::editableAndUserTextHeterogeneousRow_.get()) : nullptr;
  // A chained row shows the word Chain instead of a time, so a time typed there is refused with
  // error, whatever the option says.
  if (row && isChainedRow(row)) return U_val(S::error.get());
  int32_t ms = 0;
  if (reader(&ms, text) != Ok) return timeFailure(option);
  if (!row) return U_val(ms);
  // The typed time excludes the row's delays, which are added here: 5000 ms with delays of 200 and
  // 100 gives 5300. The sum is made in 64 bits because three 32-bit values can exceed the 32-bit
  // range, and a sum outside it is treated as an unreadable time.
  int64_t actionTime = int64_t(ms) + rowInt(row, S::internalDelay.get()) + rowInt(row, S::externalDelay.get());
  if (actionTime > INT32_MAX || actionTime < INT32_MIN) return timeFailure(option);
  // The answer is a map that names actionTime as the attribute to set, together with its value,
  // instead of a bare number.
  return U_val::newMap({U_val(S::indirectAttribute.get()), U_val(S::actionTime.get()), U_val(S::indirectValue.get()),
                        U_val(int32_t(actionTime))});
}

// The reader's answer for a text none of the forms took.
U_val unreadTriple(const char16_t* text, const U_val& option) {
  // Blank text is tested before the option, so clearing a cell gives undefined even under
  // errorIfInvalid.
  if (U_string::isAllWhitespace(text)) return U_val();
  return isOption(option, S::kw_errorIfInvalid.get()) ? U_val(S::error.get()) : U_val();
}

U_val editableTime(U_array* args, U_evaluator* ev, Vey_tableCellHost* app, U_val (*format)(const U_val&)) {
  U_map* row = ev ? ev->lookupMap(S::editableAndUserTextHeterogeneousRow_.get()) : nullptr;
  if (isChainedRow(row)) return U_val(false, localizeForApp(app, u"||Chain"));
  return format(argAt(args, 0));
}

}  // namespace

// Returns a new array each time. A null phrase counts as empty, and without a host the phrase is
// copied as it stands, a leading "||" included.
U_array* localizeForApp(Vey_tableCellHost* app, const char16_t* phrase) {
  if (!phrase) phrase = u"";
  return app ? app->newLocalized(phrase) : U_array::newStringFromWcs(phrase);
}

// ---- Formatters -------------------------------------------------------------------

U_val formatAddressingComponent(U_array* args) {
  U_val text = argAt(args, 0);
  const char16_t* s = K_string::scriptText(text);
  const bool present = s && *s;
  const bool locked = (rowFlags(rowArg(args, 1)) & 1) != 0;
  // The whole text must be "error" in lower case; a longer text that contains the word is shown as
  // ordinary text.
  const bool isError = present && std::u16string_view(s) == u"error";
  if (present) {
    U_val copy = U_val::newText(s);
    if (locked) {
      U_val cell = newClassedCellValue(S::td.get(), S::addressLocked.get());
      // The cell already has the locked class, so the error is recorded as a further key in the
      // map reached through index 1 twice. This relies on the layout that newClassedCellValue
      // builds.
      if (isError) cell.at(U_val(1)).at(U_val(1)).setAtKey(U_val(S::addressError.get()), U_val(true));
      cell.push(copy);
      return cell;
    }
    return isError ? classedTd(S::addressError.get(), copy) : copy;
  }
  // An empty locked address still needs a cell to carry the locked class.
  return locked ? classedTd(S::addressLocked.get(), U_val()) : kEmptyText;
}

U_val formatAlertableRemainingQuantity(U_array* args) {
  double n = 0;
  if (!numberArg(args, 0, &n) || n == 0) return kEmptyText;
  double used = rowNumber(rowArg(args, 1), S::used.get());
  U_val text = numberText(n);
  // A negative quantity is compared as 0: -3 with nothing used stays plain, while -3 with 1 used
  // turns red. A row without a used value counts as 0 used.
  return std::max(n, 0.0) >= used ? text : classedTd(S::redAlert.get(), text);
}

// A quota of 10 is red with 12 used, green with 7 and plain with exactly 10. Unlike the remaining
// quantity, a negative quota is compared as it is, so -3 is red even with nothing used.
U_val formatQuota(U_array* args) {
  double n = 0;
  if (!numberArg(args, 0, &n) || n == 0) return kEmptyText;
  double used = rowNumber(rowArg(args, 1), S::used.get());
  U_val text = numberText(n);
  if (n < used) return classedTd(S::redAlert.get(), text);
  if (n > used) return classedTd(S::greenAlert.get(), text);
  return text;
}

U_val formatDistanceMeters(U_array* args) {
  double n = 0;
  return numberArg(args, 0, &n) ? realText(n) : kEmptyText;
}

U_val formatDistanceMetersRound2(U_array* args) {
  double n = 0;
  return numberArg(args, 0, &n) ? realText(roundedTo2(n)) : kEmptyText;
}

U_val formatEditableTextEventTimeMsHHColonMMColonSSPeriodDDD(U_array* args, U_evaluator* ev, Vey_tableCellHost* app) {
  return editableTime(args, ev, app, &K_string::formatMsOptionalHHColonMMColonSSPeriodDDD);
}

U_val formatEditableTextEventTimeMsHHpMMpSSpFFF(U_array* args, U_evaluator* ev, Vey_tableCellHost* app) {
  return editableTime(args, ev, app, &K_string::formatMsOptionalHHpMMpSSpFFF);
}

// The Full formatters normalise the third number alone, the other angle formatters all three, and
// the coordinate formatters none.
U_val formatFullStandardAngleUp0Left90(U_array* args) {
  return formatTriple(args, Normalise::SpinOnly, Rounding::Real);
}
U_val formatFullStandardAngleUp0Left90Round0(U_array* args) {
  return formatTriple(args, Normalise::SpinOnly, Rounding::Whole);
}
U_val formatFullStandardAngleUp0Left90Round2(U_array* args) {
  return formatTriple(args, Normalise::SpinOnly, Rounding::Hundredths);
}
U_val formatStandardAngleUp0Left90(U_array* args) { return formatTriple(args, Normalise::All, Rounding::Real); }
U_val formatStandardAngleUp0Left90Round0(U_array* args) { return formatTriple(args, Normalise::All, Rounding::Whole); }
U_val formatStandardAngleUp0Left90Round2(U_array* args) {
  return formatTriple(args, Normalise::All, Rounding::Hundredths);
}
U_val formatStandardCoordinatesMeters(U_array* args) { return formatTriple(args, Normalise::None, Rounding::Real); }
U_val formatStandardCoordinatesMetersRound0(U_array* args) {
  return formatTriple(args, Normalise::None, Rounding::Whole);
}
U_val formatStandardCoordinatesMetersRound2(U_array* args) {
  return formatTriple(args, Normalise::None, Rounding::Hundredths);
}

U_val formatKeyFrameOptions(U_array* args) {
  U_val v = argAt(args, 0);
  if (!v.isSymbol()) return kEmptyText;
  U_symbol* s = v.getSymbolZ();
  if (s == S::kw_stop.get()) return U_val(u"stop");
  if (s == S::kw_off.get()) return U_val(u"off");
  if (s == S::kw_stopOff.get()) return U_val(u"stop off");
  // readKeyFrameOptions recognises this text by its bracket and gives the hint symbol back, so an
  // unedited hint survives a round trip.
  if (s == S::kw_hint.get()) return U_val(u"(values: stop, off, stop off)");
  return kEmptyText;
}

// A symbol other than the hint is shown under its own name, without a check that it is a known
// part type.
U_val formatPartType(U_array* args) {
  U_val v = argAt(args, 0);
  if (!v.isSymbol()) return kEmptyText;
  if (v.getSymbolZ() == S::kw_hint.get())
    return U_val(
        u"(values: cake, candle, single_shot, shell, ground, rocket, mine, comet, flame, other_effect, "
        u"not_an_effect, rack)");
  return U_val::newText(v.getSymbolZ()->name_);
}

U_val formatPinAddress(U_array* args, U_evaluator* ev) {
  double n = 0;
  // The range is tested before the cast, since converting a double that does not fit an int32_t is
  // undefined. The negated form also catches NaN. The cast drops the fraction, so 3.9 formats as
  // 3.
  if (!numberArg(args, 0, &n) || !(std::fabs(n) < 2147483648.0)) return kEmptyText;
  // The holder is declared outside the call so that whatever templateOfEnvironment stores in it
  // lives until the text has been made.
  U_val holder;
  return U_val::newText(formatPinNumber(int32_t(n), templateOfEnvironment(ev, &holder)).c_str());
}

U_val formatRailAddress(U_array* args, U_evaluator* ev) {
  double n = 0;
  // Rail addresses cover the unsigned 32-bit range, unlike pins. A value between -1 and 0 passes
  // and is cut to 0 by the cast, and NaN fails the test.
  if (!numberArg(args, 0, &n) || !(n > -1 && n < 4294967296.0)) return kEmptyText;
  U_val holder;
  return U_val::newText(formatRailNumber(uint64_t(n), templateOfEnvironment(ev, &holder)).c_str());
}

U_val formatScriptRowNumber(U_array* args) {
  U_val number = argAt(args, 0);
  // Without the hidden bit the number is plain text. With it the number goes into a cell of the
  // hidden class marked lineNumber, so it is still present in the table's content.
  if ((rowFlags(rowArg(args, 1)) & 2) == 0) return K_string::formatNumberDecimalOptional(number);
  U_val cell = newClassedCellValue(S::td.get(), S::hidden.get());
  cell.at(U_val(1)).at(U_val(1)).setAtKey(U_val(S::lineNumber.get()), U_val(true));
  double n = 0;
  if (number.isNumber() && number.doublePermissive(&n) == Ok) cell.push(numberText(n));
  return cell;
}

// Collects what the icon of a part depends on. False means that the part has no effect icon: it is
// null, a rack, a hint, of an unknown type or without a text. Nothing is written to out in that
// case. A part without any type is accepted.
bool effectIconInputsOfPart(U_map* part, EffectIconInputs* out) {
  if (!part) return false;
  U_symbol* partType = part->symbolAtKey(S::partType.get());
  if (partType == S::rack.get() || partType == S::kw_hint.get() || (partType && !isPartType(partType))) return false;
  // Texts read from files are held as text arrays: both forms are read.
  const U_val vdl = part->valAtKey(S::vdl.get());
  const U_val described = part->valAtKey(S::description.get());
  const char16_t* description = vdl.getWcsPermissive();
  // The canonical text is preferred; the description stands in when that is missing or blank.
  if (!description || U_string::isAllWhitespace(description)) description = described.getWcsPermissive();
  if (!description || !*description) return false;
  // -1 stands for an unknown duration or height, while a missing delay counts as none.
  double durationMs = -1, height = -1, delayMs = 0;
  part->doubleAtKeyPermissive(S::duration.get(), &durationMs);
  part->doubleAtKeyPermissive(S::height.get(), &height);
  part->doubleAtKeyPermissive(S::internalDelay.get(), &delayMs);
  out->description = U::internSymbol(description);
  out->sizeMeters = K_string::metersFromMicrons(rowNumber(part, S::size.get()));
  // An unknown duration must stay exactly -1; divided like the others it would become -0.001. A
  // known 2500 ms becomes 2.5 seconds.
  out->durationSeconds = durationMs == -1 ? -1 : durationMs / 1000;
  out->heightMeters = height;
  out->delaySeconds = delayMs / 1000;
  return true;
}

U_val formatInsertButtonSpecial(U_array* args, U_evaluator* ev, Vey_tableCellHost* app) {
  // This icon remains when the part number is not a symbol or not in the parts map, when the type
  // is not a part type, and when there is no host to name an effect's icon.
  U_val icon(U::internSymbol(u"textures/vdl_icon.png"));
  U_val partNumber = argAt(args, 0);
  U_map* parts = ev ? ev->lookupMap(S::intrinsicPropertiesPartsMap_.get()) : nullptr;
  U_map* part = partNumber.isSymbol() && parts ? parts->mapAtKey(partNumber) : nullptr;
  if (part) {
    U_symbol* partType = part->symbolAtKey(S::partType.get());
    EffectIconInputs effect;
    if (partType == S::rack.get()) {
      icon = U_val(rackIconTexture(caliberClassIndex(K_string::metersFromMicrons(rowNumber(part, S::size.get())))));
    } else if (partType == S::kw_hint.get()) {
      icon = U_val(U::internSymbol(u"textures/unknown_type_icon.png"));
    } else if (!partType || isPartType(partType)) {
      // Racks and hints are handled above and the type has just been tested, so a false answer
      // here can only mean that the part has no usable text.
      if (!effectIconInputsOfPart(part, &effect)) {
        icon = U_val(U::internSymbol(u"textures/unknown_vdl_icon.png"));
      } else if (app) {
        icon = app->effectIconPath(effect.description, effect.sizeMeters, effect.durationSeconds, effect.heightMeters,
                                   effect.delaySeconds, -1);
        // Sent after the path is known and with the same inputs, so that the icon requested is the
        // one the path names. The last argument -1 means no variant.
        app->notifyDisplayingIcon(icon, effect.description, effect.sizeMeters, effect.durationSeconds,
                                  effect.heightMeters, effect.delaySeconds, -1);
      }
    }
  }
  U_val iconSpan = newClassedCellValue(S::span.get(), S::insertButtonIcon.get());
  iconSpan.push(newStyledCellValue(S::backgroundImageData.get(), icon));
  U_val container = newClassedCellValue(S::span.get(), S::insertButtonIconContainer.get());
  container.push(iconSpan);
  return classedTd(S::insertButton.get(), container);
}

// ---- Readers ----------------------------------------------------------------------

U_val readStandardAngleUp0Left90(U_array* args) {
  if (!args || args->length() != 2) return U_val(S::error.get());
  const char16_t* text = K_string::scriptText(argAt(args, 0));
  if (!text) return U_val(S::error.get());
  double pan = 0, tilt = 0, spin = 0;
  // The full triple is tried first, then a front or back number as the tilt, then a left or right
  // number as the spin. The shorter forms answer with literal zeros for the other two angles, so
  // nothing left behind by a failed attempt can reach the result.
  if (K_string::readTripleDoubleCommaPermissive(&pan, &tilt, &spin, text) == Ok)
    return newArrayFromXyz(pan, tilt, spin);
  if (K_string::readFrontBackNumber(&tilt, text) == Ok) return newArrayFromXyz(0, tilt, 0);
  if (K_string::readLeftRightNumber(&spin, text) == Ok) return newArrayFromXyz(0, 0, spin);
  return unreadTriple(text, argAt(args, 1));
}

U_val readStandardCoordinatesMeters(U_array* args) {
  if (!args || args->length() != 2) return U_val(S::error.get());
  const char16_t* text = K_string::scriptText(argAt(args, 0));
  if (!text) return U_val(S::error.get());
  double x = 0, y = 0, z = 0;
  if (K_string::readTripleDoubleCommaPermissive(&x, &y, &z, text) == Ok) return newArrayFromXyz(x, y, z);
  // Two numbers are taken as x and z with y at 0, so "3 4" reads as 3, 0, 4.
  if (K_string::readTwoDoubles(&x, &z, text) == Ok) return newArrayFromXyz(x, 0, z);
  return unreadTriple(text, argAt(args, 1));
}

U_val readEventTimeMsHHcMMcSScFFF(U_array* args, U_evaluator* ev) {
  return readEventTime(args, ev, &K_string::readMsTimeFormatGeneral);
}

U_val readEventTimeMsHHpMMpSSpFFF(U_array* args, U_evaluator* ev) {
  return readEventTime(args, ev, &K_string::readMsGeneralStrict);
}

// The second argument is counted but not read: text that names no option gives the hint symbol
// under any option.
U_val readKeyFrameOptions(U_array* args) {
  if (!args || args->length() != 2) return U_val(S::error.get());
  const char16_t* text = K_string::scriptText(argAt(args, 0));
  if (!text) return U_val(S::kw_hint.get());
  const char16_t* p = U_string::skipWhitespace(text);
  if (!*p) return U_val();
  // A long text, or one beyond plain ASCII, is matched as empty.
  std::u16string lower;
  for (const char16_t* q = p; *q && lower.size() < 100; ++q) lower += U_char::toLowerAscii(*q);
  // Once emptied, the text contains none of the words sought below, so the answer is the hint.
  if (lower.size() >= 100 || std::any_of(lower.begin(), lower.end(), [](char16_t c) { return c >= 0x80; }))
    lower.clear();
  auto holds = [&](const char16_t* word) { return lower.find(word) != std::u16string::npos; };
  // The bracket must be tested before the words, because the hint text itself contains both stop
  // and off.
  if (holds(u"(")) return U_val(S::kw_hint.get());
  // Stop is tested before off so that a text with both words gives stopOff in either order.
  if (holds(u"stop")) return U_val(holds(u"off") ? S::kw_stopOff.get() : S::kw_stop.get());
  if (holds(u"off")) return U_val(S::kw_off.get());
  return U_val(S::kw_hint.get());
}

U_val readOptionalDistanceMeters(U_array* args) {
  if (!args || args->length() != 2) return U_val(S::error.get());
  return readOptionalDistanceMetersCell(argAt(args, 0), argAt(args, 1));
}

// Shared by the built-in and the direct cell reader. A value that is not text is an error in any
// mode and blank text is undefined in any mode; the mode decides only about text that is not a
// number.
U_val readOptionalDistanceMetersCell(const U_val& value, const U_val& mode) {
  const char16_t* text = K_string::scriptText(value);
  if (!text) return U_val(S::error.get());
  if (U_string::isAllWhitespace(text)) return U_val();
  double meters = 0;
  if (K_string::readDoubleStrict(&meters, text) != Ok)
    return isOption(mode, S::kw_errorIfInvalid.get()) ? U_val(S::error.get()) : U_val();
  return U_val(meters);
}

}  // namespace Vey_functions
