// Rail and pin address templates: the short texts ("#99-#32", "#99-L-#12",
// "#$FF-$F", "Z-#50") through which a module type writes and reads its firing
// addresses. A template has one to three fields separated by '-' (module,
// optional slat, pin); a field is optional marks ('$' hexadecimal, '#'
// one-based) and a body whose value is the field's largest value. Rail
// numbers are module x 100 + slat, pins count from 0.
//
// Statuses are Ok (0) or 1; on failure outputs are left untouched.
#pragma once

#include <cstdint>
#include <string>

#include "u/value/u_val.h"

class U_evaluator;

namespace Vey_functions {

// The template used when nothing supplies one.
inline constexpr const char16_t* kDefaultRailAddressTemplate = u"#9999-#32";

// ---- Numbers of address parts --------------------------------------------------
// One part number as a template body reads it: hexadecimal digits (with hex);
// else a letter (A-Z or a-z give 0-25, *outLetter set, the one-based flag
// ignored); else a decimal number read as fastWcstod reads it, leading blanks
// skipped, the rest of the text ignored ("7 (2)" one-based gives 6) and taken
// down to a whole number. A one-based zero fails; one-based values are
// reduced by 1. A negative or out-of-range number fails.
int parseAddressPartNumber(const char16_t* text, bool hex, bool oneBased, uint32_t* outValue, bool* outLetter);

// One dash-separated section of a template from index start: the index of
// the '-' or end that stops it. '$' and '#' before the first other character
// set the flags; that character starts the field (*outFieldStart, length 1)
// and every later character of the section adds 1. A section without a field
// gives -1 and 0.
int scanTemplateSection(const char16_t* text, int start, bool* outHex, bool* outHash, int* outFieldStart,
                        int* outFieldLength);

// ---- Formatting -----------------------------------------------------------------
// The pin's text under the template's pin field (the text after the last '-',
// or the whole template); empty when the field has no body.
std::u16string formatPinNumber(int32_t pin, const char16_t* templateText);
// The rail's text: the module, and "-" and the slat when the template has a
// slat field; empty without a '-' or when the module field has no body.
std::u16string formatRailNumber(uint64_t rail, const char16_t* templateText);

// ---- Reading what a user typed ----------------------------------------------------
// The readers take one value per field: after it only blanks may follow (or,
// in a rail text, the '-' of the template's next field). A value above the
// field's largest value fails ("#32" takes "01" to "32", "32" takes "0" to
// "32"); a value that is not whole fails. A slat of 100 or more (stored
// value) fails whatever the slat field allows: a rail number holds 100 slats.
int readPinNumber(const char16_t* text, const char16_t* templateText, int32_t* outPin);
int readRailNumber(const char16_t* text, const char16_t* templateText, uint32_t* outRail);
// A text naming the module alone (no '-'): its first slat.
int readModuleRailNumber(const char16_t* text, const char16_t* templateText, uint32_t* outRail);

// ---- Templates --------------------------------------------------------------------
struct Vey_templateFieldInfo {
  bool hex = false;
  bool oneBased = false;
  bool letter = false;
  uint32_t capacity = 0;  // the largest value + 1
};
// The field that starts the text (leading blanks skipped).
int railTemplateModuleInfo(const char16_t* text, Vey_templateFieldInfo* out);
bool isValidRailAddressTemplate(const char16_t* templateText);
bool templateHasDash(const char16_t* templateText);
// Exactly two '-'.
bool templateHasSlatPart(const char16_t* templateText);
// 1 + the number of '-'.
int templateFieldCount(const char16_t* templateText);

// ---- Address texts ----------------------------------------------------------------
// Splits "rail-pin" (the last '-'), or "railpin" (the last non-blank character
// is the pin), appending to the two texts; an all-blank text gives nothing.
// 1 when a '-' is followed by blanks only.
int railAndPinAddressFromFullAddress(const char16_t* text, std::u16string* rail, std::u16string* pin);
// The text before and after the first '-', each with '$' in front when its
// flag is set; an all-blank text gives two empty texts.
void splitAddressTextWithHexMarks(const char16_t* text, bool firstHex, bool secondHex, std::u16string* first,
                                  std::u16string* second);
std::u16string addressTextWithHexMark(const char16_t* text, bool hex);

// Whether the module, slat and pin parts of a template are hexadecimal.
struct Vey_hexParts {
  bool module = false;
  bool slat = false;
  bool pin = false;
};
Vey_hexParts hexPartsOfTemplate(const char16_t* templateText);

// ---- Script built-ins (bound to names by the built-in table) ------------------------
// The text bound to railAddressTemplate in the evaluator's environment (a
// text array or a borrowed text), held by *holder while the caller reads it;
// else the default template.
const char16_t* templateOfEnvironment(U_evaluator* ev, U_val* holder);
// Each takes exactly two arguments; any other count gives the symbol error.
// The template is the text bound to railAddressTemplate in the evaluator's
// environment, else the default template.
U_val readPinAddressBuiltin(U_array* args, U_evaluator* ev);
U_val readRailAddressBuiltin(U_array* args, U_evaluator* ev);
// The text split into both address columns of the row being edited
// (indirectAttribute and indirectValue); the failure value is error under
// :errorIfInvalid, else the empty text.
U_val readOptionalFullAddressBuiltin(U_array* args, U_evaluator* ev);

}  // namespace Vey_functions
