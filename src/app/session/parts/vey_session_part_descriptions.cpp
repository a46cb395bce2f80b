// What the program understands of a typed effect description (its effect
// text, type, devices, prefire, duration, size and height, raw or as the
// table shows them), and the input description that reproduces a part's own
// numbers: the description's with the height, duration and prefire pieces
// put in front where the part's differ from what the description implies.
#include <cmath>
#include <string>

#include "app/session/core/vey_session_core.h"
#include "app/session/parts/vey_session_parts.h"
#include "app/show/parts/vey_part_row_maps.h"
#include "app/show/vey_app_api.h"
#include "app/show/vey_show_neighbours.h"
#include "k/table/k_table.h"
#include "k/text/k_time_text.h"
#include "u/array/u_array.h"
#include "u/text/u_format.h"
#include "u/text/u_string.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"
#include "vdl/shots/vdl_shots.h"

namespace {

// An integer property of the read part, a real truncated; -1 and below, or
// anything not a number, count as absent.
bool knownInteger(U_map* part, U_symbol* key, int64_t* out) {
  // A null part reads as an undefined value, so callers need not test whether the description was
  // understood.
  U_val v = part ? part->valAtKey(key) : U_val();
  if (!v.isNumber()) return false;
  // Truncation comes before the range test, so -0.5 becomes zero and counts as known, while -1
  // does not.
  double d = std::trunc(numberValue(v));
  // Written as a negation so that NaN, which fails both comparisons, is refused; the upper bound
  // keeps the conversion to int64_t in range.
  if (!(d > -1 && d < 9.0e15)) return false;
  *out = int64_t(d);
  return true;
}

// Keeps the fraction and refuses anything below zero, so -0.5 is absent here although knownInteger
// accepts it.
bool knownNonNegative(U_map* part, U_symbol* key, double* out) {
  U_val v = part ? part->valAtKey(key) : U_val();
  if (!v.isNumber() || !(numberValue(v) >= 0)) return false;
  *out = numberValue(v);
  return true;
}

bool isBlankText(const char16_t* text) { return !text || U_string::isAllWhitespace(text); }

// A number of a part map given as a value: undefined and non-numbers are
// not known.
bool knownValue(const U_val& v, double* out) {
  // Negative numbers are known here, unlike in the two readers above.
  if (!v.isNumber() || std::isnan(numberValue(v))) return false;
  *out = numberValue(v);
  return true;
}

// Consumes its argument: the text is copied and the array released, so the caller must not use it
// afterwards. Null gives an empty string.
std::u16string textOf(U_array* made) {
  std::u16string out = made && made->stringBuffer() ? made->stringBuffer() : u"";
  if (made) U_array::release(made);
  return out;
}

}  // namespace

