// Time, number and angle texts of U_string: millisecond and frame counts cut
// into clock fields and printed in the styles that firing scripts, tables and
// reports use; the digit-only time style read back; money, two-decimal and
// plain numbers and the check mark; and angles converted between the four
// display formats and the internal one.
//
// Times are signed millisecond counts. Firing hardware and most script files
// have no notion of a time before zero, yet a negative count (an offset moved
// too far, a bad cell) must never print as the huge positive time its 32-bit
// pattern would read as. So a negative count prints as its magnitude after a
// leading '-', and every formatter and split reports it through the optional
// out-parameter negative, so that a caller that must not write a sign can
// refuse the text. Numbers never depend on the process locale.
//
// Functions named new... return a new text array (count 1) that the caller
// releases. Functions that write into a wide buffer take its capacity in code
// units, terminator included, always terminate it when the capacity is not 0,
// and return the text's length, or its bitwise complement when the text was
// cut or there was no buffer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "u/value/u_val.h"

namespace U_string {

// ---- Time texts ------------------------------------------------------------------
// Styles 1-11 of the exporters (the table in u_time_text.cpp); any other
// style number gives null.
U_array* newFormatMsByStyle(int64_t ms, int style, bool* negative = nullptr);
// HH:MM:SS.hh, hundredths rounded half up.
U_array* newFormatMsHHMMSSHundredths(int64_t ms, bool* negative = nullptr);
// HH:MM:SS.t, tenths rounded half up.
U_array* newFormatMsHHMMSSTenths(int64_t ms, bool* negative = nullptr);
// HHMMSShh, digits only, hundredths rounded half up.
U_array* newFormatMsHHMMSSDD(int64_t ms, bool* negative = nullptr);
// The HHMMSShh text without its leading zeros (at least one digit kept).
U_array* newFormatMsVariableHHMMSSDD(int64_t ms, bool* negative = nullptr);
// MM:SS.mmm below one hour, else HH:MM:SS.mmm.
U_array* newFormatMsPointMillis(int64_t ms, bool* negative = nullptr);
int formatMsPointMillisIntoBuffer(char16_t* buffer, size_t capacity, int64_t ms, bool* negative = nullptr);
// MM:SS:mmm below one hour, else HH:MM:SS:mmm.
U_array* newFormatMsColonMillis(int64_t ms, bool* negative = nullptr);
// MM.SS.mmm below one hour, else HH.MM.SS.mmm.
U_array* newFormatMsDotMillis(int64_t ms, bool* negative = nullptr);
// HH:MM:SS:FF of a frame count at 30 frames per second.
int formatFrames30HHMMSSFF(char16_t* buffer, size_t capacity, int64_t frames, bool* negative = nullptr);

// Reads the digit-only style back: digits from the right weigh hundredths,
// tenths, seconds, tens of seconds (0-5), minutes, tens of minutes (0-5), then
// hours. The empty (or null) text is 0. Ok, or 1 with *ms untouched for any
// other character, a 6-9 in a tens place, or a time beyond 2^32 - 1 ms.
int msFromVariableHHMMSSDD(uint32_t* ms, const char16_t* text);

// ---- Splits ---------------------------------------------------------------------
// Every split cuts the magnitude of the count; *negative tells the sign.
void splitMs(int64_t ms, uint64_t* hours, uint32_t* minutes, uint32_t* seconds, uint32_t* milliseconds,
             bool* negative = nullptr);
// Ticks at rate per second; Ok, or 1 with the outputs untouched for a rate of 0.
int splitTicks(int64_t ticks, uint32_t rate, uint64_t* hours, uint32_t* minutes, uint32_t* seconds,
               uint32_t* ticksInSecond, bool* negative = nullptr);
// SMPTE drop-frame time code at 29.97 frames per second: the frame numbers 0
// and 1 are skipped at the start of every minute but each tenth. Always Ok.
int splitDropFrameTimecode(int64_t frames, uint64_t* hours, uint32_t* minutes, uint32_t* seconds,
                           uint32_t* framesInSecond, bool* negative = nullptr);

// ---- Numbers, money and marks ------------------------------------------------------
// The seconds of a millisecond count as a real in display form ("61.234").
U_array* newFormatMsAsSeconds(int64_t ms, bool* negative = nullptr);
int formatMsAsSecondsIntoBuffer(char16_t* buffer, size_t capacity, int64_t ms, bool* negative = nullptr);
// "$5.00", "-$3.46": two decimals rounded half up.
U_array* newFormatMoney(double value);
// Rounded half up to two decimals, at least two digits after the point.
U_array* newFormatTwoDecimals(double value);
// An integral value that fits 32 bits prints as an integer ("3"), any other
// value as a real ("2.5", "1.0e15", "nan").
U_array* newFormatNumber(double value);
// " ✓" (a space and U+2713) when set, else the empty text.
U_array* newCheckMark(bool flag);

// ---- Angles -------------------------------------------------------------------------
// Display formats of angles in degrees (left horizontal, up, right horizontal):
enum AngleFormat : int {
  AngleFormatNone = 0,                   // converts nothing
  AngleFormatLeftMinus0Up90Right0 = 1,   // elevation: -0, 90, 0 (the sign tells the side)
  AngleFormatLeft90Up0RightMinus90 = 2,  // 90, 0, -90: the internal format
  AngleFormatLeftMinus90Up0Right90 = 3,  // -90, 0, 90
  AngleFormatLeft0Up90Right180 = 4,      // 0, 90, 180
};
// Ok and the code of one of the four format symbols (angleFormatLeftMinus0Up90Right0
// ...); 1 with *code untouched for any other value.
int angleFormatFromSymbol(int* code, const U_val& symbol);
// The angle in the internal format 2; codes 0 and 2 leave it as it is, any
// code outside 0-4 reads as format 3.
double convertAngleFromFormat(double angle, int code);
// The angle converted between two formats; unchanged when they are the same
// or either is not 1-4.
double convertAngle(double angle, int fromCode, int toCode);

}  // namespace U_string
