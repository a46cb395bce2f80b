// Bucket consolidation: one value per pin bucket (vey_pin_buckets.h) for a
// script line, computed for every bucket of an array and stored in the
// bucket under a consolidated... key (or a key the caller names), already cut
// to the length the firing system allows and quoted when its file wants
// quotes; and the small text, number and time rules several exporters share.
//
// The shared arguments:
// - aggregate: how the rows' values become one: 1 the largest, 2 the first,
//   4 the first row whose part is found, 7 the distinct values (first
//   appearance, blanks skipped) joined with one space. A function given a
//   form it does not take stores its default.
// - cleaning: 1 removes apostrophes, commas, semicolons, tabs, line feeds,
//   double quotes and backslashes; 9 keeps the text.
// - maxLength and limitMode: mode 1 cuts the text to maxLength UTF-8 bytes,
//   mode 2 to maxLength UTF-16 units (neither splits a character), any
//   other mode at maxLength UTF-16 units.
// - quote (0 for none) and spaceWhenEmpty: the text between two quote
//   characters, a space inside when it would be empty and spaceWhenEmpty.
//   The default of a function that quotes is "' '", "''" or the empty text.
// Every consolidate... function returns 0. (Elsewhere they go by their
// plural names: consolidatePinNames, consolidateSizes ...)
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/export/vey_export_helpers.h"
#include "u/value/u_val.h"

class Vey_exportShowApi;

