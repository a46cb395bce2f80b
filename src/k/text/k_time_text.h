// Time and timecode texts of K_string: millisecond times as clock texts,
// seconds and SMPTE timecodes at 24, 25, 29.97 drop-frame and 30 frames per
// second, the readers of those texts, and the conversions between
// milliseconds and frame, tenth and hundredth counts.
//
// A time is a signed 32-bit count of milliseconds. Hardware formats know no
// time before zero, but a negative time must never print as the huge count
// its bit pattern would read as: it prints as its magnitude after a '-', and
// the conversions are symmetric around zero. Reals that leave the int range
// convert to -2147483648 (U::truncateDoubleToInt), never by a bare cast.
//
// Status functions answer Ok (0) or 1 and leave their outputs untouched on
// failure; outputs come first. Functions named new... return a new text
// (count 1). The script forms take the evaluated arguments and answer a value.
#pragma once

#include <cstddef>
#include <cstdint>

#include "u/value/u_val.h"

namespace K_string {

// Time-format codes, shared with the show's time-format setting.
enum TimeFormat : int {
  TimeFormatGeneral = 0,
  TimeFormatSeconds = 5,
  TimeFormat30Fps = 12,
  TimeFormat2997FpsDropFrame = 13,
  TimeFormat25Fps = 14,
  TimeFormat24Fps = 15,
};

// ---- Frame conversions -------------------------------------------------------
int32_t framesFromMs24(int32_t ms);
int32_t framesFromMs25(int32_t ms);
int32_t framesFromMs2997(int32_t ms);
int32_t framesFromMs30(int32_t ms);
int32_t msFromFrames24(int32_t frames);
int32_t msFromFrames25(int32_t frames);
int32_t msFromFrames2997(int32_t frames);
int32_t msFromFrames30(int32_t frames);
// The same in 64 bits: the time of the frame nearest the top of the time
// range lies beyond it (2147483647 ms at 24 fps is frame 51539608, at
// 2147483667 ms).
int64_t msFromFrames24Wide(int64_t frames);
int64_t msFromFrames25Wide(int64_t frames);
int64_t msFromFrames2997Wide(int64_t frames);
int64_t msFromFrames30Wide(int64_t frames);
double exactFramesFromMs2997(int32_t ms);
double exactFramesFromMs2997(uint32_t ms);
double exactMsFromFrames2997(int32_t frames);
double exactMsFromFrames2997(uint32_t frames);
double framesFromMsAtRate(double ms, double fps);
double msFromFramesAtRate(double frames, double fps);
int64_t framesFromHmsf(uint32_t h, uint32_t m, uint32_t s, uint32_t f, uint32_t fps);
int32_t tenthsFromMs(int32_t ms);
int32_t hundredthsFromMs(int32_t ms);
int64_t msFromTenths(int32_t tenths);
int64_t msFromHundredths(int32_t hundredths);

// ---- SMPTE timecodes -----------------------------------------------------------
// Display mode 0: the label of the nearest frame only; 1: the remainder (the
// time minus its frame's time, after a fullwidth plus or minus sign) only when
// it is not 0; other modes: the remainder always. Each answers the length
// written, or its complement when the text was cut to the capacity.
int formatSmpte24Fps(char16_t* buffer, size_t capacity, int32_t ms, int displayMode);
int formatSmpte25Fps(char16_t* buffer, size_t capacity, int32_t ms, int displayMode);
int formatSmpte2997FpsDropFrame(char16_t* buffer, size_t capacity, int32_t ms, int displayMode);
int formatSmpte30Fps(char16_t* buffer, size_t capacity, int32_t ms, int displayMode);
int formatSmpte24FpsFrameOnly(char16_t* buffer, size_t capacity, int32_t ms);
int formatSmpte25FpsFrameOnly(char16_t* buffer, size_t capacity, int32_t ms);
int formatSmpte2997FpsDropFrameFrameOnly(char16_t* buffer, size_t capacity, int32_t ms);
int formatSmpte30FpsFrameOnly(char16_t* buffer, size_t capacity, int32_t ms);

// "[[HH:]MM:]SS;FF[+R]": two to four fields (';' and ':' both separate) and an
// optional signed remainder. A field written with a sign fails.
int parseHHColonMMColonSSSemicolonFFOptionalPlusRemainder(const char16_t* text, uint32_t* hours, uint32_t* minutes,
                                                          uint32_t* seconds, uint32_t* frames, int32_t* remainder);
// A drop-frame label as a frame count. The labels drop-frame skips (frames 0
// and 1 of a minute that is not a tenth) fail with strict, else read as frame 2.
int framesFromDropFrameLabel(int64_t* frameCount, uint32_t h, uint32_t m, uint32_t s, uint32_t f, bool strict);
// Timecode readers; a text without ';' is read by the general time reader.
int readSmpte24Fps(int32_t* ms, const char16_t* text);
int readSmpte25Fps(int32_t* ms, const char16_t* text);
int readSmpte2997FpsDropFrame(int32_t* ms, const char16_t* text);
int readSmpte30Fps(int32_t* ms, const char16_t* text);
// The position of a "＋00" remainder mark, or null.
const char16_t* findZeroRemainder(const char16_t* text);

// ---- General time texts ------------------------------------------------------------
// Clock forms ("1:02:03.444", "01.02.03.444", "3:15"), unit forms ("4h2m3,1",
// "3m15.5") or seconds ("15.5"); a timecode (holding ';') fails.
int readMsTimeFormatGeneral(int32_t* ms, const char16_t* text);
int readMsGeneral(int32_t* ms, const char16_t* text);
int readMsGeneralStrict(int32_t* ms, const char16_t* text);
// Seconds with '.' or ',' as the decimal mark; the sign is dropped and
// characters after the number are ignored.
int readSecondsAsMs(int32_t* ms, const char16_t* text);
// Reads by a time-format code (TimeFormat); other codes fail.
int readTime(int32_t* ms, const char16_t* text, int timeFormat);
// Seconds with n decimals after the mark, rounded half up ("1,56", "2,").
U_array* newFormatMsSfNDigits(int64_t ms, char16_t mark, int decimals);

// ---- Script functions --------------------------------------------------------------
// Formatters: an integer time, or a real truncated toward zero; any other
// value gives the empty text.
U_val formatMsOptionalHHColonMMColonSSPeriodDDD(const U_val& time);
U_val formatMsOptionalHHcMMcSScFFF(const U_val& time);
U_val formatMsOptionalHHpMMpSSpFFF(const U_val& time);
U_val formatMsSf(const U_val& time);
U_val formatMs24FpsOptionalHHColonMMColonSSSemicolonFFOptionalPlusRemainder(const U_val& time);
U_val formatMs25FpsOptionalHHColonMMColonSSSemicolonFFOptionalPlusRemainder(const U_val& time);
U_val formatMs2997FpsSmpteDfOptionalHHColonMMColonSSSemicolonFFOptionalPlusRemainder(const U_val& time);
U_val formatMs30FpsOptionalHHColonMMColonSSSemicolonFFOptionalPlusRemainder(const U_val& time);
// Readers: a text (or text array) and the mode :errorIfInvalid or
// :defaultIfInvalid; unreadable input gives error, or 0 under any other mode.
U_val readMsHHcMMcSScFFF(const U_val& text, const U_val& mode);
U_val readMsHHpMMpSSpFFF(const U_val& text, const U_val& mode);
U_val readMsSf(const U_val& text, const U_val& mode);
U_val readMs24FpsHHColonMMColonSSSemicolonFFOptionalPlusRemainder(const U_val& text, const U_val& mode);
U_val readMs25FpsHHColonMMColonSSSemicolonFFOptionalPlusRemainder(const U_val& text, const U_val& mode);
U_val readMs2997FpsSmpteDfHHColonMMColonSSSemicolonFFOptionalPlusRemainder(const U_val& text, const U_val& mode);
U_val readMs30FpsHHColonMMColonSSSemicolonFFOptionalPlusRemainder(const U_val& text, const U_val& mode);
// Undefined for anything it cannot read, whatever the mode.
U_val readOptionalMsHHpMMpSSpFFF(const U_val& text, const U_val& mode);
// A text and a time-format symbol (timeFormatSeconds when missing or another
// symbol); error for anything it cannot read.
U_val readTime(const U_val& text, const U_val& timeFormat);

// ---- Helpers shared with the number texts ----------------------------------------
// The text a script argument holds (a wide text or a text array), or null.
const char16_t* scriptText(const U_val& value);
// What a script reader answers for unreadable input under the mode.
U_val invalidResult(const U_val& mode, const U_val& fallback);
// floor(x + 0.5) as an int; outside the int range (or NaN) -2147483648.
int32_t roundHalfUp(double x);

}  // namespace K_string
