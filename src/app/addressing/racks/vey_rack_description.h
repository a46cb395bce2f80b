// Rack descriptions: the keywords and parenthesised row groups a user writes
// into a rack part's description ("single_shot adjustable_row_angle (2) 0
// (2)", "rack -30 ( 5 x 3.\" -25 -15 0 15 25) -15 ( 6 x 3,5\" )") and the
// pure readers over them: the effect part types a rack takes, how its tubes
// may be angled, its row groups (tube counts, row angles, tube sizes and
// angles), its pin order and its row length.
//
// Keywords are found by plain, case-sensitive substring search. Only the
// first kMaxRowGroups row groups count, and only the first kMaxTubeAngles
// angles of a group are kept. Descriptions are never null here: a part
// without one passes the empty text.
#pragma once

#include <cstdint>

#include "u/value/u_val.h"

namespace Vey_rackDescriptions {

inline constexpr int kMaxRowGroups = 10;
inline constexpr int kMaxTubeAngles = 40;

// One row group of tubes.
struct RowGroupInfo {
  double size = 0;          // metres; 0 without a size and for "any_size"
  uint32_t count = 0;       // tubes in the row (1 for a bare number)
  double rowAngle = 0;      // degrees, the number before the '('
  bool hasSize = false;     // a size or "any_size" was given
  int unit = 0;             // 0 none, 1 inches, 2 millimetres
  int sizeKind = 0;         // 0 none, 1 "any_size", 2 a number
  uint32_t angleCount = 0;  // angles in the group (may exceed the buffer)
};

// ---- Part types ----------------------------------------------------------------
// The first of the type keywords found; shell_or_comet_or_mine without one.
U_symbol* rackPartTypeFromDescription(const char16_t* text);
bool partTypeFitsRackPartType(U_symbol* effectPartType, U_symbol* rackPartType);
bool isEffectPartType(U_symbol* partType);
bool isFiredEffectPartType(U_symbol* partType);
bool isNotCakeRackPartType(U_symbol* rackPartType);
inline bool sameSymbol(U_symbol* a, U_symbol* b) { return a == b; }

// ---- Angle groups -----------------------------------------------------------------
// Kind 1 rows, 2 pitchable posts, 3 adjustable posts; false (kind 0) without.
bool angleGroupKindFromDescription(const char16_t* text, int* outKind);
// 1, 2 or 4 tubes a post; -1 without posts.
int tubesPerPost(const char16_t* text);

// ---- Row groups ---------------------------------------------------------------------
// The group that starts at or after position: the position after it, or -1
// (and *out all zero) when no group follows. Its first angles go into the
// buffer, up to the capacity.
int nextRowInfo(const char16_t* text, int position, RowGroupInfo* out, double* angles, int capacity);
// Every number of the text (a digit after a blank or the start, or a '-'
// directly before a digit), the first capacity of them stored; gives how many
// were read, *outStored how many were stored.
uint32_t readAngleList(const char16_t* text, double* angles, int capacity, uint32_t* outStored);
// The n-th row group (from 0). Without row groups row 0 is the whole angle
// list, and n must lie below its length. 1 when there is no such row.
int rowInfoAt(uint32_t n, const char16_t* text, RowGroupInfo* out, double* angles, int capacity);
// Ok and the size of the tube's row when it gives one ("any_size" 0), or
// without row groups 0 for "any_size"; else 1 with *inOutSize (the rack's
// own size) untouched.
int tubeSize(uint32_t tube, const char16_t* text, double* inOutSize);
// The row group holding the tube (0 without row groups); 1 when the tube
// lies beyond the groups read.
int rowIndexOfTube(const char16_t* text, uint32_t tube, uint32_t* outRow);
// The number of row groups (at least 1) and the tube count of the first
// group with tubes (at least 1).
void rowCounts(const char16_t* text, uint32_t* outRows, uint32_t* outFirstRowTubes);
bool hasRowGroups(const char16_t* text);
bool hasNonZeroTubeAngles(const char16_t* text, bool* outNoRowGroups);
bool allRowAnglesZero(const char16_t* text);
// The rack part's description (vdl) asks for adjustable posts, rows or
// tubes, or gives non-zero angles.
bool hasAdjustableAngles(U_map* rackPart);
// The description of a part row (vdl, a symbol or a text); "" without one.
const char16_t* descriptionOfPart(U_map* part);

// ---- Pin order and row length ----------------------------------------------------------
// Null text: anyOrder.
U_symbol* rackPinOrderFromDescription(const char16_t* text);
bool tubeFitsSequentialOrder(const char16_t* text, uint32_t tubeCount, int32_t position, uint32_t tube);
// row_mm200 ... row_mm600 (every 25 mm), else rowLengthNull.
U_symbol* rowLengthFromDescription(const char16_t* text);
bool hasRowLength(const char16_t* text);
bool isSequential(const char16_t* text);
bool isSequentialOrRowLength(U_map* rackPart, bool askSequential, bool askRowLength);

// ---- Rack structures ----------------------------------------------------------------------
// Flags, in this order: single shot, cake or ground, candle, adjustable tube
// angle, adjustable row angle, adjustable posts of two, adjustable posts of
// four, pitchable posts.
struct RackStructureFlags {
  bool singleShot = false;
  bool cakeOrGround = false;
  bool candle = false;
  bool adjustableTubeAngle = false;
  bool adjustableRowAngle = false;
  bool adjustablePostsOfTwo = false;
  bool adjustablePostsOfFour = false;
  bool pitchablePosts = false;
};
// 1 for an index above 10.
int rackStructureFlagsFromIndex(uint32_t index, RackStructureFlags* out);
uint32_t rackStructureIndexFromFlags(const RackStructureFlags& flags);

// ---- Sizes --------------------------------------------------------------------------------
// Whether an effect of size a (metres) fits a rack or tube of size b: any
// size fits b = 0, none fits without a size, else within 5% of the smaller.
bool sizesCompatible(double a, double b);

}  // namespace Vey_rackDescriptions