namespace Vey_bucketConsolidation {

enum Aggregate : int { AggregateLargest = 1, AggregateFirst = 2, AggregateFirstPart = 4, AggregateDistinct = 7 };
enum Cleaning : int { CleanSeparators = 1, CleanNothing = 9 };
enum LimitMode : int { LimitUtf8Bytes = 1, LimitUtf16Units = 2, LimitCodeUnits = 3 };
// The whole-number form of pin and slat names.
constexpr int kWholeNumberForm = 2;
// Size unit forms: hundredths of an inch ("na" for none), the unit typed, or
// whole millimetres ("76 mm"; "0 mm" for none).
enum SizeForm : int { SizeInches = 1, SizeAsTyped = 4, SizeMillimetres = 5 };
// consolidateAngles styles: one slant mark per row, or the first row's tilt.
enum AngleStyle : int { AngleTilt = 2, AngleMarks = 9 };
// The set form of consolidateLockout (kind 11, form 10).
constexpr int kLockoutSetKind = 11;
constexpr int kLockoutSetForm = 10;
// A bit map holds at most this many lockout names (bits 0 to 30).
constexpr int kMaxLockoutNames = 31;

// ---- Texts ----------------------------------------------------------------------------
// The text cleaned by the kind (trimmed of tabs, line feeds and spaces).
std::u16string cleanedText(const char16_t* text, int cleaning);
// The text cut by the limit mode.
std::u16string cutText(const std::u16string& text, int32_t maxLength, int limitMode);
// The text between quotes (see above); unchanged when quote is 0.
std::u16string quotedText(const std::u16string& text, char16_t quote, bool spaceWhenEmpty);
// Cut, then quoted.
std::u16string finishedText(const std::u16string& text, int32_t maxLength, int limitMode, char16_t quote,
                            bool spaceWhenEmpty);

// ---- One value per bucket ---------------------------------------------------------------
// consolidatedModuleType: the first of bucketModuleTypes (aggregate 2); xxx.
int consolidateModuleType(U_array* buckets, int aggregate);
// consolidatedModuleName (symbol): the first text rail address up to its
// first "-", a whole number written in decimal ("001" gives 1), any other
// text unchanged; the empty symbol without a rail address.
int consolidateModuleName(U_array* buckets);
// consolidatedDescription (text): the bucket's first description made
// script-safe and without its leading count; with two or more descriptions
// "(<count>) <text> ..."; cut by the limit mode; empty without one.
int consolidateDescription(U_array* buckets, int32_t maxLength, int limitMode);
// consolidatedPinName (symbol): the first text pin address (adjusted ones
// when asked); in the whole-number form a whole number in decimal ("0001"
// gives 1); the empty symbol without one.
int consolidatePinName(U_array* buckets, int aggregate, int form, char16_t quote, bool spaceWhenEmpty, bool adjusted);
// consolidatedSlatName (symbol): the whole number after the first "-" of
// the first text rail address, in decimal; the empty symbol otherwise.
int consolidateSlatName(U_array* buckets, int aggregate, int form, char16_t quote, bool spaceWhenEmpty);
// consolidatedSize (symbol): the largest (aggregate 1) or first (2) size in
// hundredths of an inch ("3", "2.5"; "na" for 0 or none), as typed, or in
// millimetres rounded half up (a negative size counts as 0).
int consolidateSize(U_array* buckets, int aggregate, int unitForm, int32_t maxLength, int limitMode, char16_t quote,
                    bool spaceWhenEmpty);
// consolidatedPositionName (symbol): the bucket's positions, cleaned, joined.
int consolidatePositionName(U_array* buckets, int aggregate, int cleaning, int32_t maxLength, int limitMode,
                            char16_t quote, bool spaceWhenEmpty);
// targetKey (text): the distinct texts (or symbol names) at the row key.
int consolidateTextKey(U_array* buckets, U_symbol* rowKey, U_symbol* targetKey, int aggregate, int cleaning,
                       int32_t maxLength, int limitMode, char16_t quote, bool spaceWhenEmpty);
// targetKey (symbol): the first row's symbol at the row key when its name is
// not empty (form 2); else the default.
int consolidateSymbolKey(U_array* buckets, U_symbol* rowKey, U_symbol* targetKey, int form, int cleaning,
                         int32_t maxLength, int limitMode, char16_t quote, bool spaceWhenEmpty);
// targetKey (text): the text (or symbol name) at the row key of the first
// row, cleaned and cut; empty without one.
int consolidateFirstRowText(U_array* buckets, U_symbol* rowKey, U_symbol* targetKey, int cleaning, int32_t maxLength,
                            int limitMode);
// targetKey (integer): the first row's value at the key that reads as an
// integer (a real cut); the default otherwise.
int consolidateIntKey(U_array* buckets, U_symbol* rowKey, U_symbol* targetKey, int form, int32_t defaultValue);
// targetKey: the part key's number (a real) of the first row whose part is
// found (aggregate 4); the default when that part has none or no part is.
int consolidatePartValue(U_array* buckets, U_symbol* partKey, U_symbol* targetKey, int form, U_map* partNumbers,
                         const U_val& defaultValue);
// targetKey (text): the text (or symbol name) at the part key of the part of
// the bucket's first row whose part is found (firstPartOfBucket), cleaned and
// cut; empty when that part has none or no part is.
int consolidatePartText(U_array* buckets, U_symbol* partKey, U_symbol* targetKey, U_map* partNumbers, int cleaning,
                        int32_t maxLength, int limitMode);
// consolidatedPulseDurationMs: the first row whose part is a flame (its
// part's duration) or another effect or no effect (the row's duration); no
// key when none qualifies.
int consolidatePulseDuration(U_array* buckets, int form, U_map* partNumbers);
// consolidatedDelay (text): the action time less the event time (counts of
// the time unit, back in milliseconds, floored at 0) as seconds with a comma
// and two decimals (format 1); zeroText for 0.
int consolidateDelay(U_array* buckets, int format, char16_t quote, const char16_t* zeroText, int timeUnit);
// The set form: consolidatedLockout is the set (name -> true) of the rows'
// lockout names (split at spaces); bitMap, when given, gets every name in
// order of first appearance with the values 1, 2, 4 ... Names past the
// 31st get no bit: they are reported to problems ("||Too many hazard words"
// with their count and the first row naming one). Other forms store the
// default.
int consolidateLockout(Vey_exportShowApi* show, U_array* buckets, int kind, int form, int32_t low, int32_t high,
                       const U_val& defaultValue, U_map* bitMap, U_array* problems);
// targetKey (text): style 9 one mark per row ("|" upright, "/" a positive
// tilt, "\" a negative one); style 2 the first row's tilt as a whole number
// (the default for one that rounds to 0 when skipZero).
int consolidateAngles(U_array* buckets, int style, U_symbol* targetKey, int32_t maxLength, int limitMode,
                      char16_t quote, bool spaceWhenEmpty, bool skipZero);
// consolidatedTrackName (integer): the track of the row at rowKey when it is
// a whole number in [firstTrack, firstTrack + trackCount); every other
// bucket the first number no bucket uses (the last one when all are used).
// With report, outside modes 2, 3, 4 and 6, "||Invalid track" with their
// count and the first one's row. *outFallbacks, when given, gets their count
// (an exporter that must not move an event to another sequence refuses them).
int consolidateTrackName(Vey_exportShowApi* show, U_array* buckets, int32_t firstTrack, int32_t trackCount, bool report,
                         U_array* problems, int32_t mode, U_symbol* rowKey, int32_t* outFallbacks = nullptr);
// consolidatedTrackName (symbol): the row's track when it passes the track
// syntax of the kind, else the default track; reported and counted as above.
int consolidateCheckedTrackName(Vey_exportShowApi* show, U_array* buckets, U_symbol* defaultTrack, int syntaxKind,
                                bool report, U_array* problems, int32_t mode, U_symbol* rowKey,
                                int32_t* outFallbacks = nullptr);

// ---- Texts of one bucket -----------------------------------------------------------------
// The bucket's first description, cleaned by the kind, without a count in
// brackets at its start; "(<n>) <text> ..." when the bucket holds n >= 2
// descriptions (one per row). Empty without a description. Another array of
// texts (bucketVdl ...) is read the same way when its key is given.
std::u16string countedDescription(U_map* bucket, int cleaning, U_symbol* arrayKey = nullptr);
// The bucket's firing time in milliseconds (its bucketTrackDelayTime with
// tracks, else its bucketEventTime) and its effect's delay (bucketActionTime
// less bucketEventTime, floored at 0), from counts of the time unit.
void bucketTimesMs(U_map* bucket, bool withTracks, int timeUnit, int64_t* outFireMs, int64_t* outDelayMs);
// The part of the bucket's first row whose part is found; null when none is.
U_map* firstPartOfBucket(U_map* bucket, U_map* partNumbers);
// The bucket's first text at the array key (rail or pin addresses ...); null
// without one.
const char16_t* firstBucketText(U_map* bucket, U_symbol* arrayKey);
// The text, or the symbol's name, at the key; empty for anything else.
std::u16string textAt(U_map* map, U_symbol* key);
// The module of the bucket's first rail address (the text before its first
// "-"): a whole number in decimal, modulo the modulus when it is not 0
// ("010" gives "10", "121" modulo 100 "21"); any other text unchanged.
// *outUnreduced, when given, gets the number before the modulo.
std::u16string moduleNameOfBucket(U_map* bucket, int32_t modulus, std::u16string* outUnreduced = nullptr);
// The duration of the bucket's first row that has one, in seconds; 0 without.
double firstRowDurationSeconds(U_map* bucket);

// A whole number in decimal.
using Vey_exportHelpers::decimalText;
// A real in the value text form, which always shows a decimal point ("3.0").
std::u16string realText(double x);
// Milliseconds in one of the exporters' time styles (U_string::newFormatMsByStyle).
std::u16string msStyleText(int64_t ms, int style);
// The first row's lockout of each bucket read as a whole number, clamped to
// [low, high] (a number outside it gives high) and stored as an integer at
// the target key; missingValue when the bucket's first row has no lockout or
// one that is not a whole number. The buckets whose value was clamped are
// reported once as "||Priority out of range" with their count and the first
// one's row. True when any was.
bool consolidateClampedPriority(Vey_exportShowApi* show, U_array* buckets, U_symbol* targetKey, int32_t low,
                                int32_t high, int32_t missingValue, U_array* problems);

// The buckets grouped by track, tracks ascending: when allowed and a
// bucket's representative row (bucketEventForBucketEventTime) names a track,
// consolidatedTrackName as consolidateTrackName gives it (reported) and each
// bucket's bucketTrackDelayTime its firing time less its track's earliest;
// else track 0 and delay 0 for all. *outWithTracks tells which;
// *outFallbacks, when given, the buckets whose track was not valid.
U_val groupBucketsByTracks(Vey_exportShowApi* show, U_array* buckets, bool allowed, int32_t firstTrack,
                           int32_t trackCount, U_array* problems, int32_t mode, bool* outWithTracks,
                           int32_t* outFallbacks = nullptr);

// A script that writes fewer digits of an address than the address holds
// (a module modulo 100, module x 100 + pin) would fire a pin the user never
// chose when two addresses write alike. written[i] and actual[i] are the
// written and the true address of bucket i: every bucket whose written
// address is also that of a bucket with another true address is refused,
// reported once as "||Invalid address" with the count of their rows and the
// row of the first of them. True when any was.
bool reportWrittenAddressCollisions(Vey_exportShowApi* show, U_array* buckets,
                                    const std::vector<std::u16string>& written,
                                    const std::vector<std::u16string>& actual, U_array* problems);
// The flags of the buckets whose written address (written[i]) is also that
// of a bucket with another true address (actual[i]).
std::vector<bool> writtenAddressCollisions(const std::vector<std::u16string>& written,
                                           const std::vector<std::u16string>& actual);
// Leaves out of the buckets (in place) those whose flag is set: addresses the
// script cannot carry. They are reported once as "||Invalid address" with the
// count of their rows and the row of the first of them. True when any was.
bool leaveOutRefusedBuckets(Vey_exportShowApi* show, U_val* buckets, const std::vector<bool>& refused,
                            U_array* problems);

// ---- Other bucket rules -----------------------------------------------------------------
// The OR of the bit-map values of the set's names (0 for a name without one).
int32_t lockoutBitsOfBucket(U_map* lockoutSet, U_map* bitMap);
// The number of distinct positions over all buckets.
int32_t uniquePositionCount(U_array* buckets);
// Every bucket's integer at the key less the first bucket's, floored at 0
// (the first becomes 0). (relativeToSmallest is
// Vey_exportHelpers::relativeToSmallest.)
void relativeToFirstBucket(U_array* buckets, U_symbol* key);

// The module name of one bucket (as consolidateModuleName) and its number
// (-1 when the name is no whole number).
U_symbol* moduleNameOfBucket(U_map* bucket, int32_t* outNumber);

// ---- Texts and numbers -------------------------------------------------------------------
// The symbol of the text before its first "-" (the whole text without one).
U_symbol* symbolBeforeDash(const char16_t* text);
// The symbol of quote, the whole number (modulo the modulus when it is not
// -1) with at least two digits, and quote, when the text is a whole number
// and the result lies in 0..99; 1 (*out untouched) otherwise.
int zeroPaddedNumber(U_symbol** out, const char16_t* text, int32_t modulus, char16_t quote);
// A new array of the texts quoted the spreadsheet way (a non-text element
// counts as the empty text).
U_val quotedCsvFields(U_array* texts, const char16_t* special);

}  // namespace Vey_bucketConsolidation
