// Table cells: the formatters that turn a cell's value into what a table
// shows (a text, or a td element with classes such as redAlert or
// addressLocked), and the readers that turn what the user typed back into the
// value to store. Both are script built-ins reached by these names; each takes
// the call's argument array.
//
// Readers take exactly two arguments, the typed text and an option, and give
// the symbol error for any other count. A blank cell reads as undefined; an
// unreadable one as error only under the option :errorIfInvalid. A reader
// that stores into another column of the row being edited (the map bound to
// editableAndUserTextHeterogeneousRow_) answers an indirect write: a map of
// indirectAttribute (the column) and indirectValue.
#pragma once

#include "u/value/u_val.h"

class U_evaluator;
class U_map;
class U_symbol;
class Vey_tableCellHost;

namespace Vey_functions {

// New text: the phrase through the application's translation ("||" phrases;
// a leading "||" is dropped when the table has no entry); without an
// application the phrase itself.
U_array* localizeForApp(Vey_tableCellHost* app, const char16_t* phrase);

// ---- Formatters (never fail: unusable arguments give the empty text) -------------
// [address text, row]: a locked row (addressFlags bit 0) gives a td of class
// addressLocked (and addressError for the text "error"); an unlocked "error"
// a td of class addressError; another text itself.
U_val formatAddressingComponent(U_array* args);
// [number, row]: the number, or a redAlert td when max(number, 0) is below
// the row's used.
U_val formatAlertableRemainingQuantity(U_array* args);
// [number, row]: a redAlert td below the row's used, a greenAlert td above,
// the bare number when equal.
U_val formatQuota(U_array* args);
// [number]: the real in display form ("5.0"); Round2 to hundredths first.
U_val formatDistanceMeters(U_array* args);
U_val formatDistanceMetersRound2(U_array* args);
// [milliseconds]: the translated "||Chain" on a chained row being edited
// (integer chainRef), else the time text.
U_val formatEditableTextEventTimeMsHHColonMMColonSSPeriodDDD(U_array* args, U_evaluator* ev, Vey_tableCellHost* app);
U_val formatEditableTextEventTimeMsHHpMMpSSpFFF(U_array* args, U_evaluator* ev, Vey_tableCellHost* app);
// [[pan tilt spin]]: "~p ~p ~p". The Full forms show pan and tilt as they
// are and a spin that is not different from 0 as 0; the others do so for all
// three. Round0 rounds to whole numbers, Round2 to hundredths.
U_val formatFullStandardAngleUp0Left90(U_array* args);
U_val formatFullStandardAngleUp0Left90Round0(U_array* args);
U_val formatFullStandardAngleUp0Left90Round2(U_array* args);
U_val formatStandardAngleUp0Left90(U_array* args);
U_val formatStandardAngleUp0Left90Round0(U_array* args);
U_val formatStandardAngleUp0Left90Round2(U_array* args);
// [[x y z]] in metres.
U_val formatStandardCoordinatesMeters(U_array* args);
U_val formatStandardCoordinatesMetersRound0(U_array* args);
U_val formatStandardCoordinatesMetersRound2(U_array* args);
// [:stop, :off, :stopOff or :hint].
U_val formatKeyFrameOptions(U_array* args);
// [part type symbol]; :hint lists the part types.
U_val formatPartType(U_array* args);
// [number]: the pin or rail under the template bound to railAddressTemplate
// (else "#9999-#32").
U_val formatPinAddress(U_array* args, U_evaluator* ev);
U_val formatRailAddress(U_array* args, U_evaluator* ev);
// [number, row]: a td of classes hidden and lineNumber when bit 1 of the
// row's addressFlags is set, else the number text.
U_val formatScriptRowNumber(U_array* args);
// The inputs of a part's effect icon, the ones its insert-button cell names
// the icon by: the description (vdl, else description), the size in
// metres, the duration in seconds and the height (each -1 when unknown) and
// the internal delay in seconds. False for a part that shows no effect
// icon: a rack, the hint row, a type that is no effect, or an effect
// without a description.
struct EffectIconInputs {
  U_symbol* description = nullptr;
  double sizeMeters = 0, durationSeconds = -1, heightMeters = -1, delaySeconds = 0;
};
bool effectIconInputsOfPart(U_map* part, EffectIconInputs* out);

// [part number]: the insert-button cell of a parts row, with the icon of the
// part found in the map bound to intrinsicPropertiesPartsMap_ (racks by
// caliber class, effects from the application's icon cache).
U_val formatInsertButtonSpecial(U_array* args, U_evaluator* ev, Vey_tableCellHost* app);

// ---- Readers ---------------------------------------------------------------------
// A pan/tilt/spin triple: three numbers, "F20"/"B20" (tilt), "L15"/"R15"/"15"
// (spin; right and bare numbers negative).
U_val readStandardAngleUp0Left90(U_array* args);
// x/y/z in metres: three numbers, or two (x and z on the ground).
U_val readStandardCoordinatesMeters(U_array* args);
// A time text: milliseconds, or on a row being edited the indirect write of
// actionTime (the time plus the row's internalDelay and externalDelay).
// Unreadable: error under :errorIfInvalid, else 0. A chained row (integer
// chainRef) refuses with error: its time comes from its chain. The first
// reads general time texts, the second strict ones.
U_val readEventTimeMsHHcMMcSScFFF(U_array* args, U_evaluator* ev);
U_val readEventTimeMsHHpMMpSSpFFF(U_array* args, U_evaluator* ev);
// :stopOff, :stop, :off, :hint, or undefined for a blank text.
U_val readKeyFrameOptions(U_array* args);
// A number of metres as a real; undefined for a blank text. The second
// takes the built-in's two arguments themselves (the native cell reader).
U_val readOptionalDistanceMeters(U_array* args);
U_val readOptionalDistanceMetersCell(const U_val& text, const U_val& mode);

}  // namespace Vey_functions
