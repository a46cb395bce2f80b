// The small functions every exporter shares: time-unit codes, texts cleaned
// for script files and SQL, a description without its leading count, counts
// and numbers over buckets and rows, grouping buckets by track, and the codes
// single exporters need (a hexadecimal checksum byte, DMX program codes, the
// frame step of some module types, the syntax of DMX tracks). They keep no
// state. The time conversions and SMPTE codes are Vey_showFunctions'.
//
// Buckets are maps of one output pin (keys beginning with "bucket", and the
// "consolidated" keys the exporters add); rows are script-table row maps.
// new... functions return new values the caller owns.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "u/value/u_val.h"

namespace Vey_exportHelpers {

// ---- Time units ---------------------------------------------------------------
// The code (Vey_showFunctions::TimeUnit) of a catalogue time-unit symbol
// (timeUnit30Fps ... timeUnit100ths, timeUnitMs); 0 for any other value.
int timeUnitCodeOfSymbol(U_symbol* symbol);
// The code of a resolution in units per second: 1000, 30, 29.97, 25, 24, 10,
// 100 compared exactly; 0 for any other.
int timeUnitCodeFromResolution(double resolution);

// ---- Texts ------------------------------------------------------------------------
// The text without apostrophes, commas, semicolons, tabs, line feeds, double
// quotes and backslashes.
U_val newScriptSafeString(const char16_t* text);
// A quoted SQL text literal: the text without apostrophes, commas, tabs, line
// feeds, double quotes and backslashes, cut to maximum characters, between
// apostrophes; "' '" when nothing remains (and maximum is not 0).
U_val newMdbSafeString(const char16_t* text, int32_t maximum);
// A leading count ("3 (2) Red" -> "Red") removed in place from a text array;
// any other text unchanged. 1 when the array holds no text.
int removeCount(U_array* text);
// A new array of the elements printed in display form, without their tabs,
// line feeds and carriage returns.
U_val newCopiedElements(U_array* elements);

// ---- Texts of script lines ---------------------------------------------------------
// A whole number in decimal.
std::u16string decimalText(int64_t n);
// The text of a new text array, which it releases; empty for null.
std::u16string takeText(U_array* text);
// The value as text: a text or a symbol's name, any other defined value in
// display form, undefined as the empty text.
std::u16string textOfValue(const U_val& value);
// The value at the key as text (textOfValue); empty without a map.
std::u16string textAtKey(U_map* map, U_symbol* key);
// The fields joined by the separator, each without its tabs, carriage
// returns and line feeds: no field splits a line or a tab column.
std::u16string joinedFields(const std::vector<std::u16string>& fields, const char16_t* separator);
// The milliseconds of a count of the time unit.
int64_t msOfUnitCount(int32_t count, int timeUnit);

// ---- Buckets and rows ---------------------------------------------------------------
// The map at the index of an array; null for another value or index.
U_map* mapAt(U_array* array, uint32_t i);
// The integer at the key (a real cut toward zero); 0 without one.
int32_t intAt(U_map* map, U_symbol* key);
// Groups by consolidatedTrackName (ordered by the track when asked); each
// bucket's bucketTrackDelayTime is 0, or with the delay flag its value at the
// source key less the group's origin (at the origin key), floored at 0.
U_val groupBucketsByTrack(U_array* buckets, bool ordered, bool withDelay, U_symbol* sourceKey, U_symbol* originKey);
// The value at the key of every bucket less the origin (the first bucket's
// value at the origin key, lowered to any smaller value at the key of the
// others; buckets without one left out), floored at 0.
void relativeToSmallest(U_array* buckets, U_symbol* key, U_symbol* originKey);
// The distinct symbols at the key, in order of first appearance, numbered
// from 0.
U_val newFirstIndexMap(U_array* rows, U_symbol* key);
// Each distinct symbol at the key -> the value at the second key of the first
// row that has it (undefined when that row has none).
U_val newFirstValueMap(U_array* rows, U_symbol* key, U_symbol* secondKey);
// The number of distinct consolidatedModuleName symbols (the modules of a
// summary line).
int32_t countModuleNames(U_array* buckets);
// The number of distinct bucketNonDmxAddressSignature symbols.
int32_t countNonDmxSignatures(U_array* buckets);
// The number of distinct, not blank symbols at the key of each row's sub-map.
int32_t countDistinctSymbols(U_array* rows, U_symbol* key, U_symbol* subMapKey);
// Numbers the rows from 0, one more at each change of the value at the key
// (0 when missing), stored at the out key. Always 0.
int numberDistinctValues(U_array* rows, U_symbol* key, U_symbol* outKey);
// Position -> sorted array of the distinct values at the key of the buckets
// whose rows stand on it; positions sorted.
U_val newPositionKeyValues(U_array* buckets, U_symbol* key);

// ---- Codes ------------------------------------------------------------------------------
// 255 less the sum (mod 256) of the bytes of a text of hexadecimal pairs
// (0-9, A-F); 1 for an odd length or another character.
int hexChecksumByte(uint8_t* out, const char16_t* text, uint32_t length);
// A part's custom part field as a number: a number as it stands, a text or a
// symbol (the parts table keeps the field as a symbol) read as a strict real.
// 1 for anything else.
int customPartFieldNumber(double* out, const U_val& field);
// The row's DMX program, channel and channel-at codes (symbols), from its
// part's category and customPartField and its position's dmxChannelBase.
int dmxCodesOfRow(U_symbol** outProgramCode, U_symbol** outChannelCode, U_symbol** outChannelAtCode, U_map* partNumbers,
                  U_map* positions, U_map* row);
// 3 or 6 for the 30 ms and 60 ms PTX module types, 0 for any other.
int32_t ptxModuleFrameStep(U_symbol* moduleType);
// Kind 1 only: "<1..4>.<1..32>" (only white space after).
bool isValidTrackSyntax(const char16_t* text, int kind);

}  // namespace Vey_exportHelpers