// Reads the description into a part map, then fills the result with raw values or display texts.
// It answers Ok even when nothing could be read; the properties then stay at their defaults or
// become empty texts.
int Vey_sessionParts::partPropertiesFromDescription(const char16_t* description, PartDescriptionProperties* out,
                                                    bool formatted) {
  *out = PartDescriptionProperties();
  U_val read;
  if (!isBlankText(description) && core_.app() && core_.app()->rackFunctions())
    read = core_.app()->rackFunctions()->newPartTemplateFromInputDescription(description,
                                                                             core_.app()->decimalMarkIsComma());
  // Borrowed from read, which must stay alive while the part and its symbols are in use.
  U_map* part = read.isMap() ? read.getMapZ() : nullptr;
  U_symbol* vdl = part ? part->symbolAtKey(S::vdl.get()) : nullptr;
  U_symbol* partType = part ? part->symbolAtKey(S::partType.get()) : nullptr;
  U_val components = part ? part->valAtKey(S::formattedPartTypeAndComponentTypes.get()) : U_val();
  int64_t devices = 0, prefire = 0, duration = 0;
  double size = 0, height = 0;
  // The flags are kept apart from the numbers so that a known zero, such as a prefire of 0,
  // differs from an absent one.
  bool hasDevices = knownInteger(part, S::numDevices.get(), &devices);
  bool hasPrefire = knownInteger(part, S::internalDelay.get(), &prefire);
  bool hasDuration = knownInteger(part, S::duration.get(), &duration);
  bool hasSize = knownNonNegative(part, S::size.get(), &size);
  bool hasHeight = knownNonNegative(part, S::height.get(), &height);
  if (!formatted) {
    out->vdl = U_val(vdl);
    out->partType = U_val(partType);
    out->partTypeAndComponents = components;
    if (hasDevices) out->numDevices = U_val(int32_t(devices));
    if (hasPrefire) out->prefire = U_val(int32_t(prefire));
    if (hasDuration) out->duration = U_val(int32_t(duration));
    if (hasSize) out->size = U_val(size);
    if (hasHeight) out->height = U_val(height);
    return Ok;
  }
  // Formatted: texts, empty where the description gives nothing; the times
  // and the size as the table's columns show them.
  auto column = [&](U_symbol* key, const U_val& value) {
    // Without a table or a matching column, or when the cell gives no text, the value falls back
    // to general formatting.
    uint32_t index = 0;
    U_val shown;
    if (core_.table() && core_.table()->columnIndexOfKey(key, &index) == Ok)
      shown = core_.table()->formattedCellValue(index, value);
    if (shown.isArray() || shown.isWcs()) return U_val::newText(shown.stringOrArrayStringBuffer());
    return U_val(false, U::format(u"~p", value));
  };
  out->vdl = U_val::newText(vdl ? vdl->name_ : u"");
  out->partType = U_val::newText(partType ? partType->name_ : u"");
  out->partTypeAndComponents = components.isArray() || components.isWcs()
                                   ? U_val::newText(components.stringOrArrayStringBuffer())
                                   : U_val::newText(u"");
  out->numDevices = hasDevices ? U_val(false, U::format(u"~p", U_val(int32_t(devices)))) : U_val::newText(u"");
  out->prefire = hasPrefire ? column(S::internalDelay.get(), U_val(int32_t(prefire))) : U_val::newText(u"");
  out->duration = hasDuration ? column(S::duration.get(), U_val(int32_t(duration))) : U_val::newText(u"");
  out->size = hasSize ? column(S::size.get(), U_val(size)) : U_val::newText(u"");
  // Rounds to one decimal: 45.68 becomes 456.8, then 457.3, then 457, and shows as 45.7.
  out->height =
      hasHeight ? U_val(false, U::format(u"~p", U_val(std::floor(height * 10 + 0.5) / 10))) : U_val::newText(u"");
  return Ok;
}

// Each piece goes in front of the text so far, so the steps run in reverse of the final order:
// size, height, duration, prefire, then the rest.
U_val Vey_sessionParts::correctedPartDescription(const char16_t* description, const U_val& height,
                                                 const U_val& duration, const U_val& prefire) {
  if (isBlankText(description)) return U_val::newText(u"");
  PartDescriptionProperties read;
  // Raw values are needed so that the comparisons below work on numbers, not display texts.
  partPropertiesFromDescription(description, &read, false);
  U_val rest = U_val::newText(description);
  // Takes the leading size out of rest, so the text must be copied from rest after this call.
  U_array* size = Vdl_shots::newExtractedFixedSizeFromFront(rest);
  std::u16string result = rest.stringOrArrayStringBuffer() ? rest.stringOrArrayStringBuffer() : u"";
  double given = 0, implied = 0;
  // The piece has one decimal of a second, so differences under 100 ms are ignored. A part at 2500
  // against an implied 2000 adds "2.5 PFT "; if either number is unknown, nothing is added.
  if (knownValue(prefire, &given) && knownValue(read.prefire, &implied) && std::fabs(given - implied) >= 100)
    result = textOf(K_string::newFormatMsSfNDigits(int64_t(given), u'.', 1)) + u" PFT " + result;
  if (knownValue(duration, &given) && knownValue(read.duration, &implied) && std::fabs(given - implied) >= 100)
    result = textOf(K_string::newFormatMsSfNDigits(int64_t(given), u'.', 1)) + u"s " + result;
  // The limit sits just under one decimal step, so a difference of 0.1 still counts when floating
  // point makes it slightly smaller.
  if (knownValue(height, &given) && knownValue(read.height, &implied) && std::fabs(given - implied) > 0.09)
    result = textOf(U::format(u"~p", U_val(std::floor(given * 10 + 0.5) / 10))) + u"m " + result;
  // Comes last so that the size leads again; without it the extracted size would be lost.
  if (size) result = textOf(size) + u" " + result;
  return U_val::newText(result.c_str());
}

// A null part passes undefined numbers, so no piece is added for height, duration or prefire.
U_val Vey_sessionParts::correctedDescriptionForPart(const char16_t* description, U_map* part) {
  if (!part) return correctedPartDescription(description, U_val(), U_val(), U_val());
  return correctedPartDescription(description, part->valAtKey(S::height.get()), part->valAtKey(S::duration.get()),
                                  part->valAtKey(S::internalDelay.get()));
}
