// Part templates from free-text effect descriptions: the part row a typed
// description stands for (part type, size, duration, delay, devices,
// height, colour, the canonical effect text vdl and the display text), the
// part type of a part-type cell's text, the part row of a rack, and the
// nominal duration of a description in milliseconds.
//
// The effect description parser and its builder do the linguistic work;
// these functions choose what of their answers goes into the row.
#pragma once

#include <cstdint>

#include "u/value/u_val.h"

class Vdl_builder;

namespace Vey_functions {

// A new part template map; an empty one for a blank description (or a
// builder without a parser). When explicitVdlDuration is given it receives
// the parse's piece_info.explicitVdlDuration (or undefined).
U_val newPartTemplateFromInputDescription(Vdl_builder& builder, const char16_t* description,
                                          U_val* explicitVdlDuration = nullptr);

// Always Ok: a part type symbol, :hint when no rule matched, undefined for a
// blank text.
int partTypeFromDescription(U_val* out, const char16_t* text);

// The built-in (text, ignored): the part type of a text, undefined for a
// blank one, :hint when the first argument is not a text. The second takes
// the built-in's two arguments themselves (the native cell reader).
U_val readOptionalPartType(U_array* args);
U_val readOptionalPartTypeCell(const U_val& text, const U_val& ignored);

// A new rack part map: description (when given), partType rack, and for a
// description that is not blank its tube count, tube size (typed microns,
// 3 inches when the description names none) and the description as vdl.
U_val newRackPartTemplate(const char16_t* rackDescription, U_symbol* description);

// The tube count, tube size (typed microns; 3 inches when none is named)
// and the symbol of the trimmed description of a rack description text.
void rackTubesAndSizeFromDescription(const char16_t* text, int32_t* numTubes, double* size, U_symbol** normalized);

// The nominal duration of the description (numDevices -1 for the
// parser's own count) in ms, rounded to 10 ms; 1 when the parse gives none
// or a negative one.
int nominalDurationFromDescription(int32_t* out, Vdl_builder& builder, const char16_t* description, int32_t numDevices);

// Built-in self-test of the examples the part templates must reproduce.
int testnewPartTemplateFromInputDescription();

}  // namespace Vey_functions
